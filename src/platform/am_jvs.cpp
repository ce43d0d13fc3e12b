// JVS packets: building requests, checking acknowledges, decoding reports.
#include "platform/am_jvs.h"

#include <cstdio>
#include <cstring>

int amJvsDebugLevel = 0;

namespace {

// Expected report length on success; 255 for the replies the index walk
// measures itself, 0 for codes without a known layout.
Uint8 reportLength(const Uint8* command)
{
    // A 0x20 request for 2 players of 2 bytes expects a status byte, a system byte and 4 switch
    // bytes, 6 in all. A 0x21 request for 2 slots expects the status byte plus 2 bytes per slot, 5
    // in all. Counts over 255 are capped.
    switch (command[0]) {
    case 0xF1: return 1;
    case 0x10: return 255;
    case 0x11: case 0x12: case 0x13: return 2;
    case 0x14: return 255;
    case 0x20: {
        int n = command[1] * command[2] + 2;
        return static_cast<Uint8>(n > 255 ? 255 : n);
    }
    case 0x21: case 0x22: case 0x23: {
        int n = 2 * command[1] + 1;
        return static_cast<Uint8>(n > 255 ? 255 : n);
    }
    case 0x24: return 2;
    case 0x30: return 1;
    case 0x32: return 1;
    default: return 0;
    }
}

// These codes take their report length from reportLength; the acknowledge walk accepts them as
// well as the codes it measures itself.
bool hasTableLayout(Uint8 code)
{
    switch (code) {
    case 0xF1: case 0x11: case 0x12: case 0x13: case 0x20: case 0x21: case 0x22: case 0x23:
    case 0x24: case 0x30: case 0x32:
        return true;
    default:
        return false;
    }
}

// Sums modulo 256 from the address byte through the byte before the checksum, leaving out the sync
// byte.
Uint8 checksum(const Uint8* packet, int length)
{
    Uint8 sum = 0;
    for (int i = 1; i <= length - 2; ++i) {
        sum = static_cast<Uint8>(sum + packet[i]);
    }
    return sum;
}

// A zero entry ends the list; real entries never hold zero, since the first command sits at
// position 3.
int commandCount(const AM_JVSP_REQUEST* request)
{
    int n = 0;
    while (n < 256 && request->CommandIndex[n] != 0) {
        ++n;
    }
    return n;
}

// Last position a report may use: the byte before the checksum.
int dataEnd(const AM_JVSP_ACK* ack) { return ack->PacketLen - 2; }

}  // namespace

// Zeroes the packet and the command list, so the next added command starts a fresh packet for
// address.
int amJvspClearPacket(AM_JVSP_REQUEST* request, Uint8 address)
{
    if (request == nullptr) {
        return -7;
    }
    std::memset(request, 0, sizeof *request);
    request->Node = address;
    return 0;
}

// Works on a copy, so any rejected command leaves the request as it was.
int amJvspAddCommand(AM_JVSP_REQUEST* request, const Uint8* bytes, int length)
{
    if (request == nullptr || bytes == nullptr || length <= 0) {
        return -7;
    }
    if (request->PacketLen + length > 255) {
        return -10;
    }
    Uint8 packet[256];
    int len = request->PacketLen;
    std::memcpy(packet, request->Packet, sizeof packet);
    // A fresh packet holds sync, node, a length byte of 1 that counts only the checksum, and a
    // checksum placeholder.
    if (len == 0) {
        packet[0] = AM_JVS_SYNC;
        packet[1] = request->Node;
        packet[2] = 1;
        packet[3] = 0;
        len = 4;
    }
    if (len + length > 255) {
        return -10;
    }
    // The new command overwrites the old checksum slot. Adding F0 D9 to an empty packet puts it at
    // position 3, raises the length byte to 3, and ends the packet at 6 bytes with the new
    // checksum.
    int position = len - 1;
    std::memcpy(packet + position, bytes, length);
    packet[2] = static_cast<Uint8>(packet[2] + length);
    len += length;
    packet[len - 1] = checksum(packet, len);

    // Each sync or mark byte after the first takes two bytes on the wire, and the escaped form
    // must still fit in 255 bytes.
    int escapes = 0;
    for (int i = 1; i < len; ++i) {
        if (packet[i] == AM_JVS_SYNC || packet[i] == AM_JVS_MARK) {
            ++escapes;
        }
    }
    if (len + escapes > 255) {
        return -10;
    }
    int slot = commandCount(request);
    if (slot >= 255) {
        return -10;
    }
    request->CommandIndex[slot] = static_cast<Uint8>(position);
    // Recorded with its position, so the acknowledge walk can step over its report.
    request->ReportLen[slot] = reportLength(bytes);
    std::memcpy(request->Packet, packet, sizeof packet);
    request->PacketLen = static_cast<Uint8>(len);
    return 0;
}

