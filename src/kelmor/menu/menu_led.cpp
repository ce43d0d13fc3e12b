/*
 * Keeps a state for each menu lamp and turns it into general-output bits every frame. setLampState
 * records a lamp's state and restarts its blink counter. exec, run each frame through runFrame,
 * sets, clears or toggles each lamp's bit in m_lamp_bit. setLampBit then maps those bits through
 * kLampOutBit into one set call and one clear call on the I/O board. Lamps in the uncontrolled
 * state are skipped in both steps, so their outputs are never touched.
 */
#include "kelmor/menu/menu_led.h"

#include <cstdio>

#include "kernel/jvs.h"
#include "service/application.h"

namespace {

// The general-output bit each lamp drives.
constexpr unsigned kLampOutBit[clMenuLED::LAMP_ID_TERMINATE] = {0x80, 0x08, 0x10, 0x20, 0x04};

bool validLamp(int hid) { return hid >= 0 && hid < clMenuLED::LAMP_ID_TERMINATE; }

}  // namespace

// m_lamp_bit holds one bit per lamp index (bit i for lamp i), not output bits. m_lamp_count counts
// the frames since a blinking lamp last toggled.
struct clMenuLED::stImpl {
    unsigned m_lamp_bit = 0;
    emLampState m_lamp_state[LAMP_ID_TERMINATE] = {};
    unsigned m_lamp_count[LAMP_ID_TERMINATE] = {};
};

clMenuLED* clMenuLED::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clMenuLED();
    }
    return sm_instance;
}

clMenuLED::clMenuLED() : m_impl(new stImpl())
{
    setLampBit();
    clFrameDevice::attach(SLOT_MENU_LED, this);
}

clMenuLED::~clMenuLED()
{
    clFrameDevice::detach(SLOT_MENU_LED, this);
    // Clearing every lamp bit first makes setLampBit switch off the output of each controlled lamp
    // on the way out.
    m_impl->m_lamp_bit = 0;
    setLampBit();
}

void clMenuLED::setLampState(emLampId hid, emLampState hstate, bool hreset)
{
    if (!validLamp(hid) || hstate < LAMP_STATE_UNCONTROLLED || hstate > LAMP_STATE_ON) {
        std::fprintf(stderr, "menu lamps: lamp %d state %d refused (lamps 0-4, states 0-4)\n", static_cast<int>(hid),
                     static_cast<int>(hstate));
        return;
    }
    // Setting the same state again keeps the blink phase unless hreset asks for the counter to
    // restart.
    if (hstate == m_impl->m_lamp_state[hid] && !hreset) {
        return;
    }
    // A blinking lamp starts lit; exec toggles it later.
    if (hstate == LAMP_STATE_BLINK_LOW || hstate == LAMP_STATE_BLINK_HIGH) {
        m_impl->m_lamp_bit |= 1u << hid;
    }
    m_impl->m_lamp_state[hid] = hstate;
    m_impl->m_lamp_count[hid] = 0;
}

clMenuLED::emLampState clMenuLED::getLampState(emLampId hid) const
{
    if (!validLamp(hid)) {
        std::fprintf(stderr, "menu lamps: lamp %d refused (lamps 0-4)\n", static_cast<int>(hid));
        return LAMP_STATE_UNCONTROLLED;
    }
    return m_impl->m_lamp_state[hid];
}

void clMenuLED::exec()
{
    for (int i = 0; i < LAMP_ID_TERMINATE; ++i) {
        const unsigned bit = 1u << i;
        unsigned limit = 0;
        switch (m_impl->m_lamp_state[i]) {
        case LAMP_STATE_ON:
            m_impl->m_lamp_bit |= bit;
            continue;
        case LAMP_STATE_OFF:
            m_impl->m_lamp_bit &= ~bit;
            continue;
        case LAMP_STATE_BLINK_LOW:
            limit = 14;
            break;
        case LAMP_STATE_BLINK_HIGH:
            limit = 4;
            break;
        default:
            continue;
        }
        // The bit flips on the frame the count goes past the limit. A high blink (limit 4) holds
        // for counts 1 to 4 and flips on the fifth, so it toggles every 5 frames; a low blink
        // toggles every 15.
        if (++m_impl->m_lamp_count[i] > limit) {
            m_impl->m_lamp_count[i] = 0;
            m_impl->m_lamp_bit ^= bit;
        }
    }
    setLampBit();
}

void clMenuLED::setLampBit()
{
    // Nothing is written without a live I/O board and node, or while l_error_in is set. exec still
    // advances the lamp states in that case.
    if (!clJVS::isLive() || !clJVS::foundNode() || l_error_in) {
        return;
    }
    unsigned set = 0;
    unsigned clear = 0;
    for (int i = 0; i < LAMP_ID_TERMINATE; ++i) {
        if (m_impl->m_lamp_state[i] == LAMP_STATE_UNCONTROLLED) {
            continue;
        }
        if (m_impl->m_lamp_bit & (1u << i)) {
            set |= kLampOutBit[i];
        } else {
            clear |= kLampOutBit[i];
        }
    }
    if (set != 0) {
        clJVS::setGOut(static_cast<tdGOut0>(set));
    }
    if (clear != 0) {
        clJVS::clearGOut(static_cast<tdGOut0>(clear));
    }
}
