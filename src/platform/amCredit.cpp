/*
 * Keeps coin credit for up to four players. Coin counter readings and switch edges from up to
 * three nodes become credits, service credits, bookkeeping totals, sound cues and board commands.
 * All state lives in l_info, guarded by l_sem: each public function takes the lock, and the
 * helpers in the unnamed namespace run under it. amCreditInit loads or defaults the config, player
 * data and bookkeeping. Nodes 1 and 2 are accepted only once amCreditSetDistribution has given
 * them codes, and amCreditUpdate is then called per node each tick. Callers drain sounds and
 * events from two rings and poll amCreditIsModified to learn which of config, data and bookkeeping
 * to save.
 */
#include "platform/amCredit.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// Above 0, coins, bonuses, service credits and every event pushed are printed to stderr.
int amCreditDebugLevel = 0;

namespace {

// Each ring leaves one slot empty to tell full from empty, so it holds at most 15 entries; when
// full, new entries are dropped.
constexpr int kRingSize = 16;
// The minimum number of ticks between two coin meter events from UpdateSwitchCoins.
constexpr int kMeterCountdown = 13;
// The number of consecutive ticks a service switch must be held before it gives a credit.
constexpr int kServiceHoldTicks = 7;

struct AM_CREDIT_COIN_STATE {
    Uint16 Previous[4];
    int MeterCountdown;
    Uint32 PreviousSwitches;
    int ServiceHold[4];
    int PendingPulses[4];
};

struct AM_CREDIT_INFO {
    AM_CREDIT_CONFIG Config;
    AM_CREDIT_DATA Data;
    AM_CREDIT_BOOKKEEPING Bookkeeping;
    // Indexed 0 for config, 1 for player data and 2 for bookkeeping. Entries are set on change and
    // cleared by amCreditIsModified.
    bool Modified[3];
    int DistributionCount;
    // Per node. A code of 0 makes amCreditUpdate skip the node. Otherwise SlotPlayer reads the
    // high nibble to decide how slots map to players.
    Uint8 Code[3];
    AM_CREDIT_COIN_STATE Coin[3];
    Uint8 Sound[kRingSize];
    int SoundRead, SoundWrite;
    AM_CREDIT_EVENT Event[kRingSize];
    int EventRead, EventWrite;
};

AM_CREDIT_INFO l_info;
std::mutex l_sem;
// amCreditGetEvent returns a pointer to this single copy, and the next call overwrites it.
// l_creditString is reused the same way.
AM_CREDIT_EVENT l_eventCopy;
char l_creditString[16];

// Used when amCreditInit gets no config or one that fails ConfigValid.
const AM_CREDIT_CONFIG kDefaultConfig = {
    99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};

bool InRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

bool ConfigValid(const AM_CREDIT_CONFIG& c)
{
    // A BonusAdder of 0 turns the bonus off; otherwise it must be 2 to 9. Every Cost entry must be
    // 1 to 9.
    bool ok = InRange(c.MaxCredit, 9, 99) && InRange(c.MaxService, 1, 99) &&
              InRange(c.Players, 1, 4) && c.ChuteType <= 1 && c.ServiceType <= 1 &&
              c.Preset <= 1 && c.Operation <= 1 && InRange(c.CoinRate[0], 1, 9) &&
              InRange(c.CoinRate[1], 1, 9) && (c.BonusAdder == 0 || InRange(c.BonusAdder, 2, 9)) &&
              InRange(c.CreditRate, 1, 9);
    for (Uint8 cost : c.Cost) {
        ok = ok && InRange(cost, 1, 9);
    }
    return ok;
}

bool FreePlay()
{
    return l_info.Config.Operation == AM_CREDIT_OPERATION_FREEPLAY;
}

bool SinglePool()
{
    return l_info.Config.ChuteType == AM_CREDIT_CHUTETYPE_COMMON;
}

void PushSound(Uint8 sound)
{
    int next = (l_info.SoundWrite + 1) % kRingSize;
    if (next == l_info.SoundRead) {
        return;  // full: the sound is lost
    }
    l_info.Sound[l_info.SoundWrite] = sound;
    l_info.SoundWrite = next;
}

void PushEvent(Uint32 command, Uint32 d0, Uint32 d1, Uint32 d2)
{
    if (amCreditDebugLevel > 0) {
        std::fprintf(stderr, "%s:%s: %d - 0x%X 0x%X 0x%X\n", "am_credit", "amCreditSetEvent",
                     int(command), d0, d1, d2);
    }
    // The event is printed before the full check, so a printed event may still be dropped.
    int next = (l_info.EventWrite + 1) % kRingSize;
    if (next == l_info.EventRead) {
        return;
    }
    l_info.Event[l_info.EventWrite] = {command, {d0, d1, d2}};
    l_info.EventWrite = next;
}

int SlotPlayer(int node, int slot)
{
    if (SinglePool()) {
        return 0;
    }
    // A node above 2 uses node 1's code. A high nibble of 1 sends every slot to the player in the
    // low nibble, and 2 adds the slot. For example, code 0x21 with slot 2 gives player 3; if
    // Players is 2, that is out of range and becomes player 0.
    Uint8 code = l_info.Code[node <= 2 ? node : 1];
    int player;
    if ((code & 0xF0) == 0x10) {
        player = code & 0x0F;
    } else if ((code & 0xF0) == 0x20) {
        player = (code & 0x0F) + slot;
    } else {
        return 0;
    }
    return player < l_info.Config.Players ? player : 0;
}

int SlotCoinRate(int slot)
{
    const AM_CREDIT_CONFIG& c = l_info.Config;
    // Individual chutes use CoinRate[0] for every slot; otherwise even slots use CoinRate[0] and
    // odd slots CoinRate[1].
    return c.ChuteType == AM_CREDIT_CHUTETYPE_INDIVIDUAL ? c.CoinRate[0] : c.CoinRate[slot & 1];
}

// Gives credit to one player, capped; counts held in wider integers so an
// 8-bit credit never wraps to a smaller one.
int GiveCredit(AM_CREDIT_PLAYER& p, int n)
{
    int before = p.Credit;
    int credit = before + n;
    // For example, with MaxCredit 99, Credit 98 and n 5: credit is capped at 99, Remain is
    // cleared, and 1 is returned.
    if (credit >= l_info.Config.MaxCredit) {
        credit = l_info.Config.MaxCredit;
        p.Remain = 0;
    }
    p.Credit = Uint8(credit);
    return credit - before;
}

// Coin units for a player; the credits actually gained.
int AddCoins(int player, int units)
{
    if (FreePlay()) {
        return 0;
    }
    const AM_CREDIT_CONFIG& c = l_info.Config;
    AM_CREDIT_PLAYER& p = l_info.Data.Player[player];
    int bonus = 0;
    if (c.BonusAdder != 0) {
        // Each BonusAdder units in a row earn one bonus unit. For example, BonusAdder 3,
        // CoinsInRow 2 and units 4 give t 6, bonus 2 and CoinsInRow 0.
        int t = p.CoinsInRow + units;
        p.CoinsInRow = Uint8(t % c.BonusAdder);
        bonus = t / c.BonusAdder;
        if (bonus > 0 && amCreditDebugLevel > 0) {
            std::fprintf(stderr, "Bonus %d coin(s).\n", bonus);
        }
    }
    // For example, CreditRate 2, Remain 1 and one unit with no bonus give total 2, added 1 and
    // Remain 0.
    int total = units + bonus + p.Remain;
    int added = total / c.CreditRate;
    // Taken before GiveCredit, so a coin that reaches the cap still sounds, while coins at the cap
    // stay silent.
    bool below = p.Credit < c.MaxCredit;
    p.Remain = Uint8(total % c.CreditRate);
    int gained = GiveCredit(p, added);

    bool common_service = c.ChuteType == AM_CREDIT_CHUTETYPE_INDIVIDUAL &&
                          c.ServiceType == AM_CREDIT_SERVICETYPE_COMMON;
    // A coin ends the service run, so MaxService limits services between coins. Common service on
    // individual chutes counts its run on player 0.
    l_info.Data.Player[common_service ? 0 : player].ServicesInRow = 0;
    l_info.Modified[1] = true;

    if (below) {
        if (added != 0) {
            PushSound(AM_CREDIT_SOUND_CREDIT);
        } else if (units != 0) {
            PushSound(AM_CREDIT_SOUND_COIN);
        }
    }
    return gained;
}

void BookCoins(int chute, int coins, int credits)
{
    AM_CREDIT_BOOKKEEPING& b = l_info.Bookkeeping;
    // Node 2's slots 2 and 3 would land past the four chutes: they count in
    // the totals only.
    if (chute < 4) {
        b.CoinChute[chute] += Uint32(coins);
    }
    b.TotalCoin += Uint32(coins);
    b.CoinCredit += Uint32(credits);
    b.TotalCredit += Uint32(credits);
    l_info.Modified[2] = true;
}

void InsertCoins(int node, int slot, int coins, int chute)
{
    if (amCreditDebugLevel > 0) {
        std::fprintf(stderr, "Inserted %d coin(s).\n", coins);
    }
    // Coins times the slot's coin rate give the coin units AddCoins converts.
    int credits = AddCoins(SlotPlayer(node, slot), coins * SlotCoinRate(slot));
    BookCoins(chute, coins, credits);
}

void AddService(int player, int n)
{
    if (FreePlay()) {
        return;
    }
    const AM_CREDIT_CONFIG& c = l_info.Config;
    int gained = 0;
    // Common service gives n to every player below the cap. It counts once against player 0's run,
    // and only if someone gained.
    if (c.ChuteType == AM_CREDIT_CHUTETYPE_INDIVIDUAL &&
        c.ServiceType == AM_CREDIT_SERVICETYPE_COMMON) {
        AM_CREDIT_PLAYER& first = l_info.Data.Player[0];
        if (first.ServicesInRow < c.MaxService) {
            for (int i = 0; i < c.Players; ++i) {
                AM_CREDIT_PLAYER& p = l_info.Data.Player[i];
                if (p.Credit < c.MaxCredit) {
                    gained += GiveCredit(p, n);
                }
            }
            if (gained > 0) {
                ++first.ServicesInRow;
            }
        }
    } else {
        AM_CREDIT_PLAYER& p = l_info.Data.Player[player];
        if (p.ServicesInRow < c.MaxService && p.Credit < c.MaxCredit) {
            gained = GiveCredit(p, n);
            ++p.ServicesInRow;
        }
    }
    l_info.Modified[1] = true;
    if (gained > 0) {
        if (amCreditDebugLevel > 0) {
            std::fprintf(stderr, "Service %d credit(s).\n", gained);
        }
        PushSound(AM_CREDIT_SOUND_CREDIT);
        l_info.Bookkeeping.ServiceCredit += Uint32(gained);
        l_info.Bookkeeping.TotalCredit += Uint32(gained);
        l_info.Modified[2] = true;
    }
}

void UpdateCounters(int node, int slot_count, const Uint16* values)
{
    // Only the low 8 bits count coins, and the difference is taken modulo 256. For example, old
    // 0x00FE and now 0x0001 give delta 3. amCreditInit sets Previous to 0x8000, so a node's first
    // reading only resynchronises.
    AM_CREDIT_COIN_STATE& st = l_info.Coin[node];
    int slots = slot_count < 4 ? slot_count : 4;
    for (int s = 0; s < slots; ++s) {
        Uint16 now = values[s];
        Uint16 old = st.Previous[s];
        // A value with condition bits (or after one) only resynchronises.
        if (((now | old) & 0xC000) == 0) {
            int delta = (now - old) & 0xFF;
            if (delta > 0) {
                // Node 1's slots land on chutes 0 to 3, and node 2's slot s on chute s + 2.
                InsertCoins(node, s, delta, node == 1 ? s : s + 2);
                if ((now & 0xFF) == 0) {
                    // Bring the board's counter back below 256.
                    PushEvent(AM_CREDIT_EVENT_COMMAND_COIN_DECREMENT, Uint32(node), Uint32(s + 1),
                              now & 0xFF00u);
                }
            }
        }
        st.Previous[s] = now;
    }
}

void UpdateSwitchCoins(Uint32 switches)
{
    AM_CREDIT_COIN_STATE& st = l_info.Coin[0];
    for (int s = 0; s < 4; ++s) {
        Uint32 bit = 1u << s;
        // A coin is counted when a switch bit goes from set to clear against the bits
        // amCreditUpdate stored last tick. Each coin also owes one meter pulse.
        if ((st.PreviousSwitches & bit) && !(switches & bit)) {
            InsertCoins(0, s, 1, s);
            ++st.PendingPulses[s];
        }
    }
    if (st.MeterCountdown > 0) {
        --st.MeterCountdown;
    }
    // A meter event takes one pulse from each slot that has any and sends their bits as a mask.
    // The countdown restarts only when a mask is sent, so the first coin after an idle spell is
    // metered on the tick it arrives.
    if (st.MeterCountdown == 0) {
        Uint32 mask = 0;
        for (int s = 0; s < 4; ++s) {
            if (st.PendingPulses[s] > 0) {
                --st.PendingPulses[s];
                mask |= 1u << s;
            }
        }
        if (mask != 0) {
            PushEvent(AM_CREDIT_EVENT_COMMAND_COIN_METER, mask, 0, 0);
            st.MeterCountdown = kMeterCountdown;
        }
    }
}

void UpdateService(int node, Uint32 switches)
{
    AM_CREDIT_COIN_STATE& st = l_info.Coin[node];
    for (int i = 0; i < 4; ++i) {
        // Bits 4 to 7 are service switches for slots 0 to 3. The count stops at kServiceHoldTicks
        // + 1, so a held switch credits once, on the tick it reaches kServiceHoldTicks; releasing
        // it resets the count.
        if (switches & (1u << (i + 4))) {
            if (st.ServiceHold[i] <= kServiceHoldTicks) {  // held on: one credit per press
                ++st.ServiceHold[i];
            }
            if (st.ServiceHold[i] == kServiceHoldTicks) {
                AddService(SlotPlayer(node, i), 1);
            }
        } else {
            st.ServiceHold[i] = 0;
        }
    }
}

AM_CREDIT_PLAYER* StatusPlayer(int player, int cost_type)
{
    // A common chute maps every player to 0 before the range check. cost_type indexes the eight
    // Cost entries.
    if (SinglePool()) {
        player = 0;
    }
    if (player < 0 || player >= l_info.Config.Players || cost_type < 0 || cost_type > 7) {
        return nullptr;
    }
    return &l_info.Data.Player[player];
}

// Returns 2 when there is enough credit for the cost or play is free, 1 when there is some credit
// or a partial credit, and 0 otherwise.
int Status(const AM_CREDIT_PLAYER& p, int cost_type)
{
    if (FreePlay()) {
        return 2;
    }
    if (p.Credit >= l_info.Config.Cost[cost_type]) {
        return 2;
    }
    return (p.Credit != 0 || p.Remain != 0) ? 1 : 0;
}

}  // namespace

