// The breakable-object manager: what a car's hit reports, sounds and counts,
// objects taken along by a broken neighbour, markers and bringing broken
// objects back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kelmor/effect/fgl_eff_model.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/race/race_service.h"
#include "support/fragile_stage.h"
#include "support/race_harness.h"

namespace {

using namespace nsKelmorGameDef;
using testsupport::boxKind;
using testsupport::FragileStage;

clFragileManager& mgr() { return clFragileManager::getInstance(); }

// A car of slot hid moving 30 along X through the origin.
bool hitAtOrigin(emPlayerId hid = PLAYER_ID_1)
{
    return mgr().hitCheck(clVector3(15.0f, 5.0f, 0.0f), clVector3(-15.0f, 5.0f, 0.0f), clVector3(0, 0, 0), hid, true);
}

TEST(FragileManager, HardHitsAreReportedCountedAndTakenOutOfPlay)
{
    FragileStage stage;
    nsFragile::_stFragile k = boxKind(nsFragile::FRAGILE_ID_G05);
    k.m_is_driver_change = true;
    k.m_hitAction_handle = 3;
    k.m_score_point = 120;
    k.m_boost_point = 0.25f;
    k.m_slowdown = 0.7f;
    k.m_effect_type = nsFglEffName::FGLEFF_TYPE_SPARK_S | nsFglEffName::FGLEFF_TYPE_HITMARK;
    stage.place(k, {0.0f, 0.0f, 0.0f});
    stage.place(k, {500.0f, 0.0f, 0.0f});

    ASSERT_TRUE(hitAtOrigin());
    const stFragileParams& rec = mgr().getHitFragileParam();
    ASSERT_EQ(rec._nNum, 1);
    const stFragileParam& h = rec._vParam[0];
    EXPECT_TRUE(h.m_is_driver_change);
    EXPECT_EQ(h.m_fragile_id, unsigned(nsFragile::FRAGILE_ID_G05));
    EXPECT_EQ(h.m_handle_action, 3);
    EXPECT_EQ(h.m_score, 120);
    EXPECT_FLOAT_EQ(h.m_add_boost_per, 0.25f);
    EXPECT_FLOAT_EQ(h.m_slowdown, 0.7f);
    EXPECT_EQ(h.m_is_spark, 64);
    EXPECT_EQ(h.m_position.x, 0.0f);
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 1u);
    EXPECT_EQ(mgr().m_FragileContainer.size(), 1u);
    EXPECT_EQ(mgr().m_FragileIdleContainer.size(), 1u);
    EXPECT_EQ(mgr().getFragileTotalNum(), 2u);

    // Out of play: the next pass reports nothing and clears the records.
    EXPECT_FALSE(hitAtOrigin());
    EXPECT_EQ(mgr().getHitFragileParam()._nNum, 0);

    // Another slot's car breaks and counts, with no record.
    EXPECT_TRUE(mgr().hitCheck(clVector3(515.0f, 5.0f, 0.0f), clVector3(485.0f, 5.0f, 0.0f), clVector3(0, 0, 0),
                               PLAYER_ID_2, true));
    EXPECT_EQ(mgr().getHitFragileParam()._nNum, 0);
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_2), 1u);
    EXPECT_EQ(mgr().getFragileBreakNum(static_cast<emPlayerId>(7)), 0u);
}

TEST(FragileManager, SeventeenthHitBreaksUnreported)
{
    FragileStage stage;
    const nsFragile::_stFragile k = boxKind();
    for (int i = 0; i < 17; ++i) {
        stage.place(k, {float(i) * 0.5f, 0.0f, 0.0f});
    }
    ASSERT_TRUE(hitAtOrigin());
    EXPECT_EQ(mgr().getHitFragileParam()._nNum, 16);
    EXPECT_TRUE(mgr().m_FragileContainer.empty());
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 17u);
}

