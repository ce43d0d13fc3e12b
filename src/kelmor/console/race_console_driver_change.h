#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The rows of the team-play gauges' animations: {first, end, mode}, played
// from the first frame for end - first frames.
namespace nsTeamPlayAnime {
struct stRow {
    int first, end;
    ANM mode;
};
extern const stRow anime_table_main[6];
extern const stRow anime_table_handle[6];
void play(clConsoleAnimObj& hobj, const stRow& hrow);
}  // namespace nsTeamPlayAnime

// Driver change: shows what the referee decided. It takes the referee's
// one-frame hand-over flag, shows the reason, plays the hand-over with its
// count sounds and turns a wheel icon with the driving member's wheel.
class clRaceConsoleDriverChange {
public:
    static constexpr int ANIME_MAIN = 12;
    static constexpr int ANIME_CHARA = 242;
    static constexpr int ANIME_HANDLE = 198;
    static constexpr int REASON_IMAGE = 1465;
    static constexpr int WHEEL_IMAGE = 976;
    // The reason plate of factors 0 to 7.
    static const int reason_image[8];

    explicit clRaceConsoleDriverChange(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleDriverChange();

    void update();
    void draw();
    void setDriverChangeStatus_();

    int mainMode() const { return _kAnimeMainMode; }
    int handleMode() const { return _kAnimeHandleMode; }
    int soundCount() const { return _nSoundCount; }
    const clConsoleAnimObj& mainAnime() const { return *_pAnimeMain; }
    const clConsoleAnimObj& handleAnime() const { return *_pAnimeHandle; }

private:
    void playMain_(int hrow);
    void count_();

    int _kAnimeMainMode = 0;
    int _kAnimeHandleMode = 0;
    std::unique_ptr<clConsoleAnimObj> _pAnimeMain;
    std::unique_ptr<clConsoleAnimObj> _pAnimeChara;
    std::unique_ptr<clConsoleAnimObj> _pAnimeHandle;
    int _nSoundCount = -1;
};
