// The replay behind the ending as the ending screen runs it: set up, started
// on a fiber and run by the frame loop under a window until it ends, then
// removed. A pad stands in for the cabinet's controls and reads the replay
// after each frame.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "datawriter/course.h"
#include "datawriter/demo_tree.h"
#include "graphics/held_window.h"
#include "playdemo/ending_fixture.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/playdemo/race_play_demo.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kelmor/console/race_console.h"
#include "netbox/network.h"
#include "race/race_rig.h"
#include "service/application.h"
#include "support/race_load.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

class EndingReplay : public ::testing::Test {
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
        nsGameReplay::SetReplayDemo(false);
        clFragileManager::destroy();
        clEffectManager::destroy();
        clFglEffModelList::destroy();
        clApplication::destroy();
        glDisable(GL_SCISSOR_TEST);
    }
};

// A recording of hframes frames held as the last race's run: full
// accelerator, a little steering.
void holdRecording(int hframes)
{
    ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1));
    for (int i = 0; i < hframes; ++i) {
        stDriveLogFrameData_ d{0.1f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f};
        ASSERT_TRUE(nsGameReplay::GameReplayWriteFrame(d));
    }
}

// The stage's demo log in the world's folder, with these header fields.
void writeDemoLog(World& hw, int hstage, int hcars, int hframes)
{
    std::string error;
    ASSERT_TRUE(demodata::makeDirs(hw.dir() + "/data-kelmor/howto_demo", &error)) << error;
    clCarDriveLog2 log;
    log.InitLog(GAME_MODE_SINGLE, hstage, CAR_ID_Q2_A, hcars, 0, hframes);
    ASSERT_TRUE(log.StartRec());
    for (int i = 0; i < hframes; ++i) {
        log.UpdateRec(stDriveLogFrameData_{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f});
    }
    ASSERT_TRUE(log.endSaveLog((hw.dir() + "/" + nsGameReplay::GameReplayDemoFile(hstage)).c_str()));
}

struct Ending {
    emSeqId id = SEQ_ID_NOTHING;
    int frames = 0;  // frames the replay loop ran
    std::vector<clVector3> own;  // the own car after each frame
    int computer_cars = -1;
};

// Runs the ending's replay as the ending screen does; hon_frame sees the
// replay after each of its frames.
Ending runEnding(World& hw, const std::function<void(clRacePlayDemo&)>& hon_frame = {})
{
    Ending e;
    hw.pad(0).on_frame = [&]() {
        clRacePlayDemo* r = currentEnding();
        if (r == nullptr || r->getLoopFrame() == e.frames) return;
        e.frames = r->getLoopFrame();
        e.own.push_back(r->getCar(r->m_active_machine_id)->getPosition_());
        e.computer_cars = static_cast<int>(r->getEnemyCars().size());
        if (hon_frame) hon_frame(*r);
    };
    e.id = runEndingReplay();
    hw.pad(0).on_frame = nullptr;
    return e;
}

}  // namespace

TEST_F(EndingReplay, StopsAtItsFrameLimitOrTheEndOfItsLog)
{
    struct Case {
        const char* what;
        int recorded;  // a held recording of this length, or 0
        int demo;      // else the stage's demo log of this length, after a unison race
        int played;    // records played
    };
    for (const Case& c : {Case{"a long recording", 5000, 0, 2100}, Case{"a demo log", 0, 1500, 1500}}) {
        SCOPED_TRACE(c.what);
        RaceSetupParam s;
        s.stage = STAGE_ID_ICE_SNOW;
        s.computer_cars = 0;
        World w(s, false);
        if (c.recorded > 0) {
            holdRecording(c.recorded);
        } else {
            clGameIo::getInstance().setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
            writeDemoLog(w, s.stage, 0, c.demo);
        }
        int rest = -1;
        const Ending e = runEnding(w, [&](clRacePlayDemo& r) {
            if (r.getLoopFrame() == c.played) rest = nsGameReplay::getReplayRestFrame();
        });
        EXPECT_EQ(e.id, SEQ_ID_EXIT);
        // One record a frame; the frame after the last raises the end, and
        // the fiber ends after it.
        EXPECT_EQ(e.frames, c.played + 1);
        EXPECT_EQ(rest, nsGameReplay::REPLAY_ENDING_FRAME_MAX - c.played);
        EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
        EXPECT_FALSE(clRaceService::isLive());
        EXPECT_FALSE(nsGameReplay::l_end);
        EXPECT_EQ(nsGameReplay::GameReplayLog(), nullptr);
    }
}

TEST_F(EndingReplay, StartEndsItFromFrame61)
{
    RaceSetupParam s;
    s.computer_cars = 0;
    World w(s, false);
    holdRecording(1000);
    // The start button held down from the first frame.
    const Ending e = runEnding(w, [&](clRacePlayDemo&) { w.pad(0).next = SW_START; });
    EXPECT_EQ(e.id, SEQ_ID_EXIT);
    EXPECT_EQ(e.frames, 61);
}

