/*
 * Plays one or more simulated I/O boards behind a serial bus that speaks framed, escaped packets.
 * A raw request enters JvsBus::exchange, is unescaped, checked as a frame and given to the
 * addressed board's answer, which builds a status byte plus one report per command; the reply is
 * framed and escaped on the way out. Broadcast frames reset or assign board addresses instead. All
 * boards and the bus share one mutex, so host-side setters and bus traffic never touch board state
 * at the same time.
 */
#include "sim/jvs_board.h"

#include <algorithm>
#include <mutex>

#include "sim/jvs_pad.h"

namespace {

// One lock for every board and bus; answer takes none itself and relies on handle running under
// it.
std::mutex l_mutex;

// Sums from index 1, skipping the sync byte: for E0 00 03 01 01 it gives 0+3+1+1 = 5.
uint8_t sum(const std::vector<uint8_t>& frame)
{
    uint8_t s = 0;
    for (size_t i = 1; i < frame.size(); ++i) {
        s = static_cast<uint8_t>(s + frame[i]);
    }
    return s;
}

}  // namespace

// The length byte counts data plus checksum, so jvsFrame(0, {1, 1}) yields E0 00 03 01 01 05.
std::vector<uint8_t> jvsFrame(uint8_t address, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> f;
    f.reserve(data.size() + 4);
    f.push_back(0xE0);
    f.push_back(address);
    f.push_back(static_cast<uint8_t>(data.size() + 1));
    for (uint8_t b : data) {
        f.push_back(b);
    }
    f.push_back(sum(f));
    return f;
}

// The leading sync byte stays raw; a later E0 or D0 becomes D0 followed by the byte less one, so
// E0 is sent as D0 DF.
std::vector<uint8_t> jvsEscape(const std::vector<uint8_t>& frame)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < frame.size(); ++i) {
        uint8_t b = frame[i];
        if (i > 0 && (b == 0xE0 || b == 0xD0)) {
            out.push_back(0xD0);
            out.push_back(static_cast<uint8_t>(b - 1));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// Every analog channel starts at 0x8000 except channels 1, 2, 5 and 6, which start at 0.
JvsBoard::JvsBoard(std::string id) : m_id(std::move(id))
{
    for (uint16_t& a : m_analog) {
        a = 0x8000;
    }
    m_analog[1] = m_analog[2] = m_analog[5] = m_analog[6] = 0;
}

void JvsBoard::setSystem(uint8_t bits)
{
    std::lock_guard<std::mutex> g(l_mutex);
    m_system = bits;
}

void JvsBoard::setSwitch(int player, int index, uint8_t bits)
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (player >= 0 && player < 2 && index >= 0 && index < 2) {
        m_switch[player][index] = bits;
    }
}

// Only bits in mask change: old 0xF0, mask 0x0F and bits 0x05 give 0xF5.
void JvsBoard::setSwitchBits(int player, int index, uint8_t mask, uint8_t bits)
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (player >= 0 && player < 2 && index >= 0 && index < 2) {
        m_switch[player][index] = static_cast<uint8_t>((m_switch[player][index] & ~mask) | (bits & mask));
    }
}

void JvsBoard::setAnalog(int channel, uint16_t value)
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (channel >= 0 && channel < 8) {
        m_analog[channel] = value;
    }
}

void JvsBoard::insertCoin(int slot, int count)
{
    std::lock_guard<std::mutex> g(l_mutex);
    // Other slots are ignored; adding 1 to 0x3FFF wraps the counter to 0.
    if (slot >= 1 && slot <= 2) {
        // The counter is 14 bits wide on the wire.
        m_coin[slot - 1] = (m_coin[slot - 1] + count) & 0x3FFF;
    }
}

void JvsBoard::setCoinCondition(int slot, int condition)
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (slot >= 1 && slot <= 2) {
        m_coin_condition[slot - 1] = condition & 3;
    }
}

void JvsBoard::setSilent(bool silent)
{
    std::lock_guard<std::mutex> g(l_mutex);
    m_silent = silent;
}

void JvsBoard::setGarbled(bool garbled)
{
    std::lock_guard<std::mutex> g(l_mutex);
    m_garbled = garbled;
}

