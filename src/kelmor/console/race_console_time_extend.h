#pragma once

#include <memory>

#include "kelmor/console/console_object.h"

class clSpriteManager;

// The time added at a check point, and in time-attack laps the added time
// with the lap time.
class clRaceConsoleTimeExtend {
public:
    static const int NumberTbl_uv[10];
    static const int NumberTbl2_uv[10];
    static const int NumberTbl3_uv[10];

    explicit clRaceConsoleTimeExtend(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleTimeExtend();

    void setTotalLap(int n);
    void setExtendCheckPoint(int n);
    void setExtendLapPoint(int n, float lap_time);
    void update();
    void draw() const;

    bool isAnimation() const { return is_animetion; }
    int getLapTotal() const { return m_lap_total; }
    const clConsoleAnimObj& anim() const { return *m_anim_obj; }

private:
    void start_(nsConsoleAnime::emRange hrange, int n);

    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
    bool is_animetion = false;
    int m_lap_total = 0;
};
