/*
 * Tests three race console pieces through their animation objects alone. The position display is
 * checked for its change animations, start frames and dropped requests. The jump pop-up is checked
 * for grading, voice, score digits, counters and guide states. The time extend display is checked
 * for added time and lap digits. Each test reads the image in named slots through shown() and the
 * anime's frame. settle() runs 150 updates so that a new position request comes after the previous
 * animation.
 */
#include <algorithm>
#include <vector>

#include "console_fixture.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/console/race_console_position.h"
#include "kelmor/console/race_console_time_extend.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/sq_race_conf.h"
#include "kernel/input_device.h"

namespace {

typedef clRaceConsolePosition P;

class ConsolePosition : public ConsoleTest {
protected:
    static void settle(P& p)
    {
        for (int i = 0; i < 150; ++i) p.update();
    }
};

TEST_F(ConsolePosition, ChangesPlayTheirRangesWithOldAndNewDigits)
{
    struct Case {
        int total, from, to, first_frame;
        std::vector<std::pair<int, int>> slots;  // slot, image shown
    };
    // Each case sets a total, settles on one position, then changes to another. The change must
    // start on its own frame and show the old and new digits in the listed slots. A change to 40
    // with a total of 12 shows the total.
    const Case cases[] = {
        {8, 2, 1, 301, {{58, P::numTbl_Large[2]}, {1152, P::numeralSprite[2]}, {113, P::numeralSprite_Add[2]}}},
        {12, 12, 1, 301, {{58, P::numTbl_Large[2]}, {2583, P::numTbl_Large_Add[2]}}},
        {12, 9, 10, 221, {{58, P::numTbl_Large[9]}, {2622, P::numTbl_Small[1]}, {2679, P::numTbl_Small[0]}, {1152, 1152}}},
        {12, 10, 9, 261, {{2622, P::numTbl_Small[1]}, {2679, P::numTbl_Small[0]}, {58, P::numTbl_Large[9]}}},
        {12, 6, 3, 541, {{58, P::numTbl_Large[6]}, {928, P::numTbl_Large[3]}, {1152, P::numeralSprite[3]}}},
        {12, 3, 6, 581, {{58, P::numTbl_Large[3]}, {928, P::numTbl_Large[6]}, {1152, P::numeralSprite[6]}}},
        {12, 11, 12, 181, {{2622, P::numTbl_Small[1]}, {2679, P::numTbl_Small[2]}, {1771, P::numTbl_Small[1]}}},
        {12, 12, 11, 141, {{2679, P::numTbl_Small[2]}, {1771, P::numTbl_Small[1]}}},
        {12, 11, 40, 181, {{2679, P::numTbl_Small[2]}}},  // above the total: the total
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        P p(nullptr);
        p.setTotalCarPosition(c.total);
        settle(p);
        p.setCarPosition(c.from);
        settle(p);
        p.setCarPosition(c.to);
        EXPECT_EQ(p.anim().anime().getFrame(), c.first_frame);
        for (auto [slot, image] : c.slots) {
            EXPECT_EQ(shown(p.anim(), slot), image) << slot;
        }
        EXPECT_EQ(p.getNowPosition(), c.to);
    }
}

TEST_F(ConsolePosition, TotalsStartAndBusyDisplaysDropPositions)
{
    P eight(nullptr);
    eight.setCarPosition(3);  // before the total: ignored
    // The position reads 99 until a total has been set; a setCarPosition before that leaves it
    // there.
    EXPECT_EQ(eight.getNowPosition(), 99);
    eight.setTotalCarPosition(8);
    EXPECT_EQ(eight.anim().anime().getFrame(), 401);
    EXPECT_EQ(shown(eight.anim(), 1605), P::numTbl_Small[8]);
    EXPECT_EQ(shown(eight.anim(), 2088), 1);
    eight.update();
    eight.setCarPosition(3);  // the start animation plays: dropped
    EXPECT_EQ(eight.getNowPosition(), 8);

    P twelve(nullptr);
    twelve.setTotalCarPosition(12);
    // A total of 8 starts its animation at frame 401, a total of 12 at frame 1, each showing its
    // total in slots 1605 and 2088.
    EXPECT_EQ(twelve.anim().anime().getFrame(), 1);
    EXPECT_EQ(shown(twelve.anim(), 1605), P::numTbl_Small[1]);
    EXPECT_EQ(shown(twelve.anim(), 2088), P::numTbl_Small[2]);
    settle(twelve);
    twelve.setCarPosition(2);
    twelve.update();
    twelve.setCarPosition(1);  // the change plays: dropped, not queued
    EXPECT_EQ(twelve.getNowPosition(), 2);
    settle(twelve);
    twelve.setCarPosition(1);
    for (int i = 0; i < 35; ++i) twelve.update();
    EXPECT_EQ(twelve.anim().anime().getAnm(), ANM_FLOOP) << "first place loops";
    EXPECT_GE(twelve.anim().anime().getDrawFrame(), 341);
    settle(twelve);
    twelve.setCarPosition(-5);  // below 0 is taken as 0
    EXPECT_EQ(twelve.getNowPosition(), 0);
    settle(twelve);
    twelve.setCarPosition(3);
    // After -5 has been taken as 0, the next change shows 0 as the old large digit.
    EXPECT_EQ(shown(twelve.anim(), 58), P::numTbl_Large[0]);
}

TEST_F(ConsolePosition, ChineseWritesThePrefixInsteadOfTheSuffixGlow)
{
    useLanguage(nsKelmorGameDef::LANGUAGE_MODE_CN);
    const long before = referenceTotal();
    {
        P p(nullptr);
        EXPECT_TRUE(p.isChina());
        p.setTotalCarPosition(8);
        settle(p);
        p.setCarPosition(2);
        EXPECT_EQ(shown(p.anim(), 2390), P::numeralSprite_CN_dai[2]);
        EXPECT_EQ(shown(p.anim(), 113), 0);
    }
    // The display must release every reference it took, so the total after its destruction equals
    // the total before it was built.
    EXPECT_EQ(referenceTotal(), before);
}

class ConsoleJumpPop : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        startRace(nsKelmorGameDef::GAME_MODE_SINGLE);
    }
    void jump(clRaceConsoleJumpPop& j, emSpecialJumpStatus hend)
    {
        // One jump as the console sees it: NOW for one update, then the landing status for one
        // update, then NOTHING so the next jump starts from rest.
        rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NOW);
        j.update();
        rule().setSpecialJumpStatus(own(), hend);
        j.update();
        rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NOTHING);
    }
    std::vector<int> score(const clRaceConsoleJumpPop& j)
    {
        std::vector<int> out;
        // Each of three digit slots reads -1 where it shows image 1, its digit where it matches
        // image_id_change_num, and -2 otherwise.
        for (int slot : {784, 476, 2493}) {
            int v = shown(j.score(), slot);
            int d = v == 1 ? -1 : -2;
            for (int k = 0; k < 10; ++k) {
                if (v == clRaceConsoleJumpPop::image_id_change_num[k]) d = k;
            }
            out.push_back(d);
        }
        return out;
    }
    clSqRaceConf& conf() { return *clRaceService::getInstance().m_race_conf; }
};

