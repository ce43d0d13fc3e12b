/*
 * Turns the wheel, pedal and switch readings of clInputDevice into per-frame menu events. exec,
 * called once a frame while enabled, quantises the wheel to a cursor volume from -3 to 3 and steps
 * the previous volume toward it to decide repeats. It also reports only buttons newly pressed
 * since the previous frame. reset, run by setEnable and setMainDevice, restarts that history from
 * whatever is held at that moment.
 */
#include "service/menu_input.h"

#include <cstdlib>

#include "kernel/input_device.h"

namespace {

float wheel(int device)
{
    clInputInterface* d = clInputDevice::get(static_cast<unsigned>(device));
    // An absent device reads as a released control.
    return d != nullptr ? d->getAnalogAX() : 0.0f;
}

float accel(int device)
{
    clInputInterface* d = clInputDevice::get(static_cast<unsigned>(device));
    return d != nullptr ? d->getAnalogR() : 0.0f;
}

float brake(int device)
{
    clInputInterface* d = clInputDevice::get(static_cast<unsigned>(device));
    return d != nullptr ? d->getAnalogL() : 0.0f;
}

bool held(tdSwitch sw)
{
    clInputInterface* d = clInputDevice::get(0);
    return d != nullptr && d->getOnSW(sw) != 0;
}

}  // namespace

clMenuInput::clMenuInput(int device)
    : m_enable(false), m_cancel_wait(true), m_first(true), m_old_vol(0), m_repeat_wait_time(0), m_vol(0),
      m_cancelId(0), m_choiceId(0), m_device(static_cast<emMainDevice>(device)), m_move_cur(0), m_button(NOP),
      m_old_button(NOP)
{
}

void clMenuInput::setEnable(bool enable)
{
    m_enable = enable;
    reset();
}

void clMenuInput::setMainDevice(emMainDevice device)
{
    m_device = device;
    reset();
}

void clMenuInput::choosePedals(float* b, float* a)
{
    if (m_device == MAIN_DEVICE_ALL) {
        const float b0 = brake(0), b1 = brake(1);
        const float a0 = accel(0), a1 = accel(1);
        // Both positions' pedals are read and the deeper one wins; on a tie position 1 is chosen.
        m_cancelId = b0 > b1 ? 0 : 1;
        *b = b0 > b1 ? b0 : b1;
        m_choiceId = a0 > a1 ? 0 : 1;
        *a = a0 > a1 ? a0 : a1;
    } else {
        *b = brake(m_device);
        *a = accel(m_device);
        m_cancelId = m_choiceId = m_device;
    }
}

clMenuInput::emButton clMenuInput::heldButtons()
{
    float b, a;
    choosePedals(&b, &a);
    int now = NOP;
    if (held(SW_VIEW)) now |= VIEW_CHANGE;
    // A pedal counts as pressed beyond 0.7.
    if (a > 0.7f) now |= CHOICE_A;
    if (held(SW_START)) now |= CHOICE_S;
    if (b > 0.7f) now |= CANCEL;
    return static_cast<emButton>(now);
}

void clMenuInput::reset()
{
    m_button = NOP;
    m_cancel_wait = true;
    m_first = true;
    m_old_vol = 0;
    m_repeat_wait_time = 0;
    m_vol = 0;
    m_move_cur = 0;
    m_cancelId = 0;
    m_choiceId = 0;
    // A pedal or button already held when the menu starts is no new press.
    m_old_button = heldButtons();
}

void clMenuInput::exec()
{
    if (!m_enable) {
        return;
    }
    m_move_cur = 0;
    int v;
    if (m_device == MAIN_DEVICE_ALL) {
        // Scaled by 4 and truncated, so 0.5 gives 2. Two wheels turned equally against each other
        // keep position 0's value; otherwise they add, e.g. 2 and 3 give 5, clamped to 3.
        const int a = static_cast<int>(wheel(0) * 4.0f);
        const int b = static_cast<int>(wheel(1) * 4.0f);
        if (a == 0) v = b;
        else if (b == 0) v = a;
        else v = (a + b == 0) ? a : a + b;
    } else {
        v = static_cast<int>(wheel(m_device) * 4.0f);
    }
    m_vol = v < -3 ? -3 : (v > 3 ? 3 : v);

    bool fired = false;
    // Walks m_old_vol one step per pass to m_vol, so a jump from 0 to 3 passes 1 and 2 and fires
    // once. Held at 1 or 2, the cursor moves on the frame after leaving the centre, then 72 frames
    // later, then every 12. Held at 3, it moves every 9 frames.
    do {
        const int o = m_old_vol;
        const int n = o < m_vol ? o + 1 : (o > m_vol ? o - 1 : o);
        const int ao = std::abs(o), an = std::abs(n);
        if (an == 0) {
            m_first = true;
            m_repeat_wait_time = 0;
        } else if (an <= 2) {
            if (ao == 0) {
                m_first = true;
                m_repeat_wait_time = 0;
            } else if (ao != 3 && m_repeat_wait_time <= 0) {
                fired = true;
                m_repeat_wait_time = m_first ? 72 : 12;
                m_first = false;
            }
        } else if (ao == 3) {
            if (m_repeat_wait_time <= 0) {
                fired = true;
                m_first = false;
                m_repeat_wait_time = 9;
            }
        } else {
            m_first = true;
            m_repeat_wait_time = 9;
        }
        m_old_vol = n;
    } while (m_old_vol != m_vol);
    if (m_repeat_wait_time > 0) --m_repeat_wait_time;
    // The move takes the sign of the final volume, even when the fired step was toward the centre.
    if (fired) m_move_cur = m_vol > 0 ? 1 : (m_vol < 0 ? -1 : 0);

    const emButton now = heldButtons();
    // Only bits not held last frame are reported, so a held pedal gives CHOICE_A once.
    m_button = static_cast<emButton>(now & ~m_old_button);
    m_old_button = now;
}
