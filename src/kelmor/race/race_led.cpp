/*
 * Drives the race cabinet's lamps through the JVS general outputs, once per frame. clgameLED owns
 * three helpers: clPlayer blinks or lights the left and right driver lamps, clBoost drives the
 * boost lamp and its lock lamp, and clViewButton blinks the view-change lamp. run drives either
 * the view lamp alone or the driver and boost lamps together. Each helper keeps its own frame
 * counter that counts down and wraps to make its blink. The race passes the unison state in
 * through setUnisonState, and clPlayer acts on it at its next run.
 */
#include "kelmor/race/race_led.h"

#include <cstdio>

#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race_service.h"
#include "kernel/debug_font.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/sq_app_conf.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

// Indexed by emUnisonState. A lamp winks on for the last 66% of its cycle. For an entry of 80, h
// is 52: the lamp is off for counts 79 to 52 and on for 51 down to -1, and then the cycle reloads.
const int g_aWinkFrameTable[UNISON_STATE_TERMINAL] = {80, 40, 12};

namespace {

// Each lamp has its own bit in the general-output word, and no two bits overlap.
enum : tdGOut0 {
    LED_LEFT = 0x20,
    LED_RIGHT = 0x04,
    LED_BOOST = 0x10,
    LED_BOOST_LOCK = 0x02,
    LED_VIEW = 0x08,
};

// One lamp bit, under the JVS slot lock for that change only; nothing
// without a found board.
void lamp(tdGOut0 hbit, bool hon)
{
    // When no board is reachable the helpers' counters still advance, so a blink picks up
    // mid-cycle once the board answers.
    if (!clJVS::isLive() || !clJVS::foundNode()) {
        return;
    }
    if (hon) {
        clJVS::setGOut(hbit);
    } else {
        clJVS::clearGOut(hbit);
    }
}

clGameRule* raceRule()
{
    // While no race service is live, the driver and boost players return before touching any lamp.
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

bool driverChangeWaiting(const clGameRule& hrule)
{
    // A driver change waits only with more than one player, only while the race is running or in
    // loss time, and only while the apply wait is still positive.
    return hrule.m_play_member > 1 &&
           (hrule.m_race_status == RACE_STATUS_RUNNING || hrule.m_race_status == RACE_STATUS_LOSS_TIME) &&
           hrule.m_driver_change_apply_wait > 0.0f;
}

}  // namespace

class clgameLED::clPlayer {
public:
    void run();

    // -1 forces the first unison frame to load a wink length from the table.
    int m_nWinkFrame = -1;
    emUnisonState m_nMode = UNISON_STATE_SEPARATE;
    // Countdown for the driver-change blink.
    int m_frame = 10;
    // Written by setUnisonState. m_nMode is the state the current wink cycle runs in, and it only
    // catches up when a cycle is restarted.
    emUnisonState m_unison = UNISON_STATE_SEPARATE;
};

class clgameLED::clBoost {
public:
    ~clBoost() { lamp(LED_BOOST_LOCK, false); }
    void run(emPlayerId id);

private:
    void readyBlink_();
    void push_();

    // 0 means idle, 1 means ready to boost (the boost lamp blinks), and 2 means boosting (the
    // boost lamp is steady).
    int m_type = 0;
    int m_frame = 20;
    // Counts the frames the lock lamp stays off after a ready phase begins. 16 means fully
    // re-armed.
    int m_lock = 16;
    bool m_push_flag = false;
    bool m_no_device_said = false;
};

class clgameLED::clViewButton {
public:
    void run();