TEST(FragileManager, StackedNeighboursWithinReachAreTakenAlong)
{
    // Boxes 40 wide so that neighbours 19 apart overlap on the ground plane.
    nsFragile::_stFragile wide = boxKind(nsFragile::FRAGILE_ID_G01);
    wide.m_coll_box.p = {-20.0f, 0.0f, -20.0f};
    wide.m_coll_box.v[0] = {40.0f, 0.0f, 0.0f};
    wide.m_coll_box.v[2] = {0.0f, 0.0f, 40.0f};
    nsFragile::_stFragile upper = wide;
    upper.m_fragile_name = nsFragile::FRAGILE_ID_G02;
    upper.m_collision_type = nsFragile::COLLISION_TYPE_NONE;  // only the stack can take it
    struct Case {
        NNS_VECTOR at;
        bool taken;
    } cases[] = {
        {{0.0f, 149.0f, 19.0f}, true},
        {{19.0f, 0.0f, 0.0f}, true},
        {{0.0f, -300.0f, 0.0f}, true},  // below counts
        {{0.0f, 150.0f, 0.0f}, false},
        {{20.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, 20.0f}, false},
    };
    for (const Case& c : cases) {
        FragileStage stage;
        stage.place(wide, {0.0f, 0.0f, 0.0f});
        clFragileObject& o = stage.place(upper, c.at);
        ASSERT_TRUE(hitAtOrigin());
        EXPECT_EQ(o.isDestroy(), c.taken) << c.at.x << " " << c.at.y << " " << c.at.z;
        // It leaves play at the next update; it earned nothing.
        mgr().update(0);
        EXPECT_EQ(mgr().m_FragileContainer.size(), c.taken ? 0u : 1u);
        EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 1u);
        EXPECT_EQ(mgr().getHitFragileParam()._nNum, 1);
    }
}

TEST(FragileManager, MarkersFollowTheStandingObjects)
{
    FragileStage stage;
    const nsFragile::_stFragile k = boxKind();
    stage.place(k, {0.0f, 0.0f, 0.0f}, true);
    stage.place(k, {300.0f, 20.0f, 0.0f}, true);
    stage.place(k, {600.0f, 0.0f, 0.0f}, false);
    mgr().update(0);
    const stFragileIconPositions* icons = mgr().getIconPositionList();
    ASSERT_EQ(icons->_nNum, 2);
    EXPECT_EQ(icons->_vParam[1].m_pos.x, 310.0f);
    EXPECT_EQ(icons->_vParam[1].m_pos.y, 30.0f);

    hitAtOrigin();
    mgr().update(0);
    ASSERT_EQ(icons->_nNum, 1);
    EXPECT_EQ(icons->_vParam[0].m_pos.x, 310.0f);

    // More marked objects than the count placed (one given a marker later,
    // the broken one back) never write past the list.
    mgr().m_FragileContainer.back()->setIconFlag(true);
    mgr().camebackIdleFragile();
    mgr().update(0);
    EXPECT_EQ(icons->_nMax, 2);
    EXPECT_EQ(icons->_nNum, icons->_nMax);
}

TEST(FragileManager, ReviveStandsEveryBrokenObjectAgain)
{
    FragileStage stage;
    nsFragile::_stFragile split = boxKind();
    split.m_hitAction_type = nsFragile::HITACTION_TYPE_SPLIT;
    clFragileObject& o = stage.place(split, {0.0f, 0.0f, 0.0f}, true);
    ASSERT_NE(o.getBreakObject(), nullptr);
    ASSERT_TRUE(hitAtOrigin());
    EXPECT_EQ(mgr().m_FragileBreakContainer.size(), 1u);

    mgr().camebackIdleFragile();
    EXPECT_EQ(mgr().m_FragileContainer.size(), 1u);
    EXPECT_TRUE(mgr().m_FragileIdleContainer.empty());
    EXPECT_TRUE(o.getIconFlag());
    EXPECT_FALSE(o.isDestroy());
    EXPECT_EQ(o.getTrans().x, 0.0f);
    EXPECT_EQ(mgr().getFragileTotalNum(), 1u);
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 1u);

    // Hit again while its first break is still in flight: listed once.
    ASSERT_TRUE(hitAtOrigin());
    EXPECT_EQ(mgr().m_FragileBreakContainer.size(), 1u);
    // A break without pieces (its kind has no model here) is over at once.
    mgr().update(0);
    EXPECT_TRUE(mgr().m_FragileBreakContainer.empty());
}

// Sixteen breaks fly at once at most; the seventeenth object leaves play
// without pieces, said once.
TEST(FragileManager, BreaksInFlightAreCapped)
{
    FragileStage stage;
    nsFragile::_stFragile split = boxKind();
    split.m_hitAction_type = nsFragile::HITACTION_TYPE_SPLIT;
    std::vector<clFragileObject*> objects;
    for (int i = 0; i < 18; ++i) {
        objects.push_back(&stage.place(split, {float(i) * 0.5f, 0.0f, 0.0f}));
        ASSERT_NE(objects.back()->getBreakObject(), nullptr);
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(hitAtOrigin());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mgr().m_FragileBreakContainer.size(), size_t(clFragileManager::BREAK_LIST_MAX));
    EXPECT_TRUE(mgr().m_FragileContainer.empty()) << "all eighteen leave play";
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 18u);
    size_t lines = 0;
    for (size_t at = said.find("16 breaks in flight"); at != std::string::npos;
         at = said.find("16 breaks in flight", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << said;
    // The first sixteen fly; their breaks end and make room again.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NE(std::find(mgr().m_FragileBreakContainer.begin(), mgr().m_FragileBreakContainer.end(),
                            objects[size_t(i)]->getBreakObject()),
                  mgr().m_FragileBreakContainer.end())
            << i;
    }
    mgr().update(0);
    EXPECT_TRUE(mgr().m_FragileBreakContainer.empty());
    mgr().camebackIdleFragile();
    ASSERT_TRUE(hitAtOrigin());
    EXPECT_EQ(mgr().m_FragileBreakContainer.size(), size_t(clFragileManager::BREAK_LIST_MAX));
}

