// Races run as the game runs them: a race sequence puts the race on a fiber
// and the frame loop runs it under a window until it ends. A pad stands in
// for the cabinet's controls; it reads the race after each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "graphics/held_window.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/device/cabinet_lamps.h"
#include "support/seat_lamp_board.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/race/race.h"
#include "kelmor/race/stage_param.h"
#include "kelmor/race/seq_race.h"
#include "kelmor/sound/race_sound_table.h"
#include "base/root_path.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "base/UtilDefs.h"
#include "service/application.h"
#include "standin/audio/adx.h"
#include "support/race_load.h"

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
    float speed = 0.0f;  // the own truck's, km/h, as its sound takes it
    int special_jump = 0;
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
            f.special_jump = hw.rule().getSpecialJumpStatus(emPlayerId(race->getActiveMachineId()));
        }
        if (const clCarObject* car = race->getCar(race->getActiveMachineId())) {
            f.pos = car->getPosition_();
            f.speed = car->getCarLogic_()->m_force.length() * 3.6f;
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
        for (const std::string& c : hf.calls) {
            for (int k = 0; k < 4; ++k) {
                if (c == kCountCalls[k]) since_each[k] = 0;
            }
        }
        if (since_count >= 0 && since_count < 30) count += hb;
        for (int k = 0; k < 4; ++k) {
            if (since_each[k] >= 0 && since_each[k] < 20) each[k] += hb;
            since_each[k] += since_each[k] >= 0 ? 1 : 0;
        }
        if (since_go >= 120 && since_go < 240) race_rms = std::max(race_rms, hb.rms(0) + hb.rms(1));
        if (since_go >= 0 && since_go < 40) before_music += hb;
        if (since_go >= 50 && since_go < 90) after_music += hb;
        // The last 40 frames before the goal: the end of the last lap.
        bool goal = false;
        for (const std::string& c : hf.calls) goal = goal || c == "goal";
        if (goal && before_goal.frames() == 0) {
            for (const testsupport::AudioBlock& b : recent) before_goal += b;
        }
        for (int c = 0; c < 4; ++c) peak = std::max(peak, hb.peak(c));
        recent.push_back(hb);
        if (recent.size() > 40) recent.pop_front();
        since_count += since_count >= 0 ? 1 : 0;
        since_go += since_go >= 0 ? 1 : 0;
    }
    // The strongest bin within 2 % of hf in a block.
    static float sweep(const testsupport::AudioBlock& hb, double hf)
    {
        float best = 0.0f;
        for (double g = hf * 0.98; g <= hf * 1.02; g += hf * 0.002) best = std::max(best, hb.tone(0, g));
        return best;
    }
    // The count-down voice's sweep, its strongest bin within 2 %.
    float countVoice() const
    {
        return sweep(count, demodata::voiceFrequency(29));
    }
    static constexpr const char* kCountCalls[4] = {"count 3", "count 2", "count 1", "go"};
    int since_count = -1, since_go = -1;
    int since_each[4] = {-1, -1, -1, -1};
    testsupport::AudioBlock count;
    testsupport::AudioBlock each[4];  // the first third of a second after each call
    testsupport::AudioBlock before_music, after_music, before_goal;
    std::deque<testsupport::AudioBlock> recent;
    float race_rms = 0.0f;
    float peak = 0.0f;  // of every speaker over the whole race
};

