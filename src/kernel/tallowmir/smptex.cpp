/*
 * Loads DDS images into GL textures and reads binary files, each taking the background file
 * cache's finished copy when there is one and otherwise reading a regular file from disk. A
 * texture name goes through the replace list, then the two- and four-part composition lists, then
 * readTexture, parseDds and uploadDds; parseDds checks the header against the image's length
 * before any level reaches GL. Paths, callbacks, lists, the level limit and the bias are shared
 * state, set by setters that return the previous value and read by every later load. Each bad file
 * is reported once through l_said. Textures supplied by the load callback are flagged so
 * smpTexRelease leaves them alone.
 */
#include "kernel/tallowmir/smptex.h"

#include "kernel/file_load_manager.h"
#include "base/regular_file.h"
#include "kernel/said_once.h"
#include "kernel/tallowmir/glprocs_link.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// joinPath allows at most 259 characters, leaving room for a terminating zero.
constexpr size_t PATH_MAX_CHARS = 260;

std::string smpsBinaryPath;
std::string smpsTexturePath;
smpTexLoadFileCallBack smpsTexLoadFileCallBack = nullptr;
smpTexLoadFileAfterCallBack smpsTexLoadFileAfterCallBack = nullptr;
const SMPTEX_REPLACE* smpsTexReplaceList = nullptr;
const SMPTEX_EXT2* smpsTexExt2List = nullptr;
const SMPTEX_EXT4* smpsTexExt4List = nullptr;
// Far above the 32 levels parseDds accepts, so by default every stored level is used.
int l_mipmap_level_max = 1000;
volatile float gfMipmapBias = 0.0f;

struct DDSPixelToGLType {
    Uint32 ABitMask, RBitMask, GBitMask, BBitMask;
    GLint iformat;
    GLenum eformat, etype;
};

