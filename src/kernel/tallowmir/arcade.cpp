/*
 * Keeps the one ARCADE_CONTEXT that drives the cabinet's I/O through the platform library.
 * ArcadeInit clears it and starts each library part, recording each result. It then asks every JVS
 * board for its id and node information, loads or repairs the system records, and starts the
 * credit module under the game's rules. After that, ArcadeServer sends each polled board's pending
 * request. ArcadeIdle collects answers into switch, analog and coin state, builds the next
 * request, serves a coin-decrement event and saves changed credit data. A board's bRequested flag
 * stops a request from being sent again until it is answered or fails.
 */
#include "kernel/tallowmir/arcade.h"

#include <cstring>

#include "platform/amBackup.h"
#include "platform/amDipsw.h"
#include "platform/amEeprom.h"
#include "platform/amHm.h"

ARCADE_CONTEXT ArcadeContext;
tdGOut0 GeneralOutput0 = 0;
tdGOut1 GeneralOutput1 = 0;

namespace {

ARCADE_CONTEXT& ac = ArcadeContext;
// Holds one event taken from the credit module across ticks until a board accepts its
// coin-decrement request. l_event_current says whether an event is held.
AM_CREDIT_EVENT l_event;
bool l_event_current = false;

// A set-up exchange has no service tick to carry it; it still ends.
const int64_t kSetupWaitUs = 200000;

// Edges come from the previous byte. With Old 0011 and new 0110, On is 0110 & ~0011 = 0100 and Off
// is 0011 & ~0110 = 0001.
void updateSwitch(DIGITALSW& sw, Uint8 now)
{
    sw.Old = sw.Now;
    sw.Now = now;
    sw.On = static_cast<Uint8>(sw.Now & ~sw.Old);
    sw.Off = static_cast<Uint8>(sw.Old & ~sw.Now);
}

// Now keeps its last value and both edges clear, so a held button neither fires again nor reads as
// released on a failed read.
void failSwitch(DIGITALSW& sw)
{
    sw.Old = sw.Now;
    sw.On = 0;
    sw.Off = 0;
}

void failAnalog(JVS_ANALOG& a)
{
    a.Old = a.Now;
    a.Delta = 0;
}

void failNode(JVS_NODE& n)
{
    failSwitch(n.System);
    for (auto& player : n.Digital) {
        for (DIGITALSW& sw : player) failSwitch(sw);
    }
    for (JVS_ANALOG& a : n.Analog) failAnalog(a);
}

// Outside test mode only the first two board records are polled. Three boards give 2 in play and 3
// in test mode, and a negative count gives 0.
int polledNodes()
{
    int n = ac.m_JvsNodeCount;
    if (!ac.m_bTestMode && n > 2) n = 2;
    return n < 0 ? 0 : n;
}

int failuresInTable()
{
    int n = 0;
    for (Int v : ac.m_JvsErrorTable) n += v == 1;
    return n;
}

// The table is a ring of ARCADE_JVS_ERROR_TABLE results, so after position 599 the next result
// goes to 0 and overwrites the oldest.
void recordResult(int failed)
{
    ac.m_JvsErrorTable[ac.m_JvsErrorTablePos] = failed;
    ac.m_JvsErrorTablePos = (ac.m_JvsErrorTablePos + 1) % ARCADE_JVS_ERROR_TABLE;
}

// Waits for one set-up answer, polling every 100 us for up to kSetupWaitUs (0.2 s). It returns 0
// on an answer, and -1 on a send error, a receive error or a timeout. Any other positive receive
// result keeps it waiting.
int setupExchange(AM_JVSP_REQUEST* req, AM_JVSP_ACK* ack)
{
    if (amJvsSendRequest(req) < 0) return -1;
    clClock& clock = amLibClock();
    const int64_t start = clock.monotonicUs();
    for (;;) {
        int r = amJvsRecvAcknowledge(req, ack);
        if (r == 0) return 0;
        if (r < 0 || clock.monotonicUs() - start >= kSetupWaitUs) return -1;
        clock.sleepUs(100);
    }
}

// The count is clamped to 0..AM_JVS_MAX_NODES. Each board must answer both its id request and its
// node-information request, or init fails with -1.
int readNodes()
{
    int count = amJvsGetNodes();
    if (count < 0) count = 0;
    if (count > AM_JVS_MAX_NODES) count = AM_JVS_MAX_NODES;
    ac.m_JvsNodeCount = count;
    for (int i = 0; i < count; ++i) {
        JVS_NODE& n = ac.m_JvsNode[i];
        // Addresses run backwards: with 3 boards, records 0, 1 and 2 get addresses 3, 2 and 1.
        n.Address = static_cast<Uint8>(count - i);
        amJvspClearPacket(&n.Req, n.Address);
        if (amJvspReqIoId(&n.Req) < 0 || setupExchange(&n.Req, &n.Ack) < 0 ||
            amJvspAckIoId(&n.Req, &n.Ack, n.NodeInfo.IoId) < 0) {
            return -1;
        }
        // The packet is cleared again so the node-information request does not also carry the id
        // request.
        amJvspClearPacket(&n.Req, n.Address);
        if (amJvspReqNodeInfo(&n.Req) < 0 || setupExchange(&n.Req, &n.Ack) < 0 ||
            amJvspAckNodeInfo(&n.Req, &n.Ack, &n.NodeInfo) < 0) {
            return -1;
        }
    }
    return 0;
}

// If the duplicated record cannot be read, the defaults are used, and with write_back they are
// stored so the next boot reads them. The static record is passed false, so its defaults are never
// written.
template <class T>
void readOrRepair(const AM_BACKUP_RECORD* records, T* record, void (*init)(T*), bool write_back)
{
    if (amBackupRecordReadDup(records, record) < 0) {
        init(record);
        if (write_back) amBackupRecordWriteDup(record, records);
    }
}

void readRecords()
{
    // When backup init fails, every record comes from its defaults and nothing is read.
    if (ac.m_amBackupInit < 0) {
        ac.m_amBackupInit = -1;
        amSysData_InitStatic(&ac.m_Static);
        amSysData_InitNetworkType(&ac.m_NetworkType);
        amSysData_InitNetwork(&ac.m_Eth0);
        amSysData_InitNetwork(&ac.m_Eth1);
        amSysData_InitBootIdCrc(&ac.m_BootIdCrc);
        amSysData_InitCredit(&ac.m_Credit);
        amSysData_InitBackup(&ac.m_Backup);
        return;
    }
    if (ac.m_amEepromInit >= 0) {
        readOrRepair(amSysDataRecord_Static, &ac.m_Static, amSysData_InitStatic, false);
        readOrRepair(amSysDataRecord_NetworkType, &ac.m_NetworkType, amSysData_InitNetworkType, true);
        readOrRepair(amSysDataRecord_Eth0, &ac.m_Eth0, amSysData_InitNetwork0, true);
        readOrRepair(amSysDataRecord_Eth1, &ac.m_Eth1, amSysData_InitNetwork1, true);
        readOrRepair(amSysDataRecord_BootIdCrc, &ac.m_BootIdCrc, amSysData_InitBootIdCrc, true);
        readOrRepair(amSysDataRecord_Credit, &ac.m_Credit, amSysData_InitCredit, true);
    } else {
        amSysData_InitStatic(&ac.m_Static);
        amSysData_InitNetworkType(&ac.m_NetworkType);
        amSysData_InitNetwork0(&ac.m_Eth0);
        amSysData_InitNetwork1(&ac.m_Eth1);
        amSysData_InitCredit(&ac.m_Credit);
    }
    // The backup record, which holds credit data and bookkeeping, is read only when the base board
    // is present.
    if (!ac.m_bBasebdAvailable) {
        amSysData_InitBackup(&ac.m_Backup);
    } else {
        readOrRepair(amSysDataRecord_Backup, &ac.m_Backup, amSysData_InitBackup, true);
    }
}

// The game's own credit rules on top of the stored configuration; true when
// something that counts changed.
bool creditRules()
{
    AM_CREDIT_CONFIG& c = ac.m_Credit.m_Config;
    bool changed = false;
    const Uint8 region = ac.m_Static.m_Region;
    Uint8 max = c.MaxCredit;
    // Region 0 caps credits at 9 and regions 1 and 2 at 24. Any other region keeps the stored
    // MaxCredit.
    if (region == 0) max = 9;
    else if (region == 1 || region == 2) max = 24;
    if (max != c.MaxCredit) {
        c.MaxCredit = max;
        changed = true;
    }
    if (c.Players != 2) {
        c.Players = 2;
        changed = true;
    }
    // Cost[4] becomes the step from Cost[0] to Cost[1], at least 1. Costs 2 and 5 give 3, and
    // costs 3 and 3 give 1. This change alone does not set changed.
    const int second = int(c.Cost[1]) - int(c.Cost[0]);
    c.Cost[4] = static_cast<Uint8>(second > 0 ? second : 1);
    return changed;
}

// The credit record is written back when the game's rules changed it or the credit module reports
// its configuration modified, and only if backup init succeeded.
void startCredits()
{
    const bool changed = creditRules();
    amCreditInit(&ac.m_Credit.m_Config, &ac.m_Backup.m_CreditData, &ac.m_Backup.m_Bookkeeping);
    const bool replaced = amCreditIsModified(0) != 0;
    if ((replaced || changed) && ac.m_amBackupInit >= 0) {
        amBackupRecordWriteDup(&ac.m_Credit, amSysDataRecord_Credit);
    }
}

// The first board's coins feed credit node 1, the second board's node 2.
// Starting the credit module clears this, so it follows every start.
void setCoinDistribution()
{
    // With one board it is the primary (address 1). With two or more, the primary is record 0's
    // address, the count, and the secondary is the next one down. With no boards, neither is set.
    if (ac.m_JvsNodeCount == 1) {
        amCreditSetDistribution(0x20, 0);
        ac.m_JvsPrimary = 1;
    } else if (ac.m_JvsNodeCount >= 2) {
        amCreditSetDistribution(0x10, 0x11);
        ac.m_JvsPrimary = ac.m_JvsNodeCount;
        ac.m_JvsSecondary = ac.m_JvsNodeCount - 1;
    }
}

// Failures and successes go into the error table only while the counts are below
// ArcadeIsJvsError's limits. After 10 consecutive failures, a success no longer resets the count.
// After 60 failures in the table, nothing more is recorded. Either way the error state stays on
// once reached.
void receive(JVS_NODE& n)
{
    int r = amJvsRecvAcknowledge(&n.Req, &n.Ack);
    if (r == 1) {
        // No answer yet: it stays outstanding and is collected on a later tick.
        failNode(n);
        return;
    }
    const int failures = failuresInTable();
    if (r < 0) {
        n.bRequested = 0;
        if (ac.m_JvsErrorCount <= 9 && failures <= 59) {
            ++ac.m_JvsErrorCount;
            recordResult(1);
        }
        failNode(n);
        return;
    }
    if (ac.m_JvsErrorCount < 10 && failures <= 59) {
        ac.m_JvsErrorCount = 0;
        recordResult(0);
    }
    n.bRequested = 0;

    Uint8 b[8];
    if (amJvspAckSwInput(&n.Req, &n.Ack, 255, 1, b) == 0) updateSwitch(n.System, b[0]);
    else failSwitch(n.System);
    // Each player's answer holds 8 switch bytes. A failed read keeps that player's buttons
    // unchanged.
    for (int p = 0; p < 2; ++p) {
        if (amJvspAckSwInput(&n.Req, &n.Ack, static_cast<Uint8>(p), 8, b) == 0) {
            for (int i = 0; i < 8; ++i) updateSwitch(n.Digital[p][i], b[i]);
        } else {
            for (DIGITALSW& sw : n.Digital[p]) failSwitch(sw);
        }
    }
    for (int ch = 0; ch < 8; ++ch) {
        JVS_ANALOG& a = n.Analog[ch];
        if (amJvspAckAnalogInput(&n.Req, &n.Ack, static_cast<Uint8>(ch), b) == 0) {
            // The analog value is big-endian: bytes 0x12 and 0x34 give 0x1234. Delta wraps through
            // 16 bits, so Old 0xFFF0 and Now 0x0010 give +32, not -65504.
            const Uint16 v = static_cast<Uint16>(b[0] * 256 + b[1]);
            a.Old = a.Now;
            a.Now = v;
            a.Delta = static_cast<Sint16>(static_cast<Uint16>(a.Now - a.Old));
        } else {
            failAnalog(a);
        }
    }

    // Only the primary and secondary boards feed credit nodes 1 and 2; any other board's coins are
    // ignored.
    AM_CREDIT_NODE node = 0;
    if (n.Address == ac.m_JvsPrimary) node = 1;
    else if (n.Address == ac.m_JvsSecondary) node = 2;
    if (node == 0) return;
    int slots = n.NodeInfo.NodeFunctionInfo.coin_in.Slot;
    if (slots > 2) slots = 2;
    Uint16 values[2] = {0, 0};
    Uint32 service = 0;
    // In test mode, fixed values go to the credit module instead of the coin counters, with no
    // service bits.
    if (ac.m_bTestMode) {
        values[0] = values[1] = 0x8000;
    } else {
        for (int s = 0; s < slots; ++s) {
            // If any coin read fails, the credit module is not updated on this tick.
            if (amJvspAckCoinInput(&n.Req, &n.Ack, static_cast<Uint8>(s + 1), b) < 0) return;
            values[s] = static_cast<Uint16>(b[0] * 256 + b[1]);
        }
        // Bit 0x40 of each player's first switch byte sets 0x10 or 0x20 in service.
        if (n.Digital[0][0].Now & 0x40) service |= 0x10;
        if (n.Digital[1][0].Now & 0x40) service |= 0x20;
    }
    amCreditUpdate(node, slots, values, service);
}

// Events other than coin decrement are dropped. A decrement is kept until the board named by
// Data[0] (1 for primary, 2 for secondary) takes the request.
void serveCreditEvent()
{
    if (!l_event_current) {
        const AM_CREDIT_EVENT* e = amCreditGetEvent();
        if (e == nullptr) return;
        l_event = *e;
        l_event_current = true;
    }
    if (l_event.Command != AM_CREDIT_EVENT_COMMAND_COIN_DECREMENT) {
        l_event_current = false;
        return;
    }
    const Uint32 which = l_event.Data[0];
    const AM_CREDIT_NODE address = which == 1 ? ac.m_JvsPrimary : which == 2 ? ac.m_JvsSecondary : 0;
    for (int i = 0; i < ac.m_JvsNodeCount && address != 0; ++i) {
        JVS_NODE& n = ac.m_JvsNode[i];
        if (n.Address == address) {
            // An outstanding request is still being answered as it was sent.
            if (n.bRequested) return;
            // The decrement is appended to the packet ArcadeIdle has just built, so the next
            // ArcadeServer sends it with the input request. If appending fails, the event stays
            // held for the next tick.
            if (amJvspReqCoinDecrement(&n.Req, static_cast<Uint8>(l_event.Data[1] & 0xFF),
                                       static_cast<Uint16>(l_event.Data[2] & 0xFFFF)) == 0) {
                l_event_current = false;
            }
            return;
        }
    }
}

// The backup record is written when either credit part changed. The flag clears only after a
// successful write, so a failed write is tried again on the next tick.
void saveCredits()
{
    amCreditLoadData(&ac.m_Backup.m_CreditData);
    if (amCreditIsModified(1)) ac.m_bBackupModified = 1;
    amCreditLoadBookkeeping(&ac.m_Backup.m_Bookkeeping);
    if (amCreditIsModified(2)) ac.m_bBackupModified = 1;
    if (ac.m_bBackupModified && amBackupRecordWriteDup(&ac.m_Backup, amSysDataRecord_Backup) >= 0) {
        ac.m_bBackupModified = 0;
    }
}

}  // namespace

