/*
 * Drives the credit library through scenario tables and focused tests. Each scenario starts from
 * BaseConfig and lets its lambda change some fields. It then calls amCreditInit and
 * amCreditSetDistribution and runs steps whose actions are closures built by Counter, Service,
 * Deduct and Status. After every step the loop reads the stored player data, the player's credit
 * string and the queued sounds, and compares them with the step. The other tests cover bookkeeping
 * totals, counter events, the fifteen-entry limit of the event and sound queues, repair of stored
 * data at start, and coins read from switch bits with their meter pulses.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/amCredit.h"
#include "support/test_support.h"

namespace {

// Gives every scenario the same baseline: two players, a credit cap of 99, a service cap of 9, one
// coin unit per credit and cost 1 in every entry of Cost. Scenarios change only the fields they
// test.
AM_CREDIT_CONFIG BaseConfig()
{
    // Zero-initialising first means scenarios that never touch BonusAdder or Operation get them as
    // zero.
    AM_CREDIT_CONFIG c = {};
    c.MaxCredit = 99;
    c.MaxService = 9;
    c.Players = 2;
    c.ChuteType = 0;
    c.ServiceType = 1;
    c.Preset = 1;
    c.CoinRate[0] = c.CoinRate[1] = 1;
    c.CreditRate = 1;
    for (Uint8& cost : c.Cost) {
        cost = 1;
    }
    return c;
}

// Pops sounds until amCreditGetSound returns 0, keeping them in the order returned. It also leaves
// the queue empty for the next check.
std::vector<int> DrainSounds()
{
    std::vector<int> r;
    for (int s = amCreditGetSound(); s != 0; s = amCreditGetSound()) {
        r.push_back(s);
    }
    return r;
}

// The values vector is captured by copy, so data() still points at live storage when the step runs
// long after Counter returned. The service bits passed are 0.
std::function<void()> Counter(int node, std::vector<Uint16> values)
{
    return [=] { EXPECT_EQ(0, amCreditUpdate(node, int(values.size()), values.data(), 0)); };
}

// The service bits held for some updates of node 1, then released.
std::function<void()> Service(Uint32 bits, int updates)
{
    return [=] {
        // 0x8000 is a reading the condition-bits scenario shows never counts, so these updates can
        // only add service credit, never coins.
        Uint16 none[2] = {0x8000, 0x8000};
        for (int i = 0; i < updates; ++i) {
            amCreditUpdate(1, 2, none, bits);
        }
        // In the service scenario a hold of 6 updates gives nothing, while 7 or 10 updates give
        // exactly one credit. So only the hold reaching 7 matters, and the release ends it.
        amCreditUpdate(1, 2, none, 0);
    };
}

// The cost argument picks an entry of Cost: with Cost[0] = 2, a Deduct(0, 0, 1) at credit 2 leaves
// 0. A return of 0 leaves the credit as it was.
std::function<void()> Deduct(int player, int cost, int enough)
{
    return [=] { EXPECT_EQ(enough, amCreditIsEnough(player, cost)); };
}

// Unlike Deduct, this only reports and never changes the credit: 0 before any coin, 1 when short
// and 2 when enough.
std::function<void()> Status(int player, int cost, int status)
{
    return [=] { EXPECT_EQ(status, amCreditGetStatus(player, cost)); };
}

// The loop compares this pointer, not its characters, so only steps holding kAny itself skip the
// text check.
constexpr const char* kAny = "(any)";

// One action plus what must hold after it for the given player: the credit, the credit string and
// the exact list of sounds queued by that action.
struct Step {
    std::function<void()> act;
    int player;
    int credit;
    const char* text;  // nullptr: no text (free play)
    std::vector<int> sounds;
};

struct Scenario {
    const char* what;
    std::function<void(AM_CREDIT_CONFIG&)> config;
    Uint8 code1, code2;
    std::vector<Step> steps;
};

}  // namespace

TEST(PlatformCredit, CreditRules)
{
    const Scenario scenarios[] = {
        {"counter deltas count modulo 256; the first reading only resynchronises",
         [](AM_CREDIT_CONFIG&) {}, 0x20, 0,
         {{Counter(1, {0x00FE}), 0, 0, "0 ", {}},
          {Counter(1, {0x0101}), 0, 3, "3 ", {2}},
          {Counter(1, {0x0101}), 0, 3, "3 ", {}}}},
        {"readings with condition bits never count",
         [](AM_CREDIT_CONFIG&) {}, 0x20, 0,
         {{Counter(1, {0x0003}), 0, 0, "0 ", {}},
          {Counter(1, {0x8000}), 0, 0, "0 ", {}},
          {Counter(1, {0x4009}), 0, 0, "0 ", {}},
          {Counter(1, {0x0005}), 0, 0, "0 ", {}},
          {Counter(1, {0x0006}), 0, 1, "1 ", {2}}}},
        {"coin rates per slot",
         [](AM_CREDIT_CONFIG& c) { c.CoinRate[1] = 3; }, 0x20, 0,
         {{Counter(1, {0, 0}), 0, 0, kAny, {}},
          {Counter(1, {1, 0}), 0, 1, kAny, {2}},
          {Counter(1, {1, 1}), 0, 4, kAny, {2}}}},
        {"credit rate 2: a coin is half a credit",
         [](AM_CREDIT_CONFIG& c) { c.CreditRate = 2; }, 0x20, 0,
         {{Counter(1, {0}), 0, 0, "0/2", {}},
          {Counter(1, {1}), 0, 0, "1/2", {1}},
          {Counter(1, {2}), 0, 1, "1 ", {2}},
          {Counter(1, {3}), 0, 1, "1 1/2", {1}},
          {Counter(1, {6}), 0, 3, "3 ", {2}}}},
        {"bonus: every third coin unit adds one; a deduction restarts the count",
         [](AM_CREDIT_CONFIG& c) { c.BonusAdder = 3; }, 0x20, 0,
         {{Counter(1, {0}), 0, 0, kAny, {}},
          {Counter(1, {3}), 0, 4, "4 ", {2}},
          {Counter(1, {5}), 0, 6, "6 ", {2}},
          {Deduct(0, 0, 1), 0, 5, "5 ", {}},
          {Counter(1, {6}), 0, 6, "6 ", {2}},
          {Counter(1, {8}), 0, 9, "9 ", {2}}}},
        {"MaxCredit 9 (region 0) caps and silences",
         [](AM_CREDIT_CONFIG& c) {
             // With CoinRate[0] at 2, four units give 8 credits and a fifth would give 10, which
             // is held at 9 with its sound. A sixth unit adds nothing and queues no sound.
             c.MaxCredit = 9;
             c.CoinRate[0] = 2;
         },
         0x20, 0,
         {{Counter(1, {0}), 0, 0, kAny, {}},
          {Counter(1, {4}), 0, 8, "8 ", {2}},
          {Counter(1, {5}), 0, 9, "9 ", {2}},
          {Counter(1, {6}), 0, 9, "9 ", {}}}},
        {"MaxCredit 24 (regions 1 and 2); a flood of coins never wraps the credit",
         [](AM_CREDIT_CONFIG& c) {
             // A jump of 255 units at 9 credits each would be far past 24, yet the credit stops at
             // 24. After a deduction to 23, another 255 units (0x00FF to 0x01FE) again land on 24
             // instead of wrapping.
             c.MaxCredit = 24;
             c.CoinRate[0] = 9;
         },
         0x20, 0,
         {{Counter(1, {0x0000}), 0, 0, kAny, {}},
          {Counter(1, {0x00FF}), 0, 24, "24 ", {2}},
          {Deduct(0, 0, 1), 0, 23, "23 ", {}},
          {Counter(1, {0x01FE}), 0, 24, "24 ", {2}}}},
        {"service held 7 updates gives one credit, up to MaxService in a row",
         [](AM_CREDIT_CONFIG& c) { c.MaxService = 2; }, 0x20, 0,
         {{Service(0x10, 6), 0, 0, kAny, {}},
          {Service(0x10, 10), 0, 1, "1 ", {2}},
          {Service(0x10, 7), 0, 2, "2 ", {2}},
          {Service(0x10, 7), 0, 2, "2 ", {}},
          {Counter(1, {0x0000, 0}), 0, 2, kAny, {}},
          {Counter(1, {0x0001, 0}), 0, 3, kAny, {2}},
          {Service(0x10, 7), 0, 4, "4 ", {2}}}},
        {"cost: not enough credit is status 1; enough is 2 and deducts",
         [](AM_CREDIT_CONFIG& c) { c.Cost[0] = 2; }, 0x20, 0,
         {{Status(0, 0, 0), 0, 0, kAny, {}},
          {Counter(1, {0}), 0, 0, kAny, {}},
          {Counter(1, {1}), 0, 1, kAny, {2}},
          {Status(0, 0, 1), 0, 1, kAny, {}},
          {Deduct(0, 0, 0), 0, 1, kAny, {}},
          {Counter(1, {2}), 0, 2, kAny, {2}},
          {Status(0, 0, 2), 0, 2, kAny, {}},
          {Deduct(0, 0, 1), 0, 0, "0 ", {}},
          {Status(0, 8, 0), 0, 0, kAny, {}}}},
        {"free play: always enough, nothing deducted, no text, coins ignored",
         [](AM_CREDIT_CONFIG& c) { c.Operation = 1; }, 0x20, 0,
         {{Status(0, 0, 2), 0, 0, nullptr, {}},
          {Deduct(0, 0, 1), 0, 0, nullptr, {}},
          {Counter(1, {0}), 0, 0, nullptr, {}},
          {Counter(1, {4}), 0, 0, nullptr, {}}}},
        {"coins to players: each board's coins go to its own player",
         [](AM_CREDIT_CONFIG& c) { c.ChuteType = 1; }, 0x10, 0x11,
         {{Counter(1, {0, 0}), 0, 0, kAny, {}},
          {Counter(2, {0, 0}), 1, 0, kAny, {}},
          {Counter(2, {2, 0}), 1, 2, "2 ", {2}},
          {Counter(1, {0, 1}), 0, 1, "1 ", {2}},
          {Status(1, 0, 2), 1, 2, kAny, {}}}},
        {"shared service: every player gets the credit",
         [](AM_CREDIT_CONFIG& c) {
             // With ServiceType 0, a service from node 1 credits player 1 and player 0 alike, as
             // the two steps check.
             c.ChuteType = 1;
             c.ServiceType = 0;
         },
         0x20, 0,
         {{Service(0x20, 7), 1, 1, "1 ", {2}},
          {Status(0, 0, 2), 0, 1, "1 ", {}}}},
    };

    // Each scenario gets a fresh amCreditInit with no stored data or bookkeeping, so its first
    // steps see zero credit. amCreditExit at the end of the loop body pairs with it.
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        AM_CREDIT_CONFIG config = BaseConfig();
        s.config(config);
        amCreditInit(&config, nullptr, nullptr);
        amCreditSetDistribution(s.code1, s.code2);
        // Discards anything queued before the first step so that step's sound list is exact.
        DrainSounds();
        int n = 0;
        for (const Step& step : s.steps) {
            SCOPED_TRACE("step " + std::to_string(++n));
            step.act();
            AM_CREDIT_DATA data;
            // The credit is read back from a full copy of the player data, so the check sees what
            // the library stored rather than what a call returned.
            ASSERT_EQ(0, amCreditLoadData(&data));
            EXPECT_EQ(step.credit, data.Player[step.player].Credit);
            const char* text = amCreditGetCreditString(step.player);
            // A null expected text needs a null result, as in free play, and kAny skips the check.
            // Otherwise the string must exist and match, e.g. "1 1/2" after three units at credit
            // rate 2.
            if (step.text == nullptr) {
                EXPECT_EQ(nullptr, text);
            } else if (step.text != kAny) {
                ASSERT_NE(nullptr, text);
                EXPECT_STREQ(step.text, text);
            }
            // Comparing whole vectors also fails on an extra sound, such as one for a coin that
            // was capped away.
            EXPECT_EQ(step.sounds, DrainSounds());
        }
        amCreditExit();
    }
}

// Nodes 1 and 2 feed players 0 and 1 at two units per credit, and the first readings only set the
// bases. Node 1 then moves slot 0 by 2 (0xFE to 0x00) and slot 1 by 1, and node 2 moves slot 0 by
// 1. That gives chutes 2, 1, 1, 0 and TotalCoin 4.
TEST(PlatformCredit, BookkeepingAndCounterEvents)
{
    AM_CREDIT_CONFIG config = BaseConfig();
    config.ChuteType = 1;
    config.CreditRate = 2;
    amCreditInit(&config, nullptr, nullptr);
    amCreditSetDistribution(0x10, 0x11);
    Uint16 first[2] = {0x00FE, 0x0010};
    amCreditUpdate(1, 2, first, 0);
    amCreditUpdate(2, 2, first, 0);
    EXPECT_TRUE(amCreditIsModified(2));  // no bookkeeping was given
    // Reading the flag clears it, so the second query is false.
    EXPECT_FALSE(amCreditIsModified(2));

    Uint16 node1[2] = {0x0100, 0x0011};  // slot 1 rolls over to 0x100
    Uint16 node2[2] = {0x00FF, 0x0010};
    amCreditUpdate(1, 2, node1, 0);
    amCreditUpdate(2, 2, node2, 0);
    EXPECT_TRUE(amCreditIsModified(1));
    EXPECT_TRUE(amCreditIsModified(2));

    AM_CREDIT_BOOKKEEPING b;
    ASSERT_EQ(0, amCreditLoadBookkeeping(&b));
    EXPECT_EQ(2u, b.CoinChute[0]);
    EXPECT_EQ(1u, b.CoinChute[1]);
    EXPECT_EQ(1u, b.CoinChute[2]);
    EXPECT_EQ(0u, b.CoinChute[3]);
    EXPECT_EQ(4u, b.TotalCoin);
    EXPECT_EQ(1u, b.CoinCredit);  // player 0: 3 units at rate 2; player 1: half a credit
    EXPECT_EQ(1u, b.TotalCredit);

    const AM_CREDIT_EVENT* e = amCreditGetEvent();
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(1u, e->Command);
    EXPECT_EQ(1u, e->Data[0]);      // node
    EXPECT_EQ(1u, e->Data[1]);      // slot, from 1
    EXPECT_EQ(0x100u, e->Data[2]);  // back below 256
    // Only one reading crossed 256, so exactly one event was queued and the queue is now empty.
    EXPECT_EQ(nullptr, amCreditGetEvent());

    // A board with four slots on node 2: slots 2 and 3 have no chute of
    // their own and count in the totals only.
    Uint16 four[4] = {0x00FF, 0x0010, 0x0000, 0x0000};
    amCreditUpdate(2, 4, four, 0);
    Uint16 fourMore[4] = {0x00FF, 0x0010, 0x0001, 0x0002};
    // Slots 2 and 3 rise by 1 and 2, lifting TotalCoin from 4 to 7. The chute counts stay 2, 1, 1,
    // 0 because slots 0 and 1 did not move.
    amCreditUpdate(2, 4, fourMore, 0);
    ASSERT_EQ(0, amCreditLoadBookkeeping(&b));
    EXPECT_EQ((std::vector<Uint32>{2, 1, 1, 0}),
              std::vector<Uint32>(b.CoinChute, b.CoinChute + 4));
    EXPECT_EQ(7u, b.TotalCoin);

    EXPECT_EQ(-1, amCreditUpdate(3, 2, node1, 0));  // beyond the distribution
    EXPECT_EQ(-1, amCreditUpdate(1, 2, nullptr, 0));
    EXPECT_EQ(-1, amCreditLoadData(nullptr));
    EXPECT_EQ(-1, amCreditLoadBookkeeping(nullptr));
    // An index past the flags reads as 0 instead of failing.
    EXPECT_EQ(0, amCreditIsModified(3));
    amCreditExit();
}

// Each pass reads i<<8, crossing from the previous ..FF and so queuing one event, then
// (i<<8)|0xFF, which counts units without an event. Twenty events are offered and the checks show
// the first fifteen kept, with Data[2] 0x100 up to 0xF00.
TEST(PlatformCredit, RingsHoldFifteen)
{
    AM_CREDIT_CONFIG config = BaseConfig();
    // At rate 9 the ninth single coin makes the first whole credit, which the second half checks
    // at sounds[8].
    config.CreditRate = 9;
    amCreditInit(&config, nullptr, nullptr);
    amCreditSetDistribution(0x20, 0);
    // Each pair of readings ends in a rollover (an event).
    Uint16 v = 0x00FF;
    amCreditUpdate(1, 1, &v, 0);
    for (int i = 1; i <= 20; ++i) {
        v = Uint16(i << 8);
        amCreditUpdate(1, 1, &v, 0);
        v = Uint16((i << 8) | 0xFF);
        amCreditUpdate(1, 1, &v, 0);
    }
    int events = 0;
    for (const AM_CREDIT_EVENT* e = amCreditGetEvent(); e != nullptr; e = amCreditGetEvent()) {
        EXPECT_EQ(Uint32((events + 1) << 8), e->Data[2]);  // the oldest are kept
        ++events;
    }
    EXPECT_EQ(15, events);

    // Twenty single coins, each with its sound.
    amCreditInit(&config, nullptr, nullptr);
    amCreditSetDistribution(0x20, 0);
    // Count 0 only sets the base, then counts 1 to 20 add one unit each, so twenty coins try to
    // queue a sound while the queue keeps fifteen.
    for (Uint16 count = 0; count <= 20; ++count) {
        amCreditUpdate(1, 1, &count, 0);
    }
    std::vector<int> sounds = DrainSounds();
    EXPECT_EQ(15u, sounds.size());
    EXPECT_EQ(2, sounds[8]);  // the ninth coin made the first credit
    amCreditExit();
}

TEST(PlatformCredit, StartRepairsStoredData)
{
    AM_CREDIT_CONFIG config = BaseConfig();
    config.MaxCredit = 24;
    config.CreditRate = 3;
    AM_CREDIT_DATA data = {};
    data.Player[0] = {30, 2, 3, 1, 4};  // too many credits, leftovers of a run
    data.Player[1] = {5, 0, 3, 0, 0};   // fine as it is
    AM_CREDIT_BOOKKEEPING book = {};
    book.TotalCoin = 77;
    amCreditInit(&config, &data, &book);
    EXPECT_FALSE(amCreditIsModified(0));
    EXPECT_TRUE(amCreditIsModified(1));
    EXPECT_FALSE(amCreditIsModified(2));
    AM_CREDIT_DATA now;
    amCreditLoadData(&now);
    EXPECT_EQ(24, now.Player[0].Credit);
    EXPECT_EQ(0, now.Player[0].Remain);
    EXPECT_EQ(0, now.Player[0].ServicesInRow);
    EXPECT_EQ(5, now.Player[1].Credit);
    AM_CREDIT_BOOKKEEPING b;
    amCreditLoadBookkeeping(&b);
    EXPECT_EQ(77u, b.TotalCoin);

    // A configuration out of range gives the defaults, and fresh player data.
    struct Bad {
        const char* what;
        void (*spoil)(AM_CREDIT_CONFIG&);
    } bad[] = {
        {"max credit", [](AM_CREDIT_CONFIG& c) { c.MaxCredit = 8; }},
        {"players", [](AM_CREDIT_CONFIG& c) { c.Players = 5; }},
        {"bonus", [](AM_CREDIT_CONFIG& c) { c.BonusAdder = 1; }},
        {"cost", [](AM_CREDIT_CONFIG& c) { c.Cost[7] = 0; }},
        {"coin rate", [](AM_CREDIT_CONFIG& c) { c.CoinRate[1] = 10; }},
    };
    // Each spoilt config has one field out of range and is started with the same over-full stored
    // data. Every case must flag both entries and give player 0 zero credit and Base 1, not the
    // stored 30.
    for (const Bad& c : bad) {
        AM_CREDIT_CONFIG spoilt = BaseConfig();
        c.spoil(spoilt);
        amCreditInit(&spoilt, &data, &book);
        EXPECT_TRUE(amCreditIsModified(0)) << c.what;
        EXPECT_TRUE(amCreditIsModified(1)) << c.what;
        amCreditLoadData(&now);
        EXPECT_EQ(0, now.Player[0].Credit) << c.what;
        EXPECT_EQ(1, now.Player[0].Base) << c.what;
    }
    // A null config with no stored data starts from the defaults, so player 0 has nothing
    // inserted.
    amCreditInit(nullptr, nullptr, nullptr);
    EXPECT_TRUE(amCreditIsModified(0));
    EXPECT_EQ(0, amCreditGetStatus(0, 0));  // nothing inserted yet
    amCreditExit();
}

// With distribution 0, 0 the coins come from switch bits on node 0, and a coin counts when its bit
// drops. 0x5 then 0x1 drops slot 2, 0x1 to 0 drops slot 0, and 0 to 0x1 to 0 drops slot 0 again,
// which gives three credits.
TEST(PlatformCredit, SwitchCoinsPulseTheMetersInTurn)
{
    AM_CREDIT_CONFIG config = BaseConfig();
    amCreditInit(&config, nullptr, nullptr);
    amCreditSetDistribution(0, 0);
    // Two coins on slot 0 and one on slot 2, counted as the switches open.
    amCreditUpdate(0, 0, nullptr, 0x5);
    amCreditUpdate(0, 0, nullptr, 0x1);
    amCreditUpdate(0, 0, nullptr, 0x0);
    amCreditUpdate(0, 0, nullptr, 0x1);
    amCreditUpdate(0, 0, nullptr, 0x0);
    AM_CREDIT_DATA data;
    amCreditLoadData(&data);
    EXPECT_EQ(3, data.Player[0].Credit);

    std::vector<std::pair<int, Uint32>> pulses;  // update number, slot mask
    // Numbering starts at 6 because five updates came before. Data[0] is the mask of slots pulsed
    // together: slots 0 and 2 at update 13, then slot 0's second coin at 26.
    for (int i = 6; i <= 40; ++i) {
        amCreditUpdate(0, 0, nullptr, 0);
        for (const AM_CREDIT_EVENT* e = amCreditGetEvent(); e != nullptr; e = amCreditGetEvent()) {
            EXPECT_EQ(2u, e->Command);
            pulses.push_back({i, e->Data[0]});
        }
    }
    // One pulse per slot at a time, 13 updates apart.
    EXPECT_EQ((std::vector<std::pair<int, Uint32>>{{13, 0x5}, {26, 0x1}}), pulses);
    amCreditExit();
}
