#pragma once

class clConsoleAnimObj;
class clSpriteManager;

// This cabinet's straight wins as a row of icons: on the race HUD built once
// at the start (display mode 0), on the versus result (mode 1) where a
// winner sees one more icon arrive.
class clRaceConsoleWinNum {
public:
    static constexpr int ICON_MAX = 7;
    static constexpr int ANIME_ONE = 225;
    static constexpr int ANIME_FIVE = 143;
    static constexpr int ANIME_FIFTEEN = 240;

    clRaceConsoleWinNum(clSpriteManager* hsprite_manager, int disp_mode);
    virtual ~clRaceConsoleWinNum();
    clRaceConsoleWinNum(const clRaceConsoleWinNum&) = delete;
    clRaceConsoleWinNum& operator=(const clRaceConsoleWinNum&) = delete;

    void setWinNum(int num, bool bWin);
    void setWinNum_game(int num);
    void setWinNum_result(int num, bool bWin);
    void update();
    void draw();
    void update_game();
    void draw_game();
    void update_result();
    void draw_result();
    void destroy();

    // Read by tests.
    int iconCount() const { return _nUseSpriteArray; }
    const clConsoleAnimObj* icon(int i) const { return _paSpriteAnime[i]; }
    float iconX(int i) const { return _faSpriteOffsetX[i]; }

    clConsoleAnimObj* _paSpriteAnime[ICON_MAX] = {};
    float _faSpriteOffsetX[ICON_MAX] = {};
    int _nUseSpriteArray = 0;
    int _nWinNum = 0;
    int _nDispWinNum = 0;
    clSpriteManager* _pSpriteManager;
    int _kDispMode;
    bool _bWinnerResult = false;
    bool _bSetWinNum = false;
    int _kSubMode = 0;
    int _nWaitCount = 0;
    float _fIconX = 0.0f;

private:
    void deleteIcons_();
    // The row of n wins; the entry played, or the final pose.
    void makeRow_(int n, bool hfinal_pose);
    clConsoleAnimObj* newIcon_(int hslot, int hanime, float x);
    void advance_(bool hlong_row);
};