TEST_F(ConsoleJumpPop, LandingsAreGradedVoicedScoredAndCounted)
{
    struct Case {
        emSpecialJumpStatus status;
        int voice, first_frame;
        float boost;
        std::vector<int> score;
    };
    // The score is the boost times 100, left-aligned and held to 999: 0.05 gives 5, 0.15 gives 15,
    // 1.0 gives 100 and 1e9 gives 999.
    const Case cases[] = {
        {SPECIAL_JUMP_STATUS_SUCCESS_LV1, 161, 221, 0.05f, {5, -1, -1}},
        {SPECIAL_JUMP_STATUS_SUCCESS_LV2, 162, 111, 0.15f, {1, 5, -1}},
        {SPECIAL_JUMP_STATUS_SUCCESS_LV3, 164, 326, 1.0f, {1, 0, 0}},
        {SPECIAL_JUMP_STATUS_SUCCESS_LV4, 163, 1, 1e9f, {9, 9, 9}},
    };
    clRaceConsoleJumpPop j(nullptr, own());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // All four landing boosts are set alike, so whichever level is graded uses the case's
        // value.
        conf().m_game_rule_landing_1_boost = conf().m_game_rule_landing_2_boost = c.boost;
        conf().m_game_rule_landing_3_boost = conf().m_game_rule_landing_4_boost = c.boost;
        sound().callRecord().m_voices.clear();
        jump(j, c.status);
        EXPECT_EQ(sound().callRecord().m_voices, std::vector<int>{c.voice});
        EXPECT_EQ(j.result().anime().getDrawFrame(), c.first_frame);
        EXPECT_EQ(score(j), c.score);
        EXPECT_TRUE(j.isSuccessLanding());
    }
    // After one landing of each level, good and amazing each count one, and history entry 2 holds
    // 3 for the third, LV3, landing.
    EXPECT_EQ(j.getLandstatus().good, 1);
    EXPECT_EQ(j.getLandstatus().amazing, 1);
    EXPECT_EQ(j.getLandHistory().getNum(), 4);
    EXPECT_EQ(j.getLandHistory().getHistory(2), 3);
    EXPECT_TRUE(j.getLandHistory().getIsLeftPlayer(0));
    EXPECT_EQ(sound().callRecord().m_jump_shout, 4) << "a shout at every jump start";
    // A crash is neither graded nor counted.
    sound().callRecord().m_voices.clear();
    jump(j, SPECIAL_JUMP_STATUS_CRASH);
    EXPECT_TRUE(sound().callRecord().m_voices.empty());
    EXPECT_EQ(j.getLandHistory().getNum(), 4);
    // The history keeps 32 landings; the counters go on.
    for (int i = 0; i < 40; ++i) jump(j, SPECIAL_JUMP_STATUS_SUCCESS_LV1);
    EXPECT_EQ(j.getLandHistory().getNum(), 32);
    EXPECT_EQ(j.getLandstatus().good, 41);
}

