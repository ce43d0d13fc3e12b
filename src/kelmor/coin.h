#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the coin display is built.
class clCoin : public teSingleton<clCoin> {
public:
    void draw_() {}
    void update_() {}
    bool isEnoughCredit() { return false; }
    void setJumpFlag(bool) {}
    void clearJumpMode() {}
    // The credit notice's layout: centred and large for the attract replay.
    static void setDispAdFlag(bool h)
    {
        if (isLive()) getInstance().m_disp_ad = h;
    }
    static void setAdSize(bool h)
    {
        if (isLive()) getInstance().m_ad_size = h;
    }
    // The credit display on or off (the test mode hides it).
    static void setDispFlag(bool disp, bool)
    {
        if (isLive()) getInstance().m_disp = disp;
    }
    bool m_disp = true;
    bool m_disp_ad = false;
    bool m_ad_size = false;
};