// parseDds matches all four masks exactly and the first matching row wins; the last row, with
// iformat 0, ends the search with a refusal.
const DDSPixelToGLType smpsDDSPixelToGLTypeTable[13] = {
    {0, 0xE0, 0x1C, 0x03, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE_3_3_2},
    {0xFF, 0, 0, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
    {0, 0xF800, 0x07E0, 0x001F, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {0, 0x7C00, 0x03E0, 0x001F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0x8000, 0x7C00, 0x03E0, 0x001F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0xF000, 0x0F00, 0x00F0, 0x000F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0, 0x0F00, 0x00F0, 0x000F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0, 0x00FF0000, 0x0000FF00, 0x000000FF, GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0xC0000000, 0x3FF00000, 0x000FFC00, 0x000003FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {0, 0xFF, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {0xFF00, 0xFF, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0},
};

constexpr GLenum kCompressedDXT1 = 0x83F1;
constexpr GLenum kCompressedDXT3 = 0x83F2;
constexpr GLenum kCompressedDXT5 = 0x83F3;
constexpr GLenum kMaxAnisotropy = 0x84FE;
constexpr GLenum kLodBias = 0x8501;

// GL 1.3 entry points, looked up once (the GL loader will take these over).
PFNGLCOMPRESSEDTEXIMAGE2DPROC compressedTexImage2D()
{
    return _glCompressedTexImage2D;
}

PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC compressedTexSubImage2D()
{
    return _glCompressedTexSubImage2D;
}

// memcpy reads the word at any alignment.
Uint32 rd32(const uint8_t* p)
{
    Uint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// What a DDS header says, checked against the image's length.
struct DdsImage {
    Uint32 width = 0, height = 0;
    int levels = 0;  // levels used: min(level limit, levels stored)
    bool compressed = false;
    GLenum format = 0;  // compressed format
    Uint32 blockBytes = 0;
    const DDSPixelToGLType* row = nullptr;
    Uint32 pixelBytes = 0;
    const uint8_t* data = nullptr;
};

Uint32 levelBytes(const DdsImage& d, int k)
{
    // A shift past the edge clamps to 1: width 256 at level 9 gives 0, taken as 1.
    Uint32 w = d.width >> k ? d.width >> k : 1;
    Uint32 h = d.height >> k ? d.height >> k : 1;
    if (d.compressed) {
        // A level is whole 4 by 4 blocks: an edge of 62 takes 16 of them.
        return (w + 3) / 4 * ((h + 3) / 4) * d.blockBytes;
    }
    // The whole level, not each row, is rounded up to 4 bytes: 2 bytes a pixel at 3 by 3 is 18,
    // counted as 20.
    return (d.pixelBytes * w * h + 3) & ~3u;
}

bool parseDds(const void* img, Uint32 size, DdsImage* d)
{
    const uint8_t* p = static_cast<const uint8_t*>(img);
    // The data starts right after a 128-byte header.
    if (!p || size < 128 || std::memcmp(p, "DDS ", 4) != 0) {
        return false;
    }
    d->height = rd32(p + 12);
    d->width = rd32(p + 16);
    // The 16384 bound keeps one level within Uint32: 16384 × 16384 × 4 bytes is 2^30.
    if (d->width < 1 || d->height < 1 || d->width > 16384 || d->height > 16384) {
        return false;
    }
    // One level unless bit 0x20000 of the word at offset 8 is set; then the count at offset 28 is
    // used.
    Uint32 stored = (rd32(p + 8) & 0x20000) ? rd32(p + 28) : 1;
    if (stored > 32) {
        return false;
    }
    // With 9 stored levels and a limit of 3, levels is 3; with a limit of 0 or less, no level is
    // used.
    d->levels = int(stored) < l_mipmap_level_max ? int(stored) : l_mipmap_level_max;
    Uint32 pfFlags = rd32(p + 80);
    // Only flags exactly equal to 4 take the four-character-code path; any other value reads bit
    // count and masks.
    if (pfFlags == 4) {
        d->compressed = true;
        Uint32 cc = rd32(p + 84);
        if (std::memcmp(&cc, "DXT1", 4) == 0) {
            d->format = kCompressedDXT1;
            d->blockBytes = 8;
        } else if (std::memcmp(&cc, "DXT3", 4) == 0) {
            d->format = kCompressedDXT3;
            d->blockBytes = 16;
        } else if (std::memcmp(&cc, "DXT5", 4) == 0) {
            d->format = kCompressedDXT5;
            d->blockBytes = 16;
        } else {
            return false;
        }
    } else {
        switch (rd32(p + 88)) {
        case 8: d->pixelBytes = 1; break;
        case 16: d->pixelBytes = 2; break;
        case 32: d->pixelBytes = 4; break;
        default: return false;
        }
        Uint32 r = rd32(p + 92), g = rd32(p + 96), b = rd32(p + 100), a = rd32(p + 104);
        for (const DDSPixelToGLType& row : smpsDDSPixelToGLTypeTable) {
            if (row.iformat == 0) {
                return false;
            }
            if (row.ABitMask == a && row.RBitMask == r && row.GBitMask == g && row.BBitMask == b) {
                d->row = &row;
                break;
            }
        }
    }
    // The data must hold every level the header claims.
    Uint64 total = 0;
    // All stored levels are summed, not only those used, so a file cut short after its used levels
    // is still refused.
    for (Uint32 k = 0; k < stored; ++k) {
        total += levelBytes(*d, int(k));
    }
    // size is at least 128 here, so size - 128 cannot wrap.
    if (total > size - 128) {
        return false;
    }
    d->data = p + 128;
    return true;
}

bool uploadable(const DdsImage& d, int k)
{
    Uint32 w = d.width >> k ? d.width >> k : 1;
    Uint32 h = d.height >> k ? d.height >> k : 1;
    // A compressed level past the base with an edge under 4 is not uploaded: 16 by 8 DXT1 uploads
    // 16×8 and 8×4, then stops at 4×2.
    return !(d.compressed && k > 0 && (w < 4 || h < 4));
}

// DDS rows are packed tight; GL's default row alignment of 4 would read past
// the level of an odd-width 8- or 16-bit image.
struct TightRows {
    // Restores the old alignment on every exit, including the early breaks of the upload loops.
    TightRows()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_old);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~TightRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, m_old); }
    GLint m_old = 4;
};

// Reads the GL error after one level's upload; names the image when GL
// refused it.
bool uploaded(const char* name, int level, const char* what)
{
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) {
        return true;
    }
    // Drains any further pending errors so the next check starts clean.
    while (glGetError() != GL_NO_ERROR) {
    }
    std::fprintf(stderr, "%s: GL error 0x%04X uploading %s level %d\n", name ? name : "DDS image",
                 unsigned(err), what, level);
    return false;
}

// Uploads the levels into the bound texture and sets its maximum level to
// the last one GL took; false when GL refused a level.
bool uploadDds(const DdsImage& d, const char* name)
{
    // Clears earlier errors so they are not blamed on this image.
    while (glGetError() != GL_NO_ERROR) {
    }
    TightRows rows;
    const uint8_t* data = d.data;
    int last = -1;
    bool ok = true;
    // With levels of 0 or less nothing is uploaded, no maximum level is set, and true is returned.
    for (int k = 0; k < d.levels; ++k) {
        if (!uploadable(d, k)) {
            break;
        }
        GLsizei w = GLsizei(d.width >> k ? d.width >> k : 1);
        GLsizei h = GLsizei(d.height >> k ? d.height >> k : 1);
        Uint32 bytes = levelBytes(d, k);
        if (d.compressed) {
            compressedTexImage2D()(GL_TEXTURE_2D, k, d.format, w, h, 0, GLsizei(bytes), data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, k, d.row->iformat, w, h, 0, d.row->eformat, d.row->etype, data);
        }
        if (!uploaded(name, k, "texture")) {
            ok = false;
            break;
        }
        data += bytes;
        last = k;
    }
    // GL takes no maximum level below 0; with no level the texture stays empty.
    if (last >= 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
    }
    return ok;
}

bool uploadDdsSub(const DdsImage& d, GLint x, GLint y, const char* name)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    TightRows rows;
    const uint8_t* data = d.data;
    for (int k = 0; k < d.levels; ++k) {
        GLsizei w = GLsizei(d.width >> k ? d.width >> k : 1);
        GLsizei h = GLsizei(d.height >> k ? d.height >> k : 1);
        // Unlike uploadable this stops at level 0 too: a compressed image under 4 on an edge
        // writes nothing and returns true.
        if (d.compressed && (w < 4 || h < 4)) {
            break;
        }
        Uint32 bytes = levelBytes(d, k);
        if (d.compressed) {
            // Each level's offset is halved with the level: x 128 lands at 64 on level 1 and 32 on
            // level 2.
            compressedTexSubImage2D()(GL_TEXTURE_2D, k, x >> k, y >> k, w, h, d.format, GLsizei(bytes), data);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, k, x >> k, y >> k, w, h, d.row->eformat, d.row->etype, data);
        }
        if (!uploaded(name, k, "sub-image")) {
            return false;
        }
        data += bytes;
    }
    return true;
}

