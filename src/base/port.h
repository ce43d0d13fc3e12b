#pragma once

// One game object that a library below the game reaches through an interface
// of its own: the object registers itself while it lives, so the library
// needs nothing of the game to build, link or be tested.
template <class I>
class tePort {
public:
    static I* get() { return sm_port; }
    static void attach(I* hport) { sm_port = hport; }
    static void detach(I* hport)
    {
        if (sm_port == hport) {
            sm_port = nullptr;
        }
    }

protected:
    virtual ~tePort() {}

private:
    static inline I* sm_port = nullptr;
};
