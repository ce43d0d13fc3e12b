// The start-up test drive as start-up runs it: one automatic race a stage in
// the frame loop under a window, the gauge's watcher beside it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "graphics/held_window.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/race/race.h"
#include "kelmor/test_drive.h"
#include "race/race_rig.h"
#include "service/application.h"
#include "sprite/sprite_anime.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

class TestDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        // No picture is looked at: every frame draws into one pixel, every
        // GL call still made (the game never scissors).
        glScissor(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        clApplication::create();
    }
    void TearDown() override
    {
        clEffectManager::destroy();
        clFragileManager::destroy();
        clApplication::destroy();
        glDisable(GL_SCISSOR_TEST);
    }
};

// What the watcher showed in one frame.
struct Seen {
    int stage;
    float rate;
    int updates;  // the gauge's animation steps: one a watched frame
};

clTestDriveThread* watcher()
{
    return dynamic_cast<clTestDriveThread*>(clGraphics::getInstance().getCallback());
}

// The first pad, which can also report the test switch.
struct SwitchPad : racerig::Pad {
    bool chkOnSW(tdSwitch m) const override { return (on & m) != 0; }
    tdSwitch on = 0;
};

SwitchPad* installSwitchPad()
{
    clInputDevice& list = clInputDevice::getInstance();
    delete list.m_device_list[0];
    SwitchPad* p = new SwitchPad();
    list.m_device_list[0] = p;
    return p;
}

// Runs the test drive, noting what the watcher showed each frame: the drive
// order, the frames each drive was watched, and the gauge within each
// drive's quarter, at its top when the drive ends (unless the test switch
// cut it).
emSeqId runWatched(racerig::Pad& hpad, std::vector<int>* horder, std::map<int, int>* hframes,
                   const std::function<void(int)>& hon_frame = {})
{
    std::vector<Seen> seen;
    hpad.on_frame = [&]() {
        if (clTestDriveThread* t = watcher()) {
            seen.push_back({clGameIo::getInstance().getStageId(), t->m_rate, static_cast<int>(t->m_loading.getUpdates())});
            if (hon_frame) hon_frame(static_cast<int>(seen.size()));
        }
    };
    clWakeupLoading::sm_last_drawn_percent = -1.0f;
    const emSeqId id = AllTestDrive();
    hpad.on_frame = nullptr;
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& f = seen[i];
        const int k = clTestDriveThread::stage_change_list[f.stage];
        EXPECT_GE(f.rate, 0.25f * k) << i;
        EXPECT_LE(f.rate, 0.25f * (k + 1)) << i;
        if (horder->empty() || horder->back() != f.stage) horder->push_back(f.stage);
        (*hframes)[f.stage] = f.updates;
        if ((i + 1 == seen.size() && id != SEQ_ID_TEST_MODE) || (i + 1 < seen.size() && seen[i + 1].stage != f.stage)) {
            EXPECT_EQ(f.rate, 0.25f * (k + 1)) << "the end of the drive on stage " << f.stage;
        }
    }
    return id;
}

}  // namespace

TEST_F(TestDrive, DrivesFactoryToCanyonAndRestoresWhatItChanged)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_JUNGLE_MOUNTAIN;
    World w(s, false);
    clGameIo& io = clGameIo::getInstance();
    io.setDifficulty(DIFFICULTY_EASY);
    const int step = SpriteAnimeFramerateSet(3);
    std::vector<int> order;
    std::map<int, int> frames;
    EXPECT_EQ(runWatched(w.pad(0), &order, &frames,
                         [&](int) {
                             EXPECT_EQ(io.getDifficulty(), DIFFICULTY_VERY_HARD);
                             EXPECT_EQ(io.getCarId(io.getActiveMachineId()),
                                       clTestDriveThread::car_id_list[io.getStageId()]);
                             EXPECT_TRUE(clEffectManager::isLive());
                             EXPECT_TRUE(clFragileManager::isLive());
                             EXPECT_TRUE(clRaceService::isLive());
                         }),
              SEQ_ID_EXIT);
    EXPECT_EQ(order, (std::vector<int>{STAGE_ID_FACTORY, STAGE_ID_ICE_SNOW, STAGE_ID_JUNGLE_MOUNTAIN,
                                       STAGE_ID_GRAND_CANYON}));
    // Every drive ended by itself after its lap.
    for (const auto& f : frames) EXPECT_LT(f.second, clTestDriveThread::FRAME_MAX) << "stage " << f.first;
    EXPECT_EQ(clWakeupLoading::sm_last_drawn_percent, 1.0f);

    EXPECT_EQ(io.getDifficulty(), DIFFICULTY_EASY);
    EXPECT_EQ(SpriteAnimeFramerateSet(step), 3);
    EXPECT_FALSE(l_demo);
    EXPECT_FALSE(l_initialize_race);
    EXPECT_FALSE(clRaceService::isLive());
    EXPECT_FALSE(clEffectManager::isLive());
    EXPECT_FALSE(clFragileManager::isLive());
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
}

// A drive that never laps (here: the canyon has no route for the automatic
// driver) is cut after 3000 frames, and the gauge still ends full.
TEST_F(TestDrive, DriveCutAt3000FramesStillFillsTheGauge)
{
    RaceSetupParam s;
    World w(s, false);
    ASSERT_EQ(std::remove((w.dir() + "/data-kelmor/drive/stage_1/root_grd.lno").c_str()), 0);
    std::map<int, int> frames;
    std::vector<int> order;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runWatched(w.pad(0), &order, &frames), SEQ_ID_EXIT);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(order.size(), 4u);
    EXPECT_EQ(frames[STAGE_ID_GRAND_CANYON], clTestDriveThread::FRAME_MAX);
    EXPECT_LT(frames[STAGE_ID_FACTORY], clTestDriveThread::FRAME_MAX);
    EXPECT_EQ(clWakeupLoading::sm_last_drawn_percent, 1.0f);
}

// The test switch ends it after the drive it came in; the race service and
// effect manager that start-up made before stay, what it made goes.
TEST_F(TestDrive, TestSwitchEndsItAndWhatWasMadeBeforeStays)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_JUNGLE_MOUNTAIN;
    World w(s, true);
    clEffectManager::create(false);
    SwitchPad* pad = installSwitchPad();
    std::vector<int> order;
    std::map<int, int> frames;
    EXPECT_EQ(runWatched(*pad, &order, &frames, [&](int hframe) { pad->on = hframe == 100 ? SW_TEST : 0; }),
              SEQ_ID_TEST_MODE);
    EXPECT_EQ(order, std::vector<int>{STAGE_ID_FACTORY});
    EXPECT_TRUE(clRaceService::isLive());
    EXPECT_TRUE(clEffectManager::isLive());
    EXPECT_FALSE(clFragileManager::isLive());
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
}