// prefix + name, or false when it would not fit the path buffer.
bool joinPath(const std::string& prefix, const char* name, std::string* out)
{
    size_t n = std::strlen(name);
    // An empty prefix with a 259-character name fits; 260 characters are refused.
    if (prefix.size() + n >= PATH_MAX_CHARS) {
        std::fprintf(stderr, "%s%s: path longer than %zu characters\n", prefix.c_str(), name,
                     PATH_MAX_CHARS - 1);
        return false;
    }
    *out = prefix + name;
    return true;
}

// The background file cache's copy of a path: only a finished entry counts.
// The second question covers an entry released between the two.
bool cachedFile(const std::string& path, const uint8_t** data, Sint32* size)
{
    if (!clFileLoadManager::isLive()) {
        return false;
    }
    clFileLoadManager& cache = clFileLoadManager::getInstance();
    if (cache.getStatus(path.c_str()) != clFileLoadManager::ENTRY_LIVE) {
        return false;
    }
    char* bytes = nullptr;
    int n = 0;
    if (!cache.getFileData(path.c_str(), &bytes, &n)) {
        return false;
    }
    *data = reinterpret_cast<const uint8_t*>(bytes);
    *size = Sint32(n);
    return true;
}

// A file that several models name is said once, not once a model.
clSaidOnce l_said;

// Opens a file on disk that must be a regular one; -1 when it is missing,
// unreadable or something else, said on stderr (a FIFO or a device would
// otherwise block the GL thread; a missing texture would draw black).
int openDisk(const std::string& path, long long* size)
{
    bool notRegular = false;
    int fd = openRegularFile(path.c_str(), size, &notRegular);
    // Only the first failure for a path prints; errno is read straight after the failed open.
    if (fd < 0 && l_said.firstFile(path)) {
        if (notRegular) {
            std::fprintf(stderr, "%s: not a regular file\n", path.c_str());
        } else {
            std::fprintf(stderr, "%s: cannot be read (%s)\n", path.c_str(), std::strerror(errno));
        }
    }
    return fd;
}

