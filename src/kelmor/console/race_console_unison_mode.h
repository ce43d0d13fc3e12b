/*
 * Declares the unison display's state: two player records holding each wheel icon's target,
 * displayed and old positions, its offsets and its animation; fixed pools of stars and sparks,
 * whose _bUse flags mark live slots; and the tuning values for the contact thresholds, the spawn
 * cycles and the icons' horizontal travel. The class owns every animation object through
 * unique_ptr and cannot be copied.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// Unison: one wheel icon per member moves with that member's wheel; touching
// icons are graded into contact modes, and while the two agree at speed,
// stars fly to the boost gauge and add to it. The device output reads the
// contact mode and the clash bounce.
class clRaceConsoleUnisonMode {
public:
    static constexpr int ANIME_HANDLE = 198;
    static constexpr int ANIME_STAR = 4;
    static constexpr int ANIME_SPARK = 87;
    // Once every slot is live, no new star or spark spawns until one finishes.
    static constexpr int STAR_MAX = 16;
    static constexpr int SPARK_MAX = 8;

    struct clVector2f {
        float x = 0.0f, y = 0.0f;
    };
    struct sPlayerParam {
        // Disp values are what gets drawn, after easing and push-apart; the plain X and Y are the
        // target taken from the wheel.
        float _fHandleDispX, _fHandleDispY;
        float _fHandleDispOffsetX = 0.0f, _fHandleDispOffsetY = 0.0f;
        float _fHandleX, _fHandleY;
        float _fHandleOldDispX, _fHandleOldDispY = 482.0f, _fHandleOldX, _fHandleOldY = 482.0f;
        float _fHandleScale = 0.5f;
        // Width used by the overlap test, applied unscaled.
        float _fHandleSize = 95.0f;
        // Axis value as read, or 0 when there is no device.
        float _fHandleVal = 0.0f;
        float _fHandleValABS = 0.0f;
        int _kAnimeHandleMode;
        std::unique_ptr<clConsoleAnimObj> _pAnimeHandle;
    };
    struct sStarStrut {
        bool _bUse = false;
        int _nCount = 0;
        clVector2f DispPos, StartPos, GoalPos;
        float _fRot = 0.0f;
        // -1 idle, 0 appearing, 1 flying, 2 landing.
        int _kAnimeState = -1;
        std::unique_ptr<clConsoleAnimObj> _pAnimeStar;
    };
    struct sSparkStrut {
        bool _bUse = false;
        clVector2f DispPos;
        float _fRot = 0.0f;
        float _fScale = 1.0f;
        std::unique_ptr<clConsoleAnimObj> _pAnimeSpark;
    };

    explicit clRaceConsoleUnisonMode(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleUnisonMode();
    clRaceConsoleUnisonMode(const clRaceConsoleUnisonMode&) = delete;
    clRaceConsoleUnisonMode& operator=(const clRaceConsoleUnisonMode&) = delete;

    void setCountDownFlag(bool h);
    void setSpeedKM(int hkmh) { _nSpeedKM = hkmh; }
    void update();
    void draw();
    nsKelmorGameDef::emUnisonState getUnisonState() const;
    float getHandleBounce() const;
    sStarStrut* searchStarWork();
    sSparkStrut* searchSparkWork();

    // Read by tests.
    int contactMode() const { return _kContactMode; }
    int contactModeCount() const { return _nContactModeCount; }
    bool isGoodUnion() const { return _bContactGoodUnion; }
    int starNum() const { return _nStarNum; }
    const sPlayerParam& player(int i) const { return _PlayerParam[i]; }
    const sStarStrut& star(int i) const { return _aStarData[i]; }
    const sSparkStrut& spark(int i) const { return _aSparkData[i]; }

private:
    void setUnisonStatus_();
    void flyStars_();

    // Starts true, so nothing spawns until setCountDownFlag(false) is called.
    bool _bCountDown = true;
    int _nCountDownCount = 0;
    int _kContactMode = 0;
    int _nContactModeCount = 0;
    bool _bContactGoodUnion = false;
    int _nSpeedKM = 0;
    float _fHandleBaseScale = 0.5f;
    // A difference below this gives mode 1 at speed.
    float _fHandleNearVal = 0.3f;
    // Held frames between star spawns in mode 1.
    int _nHandleNearStarCycle = 20;
    // A difference above this gives mode 3.
    float _fHandleFarVal = 0.45f;
    // Frames per bounce and per spark spawn in mode 3.
    int _nHandleFarCycle = 10;
    // The travel range the axis maps onto; the ends also match the constructor's start positions.
    float _fHandleMoveLeft = 415.0f;
    float _fHandleMoveRight = 865.0f;
    float _fBounceDeg = 0.0f;
    sPlayerParam _PlayerParam[2];
    std::unique_ptr<clConsoleAnimObj> _pAnimeUnisonHandle;
    // Stars that have reached flight, sent to the game rule on each update.
    int _nStarNum = 0;
    sStarStrut _aStarData[STAR_MAX];
    sSparkStrut _aSparkData[SPARK_MAX];
};