void amCreditInit(const AM_CREDIT_CONFIG* config, const AM_CREDIT_DATA* data,
                  const AM_CREDIT_BOOKKEEPING* bookkeeping)
{
    std::lock_guard<std::mutex> lock(l_sem);
    // After clearing, every node gets code 0x20 and counter readings of 0x8000. The condition bit
    // in 0x8000 makes the first counter reading resynchronise rather than count coins.
    std::memset(&l_info, 0, sizeof(l_info));
    for (int n = 0; n < 3; ++n) {
        l_info.Code[n] = 0x20;
        l_info.Coin[n].MeterCountdown = kMeterCountdown;
        for (Uint16& v : l_info.Coin[n].Previous) {
            v = 0x8000;
        }
    }

    bool valid = config != nullptr && ConfigValid(*config);
    l_info.Config = valid ? *config : kDefaultConfig;
    if (!valid) {
        l_info.Modified[0] = true;
    }
    const AM_CREDIT_CONFIG& c = l_info.Config;

    if (data != nullptr) {
        // Only Players entries are copied. An invalid config then wipes the copied data anyway.
        std::memcpy(&l_info.Data, data, sizeof(AM_CREDIT_PLAYER) * c.Players);
    }
    if (!valid) {
        std::memset(&l_info.Data, 0, sizeof(l_info.Data));
        for (AM_CREDIT_PLAYER& p : l_info.Data.Player) {
            p.Base = c.CreditRate;
        }
        l_info.Modified[1] = true;
    } else {
        // Credits are clamped to the cap and partial counts are cleared. Data is marked modified
        // only if a player's bytes actually changed.
        for (int i = 0; i < c.Players; ++i) {
            AM_CREDIT_PLAYER& p = l_info.Data.Player[i];
            AM_CREDIT_PLAYER was = p;
            if (p.Credit > c.MaxCredit) {
                p.Credit = c.MaxCredit;
            }
            p.Remain = 0;
            p.CoinsInRow = 0;
            p.ServicesInRow = 0;
            p.Base = c.CreditRate;
            if (std::memcmp(&was, &p, sizeof(p)) != 0) {
                l_info.Modified[1] = true;
            }
        }
    }

    // Missing bookkeeping stays zeroed and is marked for saving.
    if (bookkeeping != nullptr) {
        l_info.Bookkeeping = *bookkeeping;
    } else {
        l_info.Modified[2] = true;
    }
}

