/*
 * Switches the two steering wheels' servos on for the menus and parks them again through a small
 * state machine driven once a frame. onPower marks the requested wheels on and enables their
 * servos under the device lock, and each frame runFrame calls exec, which runs step. step waits
 * out a short delay, reads the device's answer, gives each newly requested wheel its torque curve,
 * and then walks both wheels from OFF requests to OFF_WAIT with the servos disabled, and from
 * there to OFF with the use flags cleared and power ended. offPower only queues the OFF requests
 * once a step has completed, and waitOffPower runs step itself, once a second, until power ends or
 * its time limit passes.
 */
#include "kelmor/menu/menu_ffb.h"

#include <cstdio>

#include "kernel/jvs.h"
#include "kernel/steer_dual_device.h"

namespace {

// The steering unit answers only when the I/O board and the device exist.
bool haveDevice() { return clSteerDualDevice::isLive(); }

}  // namespace

// Builds the one instance on the first call; later calls return it and ignore hclock.
clMenuFFB* clMenuFFB::create(clClock& hclock)
{
    if (sm_instance == nullptr) {
        sm_instance = new clMenuFFB(hclock);
    }
    return sm_instance;
}

// Use of the wheel is fixed here and needs the I/O board live with its node found. When it is
// false, onPower, offPower and step all do nothing, and waitOffPower returns at once.
clMenuFFB::clMenuFFB(clClock& hclock)
    : m_steer_use(clJVS::isLive() && clJVS::foundNode()), m_clock(hclock)
{
    clFrameDevice::attach(SLOT_MENU_FFB, this);
}

clMenuFFB::~clMenuFFB()
{
    clFrameDevice::detach(SLOT_MENU_FFB, this);
    // Queues parking and then blocks on it, so the instance does not go away with the wheels left
    // powered. If power was never switched on, m_on_sw is false and the wait returns at once.
    offPower();
    waitOffPower();
}

bool clMenuFFB::onPower(bool hleft, bool hright)
{
    // A second onPower while the switch is on is ignored, so wheels cannot be added to a power-on
    // that is already running.
    if (!m_steer_use || m_on_sw || !haveDevice()) {
        return true;
    }
    m_on_sw = true;
    m_frame = 0;
    if (hleft) {
        m_work[0].m_request = STATUS_ON;
    }
    if (hright) {
        m_work[1].m_request = STATUS_ON;
    }
    // The flags come from both stored requests, not from the arguments. A wheel whose request
    // stayed ON after a power-on ended without parking is switched on again even if its argument
    // is false.
    const bool l = m_work[0].m_request == STATUS_ON;
    const bool r = m_work[1].m_request == STATUS_ON;
    clSteerDualDevice& d = clSteerDualDevice::getInstance();
    d.lock();
    d.setUseFlag(l, r);
    d.setServoEnable(l, r);
    d.unlock();
    // step returns early on its next two calls, before it reads the device's answer to these
    // commands.
    m_wait = 2;
    return true;
}

void clMenuFFB::offPower()
{
    // Before the first completed step (m_frame 0) the requests are left as they are, and
    // waitOffPower repeats this call after stepping. Both wheels are asked off together, which is
    // the pair step needs in order to start parking.
    if (m_steer_use && m_on_sw && m_frame > 0) {
        m_work[0].m_request = STATUS_OFF;
        m_work[1].m_request = STATUS_OFF;
    }
}

void clMenuFFB::exec() { step(); }

void clMenuFFB::waitOffPower() { waitOffPower(kWaitLimitUs); }

void clMenuFFB::waitOffPower(int64_t hlimit_us)
{
    const int64_t start = m_clock.monotonicUs();
    while (m_on_sw) {
        // Example: with the default limit, a switch still on after 10 s of clock time prints "10
        // s" and stops waiting.
        if (m_clock.monotonicUs() - start >= hlimit_us) {
            std::fprintf(stderr, "menu force feedback: the wheels did not park within %d s; left powered\n",
                         static_cast<int>(hlimit_us / 1000000));
            // The switch is cleared without parking, so the servos keep whatever the device last
            // received.
            endPower();
            return;
        }
        m_clock.sleepUs(1000000);
        // Power switched off before the first answer left the requests on:
        // ask again now that the wheels may have answered.
        if (m_work[0].m_request == STATUS_ON || m_work[1].m_request == STATUS_ON) {
            offPower();
        }
        step();
    }
}

void clMenuFFB::endPower()
{
    m_on_sw = false;
    m_frame = 0;
}

void clMenuFFB::step()
{
    if (!m_steer_use || !m_on_sw) {
        return;
    }
    // Counts down the delay set by onPower; the device is not read until it reaches zero.
    if (m_wait > 0) {
        --m_wait;
        return;
    }
    if (!haveDevice()) {
        endPower();
        return;
    }
    clSteerDualDevice& d = clSteerDualDevice::getInstance();
    if (d.isStop()) {
        endPower();
        return;
    }
    // An SDRC_NG answer ends power at once. The other answers go on to the commands below.
    switch (d.wait()) {
    case SDRC_OK:
        break;
    case SDRC_NG:
        endPower();
        return;
    case SDRC_WAIT:
        if (--m_retry_wait < 0) {
            endPower();
            return;
        }
        break;
    default:
        break;
    }
    m_retry_wait = 30;
    // Counts the completed steps; offPower needs at least one before it queues the OFF requests.
    ++m_frame;
    d.lock();
    for (int i = 0; i < 2; ++i) {
        // m_now records that the curve was sent, so each wheel gets it once until parking sets
        // both entries back to OFF.
        if (m_work[i].m_request == STATUS_ON && m_work[i].m_now == STATUS_OFF) {
            m_work[i].m_now = STATUS_ON;
            d.setTRQCurveHalfPoint(i, 0.1f, 0.15f);
        }
    }
    // Parking takes two steps. When both requests are OFF, both entries become OFF_WAIT and the
    // servos are disabled. On the next step, both OFF_WAIT entries go back to OFF, the switch is
    // cleared and the use flags are dropped. A mix of ON and OFF requests matches neither branch.
    if (m_work[0].m_request == STATUS_OFF && m_work[1].m_request == STATUS_OFF) {
        for (stWork& w : m_work) {
            w = {STATUS_OFF_WAIT, STATUS_OFF_WAIT};
        }
        d.setServoEnable(false, false);
    } else if (m_work[0].m_request == STATUS_OFF_WAIT && m_work[1].m_request == STATUS_OFF_WAIT) {
        for (stWork& w : m_work) {
            w = {STATUS_OFF, STATUS_OFF};
        }
        endPower();
        d.setUseFlag(false, false);
    }
    d.unlock();
}
