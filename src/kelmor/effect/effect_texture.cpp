/*
 * Loads one texture file into a texture list of its own. The loader's file path is pointed at hdir
 * only for the load, and the earlier path is put back afterwards. m_ok records whether the load
 * returned 1.
 */
#include "kelmor/effect/effect_texture.h"

#include <string>
#include <vector>

#include "kernel/tallowmir/smptex.h"
#include "kernel/tallowmir/smputil.h"
#include "nn/nntexture.h"

clEffectTexture::clEffectTexture(const char* hdir, const char* hname)
{
    // File type 0, minification filter 5, magnification filter 1.
    std::vector<char> name(hname, hname + std::char_traits<char>::length(hname) + 1);
    NNS_TEXFILE file = {0, name.data(), 5, 1, 0, 0};
    NNS_TEXFILELIST files = {1, &file};
    // The old path is copied into a string before the path changes, so it can be restored after
    // the load.
    const std::string saved = smpTexSetFilePath();
    smpTexSetFilePath(hdir);
    m_buf = smpMemAlloc(nnEstimateTexlistSize(1));
    nnSetUpTexlist(&m_list, 1, m_buf);
    m_ok = smpTexLoadFile(m_list, &files) == 1;
    smpTexSetFilePath(saved.c_str());
}

clEffectTexture::~clEffectTexture()
{
    if (m_list != nullptr) {
        smpTexRelease(m_list);
    }
    // The buffer is freed even when the load failed, because it was allocated either way.
    smpMemFree(m_buf);
}
