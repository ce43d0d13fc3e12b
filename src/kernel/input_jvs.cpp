/*
 * Reads one steering handle from the JVS manager's board state. exec scales steering and pedals
 * with that handle's calibration, builds a switch mask, and keeps the edge and repeat state that
 * the chk queries read, so it must run once per frame. Calibration is two static settings shared
 * by all devices and indexed by handle & 1.
 */
#include "kernel/input_jvs.h"

#include "base/game_io_port.h"
#include "kernel/jvs.h"
#include "kernel/signal_service.h"

clInputJVS::stVolumeSetting clInputJVS::sm_setting_list[2];
bool clInputJVS::sm_init_flag = false;
bool clInputJVS::sm_error = false;

namespace {

struct sAssignList {
    int m_id;
    Uint8 m_sw;
    tdSwitch m_change;
    bool m_on_check;
};

// Switch bits for each player byte. An entry whose m_on_check is false sets its switch when the
// bit is clear, so SW_BOOST is on while bit 0x10 of byte 1 reads 0.
const sAssignList l_list[] = {
    {0, 0x80, SW_START, true},   {0, 0x10, SW_VIEW, true},    {1, 0x10, SW_BOOST, false},
    {0, 0x40, SW_SERVICE, true}, {1, 0x40, SW_SERVICE, true}, {0, 0x02, SW_MOTION_STOP, true},
};

int clampRaw(int v) { return v < 0 ? 0 : (v > 65535 ? 65535 : v); }

// Maps a pedal to 0..1 with a 2048 dead band at each end and the span capped at 0xE000. With the
// default range {0, 0xFF00}, lower is 2048 and span is 61184, capped to 57344, so raw 30720 gives
// 0.5.
float pedal(int raw, const int range[2])
{
    const int lower = range[0] + 2048;
    const int span = range[1] - range[0] - 4096;
    const float divisor = span <= 0 ? 1.0f : static_cast<float>(span > 0xE000 ? 0xE000 : span);
    float v = static_cast<float>(raw - lower) / divisor;
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace

clInputJVS::clInputJVS(tdDeviceNO no) : m_no(no)
{
    if (!sm_init_flag) {
        for (stVolumeSetting& s : sm_setting_list) {
            s = {0x8000, 0x5000, {0, 0xFF00}, {0, 0xFF00}};
        }
        sm_init_flag = true;
    }
    init();
}

// Any destruction clears the flag, so the next device constructed resets both handles to the
// defaults and drops values set through setDefault*.
clInputJVS::~clInputJVS()
{
    sm_init_flag = false;
}

void clInputJVS::init()
{
    m_sw = m_on_sw = m_old_sw = 0;
    m_analog_ax = m_analog_ay = m_analog_r = m_analog_l = 0.0f;
    m_real_ax = 128;
    m_real_r = m_real_l = 0;
    m_rep_sw = 0;
    m_rep_frame = 0;
}

float clInputJVS::getGameAnalogAX() const
{
    if (const clGameIoPort* g = clGameIoPort::get()) {
        if (g->isMirrorMode() && g->isMirrorModeStartFlip()) {
            return -m_analog_ax;
        }
    }
    return m_analog_ax;
}

void clInputJVS::setDefaultCenter(int handle, int center, int width)
{
    // An out-of-range center raises the sticky error, but it is still stored, clamped to 0..65535.
    if (center < 0x6001 || center > 0x9FFF) {
        sm_error = true;
    }
    stVolumeSetting& s = sm_setting_list[handle & 1];
    s.m_center = clampRaw(center);
    s.m_width = clampRaw(width);
}

static void setRange(int range[2], int min, int max, bool& error)
{
    if (min <= 256 || max > 0xFDFF) {
        error = true;
    }
    min = clampRaw(min);
    max = clampRaw(max);
    // If min is above max after clamping, the old range is kept.
    if (min <= max) {
        range[0] = min;
        range[1] = max;
    }
}

void clInputJVS::setDefaultAccel(int handle, int min, int max)
{
    setRange(sm_setting_list[handle & 1].m_accel, min, max, sm_error);
}

void clInputJVS::setDefaultBrake(int handle, int min, int max)
{
    setRange(sm_setting_list[handle & 1].m_brake, min, max, sm_error);
}

void clInputJVS::exec()
{
    // Without a working board the handle reads at rest: no switches and the steering centered at
    // raw 128.
    if (!clJVS::isLive() || clJVS::isError()) {
        init();
        return;
    }
    const ARCADE_CONTEXT ctx = clJVS::getContext();
    const JVS_NODE& node = ctx.m_JvsNode[0];
    const int base = m_no == 0 ? 0 : 4;
    const int a = node.Analog[base].Now;
    const int r = node.Analog[base + 1].Now;
    const int l = node.Analog[base + 2].Now;
    m_real_ax = static_cast<uint8_t>(a >> 8);
    m_real_r = static_cast<uint8_t>(r >> 8);
    m_real_l = static_cast<uint8_t>(l >> 8);

    const stVolumeSetting& set = sm_setting_list[m_no & 1];
    // A zero width would make the steering 0/0; read it as one step.
    const float width = set.m_width > 0 ? static_cast<float>(set.m_width) : 1.0f;
    // With the defaults, center 0x8000 and width 0x5000, raw 0xA800 gives 0x2800 / 0x5000 = 0.5,
    // which is then clamped to -1..1.
    float ax = static_cast<float>(a - set.m_center) / width;
    m_analog_ax = ax < -1.0f ? -1.0f : (ax > 1.0f ? 1.0f : ax);
    m_analog_r = pedal(r, set.m_accel);
    m_analog_l = pedal(l, set.m_brake);

    tdSwitch s = 0;
    // The switch bytes come from node 0 for both players whatever m_no is, so both handles see the
    // same buttons.
    for (int p = 0; p < 2; ++p) {
        const Uint8 byte = node.Digital[p][0].Now;
        for (const sAssignList& e : l_list) {
            if (e.m_id != p) continue;
            const bool set_bit = (byte & e.m_sw) != 0;
            if (set_bit == e.m_on_check) s |= e.m_change;
        }
    }
    if ((ctx.m_JvsNode[0].System.On & 0x80) || (ctx.m_JvsNode[1].System.On & 0x80)) s |= SW_TEST;
    if (ctx.m_PushswData.Now & 0x01) s |= SW_TEST;
    if (ctx.m_PushswData.Now & 0x02) s |= SW_SERVICE;
    // An analog value past 0.6 also counts as a switch, so the steering and pedals can drive
    // menus.
    const float limit = 0.6f;
    if (m_analog_ax > limit) s |= SW_RIGHT;
    else if (m_analog_ax < -limit) s |= SW_LEFT;
    if (m_analog_r > limit) s |= SW_ACCEL;
    if (m_analog_l > limit) s |= SW_BRAKE;

    m_sw = s & ~m_old_sw;
    m_old_sw = s;
    m_on_sw = s;
    // m_rep_frame counts frames of the exact same combination. Holding SW_RIGHT alone brings it to
    // 10 on the eleventh call, when chkRepSW starts repeating; any change restarts the count.
    if (s == 0) {
        m_rep_sw = 0;
        m_rep_frame = 0;
    } else if (s == m_rep_sw) {
        ++m_rep_frame;
    } else {
        m_rep_sw = s;
        m_rep_frame = 0;
    }
}
