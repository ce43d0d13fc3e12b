/*
 * Drive the race sound through whole races and check the audio calls it makes, as the log records
 * them. Each test starts a race with begin, advances it with step (race sound update, SE manager
 * update, ADX main, loopback render) and then counts log lines on particular player names. ply
 * turns an SE handle into the player name in the log by finding the first other-car engine's
 * cue-22 play and counting from there. The cases cover reverb areas, a race sound destroyed
 * mid-change, other-car engines, the music duck, checkpoint voices, the herd and the factory hall.
 */
#include <algorithm>
#include <cstdio>
#include <memory>

#include "datawriter/sound_data.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/sound_manager.h"
#include "rule_fixture.h"
#include "standin/audio/adx.h"
#include "support/audio_capture.h"

using namespace nsKelmorGameDef;

namespace {

// The race sound as the race service builds it, on the demo sound data and
// the kit's loopback output. Normal SE handles in making order: the count-up
// SE 0, the ground classes 1 to 14, the other-car engines 15 to 17, the
// take-down alert and SE 18 and 19; one-shots take the next free ones.
class RaceSoundArea : public RuleTest {
protected:
    enum { H_OTHER_ENGINE = 15, H_FIRST_FREE = 20 };

    // The demo sound data is written into the test directory before the managers are made, the SE
    // manager with a 4 MiB pool.
    void SetUp() override
    {
        RuleTest::SetUp();
        std::string error;
        ASSERT_TRUE(demodata::writeSoundData(m_dir.path(), &error)) << error;
        clSoundManager::create(4L * 1024 * 1024);
        clRaceSoundLoader::create();
    }
    void TearDown() override
    {
        // The rule fixture is torn down before the loader and then the sound manager are
        // destroyed.
        RuleTest::TearDown();
        clRaceSoundLoader::destroy();
        clSoundManager::destroy();
    }
    // A single race has 19 other cars.
    clRaceSound& begin(emGameMode hmode, emStageId hstage)
    {
        // The SE manager update after start puts each handle's play calls in the log, which ply
        // needs.
        start(hmode, hstage);
        clSoundManager::getInstance().getSEManager().update();
        return clRaceService::getInstance().getRaceSound();
    }
    clRaceEvent& event() { return clRaceService::getInstance().getRaceEvent(); }
    void step()
    {
        clRaceService::getInstance().getRaceSound().update();
        clSoundManager::getInstance().getSEManager().update();
        ADXM_ExecMain();
        m_audio.render();
    }
    // hengine: the handle of the first other-car engine (one later on the
    // ice stage, where the herd SE comes first).
    std::string ply(int h, int hengine = H_OTHER_ENGINE)
    {
        // The last cue-22 play sets the base, its player number less hengine; e.g. PlayCue(ply37,
        // 22) with hengine 15 gives base 22, so ply(20) is "ply42". With no such line the base
        // stays -1.
        int base = -1;
        for (const std::string& l : m_log.lines()) {
            int p = 0, cue = 0;
            if (std::sscanf(l.c_str(), "criAuPly_PlayCue(ply%d, %d)", &p, &cue) == 2 && cue == 22) base = p - hengine;
        }
        return "ply" + std::to_string(base + h);
    }

    testsupport::LoopbackAudio m_audio;
    testsupport::AudioCallLog m_log;
};

TEST_F(RaceSoundArea, ReverbAreaChangesMoveLiveOneShots)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    const std::string shot = ply(H_FIRST_FREE);
    // One-shot 41 takes the first free handle, whose name shot already holds.
    s.playOneShot(41, 0);
    clSoundManager::getInstance().getSEManager().update();
    struct Case {
        int area;
        int to_fx0, to_none, reverbs;
    } cases[] = {
        {2, 0, 0, 1},   // none -> 2: the area's reverb, one-shots stay
        {3, 1, 0, 1},   // 2 -> 3: live one-shots to the reverb slot
        {-1, 0, 1, 1},  // leaving: one-shots dry, the car reverb back
        {-1, 0, 0, 0},  // outside: nothing more
    };
    for (const Case& c : cases) {
        m_log.clear();
        event().m_reverb_area_id = c.area;
        step();
        EXPECT_EQ(m_log.count("criAuPly_SetEffectPatch_TALLOWMIR(" + shot + ", 10)"), c.to_fx0) << c.area;
        EXPECT_EQ(m_log.count("criAuPly_SetWetSendLevel(" + shot + ", 0)"), c.to_none) << c.area;
        EXPECT_EQ(m_log.count("criAu_SetEffectParameter_TALLOWMIR(10, 1, 112)"), c.reverbs) << c.area;
    }
}

// The reverb change is applied at the SE manager's next update, after the
// race sound may have gone.
TEST_F(RaceSoundArea, ARaceSoundGoneInAReverbChangesFrameLeavesTheChangeWhole)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    // The area change is made by the race sound's update and the race service destroyed before the
    // SE manager applies it; the reverb parameter call must still appear once.
    event().m_reverb_area_id = 4;
    event().m_reverb_param.m_decay_time = 3.5f;
    s.update();
    clRaceService::destroy();
    m_log.clear();
    clSoundManager::getInstance().getSEManager().update();
    EXPECT_EQ(m_log.count("criAu_SetEffectParameter_TALLOWMIR(10, 1, 112)"), 1);
}

