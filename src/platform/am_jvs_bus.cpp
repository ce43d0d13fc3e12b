// The JVS bus through the baseboard: transfer slots in shared memory, the bus
// start and the sense line.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/amLib.h"
#include "platform/am_jvs.h"
#include "platform/bcLib.h"

namespace {

// One transfer slot: a request block and an acknowledge block in baseboard shared memory. An
// offset of 0 means the block is not allocated. bUsed marks a transfer in flight, Handle is the id
// bcCmdJvsUpdateReq gave it, and Node is how amJvsRecvAcknowledge finds the slot again.
struct Slot {
    unsigned Request = 0;  // shared-memory offsets of the two 256-byte blocks
    unsigned Ack = 0;
    bool bUsed = false;
    int Handle = -1;
    Uint8 Node = 0;
};

// Guards every l_ variable. It is not recursive, so nothing holding it may call amJvsSendRequest
// or amJvsRecvAcknowledge.
std::mutex l_mutex;
bool l_init = false;
bool l_slots_ready = false;
int l_nodes = 0;
Slot l_slot[AM_JVS_SLOTS];

// A silent board is the baseboard's to time out; these bound our own polls
// all the same.
const int64_t kAckWaitUs = 100000;
const int64_t kSenseWaitUs = 100000;

void say(const char* text)
{
    if (amJvsDebugLevel > 0) std::fputs(text, stderr);
}

void freeSlots()
{
    for (Slot& s : l_slot) {
        if (s.Request != 0) bcShmFree(s.Request);
        if (s.Ack != 0) bcShmFree(s.Ack);
        s = Slot();
    }
    l_slots_ready = false;
}

// Maps a negative baseboard result to this module's codes by range: -30 and below give -2, -20 to
// -29 give -7, -10 to -19 give -9, anything above -10 gives -8; for example -25 becomes -7.
int transferError(int c)
{
    if (c <= -30) return -2;
    if (c <= -20) return -7;
    if (c <= -10) return -9;
    return -8;
}

// Polls the acknowledge of request until it is no longer pending.
int waitAcknowledge(AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack)
{
    clClock& clock = amLibClock();
    const int64_t start = clock.monotonicUs();
    for (;;) {
        int r = amJvsRecvAcknowledge(request, ack);
        // Any result but 1, which means still pending, ends the wait, whether success or error.
        if (r != 1) return r;
        if (clock.monotonicUs() - start >= kAckWaitUs) {
            // Give up on it: its slot must not answer a later request.
            std::lock_guard<std::mutex> g(l_mutex);
            for (Slot& s : l_slot) {
                if (s.bUsed && s.Node == request->Node) {
                    s.bUsed = false;
                    s.Handle = -1;
                    break;
                }
            }
            return -8;
        }
        clock.sleepUs(100);
    }
}

// Undoes a failed start: the slots are freed, the node count is cleared and l_init stays false, so
// amJvsInit may be tried again.
int failStart()
{
    std::lock_guard<std::mutex> g(l_mutex);
    freeSlots();
    l_nodes = 0;
    return -1;
}

}  // namespace

int amJvsInit()
{
    {
        std::lock_guard<std::mutex> g(l_mutex);
        if (l_init) return -1;
        l_nodes = 0;
        if (!amLibIsBasebdAvailable()) return -1;
        for (Slot& s : l_slot) {
            s.Request = bcShmAlloc(256);
            s.Ack = bcShmAlloc(256);
            if (s.Request == 0 || s.Ack == 0) {
                freeSlots();
                return -1;
            }
        }
        l_slots_ready = true;
    }
    // The lock is released before any sending, because amJvsSendRequest takes it again.
    AM_JVSP_REQUEST r;
    AM_JVSP_ACK a;
    // The broadcast reset goes out twice, each followed by one second of quiet.
    for (int i = 0; i < 2; ++i) {
        amJvspClearPacket(&r, AM_JVS_BROADCAST);
        if (amJvspReqReset(&r) < 0) {
            say("amJvsReqReset() : NG\n");
            return failStart();
        }
        if (amJvsSendRequest(&r) < 0) {
            say("amJvsSendRequest() : NG\n");
            return failStart();
        }
        waitAcknowledge(&r, &a);  // a reset has no answer
        amLibClock().sleepUs(1000000);
    }
    int sense = 0;
    if (amJvsGetSense(&sense) < 0) {
        say("amJvsGetSense() : NG\n");
        return failStart();
    }
    // Sense 2 after the resets means no board is on the bus, and the start still succeeds with
    // zero nodes; only 3 lets addressing begin.
    if (sense == 2) {
        say("No JVS I/O Board\n");
        std::lock_guard<std::mutex> g(l_mutex);
        l_init = true;
        l_nodes = 0;
        return 0;
    }
    if (sense != 3) {
        say(sense == 1 ? "Reset Error1\n" : "Reset Error2\n");
        return failStart();
    }
    // The bus holds at most 31 addressed boards.
    for (int k = 1; k <= AM_JVS_MAX_NODES; ++k) {
        amJvspClearPacket(&r, AM_JVS_BROADCAST);
        amJvspReqAddressSet(&r, static_cast<Uint8>(k));
        if (amJvsSendRequest(&r) < 0 || waitAcknowledge(&r, &a) < 0 || amJvsGetSense(&sense) < 0) {
            say("Failed amJvsReqAddressSet()\n");
            return failStart();
        }
        // After each address set, sense 1 means every board has an address and k is their count:
        // with two boards, k = 1 leaves sense 3 and k = 2 gives sense 1, so l_nodes becomes 2.
        if (sense == 1) {
            std::lock_guard<std::mutex> g(l_mutex);
            l_init = true;
            l_nodes = k;
            return 0;
        }
        if (sense == 2) {
            return failStart();
        }
    }
    say("Failed amJvsReqAddressSet()\n");
    return failStart();
}