int amJvspReqReset(AM_JVSP_REQUEST* request)
{
    const Uint8 c[] = {0xF0, 0xD9};
    return amJvspAddCommand(request, c, 2);
}

int amJvspReqAddressSet(AM_JVSP_REQUEST* request, Uint8 address)
{
    const Uint8 c[] = {0xF1, address};
    return amJvspAddCommand(request, c, 2);
}

static int addSingle(AM_JVSP_REQUEST* request, Uint8 code)
{
    return amJvspAddCommand(request, &code, 1);
}

int amJvspReqIoId(AM_JVSP_REQUEST* request) { return addSingle(request, 0x10); }
int amJvspReqCommandRevision(AM_JVSP_REQUEST* request) { return addSingle(request, 0x11); }
int amJvspReqJvRevision(AM_JVSP_REQUEST* request) { return addSingle(request, 0x12); }
int amJvspReqTransVersion(AM_JVSP_REQUEST* request) { return addSingle(request, 0x13); }
int amJvspReqNodeFunctionInfo(AM_JVSP_REQUEST* request) { return addSingle(request, 0x14); }
int amJvspReqKeyCodeInput(AM_JVSP_REQUEST* request) { return addSingle(request, 0x24); }

int amJvspReqSwInput(AM_JVSP_REQUEST* request, Uint8 players, Uint8 bytes)
{
    // Sends the player count and bytes per player as given; reportLength sizes the reply from
    // them.
    const Uint8 c[] = {0x20, players, bytes};
    return amJvspAddCommand(request, c, 3);
}

int amJvspReqCoinInput(AM_JVSP_REQUEST* request, Uint8 slots)
{
    const Uint8 c[] = {0x21, slots};
    return amJvspAddCommand(request, c, 2);
}

int amJvspReqAnalogInput(AM_JVSP_REQUEST* request, Uint8 channels)
{
    const Uint8 c[] = {0x22, channels};
    return amJvspAddCommand(request, c, 2);
}

int amJvspReqRotaryInput(AM_JVSP_REQUEST* request, Uint8 channels)
{
    const Uint8 c[] = {0x23, channels};
    return amJvspAddCommand(request, c, 2);
}

int amJvspReqCoinDecrement(AM_JVSP_REQUEST* request, Uint8 slot, Uint16 count)
{
    // The count goes high byte first.
    const Uint8 c[] = {0x30, slot, static_cast<Uint8>(count >> 8), static_cast<Uint8>(count)};
    return amJvspAddCommand(request, c, 4);
}

int amJvspReqGeneralOutput1(AM_JVSP_REQUEST* request, Uint8 count, const Uint8* bytes)
{
    if (count > 0 && bytes == nullptr) {
        return -7;
    }
    // Two header bytes plus up to 255 data bytes fit in 257; amJvspAddCommand rejects whatever the
    // packet cannot take.
    Uint8 c[257];
    c[0] = 0x32;
    c[1] = count;
    if (count > 0) {
        std::memcpy(c + 2, bytes, count);
    }
    return amJvspAddCommand(request, c, count + 2);
}

int amJvspReqNodeInfo(AM_JVSP_REQUEST* request)
{
    int r;
    // Stops at the first failure, and commands already added stay in the request.
    if ((r = amJvspReqCommandRevision(request)) < 0 || (r = amJvspReqJvRevision(request)) < 0 ||
        (r = amJvspReqTransVersion(request)) < 0 || (r = amJvspReqNodeFunctionInfo(request)) < 0) {
        return r;
    }
    return 0;
}

