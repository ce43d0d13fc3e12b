// A race on each stage with the demo tree's breakable objects: the truck,
// driven along the centre line, breaks what stands on the racing line. Each
// hit is reported, scored and counted; split objects fly apart in pieces that
// settle and are gone.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "cars/actor_race.h"
#include "datawriter/fragile_data.h"
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kernel/app_system.h"
#include "support/race_harness.h"

namespace {

using namespace actorrace;

class FragileRace : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // The objects' models load and draw in the held window.
        ASSERT_TRUE(graphicstest::holdWindow());
        if (!clAppSystem::isLive()) {
            ASSERT_TRUE(clAppSystem::create(graphicstest::heldClock()));
            m_own_app = true;
        }
    }
    void TearDown() override
    {
        clFragileManager::destroy();
        clDrawObjectCache::destroy();
        if (m_own_app) {
            clAppSystem::destroy();
        }
    }
    bool m_own_app = false;
};

TEST_P(FragileRace, TheTruckBreaksWhatStandsOnItsLine)
{
    const emStageId stage = static_cast<emStageId>(GetParam());
    std::srand(1);
    // Room for every kind's models beside the cars'.
    clDrawObjectCache::create(1024);
    ActorRace race(stage);
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, ".", &error) && demodata::writeStandardShader(".", &error)) << error;
    // The race's manager over the demo layouts, as the race makes it.
    race.m_fragile.reset();
    clFragileManager::create(GAME_MODE_SINGLE, stage, PLAYER_ID_1, false);
    clFragileManager& m = clFragileManager::getInstance();
    ASSERT_GT(m.getFragileTotalNum(), 0u);
    // A repeated entry stands once; every marker placed has its room.
    for (const clFragileObject* a : m.m_FragileContainer) {
        int same = 0;
        for (const clFragileObject* b : m.m_FragileContainer) {
            same += a->getFragileName() == b->getFragileName() && a->getTrans().x == b->getTrans().x &&
                    a->getTrans().y == b->getTrans().y && a->getTrans().z == b->getTrans().z;
        }
        EXPECT_EQ(same, 1);
    }
    m.update(0);
    EXPECT_EQ(m.getIconPositionList()->_nNum, m.getIconPositionList()->_nMax);

    const int points0 = race.rule().getPoint(PLAYER_ID_1, -1);
    const float gauge0 = race.rule().getBoostPower(PLAYER_ID_1);
    int reported = 0, score = 0, hit_frame = -1;
    bool flew = false;
    int station = 0;
    for (int f = 0; f < 2400; ++f) {
        race.frame(race.driver(0, &station));
        const stFragileParams& rec = m.getHitFragileParam();
        for (int i = 0; i < rec._nNum; ++i) {
            score += rec._vParam[size_t(i)].m_score;
        }
        reported += rec._nNum;
        if (rec._nNum > 0 && hit_frame < 0) {
            hit_frame = f;
        }
        m.update(0);
        m.draw();
        flew = flew || !m.m_FragileBreakContainer.empty();
        // Stop when the first break's pieces have had their 121 updates.
        if (hit_frame >= 0 && f > hit_frame + 125) {
            break;
        }
    }
    ASSERT_GE(hit_frame, 0) << "the truck hit nothing on stage " << stage;
    EXPECT_TRUE(flew);
    EXPECT_EQ(m.getFragileBreakNum(PLAYER_ID_1), unsigned(reported));
    EXPECT_EQ(race.rule().getPoint(PLAYER_ID_1, -1) - points0, score);
    EXPECT_GT(race.rule().getBoostPower(PLAYER_ID_1), gauge0);
    EXPECT_GE(m.m_FragileIdleContainer.size(), 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Brought back, every object stands again with its marker.
    m.camebackIdleFragile();
    EXPECT_EQ(m.m_FragileContainer.size(), size_t(m.getFragileTotalNum()));
    m.update(0);
    EXPECT_EQ(m.getIconPositionList()->_nNum, m.getIconPositionList()->_nMax);
}

INSTANTIATE_TEST_SUITE_P(Stages, FragileRace, ::testing::Range(int(STAGE_ID_TOP), int(STAGE_ID_END) + 1));

}  // namespace
