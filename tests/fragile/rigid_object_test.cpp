// A flying piece of a broken object over a flat test ground.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "carcore/grdcoll.h"
#include "datawriter/course_grid.h"
#include "kelmor/fragile/rigid_object.h"
#include "support/fragile_stage.h"

namespace {

using nsSystem::nsMath::clQuaternionf;
using nsSystem::nsMath::clVector3f;

// Flat ground at height 0 over -2000..2000 in X and Z.
class FragilePieceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(11);
        m_grid = testsupport::flatGround(2000.0f);
        clGroundColl::setGround(m_grid->header(), nullptr);
    }
    void TearDown() override { clGroundColl::setGround(nullptr, nullptr); }

    // A started piece of mass 1 at (x, y, z) with the given momentum.
    std::unique_ptr<clRigidObject> piece(float x, float y, float z, const clVector3f& hpower, float hair = 1.0f,
                                         float hmass = 1.0f)
    {
        auto p = std::make_unique<clRigidObject>(nsFragile::FRAGILE_ID_G01, hmass, hair, 0);
        const NNS_VECTOR at = {x, y, z};
        p->setInitializeParam(&at, clQuaternionf(), 20.0f);
        p->initialize();
        p->getRigid().m_power = hpower;
        return p;
    }

    std::unique_ptr<coursegrid::GroundGrid> m_grid;
};

TEST_F(FragilePieceTest, BelowTheGroundIsPushedUpAndLosesItsPull)
{
    // Fast enough sideways that the piece is not dropped for slowness.
    auto p = piece(0.0f, -5.0f, 0.0f, clVector3f(40.0f, -30.0f, 0.0f));
    EXPECT_FALSE(p->update());
    // Pushed by 80 x 30 = 2400 for one step, then damped: (-30 + 40) x 0.97.
    EXPECT_NEAR(p->getRigid().m_power.m_y, 9.7f, 1e-4f);
    EXPECT_EQ(p->getBoundNum(), 1);
    EXPECT_EQ(p->getGravity(), 0.0f);
    // Set onto the ground before the step: the step starts from height 0
    // and adds the momentum and the push's 2400 / 7200.
    EXPECT_NEAR(p->getTrans().y, 9.7f + 2400.0f / 7200.0f, 1e-3f);

    // The frame after the contact flies without pull; the pull grows after it.
    EXPECT_FALSE(p->update());
    EXPECT_NEAR(p->getRigid().m_power.m_y, 9.7f * 0.97f, 1e-4f);
    EXPECT_NEAR(p->getGravity(), 9.8f, 1e-6f);
    p->update();
    EXPECT_NEAR(p->getGravity(), 19.6f, 1e-5f);
}

TEST_F(FragilePieceTest, NoGroundTurnsBackThenFinishes)
{
    auto p = piece(5000.0f, 50.0f, 0.0f, clVector3f(100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(p->update());
    EXPECT_EQ(p->getWallBoundNum(), 1);
    // Turned back at 60 percent, then the drag of the old momentum and the
    // damping of the step.
    EXPECT_NEAR(p->getRigid().m_power.m_x, (-60.0f - 150.0f / 60.0f) * 0.97f, 1e-3f);
    EXPECT_TRUE(p->update());
    EXPECT_TRUE(p->getDestroyFlag());
}

TEST_F(FragilePieceTest, SlowPiecesFinish)
{
    struct Case {
        const char* what;
        float y;
        clVector3f power;
        bool finished;
    } cases[] = {
        {"flying below 22", 50.0f, clVector3f(0.0f, 21.99f, 0.0f), true},
        {"flying at 22.01", 50.0f, clVector3f(0.0f, 22.01f, 0.0f), false},
        {"flying sideways below 22", 50.0f, clVector3f(15.0f, 0.0f, -15.0f), true},
        {"at rest on the ground", 0.0f, clVector3f(0.0f, 0.0f, 0.0f), true},
    };
    for (const Case& c : cases) {
        auto p = piece(0.0f, c.y, 0.0f, c.power);
        EXPECT_EQ(p->update(), c.finished) << c.what;
    }
}

TEST_F(FragilePieceTest, ThirdGroundContactFinishes)
{
    // A heavy pull (AIR_REGIST 10) brings a fast, heavy piece back down
    // quickly; it bounces twice and is dropped at its third contact.
    auto p = piece(0.0f, 1.0f, 0.0f, clVector3f(2000.0f, 300.0f, 0.0f), 10.0f, 100.0f);
    int frames = 0;
    while (!p->update() && frames < 500) {
        ++frames;
    }
    EXPECT_LT(frames, 500);
    EXPECT_EQ(p->getBoundNum(), 3);
}

TEST_F(FragilePieceTest, KickMovesOneStepAndSpins)
{
    auto p = piece(0.0f, 50.0f, 0.0f, clVector3f(0.0f, 0.0f, 0.0f));
    p->setForce(clVector3f(0.0f, 0.0f, 600.0f));
    // 10 x 600 for one step, damped: 100 x 0.97; the lever arms spin it.
    EXPECT_NEAR(p->getRigid().m_power.m_z, 97.0f, 1e-3f);
    EXPECT_GT(p->getRigid().m_l.calcLength(), 0.0f);
    // The random edges lie between half the rotation power and all of it.
    for (float e : {p->getEdge().m_x, p->getEdge().m_y, p->getEdge().m_z}) {
        EXPECT_GE(std::fabs(e), 10.0f);
        EXPECT_LE(std::fabs(e), 20.0f);
    }
}

TEST_F(FragilePieceTest, ANonFiniteBodyIsFinished)
{
    // A piece whose kind had no mass: the body's numbers run off at the step.
    auto p = std::make_unique<clRigidObject>(nsFragile::FRAGILE_ID_G01, 0.0f, 1.0f, 0);
    const NNS_VECTOR at = {0.0f, 50.0f, 0.0f};
    p->setInitializeParam(&at, clQuaternionf(), 20.0f);
    p->initialize();
    p->getRigid().m_power = clVector3f(0.0f, 100.0f, 0.0f);
    EXPECT_TRUE(p->update());
}

}  // namespace