// Both counts are cut to 8 bits and go out as-is in the feature report of command 0x14.
void JvsBoard::setFeatures(int buttons, int channels)
{
    std::lock_guard<std::mutex> g(l_mutex);
    m_buttons = static_cast<uint8_t>(buttons);
    m_channels = static_cast<uint8_t>(channels);
}

uint8_t JvsBoard::output(int index) const
{
    std::lock_guard<std::mutex> g(l_mutex);
    return (index >= 0 && index < 2) ? m_output[index] : 0;
}

int JvsBoard::coinCounter(int slot) const
{
    std::lock_guard<std::mutex> g(l_mutex);
    return (slot >= 1 && slot <= 2) ? m_coin[slot - 1] : 0;
}

// Expects the lock held by the caller. The reply starts with status 1 and each command appends its
// report (1 ok, 2 refused) and data; a command cut short or unknown replaces the whole reply with
// just {2}.
std::vector<uint8_t> JvsBoard::answer(const uint8_t* c, int length)
{
    std::vector<uint8_t> r{1};
    int i = 0;
    auto need = [&](int n) { return i + n <= length; };
    while (i < length) {
        const uint8_t code = c[i];
        switch (code) {
        case 0x10:
            r.push_back(1);
            r.insert(r.end(), m_id.begin(), m_id.end());
            r.push_back(0);
            i += 1;
            break;
        case 0x11: r.insert(r.end(), {1, 0x13}); i += 1; break;
        case 0x12: r.insert(r.end(), {1, 0x30}); i += 1; break;
        case 0x13: r.insert(r.end(), {1, 0x10}); i += 1; break;
        case 0x14:
            r.insert(r.end(), {1, 0x01, 2, m_buttons, 0, 0x02, 2, 0, 0, 0x03, m_channels, 16, 0, 0x12, 16, 0, 0, 0});
            i += 1;
            break;
        case 0x20: {
            if (!need(3)) return {2};
            // Reports the system byte, then per player the first per switch bytes; either count
            // above 2 is refused.
            const int players = c[i + 1], per = c[i + 2];
            if (players > 2 || per > 2) {
                r.push_back(2);
            } else {
                r.push_back(1);
                r.push_back(m_system);
                for (int p = 0; p < players; ++p) {
                    for (int b = 0; b < per; ++b) {
                        r.push_back(m_switch[p][b]);
                    }
                }
            }
            i += 3;
            break;
        }
        case 0x21: {
            if (!need(2)) return {2};
            const int slots = c[i + 1];
            if (slots > 2) {
                r.push_back(2);
            } else {
                r.push_back(1);
                for (int s = 0; s < slots; ++s) {
                    // The condition sits in the top two bits above the 14-bit count: condition 1
                    // with 5 coins gives 0x4005, sent as 40 05.
                    const int v = (m_coin_condition[s] << 14) | m_coin[s];
                    r.push_back(static_cast<uint8_t>(v >> 8));
                    r.push_back(static_cast<uint8_t>(v));
                }
            }
            i += 2;
            break;
        }
        case 0x22: {
            if (!need(2)) return {2};
            const int channels = c[i + 1];
            if (channels > 8) {
                r.push_back(2);
            } else {
                r.push_back(1);
                for (int ch = 0; ch < channels; ++ch) {
                    r.push_back(static_cast<uint8_t>(m_analog[ch] >> 8));
                    r.push_back(static_cast<uint8_t>(m_analog[ch]));
                }
            }
            i += 2;
            break;
        }
        case 0x30: {
            if (!need(4)) return {2};
            const int slot = c[i + 1];
            // Count is big-endian; the counter stops at 0 rather than going below it.
            const int count = (c[i + 2] << 8) | c[i + 3];
            if (slot < 1 || slot > 2) {
                r.push_back(2);
            } else {
                m_coin[slot - 1] = count > m_coin[slot - 1] ? 0 : m_coin[slot - 1] - count;
                r.push_back(1);
            }
            i += 4;
            break;
        }
        case 0x32: {
            // The length byte must fit before it is read, then the payload it names; only the
            // first two payload bytes are kept, but all n are skipped.
            if (!need(2) || !need(2 + c[i + 1])) return {2};
            const int n = c[i + 1];
            for (int b = 0; b < n && b < 2; ++b) {
                m_output[b] = c[i + 2 + b];
            }
            r.push_back(1);
            i += 2 + n;
            break;
        }
        default:
            // An unknown command: the whole request is refused.
            return {2};
        }
    }
    return r;
}

