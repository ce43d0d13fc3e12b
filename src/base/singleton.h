#pragma once

// Base of every process-wide manager. Each class creates its instance with its
// own static create(...); destroy() deletes it.
template <class T>
class teSingleton {
public:
    virtual ~teSingleton() {}

    static T& getInstance() { return *sm_instance; }
    static bool isLive() { return sm_instance != nullptr; }
    static void destroy()
    {
        if (sm_instance != nullptr) {
            delete sm_instance;
            sm_instance = nullptr;
        }
    }

protected:
    static inline T* sm_instance = nullptr;
};

// A shared object with a count of holders: the last release deletes it.
template <class T>
class teSingletonRef {
public:
    virtual ~teSingletonRef() {}

    // A holder creates the object when there is none, then counts itself.
    static void addRef()
    {
        if (sm_instance == nullptr) {
            sm_instance = new T();
        }
        ++sm_remain;
    }
    static bool decRef()
    {
        if (sm_instance == nullptr) {
            return false;
        }
        if (--sm_remain <= 0) {
            delete sm_instance;
            sm_instance = nullptr;
            sm_remain = 0;
            return true;
        }
        return false;
    }

    static const T* getInstance() { return sm_instance; }
    static bool isLive() { return sm_instance != nullptr; }
    static void destroy()
    {
        if (sm_instance != nullptr) {
            delete sm_instance;
            sm_instance = nullptr;
            sm_remain = 0;
        }
    }

protected:
    static inline T* sm_instance = nullptr;
    static inline int sm_remain = 0;
};
