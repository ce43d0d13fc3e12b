// Races run as the game runs them: a race sequence puts the race on a fiber
// and the frame loop runs it under a window until it ends. A pad stands in
// for the cabinet's controls; it reads the race after each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "graphics/held_window.h"
#include "kelmor/cabinet_lamps.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kernel/root_path.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "service/UtilDefs.h"
#include "service/application.h"
#include "standin/audio/adx.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

using racerig::currentRace;
using racerig::stopSequence;


class RaceRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
    }
    void TearDown() override
    {
        clApplication::destroy();
        clSqAppConf::destroy();
    }
};

struct Frame {
    int cnt2;
    std::vector<std::string> calls;
    clVector3 pos;
    int bgm_wait;
    int status;
};

// Runs hrun (a race sequence) with the driver at the wheel, recording every
// frame of the race; stops the race after hlimit frames.
emSeqId runRecorded(World& hw, int hstage, int hlimit, std::vector<Frame>* hframes, bool hdrive,
                    const std::function<emSeqId()>& hrun, const std::function<void(const Frame&)>& hlisten = nullptr)
{
    racerig::CentreLineDriver driver(hstage);
    size_t seen = 0;
    int frames = 0;
    hw.pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        if (race == nullptr) return;
        Frame f;
        f.cnt2 = race->m_cnt2;
        f.bgm_wait = race->getBgmWait();
        if (clRaceService::isLive()) {
            const std::vector<std::string>& calls = hw.sound().callRecord().m_calls;
            for (; seen < calls.size(); ++seen) f.calls.push_back(calls[seen]);
            f.status = hw.rule().getRaceStatus(race->getActiveMachineId());
        }
        if (const clCarObject* car = race->getCar(race->getActiveMachineId())) {
            f.pos = car->getPosition_();
            if (hdrive) {
                driver.drive(*car, &hw.pad(0));
                // Boosting whenever the gauge is full.
                if (clRaceService::isLive() && hw.rule().isBoostPowerFull(race->getActiveMachineId())) {
                    hw.pad(0).next |= SW_BOOST;
                }
                // After the finish the start button walks the result screen to its close.
                if (clRaceService::isLive() && f.status != RACE_STATUS_RUNNING &&
                    f.status != RACE_STATUS_LOSS_TIME && frames % 2 == 0) {
                    hw.pad(0).next |= SW_START;
                }
            }
        }
        hframes->push_back(f);
        if (hlisten) hlisten(f);
        if (++frames >= hlimit) stopSequence();
    };
    const emSeqId id = hrun();
    hw.pad(0).on_frame = nullptr;
    return id;
}

// The frame (1 = the race's first) at which each call was first heard.
std::map<std::string, int> callFrames(const std::vector<Frame>& hframes)
{
    std::map<std::string, int> at;
    for (size_t i = 0; i < hframes.size(); ++i) {
        for (const std::string& c : hframes[i].calls) {
            at.emplace(c, static_cast<int>(i) + 1);
        }
    }
    return at;
}

// What the loopback output gave during a race: the half second after the
// first count-down call and the frames from 2 to 4 seconds after the start.
struct Hearing {
    void frame(const Frame& hf, const testsupport::AudioBlock& hb)
    {
        for (const std::string& c : hf.calls) {
            if (c == "count 3") since_count = 0;
            if (c == "go") since_go = 0;
        }
        if (since_count >= 0 && since_count < 30) count += hb;
        if (since_go >= 120 && since_go < 240) race_rms = std::max(race_rms, hb.rms(0) + hb.rms(1));
        since_count += since_count >= 0 ? 1 : 0;
        since_go += since_go >= 0 ? 1 : 0;
    }
    // The count-down voice's sweep, its strongest bin within 2 %.
    float countVoice() const
    {
        const double f = demodata::voiceFrequency(29);
        float best = 0.0f;
        for (double g = f * 0.98; g <= f * 1.02; g += f * 0.002) best = std::max(best, count.tone(0, g));
        return best;
    }
    int since_count = -1, since_go = -1;
    testsupport::AudioBlock count;
    float race_rms = 0.0f;
};

// One game frame of the sound with nothing of a race left: the managers'
// update, the kit's step, what played.
testsupport::AudioBlock idleFrame(World& hw)
{
    clSoundManager::getInstance().getSEManager().update();
    ADXM_ExecMain();
    return hw.audio()->render();
}

}  // namespace