// Returns -1 only when the library or a board's set-up fails. Other parts that fail to start just
// leave a negative result in the context.
int ArcadeInit(Uint8 test_mode)
{
    // Clearing sets every board Address to 0, which marks the record free, and clears every
    // bRequested flag.
    std::memset(&ac, 0, sizeof ac);
    l_event_current = false;
    ac.m_amLibInit = amLibInit(nullptr);
    if (ac.m_amLibInit < 0) return -1;
    ac.m_bBasebdAvailable = amLibIsBasebdAvailable();

    ac.m_amDipswInit = amDipswInit();
    if (ac.m_amDipswInit >= 0) amDipswGetData(&ac.m_DipswData);
    ac.m_amHmInit = amHmInit();
    ac.m_amEepromInit = amEepromInit();

    if (ac.m_bBasebdAvailable) {
        ac.m_amJvsInit = amJvsInit();
        // Without JVS the boards are simply absent. But if JVS starts, a board that does not
        // answer set-up stops init.
        if (ac.m_amJvsInit >= 0 && readNodes() < 0) return -1;
    } else {
        ac.m_amJvsInit = -1;
    }

    ac.m_amBackupInit = amBackupInit();
    readRecords();
    startCredits();
    setCoinDistribution();
    ac.m_bTestMode = test_mode != 0;
    return 0;
}