TEST_F(RaceSoundArea, OtherCarsNearestThreeByDirectionAndFadingIn)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    const std::string engine[3] = {ply(H_OTHER_ENGINE), ply(H_OTHER_ENGINE + 1), ply(H_OTHER_ENGINE + 2)};
    s.setListener(0.0f, 0.0f, 0.0f, 0.0f);
    s.playCountGo();
    // The player's car faces along the course's z, which the race sound
    // takes as its x: +x is ahead, -x behind.
    struct Case {
        float sign;
        const char* ctrl[3];
    } cases[] = {
        // Front reach 1000: control (D + 1000) / 2. Slots end 50, 200, 100.
        {1.0f, {"525", "600", "550"}},
        // Back reach 800: control (1000 - 1.25 D) / 2.
        {-1.0f, {"468", "375", "437"}},
    };
    int ids[4];
    // Four cars but three engine slots: only the nearest three are heard, 50, 100 and 200, which
    // end up in slots as 50, 200, 100.
    for (int& id : ids) id = s.createCarSE(CAR_ID_DEFAULT, false);
    for (const Case& c : cases) {
        // Worked: ahead, 50 gives (50 + 1000) / 2 = 525 and 200 gives 600; behind, 100 gives (1000
        // - 125) / 2 = 437.5, written as 437, and 50 gives 468.
        const float d[4] = {100.0f, 200.0f, 300.0f, 50.0f};
        for (int i = 0; i < 4; ++i) s.setPosition(ids[i], c.sign * d[i], 0.0f, 0.0f);
        m_log.clear();
        step();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m_log.count("criAuPly_SetControlIcs(" + engine[k] + ", " + c.ctrl[k] + ")"), 1)
                << c.sign << " slot " << k;
        }
    }
    // Silent for the first 60 frames of the step, then heard.
    auto heard = [&]() {
        // Sums all four send levels of the first engine slot, so any sound from it counts as
        // heard.
        float sum = 0.0f;
        for (const std::string& l : m_log.matching("criAuPly_SetDrySendLevel(" + engine[0] + ",")) {
            float a = 0, b = 0, c = 0, e = 0;
            int p = 0;
            if (std::sscanf(l.c_str(), "criAuPly_SetDrySendLevel(ply%d, %g, %g, %g, %g)", &p, &a, &b, &c, &e) == 5) {
                sum += a + b + c + e;
            }
        }
        return sum;
    };
    // The two steps in the case loop count as frames 0 and 1, so this runs the fade through frame
    // 59.
    for (int f = 2; f < 60; ++f) {
        m_log.clear();
        step();
        EXPECT_EQ(heard(), 0.0f) << f;
    }
    m_log.clear();
    step();
    EXPECT_GT(heard(), 0.0f);
}

TEST_F(RaceSoundArea, MusicDucksInASpecialJumpAndComesBack)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    s.createBGM();
    const clRaceSound::_stSoundLogicConf& k = s.getSoundLogicConf();
    // A zero fade scale would make the duck untestable, so the run stops there.
    ASSERT_GT(k.m_BGM_JUMP_FADE_OUT_SCALE, 0.0f);
    rule().setSpecialJumpStatus(PLAYER_ID_1, SPECIAL_JUMP_STATUS_NOW);
    // A hundred updates in the jump bring the music to its floor, and a hundred after it back to
    // full; after the goal two updates reach the fade wait.
    for (int f = 0; f < 100; ++f) s.updateBGM();
    EXPECT_FLOAT_EQ(s.getBgmVolume(), k.m_FADE_OUT_BGM_MIN);
    rule().setSpecialJumpStatus(PLAYER_ID_1, SPECIAL_JUMP_STATUS_NOTHING);
    for (int f = 0; f < 100; ++f) s.updateBGM();
    EXPECT_FLOAT_EQ(s.getBgmVolume(), 1.0f);
    s.playGoal();
    s.updateBGM();
    s.updateBGM();
    EXPECT_EQ(s.getBgmState(), clRaceSound::BGM_STATE_RACE_FADE_WAIT);
}

