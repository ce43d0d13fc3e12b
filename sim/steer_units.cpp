/*
 * Simulates one or two force-feedback steering units. onFrame reads three bytes per unit (a code,
 * then two 7-bit parameters) and answers each present unit with one byte. onTick moves each wheel
 * by 1/60 s from the commanded forces, then writes its position to the board's channel. All unit
 * state is read and written under the base class's m_mutex.
 */
#include "sim/steer_units.h"

#include <cmath>

#include "sim/jvs_board.h"

namespace {

// Matches the base class's 1/60 s step.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kTorqueGain = 40.0f;  // wheel acceleration per unit of torque
constexpr float kFriction = 3.0f;
const int kChannel[2] = {0, 4};

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// Each frame is three bytes per unit plus the check byte: 4 for one unit, 7 for two. Any units
// value other than 1 means two units.
SimSteerUnits::SimSteerUnits(int units, JvsBoard* board)
    : SimSerialDevice(units == 1 ? 4 : 7), m_units(units == 1 ? 1 : 2), m_board(board)
{
}

SimSteerUnits::~SimSteerUnits()
{
    stop();
}

uint16_t SimSteerUnits::analogValue(float position)
{
    // Position 0 gives 32768, +1 gives 65535 and -1 gives 1; beyond ±1 the value clamps to 0 or
    // 65535.
    return static_cast<uint16_t>(clampf(32768.0f + position * 32767.0f, 0.0f, 65535.0f));
}

void SimSteerUnits::setReply(int unit, int reply)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // unit & 1 folds any index to 0 or 1, so unit 2 addresses unit 0; every accessor here does the
    // same.
    m_unit[unit & 1].reply = reply;
}

void SimSteerUnits::setAbsent(int unit, bool absent)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_unit[unit & 1].absent = absent;
}

void SimSteerUnits::setGarbled(bool on)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_garbled = on;
}

void SimSteerUnits::setPartial(bool on)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_partial = on;
}

float SimSteerUnits::position(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].pos;
}

void SimSteerUnits::setPosition(int unit, float position)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_unit[unit & 1].pos = clampf(position, -1.0f, 1.0f);
    m_unit[unit & 1].vel = 0.0f;
}

void SimSteerUnits::setHeld(int unit, bool held)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_unit[unit & 1].held = held;
    m_unit[unit & 1].vel = 0.0f;
}

bool SimSteerUnits::servo(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].servo;
}

float SimSteerUnits::vibrationTorque(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].vib_trq;
}

float SimSteerUnits::viscosity(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].visc_saturate;
}

float SimSteerUnits::centre(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].centre;
}

int SimSteerUnits::commands(int unit)
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_unit[unit & 1].commands;
}

std::vector<uint8_t> SimSteerUnits::onFrame(const uint8_t* f, bool check_ok)
{
    std::vector<uint8_t> reply;
    for (int i = 0; i < m_units; ++i) {
        Unit& u = m_unit[i];
        if (u.absent) {
            continue;
        }
        uint8_t r;
        // A forced reply wins even over a damaged frame, and the command is then not applied.
        if (u.reply >= 0) {
            r = static_cast<uint8_t>(u.reply);
        } else if (!check_ok) {
            r = 0x44;  // damaged frame: send it again
        } else {
            // Bit 7 is masked off the code because the frame's first byte carries the start
            // marker.
            command(u, static_cast<uint8_t>(f[i * 3] & 0x7F), f[i * 3 + 1], f[i * 3 + 2]);
            r = 0x00;
        }
        if (m_garbled) {
            // Flipping bit 0 makes the two nibbles disagree: 0x44 becomes 0x45.
            r = static_cast<uint8_t>(r ^ 0x01);
        }
        reply.push_back(r);
    }
    if (m_partial && reply.size() > 1) {
        reply.resize(1);
    }
    return reply;
}

void SimSteerUnits::command(Unit& u, uint8_t code, uint8_t p1, uint8_t p2)
{
    ++u.commands;
    const float a = p1 / 127.0f;
    const float b = p2 / 127.0f;
    // Both parameters as one 14-bit value: p1=1, p2=0 gives 128.
    const int v = (p1 << 7) | p2;
    switch (code) {
    case 0: u.servo = p2 != 0; break;
    // Below 128 turns the wheel toward higher readings, as the centring expects.
    case 4: u.direct = clampf((128 - v) / 127.0f, -1.0f, 1.0f); break;
    case 5: u.vib_interval = a; u.vib_trq = b; break;
    case 6: u.visc_accel = a; u.visc_saturate = b; break;
    // 0 full left, 128 the middle, 255 full right: each reads back as itself.
    case 7: u.centre = clampf((v - 128) / (v >= 128 ? 127.0f : 128.0f), -1.0f, 1.0f); break;
    case 112: u.centre = u.pos; break;
    case 113: u.curve_point = a; u.curve_scale = b; break;
    // Resets forces, modes and velocity; position, faults, hold and the command count survive.
    case 127: {
        const float pos = u.pos;
        const bool absent = u.absent;
        const bool held = u.held;
        const int reply = u.reply;
        const int commands = u.commands;
        u = Unit();
        u.pos = pos;
        u.absent = absent;
        u.held = held;
        u.reply = reply;
        u.commands = commands;
        break;
    }
    default: break;  // dummy, self check, limiter, reply modes: nothing moves
    }
}

void SimSteerUnits::move(Unit& u)
{
    // A held wheel stays put and gains no velocity.
    if (u.held) {
        return;
    }
    float torque = 0.0f;
    if (u.servo) {
        torque = u.direct;
        const float e = u.pos - u.centre;
        // The spring pull is scale*e/(|e|+curve_point): with curve_point 0.2 and e 0.2 it is half
        // the scale.
        const float d = std::fabs(e) + u.curve_point;
        if (d > 0.0f) {
            torque -= u.curve_scale * e / d;  // half the scale at the half point
        }
        if (u.vib_trq > 0.0f) {
            // The sign flips every period ticks: interval 0 gives 1 tick, interval 1 gives 31.
            const int period = 1 + static_cast<int>(u.vib_interval * 30.0f);
            torque += ((u.vib_phase++ / period) & 1) ? -u.vib_trq : u.vib_trq;
        }
        // Full saturation once |vel| reaches visc_accel, which is floored at 0.05.
        torque -= u.visc_saturate * clampf(u.vel / (u.visc_accel > 0.05f ? u.visc_accel : 0.05f), -1.0f, 1.0f);
    }
    // Friction applies even with the servo off, and the position moves with the new velocity.
    u.vel += (torque * kTorqueGain - u.vel * kFriction) * kDt;
    u.pos += u.vel * kDt;
    if (u.pos > 1.0f || u.pos < -1.0f) {
        // An end stop also kills the velocity.
        u.pos = clampf(u.pos, -1.0f, 1.0f);
        u.vel = 0.0f;
    }
}

void SimSteerUnits::onTick()
{
    for (int i = 0; i < m_units; ++i) {
        move(m_unit[i]);
        if (m_board != nullptr) {
            // The board is optional; a null board leaves the channels alone.
            m_board->setAnalog(kChannel[i], analogValue(m_unit[i].pos));
        }
    }
}