void ArcadeServer()
{
    for (int i = 0; i < polledNodes(); ++i) {
        JVS_NODE& n = ac.m_JvsNode[i];
        if (n.Address == 0 || n.bRequested) continue;
        if (amJvsSendRequest(&n.Req) == 0) {
            n.bRequested = 1;
            amTimerGet(&n.ReqTime);
        }
    }
}

// Answers are collected first so that boards freed on this tick get a new packet at once. The
// credit event is served after the packets are built so a decrement can join one of them. In test
// mode, credit events and saves wait.
void ArcadeIdle()
{
    const int polled = polledNodes();
    for (int i = 0; i < polled; ++i) {
        JVS_NODE& n = ac.m_JvsNode[i];
        if (n.Address != 0 && n.bRequested) receive(n);
    }
    for (int i = 0; i < polled; ++i) {
        JVS_NODE& n = ac.m_JvsNode[i];
        if (n.Address == 0 || n.bRequested) continue;  // an outstanding request keeps its packet
        amJvspClearPacket(&n.Req, n.Address);
        amJvspReqNodeInput(&n.Req, &n.NodeInfo.NodeFunctionInfo);
        // The current lamp bytes ride on every board's request each tick.
        const Uint8 out[2] = {GeneralOutput0, GeneralOutput1};
        amJvspReqGeneralOutput1(&n.Req, 2, out);
    }
    if (ac.m_bTestMode) return;
    serveCreditEvent();
    saveCredits();
}