int amJvspReqNodeInput(AM_JVSP_REQUEST* request, const AM_JVS_FUNCTION_INFO* info)
{
    if (info == nullptr) {
        return -7;
    }
    int r = 0;
    if (info->sw_in.bAvailable && info->sw_in.Player != 0 && info->sw_in.Button != 0) {
        // Button bits round up to whole bytes, so 12 buttons ask for 2 bytes per player.
        r = amJvspReqSwInput(request, info->sw_in.Player,
                             static_cast<Uint8>((info->sw_in.Button + 7) / 8));
        if (r < 0) return r;
    }
    if (info->coin_in.bAvailable && info->coin_in.Slot != 0) {
        r = amJvspReqCoinInput(request, info->coin_in.Slot);
        if (r < 0) return r;
    }
    if (info->analog_in.bAvailable && info->analog_in.Channel != 0) {
        r = amJvspReqAnalogInput(request, info->analog_in.Channel);
        if (r < 0) return r;
    }
    if (info->rotary_in.bAvailable && info->rotary_in.Channel != 0) {
        r = amJvspReqRotaryInput(request, info->rotary_in.Channel);
        if (r < 0) return r;
    }
    if (info->keycode_in.bAvailable) {
        r = amJvspReqKeyCodeInput(request);
        if (r < 0) return r;
    }
    return 0;
}

int amJvspEscape(const Uint8* packet, int length, Uint8* out, int out_size)
{
    if (length <= 0 || out_size <= 0) {
        return -7;
    }
    int n = 0;
    // The leading sync goes out as it is; a later sync or mark becomes a mark followed by the byte
    // minus one. Returns the escaped length, or -10 when out_size is too small.
    out[n++] = packet[0];
    for (int i = 1; i < length; ++i) {
        Uint8 b = packet[i];
        if (b == AM_JVS_SYNC || b == AM_JVS_MARK) {
            if (n + 2 > out_size) return -10;
            out[n++] = AM_JVS_MARK;
            out[n++] = static_cast<Uint8>(b - 1);
        } else {
            if (n + 1 > out_size) return -10;
            out[n++] = b;
        }
    }
    return n;
}

int amJvspUnescape(Uint8* packet, int length)
{
    int n = 0;
    for (int i = 0; i < length; ++i) {
        Uint8 b = packet[i];
        // Reverses amJvspEscape in place: a mark after the first byte, together with the byte
        // after it, becomes that byte plus one.
        if (i > 0 && b == AM_JVS_MARK) {
            if (i + 1 >= length) {
                return -3;  // a mark with nothing after it
            }
            b = static_cast<Uint8>(packet[++i] + 1);
        }
        packet[n++] = b;
    }
    return n;
}

// Needs the request the packet answers, because report lengths come from the commands it holds.
int amJvspParseAcknowledge(const AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack)
{
    // Sync, address, length, status, checksum at the least.
    if (ack->PacketLen < 5 || ack->Packet[0] != AM_JVS_SYNC) {
        return -3;
    }
    int len = ack->PacketLen;
    // The packet's status byte must also be 1.
    if (checksum(ack->Packet, len) != ack->Packet[len - 1] || ack->Packet[3] != 1) {
        return -3;
    }
    ack->Status = ack->Packet[3];
    std::memset(ack->ReportIndex, 0, sizeof ack->ReportIndex);
    const int end = dataEnd(ack);
    // Reports follow the status byte in command order, and the walk records where each one starts
    // in ReportIndex.
    int p = 4;
    int count = commandCount(request);
    for (int i = 0; i < count; ++i) {
        const Uint8 code = request->Packet[request->CommandIndex[i]];
        // These codes get no report, so their index points at the next report's position.
        if (code == 0xF0 || code == 0xF2 || code == 0x2F) {
            ack->ReportIndex[i] = static_cast<Uint8>(p);
            continue;
        }
        if (code != 0x10 && code != 0x14 && code != 0x15 && !hasTableLayout(code)) {
            return -13;
        }
        if (p > end) {
            return -3;  // fewer reports than commands
        }
        ack->ReportIndex[i] = static_cast<Uint8>(p);
        // A report status other than 1 is taken as that single byte.
        if (ack->Packet[p] != 1) {
            p += 1;
        } else if (code == 0x10 || code == 0x15) {
            ++p;
            while (p <= end && ack->Packet[p] != 0) ++p;
            if (p > end) return -3;
            ++p;
        } else if (code == 0x14) {
            ++p;
            while (p <= end && ack->Packet[p] != 0) p += 4;
            if (p > end) return -3;
            ++p;
        } else {
            // Other codes advance by the length reportLength stored when the command was added.
            p += request->ReportLen[i];
        }
        if (p > end + 1) {
            return -3;  // report runs into the checksum
        }
    }
    return 0;
}

