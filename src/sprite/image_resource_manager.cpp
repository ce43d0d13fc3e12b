/*
 * Keeps a use count for each row of the language's sprite file list. The first load of a row
 * becomes one texture-table registration, and the last release removes it. An atlas cell registers
 * nothing itself: its first load loads its sheet row, and its release frees one hold on that
 * sheet, so the sheet stays while any cell or direct user holds it. Rows 0 and 1 are skipped by
 * every pass over the list. The table is reached through the global mm_control_texture, and every
 * path here checks it for null.
 */
#include "sprite/image_resource_manager.h"

#include <cstdio>
#include <cstring>

#include "sprite/sprite_data.h"

clImageResourceManager::clFileCtrl::~clFileCtrl()
{
    if (m_live_mode == LIVE_MODE_LIVE && m_reference_count > 0) {
        release();
    }
}

// Frees the slot outright (href false), whatever its registration count, then marks the row
// unloaded. An atlas cell's handle is -1, which freeTexture refuses.
void clImageResourceManager::clFileCtrl::release()
{
    if (mm_control_texture != nullptr) {
        mm_control_texture->freeTexture(m_texture_handle, false);
    }
    m_reference_count = 0;
    m_texture_handle = -1;
    m_live_mode = LIVE_MODE_NONE;
}

const clImageResourceManager* clImageResourceManager::create(const stFileData* list, int count)
{
    if (sm_instance == nullptr) {
        // Fewer than two rows leaves no file id, since ids 0 and 1 name no file.
        if (list == nullptr || count < 2) {
            std::fprintf(stderr, "image resource manager: no image list\n");
            return nullptr;
        }
        SpriteLanguageLatch();
        sm_instance = new clImageResourceManager(list, count);
    }
    return sm_instance;
}

clImageResourceManager::clImageResourceManager(const stFileData* list, int count)
    : _nFileListSize(count), m_file_list(list)
{
    m_list.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_list.emplace_back(new clFileCtrl());
    }
}

clImageResourceManager::~clImageResourceManager()
{
    // Each row gives up one reference, so a row loaded more than once keeps its count and its
    // texture.
    for (int i = 2; i < _nFileListSize; ++i) {
        clFileCtrl& f = *m_list[i];
        if (f.m_reference_count > 0 && --f.m_reference_count == 0 && f.m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
            release_(i);
        }
    }
    m_list.clear();
    // The next manager (the next start) reads the language setting anew.
    SpriteLanguageUnlatch();
}

void clImageResourceManager::load(int file_id, bool now_load)
{
    (void)now_load;
    if (!isFileId(file_id)) {
        std::fprintf(stderr, "image resource manager: no sprite file with region id %d\n", file_id);
        return;
    }
    clFileCtrl& f = *m_list[file_id];
    // Only the first reference does the work. For example, loading row 7 three times registers it
    // once and leaves its count at 3.
    if (++f.m_reference_count == 1) {
        f.m_live_mode = clFileCtrl::LIVE_MODE_LIVE;
        const int sheet = getTextureFileId(file_id);
        if (sheet != file_id) {
            // An atlas cell holds its sheet while it is loaded; the texture is the sheet's.
            load(sheet);
            return;
        }
        // The texture table keys the slot by this row id, so two rows naming the same file get
        // separate slots.
        f.m_texture_handle = mm_control_texture != nullptr
                                 ? mm_control_texture->setTexture(m_file_list[file_id].m_file_name, file_id, false, false)
                                 : -1;
    }
}

int clImageResourceManager::getTextureFileId(int file_id) const
{
    if (!inList_(file_id)) {
        return file_id;
    }
    const int sheet = m_file_list[file_id].m_atlas_id;
    // The named sheet must be a file id and must not be an atlas cell itself; otherwise the row
    // draws from its own file. For example, a row with m_atlas_id 40, where row 40 has m_atlas_id
    // 0, yields 40.
    return isFileId(sheet) && m_file_list[sheet].m_atlas_id == 0 ? sheet : file_id;
}

void clImageResourceManager::release_(int file_id)
{
    m_list[file_id]->release();
    const int sheet = getTextureFileId(file_id);
    if (sheet != file_id) {
        // The sheet loses exactly one reference, matching the one load that the cell's first load
        // took on it.
        free(sheet, true);
    }
}

void clImageResourceManager::free(int file_id, bool reference_use)
{
    if (!inList_(file_id)) {
        return;
    }
    clFileCtrl& f = *m_list[file_id];
    if (f.m_reference_count <= 0) {
        return;
    }
    // With reference_use the row drops one reference; without it the row is released at once,
    // whatever its count.
    if (reference_use) {
        if (--f.m_reference_count == 0 && f.m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
            release_(file_id);
        }
    } else if (f.m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
        release_(file_id);
    }
}

void clImageResourceManager::freeAll(bool reference_use)
{
    // With reference_use, each row drops one reference and the table is left alone. Without it,
    // every loaded row is released, and then freeTextureAll clears every slot still holding a
    // texture or a waiting upload, whichever row registered it.
    if (_nFileListSize >= 3) {
        for (int i = 2; i < _nFileListSize; ++i) {
            clFileCtrl& f = *m_list[i];
            if (reference_use) {
                if (f.m_reference_count > 0 && --f.m_reference_count == 0 &&
                    f.m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
                    release_(i);
                }
            } else if (f.m_reference_count > 0 && f.m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
                release_(i);
            }
        }
        if (reference_use) {
            return;
        }
    } else if (reference_use) {
        return;
    }
    if (mm_control_texture != nullptr) {
        mm_control_texture->freeTextureAll(false);
    }
}

void clImageResourceManager::addRefCountAll()
{
    for (int i = 2; i < _nFileListSize; ++i) {
        // Only loaded rows gain a reference, so a later freeAll(true) brings them back to their
        // present counts.
        if (m_list[i]->m_live_mode == clFileCtrl::LIVE_MODE_LIVE) {
            ++m_list[i]->m_reference_count;
        }
    }
}

bool clImageResourceManager::isLive(int file_id) const
{
    return inList_(file_id) && m_list[file_id]->m_live_mode == clFileCtrl::LIVE_MODE_LIVE;
}

int clImageResourceManager::getTextureDisplayID(int file_id) const
{
    if (!inList_(file_id) || mm_control_texture == nullptr) {
        return 0;
    }
    // An atlas cell answers with its sheet's GL name. A row that is not loaded has handle -1,
    // which gives 0.
    return mm_control_texture->getDisplayID(m_list[getTextureFileId(file_id)]->m_texture_handle);
}

const char* clImageResourceManager::getFileName(int file_id) const
{
    return inList_(file_id) ? m_file_list[file_id].m_file_name : "";
}

float clImageResourceManager::getSizeX(int file_id) const
{
    return inList_(file_id) ? m_file_list[file_id].m_use_size_x : 0.0f;
}

float clImageResourceManager::getSizeY(int file_id) const
{
    return inList_(file_id) ? m_file_list[file_id].m_use_size_y : 0.0f;
}

bool clImageResourceManager::getAlpha(int file_id) const
{
    return inList_(file_id) && m_file_list[file_id].m_alpha;
}

int clImageResourceManager::getFilenameToReagionImageId(const char* path) const
{
    // Linear search by exact path: the first match wins, and -1 means none.
    for (int i = 2; i < _nFileListSize; ++i) {
        if (std::strcmp(m_file_list[i].m_file_name, path) == 0) {
            return i;
        }
    }
    return -1;
}
