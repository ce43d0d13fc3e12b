#pragma once

#include "base/game_def-kelmor.h"

class clConsoleAnimObj;
class clSpriteManager;

// Versus positions near the right edge: one plate per cabinet in the match,
// stacked by the players' order, with the player number, the car, the
// position, boost and crash states and a goal mark; a plate slides to its
// new row when the order changes.
class clRaceConsoleVSPosition {
public:
    struct sRow {
        int first, end;
        int mode;
    };
    static const sRow sAnimeTable_Base[10];
    static const sRow sAnimeTable_Pos[4];
    static const sRow sAnimeTable_Car[7];
    static const int image_id_change_rank_number[4];
    static const int image_id_change_player_number[4];
    static const int image_id_change_car[6];
    static constexpr float PLATE_X = 1253.0f;
    static constexpr float PLATE_Y = 164.0f;

    struct sVSPositionAnime {
        clConsoleAnimObj* _pBase = nullptr;
        clConsoleAnimObj* _pCar = nullptr;
        clConsoleAnimObj* _pGoal = nullptr;
        clConsoleAnimObj* _pPos = nullptr;
        int _nStateBase = 0, _nStateCar = 0, _nStateGoal = -1, _nStatePos = 0;
        float _fDispX = 0, _fDispY = 0, _fStartX = 0, _fStartY = 0, _fGoalX = 0, _fGoalY = 0;
        nsKelmorGameDef::emPlayerId _nPlayerID = nsKelmorGameDef::PLAYER_ID_1;
        int _nNowRank = -1;
        int _nFrame = -1;
        bool _bLocalPlayer = false;
        bool _bChangeRankUp = false;
    };

    explicit clRaceConsoleVSPosition(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleVSPosition();
    clRaceConsoleVSPosition(const clRaceConsoleVSPosition&) = delete;
    clRaceConsoleVSPosition& operator=(const clRaceConsoleVSPosition&) = delete;

    void update();
    void draw();
    void setDispPosition(sVSPositionAnime* p, nsKelmorGameDef::emPlayerId hid, int hrank);
    void setDispCarInfo(sVSPositionAnime* p);
    void setDispGoal(sVSPositionAnime* p);

    int playNum() const { return _nPlayNum; }
    const sVSPositionAnime& plate(int i) const { return _aAnimObj[i]; }

private:
    static void play_(clConsoleAnimObj& hobj, const sRow& hrow);
    void stepRows_(sVSPositionAnime& p);

    sVSPositionAnime _aAnimObj[4];
    int _nPlayNum = 0;
};