TEST_F(EndingReplay, WithoutALogItEndsOnTheNextFrame)
{
    RaceSetupParam s;
    World w(s, false);
    // After a unison race the stage's demo is wanted, and there is none.
    clGameIo::getInstance().setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
    testing::internal::CaptureStderr();
    const Ending e = runEnding(w);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.id, SEQ_ID_EXIT);
    EXPECT_EQ(e.frames, 1);
    EXPECT_EQ(clGameIo::getInstance().getTwoPlayerSubMode(), SUBMODE_2P_NO);
}

TEST_F(EndingReplay, ComputerCarsAreCappedAt20)
{
    RaceSetupParam s;
    World w(s, false);
    clGameIo::getInstance().setTwoPlayerSubMode(SUBMODE_2P_UNISON_MODE);
    writeDemoLog(w, s.stage, 25, 3);
    const Ending e = runEnding(w);
    EXPECT_EQ(e.computer_cars, 20);
    EXPECT_EQ(e.frames, 4);
}

// In versus the replay ends as soon as this cabinet's entry or its
// partner's shows the race's end on the link, whatever the replay's progress.
TEST_F(EndingReplay, VersusEndsWhenEitherEntryShowsTheRaceEnd)
{
    for (int member : {0, 1}) {
        SCOPED_TRACE(member);
        RaceSetupParam s;
        s.mode = GAME_MODE_VERSUS;
        s.versus_entered = 2;
        s.computer_cars = 0;
        World w(s, false);
        holdRecording(1000);
        const Ending e = runEnding(w, [&](clRacePlayDemo& r) {
            if (r.getLoopFrame() != 30) return;
            clNBGPGNFlowStatus f;
            f.set(GNF_RACE_END, false);
            f.setServerId(-1);
            const std::vector<char> b = f.toBytes();
            clNetwork::getInstance().getClientReceiver().receive(member, b.data(), static_cast<int>(b.size()));
        });
        EXPECT_EQ(e.id, SEQ_ID_EXIT);
        EXPECT_EQ(e.frames, 31);
    }
}

// The recorded run of a single race, driven again behind the ending with
// fresh computer cars, passes the same places frame by frame.
TEST_F(EndingReplay, RecordedRaceReplaysToTheSamePositions)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_JUNGLE_MOUNTAIN;
    World w(s, false);
    const int frames = 1200;
    std::vector<clVector3> race;
    int k = 0;
    w.pad(0).on_frame = [&]() {
        clRace* r = dynamic_cast<clRace*>(clGraphics::getInstance().getCallback());
        if (r == nullptr) return;
        race.push_back(r->getCar(r->getActiveMachineId())->getPosition_());
        // Full throttle, weaving, a short brake now and then.
        ++k;
        w.pad(0).accel = 1.0f;
        w.pad(0).steer = (k / 90) % 2 == 0 ? 0.3f : -0.3f;
        w.pad(0).brake = k % 200 < 10 ? 1.0f : 0.0f;
        if (static_cast<int>(race.size()) >= frames) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        }
    };
    // Loaded as before a played race; the ending comes before the close.
    testsupport::RaceLoad load;
    ASSERT_EQ(load.id(), SEQ_ID_EXIT);
    std::srand(5);
    SeqSingleRace();
    w.pad(0).on_frame = nullptr;
    ASSERT_GE(race.size(), static_cast<size_t>(frames));

    // Whatever the random numbers do.
    std::srand(977);
    const Ending e = runEnding(w);
    ASSERT_GE(e.own.size(), static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(e.own[i].x, race[i].x) << "frame " << i;
        ASSERT_EQ(e.own[i].y, race[i].y) << "frame " << i;
        ASSERT_EQ(e.own[i].z, race[i].z) << "frame " << i;
    }
    // The car really went somewhere.
    const float dx = race.back().x - race.front().x, dz = race.back().z - race.front().z;
    EXPECT_GT(dx * dx + dz * dz, 100.0f * 100.0f);
}

// The console in its demo form: run id 4 every frame, the boost gauge from
// the recorded run, its sounds off.
TEST_F(EndingReplay, ConsoleShowsTheRecordedBoostGaugeSilently)
{
    RaceSetupParam s;
    s.computer_cars = 0;
    World w(s, false);
    ASSERT_TRUE(nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1));
    for (int i = 0; i < 450; ++i) {
        stDriveLogFrameData_ d{0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, i < 200 ? 0.0f : 0.5f};
        ASSERT_TRUE(nsGameReplay::GameReplayWriteFrame(d));
    }
    std::vector<float> rotation;
    bool sound = false;
    runEnding(w, [&](clRacePlayDemo& r) {
        clRaceConsole* c = r.m_race_console.get();
        EXPECT_EQ(c->getRunId(), 4);
        sound = sound || c->boost()->getSoundFlag();
        rotation.push_back(c->boost()->getGageRotation());
    });
    ASSERT_GE(rotation.size(), 450u);
    EXPECT_FALSE(sound);
    EXPECT_NE(rotation[440], rotation[150]) << "the gauge follows the recorded power";
}