TEST_F(ConsoleJumpPop, BadLandingsBringTheGuideOnTheNextJump)
{
    clInputDevice::create();
    struct Pedal : public clInputInterface {
        float getAnalogR() const override { return accel; }
        float accel = 1.0f;
    };
    // Device 0 is deleted and replaced by the pedal, so the accelerator reads whatever the test
    // sets in accel.
    Pedal* pedal = new Pedal();
    delete clInputDevice::getInstance().m_device_list[0];
    clInputDevice::getInstance().m_device_list[0] = pedal;
    clRaceConsoleJumpPop j(nullptr, own());
    jump(j, SPECIAL_JUMP_STATUS_NO);
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_NONE);
    jump(j, SPECIAL_JUMP_STATUS_NO);  // guided, and over with the landing
    EXPECT_EQ(j.getLandstatus().bad, 2);
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_END);
    // 15 updates take the guide from END back to NONE; the next jump start brings START, and 20
    // updates reach LOOP.
    for (int i = 0; i < 15; ++i) j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_NONE);
    rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NOW);
    j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_START);
    for (int i = 0; i < 20; ++i) j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_LOOP);
    rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_SUCCESS_LV2);
    j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_END);
    // A successful landing ends the guide and clears the run of bad landings.
    EXPECT_EQ(j.getCatenaBad(), 0);
    for (int i = 0; i < 15; ++i) j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_NONE);
    // Letting go of the accelerator ends the guide.
    jump(j, SPECIAL_JUMP_STATUS_NO);
    rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NOW);
    j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_START);
    pedal->accel = 0.1f;
    j.update();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_END);
    clInputDevice::destroy();
    // Without an input device the accelerator reads 0: the guide ends, no exit.
    rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NO);
    j.update();
    rule().setSpecialJumpStatus(own(), SPECIAL_JUMP_STATUS_NOW);
    // stderr is captured and thrown away while the device is gone; the guide must still end.
    testing::internal::CaptureStderr();
    j.update();
    j.update();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(j.getNaviState(), clRaceConsoleJumpPop::NAVI_ANIM_END);
}

class ConsoleTimeExtend : public ConsoleTest {};

TEST_F(ConsoleTimeExtend, ShowsTheAddedTimeAndTheLapTime)
{
    typedef clRaceConsoleTimeExtend T;
    T t(nullptr);
    // Checkpoint 12 starts the animation at frame 1, with 1 and 2 in the added-time digit slots.
    t.setExtendCheckPoint(12);
    EXPECT_TRUE(t.isAnimation());
    EXPECT_EQ(t.anim().anime().getFrame(), 1);
    EXPECT_EQ(shown(t.anim(), 1598), UV(T::NumberTbl_uv[1]));
    EXPECT_EQ(shown(t.anim(), 2409), UV(T::NumberTbl2_uv[2]));
    for (int i = 0; i < 50; ++i) t.update();
    // A second checkpoint while the display runs changes only the digit and keeps the frame, now
    // past 40.
    t.setExtendCheckPoint(7);  // within the display: digits only
    EXPECT_GT(t.anim().anime().getFrame(), 40);
    EXPECT_EQ(shown(t.anim(), 2026), UV(T::NumberTbl_uv[7]));
    for (int i = 0; i < 80; ++i) t.update();
    EXPECT_FALSE(t.isAnimation());
    t.setExtendLapPoint(250, 83.5f);
    EXPECT_EQ(t.anim().anime().getFrame(), 201);
    EXPECT_EQ(shown(t.anim(), 1598), UV(T::NumberTbl_uv[9])) << "added time held to 99";
    const int slots[6] = {2634, 2125, 2631, 2630, 2629, 2628};
    // 83.5 seconds shows as 1, 23, 500: one minute, twenty-three seconds and 500 milliseconds.
    const int lap[6] = {1, 2, 3, 5, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown(t.anim(), slots[i]), UV(T::NumberTbl3_uv[lap[i]])) << i;
    }
    // A negative added time shows 0. A huge lap time holds its first digit at 9, and the lap total
    // of 42 is held to 9.
    t.setExtendLapPoint(-4, 1e12f);
    EXPECT_EQ(shown(t.anim(), 2634), UV(T::NumberTbl3_uv[9]));
    EXPECT_EQ(shown(t.anim(), 1598), UV(T::NumberTbl_uv[0]));
    t.setTotalLap(42);
    EXPECT_EQ(t.getLapTotal(), 9);
}

}  // namespace
