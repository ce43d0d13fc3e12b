#pragma once

#include <pthread.h>

#include <vector>

// The texture table: 1024 slots, each one GL texture made from one DDS file
// and keyed by the sprite file id that registered it. GL work belongs to the
// thread that created the table; a registration or release asked for on
// another thread (a fiber) is done there at once except for its GL calls,
// which wait for execPending() on the owning thread.
typedef int stMMTEXTUREID;

// Reads one DDS file whole while a slot is filled.
class clKITEXDDS {
public:
    clKITEXDDS() {}
    virtual ~clKITEXDDS();
    clKITEXDDS(const clKITEXDDS&) = delete;
    clKITEXDDS& operator=(const clKITEXDDS&) = delete;

    // False with a message naming the file when it cannot be read whole or
    // is too short for a DDS header or lacks its magic.
    bool read(const char* path);
    unsigned char* release();

    unsigned int width = 0;   // the word at byte 16
    unsigned int height = 0;  // the word at byte 12
    int size = 0;
    unsigned char* pic = nullptr;
    int cmode = 0;  // 1 when the file was read whole
    int mmode = 0;
    bool owner = true;
};

class clMMTEXCTRL {
public:
    static const int TEXTURE_MAX = 1024;
    static const int PATH_SIZE = 256;

    struct sTextureCtrl {
        char nickname[PATH_SIZE];
        char fullpath[PATH_SIZE];
        int id;        // GL texture name; 0 = none
        int counter;   // registrations; <= 0 is a free slot
        unsigned char* data;
        int xsize;
        int ysize;
        int comp;
        bool alpha;
        bool decal;
        int _nFileID;  // sprite file id that owns the slot; -1 when free
    };

    clMMTEXCTRL();
    ~clMMTEXCTRL();
    clMMTEXCTRL(const clMMTEXCTRL&) = delete;
    clMMTEXCTRL& operator=(const clMMTEXCTRL&) = delete;

    // The slot of file_id (counted once more when it is registered already),
    // or -1 when the table is full or the file is refused.
    stMMTEXTUREID setTexture(const char* path, int file_id, bool compress, bool decal);
    bool freeTexture(stMMTEXTUREID id, bool href);
    int getDisplayID(stMMTEXTUREID id) const;
    void freeTextureAll(bool href);

    // Carries out the GL work recorded on other threads. Owning thread only.
    void execPending();
    bool hasPending() const { return m_pending_count > 0 || !m_delete.empty() || !m_delete_buffers.empty(); }
    // The thread that owns the GL work of the sprite system.
    bool isOwnerThread() const { return onOwner_(); }
    // A sprite batcher's buffer object released off the owning thread.
    void deleteBufferLater(unsigned int buffer) { m_delete_buffers.push_back(buffer); }
    bool isPending(stMMTEXTUREID id) const { return m_pending[id]; }

    const sTextureCtrl& getSlot(stMMTEXTUREID id) const { return texture_ctrl[id]; }

    sTextureCtrl texture_ctrl[TEXTURE_MAX];
    int texture_search_index;

private:
    bool setTexture_(const char* full, const char* nick, stMMTEXTUREID id, int file_id, bool compress, bool decal);
    bool freeTexture_(sTextureCtrl* slot, bool href);
    void initWork_();
    void clearSlot_(sTextureCtrl* slot);
    bool upload_(sTextureCtrl* slot, int size);
    bool onOwner_() const;

    pthread_t m_owner;
    bool m_pending[TEXTURE_MAX];       // the slot's upload waits for the owning thread
    int m_pending_size[TEXTURE_MAX];   // bytes of its data
    int m_pending_count = 0;
    std::vector<unsigned int> m_delete;  // GL names to delete
    std::vector<unsigned int> m_delete_buffers;
};

extern clMMTEXCTRL* mm_control_texture;

bool mmCreateTextureControler();
bool mmDestoryTextureControler();