void amCreditExit()
{
    std::lock_guard<std::mutex> lock(l_sem);
    std::memset(&l_info, 0, sizeof(l_info));
}

void amCreditSetDistribution(Uint8 code1, Uint8 code2)
{
    std::lock_guard<std::mutex> lock(l_sem);
    // A zero code1 leaves DistributionCount at 0, so amCreditUpdate rejects nodes 1 and 2 whatever
    // codes they hold.
    l_info.DistributionCount = 0;
    l_info.Code[0] = 0x20;
    if (code1 != 0) {
        l_info.DistributionCount = 1;
        l_info.Code[1] = code1;
        if (code2 != 0) {
            l_info.DistributionCount = 2;
            l_info.Code[2] = code2;
        }
    }
}

Bool amCreditIsModified(int which)
{
    // Read-and-clear. An out-of-range index returns 0 without taking the lock.
    if (which < 0 || which > 2) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(l_sem);
    bool was = l_info.Modified[which];
    l_info.Modified[which] = false;
    return was;
}

int amCreditUpdate(AM_CREDIT_NODE node, int slot_count, const Uint16* slot_values, Uint32 switches)
{
    std::lock_guard<std::mutex> lock(l_sem);
    // Nodes above DistributionCount are rejected, as are counter nodes given no readings.
    if (node < 0 || node > l_info.DistributionCount || (node > 0 && slot_values == nullptr)) {
        return -1;
    }
    if (l_info.Code[node] != 0) {
        if (node == 0) {
            UpdateSwitchCoins(switches);
        } else {
            UpdateCounters(node, slot_count, slot_values);
        }
        UpdateService(node, switches);
    }
    // Stored even for a skipped node, so enabling that node later does not see a stale switch
    // edge.
    l_info.Coin[node].PreviousSwitches = switches;
    return 0;
}