// Reads a whole file from disk into a new array; null on any failure.
std::unique_ptr<uint8_t[]> readDisk(const std::string& path, Uint32* size)
{
    long long length = 0;
    int fd = openDisk(path, &length);
    if (fd < 0) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> buf;
    // A length over 0x7FFFFFFF leaves buf null and takes the "cannot be read whole" path.
    if (length <= 0x7FFFFFFF) {
        buf.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    }
    // A short read fails the whole file.
    if (!buf || readFully(fd, buf.get(), size_t(length)) != length) {
        if (l_said.firstFile(path)) {
            std::fprintf(stderr, "%s: cannot be read whole\n", path.c_str());
        }
        close(fd);
        return nullptr;
    }
    close(fd);
    *size = Uint32(length);
    return buf;
}

// A texture's bytes: the cache's (not ours to free) or our own.
struct TexBytes {
    std::string path;
    std::unique_ptr<uint8_t[]> own;
    const uint8_t* data = nullptr;
    Uint32 size = 0;
};

bool readTexture(const char* name, TexBytes* out)
{
    if (!joinPath(smpsTexturePath, name, &out->path)) {
        return false;
    }
    Sint32 cached = 0;
    // A cached entry of size 0 falls through to the disk read.
    if (cachedFile(out->path, &out->data, &cached) && cached > 0) {
        out->size = Uint32(cached);
        return true;
    }
    out->own = readDisk(out->path, &out->size);
    out->data = out->own.get();
    return out->data != nullptr;
}

const char* replaced(const char* name)
{
    // The list ends at an entry with a null def; a null list leaves the name as is. Only one
    // replacement is made, never chained.
    for (const SMPTEX_REPLACE* r = smpsTexReplaceList; r && r->def; ++r) {
        if (std::strcmp(r->def, name) == 0) {
            return r->rep;
        }
    }
    return name;
}

bool parseNamed(const TexBytes& bytes, DdsImage* d)
{
    // Reports once per path; the bytes themselves are kept by the caller's TexBytes.
    if (!parseDds(bytes.data, bytes.size, d)) {
        if (l_said.firstFile(bytes.path)) {
            std::fprintf(stderr, "%s: not a DDS image this program takes\n", bytes.path.c_str());
        }
        return false;
    }
    return true;
}

bool loadOne(const char* name, DdsImage* d, TexBytes* bytes)
{
    return readTexture(name, bytes) && parseNamed(*bytes, d);
}

// A base image with parts written over it. subs: the def image at (0, 0)
// then each named part (or def again when it is missing or unreadable).
Sint32 loadComposition(NNS_TEXINFO* info, const char* def, const char* base,
                       const char* const* parts, const GLint (*offsets)[2], int nParts)
{
    DdsImage baseImg;
    TexBytes baseBytes;
    if (!readTexture(base, &baseBytes)) {
        return -1;
    }
    // The entry keeps the name made for it even when the base is refused.
    glGenTextures(1, &info->TexName);
    glBindTexture(GL_TEXTURE_2D, info->TexName);
    if (!parseNamed(baseBytes, &baseImg) || !uploadDds(baseImg, baseBytes.path.c_str())) {
        return -1;
    }
    DdsImage defImg;
    TexBytes defBytes;
    if (!loadOne(def, &defImg, &defBytes) || !uploadDdsSub(defImg, 0, 0, defBytes.path.c_str())) {
        return -1;
    }
    // Halves of the base: a 512 by 256 base gives hw 256, hh 128, so offset {1, 0} writes at (256,
    // 0) and {0, 1} at (0, 128).
    GLint hw = GLint(baseImg.width >> 1), hh = GLint(baseImg.height >> 1);
    for (int i = 0; i < nParts; ++i) {
        DdsImage part;
        TexBytes partBytes;
        GLint x = offsets[i][0] ? hw : 0, y = offsets[i][1] ? hh : 0;
        // A null part name, or a part that cannot be read or parsed, puts the def image in that
        // quarter instead; a failed upload of either ends the composition with -1.
        bool ok = parts[i] && loadOne(parts[i], &part, &partBytes)
                      ? uploadDdsSub(part, x, y, partBytes.path.c_str())
                      : uploadDdsSub(defImg, x, y, defBytes.path.c_str());
        if (!ok) {
            return -1;
        }
    }
    return 1;
}

}  // namespace