int amJvspStoreAcknowledge(const AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack, const Uint8* wire, int length)
{
    // Takes up to 256 wire bytes; after unescaping the packet must fit in 255, so that PacketLen
    // can hold its length.
    if (length <= 0 || length > 256 || wire == nullptr) {
        return -3;
    }
    std::memcpy(ack->Packet, wire, length);
    if (ack->Packet[0] != AM_JVS_SYNC) {
        if (amJvsDebugLevel > 0) std::fprintf(stderr, "Ack SYNC Code Error\n");
        return -3;
    }
    int n = amJvspUnescape(ack->Packet, length);
    if (n < 0 || n > 255) {
        return -3;
    }
    ack->PacketLen = static_cast<Uint8>(n);
    return amJvspParseAcknowledge(request, ack);
}

int amJvspCheckCommand(const AM_JVSP_REQUEST* request, Uint8 code)
{
    if (request == nullptr) {
        return -7;
    }
    int count = commandCount(request);
    // The first command with this code wins; -11 when none matches.
    for (int i = 0; i < count; ++i) {
        if (request->Packet[request->CommandIndex[i]] == code) {
            return i;
        }
    }
    return -11;
}

int amJvspCheckAcknowledge(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 code,
                           int* index, int* position)
{
    if (request == nullptr || ack == nullptr) {
        return -7;
    }
    int i = amJvspCheckCommand(request, code);
    if (i < 0) {
        return i;
    }
    int p = ack->ReportIndex[i];
    // A position below 4 was never filled by the walk, and a report without status 1 carries no
    // data.
    if (p < 4 || p > dataEnd(ack) || ack->Packet[p] != 1) {
        return -4;
    }
    if (index != nullptr) *index = i;
    if (position != nullptr) *position = p;
    return 0;
}

int amJvspAckIoId(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, char* text)
{
    int p;
    int r = amJvspCheckAcknowledge(request, ack, 0x10, nullptr, &p);
    if (r < 0) return r;
    const int end = dataEnd(ack);
    int n = 0;
    // Copies through the zero terminator, so text needs room for every byte up to the checksum
    // plus one. With no terminator it closes the text itself and returns -2.
    for (int i = p + 1; i <= end; ++i) {
        text[n++] = static_cast<char>(ack->Packet[i]);
        if (ack->Packet[i] == 0) {
            return 0;
        }
    }
    text[n] = 0;
    return -2;
}

static int revision(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 code, Uint8* out)
{
    int p;
    int r = amJvspCheckAcknowledge(request, ack, code, nullptr, &p);
    if (r < 0) return r;
    if (p + 1 > dataEnd(ack)) return -3;
    *out = ack->Packet[p + 1];
    return 0;
}