int amCreditGetStatus(int player, int cost_type)
{
    std::lock_guard<std::mutex> lock(l_sem);
    const AM_CREDIT_PLAYER* p = StatusPlayer(player, cost_type);
    return p != nullptr ? Status(*p, cost_type) : 0;
}

int amCreditIsEnough(int player, int cost_type)
{
    std::lock_guard<std::mutex> lock(l_sem);
    AM_CREDIT_PLAYER* p = StatusPlayer(player, cost_type);
    if (p == nullptr || Status(*p, cost_type) != 2) {
        return 0;
    }
    // The cost is taken only when Status reports enough; in free play, 1 is returned with nothing
    // deducted.
    if (!FreePlay()) {
        p->Credit = Uint8(p->Credit - l_info.Config.Cost[cost_type]);
        p->CoinsInRow = 0;
        l_info.Modified[1] = true;
    }
    return 1;
}

int amCreditGetSound()
{
    std::lock_guard<std::mutex> lock(l_sem);
    if (l_info.SoundRead == l_info.SoundWrite) {
        return AM_CREDIT_SOUND_NONE;
    }
    int sound = l_info.Sound[l_info.SoundRead];
    l_info.SoundRead = (l_info.SoundRead + 1) % kRingSize;
    return sound;
}

const AM_CREDIT_EVENT* amCreditGetEvent()
{
    std::lock_guard<std::mutex> lock(l_sem);
    if (l_info.EventRead == l_info.EventWrite) {
        return nullptr;
    }
    l_eventCopy = l_info.Event[l_info.EventRead];
    l_info.EventRead = (l_info.EventRead + 1) % kRingSize;
    return &l_eventCopy;
}

