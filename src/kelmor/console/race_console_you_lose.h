#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The you-lose banner with its voice, shown once when this cabinet's car
// runs out of time after another car has finished.
class clRaceConsoleYouLose {
public:
    static constexpr int AnimeID = 239;
    struct stReplaceUV {
        int image;
        int uv;
    };
    static const stReplaceUV ReplaceUV[12];

    explicit clRaceConsoleYouLose(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleYouLose();

    void setYouLose();
    void update();
    void draw();

    bool isDisp() const { return _bDispFlag; }
    const clConsoleAnimObj& anime() const { return *m_anim_obj; }

private:
    bool _bDispFlag = false;
    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
};