GLenum smpTexMinFilter(Uint32 code)
{
    // Codes 0, 15 and up, and any unlisted code fall to GL_NEAREST.
    switch (code) {
    case 1: case 6: case 9: case 12: return GL_LINEAR;
    case 2: return GL_NEAREST_MIPMAP_NEAREST;
    case 3: return GL_NEAREST_MIPMAP_LINEAR;
    case 4: case 7: case 10: case 13: return GL_LINEAR_MIPMAP_NEAREST;
    case 5: case 8: case 11: case 14: return GL_LINEAR_MIPMAP_LINEAR;
    default: return GL_NEAREST;
    }
}

GLenum smpTexMagFilter(Uint32 code)
{
    // Only code 1 gives GL_LINEAR; every other code gives GL_NEAREST.
    return code == 1 ? GL_LINEAR : GL_NEAREST;
}

void smpBinSetFilePath(const char* sPath)
{
    // Null clears the prefix; the path is prepended as is, so it must end in its own separator.
    smpsBinaryPath = sPath ? sPath : "";
}

void smpTexSetFilePath(const char* sPath)
{
    smpsTexturePath = sPath ? sPath : "";
}

const char* smpBinGetFilePath()
{
    // The pointer stays valid until the next smpBinSetFilePath.
    return smpsBinaryPath.c_str();
}

const char* smpTexSetFilePath()
{
    return smpsTexturePath.c_str();
}

Uint32 smpBinGetFileSize(const char* sFile)
{
    std::string path;
    struct stat st;
    // An empty file also returns 0, the same as a missing, non-regular or oversized one.
    if (!joinPath(smpsBinaryPath, sFile, &path) || stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
        return 0;
    }
    return Uint32(st.st_size);
}

Sint32 smpBinReadFile(const char* sFile, void* pBuf, Uint32 capacity)
{
    std::string path;
    if (!joinPath(smpsBinaryPath, sFile, &path)) {
        return -1;
    }
    const uint8_t* cached = nullptr;
    Sint32 size = 0;
    // A cached copy larger than capacity returns -1 without a message; otherwise the copied byte
    // count is returned.
    if (cachedFile(path, &cached, &size) && size > 0) {
        if (Uint32(size) > capacity) {
            return -1;
        }
        std::memcpy(pBuf, cached, size_t(size));
        return size;
    }
    long long length = 0;
    int fd = openDisk(path, &length);
    if (fd < 0) {
        return -1;
    }
    // Both limits are checked before reading, so a too-small buffer is never written.
    if (length > 0x7FFFFFFF || Uint64(length) > capacity) {
        std::fprintf(stderr, "%s: %lld bytes do not fit the buffer of %u\n", path.c_str(), length, capacity);
        close(fd);
        return -1;
    }
    long long got = readFully(fd, pBuf, size_t(length));
    close(fd);
    return got == length ? Sint32(got) : -1;
}

// The path is used as given, without the texture prefix. Both branches allocate with new[], so the
// caller frees the result with delete[]. pFilePath must not be null.
void* smpTexLoadFile(const char* pFilePath, int* hfilesize)
{
    const uint8_t* cached = nullptr;
    Sint32 size = 0;
    std::string path = pFilePath;
    if (cachedFile(path, &cached, &size) && size > 0) {
        uint8_t* copy = new (std::nothrow) uint8_t[size_t(size)];
        if (!copy) {
            return nullptr;
        }
        std::memcpy(copy, cached, size_t(size));
        if (hfilesize) {
            *hfilesize = size;
        }
        return copy;
    }
    Uint32 n = 0;
    std::unique_ptr<uint8_t[]> buf = readDisk(path, &n);
    if (!buf) {
        return nullptr;
    }
    if (hfilesize) {
        *hfilesize = int(n);
    }
    return buf.release();
}