static int featureList(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, AM_JVS_FUNCTION_INFO* f)
{
    int p;
    int r = amJvspCheckAcknowledge(request, ack, 0x14, nullptr, &p);
    if (r < 0) return r;
    // Cleared first; an unknown feature code returns -2 with the entries before it already filled.
    std::memset(f, 0, sizeof *f);
    const int end = dataEnd(ack);
    for (int i = p + 1; i <= end && ack->Packet[i] != 0; i += 4) {
        if (i + 3 > end) return -3;
        const Uint8* e = ack->Packet + i;
        switch (e[0]) {
        case 0x01: f->sw_in = {1, e[1], e[2]}; break;
        case 0x02: f->coin_in = {1, e[1]}; break;
        case 0x03: f->analog_in = {1, e[1], e[2]}; break;
        case 0x04: f->rotary_in = {1, e[1]}; break;
        case 0x05: f->keycode_in = {1}; break;
        case 0x06: f->disp_pos_in = {1, e[1], e[2], e[3]}; break;
        case 0x07: f->general_sw_in = {1, e[1], e[2]}; break;
        case 0x10: f->card_sys = {1, e[1]}; break;
        case 0x11: f->medal_hop = {1, e[1]}; break;
        case 0x12: f->general_driver = {1, e[1]}; break;
        case 0x13: f->analog_out = {1, e[1]}; break;
        case 0x14: f->character_out = {1, e[1], e[2], e[3]}; break;
        case 0x15: f->backup = {1}; break;
        default: return -2;
        }
    }
    return 0;
}

int amJvspAckNodeInfo(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, AM_JVS_NODE_INFO* info)
{
    if (info == nullptr) return -7;
    int r;
    // Each revision must be present; the first missing or failed one returns its code before the
    // feature list is read.
    if ((r = revision(request, ack, 0x11, &info->CommandRevision)) < 0) return r;
    if ((r = revision(request, ack, 0x12, &info->JvRevision)) < 0) return r;
    if ((r = revision(request, ack, 0x13, &info->TransVersion)) < 0) return r;
    return featureList(request, ack, &info->NodeFunctionInfo);
}

int amJvspAckSwInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 player, Uint8 count,
                     Uint8* out)
{
    int i, p;
    int r = amJvspCheckAcknowledge(request, ack, 0x20, &i, &p);
    if (r < 0) return r;
    if (out == nullptr) return -7;
    const Uint8* cmd = request->Packet + request->CommandIndex[i];
    const int players = cmd[1];
    const int per = cmd[2];
    const int end = dataEnd(ack);
    // Player 255 asks for the system byte that comes before the player bytes.
    if (player == 255) {
        if (p + 1 > end) return -3;
        out[0] = ack->Packet[p + 1];
        return 0;
    }
    if (player >= players) {
        return -7;
    }
    std::memset(out, 0, count);
    // Copies the smaller of the per-player size and count and zero-fills the rest; with 2 bytes
    // per player, player 1 starts at p + 4.
    int n = per < count ? per : count;
    int from = p + 2 + player * per;
    if (from + n - 1 > end) return -3;
    std::memcpy(out, ack->Packet + from, n);
    return 0;
}

int amJvspAckCoinInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 slot, Uint8* out)
{
    int i, p;
    int r = amJvspCheckAcknowledge(request, ack, 0x21, &i, &p);
    if (r < 0) return r;
    const int slots = request->Packet[request->CommandIndex[i] + 1];
    if (slot < 1 || slot > slots || out == nullptr) return -7;
    // Slots count from 1: slot 1 reads p + 1 and p + 2, and slot 2 reads p + 3 and p + 4.
    int from = p + 2 * slot - 1;
    if (from + 1 > dataEnd(ack)) return -3;
    out[0] = ack->Packet[from];
    out[1] = ack->Packet[from + 1];
    return 0;
}

int amJvspAckAnalogInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 channel, Uint8* out)
{
    int i, p;
    int r = amJvspCheckAcknowledge(request, ack, 0x22, &i, &p);
    if (r < 0) return r;
    const int channels = request->Packet[request->CommandIndex[i] + 1];
    if (channel >= channels || out == nullptr) return -7;
    // Channels count from 0: channel 0 reads p + 1 and p + 2.
    int from = p + 1 + 2 * channel;
    if (from + 1 > dataEnd(ack)) return -3;
    out[0] = ack->Packet[from];
    out[1] = ack->Packet[from + 1];
    return 0;
}

int amJvspAckGeneralOutput1(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack)
{
    // Output has no data beyond the status, so passing the check is the whole answer.
    return amJvspCheckAcknowledge(request, ack, 0x32, nullptr, nullptr);
}