TEST_F(RaceRun, CountdownScheduleAt60And30FramesASecond)
{
    struct Case {
        int fps;
        emGameMode mode;
    };
    for (const Case& c : {Case{60, GAME_MODE_SINGLE}, Case{30, GAME_MODE_SINGLE}, Case{60, GAME_MODE_TIMEATTACK}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, mode " << c.mode);
        RaceSetupParam s;
        s.mode = c.mode;
        World w(s, false);
        std::ofstream(w.dir() + "/kernel30.nut") << "FRAME_COUNT <- " << c.fps << "\n";
        testing::internal::CaptureStderr();
        clSqAppConf::create((w.dir() + "/kernel30.nut").c_str());
        testing::internal::GetCapturedStderr();
        const int step = 60 / c.fps;
        std::vector<Frame> frames;
        const int limit = 700;
        emSeqId id = runRecorded(w, s.stage, limit, &frames, false,
                                 [&]() { return c.mode == GAME_MODE_SINGLE ? SeqSingleRace() : SeqTimeAttackRace(); });
        clSqAppConf::destroy();
        EXPECT_EQ(id, SEQ_ID_EXIT);
        ASSERT_GE(frames.size(), 600u);

        // Each cue falls on the frame whose countdown (before its step) is the cue's count.
        std::map<std::string, int> at = callFrames(frames);
        auto frameOf = [&](int cnt) { return (390 - cnt) / step + 1; };
        EXPECT_EQ(at["oneshot 72 0"], frameOf(380));
        EXPECT_EQ(at["startcall"], frameOf(330));
        EXPECT_EQ(at["count 3"], frameOf(180));
        EXPECT_EQ(at["count 2"], frameOf(120));
        EXPECT_EQ(at["count 1"], frameOf(60));
        EXPECT_EQ(at["go"], frameOf(0));
        if (c.mode == GAME_MODE_SINGLE) {
            EXPECT_EQ(at["oneshot 56 0"], frameOf(270));
            EXPECT_EQ(at["oneshot 55 0"], frameOf(2));
        } else {
            EXPECT_EQ(at.count("oneshot 56 0"), 0u);
            EXPECT_EQ(at.count("oneshot 55 0"), 0u);
        }
        // The accelerator voice 5 seconds after the start, once.
        EXPECT_EQ(at["gogogo"], 5 * c.fps + 390 / step);
        // The music 45 frames after the start.
        int start = frameOf(0) - 1;
        EXPECT_EQ(frames[start - 1 + 45].bgm_wait, 0);
        EXPECT_EQ(frames[start - 2 + 45].bgm_wait, 1);
    }
}

TEST_F(RaceRun, SingleRaceToTheGoalAndItsReplayRepeatsIt)
{
    for (int stage = STAGE_ID_TOP; stage <= STAGE_ID_END; ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        RaceSetupParam s;
        s.stage = static_cast<emStageId>(stage);
        // With the sound as the development races make it, heard.
        s.sound = true;
        // The race service made ahead, as the sequence finds it: the
        // centre-line driver is no racer, so the clock gets ten minutes.
        World w(s, true);
        w.rule().setTime(600.0f);
        std::vector<Frame> race;
        Hearing heard;
        const int nan_before = NaNcounter.load();
        const emSeqId id = runRecorded(w, stage, 60 * 60 * 6, &race, true, SeqSingleRace,
                                       [&](const Frame& f) { heard.frame(f, w.audio()->render()); });
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        ASSERT_FALSE(race.empty());
        EXPECT_EQ(race.back().status, RACE_STATUS_GOAL) << race.size() << " frames, ended at " << race.back().pos.x
                                                         << " " << race.back().pos.z;
        EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
        EXPECT_EQ(NaNcounter.load(), nan_before) << "no NaN in the race";

        // The count-down voice, then the engines and the music.
        EXPECT_GT(heard.countVoice(), 0.01f) << "count-down voice";
        EXPECT_GT(heard.race_rms, 0.02f) << "the race is heard";
        // Nothing of the race sounds on; the system sounds still do.
        clSoundManager& sound = clSoundManager::getInstance();
        for (int h = 0; h < 64; ++h) EXPECT_FALSE(sound.getSEManager().isPlay(h, false)) << "SE " << h;
        for (int m = 0; m < clStreamManager::STREAM_OBJ_MAX; ++m) {
            EXPECT_FALSE(sound.getStreamManager().isPlay(m)) << "stream " << m;
        }
        // Only the reverb's tail dies away.
        float left = 0.0f;
        for (int i = 0; i < 90; ++i) left = idleFrame(w).peak(0);
        EXPECT_LT(left, 1e-4f) << "silence after the race";
        clSystemSound::getInstance().play(clSystemSound::SYS_COIN_IN);
        float coin = 0.0f;
        for (int i = 0; i < 3; ++i) coin = std::max(coin, idleFrame(w).tone(0, demodata::cueFrequency(3, 1)));
        EXPECT_GT(coin, 0.01f) << "a coin sounds within three frames";

        // The held recording plays as the attract replay of the stage.
        std::vector<Frame> replay;
        const emSeqId rid = runRecorded(w, stage, 60 * 60 * 6, &replay, false,
                                        [&]() { return SeqReplayDemoRace(static_cast<emStageId>(stage)); });
        EXPECT_EQ(rid, SEQ_ID_EXIT);
        EXPECT_FALSE(l_demo);
        ASSERT_GT(replay.size(), 1000u);
        // The attract replay shows the first 1800 frames of the run.
        size_t differ = 0;
        for (size_t i = 0; i < replay.size() && i < race.size() && i < 1800; ++i) {
            if (replay[i].pos.x != race[i].pos.x || replay[i].pos.y != race[i].pos.y ||
                replay[i].pos.z != race[i].pos.z) {
                ++differ;
                if (differ == 1) ADD_FAILURE() << "first differing frame " << i;
            }
        }
        EXPECT_EQ(differ, 0u);
    }
}

TEST_F(RaceRun, TimeAttackRaceRecordsAGhost)
{
    testsupport::TempDir root;
    std::string error;
    ASSERT_TRUE(demodata::makeDirs(root / "home/disk9/ghost", &error)) << error;
    SetRootPath(root.path());
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    s.stage = STAGE_ID_ICE_SNOW;
    World w(s, false);
    std::vector<Frame> race;
    const emSeqId id = runRecorded(w, s.stage, 60 * 60 * 6, &race, true, SeqTimeAttackRace);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_EQ(race.back().status, RACE_STATUS_GOAL);
    EXPECT_TRUE(std::filesystem::exists(nsGameReplay::GhostCar_SavedFile(s.stage)));
    SetRootPath("/");
}

TEST_F(RaceRun, AttractReplayWithoutItsLogIsSkipped)
{
    RaceSetupParam s;
    World w(s, false);
    nsGameReplay::GameReplayFinal();
    clHeadLed::init(LED_GAME_OVER, 0);
    if (!clEffectManager::isLive()) {
        clEffectManager::create(false);
    }
    testing::internal::CaptureStderr();
    const emSeqId id = SeqReplayDemoRace(STAGE_ID_FACTORY);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, SEQ_ID_NOTHING);
    EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
    EXPECT_FALSE(clRaceService::isLive());
    EXPECT_FALSE(clEffectManager::isLive());
    EXPECT_FALSE(l_demo);
    EXPECT_EQ(clHeadLed::sm_last_pattern, LED_LOGO);
}

