#pragma once

class clSpriteManager;

// The consecutive-win marks. Declared here until the versus HUD panels are
// built: it records what it is given.
class clRaceConsoleWinNum {
public:
    clRaceConsoleWinNum(clSpriteManager* hsprite_manager, int disp_mode)
        : m_sprite_manager(hsprite_manager), _kDispMode(disp_mode)
    {
        ++sm_live;
    }
    virtual ~clRaceConsoleWinNum() { --sm_live; }

    void setWinNum(int num, bool bWin)
    {
        ++m_set_calls;
        m_num = num;
        m_win = bWin;
    }
    void update_result() { ++m_result_updates; }
    void draw_result() { ++m_result_draws; }
    void update_game() { ++m_game_updates; }
    void draw_game() { ++m_game_draws; }
    void destroy()
    {
        ++m_destroys;
        m_num = 0;
    }

    clSpriteManager* m_sprite_manager;
    int _kDispMode;
    int m_set_calls = 0;
    int m_num = 0;
    bool m_win = false;
    int m_result_updates = 0;
    int m_result_draws = 0;
    int m_game_updates = 0;
    int m_game_draws = 0;
    int m_destroys = 0;
    static inline int sm_live = 0;
};
