/*
 * Checks clCarEffector, which takes a car status, a posture, a force and camera values each frame
 * and from them feeds the smoke, spark and debris singletons, the skid marks and the brake light.
 * frame is the usual driver: it sets the status, a posture 5 units further along z, the force, the
 * camera length2 and a camera dot of -1, and then calls update. The counting helpers add up live
 * particles over every pool of a manager, or the sizes of the three spark groups. One test creates
 * the effect manager, so the fixture destroys it in TearDown before the base scene.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effect/effect_scene.h"
#include "kelmor/effect/car_eff_boost.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_effector.h"
#include "kelmor/effect/car_light.h"
#include "kelmor/effect/effect_manager.h"

using namespace nsKelmorGameDef;

namespace {

class EffectEffector : public effecttest::EffectScene {
protected:
    void TearDown() override
    {
        // The manager goes first, while the effect singletons made by createEffects still exist.
        clEffectManager::destroy();
        EffectScene::TearDown();
    }
    // A car status as the physics records it.
    struct CarStatus {
        tdGroundAttribute m_left_grdid = DART1;
        tdGroundAttribute m_right_grdid = DART1;
        bool m_grd[4] = {true, true, true, true};
        bool skid = false;
        bool getSkidFlag() const { return skid; }
    };

    // An identity posture moved to (x, y, z).
    static clMatrix at(float x, float y, float z)
    {
        clMatrix m;
        m.identity();
        m.setTrans(x, y, z);
        return m;
    }
    static int smokeLive()
    {
        int n = 0;
        for (int i = 0; i < clCarSmokeManager::POOL_NUM; ++i) n += clCarSmokeManager::getInstance().pool(i).liveNum();
        return n;
    }
    static int sparks()
    {
        const clCarSparkManager& m = clCarSparkManager::getInstance();
        return m.groupSize(0) + m.groupSize(1) + m.groupSize(2);
    }
    static int debrisLive()
    {
        int n = 0;
        for (int i = 0; i < clCarBrokenPieceManager::POOL_NUM; ++i) {
            n += clCarBrokenPieceManager::getInstance().pool(i).liveNum();
        }
        return n;
    }
    // One frame of a car moving 5 units along z under force hforce, seen from
    // hlength2 in front of the camera.
    static void frame(clCarEffector& e, const CarStatus& s, float& z, float hforce, float hlength2 = 100.0f)
    {
        e.setupStatus(s);
        // z advances before the posture is set, so every call to frame moves the car 5 units.
        z += 5.0f;
        e.setMatrix(at(0.0f, 0.0f, z));
        e.setForce(clVector3(0.0f, 0.0f, hforce));
        e.setCameraLength2(hlength2);
        e.setCameraVecDot(-1.0f);
        e.update();
    }
};

}  // namespace

TEST_F(EffectEffector, SmokeEveryThirdAndDebrisEveryFifthFrameWhileMovingUnderForce)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffector e(car(), CAR_ID_Q1_OC1, false, PLAYER_ID_NO);
    CarStatus s;
    float z = 0.0f;
    // The first frame already raises both smoke and debris, which the asserts check.
    frame(e, s, z, 30.0f);  // the first frame moves from the origin: counts
    std::vector<int> smoke_frames, debris_frames;
    // A frame counts as raising when the live count grows over the count after the previous frame.
    int smoke = smokeLive(), debris = debrisLive();
    smoke_frames.push_back(1);
    debris_frames.push_back(1);
    ASSERT_GT(smoke, 0);
    ASSERT_GT(debris, 0);
    for (int f = 2; f <= 12; ++f) {
        // At f 5 there are two updates without a move and one frame under the weak force 17. None
        // of them advances the timers, so smoke still falls every third counted frame and debris
        // every fifth.
        if (f == 5) {
            // Standing still and a weak force hold both timers.
            e.setMatrix(at(0.0f, 0.0f, z));
            e.update();
            e.setMatrix(at(0.0f, 0.0f, z));
            e.update();
            float zz = z;
            frame(e, s, zz, 17.0f);
            // z keeps the extra 5 units from the weak frame.
            z = zz;
        }
        frame(e, s, z, 30.0f);
        if (smokeLive() > smoke) smoke_frames.push_back(f);
        if (debrisLive() > debris) debris_frames.push_back(f);
        smoke = smokeLive();
        debris = debrisLive();
    }
    // Smoke falls on frames 1, 4, 7 and 10, and debris on 1, 6 and 11, even with the held frames
    // before 5.
    EXPECT_EQ(smoke_frames, (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(debris_frames, (std::vector<int>{1, 6, 11}));
}

TEST_F(EffectEffector, ClipDistanceAirborneTyresAndTransparency)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    // Made by the manager, for the handle's transparency call below.
    clEffectManager::create(false);
    clCarEffectorHandle h = clEffectManager::getInstance().createCarEffector(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    ASSERT_NE(h.getCarEffector(), nullptr);
    clCarEffector& e = *h.getCarEffector();
    // The clip length for this car, compared with the camera length2 that frame passes in.
    EXPECT_EQ(e.getEffectClipLength(), 160000.0f);
    EXPECT_EQ(e.getWaterHandle(), -1) << "no water on the canyon";
    CarStatus s;
    s.skid = true;
    float z = 0.0f;
    // Exactly at the clip distance: marks, but no smoke, debris or sparks.
    e.CreateSparkRequest(clOBB::OBB_ID_L);
    // A camera length2 equal to the clip length counts as out of view for the tyre effects.
    frame(e, s, z, 30.0f, 160000.0f);
    frame(e, s, z, 30.0f, 160000.0f);
    EXPECT_EQ(smokeLive(), 0);
    EXPECT_EQ(debrisLive(), 0);
    EXPECT_EQ(sparks(), 0);
    // The side spark request starts at ten and keeps counting down while out of view: 8 after two
    // frames.
    EXPECT_EQ(e.getGenerationCount(clOBB::OBB_ID_L), 8) << "the out-of-view frames still count down";
    EXPECT_FALSE(e.getSqueal().band(0).empty());
    // In view again. On the timer's next smoke frame a tyre in the air
    // raises nothing and the others do (a player raises one puff a tyre).
    frame(e, s, z, 30.0f);
    s.m_grd[2] = false;
    // With tyre 2 in the air, the three tyres on the ground give three puffs in pool 0.
    frame(e, s, z, 30.0f);
    EXPECT_EQ(clCarSmokeManager::getInstance().pool(0).liveNum(), 3);
    // One face call for each in-view frame, so the two frames since the car came back into view
    // give 2.
    EXPECT_EQ(clCarSparkManager::getInstance().groupSize(2), 2) << "a face call a frame in view";
    // Transparency 0 through the handle: no tyre effects, marks go on. The
    // pools step with the frames, so every particle still live is older than
    // the frames run since.
    h.setColor(1.0f, 1.0f, 1.0f, 0.0f);
    const size_t marks = e.getSqueal().band(0).size();
    for (int k = 0; k < 3; ++k) {
        frame(e, s, z, 30.0f);
        // The pools are stepped by hand each frame, so the frame of each particle tells how old it
        // is.
        clCarSmokeManager::getInstance().update();
        clCarBrokenPieceManager::getInstance().update();
    }
    ASSERT_GT(smokeLive() + debrisLive(), 0) << "the earlier particles still live";
    // Particles raised before the colour change have been stepped at least three times since.
    auto raised_before = [](const clEffectObject& o) { EXPECT_GE(o.getFrame(), 3) << "a new particle"; };
    for (int i = 0; i < clCarSmokeManager::POOL_NUM; ++i) {
        clCarSmokeManager::getInstance().pool(i).forEachLive(raised_before);
    }
    for (int i = 0; i < clCarBrokenPieceManager::POOL_NUM; ++i) {
        clCarBrokenPieceManager::getInstance().pool(i).forEachLive(raised_before);
    }
    EXPECT_GT(e.getSqueal().band(0).size(), marks) << "the marks go on";
    // A null handle does nothing.
    clCarEffectorHandle none;
    none.setColor(1, 1, 1, 1);
    none.CreateSpark(clOBB::OBB_ID_F);
    none.startBoost(5);
}

TEST_F(EffectEffector, NodePositionsAtScaleEightMirroredInX)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    for (bool mirror : {false, true}) {
        clGameIo::getInstance().setMirrorMode(mirror);
        // A fresh body and effector for each pass, with four mufflers; car replaces the previous
        // body.
        clCarEffector e(car(4), CAR_ID_Q2_B, true, PLAYER_ID_1);
        e.setMatrix(at(100.0f, 50.0f, 10.0f));
        // A single update places the nodes from the posture.
        e.update();
        const float m = mirror ? -1.0f : 1.0f;
        // Tyre FL at (1, 0.5, 1.5): 8x, 8y - 10, 8z.
        EXPECT_EQ(e.getTirePos()[0].x, 100.0f + 8.0f * m);
        // 8 times 0.5 less 10 gives -6.
        EXPECT_EQ(e.getTirePos()[0].y, 50.0f - 6.0f);
        EXPECT_EQ(e.getTirePos()[0].z, 10.0f + 12.0f);
        ASSERT_EQ(e.getMufflerPos().size(), 4u);
        // Muffler 3 at x -0.25 gives 100 plus 8 times -0.25, which is 98, or 102 when mirrored.
        // Its z of -2 gives 10 less 16.
        EXPECT_EQ(e.getMufflerPos()[3].x, 100.0f + 8.0f * -0.25f * m);
        EXPECT_EQ(e.getMufflerPos()[3].z, 10.0f - 16.0f);
    }
}

TEST_F(EffectEffector, SparkRequestsCountTenFramesAndObjectSlotsFreeAfterwards)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarEffector e(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
    CarStatus s;
    float z = 0.0f;
    frame(e, s, z, 30.0f);
    const clCarSparkManager& m = clCarSparkManager::getInstance();
    // One side request and six contact requests; the message at the end says the sixth contact is
    // dropped.
    e.CreateSparkRequest(clOBB::OBB_ID_R);
    clVector3 hit(3.0f, 4.0f, z + 1.0f), force(0, 0, 0);
    for (int k = 0; k < 6; ++k) e.CreateSparkRequest(&hit, &force);
    // Slot 4, the fifth contact, starts at the full count.
    EXPECT_EQ(e.getObjectGenerationCount(4), clCarEffector::OBJECT_GENERATION_COUNT);
    // The hit is at z+1 while the car is at z, so the position kept relative to the car is x 3, z
    // 1.
    EXPECT_EQ(e.getObjectGenerationPos(0).x, 3.0f) << "the contact kept relative to the car";
    EXPECT_EQ(e.getObjectGenerationPos(0).z, 1.0f);
    // Twelve updates outlast the ten-frame counts of every request.
    for (int f = 0; f < 12; ++f) {
        e.setCameraLength2(100.0f);
        e.setCameraVecDot(-1.0f);
        e.update();
    }
    EXPECT_EQ(m.groupSize(0), 50) << "ten face calls";
    // The side request adds 1 per frame for ten frames. Five slots of ten frames each give 50
    // slot-frames at 18 apiece, for 910 in all.
    EXPECT_EQ(m.groupSize(2), 10 + 18 * 50) << "five slots ten frames each, the sixth contact dropped";
    // A slot that has counted out has its position reset to zero.
    EXPECT_EQ(e.getObjectGenerationPos(0).x, 0.0f) << "slots free once counted out";
}

TEST_F(EffectEffector, CarIdPastTheTableGivesAnEffectorInError)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    testing::internal::CaptureStderr();
    // CAR_ID_TERMINAL is past the table: the constructor reports the id on stderr and marks the
    // effector as in error, and update and the light draw must then still run without setting up
    // the light.
    clCarEffector e(car(), CAR_ID_TERMINAL, true, PLAYER_ID_1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("car id 27"), std::string::npos);
    EXPECT_TRUE(e.isError());
    e.setMatrix(at(0, 0, 10));
    e.update();
    e.break_light_draw();
    EXPECT_FALSE(e.getLight().isInit());
}

TEST_F(EffectEffector, MissingNodesLeaveTheirEffectsOut)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    // The body is built without NULL_BRAKE_00.
    clCarEffector e(car(1, false), CAR_ID_Q1_A, true, PLAYER_ID_1);
    e.setMatrix(at(0, 0, 10));
    e.update();
    EXPECT_FALSE(e.getLight().isInit()) << "no brake node, no brake light";
    // A model without tyre nodes raises nothing, rather than at the origin.
    clCarEffector bare(nullptr, CAR_ID_Q1_A, true, PLAYER_ID_1);
    CarStatus s;
    float z = 0.0f;
    // Six frames under force cover the first smoke and debris frames, yet nothing is raised.
    for (int f = 0; f < 6; ++f) frame(bare, s, z, 30.0f);
    EXPECT_EQ(smokeLive(), 0);
    EXPECT_EQ(debrisLive(), 0);
}

TEST_F(EffectEffector, GoingEffectorReturnsThePuffsRidingItsTyres)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    {
        clCarEffector e(car(), CAR_ID_Q1_A, true, PLAYER_ID_1);
        CarStatus s;
        float z = 0.0f;
        frame(e, s, z, 30.0f);
        ASSERT_GT(smokeLive(), 0);
        ASSERT_GT(debrisLive(), 0);
        e.CreateSparkRequest(clOBB::OBB_ID_B);
        e.update();
        ASSERT_GT(sparks(), 0);
    }
    // The destructor takes back the particles that ride its tyres.
    EXPECT_EQ(smokeLive(), 0);
    EXPECT_EQ(debrisLive(), 0);
    clCarSmokeManager::getInstance().update();  // reads no freed tyre
    clCarSmokeManager::getInstance().draw();
    EXPECT_EQ(sparks(), 0) << "nor do sparks read its position";
}