    int m_frame = 30;
};

void clgameLED::clPlayer::run()
{
    clGameRule* rule = raceRule();
    if (rule == nullptr) {
        return;
    }
    const bool unison = rule->m_play_member == 2 && clGameIo::isLive() &&
                        clGameIo::getInstance().getTwoPlayerSubMode() == SUBMODE_2P_UNISON_MODE;
    if (unison) {
        // A new cycle starts when the state changes or when the count has run below zero.
        if (m_unison != m_nMode || m_nWinkFrame < 0) {
            m_nWinkFrame = g_aWinkFrameTable[m_unison];
            m_nMode = m_unison;
        }
        // In the separate state both lamps stay lit and no cycle is counted.
        if (m_nMode == UNISON_STATE_SEPARATE) {
            lamp(LED_LEFT, true);
            lamp(LED_RIGHT, true);
            return;
        }
        const int h = static_cast<int>(static_cast<float>(g_aWinkFrameTable[m_nMode]) * 0.66f);
        --m_nWinkFrame;
        const bool on = m_nWinkFrame < h;
        lamp(LED_LEFT, on);
        lamp(LED_RIGHT, on);
        // The share of frames spent in unison, as a percentage. It is 0 before the first counted
        // frame, which avoids dividing by zero.
        const float ratio =
            rule->m_frame_num > 0 ? rule->m_unison_ratio_total / static_cast<float>(rule->m_frame_num) * 100.0f : 0.0f;
        DebugString(30, 29, "DRIVER LED: mode:%d frame:%2d/%2d  unison:%5.1f", m_nMode, m_nWinkFrame,
                    g_aWinkFrameTable[m_nMode], ratio);
        return;
    }
    // Player 0 owns the left lamp and player 1 the right one.
    const bool left = rule->getCurrentPlayer() == 0;
    if (driverChangeWaiting(*rule)) {
        // The count runs 9 down to 1, then wraps to 10. The lamp is lit for 10 through 5, which is
        // 6 of every 10 frames.
        if (--m_frame <= 0) {
            m_frame = 10;
        }
        lamp(left ? LED_LEFT : LED_RIGHT, m_frame > 4);
        return;
    }
    // Outside a driver change the current player's lamp is steady and the other lamp is dark.
    lamp(left ? LED_LEFT : LED_RIGHT, true);
    lamp(left ? LED_RIGHT : LED_LEFT, false);
}

void clgameLED::clBoost::readyBlink_()
{
    // The count runs 19 down to 1, then 20. The lamp is lit for 20 through 10, which is 11 of
    // every 20 frames.
    if (--m_frame <= 0) {
        m_frame = 20;
    }
    lamp(LED_BOOST, m_frame > 9);
}

void clgameLED::clBoost::push_()
{
    // Until the ready phase starts, the lock lamp is lit and the counter is held at 16. Once it
    // starts, the lamp goes dark for 16 frames and then stays lit.
    if (!m_push_flag) {
        lamp(LED_BOOST_LOCK, true);
        m_lock = 16;
    } else if (m_lock > 0) {
        lamp(LED_BOOST_LOCK, false);
        --m_lock;
    } else {
        lamp(LED_BOOST_LOCK, true);
    }
}

void clgameLED::clBoost::run(emPlayerId id)
{
    clGameRule* rule = raceRule();
    // Without the input-device manager the program ends, as its getInstance does.
    clInputDevice::getInstance();
    if (rule == nullptr) {
        return;
    }
    clInputInterface* device = clInputDevice::get(0);
    // The message is printed once per clBoost.
    if (device == nullptr && !m_no_device_said) {
        std::fprintf(stderr, "race lamps: input device 0 does not exist; the boost button reads as released\n");
        m_no_device_said = true;
    }
    const float power = rule->getBoostPower(id);
    const bool boosting = rule->isBoostNow(id);
    // Without the app configuration, the cabinet is treated as having two handles.
    const int handles = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_num_handles : 2;
    // Single-handle cabinets never light the lock lamp and never call push_.
    if (handles == 1) {
        if (power < 1.0f) {
            m_type = boosting ? 2 : 0;
            lamp(LED_BOOST, boosting);
        } else {
            m_type = 1;
            readyBlink_();
        }
        return;
    }
    // A missing device reads as the button being released.
    const bool held = device != nullptr && device->chkOnSW(SW_BOOST);
    // Ready is re-armed only while m_lock is still 16, that is, only after a frame with
    // m_push_flag false. If none of the branches match (full power but the button held or the lock
    // counting), the previous type and flag carry over.
    if (power >= 1.0f && !held && m_lock > 15) {
        m_type = 1;
        m_push_flag = true;
    } else if (boosting) {
        m_type = 2;
        m_push_flag = false;
    } else if (power < 1.0f) {
        m_type = 0;
        m_push_flag = false;
    }
    if (m_type == 1) {
        readyBlink_();
    } else {
        lamp(LED_BOOST, m_type == 2);
    }
    push_();
}

void clgameLED::clViewButton::run()
{
    // The count runs 29 down to 0. The lamp is dark for 29 through 16 and lit for 15 through 0,
    // which is 16 of every 30 frames.
    --m_frame;
    lamp(LED_VIEW, !(m_frame > 15));
    if (m_frame <= 0) {
        m_frame = 30;
    }
}

clgameLED::clgameLED()
    : m_player(std::make_unique<clPlayer>()),
      m_boost(std::make_unique<clBoost>()),
      m_view(std::make_unique<clViewButton>())
{
}

clgameLED::~clgameLED()
{
    // All five lamps are put out before the helpers are destroyed. clBoost's destructor then
    // clears the lock lamp again.
    for (tdGOut0 bit : {LED_BOOST, LED_LEFT, LED_RIGHT, LED_BOOST_LOCK, LED_VIEW}) {
        lamp(bit, false);
    }
    m_view.reset();
    m_player.reset();
    m_boost.reset();
}

void clgameLED::run(emPlayerId id, bool view_led)
{
    // While l_error_in is set, no helper runs, so no lamp or counter changes.
    if (l_error_in) {
        return;
    }
    if (view_led) {
        m_view->run();
        return;
    }
    m_player->run();
    m_boost->run(id);
}

void clgameLED::setUnisonState(emUnisonState hstate)
{
    // A state outside 0 to UNISON_STATE_TERMINAL - 1 is ignored, and the last valid state stays.
    if (m_player != nullptr && hstate >= 0 && hstate < UNISON_STATE_TERMINAL) {
        m_player->m_unison = hstate;
    }
}

emUnisonState clgameLED::getUnisonState() const
{
    // m_player is set from construction until the destructor resets it.
    return m_player->m_unison;
}