// The kit's call trace of a race, read a frame at a time beside the race's
// own record: when each voice and the music file started, the own engine's
// control against the truck's speed, and any cue started after the goal.
struct KitTrace {
    // hground: the front wheels' ground attributes the truck gave its sound this frame.
    void frame(const Frame& hf, const std::vector<std::string>& hkit, const unsigned* hground)
    {
        ++n;
        for (const std::string& c : hf.calls) {
            call_frame.emplace(c, n);
            if (goal < 0 && c == "goal") goal = n;
            if (goal >= 0 && c.rfind("oneshot ", 0) == 0) {
                int cue = -1, sheet = -1;
                // The result screens play their own SEs, cues 71 to 85.
                if (std::sscanf(c.c_str(), "oneshot %d %d", &cue, &sheet) == 2 && (cue < 71 || cue > 85)) {
                    asked_after_goal.push_back(cue);
                }
            }
        }
        int ply[3] = {}, cue[3] = {};
        for (const std::string& l : hkit) {
            if (l.rfind("ADXT_StartFname(", 0) == 0) {
                for (int v = 0; v < nsRaceSound::nsSoundList::VoiceNum; ++v) {
                    if (l.find(std::string(", ") + nsRaceSound::nsSoundList::l_Voice[v] + ")") != std::string::npos) {
                        voice_start.emplace(v, n);
                    }
                }
                if (music_start < 0 && l.find(music) != std::string::npos) {
                    music_start = n;
                    std::sscanf(l.c_str(), "ADXT_StartFname(adxt%d,", &music_adxt);
                }
            }
            int p = 0, c = 0;
            if (music_adxt > 0 && std::sscanf(l.c_str(), "ADXT_SetOutVol(adxt%d, %d)", &p, &c) == 2 &&
                p == music_adxt) {
                music_level = c;
            }
            if (std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &c) == 2) {
                // The own engine's three cues start together when the car takes the focus.
                ply[0] = ply[1], cue[0] = cue[1], ply[1] = ply[2], cue[1] = cue[2], ply[2] = p, cue[2] = c;
                if (engine < 0 && cue[0] == 1 && cue[1] == 21 && cue[2] == 19 && ply[1] == ply[0] + 1 &&
                    ply[2] == ply[0] + 2) {
                    engine = ply[0];
                }
                if (goal >= 0 && n > goal) started_after_goal.push_back(c);
            }
            if (engine >= 0 && std::sscanf(l.c_str(), "criAuPly_SetControlIcs(ply%d, %d)", &p, &c) == 2 &&
                p == engine) {
                control = c;
            }
            if (std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &c) == 2) sounding.insert(p);
            if (std::sscanf(l.c_str(), "criAuPly_Stop(ply%d)", &p) == 1) sounding.erase(p);
            // The other cars' three engines are made (and started paused) first of all.
            if (other < 0 && std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &c) == 2 && c == 22) {
                other = p;
            }
            float a = 0, b = 0, e = 0, g = 0;
            if (other >= 0 &&
                std::sscanf(l.c_str(), "criAuPly_SetDrySendLevel(ply%d, %g, %g, %g, %g)", &p, &a, &b, &e, &g) == 5 &&
                p >= other && p < other + 3) {
                other_front[p - other] = a + b;
                other_rear[p - other] = e + g;
            }
        }
        speed.push_back(hf.speed);
        // The music's level before a special jump, its lowest in the air and
        // its highest in the three seconds after.
        if (hf.special_jump == SPECIAL_JUMP_STATUS_NOW && music_adxt > 0) {
            if (jump_end != 0) {
                jump_end = 0;
                ducks.push_back({before_jump, music_level, -100000});
            }
            ducks.back().lowest = std::min(ducks.back().lowest, music_level);
        } else {
            if (jump_end == 0) jump_end = n;
            if (jump_end > 0 && n - jump_end < 180) {
                ducks.back().after = std::max(ducks.back().after, music_level);
            } else {
                before_jump = music_level;
            }
        }
        engine_control.push_back(control);
        float level = 0.0f;
        for (int k = 0; k < 3; ++k) {
            level += other_front[k] + other_rear[k];
            // Heard more from the front speakers, then more from the rear ones.
            if (other_front[k] > 2.0f * other_rear[k] && other_front[k] > 0.01f) other_ahead = true;
            if (other_rear[k] > 2.0f * other_front[k] && other_rear[k] > 0.01f) other_behind = true;
        }
        other_level.push_back(level);
        // A plain surface under both front wheels: its class's ground noise
        // sounds, and no other class's (the classes are made in order after
        // the count-up SE, before the other cars' engines).
        static const struct {
            unsigned attr;
            int cls;
        } surfaces[] = {{ASPHALT1, 0}, {ROCK, 0},         {DART1, 6},        {RUBBLE1, 6}, {SNOW1, 11}, {SNOWPOWDER1, 12},
                        {HEAVYSNOW1, 13}, {MUD1, 2},      {WIRENETTING1, 5}, {GRASS1, 7},  {OIL, 8},    {ICE2, 10},
                        {RIVER1, 9},     {WOOD1, 3},      {IRONPLATE1, 4},   {SOIL, 1}};
        if (hground != nullptr && other >= 0 && hground[0] == hground[1] && (goal < 0 || n < goal)) {
            for (const auto& g : surfaces) {
                if (hground[0] != g.attr) continue;
                int heard = 0;
                for (int k = 0; k < 14; ++k) heard += sounding.count(other - 14 + k) != 0 ? 1 << k : 0;
                ++ground_frames[g.cls];
                ground_heard[g.cls] += heard == 1 << g.cls ? 1 : 0;
            }
        }
    }
    // The first frame from hfrom on at which the truck's speed reached hkmh.
    int frameAtSpeed(float hkmh, int hfrom) const
    {
        for (size_t i = size_t(std::max(0, hfrom)); i < speed.size(); ++i) {
            if (speed[i] >= hkmh) return static_cast<int>(i);
        }
        return -1;
    }

    std::string music;
    int n = 0;
    int goal = -1;
    std::map<std::string, int> call_frame;
    std::map<int, int> voice_start;
    int music_start = -1;
    int engine = -1;
    int control = -1;
    std::vector<float> speed;
    std::vector<int> engine_control;
    std::vector<int> asked_after_goal, started_after_goal;
    int other = -1;
    float other_front[3] = {}, other_rear[3] = {};
    std::vector<float> other_level;  // the other cars' engines, all speakers
    bool other_ahead = false, other_behind = false;
    int music_adxt = -1, music_level = 0, before_jump = 0;
    int jump_end = -1;  // 0 in a special jump
    struct Duck {
        int before, lowest, after;
    };
    std::vector<Duck> ducks;
    std::set<int> sounding;                           // players started and not stopped
    std::map<int, int> ground_frames, ground_heard;  // by ground class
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
    int jumps = 0;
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
        testsupport::AudioCallLog kit;
        KitTrace trace;
        trace.music = nsRaceSound::StreamName[stage];
        const int nan_before = NaNcounter.load();
        // Loaded by the tips screen as a played race is, with the ground
        // bumps the attract replay also runs with, so the replay can repeat it.
        emSeqId id = SEQ_ID_NOTHING;
        {
            // The kit's output runs a block a frame: heard through the tips
            // too, so the race is heard in its own frames.
            w.pad(0).on_frame = [&]() { w.audio()->render(); };
            testsupport::RaceLoad load;
            ASSERT_EQ(load.id(), SEQ_ID_EXIT);
            testing::internal::CaptureStderr();
            // One lap holds every sound checked (the music loops within
            // it) and more than the replay shows: the referee's count of
            // gate crossings to the goal is cut to a lap's.
            bool shortened = false;
            id = runRecorded(w, stage, 60 * 60 * 6, &race, true, SeqSingleRace, [&](const Frame& f) {
                racerig::oneLap(w, &shortened);
                heard.frame(f, w.audio()->render());
                trace.frame(f, kit.lines(), clRaceService::isLive() ? w.sound().callRecord().m_grd_attr : nullptr);
                kit.clear();
                // A one-shot asked for after the goal.
                if (trace.goal >= 0 && trace.n == trace.goal + 2) w.sound().playOneShot(40, 0);
            });
            const std::string err = testing::internal::GetCapturedStderr();
            std::fputs(err.c_str(), stderr);
            // Every cue the race plays is in the demo sound data.
            EXPECT_EQ(err.find("not in its cue sheet"), std::string::npos) << err;
            EXPECT_EQ(err.find("empty cue-sheet slot"), std::string::npos) << err;
        }
        EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
        ASSERT_FALSE(race.empty());
        EXPECT_EQ(race.back().status, RACE_STATUS_GOAL) << race.size() << " frames, ended at " << race.back().pos.x
                                                         << " " << race.back().pos.z;
        EXPECT_FALSE(clApplication::getInstance().getFiberManager()->getMember());
        EXPECT_EQ(NaNcounter.load(), nan_before) << "no NaN in the race";

        // The count-down voice, then the engines and the music.
        EXPECT_GT(heard.countVoice(), 0.01f) << "count-down voice";
        EXPECT_GT(heard.race_rms, 0.02f) << "the race is heard";
        EXPECT_LE(heard.peak, 1.0f) << "the mix never clips";
        // Each count has its own voice, started with the call and heard.
        const int voices[4] = {29, 30, 31, 32};
        for (int k = 0; k < 4; ++k) {
            const int at = trace.call_frame[Hearing::kCountCalls[k]];
            ASSERT_GT(at, 0) << Hearing::kCountCalls[k];
            ASSERT_EQ(trace.voice_start.count(voices[k]), 1u) << "voice " << voices[k];
            EXPECT_GE(trace.voice_start[voices[k]], at) << Hearing::kCountCalls[k];
            EXPECT_LE(trace.voice_start[voices[k]], at + 1) << Hearing::kCountCalls[k];
            EXPECT_GT(Hearing::sweep(heard.each[k], demodata::voiceFrequency(voices[k])), 0.01f)
                << Hearing::kCountCalls[k];
        }
        // The stage's music 45 frames after the start (the frame of GO the
        // first of them), then heard.
        const int go = trace.call_frame["go"];
        EXPECT_EQ(trace.music_start, go + 44);
        const double root = demodata::musicFrequency(nsRaceSound::l_BgmFileId[stage]);
        EXPECT_GT(heard.after_music.tone(0, root), 3.0f * heard.before_music.tone(0, root) + 0.005f) << "music";
        // The music loops: still heard as the last lap ends.
        EXPECT_GT(heard.before_goal.tone(0, root), 0.5f * heard.after_music.tone(0, root)) << "music in the last lap";
        // In a special jump the music ducks and comes back after it.
        for (const KitTrace::Duck& d : trace.ducks) {
            EXPECT_LT(d.lowest, d.before) << "ducked in the air";
            EXPECT_GE(d.after, d.before) << "back after the jump";
        }
        jumps += int(trace.ducks.size());
        // The own engine rises with the throttle through first gear (a control
        // near 406 at 20 km/h, the top at 50) and drops where second gear
        // takes over at 55 km/h (to near 673).
        ASSERT_GE(trace.engine, 0) << "the own engine's cues";
        const int at20 = trace.frameAtSpeed(20.0f, go), at50 = trace.frameAtSpeed(50.0f, go),
                  at55 = trace.frameAtSpeed(55.0f, go);
        ASSERT_TRUE(at20 >= go && at50 > at20 && at55 >= at50) << at20 << " " << at50 << " " << at55;
        EXPECT_GT(trace.engine_control[size_t(at50)], trace.engine_control[size_t(at20)] + 300);
        int drop = 0;
        for (int i = at55 - 2; i <= at55 + 2; ++i) {
            drop = std::max(drop, trace.engine_control[size_t(i - 1)] - trace.engine_control[size_t(i)]);
        }
        EXPECT_GT(drop, 150) << "the gear change at 55 km/h";
        // The other cars' engines silent for a second after the start, then
        // heard, from ahead and from behind as cars pass.
        for (int i = go; i < go + 59; ++i) EXPECT_EQ(trace.other_level[size_t(i)], 0.0f) << "frame " << i;
        EXPECT_GT(*std::max_element(trace.other_level.begin() + go + 61, trace.other_level.begin() + go + 600), 0.0f);
        EXPECT_TRUE(trace.other_ahead);
        EXPECT_TRUE(trace.other_behind);
        // Each plain surface driven on is heard by its own ground noise.
        for (const auto& g : trace.ground_frames) {
            EXPECT_GE(trace.ground_heard[g.first], g.second * 9 / 10) << "ground class " << g.first;
        }
        EXPECT_FALSE(trace.ground_frames.empty());
        // After the goal no one-shot starts.
        ASSERT_GT(trace.goal, 0);
        EXPECT_FALSE(trace.asked_after_goal.empty());
        for (int cue : trace.asked_after_goal) {
            EXPECT_EQ(std::count(trace.started_after_goal.begin(), trace.started_after_goal.end(), cue), 0) << cue;
        }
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
    EXPECT_GT(jumps, 0) << "a special jump on some stage";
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
    // A lap is all a ghost needs.
    bool shortened = false;
    const emSeqId id = runRecorded(w, s.stage, 60 * 60 * 6, &race, true, SeqTimeAttackRace,
                                   [&](const Frame&) { racerig::oneLap(w, &shortened); });
    EXPECT_TRUE(shortened);
    EXPECT_EQ(id, SEQ_ID_RACE_AFTER);
    EXPECT_EQ(race.back().status, RACE_STATUS_GOAL);
    EXPECT_TRUE(std::filesystem::exists(nsGameReplay::GhostCar_SavedFile(s.stage)));
    // Its frames hold the countdown as well as the run: the next race still
    // takes it as a time a run can have.
    clCarDriveLog4GhostCar saved;
    const std::string path = nsGameReplay::GhostCar_SavedFile(s.stage);
    ASSERT_TRUE(saved.LoadLogFile(clCarDriveLog4GhostCar::VERSION, path.c_str()));
    RecordProperty("ghost_frames", static_cast<int>(saved.getFrame()));
    RecordProperty("ghost_ms", static_cast<int>(saved.m_fTotalTime * 1000.0f));
    // The frames as the race records them: the countdown standing on the
    // grid place, the timed run, then the result held with every input 0.
    const int frames = static_cast<int>(saved.getFrame());
    stDriveLogFrameData_ first{}, r{};
    ASSERT_TRUE(saved.ReadLog(0, &first));
    int still = 1;
    while (still < frames && saved.ReadLog(static_cast<unsigned>(still), &r) && r.vecX == first.vecX &&
           r.vecZ == first.vecZ) {
        ++still;
    }
    int idle = 0;
    while (idle < frames - still && saved.ReadLog(static_cast<unsigned>(frames - 1 - idle), &r) && r.fSteer == 0.0f &&
           r.fAccel == 0.0f && r.fBrake == 0.0f) {
        ++idle;
    }
    const int timed = static_cast<int>(std::lround(saved.m_fTotalTime * 60.0f));
    RecordProperty("ghost_still", still);
    RecordProperty("ghost_idle", idle);
    // The countdown's frames and the one the truck first moves in, then the
    // run, and no more than a few frames past the goal; the run is measured
    // without those, which the test above bounds on its own.
    EXPECT_NEAR(still, clRace::COUNT_START + 1, 1);
    EXPECT_LE(idle, 3);
    EXPECT_NEAR(frames - idle, clRace::COUNT_START + 1 + timed, 2);
    nsGameReplay::GhostCar_Initialize(nsGameReplay::GHOST_REC_FRAME_MAX);
    float t = 0.0f;
    EXPECT_TRUE(nsGameReplay::GhostCar_GetReplayTotalTime(&t));
    EXPECT_EQ(t, saved.m_fTotalTime);
    nsGameReplay::GhostCar_Finalize(false);
    SetRootPath("/");
}