// Reads the DIP switch byte as push-switch edges. If there is no DIP switch or the read fails, the
// last state is held.
void ArcadeIdle2()
{
    Uint8 b = 0;
    if (ac.m_amDipswInit >= 0 && amDipswGetData(&b) >= 0) updateSwitch(ac.m_PushswData, b);
    else failSwitch(ac.m_PushswData);
}

bool ArcadeIsJvsError(const ARCADE_CONTEXT* context)
{
    // A null context means the live one. The limits match those at which receive stops recording,
    // so once true, this stays true.
    const ARCADE_CONTEXT& c = context != nullptr ? *context : ac;
    int n = 0;
    for (Int v : c.m_JvsErrorTable) n += v == 1;
    return c.m_JvsErrorCount >= 10 || n >= 60;
}

// Parts close in reverse order of starting, and each only if its init succeeded. The credit module
// is closed regardless.
void ArcadeExit()
{
    if (ac.m_amBackupInit >= 0) amBackupExit();
    amCreditExit();
    if (ac.m_amJvsInit >= 0) amJvsExit();
    if (ac.m_amEepromInit >= 0) amEepromExit();
    if (ac.m_amHmInit >= 0) amHmExit();
    if (ac.m_amDipswInit >= 0) amDipswExit();
    if (ac.m_amLibInit >= 0) amLibExit();
}