TEST_F(RaceRun, AutomaticDriveCountsDownTenTimesAsFast)
{
    RaceSetupParam s;
    World w(s);
    clRace* race = SeqAutoDrive();
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->isTimeSubtract());
    EXPECT_EQ(clHeadLed::sm_last_pattern, LED_NO_ACTION);
    EXPECT_FALSE(w.sound().isEnable());
    std::vector<int> counts;
    w.pad(0).on_frame = [&]() {
        if (clRace* r = currentRace()) counts.push_back(r->getCount());
        if (counts.size() >= 60) stopSequence();
    };
    clApplication& app = clApplication::getInstance();
    app.runPre();
    app.run();
    app.runPost();
    w.pad(0).on_frame = nullptr;
    SeqAfterAutoDrive();
    ASSERT_GE(counts.size(), 39u);
    EXPECT_EQ(counts[37], 10);
    EXPECT_EQ(counts[38], 0);
    EXPECT_FALSE(l_demo);
}

TEST_F(RaceRun, NoFreeFiberSlotTearsTheServiceDown)
{
    RaceSetupParam s;
    World w(s, false);
    clFiberManager& fibers = *clApplication::getInstance().getFiberManager();
    // Every slot taken by a fiber parked before its first turn.
    struct Idle : clFiber {
        void* run(void*) override { return nullptr; }
    };
    for (int i = 0; i < clFiberManager::FIBER_MAX; ++i) {
        clFiberControl* slot = fibers.searchFiberControlPtr();
        ASSERT_NE(slot, nullptr);
        slot->place<Idle>();
        slot->start<Idle>(nullptr);
    }
    testing::internal::CaptureStderr();
    const emSeqId id = SeqSingleRace();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(id, SEQ_ID_ERROR);
    EXPECT_NE(err.find("no free fiber slot"), std::string::npos);
    EXPECT_FALSE(clRaceService::isLive());
    fibers.killAll();
    clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, true);
    clApplication::getInstance().run();
}

TEST_F(RaceRun, AutomaticDriveLapsAndEnds)
{
    for (int stage = STAGE_ID_TOP; stage <= STAGE_ID_END; ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        RaceSetupParam s;
        s.stage = static_cast<emStageId>(stage);
        World w(s);
        clRace* race = SeqAutoDrive();
        ASSERT_NE(race, nullptr);
        int frames = 0;
        w.pad(0).on_frame = [&]() {
            if (++frames >= 60 * 60 * 6) stopSequence();
        };
        clApplication& app = clApplication::getInstance();
        app.runPre();
        app.run();
        app.runPost();
        w.pad(0).on_frame = nullptr;
        SeqAfterAutoDrive();
        EXPECT_EQ(app.getSequencer()->getSeqId(), SEQ_ID_EXIT);
        EXPECT_LT(frames, 60 * 60 * 6) << "the drive ended by itself after its lap";
        EXPECT_GE(w.rule().getLap(PLAYER_ID_1, false), 1) << "a whole lap";
    }
}