JvsBus::JvsBus(int boards) : m_boards(static_cast<size_t>(boards < 0 ? 0 : boards)) {}

// Feeds the first board from the pad before the bus lock is taken. Answers the reply length, or -1
// when nobody answers or the reply exceeds capacity.
int JvsBus::exchange(const uint8_t* request, int length, uint8_t* reply, int capacity)
{
    if (m_pad_feed && !m_boards.empty()) {
        jvsPadFeed(m_boards[0]);
    }
    std::vector<uint8_t> r = exchange(request, length);
    if (r.empty() || static_cast<int>(r.size()) > capacity) {
        return -1;
    }
    std::copy(r.begin(), r.end(), reply);
    return static_cast<int>(r.size());
}

// Answers 2 with no boards, 3 while any board lacks an address, and 1 once all have one.
int JvsBus::sense()
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (m_boards.empty()) {
        return 2;
    }
    for (const JvsBoard& b : m_boards) {
        if (b.m_address == 0) {
            return 3;
        }
    }
    return 1;
}

std::vector<uint8_t> JvsBus::exchange(const uint8_t* frame, int length)
{
    std::lock_guard<std::mutex> g(l_mutex);
    std::vector<uint8_t> packet;
    for (int i = 0; i < length; ++i) {
        uint8_t b = frame[i];
        // Undoes jvsEscape: D0 DF becomes E0.
        if (i > 0 && b == 0xD0) {
            // An escape byte with nothing after it makes the request unanswered.
            if (i + 1 >= length) {
                return {};
            }
            b = static_cast<uint8_t>(frame[++i] + 1);
        }
        packet.push_back(b);
    }
    std::vector<uint8_t> reply = handle(packet.data(), static_cast<int>(packet.size()));
    return reply.empty() ? reply : jvsEscape(reply);
}

std::vector<uint8_t> JvsBus::handle(const uint8_t* p, int length)
{
    // p[2] counts data plus checksum, so with sync, node and length bytes a frame is p[2] + 3
    // long: E0 01 03 xx yy cs has length 6 and n = 2 data bytes.
    if (length < 4 || p[0] != 0xE0 || p[2] + 3 != length) {
        return {};  // not a frame: nobody answers
    }
    uint8_t s = 0;
    for (int i = 1; i < length - 1; ++i) {
        s = static_cast<uint8_t>(s + p[i]);
    }
    const uint8_t node = p[1];
    const uint8_t* commands = p + 3;
    const int n = length - 4;

    // Broadcasts get no reply when the checksum is wrong; only reset (F0 D9) and address
    // assignment (F1 with the new address) are handled.
    if (node == 0xFF) {
        if (s != p[length - 1]) {
            return {};
        }
        if (n == 2 && commands[0] == 0xF0 && commands[1] == 0xD9) {
            for (JvsBoard& b : m_boards) {
                b.m_address = 0;
            }
            return {};
        }
        if (n == 2 && commands[0] == 0xF1) {
            // The unaddressed board furthest down the chain takes the address.
            for (int i = static_cast<int>(m_boards.size()) - 1; i >= 0; --i) {
                JvsBoard& b = m_boards[static_cast<size_t>(i)];
                if (b.m_address == 0) {
                    if (b.m_silent) {
                        return {};
                    }
                    b.m_address = commands[1];
                    // Only the board that took the address acknowledges.
                    return jvsFrame(0, {1, 1});
                }
            }
        }
        return {};
    }
    for (JvsBoard& b : m_boards) {
        // Address 0 means unassigned, so such boards never answer a node 0 frame.
        if (b.m_address != 0 && b.m_address == node) {
            if (b.m_silent) {
                return {};
            }
            std::vector<uint8_t> reply =
                jvsFrame(0, s != p[length - 1] ? std::vector<uint8_t>{3} : b.answer(commands, n));
            // Adding one to the checksum makes the reply fail the host's checksum test.
            if (b.m_garbled) {
                reply.back() = static_cast<uint8_t>(reply.back() + 1);
            }
            return reply;
        }
    }
    return {};
}