TEST(FragileManager, DrawDistanceByStage)
{
    struct Case {
        emStageId stage;
        float dist2;
    } cases[] = {
        {STAGE_ID_GRAND_CANYON, 4840000.0f},
        {STAGE_ID_JUNGLE_MOUNTAIN, 9000000.0f},
        {STAGE_ID_ICE_SNOW, 9000000.0f},
        {STAGE_ID_FACTORY, 6760000.0f},
    };
    for (const Case& c : cases) {
        FragileStage stage(c.stage);
        EXPECT_EQ(clFragileObject::getClipDist2(), c.dist2) << c.stage;
    }
}

// The hit sounds reach the race's sound.
class FragileManagerSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        raceharness::Setup s;
        s.computer_cars = 0;
        m_race = std::make_unique<raceharness::RaceHarness>(s);
        m_stage = std::make_unique<FragileStage>();
        sound().callRecord().m_calls.clear();
    }
    void TearDown() override
    {
        m_stage.reset();
        m_race.reset();
    }
    static clRaceSound& sound() { return clRaceService::getInstance().getRaceSound(); }
    static int count(const std::string& hprefix)
    {
        const auto& c = sound().callRecord().m_calls;
        return int(std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.rfind(hprefix, 0) == 0; }));
    }
    // A frame: the car's hit pass, then the manager's update.
    static void frame(float hx)
    {
        mgr().hitCheck(clVector3(hx + 15.0f, 5.0f, 0.0f), clVector3(hx - 15.0f, 5.0f, 0.0f), clVector3(0, 0, 0),
                       PLAYER_ID_1, true);
        mgr().update(0);
    }

    std::unique_ptr<raceharness::RaceHarness> m_race;
    std::unique_ptr<FragileStage> m_stage;
};

TEST_F(FragileManagerSound, OneCuePerThreeFrames)
{
    nsFragile::_stFragile k = boxKind();
    k.m_sound = nsRaceSound::FGL_SOUND_PYLON;  // cue 48 of the stage sheet
    for (int i = 0; i < 3; ++i) {
        m_stage->place(k, {float(i), 0.0f, 0.0f});
    }
    for (int f = 1; f <= 3; ++f) {
        m_stage->place(k, {1000.0f * float(f), 0.0f, 0.0f});
    }
    frame(0.0f);  // three hits, one cue
    EXPECT_EQ(sound().callRecord().m_calls, std::vector<std::string>({"oneshot 48 1 at 0 0 0"}));
    frame(1000.0f);  // blocked
    frame(2000.0f);  // blocked
    EXPECT_EQ(count("oneshot"), 1);
    frame(3000.0f);  // three frames later it plays again
    EXPECT_EQ(count("oneshot"), 2);
    EXPECT_EQ(mgr().getFragileBreakNum(PLAYER_ID_1), 6u);
}

TEST_F(FragileManagerSound, IceBlocksAddTheCommonCueAndMarkersTheVoice)
{
    nsFragile::_stFragile k = boxKind(nsFragile::FRAGILE_ID_S53);
    k.m_sound = nsRaceSound::FGL_SOUND_ICEBROCK;  // cue 83
    m_stage->place(k, {0.0f, 0.0f, 0.0f}, true);
    m_stage->place(k, {1000.0f, 0.0f, 0.0f}, false);
    frame(0.0f);
    EXPECT_EQ(sound().callRecord().m_calls, std::vector<std::string>({"oneshot 83 1 at 0 0 0", "oneshot 48 0 at 0 0 0",
                                                         "fragile attack"}));
    // The kind's cue blocked: no common cue either.
    sound().callRecord().m_calls.clear();
    frame(1000.0f);
    EXPECT_TRUE(sound().callRecord().m_calls.empty());

    // A sound kind outside the table is silent; a marker still speaks.
    nsFragile::_stFragile odd = boxKind(nsFragile::FRAGILE_ID_G09);
    odd.m_sound = static_cast<nsRaceSound::emFragileSound>(30);
    m_stage->place(odd, {5000.0f, 0.0f, 0.0f}, true);
    frame(5000.0f);
    EXPECT_EQ(sound().callRecord().m_calls, std::vector<std::string>({"fragile attack"}));
}

}  // namespace
