#pragma once

struct NNS_TEXLIST;

// A texture list of one texture file of its own, loaded from a folder: what
// the skid marks and the sparks draw with.
class clEffectTexture {
public:
    clEffectTexture(const char* hdir, const char* hname);
    ~clEffectTexture();
    clEffectTexture(const clEffectTexture&) = delete;
    clEffectTexture& operator=(const clEffectTexture&) = delete;

    // Null when the file did not load: drawing then goes untextured.
    NNS_TEXLIST* list() const { return m_ok ? m_list : nullptr; }
    bool isLoaded() const { return m_ok; }

private:
    void* m_buf = nullptr;
    NNS_TEXLIST* m_list = nullptr;
    bool m_ok = false;
};