Sint32 smpTexCheckDDS(const void* ddsimg, Uint32 size)
{
    DdsImage d;
    if (!parseDds(ddsimg, size, &d)) {
        return -1;
    }
    Sint32 n = 0;
    // Counts the levels an upload would send: 16 by 8 DXT1 with 4 stored levels gives 2.
    while (n < d.levels && uploadable(d, n)) {
        ++n;
    }
    return n;
}

Sint32 smpTexLoadDDSTexImage2D(const void* ddsimg, Uint32 size, const char* name)
{
    DdsImage d;
    if (!parseDds(ddsimg, size, &d)) {
        return -1;
    }
    return uploadDds(d, name) ? 1 : -1;
}

Sint32 smpTexLoadDDSTexSubImage2D(const void* ddsimg, Uint32 size, GLint xoffset, GLint yoffset,
                                  const char* name)
{
    DdsImage d;
    if (!parseDds(ddsimg, size, &d)) {
        return -1;
    }
    return uploadDdsSub(d, xoffset, yoffset, name) ? 1 : -1;
}

Sint32 smpTexLoadFileOne(NNS_TEXINFO* pTexInfo, NNS_TEXFILE* pTexFile)
{
    // With bit 0x100 no image is loaded: the bank and index are copied and TexName keeps its
    // value.
    if (pTexFile->fType & 0x100) {
        pTexInfo->GlobalIndex = pTexFile->GlobalIndex;
        pTexInfo->Bank = pTexFile->Bank;
    } else {
        if (smpsTexLoadFileCallBack) {
            smpTexId id = smpsTexLoadFileCallBack(pTexFile->Filename);
            // A callback id is used as is and flagged 0x80000000 so smpTexRelease never deletes
            // it; this path returns before the filter setup.
            if (id != SMP_TEX_ID_NONE) {
                pTexInfo->TexName = id;
                pTexInfo->Bank = 0;
                pTexInfo->GlobalIndex = 0;
                pTexInfo->Flag = 0x80000000u;
                return 1;
            }
        }
        // The replaced name is the one looked up in both composition lists and read from disk.
        const char* name = replaced(pTexFile->Filename);
        const SMPTEX_EXT2* e2 = nullptr;
        for (const SMPTEX_EXT2* e = smpsTexExt2List; e && e->def; ++e) {
            if (std::strcmp(e->def, name) == 0) {
                e2 = e;
                break;
            }
        }
        const SMPTEX_EXT4* e4 = nullptr;
        for (const SMPTEX_EXT4* e = smpsTexExt4List; e && e->def; ++e) {
            if (std::strcmp(e->def, name) == 0) {
                e4 = e;
                break;
            }
        }
        // A name in both lists is composed from the two-part entry.
        if (e2) {
            const char* parts[1] = {e2->sub};
            static const GLint offsets[1][2] = {{0, 1}};
            if (loadComposition(pTexInfo, e2->def, e2->base, parts, offsets, 1) < 0) {
                return -1;
            }
        } else if (e4) {
            const char* parts[3] = {e4->sub1, e4->sub2, e4->sub3};
            static const GLint offsets[3][2] = {{1, 0}, {0, 1}, {1, 1}};
            if (loadComposition(pTexInfo, e4->def, e4->base, parts, offsets, 3) < 0) {
                return -1;
            }
        } else {
            DdsImage d;
            TexBytes bytes;
            if (!readTexture(name, &bytes)) {
                return -1;
            }
            // The name is generated before parsing, so a refused image still leaves a generated
            // name in the entry.
            glGenTextures(1, &pTexInfo->TexName);
            glBindTexture(GL_TEXTURE_2D, pTexInfo->TexName);
            if (!parseNamed(bytes, &d) || !uploadDds(d, bytes.path.c_str())) {
                return -1;
            }
        }
        // Bit 0x200 forces GL_NEAREST for both filters, overriding the codes.
        bool nearest = (pTexFile->fType & 0x200) != 0;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        GLint(nearest ? GL_NEAREST : smpTexMinFilter(pTexFile->MinFilter)));
        glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropy, 1.0f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        GLint(nearest ? GL_NEAREST : smpTexMagFilter(pTexFile->MagFilter)));
        glTexParameterf(GL_TEXTURE_2D, kLodBias, gfMipmapBias);
        // Bank and index are kept only with bits 0x800 and 0x400; otherwise they become 0.
        pTexInfo->Bank = (pTexFile->fType & 0x800) ? pTexFile->Bank : 0;
        pTexInfo->GlobalIndex = (pTexFile->fType & 0x400) ? pTexFile->GlobalIndex : 0;
    }
    // Every path that reaches here clears Flag, including the 0x100 path.
    pTexInfo->Flag = 0;
    // The function returns with no 2D texture bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, pTexInfo->TexName);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}