TEST_F(RaceRun, AttractReplayWithoutItsLogIsSkipped)
{
    RaceSetupParam s;
    testsupport::SeatLampBoard lamp;
    ASSERT_TRUE(lamp.ok());
    World w(s, false);
    nsGameReplay::GameReplayFinal();
    clHeadLed::init(LED_OUT, 0);
    ASSERT_FALSE(lamp.frame());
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
    // The logo's lamp, lit and sent.
    EXPECT_TRUE(lamp.frame());
}

namespace {

// The cache's used entries loaded for a race, by name.
std::set<std::string> raceModels()
{
    std::set<std::string> names;
    if (!clDrawObjectCache::isLive()) return names;
    for (const auto* d : clDrawObjectCache::getInstance().getList()) {
        if (d->m_used && d->m_key == clDrawObjectCache::LOAD_KEY_RACE) names.insert(d->m_name);
    }
    return names;
}

}  // namespace

// After the tips screen the race draws the stage's models, the breakable
// objects and its own truck's display that the screen loaded, loading none
// of them again; the continue screen's close frees them.
TEST_F(RaceRun, ARaceUsesWhatTheTipsScreenLoaded)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_FACTORY;
    s.computer_cars = 0;
    World w(s, true);
    std::set<std::string> loaded;
    const clFragileManager* fragile = nullptr;
    const clCarDisp* prepared = nullptr;
    {
        testsupport::RaceLoad load;
        ASSERT_EQ(load.id(), SEQ_ID_EXIT);
        loaded = raceModels();
        const stStageParam& p = l_stage_params[s.stage];
        for (const char* model : {p.m_ground_shadow_on, p.m_ground_shadow_off, p.m_sky, p.m_stage_drop_shadow}) {
            EXPECT_EQ(loaded.count(model), 1u) << model;
        }
        ASSERT_TRUE(clFragileManager::isLive());
        fragile = &clFragileManager::getInstance();
        ASSERT_TRUE(clCarDispContainer::isLive());
        ASSERT_EQ(clCarDispContainer::getInstance().getList().size(), 1u);
        prepared = clCarDispContainer::getInstance().getList()[0].m_car_disp;

        int frames = 0;
        w.pad(0).on_frame = [&]() {
            clRace* race = currentRace();
            if (race == nullptr || ++frames < 5) return;
            EXPECT_EQ(raceModels(), loaded);
            EXPECT_EQ(&clFragileManager::getInstance(), fragile);
            EXPECT_EQ(race->getCar(race->getActiveMachineId())->getCarDispPtr(), prepared);
            EXPECT_EQ(clCarDispContainer::getInstance().getList().size(), 1u);
            stopSequence();
        };
        SeqSingleRace();
        w.pad(0).on_frame = nullptr;
        EXPECT_GE(frames, 5);
        // The race leaves them for the close.
        EXPECT_TRUE(clFragileManager::isLive());
        EXPECT_EQ(raceModels(), loaded);
    }
    EXPECT_FALSE(clFragileManager::isLive());
    EXPECT_TRUE(raceModels().empty());
}

TEST_F(RaceRun, AutomaticDriveCountsDownTenTimesAsFast)
{
    RaceSetupParam s;
    testsupport::SeatLampBoard lamp;
    ASSERT_TRUE(lamp.ok());
    lamp.light();
    World w(s);
    clRace* race = SeqAutoDrive();
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->isTimeSubtract());
    // The automatic drive leaves the seat lamp alone: standing with the
    // pedal up, a single race's lamp would go dark.
    clHeadLed::setStop(true);
    EXPECT_TRUE(lamp.frame());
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
