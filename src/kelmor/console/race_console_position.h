#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The player's position: a large digit with its suffix for 1 to 9, two
// small digits from 10, the total beside it, and an animation for every
// change, with a held highlight loop on reaching first place.
class clRaceConsolePosition {
public:
    static const int numTbl_Small[10];
    static const int numTbl_Small_Add[10];
    static const int numTbl_Large[10];
    static const int numTbl_Large_Add[10];
    static const int numeralSprite[10];
    static const int numeralSprite_Add[10];
    static const int numeralSprite_CN_dai[10];

    explicit clRaceConsolePosition(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsolePosition();

    void setTotalCarPosition(int n);
    void setCarPosition(int p);
    void update();
    void draw();

    const clConsoleAnimObj& anim() const { return *m_anim_obj; }
    int getNowPosition() const { return m_now_position; }
    bool isChina() const { return m_bChina; }

private:
    void loadAll_(bool hload);
    void slot_(int hslot, int himage) { m_anim_obj->replace(hslot, himage); }
    void suffix_(int hdigit);
    void largeChange_(int hold, int hnew);
    void small_(int hslot, int hslot_add, int hdigit);
    void keepSuffix_();

    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
    int m_now_position = 99;
    int m_total_position = 0;
    const bool m_bChina;
    bool m_top_flag = false;
    bool m_start_flag = false;
    bool m_start_anim_end = false;
};