// Resets the records to defaults and writes them, except when backup init returned exactly -1. The
// static record is not written, and the credit record is written as it stands. Credits then
// restart from the cleared backup. Always returns 1.
int ArcadeResetBackup()
{
    amSysData_InitStatic(&ac.m_Static);
    amSysData_InitNetwork(&ac.m_Eth0);
    amSysData_InitNetwork(&ac.m_Eth1);
    amSysData_InitNetworkType(&ac.m_NetworkType);
    amSysData_InitBootIdCrc(&ac.m_BootIdCrc);
    amSysData_InitBackup(&ac.m_Backup);
    if (ac.m_amBackupInit != -1) {
        amBackupRecordWriteDup(&ac.m_Eth0, amSysDataRecord_Eth0);
        amBackupRecordWriteDup(&ac.m_Eth1, amSysDataRecord_Eth1);
        amBackupRecordWriteDup(&ac.m_NetworkType, amSysDataRecord_NetworkType);
        amBackupRecordWriteDup(&ac.m_BootIdCrc, amSysDataRecord_BootIdCrc);
        amBackupRecordWriteDup(&ac.m_Credit, amSysDataRecord_Credit);
        amBackupRecordWriteDup(&ac.m_Backup, amSysDataRecord_Backup);
    }
    startCredits();
    setCoinDistribution();
    return 1;
}

int ArcadeBackupInit()
{
    amSysData_InitBackup(&ac.m_Backup);
    const int rc = amBackupRecordWriteDup(&ac.m_Backup, amSysDataRecord_Backup);
    // A failed write is tried again by the service tick's save.
    if (rc < 0) ac.m_bBackupModified = 1;
    // The credit module counts on its own copy: left running, its next save
    // would write the old counts back into the cleared record.
    startCredits();
    setCoinDistribution();
    return rc;
}
