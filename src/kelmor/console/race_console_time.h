#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// The remaining time: three digits, two digits, or one red digit with a
// tick in the last ten seconds; the loss-time look once the first versus
// car has finished.
class clRaceConsoleTime {
public:
    enum _emTimeFrameTable {
        TFT_START_3DIG = 0,
        TFT_IDLE_3DIG = 1,
        TFT_START_2DIG = 2,
        TFT_IDLE_2DIG = 3,
        TFT_TIME_LIMIT = 4,
        TFT_TERM = 5,
    };
    // Placeholders of the hundreds, tens and ones digits.
    static const int SLOT_HUNDREDS = 1724;
    static const int SLOT_TENS = 1721;
    static const int SLOT_ONES = 1722;
    static const int timeTbl_Sec_uv[10];
    // A placeholder and the UV records it shows as the console starts and
    // once it runs whole; -1: left as it is.
    struct stReplace {
        int m_image;
        int m_at_construction;
        int m_full;
    };
    static const stReplace l_replace[14];

    explicit clRaceConsoleTime(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleTime();

    void update();
    void draw();
    void setTime(float seconds);
    void startLossTime();

    const clConsoleAnimObj& anim() const { return *m_anim_obj; }
    bool isRedLine() const { return m_is_red_line; }
    _emTimeFrameTable getNowState() const { return m_now_state; }

private:
    void restart_(nsConsoleAnime::emRange hrange);
    void applySet_(bool hfull);

    std::unique_ptr<clConsoleAnimObj> m_anim_obj;
    bool m_is_red_line = false;
    int m_old_time = 999;
    bool m_is_loss_time = false;
    bool m_first_anim_end_flag = false;
    _emTimeFrameTable m_now_state = TFT_IDLE_3DIG;
};