TEST_F(RaceSoundArea, CheckPointsSkipTheFinalLapLineAndFollowTheVersusLeader)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    const int lines = clGameIo::l_stage_param[STAGE_ID_GRAND_CANYON].m_lap_line_member;
    std::vector<int> sounded;
    for (int lap = 1; lap < rule().getMaxLap(); ++lap) {
        m_log.clear();
        work(PLAYER_ID_1).m_lap = lap;
        // Two calls in one frame must start at most one voice; a lap counts as voiced only when
        // exactly one start is logged.
        s.playCheckPoint();
        s.playCheckPoint();
        if (m_log.count("ADXT_StartFname(") == 1) sounded.push_back(lap);
        step();
        for (int f = 0; f < 40; ++f) step();
    }
    for (int lap = 1; lap < rule().getMaxLap(); ++lap) {
        // The lap at max lap less the number of lap lines must stay silent, every other lap
        // voiced.
        if (lap != rule().getMaxLap() - lines) {
            EXPECT_NE(std::find(sounded.begin(), sounded.end(), lap), sounded.end()) << lap;
        } else {
            EXPECT_EQ(std::find(sounded.begin(), sounded.end(), lap), sounded.end()) << lap;
        }
    }

    clRaceSound& v = begin(GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON);
    // In versus, rank 1 among the players gives no voice, while rank 0 on the last lap does.
    work(PLAYER_ID_1).m_players_rank = 1;
    work(PLAYER_ID_1).m_lap = 1;
    m_log.clear();
    v.playCheckPoint();
    EXPECT_EQ(m_log.count("ADXT_StartFname("), 0) << "not leading the players";
    work(PLAYER_ID_1).m_players_rank = 0;
    work(PLAYER_ID_1).m_lap = rule().getMaxLap();
    v.playCheckPoint();
    EXPECT_EQ(m_log.count("ADXT_StartFname("), 1) << "leading at the goal line";
}

TEST_F(RaceSoundArea, HerdHeardFromTheNearestAnimalWithinReach)
{
    clRaceSound& s = begin(GAME_MODE_SINGLE, STAGE_ID_ICE_SNOW);
    // On the ice stage the herd SE comes before the engines, so the base is found one handle later
    // and the herd is handle 1.
    const std::string herd = ply(1, H_OTHER_ENGINE + 1);
    // The listener is at x 10: an animal 2500 away is not heard, one at distance 0 is heard
    // whatever others lie farther, and one 1999 away along z is still heard.
    s.setListener(10.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        std::vector<clVector3> animals;
        bool heard;
    } cases[] = {
        {{clVector3(2510.0f, 0.0f, 0.0f)}, false},
        {{clVector3(900.0f, 0.0f, 0.0f), clVector3(10.0f, 0.0f, 0.0f)}, true},
        {{}, false},  // positions last one frame
        {{clVector3(10.0f, 0.0f, 1999.0f)}, true},
    };
    for (const Case& c : cases) {
        for (const clVector3& a : c.animals) s.setCarivouPosition(a);
        m_log.clear();
        step();
        EXPECT_EQ(m_log.count("criAuPly_SetControlIcs(" + herd + ", 1000)"), c.heard ? 1 : 0) << c.animals.size();
        EXPECT_EQ(m_log.count("criAuPly_Pause(" + herd + ", 1)"), c.heard ? 0 : 1) << c.animals.size();
    }
    // Another stage has no herd: the positions are ignored.
    clRaceSound& other = begin(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON);
    // The herd handle does not exist here, so no control is logged at all.
    other.setCarivouPosition(clVector3(0.0f, 0.0f, 0.0f));
    m_log.clear();
    step();
    EXPECT_EQ(m_log.count("criAuPly_SetControlIcs("), 0);
}

TEST_F(RaceSoundArea, FactoryHallCompanionsFollowTheLapAndStopOnLeaving)
{
    begin(GAME_MODE_SINGLE, STAGE_ID_FACTORY);
    const int lines = static_cast<int>(rule().mimp_lap_line_list.size());
    ASSERT_EQ(lines, 4);
    // The hall's SEs take the first free handles: 121, 117, 118, then 120.
    const std::string hall[3] = {ply(H_FIRST_FREE), ply(H_FIRST_FREE + 1), ply(H_FIRST_FREE + 2)};
    const std::string yard = ply(H_FIRST_FREE + 3);
    // enter sets the ambient area (1, or -1 when the cue is -1), its cue, a control of 500 and the
    // own car's lap, then runs one step on a clear log.
    auto enter = [&](int cue, int lap) {
        event().m_ambse_area_id = cue < 0 ? -1 : 1;
        event().m_ambse_cue_no = cue;
        event().m_ambse_ics = 500;
        work(PLAYER_ID_1).m_lap = lap;
        m_log.clear();
        step();
    };
    // Counts play lines ending in this cue, so 117 does not also match 1117.
    auto started = [&](int cue) {
        int n = 0;
        for (const std::string& l : m_log.matching("criAuPly_PlayCue(")) {
            const std::string end = ", " + std::to_string(cue) + ")";
            n += l.size() > end.size() && l.compare(l.size() - end.size(), std::string::npos, end) == 0;
        }
        return n;
    };
    enter(121, 0);
    EXPECT_EQ(started(121), 1);
    EXPECT_EQ(started(117), 1) << "even lap group";
    EXPECT_EQ(started(118), 0);
    enter(121, 4);
    EXPECT_EQ(started(118), 1) << "odd lap group";
    enter(120, 4);
    EXPECT_EQ(started(120), 1);
    // Moving to the 120 area must stop each of the three hall handles once.
    for (const std::string& p : hall) EXPECT_EQ(m_log.count("criAuPly_Stop(" + p + ")"), 1) << p;
    enter(-1, 4);
    EXPECT_EQ(m_log.count("criAuPly_Stop(" + yard + ")"), 1) << "leaving stops the 120 area";
}

}  // namespace
