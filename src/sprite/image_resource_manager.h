#pragma once

#include <memory>
#include <vector>

#include "base/singleton.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_types.h"

namespace nsImage {

// Scene groups of the sprite files; nothing loads or frees by scene.
enum emSceneID {
    SCENE_ID_NONE = 0,
    SCENE_ID_CN_MENU_ATR = 9,
    SCENE_ID_JP_MENU_ATR = 24,
    SCENE_ID_US_MENU_ATR = 72,
    SCENE_ID_TERMINAL = 91,
};

}  // namespace nsImage

// The process-wide table of the sprite image files of the language in force,
// bound once to that language's file list. Rows are region file ids; each
// counts its users and holds its texture-table slot while loaded.
class clImageResourceManager : public teSingleton<clImageResourceManager> {
public:
    struct stFileData {
        const char* m_file_name;
        bool m_alpha;
        float m_use_size_x;
        float m_use_size_y;
        nsImage::emSceneID m_scene_id;
        // A row drawn from a cell of another row's file (an atlas): that
        // row, and the cell in its texture (v = 0 at the top). 0: the row's
        // file is its own picture.
        int m_atlas_id = 0;
        clRect2f m_atlas_uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
    };

    // One rectangle of one image file and how to place it.
    struct stUVData {
        int m_image_id;
        clRect2f m_uv;
        float m_scale_x;
        float m_scale_y;
        float m_center_x;
        float m_center_y;
    };

    class clFileCtrl {
    public:
        enum emLiveMode {
            LIVE_MODE_NONE = 0,
            LIVE_MODE_OPEN = 1,
            LIVE_MODE_LIVE = 2,
            LIVE_MODE_TERMINAL = 3,
        };
        clFileCtrl() {}
        virtual ~clFileCtrl();
        void release();

        stMMTEXTUREID m_texture_handle = -1;
        int m_reference_count = 0;
        emLiveMode m_live_mode = LIVE_MODE_NONE;
    };

    // Creates the manager once (later calls return it unchanged) and latches
    // the language of the catalogue lookups for the run.
    static const clImageResourceManager* create(const stFileData* list, int count);
    ~clImageResourceManager() override;

    void load(int file_id, bool now_load = false);
    void free(int file_id, bool reference_use);
    void freeAll(bool reference_use);
    void addRefCountAll();

    using teSingleton<clImageResourceManager>::isLive;  // the manager exists
    bool isLive(int file_id) const;                      // the file is loaded
    int getTextureDisplayID(int file_id) const;
    const char* getFileName(int file_id) const;
    float getSizeX(int file_id) const;
    float getSizeY(int file_id) const;
    bool getAlpha(int file_id) const;
    // The row whose file holds the row's picture (itself unless it is an
    // atlas cell), and the picture's rectangle in that file's texture.
    int getTextureFileId(int file_id) const;
    const clRect2f& getAtlasUV(int file_id) const { return m_file_list[file_id].m_atlas_uv; }
    int getFilenameToReagionImageId(const char* path) const;

    // Region ids 0 and 1 name no file; other ids must lie inside the list.
    bool isFileId(int file_id) const { return file_id >= 2 && file_id < _nFileListSize; }
    int getFileListSize() const { return _nFileListSize; }
    const clFileCtrl& getFileCtrl(int file_id) const { return *m_list[file_id]; }

private:
    clImageResourceManager(const stFileData* list, int count);
    bool inList_(int file_id) const { return file_id >= 0 && file_id < _nFileListSize; }
    // The release step of a row: an atlas cell gives back its hold on its sheet.
    void release_(int file_id);

    int _nFileListSize;
    const stFileData* m_file_list;
    std::vector<std::unique_ptr<clFileCtrl>> m_list;
};