const char* amCreditGetCreditString(int player)
{
    std::lock_guard<std::mutex> lock(l_sem);
    if (FreePlay()) {
        return nullptr;
    }
    const AM_CREDIT_PLAYER* p = StatusPlayer(player, 0);
    if (p == nullptr) {
        return nullptr;
    }
    l_creditString[0] = '\0';
    size_t len = 0;
    // With Base 1 or less only the credit shows, as "5 ". Otherwise Credit 2 with Remain 1 and
    // Base 3 gives "2 1/3", Credit 2 with Remain 0 gives "2 ", and Credit 0 gives "0/3" or "1/3".
    if (p->Base <= 1) {
        std::snprintf(l_creditString, sizeof(l_creditString), "%d ", p->Credit);
        return l_creditString;
    }
    if (p->Credit != 0) {
        std::snprintf(l_creditString, sizeof(l_creditString), "%d ", p->Credit);
        len = std::strlen(l_creditString);
    }
    if (!(p->Credit != 0 && p->Remain == 0)) {
        std::snprintf(l_creditString + len, sizeof(l_creditString) - len, "%d/%d", p->Remain,
                      p->Base);
    }
    return l_creditString;
}

int amCreditLoadData(AM_CREDIT_DATA* out)
{
    if (out == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(l_sem);
    // Copies only Players entries, the same count amCreditInit reads.
    std::memcpy(out, &l_info.Data, sizeof(AM_CREDIT_PLAYER) * l_info.Config.Players);
    return 0;
}

int amCreditLoadBookkeeping(AM_CREDIT_BOOKKEEPING* out)
{
    if (out == nullptr) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(l_sem);
    *out = l_info.Bookkeeping;
    return 0;
}