int amJvsExit()
{
    std::lock_guard<std::mutex> g(l_mutex);
    if (!l_init) return -5;
    l_init = false;
    freeSlots();
    return 0;
}

int amJvsCheckInit()
{
    std::lock_guard<std::mutex> g(l_mutex);
    return l_init ? 1 : 0;
}

int amJvsGetNodes()
{
    std::lock_guard<std::mutex> g(l_mutex);
    return l_init ? l_nodes : -5;
}

int amJvsGetSense(int* value)
{
    if (value == nullptr) return -7;
    int id = bcCmdJvsSenseReq();
    if (id < 0) return transferError(id);
    clClock& clock = amLibClock();
    const int64_t start = clock.monotonicUs();
    for (;;) {
        Uint32 word = 0;
        // A positive result carries the sense word, zero means still pending, and a negative one
        // is mapped by transferError.
        int r = bcCmdJvsSenseRet(id, &word);
        if (r < 0) return transferError(r);
        if (r > 0) {
            *value = static_cast<int>(word);
            return 0;
        }
        if (clock.monotonicUs() - start >= kSenseWaitUs) return -8;
        clock.sleepUs(100);
    }
}

int amJvsSendRequest(AM_JVSP_REQUEST* request)
{
    if (request == nullptr || request->PacketLen == 0) return -7;
    std::lock_guard<std::mutex> g(l_mutex);
    const int count = [&] {
        int n = 0;
        while (n < 256 && request->CommandIndex[n] != 0) ++n;
        return n;
    }();
    for (int i = 0; i < count; ++i) {
        const Uint8 code = request->Packet[request->CommandIndex[i]];
        // Before l_init is set, only commands 0xF0 and 0xF1 may go out; amJvsInit sends its
        // requests in that state.
        if (code != 0xF0 && code != 0xF1 && !l_init) return -5;
    }
    if (!l_slots_ready) return -5;
    Uint8 wire[256];
    int n = amJvspEscape(request->Packet, request->PacketLen, wire, sizeof wire);
    if (n < 0) return -10;
    // The first free slot takes the request. The mutex is held from the search until bUsed is set,
    // so two senders cannot claim one slot. With all 64 slots in flight the result is -2.
    for (Slot& s : l_slot) {
        if (s.bUsed) continue;
        if (bcShmCopyTo(s.Request, wire, n) != n) return -8;
        int id = bcCmdJvsUpdateReq(s.Request, n, s.Ack, 256);
        if (id < 0) return transferError(id);
        s.bUsed = true;
        s.Node = request->Node;
        s.Handle = id;
        return 0;
    }
    return -2;
}

int amJvsRecvAcknowledge(AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack)
{
    if (request == nullptr || ack == nullptr) return -7;
    Uint8 wire[256];
    int length = 0;
    {
        std::lock_guard<std::mutex> g(l_mutex);
        Slot* slot = nullptr;
        for (Slot& s : l_slot) {
            // If a node has several requests in flight, the first matching slot in slot order
            // answers.
            if (s.bUsed && s.Node == request->Node) {
                slot = &s;
                break;
            }
        }
        if (slot == nullptr) return -6;
        int offset = 0;
        int r = bcCmdJvsUpdateRet(slot->Handle, &offset, &length);
        // While pending, the slot stays in flight and 1 tells the caller to poll again.
        if (r == 0) return 1;
        const unsigned at = static_cast<unsigned>(offset);
        const bool fits = length > 0 && length <= 256;
        // The reply is copied out under the lock, before the freed slot can be reused; a short
        // copy becomes -3 below.
        if (r > 0 && fits && bcShmCopyFrom(wire, at, length) != length) {
            length = 0;
        }
        slot->bUsed = false;
        slot->Handle = -1;
        if (r < 0) return transferError(r);
        if (!fits || length == 0) return -3;
    }
    int r = amJvspStoreAcknowledge(request, ack, wire, length);
    return r;
}
