/*
 * Tests the herd effect of the ice stage against its recorded motion tables, the race sound's call
 * record and the car smoke pool. SoundOnly puts in place a race service that owns only a race
 * sound, whose callRecord counts the herd calls and keeps each area's last position. EffectHerd's
 * TearDown destroys that service before the scene's own teardown. Each test builds the effects,
 * makes the sound-only service, sets up a clAnimalEffector with a model and then drives it through
 * Create.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effect/effect_scene.h"
#include "datawriter/stage_models.h"
#include "kelmor/coll/herd_def.h"
#include "kelmor/effect/animal_effector.h"
#include "kelmor/race/race_service.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;

namespace {

// Puts a race service with only its race sound in place.
struct SoundOnly : clRaceService {
    // Reaching m_race_sound and sm_instance through the subclass builds a service without its
    // other parts.
    static void make()
    {
        clRaceService* s = new clRaceService();
        s->m_race_sound.reset(new clRaceSound(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW, PLAYER_ID_1, true));
        sm_instance = s;
    }
};

class EffectHerd : public effecttest::EffectScene {
protected:
    void TearDown() override
    {
        clRaceService::destroy();
        EffectScene::TearDown();
    }
};

}  // namespace

TEST_F(EffectHerd, RecordedMotionsRepeatEverySixHundredFrames)
{
    for (int a = 0; a < HERD_AREA_NUM; ++a) {
        const tdHerdMotion& m = *fr_date_list[a];
        for (int t = 0; t < HERD_TRACK_NUM; ++t) {
            // Every 37th frame from 0 to 592 must have column 1 equal to the frame 600 later, for
            // example 592 against 1192, and column 0 equal to the frame number.
            for (int f = 0; f <= 600; f += 37) {
                ASSERT_EQ(m[t][f][1], m[t][f + 600][1]) << a << " " << t << " " << f;
                ASSERT_EQ(m[t][f][0], float(f));
            }
        }
    }
}

TEST_F(EffectHerd, EachFrameMakesTwentyTwoCallsAndElevenPositions)
{
    createEffects(STAGE_ID_ICE_SNOW);
    SoundOnly::make();
    clDrawObject* model = herdModel();
    clAnimalEffector herd;
    herd.setup(STAGE_ID_JUNGLE_MOUNTAIN, model);
    EXPECT_FALSE(herd.isUse()) << "only the ice stage";
    herd.setup(STAGE_ID_ICE_SNOW, model);
    EXPECT_TRUE(herd.isUse());
    // The model passed here lacks area 0's nodes, yet area 0 stays live, so the first setup's
    // state is kept.
    herd.setup(STAGE_ID_ICE_SNOW, herdModel({0}));
    EXPECT_TRUE(herd.isAreaLive(0)) << "a second setup changes nothing";
    model->setObjectFrame(300.0f);
    herd.Create();
    const clRaceSound& sound = clRaceService::getInstance().getRaceSound();
    // One call per area: 11 areas give 11 calls, while the pool holds 44, four for each area.
    EXPECT_EQ(sound.callRecord().m_carivou_calls, 11);
    EXPECT_EQ(clCarSmokeManager::getInstance().pool(13).liveNum(), 44);
    // Area 3 has no extra turn or offset: move + turned 1.25 x smoke A + herd A.
    const tdHerdMotion& m3 = *fr_date_list[3];
    clMatrix r;
    r.identity();
    // Degrees to radians, since the track values are in degrees.
    const float d = 3.14159265358979323846f / 180.0f;
    // Tracks 0 to 2 are the X, Y and Z turns and tracks 3 to 5 the translation, each read at frame
    // 300 from column 1.
    r.rotateAX(m3[0][300][1] * d);
    r.rotateAY(m3[1][300][1] * d);
    r.rotateAZ(m3[2][300][1] * d);
    r.setTrans(m3[3][300][1], m3[4][300][1], m3[5][300][1]);
    clVector3 want;
    // 1.25 x 8 gives the 10 on Y.
    r.calcVector(&want, 0.0f, 10.0f, 0.0f);
    // The race sound takes (z, y, x) of the world.
    EXPECT_NEAR(sound.callRecord().m_carivou[3].z, want.x + 3.0f, 1e-3f);
    EXPECT_NEAR(sound.callRecord().m_carivou[3].y, want.y, 1e-3f);
    EXPECT_NEAR(sound.callRecord().m_carivou[3].x, want.z, 1e-3f);
    // Area 2 takes its offsets: (30, -15, 0) on 1.25 x (0, 8, 0), turned by
    // a further (0.39, 89, 0) degrees.
    const tdHerdMotion& m2 = *fr_date_list[2];
    clMatrix r2;
    r2.identity();
    r2.rotateAX((m2[0][300][1] + 0.39f) * d);
    r2.rotateAY((m2[1][300][1] + 89.0f) * d);
    r2.rotateAZ(m2[2][300][1] * d);
    r2.setTrans(m2[3][300][1], m2[4][300][1], m2[5][300][1]);
    // The offset (30, -15, 0) plus the scaled (0, 10, 0) gives (30, -5, 0); area 2's y is left
    // unchecked and its tolerance is 1e-2.
    r2.calcVector(&want, 30.0f, -5.0f, 0.0f);
    EXPECT_NEAR(sound.callRecord().m_carivou[2].z, want.x + 2.0f, 1e-2f);
    EXPECT_NEAR(sound.callRecord().m_carivou[2].x, want.z, 1e-2f);
    // A full pool still sends the positions.
    for (int k = 0; k < 20; ++k) herd.Create();
    // The live count stops at 400 while the calls keep growing, 11 per frame, to 231 after 21
    // frames.
    EXPECT_EQ(clCarSmokeManager::getInstance().pool(13).liveNum(), 400);
    EXPECT_EQ(sound.callRecord().m_carivou_calls, 11 * 21);
    // Past the recorded keys the motion repeats.
    model->setObjectFrame(1500.0f);
    herd.Create();
    // Frame 1500 still yields 11 calls, bringing the total to 242.
    EXPECT_EQ(sound.callRecord().m_carivou_calls, 11 * 22);
}

TEST_F(EffectHerd, AModelLackingAnAreasNodesSilencesThatAreaAlone)
{
    createEffects(STAGE_ID_ICE_SNOW);
    SoundOnly::make();
    clAnimalEffector herd;
    testing::internal::CaptureStderr();
    herd.setup(STAGE_ID_ICE_SNOW, herdModel({4}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("1 of 11 areas"), std::string::npos);
    EXPECT_FALSE(herd.isAreaLive(4));
    EXPECT_TRUE(herd.isAreaLive(5)) << "later areas keep their own nodes";
    herd.Create();
    // Ten calls, because the silenced area sends none.
    EXPECT_EQ(clRaceService::getInstance().getRaceSound().callRecord().m_carivou_calls, 10);
}

TEST_F(EffectHerd, TheIceBackgroundOfTheDemoTreeRunsTheHerd)
{
    std::string error;
    // Writes the demo stage models into the test folder so the ice background can be loaded from
    // it.
    ASSERT_TRUE(raceharness::copyWritten("stage-models", demodata::writeStageModels, m_dir.path(), &error)) << error;
    createEffects(STAGE_ID_ICE_SNOW);
    SoundOnly::make();
    clDrawObject bkg(path("data-kelmor/stage_3/ice_bkg.lno").c_str(), nullptr, nullptr);
    ASSERT_TRUE(bkg.isLoad());
    clAnimalEffector herd;
    testing::internal::CaptureStderr();
    herd.setup(STAGE_ID_ICE_SNOW, &bkg);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every herd node is there";
    const clRaceSound& sound = clRaceService::getInstance().getRaceSound();
    // Each frame updates the background before Create, the order the loop below keeps.
    bkg.update(true, true);
    herd.Create();
    const clVector3 first = sound.callRecord().m_carivou[0];
    for (int f = 0; f < 30; ++f) {
        bkg.update(true, true);
        herd.Create();
    }
    EXPECT_GT(bkg.getObjectFrame(), 20.0f) << "the motion runs";
    const clVector3 later = sound.callRecord().m_carivou[0];
    // Over 31 frames, area 0's position moves more than 10 in x plus z.
    EXPECT_GT(std::fabs(later.x - first.x) + std::fabs(later.z - first.z), 10.0f) << "the herd moves on";
    EXPECT_GT(clCarSmokeManager::getInstance().pool(13).liveNum(), 0);
    // Each area's animals (boxes on its herd nodes) run with its dust: the
    // herd node's place, out of the palette and the scene's camera 6 back,
    // is by the area's dust as the race sound hears it: (z, y, x), the way
    // the race sets its listener from the camera.
    static const char* const herd_a[clAnimalEffector::AREA_NUM] = {
        "c_21b14", "c_21a15", "c_21a16", "c_21a17", "c_21a18", "c_21a21", "c_21a22", "c_21a19", "c_21a20", "c_21a23", "c_21a24"};
    for (int a = 0; a < clAnimalEffector::AREA_NUM; ++a) {
        const NNS_MATRIX* m = bkg.getNodeMatrix(bkg.getNodeIndex(herd_a[a]));
        ASSERT_NE(m, nullptr) << herd_a[a];
        const clVector3& dust = sound.callRecord().m_carivou[a];
        // M[12..14] is the node's translation; the dust's z is set against node x and its x
        // against node z plus 6, within a distance of 40.
        const float dx = m->M[12] - dust.z, dy = m->M[13] - dust.y, dz = m->M[14] + 6.0f - dust.x;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 40.0f) << "area " << a;
    }
}