Sint32 smpTexLoadFile(NNS_TEXLIST* pTexList, NNS_TEXFILELIST* pFileList, std::vector<std::string>* hfailed)
{
    int failed = 0;
    // One failure does not stop the rest; each failed file's name is appended, in order, when
    // hfailed is given.
    for (Sint32 i = 0; i < pFileList->nTex; ++i) {
        NNS_TEXFILE* file = &pFileList->pTexFileList[i];
        // A texture list shorter than its file list cannot take the rest.
        const bool loaded = i < pTexList->nTex && smpTexLoadFileOne(&pTexList->pTexInfoList[i], file) >= 0;
        if (!loaded) {
            ++failed;
            if (hfailed != nullptr) {
                hfailed->push_back(file->Filename != nullptr ? file->Filename : "(no name)");
            }
        }
        // The after-callback runs for every index within the texture list, whether that file
        // loaded or not, with the entry's TexName as it stands.
        if (i < pTexList->nTex && smpsTexLoadFileAfterCallBack) {
            smpsTexLoadFileAfterCallBack(file->Filename, int(i), int(pTexList->pTexInfoList[i].TexName));
        }
    }
    // -1 when any file failed, even if the others loaded.
    return failed > 0 ? -1 : 1;
}

Sint32 smpTexRelease(NNS_TEXLIST* pTexList)
{
    for (Sint32 i = 0; i < pTexList->nTex; ++i) {
        NNS_TEXINFO& t = pTexList->pTexInfoList[i];
        // Callback-supplied textures and entries with name 0 are skipped; TexName is left as it
        // was.
        if (!(t.Flag & 0x80000000u) && t.TexName) {
            glDeleteTextures(1, &t.TexName);
        }
    }
    return 1;
}

smpTexLoadFileCallBack smpTexSetLoadFileCallBack(smpTexLoadFileCallBack pFunc)
{
    // Returning the old callback lets a caller restore it after a temporary swap.
    smpTexLoadFileCallBack old = smpsTexLoadFileCallBack;
    smpsTexLoadFileCallBack = pFunc;
    return old;
}

smpTexLoadFileAfterCallBack smpTexSetLoadFileAfterCallBack(smpTexLoadFileAfterCallBack pFunc)
{
    smpTexLoadFileAfterCallBack old = smpsTexLoadFileAfterCallBack;
    smpsTexLoadFileAfterCallBack = pFunc;
    return old;
}

const SMPTEX_REPLACE* smpTexSetReplaceList(const SMPTEX_REPLACE* pTexReplaceList)
{
    const SMPTEX_REPLACE* old = smpsTexReplaceList;
    smpsTexReplaceList = pTexReplaceList;
    return old;
}

const SMPTEX_EXT2* smpTexSetExt2List(const SMPTEX_EXT2* pTexExtList)
{
    const SMPTEX_EXT2* old = smpsTexExt2List;
    smpsTexExt2List = pTexExtList;
    return old;
}

const SMPTEX_EXT4* smpTexSetExt4List(const SMPTEX_EXT4* pTexExtList)
{
    const SMPTEX_EXT4* old = smpsTexExt4List;
    smpsTexExt4List = pTexExtList;
    return old;
}

int smpTexMaxMipmapLevelSet(int level)
{
    // Takes effect on later parses only: a limit of 1 uploads just the base level, and 0 or less
    // uploads none.
    int old = l_mipmap_level_max;
    l_mipmap_level_max = level;
    return old;
}

void setMipmapBiasFloat(float fBias)
{
    // Applied as each texture is loaded; textures already loaded keep their bias.
    gfMipmapBias = fBias;
}

float getMipmapBiasFloat()
{
    return gfMipmapBias;
}
