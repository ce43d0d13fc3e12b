/*
 * Owns the global texture table and fills its slots from DDS files. setTexture finds the row's
 * existing slot or the first free one, reads and checks the file, and keeps its bytes in the slot
 * until upload_ turns them into a GL texture. On the owning thread the upload happens at once; on
 * any other thread the slot is marked pending and execPending performs it later. Frees made off
 * the owning thread likewise queue their GL names for deletion there. m_pending_count must equal
 * the number of set m_pending flags, and clearSlot_ and execPending keep the two in step.
 */
#include "sprite/mmtexctrl.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/regular_file.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smptex.h"

clMMTEXCTRL* mm_control_texture = nullptr;

namespace {

const int DDS_HEADER_BYTES = 128;

// Reads four bytes in host order, with no alignment demand on p.
uint32_t word(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Truncates to PATH_SIZE - 1 characters and always terminates the string.
void copyName(char* dst, const char* src)
{
    std::snprintf(dst, clMMTEXCTRL::PATH_SIZE, "%s", src);
}

}  // namespace

clKITEXDDS::~clKITEXDDS()
{
    if (owner) {
        delete[] pic;
    }
}

bool clKITEXDDS::read(const char* path)
{
    long long n = 0;
    bool other = false;
    int fd = openRegularFile(path, &n, &other);
    // The size must fit the int size field, so anything above 0x7FFFFFFF is refused.
    if (fd < 0 || n > 0x7FFFFFFF) {
        std::fprintf(stderr, "sprite texture %s: %s\n", path,
                     fd >= 0 ? "too large" : (other ? "not a regular file" : "cannot open"));
        if (fd >= 0) {
            close(fd);
        }
        return false;
    }
    // At least one byte is allocated so that an empty file still gets an array; the length test
    // below then refuses it.
    unsigned char* bytes = new unsigned char[n > 0 ? n : 1];
    bool whole = readFully(fd, bytes, size_t(n)) == n;
    close(fd);
    if (!whole || n < DDS_HEADER_BYTES || std::memcmp(bytes, "DDS ", 4) != 0) {
        std::fprintf(stderr, "sprite texture %s: %s\n", path,
                     !whole ? "cannot be read whole" : "too short or no DDS magic");
        delete[] bytes;
        return false;
    }
    pic = bytes;
    size = int(n);
    width = word(bytes + 16);
    height = word(bytes + 12);
    // Every whole read sets cmode 1, which setTexture_ then records as the slot having alpha.
    cmode = 1;
    return true;
}

unsigned char* clKITEXDDS::release()
{
    // Hands the bytes to the caller; with pic cleared, the destructor frees nothing.
    unsigned char* p = pic;
    pic = nullptr;
    return p;
}

clMMTEXCTRL::clMMTEXCTRL() : m_owner(pthread_self())
{
    initWork_();
}

clMMTEXCTRL::~clMMTEXCTRL()
{
    // Frees only the file bytes still held; no GL call is made here.
    for (sTextureCtrl& s : texture_ctrl) {
        if (s.counter > 0) {
            delete[] s.data;
            s.data = nullptr;
        }
    }
}

void clMMTEXCTRL::initWork_()
{
    // memset leaves every slot free (counter 0, id 0, data null). _nFileID is then set to -1 so
    // that no file id matches a free slot.
    std::memset(static_cast<void*>(texture_ctrl), 0, sizeof texture_ctrl);
    for (sTextureCtrl& s : texture_ctrl) {
        s._nFileID = -1;
    }
    std::memset(m_pending, 0, sizeof m_pending);
    std::memset(m_pending_size, 0, sizeof m_pending_size);
    m_pending_count = 0;
    m_delete.clear();
    m_delete_buffers.clear();
    texture_search_index = 0;
}

bool clMMTEXCTRL::onOwner_() const
{
    return pthread_equal(pthread_self(), m_owner) != 0;
}

stMMTEXTUREID clMMTEXCTRL::setTexture(const char* path, int file_id, bool compress, bool decal)
{
    (void)decal;
    const char* slash = std::strrchr(path, '/');
    const char* nick = slash ? slash + 1 : path;
    int free_slot = -1;
    // One pass both looks for the file's registered slot and remembers the lowest free one. For
    // example, file 12 already in slot 5 returns 5 with counter 2, while an unregistered file
    // takes the first slot whose counter is <= 0.
    for (int i = 0; i < TEXTURE_MAX; ++i) {
        sTextureCtrl& s = texture_ctrl[i];
        if (s.counter > 0 && s._nFileID == file_id) {
            ++s.counter;
            return i;
        }
        if (s.counter <= 0 && free_slot < 0) {
            free_slot = i;
        }
    }
    if (free_slot < 0) {
        std::fprintf(stderr, "sprite texture %s: all %d texture slots are in use\n", path, TEXTURE_MAX);
        return -1;
    }
    if (!setTexture_(path, nick, free_slot, file_id, compress, false)) {
        // A refused file leaves no registration behind: the slot is free again.
        clearSlot_(&texture_ctrl[free_slot]);
        return -1;
    }
    return free_slot;
}

bool clMMTEXCTRL::setTexture_(const char* full, const char* nick, stMMTEXTUREID id, int file_id, bool compress,
                              bool /*decal: always filled false*/)
{
    (void)compress;
    sTextureCtrl& s = texture_ctrl[id];
    // _nFileID is written before any check; on refusal, setTexture's clearSlot_ resets it.
    s._nFileID = file_id;
    size_t len = std::strlen(full);
    const char* dot = std::strrchr(full, '.');
    if (dot == nullptr || std::strcmp(dot, ".dds") != 0) {
        std::fprintf(stderr, "sprite texture \"%s\": not a .dds file\n", full);
        return false;
    }
    if (len >= size_t(PATH_SIZE)) {
        std::fprintf(stderr, "sprite texture %s: path longer than %d characters\n", full, PATH_SIZE - 1);
        return false;
    }
    clKITEXDDS dds;
    if (!dds.read(full)) {
        return false;
    }
    if (smpTexCheckDDS(dds.pic, Uint32(dds.size)) < 0) {
        std::fprintf(stderr, "sprite texture %s: not a DDS image this program takes\n", full);
        return false;
    }
    s.xsize = int(dds.width);
    s.ysize = int(dds.height);
    s.alpha = dds.cmode == 1;
    s.decal = false;
    copyName(s.nickname, nick);
    copyName(s.fullpath, full);
    ++s.counter;
    // The size is taken before release() empties dds; a pending slot needs it later in
    // m_pending_size.
    int size = dds.size;
    s.data = dds.release();
    if (!onOwner_()) {
        // The GL texture is made on the owning thread before the next sprite pass.
        m_pending[id] = true;
        m_pending_size[id] = size;
        ++m_pending_count;
        return true;
    }
    if (!upload_(&s, size)) {
        std::fprintf(stderr, "sprite texture %s: upload failed\n", full);
        return false;
    }
    return true;
}

// Makes the slot's GL texture from its data and drops the data.
bool clMMTEXCTRL::upload_(sTextureCtrl* slot, int size)
{
    // Earlier GL errors are drained so that the single glGetError after the upload reports only
    // this upload's calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    Sint32 r = smpTexLoadDDSTexImage2D(slot->data, Uint32(size), slot->fullpath);
    // The file bytes are dropped on either outcome, so a failed upload leaves the slot with no
    // data and id 0.
    delete[] slot->data;
    slot->data = nullptr;
    if (r >= 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, slot->decal ? GL_DECAL : GL_MODULATE);
        // Clamped to the edge texels: a driver that keeps GL_CLAMP strictly
        // blends the border colour into a stretched sprite's outer half
        // texel, and a fade to black then leaves a lit rim around the screen.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    glDisable(GL_TEXTURE_2D);
    GLenum err = glGetError();
    if (r < 0 || err != GL_NO_ERROR) {
        if (err != GL_NO_ERROR) {
            std::fprintf(stderr, "sprite texture %s: GL error 0x%04x\n", slot->fullpath, unsigned(err));
        }
        // On any failure the generated name is deleted, so no half-made texture stays behind.
        glDeleteTextures(1, &name);
        return false;
    }
    slot->id = int(name);
    return true;
}

// Runs on the owning thread. Deletions queued by freeTexture_ and deleteBufferLater go first. Each
// pending slot is then uploaded with the byte count recorded at registration, and the loop stops
// as soon as m_pending_count reaches 0.
void clMMTEXCTRL::execPending()
{
    if (!m_delete.empty()) {
        glDeleteTextures(GLsizei(m_delete.size()), m_delete.data());
        m_delete.clear();
    }
    if (!m_delete_buffers.empty()) {
        _glDeleteBuffers(GLsizei(m_delete_buffers.size()), m_delete_buffers.data());
        m_delete_buffers.clear();
    }
    for (int i = 0; i < TEXTURE_MAX && m_pending_count > 0; ++i) {
        if (!m_pending[i]) {
            continue;
        }
        m_pending[i] = false;
        --m_pending_count;
        // A texture that fails here keeps its registration without an image
        // until its owner releases it (its index must not pass to another
        // file meanwhile); the batcher skips it.
        if (!upload_(&texture_ctrl[i], m_pending_size[i])) {
            std::fprintf(stderr, "sprite texture %s: upload failed\n", texture_ctrl[i].fullpath);
        }
    }
}

void clMMTEXCTRL::clearSlot_(sTextureCtrl* slot)
{
    // The index comes from the slot's place in texture_ctrl, so slot must point into this table.
    int i = int(slot - texture_ctrl);
    // Clearing the pending flag here keeps m_pending_count equal to the flags still set, so a slot
    // freed before its upload is never uploaded.
    if (m_pending[i]) {
        m_pending[i] = false;
        --m_pending_count;
    }
    slot->id = 0;
    slot->counter = 0;
    slot->nickname[0] = '\0';
    slot->fullpath[0] = '\0';
    slot->_nFileID = -1;
    // Only a slot whose upload still waits holds data at this point.
    delete[] slot->data;
    slot->data = nullptr;
}

bool clMMTEXCTRL::freeTexture(stMMTEXTUREID id, bool href)
{
    if (id < 0 || id >= TEXTURE_MAX) {
        return false;
    }
    return freeTexture_(&texture_ctrl[id], href);
}

bool clMMTEXCTRL::freeTexture_(sTextureCtrl* slot, bool href)
{
    if (slot->counter <= 0) {
        return false;
    }
    // A slot whose upload failed has no texture but is released all the same,
    // or its registration would hold it for the rest of the run.
    if (href && --slot->counter > 0) {
        return true;
    }
    if (slot->id > 0) {
        GLuint name = GLuint(slot->id);
        // Off the owning thread the name waits in m_delete for execPending, but the slot is
        // cleared now and may be taken by another file before then.
        if (onOwner_()) {
            glDeleteTextures(1, &name);
        } else {
            m_delete.push_back(name);
        }
    }
    clearSlot_(slot);
    return true;
}

void clMMTEXCTRL::freeTextureAll(bool href)
{
    for (int i = 0; i < TEXTURE_MAX; ++i) {
        // A slot is visited when its GL texture exists or its upload waits. href decides whether
        // it loses one registration or all of them.
        if (texture_ctrl[i].id > 0 || m_pending[i]) {
            freeTexture_(&texture_ctrl[i], href);
        }
    }
}

int clMMTEXCTRL::getDisplayID(stMMTEXTUREID id) const
{
    // Out-of-range ids, including the -1 of a refused registration, give 0, the value meaning no
    // texture.
    if (id < 0 || id >= TEXTURE_MAX) {
        return 0;
    }
    return texture_ctrl[id].id;
}

bool mmCreateTextureControler()
{
    // A second create leaves the existing table in place and reports false.
    if (mm_control_texture != nullptr) {
        return false;
    }
    mm_control_texture = new clMMTEXCTRL();
    return true;
}

bool mmDestoryTextureControler()
{
    if (mm_control_texture == nullptr) {
        return false;
    }
    delete mm_control_texture;
    mm_control_texture = nullptr;
    return true;
}
