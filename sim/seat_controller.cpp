/*
 * Simulates the seat's motor controller and the seat itself. The base class hands each checked
 * frame to onFrame and calls onTick 60 times a second. Both run under the m_mutex that the setters
 * and getters here also take. Reset (127) makes the controller BUSY for 20 ticks and then
 * UNCHECKED. The self check (124) runs 40 ticks and ends READY only if the seat moved at least 4
 * units and no encoder fault is set. onTick moves the seat and writes its switches and volume to
 * board 0.
 */
#include "sim/seat_controller.h"

#include <cmath>

#include "sim/jvs_board.h"

namespace {

// At full torque the seat moves 160/60 ≈ 2.67 units per tick.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 160.0f;  // volume units per second at full torque
constexpr int kBusyTicks = 20;
constexpr int kCheckTicks = 40;
constexpr int kHeavyTorque = 64;  // a heavy seat needs this much to move
constexpr float kCheckTravel = 4.0f;

}  // namespace

SimSeat::SimSeat(JvsBoard* board) : SimSerialDevice(4), m_board(board) {}

SimSeat::~SimSeat()
{
    stop();
}

#define SIMSEAT_SETTER(name, member, type)      \
    void SimSeat::name(type v)                  \
    {                                           \
        std::lock_guard<std::mutex> g(m_mutex); \
        member = v;                             \
    }
SIMSEAT_SETTER(setOverCurrent, m_over_current, bool)
SIMSEAT_SETTER(setOverHeat, m_over_heat, bool)
SIMSEAT_SETTER(setEncoderError, m_encoder, bool)
SIMSEAT_SETTER(setEmptyReplies, m_empty, bool)
SIMSEAT_SETTER(setVolumeOverride, m_volume_override, int)
SIMSEAT_SETTER(setStuckUp, m_stuck_up, bool)
SIMSEAT_SETTER(setStuckDown, m_stuck_down, bool)
SIMSEAT_SETTER(setHeavy, m_heavy, bool)
SIMSEAT_SETTER(setEndlessCheck, m_endless_check, bool)
SIMSEAT_SETTER(setReversedSensors, m_reversed, bool)
SIMSEAT_SETTER(setVolume, m_volume, float)
#undef SIMSEAT_SETTER

#define SIMSEAT_GETTER(name, member, type)      \
    type SimSeat::name()                        \
    {                                           \
        std::lock_guard<std::mutex> g(m_mutex); \
        return member;                          \
    }
SIMSEAT_GETTER(volume, m_volume, float)
SIMSEAT_GETTER(state, m_state, int)
SIMSEAT_GETTER(servo, m_servo, bool)
SIMSEAT_GETTER(power, m_power, bool)
SIMSEAT_GETTER(torque, m_torque, int)
SIMSEAT_GETTER(resets, m_resets, int)
SIMSEAT_GETTER(setups, m_setups, int)
SIMSEAT_GETTER(centres, m_centres, int)
#undef SIMSEAT_GETTER

int SimSeat::reportedState() const
{
    // Empty replies, over-current and over-heat hide the real state. An encoder fault masks only
    // READY.
    if (m_empty) {
        return ST_EMPTY;
    }
    if (m_over_current) {
        return ST_OVER_CURRENT;
    }
    if (m_over_heat) {
        return ST_OVER_HEAT;
    }
    if (m_encoder && m_state == ST_READY) {
        return ST_UNCHECKED;
    }
    return m_state;
}

std::vector<uint8_t> SimSeat::onFrame(const uint8_t* f, bool check_ok)
{
    if (!check_ok) {
        return {};  // a damaged command is ignored
    }
    const int code = f[0] & 0x7F;
    switch (code) {
    case 0:
        m_servo = (f[2] & 1) != 0;
        break;
    case 1:
    case 2:
    case 3:
        ++m_setups;
        break;
    case 4: {
        // Two 7-bit bytes, offset by 128, clamped to ±127. Example: f[1]=0, f[2]=0x40 gives 64−128
        // = −64, which lifts. f[1]=1, f[2]=0x7F gives 127.
        const int t = ((f[1] << 7) | f[2]) - 128;
        m_torque = t < -127 ? -127 : (t > 127 ? 127 : t);
        break;
    }
    case 112:
        ++m_centres;
        break;
    case 124:
        // A check asked for while BUSY is ignored. The check torque is the raw byte, from 0 to
        // 127.
        if (m_state != ST_BUSY) {
            m_state = ST_CHECKING;
            m_check = kCheckTicks;
            m_check_torque = f[2];
            m_check_low = m_check_high = m_volume;
        }
        break;
    case 125:
        return {static_cast<uint8_t>(reportedState())};
    case 127:
        ++m_resets;
        m_servo = false;
        m_torque = 0;
        m_state = ST_BUSY;
        m_busy = kBusyTicks;
        break;
    default:
        break;
    }
    return {};
}

void SimSeat::drive(int torque)
{
    // A heavy seat ignores |torque| below 64, so a gentle self check sees no travel.
    if (!m_power || (m_heavy && std::abs(torque) < kHeavyTorque)) {
        return;
    }
    // A negative torque lifts the seat.
    m_volume -= static_cast<float>(torque) / 127.0f * kSpeed * kDt;
    if (m_volume < kBottom) {
        m_volume = kBottom;
    }
    if (m_volume > kTop) {
        m_volume = kTop;
    }
}

void SimSeat::onTick()
{
    m_power = m_board != nullptr && (m_board->output(1) & 0x80) != 0;
    // 20 ticks are about a third of a second.
    if (m_state == ST_BUSY && --m_busy <= 0) {
        m_state = ST_UNCHECKED;
    }
    if (m_state == ST_CHECKING) {
        // Up for half the check, down for the other half.
        drive(m_check > kCheckTicks / 2 ? -m_check_torque : m_check_torque);
        m_check_low = std::fmin(m_check_low, m_volume);
        m_check_high = std::fmax(m_check_high, m_volume);
        if (!m_endless_check && --m_check <= 0) {
            const bool moved = m_check_high - m_check_low >= kCheckTravel;
            m_state = (moved && !m_encoder) ? ST_READY : ST_UNCHECKED;
        }
    } else if (m_servo && m_state == ST_READY && !m_over_current && !m_over_heat) {
        drive(m_torque);
    }
    if (m_board == nullptr) {
        return;
    }
    const bool down = m_stuck_down || m_volume <= kDownSwitch;
    const bool up = m_stuck_up || m_volume >= kUpSwitch;
    // Normally closed switches: the input bit drops when a switch is touched.
    m_board->setSwitchBits(0, 0, 0x04, (down != m_reversed) ? 0x00 : 0x04);
    m_board->setSwitchBits(1, 0, 0x80, (up != m_reversed) ? 0x00 : 0x80);
    // An override is used as it is, masked to 8 bits. Example: volume 128 gives 0x8000.
    const int v = m_volume_override >= 0 ? m_volume_override : static_cast<int>(std::lround(m_volume));
    m_board->setAnalog(3, static_cast<uint16_t>((v & 0xFF) << 8));
}
