#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The takedown banner: plays whenever the local player has taken down a
// car; a new takedown restarts it once 15 frames have passed.
class clRaceConsoleTakeDown {
public:
    static constexpr int AnimeID = 83;

    clRaceConsoleTakeDown(clSpriteManager* hsprite_manager, nsKelmorGameDef::emGameMode hmode);
    virtual ~clRaceConsoleTakeDown();

    void startTakeDown();
    void update();
    void draw();

    bool isDisp() const { return _bDisp; }
    nsKelmorGameDef::emGameMode getGameMode() const { return m_game_mode; }
    int getDispCount() const { return _nDispCount; }
    const clConsoleAnimObj& anime() const { return *m_anim_obj; }

private:
    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
    nsKelmorGameDef::emGameMode m_game_mode;
    int _nDispCount = 0;
    bool _bDisp = false;
};
