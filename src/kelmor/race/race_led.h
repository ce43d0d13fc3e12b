#pragma once

#include <memory>

#include "base/game_def-kelmor.h"

// The race's lamps: the left and right driver lamps, the boost lamp and the
// boost lock, and the view-change button lamp. Built with the race; its
// destruction puts all five out.
class clgameLED {
public:
    clgameLED();
    ~clgameLED();

    // view_led false: driver and boost lamps; true: only the view lamp.
    void run(nsKelmorGameDef::emPlayerId id, bool view_led);
    void setUnisonState(nsKelmorGameDef::emUnisonState hstate);
    // The state the race gave last.
    nsKelmorGameDef::emUnisonState getUnisonState() const;

    class clPlayer;
    class clBoost;
    class clViewButton;

private:
    std::unique_ptr<clPlayer> m_player;
    std::unique_ptr<clBoost> m_boost;
    std::unique_ptr<clViewButton> m_view;
};

// Wink lengths of the driver lamps by unison state.
extern const int g_aWinkFrameTable[nsKelmorGameDef::UNISON_STATE_TERMINAL];
