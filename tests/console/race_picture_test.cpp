// The console in whole races as the game runs them: a race sequence under
// the 1280 x 768 frame, a scripted driver at the wheel, the HUD read back
// from the screen after the race has drawn its frame. The probes look for the
// demo cards the console's slots show (each a colour of its own); chosen
// frames match stored pictures (KELMOR_WRITE_REFERENCE=1 rewrites them).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "kernel/tallowmir/glprocs_link.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "datawriter/console_set.h"
#include "expected_values.h"
#include "datawriter/demo_tree.h"
#include "datawriter/navi_sprites.h"
#include "datawriter/result_sprites.h"
#include "datawriter/sprite_set.h"
#include "fbo_param_list.h"
#include "kelmor/car/car_landing_judge.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/console/console_util.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/records/race_grade.h"
#include "kelmor/console/race_result_common.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/console/race_console_vs_position.h"
#include "kelmor/console/race_console_win_num.h"
#include "kelmor/race/seq_race.h"
#include "kernel/debug_font.h"
#include "kernel/fbo.h"
#include "race_navi_checks.h"
#include "base/root_path.h"
#include "kernel/sq_app_conf.h"
#include "nn/nnprint.h"
#include "race/race_rig.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sprite/sprite_data.h"
#include "support/card_check.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/race_harness.h"
#include "support/versus_link.h"
#include "support/records.h"
#include "support/records_root.h"
#include "support/slow_file_cache.h"

using namespace nsKelmorGameDef;

namespace {

const int kWidth = 1280, kHeight = 768;
const int kMainWidth = 320, kMainHeight = 192;

using racerig::currentRace;
using racerig::stopSequence;


// Within 12 of 0xRRGGBB in each channel.
bool near(uint32_t hrgba, uint32_t hrgb)
{
    for (int k = 0; k < 3; ++k) {
        const int want = int((hrgb >> (16 - 8 * k)) & 0xFF), got = int((hrgba >> (24 - 8 * k)) & 0xFF);
        if (std::abs(want - got) > 12) {
            return false;
        }
    }
    return true;
}

class RaceHud : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        l_error_in = false;
        clApplication::create();
        // The HUD on the 1280 x 768 screen is what these tests read; the race
        // scene under it is drawn on a small main screen, which keeps each
        // frame cheap under the software renderer.
        const std::string conf = m_conf.path() + "/kernel.nut";
        std::ofstream(conf) << "MAIN_SCREEN_XSIZE <- " << kMainWidth << "\nMAIN_SCREEN_YSIZE <- " << kMainHeight
                            << "\nSHEET <- false\n";
        const clSqAppConf& c = *clSqAppConf::create(conf.c_str());
        ASSERT_EQ(c.m_main_screen_xsize, kMainWidth);
        ASSERT_EQ(c.m_screen_xsize, kWidth);
        fboParamListSetSize(kMainWidth, kMainHeight, kWidth, kHeight);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
        racerig::installPads(&m_pad0, &m_pad1);
    }
    void TearDown() override
    {
        scissorFrames(false);
        if (clGameIo::isLive()) nsGameReplay::GhostCar_Finalize(false);
        clFrameBufferObjectManager::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
        clInputDevice::destroy();
        raceharness::leaveLink();
        ConsoleTest::TearDown();
    }

    // The race of a mode and stage with three computer cars and ten minutes
    // on the clock, run by its sequence; hframe sees the race after each of
    // its frames (1 = the race's first) until it returns false.
    void run(emGameMode hmode, emStageId hstage, const std::function<bool(clRace&, int)>& hframe,
             const std::function<void()>& hbefore = nullptr)
    {
        startRace(hmode, hstage);
        clGameIo::getInstance().setOtherCarMember(3);
        rule().setTime(600.0f);
        if (hbefore) hbefore();
        int frames = 0;
        bool going = true;
        // Only what the test reads is drawn whole (redraw, matchesPicture):
        // every other frame makes all its GL calls but draws into one pixel,
        // which keeps a whole race cheap under the software renderer.
        scissorFrames(true);
        m_pad0->on_frame = [&]() {
            if (m_link != nullptr) m_link->frame();
            clRace* race = currentRace();
            if (race == nullptr || !going) return;
            going = hframe(*race, ++frames);
            scissorFrames(true);
            if (!going) stopSequence();
        };
        m_pad0->accel = 1.0f;
        hmode == GAME_MODE_TIMEATTACK ? SeqTimeAttackRace()
        : hmode == GAME_MODE_VERSUS   ? SeqVersusRace()
                                      : SeqSingleRace();
        m_pad0->on_frame = nullptr;
    }

    static void scissorFrames(bool hon)
    {
        glScissor(0, 0, 1, 1);
        hon ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    }
    // The race draws its frame once more, whole; the screen as it then stands.
    static void redraw(clRace& hrace)
    {
        scissorFrames(false);
        glViewport(0, 0, kWidth, kHeight);
        hrace.draw();
        glFinish();
    }
    // A pixel of the HUD's space (y down).
    static uint32_t probe(float x, float y)
    {
        return testsupport::GlWindow::readPixel(int(x), kHeight - 1 - int(y));
    }
    // The colour of what a slot shows: its own card, a replacement image's
    // card or a UV record's card.
    static uint32_t cardColor(int hslot, int hshown)
    {
        if (hshown == 0) return demodata::spriteCardColor(hslot);
        return hshown >= 100000 ? demodata::consoleUvCardColor(hshown - 100000) : demodata::spriteCardColor(hshown);
    }
    // Every listed slot that the animation's drawn frame holds is on the
    // screen at its place, showing what the console entered for it; the
    // number of slots seen.
    static int slotsOnScreen(const clConsoleAnimObj& hobj, const std::vector<int>& hslots)
    {
        float ax = 0, ay = 0;
        hobj.anime().getPosition(&ax, &ay);
        const int frame = hobj.anime().getDrawFrame();
        int seen = 0;
        for (int slot : hslots) {
            float x = 0, y = 0;
            const int shown = ConsoleTest::shown(hobj, slot);
            if (shown == 1 || !demodata::consoleSlotPlace(hobj.getAnimId(), frame, slot, &x, &y)) continue;
            ++seen;
            EXPECT_TRUE(near(probe(ax + x + 3.0f, ay + y + 3.0f), cardColor(slot, shown)))
                << "animation " << hobj.getAnimId() << " frame " << frame << " slot " << slot << " shows " << shown;
        }
        return seen;
    }
    // What keeps the time in the animation's drawn frame from reading with
    // its colon and its point (hslots: minutes, tens and units of seconds,
    // tenths; digit cards 32 x hh); empty when it does.
    static std::string timeMiss(const clConsoleAnimObj& hobj, const int* hslots, int hh)
    {
        float ax = 0, ay = 0, x[4], y[4];
        hobj.anime().getPosition(&ax, &ay);
        for (int i = 0; i < 4; ++i) {
            if (!demodata::consoleSlotPlace(hobj.getAnimId(), hobj.anime().getDrawFrame(), hslots[i], &x[i], &y[i])) {
                return "slot " + std::to_string(hslots[i]) + " not drawn";
            }
            x[i] += ax;
        }
        return testsupport::timeSeparatorsMiss(testsupport::readBackBuffer(kWidth, kHeight), int(x[0]) + 32, int(x[1]),
                                               int(x[2]) + 32, int(x[3]), int(x[1]), 32, int(ay + y[1]), hh);
    }
    // The body of the animation's drawn frame shows at its top left corner,
    // in that frame's tint.
    static bool bodyShows(const clConsoleAnimObj& hobj)
    {
        float ax = 0, ay = 0;
        hobj.anime().getPosition(&ax, &ay);
        const demodata::ConsoleLayout b = demodata::consoleLayout(hobj.getAnimId());
        return near(probe(ax + b.x + 1.0f, ay + b.y + 1.0f),
                    demodata::consoleBodyTint(hobj.getAnimId(), hobj.anime().getDrawFrame()));
    }

    // Layer 9's pixels inside the dial's corner (the right 30.5 % of the
    // screen, the lowest 29.7 %) that the layer draws: each is added onto
    // the picture, so the screen is at least as bright there. The number of
    // such pixels; the meter's card there says its state, so the corner
    // also holds the card's ink (opaque black, which adds nothing).
    static int layerAddedInCorner()
    {
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        const int w = fbo.getWidth(DRAW_BUFFER_ID_CONSOLE_LAYER), h = fbo.getHeight(DRAW_BUFFER_ID_CONSOLE_LAYER);
        std::vector<uint8_t> layer(size_t(w) * h * 4);
        glBindTexture(GL_TEXTURE_2D, fbo.getColorTextureGLId(DRAW_BUFFER_ID_CONSOLE_LAYER));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, layer.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const testsupport::Picture screen = testsupport::readBackBuffer(kWidth, kHeight);
        int drawn = 0, darker = 0, ink = 0;
        for (int y = 0; y < int(h * 0.296875f); ++y) {
            for (int x = int(w * 0.6953125f) + 1; x < w; ++x) {
                const uint8_t* l = &layer[(size_t(y) * w + x) * 4];
                if (l[3] == 255 && l[0] + l[1] + l[2] == 0) ++ink;
                if (l[3] == 0 || l[0] + l[1] + l[2] == 0) continue;
                ++drawn;
                const int sx = x * kWidth / w, sy = kHeight - 1 - y * kHeight / h;
                const uint8_t* s = &screen.rgb[(size_t(sy) * kWidth + sx) * 3];
                for (int c = 0; c < 3; ++c) {
                    if (s[c] + 3 < int(l[c] * l[3] / 255)) {
                        ++darker;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(darker, 0) << "of " << drawn << " layer pixels";
        EXPECT_GT(ink, 30) << "the meter's word";
        return drawn;
    }

    // The race's HUD as it stands, drawn once more on black (the stored
    // pictures hold the HUD, not the race picture under it), matches its
    // stored picture. A race frame's HUD (not a result screen) keeps to a
    // few draws and binds.
    static void matchesPicture(clRace& hrace, const std::string& hname, bool hhud = true)
    {
        scissorFrames(false);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clGraphics& g = clGraphics::getInstance();
        g.pushView(false);
        g.getView().setDrawRect(0, 0, kWidth, kHeight);
        g.getView().setup();
        orvaglSetCounting(true);
        orvaglResetCounts();
        hrace.getConsole()->draw();
        const OrvaglCounts counts = orvaglTotalCounts();
        orvaglSetCounting(false);
        g.popView();
        glFinish();
        // What the console asks of the GPU, whatever its renderer: a texture
        // is bound only for a draw that uses it, and the sprites' colours
        // ride with their corners rather than being set batch by batch.
        // The console's images are cells of one atlas, so that colour, file
        // and place do not split the HUD into draws of their own.
        EXPECT_GT(counts.draws, 0u) << hname;
        if (hhud) {
            EXPECT_LE(counts.draws, 8u) << hname;
            EXPECT_LE(counts.textureBinds, 10u) << hname;
        }
        EXPECT_LE(counts.textureBinds, counts.draws) << hname;
        EXPECT_LE(counts.colourSets, 4u) << hname;
        std::string message;
        const std::string reference = std::string(KELMOR_SOURCE_DIR) + "/tests/console/reference/" + hname + ".png";
        const std::string got = std::string(KELMOR_BINARY_DIR) + "/" + hname + "_got.png";
        EXPECT_TRUE(testsupport::matchesReference(testsupport::readBackBuffer(kWidth, kHeight), reference, got,
                                                  &message))
            << message;
    }

    void runToTheResult(emGameMode hmode);
    void runVersusToTheResult(int hplace);

    // The linked cabinets of a versus race, ticked each frame.
    versuslink::Match* m_link = nullptr;

    racerig::Pad* m_pad0 = nullptr;
    racerig::Pad* m_pad1 = nullptr;
    testsupport::TempDir m_conf;
};

}  // namespace

class RaceHudStages : public RaceHud, public testing::WithParamInterface<int> {};

// A single race on each stage, the centre-line driver at the wheel. Late in
// the countdown the referee is told the own car has done its first lap
// (during the countdown the referee does not count gates), and the gauge is
// filled at the start; 250 frames after the start the HUD is read.
// On the factory the race loads and draws while a slow loader is still
// filling the file cache with the data tree: the same picture.
TEST_P(RaceHudStages, SingleRaceShowsItsConsole)
{
    const emStageId stage = static_cast<emStageId>(GetParam());
    std::unique_ptr<testsupport::SlowFileCache> cache;
    if (stage == STAGE_ID_FACTORY) {
        // What the race reads, spelled as its readers spell it.
        cache = std::make_unique<testsupport::SlowFileCache>(std::vector<std::string>{
            "./data-kelmor/console", "./data-kelmor/effect", "data-kelmor/console", "data-kelmor/effect",
            "data-kelmor/car_data2", "data-kelmor/drive", "data-kelmor/stage_4"});
    }
    struct Seen {
        int start_frame;
        bool countdown;
    };
    std::vector<Seen> seen;
    bool probed = false;
    racerig::CentreLineDriver driver(stage);
    // Debug text shows, as it does in the game.
    ASSERT_TRUE(clDebugFont::create(16, 16));
    run(GAME_MODE_SINGLE, stage, [&](clRace& race, int f) {
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
        clRaceConsole& k = *race.getConsole();
        clGameRule::clCarWork& w = ownCar();
        const int gates = static_cast<int>(rule().mimp_lap_line_list.size());
        seen.push_back({k.getNowFrame_StartObj(), k.getCountDownConsoleDisp()});
        if (f == 300) {
            w.m_lap = gates;
            w.m_lap_update = true;
        } else if (f == 301) {
            w.m_lap_update = false;
        }
        if (race.m_cnt == 0 && rule().getBoostPower(own()) < 1.0f) rule().setBoostPower(own(), 1.0f);
        if (f < 640) return true;

        nnsDebugNum = 0;
        redraw(race);
        EXPECT_EQ(nnsDebugNum, 0) << "the race's draw puts no debug text over its HUD";
        // The remaining time in whole seconds, the lap counter moved on to 2.
        const int t = int(rule().getTime());
        const int want_time[3] = {t / 100 % 10, t / 10 % 10, t % 10};
        for (int i = 0; i < 3; ++i) {
            const int slots[3] = {clRaceConsoleTime::SLOT_HUNDREDS, clRaceConsoleTime::SLOT_TENS,
                                  clRaceConsoleTime::SLOT_ONES};
            EXPECT_EQ(shown(k.time()->anim(), slots[i]), UV(clRaceConsoleTime::timeTbl_Sec_uv[want_time[i]])) << i;
        }
        EXPECT_EQ(slotsOnScreen(k.time()->anim(), {clRaceConsoleTime::SLOT_HUNDREDS, clRaceConsoleTime::SLOT_TENS,
                                                   clRaceConsoleTime::SLOT_ONES}),
                  3);
        // Its heading, TIME, stands before the digits.
        float heading_x = 0, heading_y = 0, tens_x = 0, tens_y = 0;
        const int time_frame = k.time()->anim().anime().getDrawFrame();
        EXPECT_TRUE(demodata::consoleSlotPlace(206, time_frame, 224, &heading_x, &heading_y));
        EXPECT_TRUE(demodata::consoleSlotPlace(206, time_frame, clRaceConsoleTime::SLOT_TENS, &tens_x, &tens_y));
        EXPECT_LT(heading_x, tens_x);
        EXPECT_EQ(slotsOnScreen(k.time()->anim(), {224}), 1);
        const int lap = w.m_lap / gates + 1;
        EXPECT_GE(lap, 2);
        EXPECT_EQ(k.lapCount()->getNowLap(), lap);
        EXPECT_EQ(shown(k.lapCount()->counter(), clRaceConsoleLapCount::SLOT_NEW),
                  clRaceConsoleLapCount::nLapNumTable[lap]);
        EXPECT_GE(slotsOnScreen(k.lapCount()->counter(), {clRaceConsoleLapCount::SLOT_OLD, clRaceConsoleLapCount::SLOT_NEW,
                                                          clRaceConsoleLapCount::SLOT_TOTAL}),
                  2);
        // The speed the referee keeps, in the dial.
        const int v = rule().m_speed;
        EXPECT_GT(v, 20);
        const int want_speed[3] = {v / 100 % 10, v / 10 % 10, v % 10};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown(k.boost()->gauge2(), clRaceConsoleBoost::SLOT_SPEED[i]),
                      clRaceConsoleBoost::l_number_sprite[want_speed[i]]);
        }
        EXPECT_EQ(slotsOnScreen(k.boost()->gauge2(), {clRaceConsoleBoost::SLOT_SPEED[0], clRaceConsoleBoost::SLOT_SPEED[1],
                                                      clRaceConsoleBoost::SLOT_SPEED[2]}),
                  3);
        // Position among four cars.
        const int p = k.position()->getNowPosition();
        EXPECT_EQ(p, w.m_rank + 1);
        EXPECT_GE(slotsOnScreen(k.position()->anim(), {58, 928, 1152, 1605, 2088}), 2);
        // A full gauge, drawn through layer 9 into the dial's corner.
        EXPECT_TRUE(k.boost()->getBoostState() == clRaceConsoleBoost::ANM_ST_BOOST_FULL ||
                    k.boost()->getBoostState() == clRaceConsoleBoost::ANM_ST_BOOST_KEEP);
        EXPECT_GT(layerAddedInCorner(), 200);
        matchesPicture(race, "race_stage_" + std::to_string(GetParam()));
        EXPECT_TRUE(bodyShows(k.time()->anim()));
        // The navigation as the race draws it: every computer car marked.
        EXPECT_EQ(racenavi::expectNavigation(race, "race_navi_stage_" + std::to_string(GetParam())), 3);
        probed = true;
        return false;
    });
    clDebugFont::destroy();
    EXPECT_TRUE(probed);

    // The countdown display comes on the frame after the start sign's frame
    // passes 180, and not before.
    size_t on = 0;
    while (on < seen.size() && !seen[on].countdown) ++on;
    ASSERT_GE(on, 2u);
    ASSERT_LT(on, seen.size());
    EXPECT_GT(seen[on - 1].start_frame, 180);
    EXPECT_LE(seen[on - 2].start_frame, 180);
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceHudStages, testing::Values(0, 1, 2, 3));

// Time attack: the running lap's line and the stage's top time.
TEST_F(RaceHud, TimeAttackShowsItsLapLineAndTopTime)
{
    testsupport::setStageRecord(STAGE_ID_ICE_SNOW, 83500);
    bool probed = false;
    racerig::CentreLineDriver driver(STAGE_ID_ICE_SNOW);
    run(GAME_MODE_TIMEATTACK, STAGE_ID_ICE_SNOW, [&](clRace& race, int f) {
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
        if (f < 600) return true;
        redraw(race);
        const clRaceConsoleLapTime& lt = *race.getConsole()->lapTime();
        const int* run_slots = clRaceConsoleLapTime::SLOT_LAP_RUN;
        const std::vector<int> slots(run_slots, run_slots + 6);
        // The running lap: the referee's time of lap 0 so far, minutes to
        // thousandths.
        const std::vector<int> d = expected::clock(rule().getTrueLapTime(own(), 0));
        EXPECT_EQ(clock(*lt.zoneTime(0), run_slots, clRaceConsoleLapTime::NumberTableLap, true),
                  std::vector<int>(d.begin() + 1, d.end()));
        EXPECT_EQ(slotsOnScreen(*lt.zoneTime(0), slots), 6);
        // The two pieces every lap line is given once are its frame: nothing
        // stands right of its last digit.
        {
            float ax = 0, ay = 0, x = 0, y = 0;
            lt.zoneTime(0)->anime().getPosition(&ax, &ay);
            EXPECT_TRUE(demodata::consoleSlotPlace(208, lt.zoneTime(0)->anime().getDrawFrame(), run_slots[5], &x, &y));
            for (float dx = 40.0f; x > 0.0f && dx < 112.0f; dx += 4.0f) {
                EXPECT_TRUE(near(probe(ax + x + dx, ay + y + 13.0f), 0x000000)) << "right of the lap line, " << dx;
            }
        }
        const int* top = clRaceConsoleLapTime::SLOT_TOP;
        EXPECT_EQ(clock(*lt.topTime(), top, clRaceConsoleLapTime::NumberTpTime, false),
                  std::vector<int>({1, 2, 3, 5, 0, 0}));
        EXPECT_EQ(slotsOnScreen(*lt.topTime(), std::vector<int>(top, top + 6)), 6);
        EXPECT_EQ(slotsOnScreen(*lt.topTime(), {1482}), 1) << "the best time's heading";
        // Each time reads m:ss.sss.
        EXPECT_EQ(timeMiss(lt.totalTime(), clRaceConsoleLapTime::SLOT_TOTAL, 32), "") << "total time";
        EXPECT_EQ(timeMiss(*lt.zoneTime(0), run_slots, 26), "") << "running lap";
        EXPECT_EQ(timeMiss(*lt.topTime(), top, 32), "") << "best time";
        matchesPicture(race, "race_time_attack");
        probed = true;
        return false;
    });
    testsupport::dropGrades();
    EXPECT_TRUE(probed);
}

// A backup image saved with miles gives the next start's races the mph
// sign in the speed dial.
TEST_F(RaceHud, AMilesImageShowsMphAfterARestart)
{
    testsupport::RecordsRoot root;
    clBackup::destroy();
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getGameIo().m_speed_meter_mark = SPEED_METER_MARK_MILE;
    clBackup::getInstance().getGameIo().m_language_mode = LANGUAGE_MODE_JP;
    ASSERT_TRUE(clBackup::getInstance().write());
    clBackup::destroy();
    root.restart();
    ASSERT_TRUE(clBackup::create());
    ASSERT_EQ(clBackup::getInstance().getGameIo().m_speed_meter_mark, SPEED_METER_MARK_MILE);
    bool probed = false;
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    run(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, [&](clRace& race, int f) {
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
        if (f < 400) return true;
        redraw(race);
        const clRaceConsoleBoost& b = *race.getConsole()->boost();
        EXPECT_EQ(shown(b.gauge2(), 2624), 1914) << "the mph sign";
        EXPECT_EQ(slotsOnScreen(b.gauge2(), {2624}), 1);
        matchesPicture(race, "race_mph");
        probed = true;
        return false;
    });
    EXPECT_TRUE(probed);
}

// A mirror race shows its sign once the start's flip is over, still between
// its flips.
TEST_F(RaceHud, MirrorRaceShowsItsSign)
{
    int still = 0;
    run(
        GAME_MODE_SINGLE, STAGE_ID_FACTORY,
        [&](clRace& race, int f) {
            if (race.m_cnt > 0 || f % 7 != 0) return true;
            redraw(race);
            const int count = race.getConsole()->getMirrorCount();
            if (count % 180 >= 30) {
                ++still;
                const uint32_t sign = demodata::spriteCardColor(clRaceConsole::MIRROR_SIGN_IMAGE);
                EXPECT_TRUE(near(probe(25.0f, 119.0f), sign)) << "draw " << count;
            }
            return still < 3;
        },
        [] {
            clGameIo::getInstance().setMirrorMode(true);
            clGameIo::getInstance().setMirrorModeStartFlip(true);
        });
    EXPECT_EQ(still, 3);
}

// A coined single race on a full grid of twenty, the centre-line driver at
// the wheel and the gauge kept full once the race runs: every frame's cards
// read right as the batchers drew them, the boost warning and the changes
// of place among them, and the HUD with the warning on, 20 frames after a
// change of place, matches its picture.
TEST_F(RaceHud, AFullGaugeAndAChangeOfPlaceReadRight)
{
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    testsupport::DrawnCards drawn;
    int checked = 0, changes = 0, warned = 0, last_place = -1, changed_at = -1000;
    bool pictured = false;
    run(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, [&](clRace& race, int f) {
        checked += testsupport::expectCardsReadRight(drawn.take(), false, "single race frame " + std::to_string(f), true);
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
        if (race.m_cnt == 0 && rule().getBoostPower(own()) < 1.0f) rule().setBoostPower(own(), 1.0f);
        clRaceConsole& k = *race.getConsole();
        const int place = k.position()->getNowPosition();
        if (last_place > 0 && place != last_place) {
            ++changes;
            changed_at = f;
        }
        last_place = place;
        warned += k.boostPoint()->getPressBoostButtonState() == 1;
        if (!pictured && warned > 0 && f - changed_at == 20) {
            redraw(race);
            checked += testsupport::expectCardsReadRight(drawn.take(), false, "single race, drawn again", true);
            matchesPicture(race, "race_boost_full");
            // The warning's two cards side by side, each in its own slot:
            // nothing of the first shows past its 192 pixels.
            const clConsoleAnimObj& warning = k.boostPoint()->pressBoost();
            EXPECT_EQ(slotsOnScreen(warning, {687, 1837}), 2);
            float ax = 0, ay = 0, x = 0, y = 0;
            warning.anime().getPosition(&ax, &ay);
            EXPECT_TRUE(demodata::consoleSlotPlace(204, warning.anime().getDrawFrame(), 1837, &x, &y));
            for (float dx : {200.0f, 400.0f, 700.0f}) {
                EXPECT_FALSE(near(probe(ax + x + dx, ay + y + 24.0f), cardColor(687, 1238))) << dx;
            }
            // The place, its ending and the field: 19 TH / 20.
            EXPECT_EQ(place, 19);
            EXPECT_EQ(slotsOnScreen(k.position()->anim(), {2622, 2679, 1771, 1152, 1605, 2088}), 5);
            pictured = true;
        }
        return !pictured && f < 1500;
    }, [] { clGameIo::getInstance().setOtherCarMember(19); });
    EXPECT_GT(checked, 0);
    EXPECT_GT(changes, 0);
    EXPECT_GT(warned, 0);
    EXPECT_TRUE(pictured);
}

// The ending replay's demo console on its own, with no race around it: the
// boost gauge and dial the replay shows.
TEST_F(RaceHud, DemoConsoleDrawsItsGaugeAlone)
{
    clRaceConsole k(GAME_MODE_SINGLE, own(), STAGE_ID_GRAND_CANYON, 0, true);
    k.setSoundFlag(false);
    for (int i = 0; i < 200; ++i) {
        k.setBoostGauge(0.5f, false);
        k.setSpeed(123);
        k.run(4);
    }
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    testsupport::DrawnCards drawn;
    k.draw();
    glFinish();
    EXPECT_GT(testsupport::expectCardsReadRight(drawn.take(), false, "demo console", true), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The gauge's word on its own box, its glow layer under it.
    EXPECT_EQ(slotsOnScreen(k.boost()->gauge2(), {2049, clRaceConsoleBoost::SLOT_SPEED[0],
                                                  clRaceConsoleBoost::SLOT_SPEED[1], clRaceConsoleBoost::SLOT_SPEED[2]}),
              4);
    EXPECT_EQ(shown(k.boost()->gauge2(), clRaceConsoleBoost::SLOT_SPEED[2]), clRaceConsoleBoost::l_number_sprite[3]);
    EXPECT_TRUE(bodyShows(k.boost()->gauge()));
}

namespace {

// Results lay their cards out in the animation's own places.
// (hdx, hdy: an icon placed that far from its anchor.)
bool resultCard(int hanime, int hslot, int hglobal, float hdx = 0.0f, float hdy = 0.0f)
{
    float x = 0, y = 0;
    if (!demodata::resultSlotPosition(hanime, hslot, &x, &y)) {
        ADD_FAILURE() << "no slot " << hslot << " in " << hanime;
        return false;
    }
    const auto& row = ImageListGet()[GlobalImageIdToRegionImageId(hglobal)];
    const int in = std::max(1, int(std::min(row.m_use_size_x, row.m_use_size_y)) / 32) + 1;
    return near(testsupport::GlWindow::readPixel(int(x + hdx) + in, kHeight - 1 - (int(y + hdy) + in)),
                demodata::spriteCardColor(hglobal));
}

// What keeps the time in an animation's seven slots (cards of hw x hh) from
// reading with its colon and its point; empty when it does.
std::string resultTimeMiss(int hanime, const int (&hslots)[7], int hw, int hh)
{
    float x[7], y[7];
    for (int i = 0; i < 7; ++i) {
        if (!demodata::resultSlotPosition(hanime, hslots[i], &x[i], &y[i])) {
            return "no slot " + std::to_string(hslots[i]) + " in " + std::to_string(hanime);
        }
    }
    return testsupport::timeSeparatorsMiss(testsupport::readBackBuffer(kWidth, kHeight), int(x[1]) + hw, int(x[2]),
                                           int(x[3]) + hw, int(x[4]), int(x[2]), hw, int(y[2]), hh);
}

}  // namespace

// A race run to its goal by its sequence, the centre-line driver at the
// wheel (the referee is told during the countdown that the own car has all
// but its last gate behind it); the after-goal steps hand the result to the
// console, whose result mode shows the screen the race draws.
void RaceHud::runToTheResult(emGameMode mode)
{
    bool probed = false, lengthened = false;
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    // What every frame of the race and its result drew reads right.
    testsupport::DrawnCards drawn;
    int checked = 0;
    const std::string name = mode == GAME_MODE_SINGLE ? "single race" : "time attack";
    run(mode, STAGE_ID_GRAND_CANYON, [&](clRace& race, int f) {
        checked += testsupport::expectCardsReadRight(drawn.take(), false, name + " frame " + std::to_string(f), true);
        clGameRule::clCarWork& w = ownCar();
        if (f == 300) w.m_lap = rule().m_lap_max - 1;
        // Once the race runs, a time attack's first lap is made a minute
        // longer, so that its minutes show.
        if (mode == GAME_MODE_TIMEATTACK && !lengthened && race.m_cnt == 0 && f > 300) {
            w.m_lap_time[0] += 60.0f;
            lengthened = true;
        }
        clRaceConsole& k = *race.getConsole();
        if (w.m_race_status != RACE_STATUS_GOAL) {
            if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
            return f < 3000;
        }
        m_pad0->accel = m_pad0->steer = 0.0f;
        if (!race.m_result_create) {
            m_pad0->next |= SW_START;  // past the goal banner's hold
            return true;
        }
        const bool held = mode == GAME_MODE_SINGLE
                              ? k.resultSingle() != nullptr && k.resultSingle()->_kSubMode >= 6
                              : k.getTARaceStatus() >= 6;
        if (!held) return f < 6000;
        EXPECT_EQ(k.getRunId(), mode == GAME_MODE_SINGLE ? 1 : 3);
        redraw(race);
        // The closed sections only: the running one goes on after the goal.
        const int gates = static_cast<int>(rule().mimp_lap_line_list.size());
        float total = 0.0f, first_lap = 0.0f;
        for (int g = 0; g < rule().m_lap_max; ++g) {
            total += rule().getLapTime(own(), g);
            first_lap += g < gates ? rule().getLapTime(own(), g) : 0.0f;
        }
        if (mode == GAME_MODE_SINGLE) {
            const int grade = expected::grade(STAGE_ID_GRAND_CANYON, total);
            EXPECT_TRUE(resultCard(171, 492, expected::kGradeImage[grade])) << "grade " << grade;
            const std::vector<int> clock = expected::clock(total);
            const int time_slots[7] = {1761, 1548, 576, 2392, 96, 1762, 2052};
            for (int i = 1; i < 7; ++i) {
                EXPECT_TRUE(resultCard(171, time_slots[i], expected::kResultDigit[clock[size_t(i)]])) << "time place " << i;
            }
            EXPECT_EQ(resultTimeMiss(171, time_slots, 32, 48), "");
            matchesPicture(race, "race_result_single", false);
        } else {
            EXPECT_GE(first_lap, 60.0f) << "a first lap over a minute";
            const int lap_time_digits[10] = {2726, 95, 723, 1924, 2555, 877, 281, 2705, 981, 1751};
            const int lap_slots[7] = {2726, 95, 723, 1924, 2555, 877, 281};
            const std::vector<int> clock = expected::clock(first_lap);
            for (int i = 1; i < 7; ++i) {
                EXPECT_TRUE(resultCard(244, lap_slots[i], lap_time_digits[clock[size_t(i)]])) << "first lap place " << i;
            }
            EXPECT_EQ(resultTimeMiss(244, lap_slots, 24, 32), "") << "first lap";
            const int total_slots[7] = {2561, 724, 613, 2245, 1760, 327, 408};
            EXPECT_EQ(resultTimeMiss(117, total_slots, 40, 56), "") << "total";
            matchesPicture(race, "race_result_time_attack", false);
        }
        // The result screen drawn again, whole.
        checked += testsupport::expectCardsReadRight(drawn.take(), false, name + " result", true);
        probed = true;
        return false;
    });
    EXPECT_TRUE(probed);
    EXPECT_GT(checked, 0);
}

// A real jump off the canyon's first ramp, the controls left alone in the
// air. The landing is graded here from its own record, by the landing
// rules: the eight logged attitudes before the landing against the attitude
// it landed with, the accelerator's frames off and the distance against the
// panel's. Its score on the HUD's pop-up is that grade's landing boost of
// the demo race constants in percent (10, 15, 20, 30), read at the screen.
TEST_F(RaceHud, ARaceDrivenToAGradedLandingShowsItsLandingScore)
{
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    clCarLandingJudge::stLog before[8] = {};
    int grade = -1, after = -1;
    std::vector<int> score;
    int seen = 0, booked = 0;
    bool placed = false;
    run(GAME_MODE_SINGLE, STAGE_ID_GRAND_CANYON, [&](clRace& race, int) {
        clCarObject* car = race.getCar(race.getActiveMachineId());
        if (car == nullptr || race.m_cnt > 0) return true;
        if (!placed) {
            racerig::placeTruck(*car, STAGE_ID_GRAND_CANYON, 7.9f, 0.0f, 8.6f, 0.0f);
            driver.relocate();
            placed = true;
            return true;
        }
        const clCarLandingJudge& judge = car->getLandingJudge_();
        if (car->isJumpAction_()) {
            m_pad0->steer = m_pad0->accel = m_pad0->brake = 0.0f;
            std::copy(judge.m_logs, judge.m_logs + 8, before);
            return true;
        }
        if (grade < 0 && judge.m_log >= 0 && judge.m_max_distance > 0.0f) {
            // The landing frame: the newest log holds the attitude landed with.
            const clCarLandingJudge::stLog& now = judge.m_logs[(judge.m_log + 7) % 8];
            float sum_f = 0.0f, sum_l = 0.0f;
            for (const clCarLandingJudge::stLog& l : before) {
                sum_f += 1.0f - std::fabs(now.m_ax.dot(&l.m_ax));
                sum_l += 1.0f - std::fabs(now.m_az.dot(&l.m_az));
            }
            const float lim = judge.m_acc_off_frame > 5 ? 1.5f : 1.0f;
            grade = 0;
            if (lim > sum_l && lim * 0.07f > sum_f) {
                grade = 1;
                if (sum_l < 0.03f && sum_f < 0.02f) grade = 2;
                if (grade == 2 && sum_l < 0.01f && sum_f < 0.0035f) grade = 3;
                if (grade == 3 && judge.m_distance >= 1.05f * judge.m_max_distance) grade = 4;
            }
            after = 0;
        }
        if (after < 0) {
            driver.drive(*car, m_pad0);
            return ++seen < 900;
        }
        if (++after < 30) return true;
        // The pop-up's three score places, read at the screen.
        redraw(race);
        const clRaceConsoleJumpPop& pop = *race.getConsole()->jumpPop();
        EXPECT_EQ(slotsOnScreen(pop.score(), {784, 476, 2493}), 2) << "two digits on the screen";
        for (int slot : {784, 476, 2493}) {
            const int v = shown(pop.score(), slot);
            int d = -1;
            for (int k = 0; k < 10; ++k) {
                if (v == clRaceConsoleJumpPop::image_id_change_num[k]) d = k;
            }
            score.push_back(d);
        }
        booked = rule().getSpecialJumpCount(own(), true);
        return false;
    });
    ASSERT_GE(grade, 1) << "the landing was not graded";
    const std::vector<int> expected_score[5] = {{}, {1, 0, -1}, {1, 5, -1}, {2, 0, -1}, {3, 0, -1}};
    EXPECT_EQ(score, expected_score[grade]) << "grade LV" << grade;
    EXPECT_EQ(booked, 1) << "one graded landing booked";
}

TEST_F(RaceHud, ASingleRaceRunToItsGoalEndsOnItsResultScreen) { runToTheResult(GAME_MODE_SINGLE); }

TEST_F(RaceHud, ATimeAttackRunToItsGoalEndsOnItsResultScreen)
{
    // Its ghost is saved under a root of the test's own.
    testsupport::TempDir root;
    std::string error;
    ASSERT_TRUE(demodata::makeDirs(root.path() + "/home/disk9/ghost", &error)) << error;
    SetRootPath(root.path());
    // A stage record of ten minutes: the run takes place 1.
    testsupport::setStageRecord(STAGE_ID_GRAND_CANYON, 599999);
    runToTheResult(GAME_MODE_TIMEATTACK);
    testsupport::dropGrades();
    SetRootPath("/");
}

// Four linked cabinets on loopback UDP, this one the match server in slot 0
// with three wins behind it, the centre-line driver at its wheel. 60 frames
// after the start every cabinet's plate stands on the row of its rank, its
// own plate showing its player number; the win marks show the three wins; the
// other cabinets received the ranks over the link.
TEST_F(RaceHud, AFourCabinetVersusRaceShowsPlatesPlacesAndWins)
{
    versuslink::Match match(90, 4, PLAYER_ID_1);
    ASSERT_TRUE(match.form());
    m_link = &match;
    bool probed = false;
    int after_start = 0;
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    run(
        GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON,
        [&](clRace& race, int) {
            if (const clCarObject* car = race.getCar(race.getActiveMachineId())) driver.drive(*car, m_pad0);
            if (race.m_cnt > 0 || ++after_start < 60) return true;
            redraw(race);
            clRaceConsole& k = *race.getConsole();
            const clRaceConsoleVSPosition& vs = *k.vsPosition();
            EXPECT_EQ(vs.playNum(), 4);
            const int own_rank = rule().getPlayersRank(PLAYER_ID_1);
            for (int i = 0; i < vs.playNum(); ++i) {
                const clRaceConsoleVSPosition::sVSPositionAnime& p = vs.plate(i);
                const int r = rule().getPlayersRank(p._nPlayerID);
                EXPECT_EQ(p._nNowRank, r) << "cabinet " << p._nPlayerID;
                const float row = r == 0                          ? 164.0f
                                  : own_rank != 0 && r >= own_rank ? float(r - 1) * 60.0f + 244.0f
                                                                   : float(r) * 60.0f + 164.0f;
                EXPECT_FLOAT_EQ(p._fGoalY, row) << "cabinet " << p._nPlayerID;
                if (p._bLocalPlayer) {
                    // The own plate, drawn at full size: its player number card.
                    EXPECT_EQ(p._nPlayerID, PLAYER_ID_1);
                    float ax = 0, ay = 0, x = 0, y = 0;
                    p._pBase->anime().getPosition(&ax, &ay);
                    EXPECT_TRUE(demodata::naviSlotPlace(p._pBase->getAnimId(), 259, &x, &y));
                    EXPECT_TRUE(near(probe(ax + x + 3.0f, ay + y + 3.0f), cardColor(259, shown(*p._pBase, 259))))
                        << "the own plate's player number";
                }
            }
            for (int c = 1; c < 4; ++c) {
                int got[4];
                EXPECT_TRUE(match.peer(c)->getRanks(0, got));
                for (int j = 0; j < 4; ++j) {
                    EXPECT_EQ(got[j], rule().getPlayersRank(static_cast<emPlayerId>(j))) << c << " of " << j;
                }
            }
            EXPECT_EQ(k.winNum()->iconCount(), 3);
            matchesPicture(race, "race_versus");
            probed = true;
            return false;
        },
        [] { clGameIo::getInstance().m_continued_win_counts[PLAYER_ID_1] = 3; });
    m_link = nullptr;
    EXPECT_TRUE(probed);
}

// A versus race of four linked cabinets whose own car is finished as soon as
// the (shortened) countdown is over, every gate 20 s: the peers then report their ends over the link (two of them a
// goal sooner for place 3, or every one a time-out for place 1); the
// after-goal steps take their results, the race draws the versus result
// screen, and it holds its figures until the link's sync lets it close.
void RaceHud::runVersusToTheResult(int hplace)
{
    versuslink::Match match(91 + hplace, 4, PLAYER_ID_1);
    ASSERT_TRUE(match.form());
    m_link = &match;
    uint16_t sent = 0;
    match.script = [&](int c, clNetwork& peer) {
        if (!clRaceService::isLive() || rule().mimp_car_list[PLAYER_ID_1].m_race_status != RACE_STATUS_GOAL) return;
        const bool sooner = hplace == 3 && c < 3;
        stPlayInfo info;
        const float power[4] = {};
        clNBGPGNClientRaceData data;
        data.setPlayInfo(30.0f, 0.0f, sooner ? RACE_STATUS_GOAL : RACE_STATUS_TIME_OUT, sent, power, info, 0.0f);
        peer.getGameNet()->send(PLAYER_ID_1, data);
        clNBGPGNRaceResult result;
        result.init();
        result.setPlayerInfo(100, sooner ? 9000.0f : 100.0f * float(c));
        for (int g = 0; sooner && g < rule().m_lap_max; ++g) result.setPlayerCheckPointInfo(1.0f);
        peer.getGameNet()->send(PLAYER_ID_1, result);
        sent += c == 3 ? 1 : 0;
    };
    bool probed = false;
    bool closed = false;
    run(
        GAME_MODE_VERSUS, STAGE_ID_GRAND_CANYON,
        [&](clRace& race, int f) {
            clGameRule::clCarWork& w = ownCar();
            clRaceConsole& k = *race.getConsole();
            if (w.m_race_status != RACE_STATUS_GOAL) {
                // The countdown is not what this test is about: it ends at once.
                if (race.m_cnt > 1) race.m_cnt = 1;
                if (race.m_cnt > 0) return true;
                w.m_lap = rule().m_lap_max;
                for (int g = 0; g < clGameRule::LAP_TIME_MAX; ++g) w.m_lap_time[g] = g < w.m_lap ? 20.0f : 0.0f;
                w.m_race_status = RACE_STATUS_GOAL;
                rule().m_race_status = RACE_STATUS_GOAL;
                return true;
            }
            m_pad0->accel = m_pad0->steer = 0.0f;
            // Two takedowns by this cabinet: cabinets 2 and 4.
            w.m_solo_work[0].m_num_playercar_takedown = 2;
            w.m_solo_work[0].m_takedown_log[0] = PLAYER_ID_2;
            w.m_solo_work[0].m_takedown_log[1] = PLAYER_ID_4;
            if (probed) {
                closed = closed || k.getCloseFlg();
                return !closed && f < 9000;
            }
            if (!race.m_result_create) {
                m_pad0->next |= SW_START;  // past the goal banner's hold
                return f < 9000;
            }
            if (k.resultVS() == nullptr || !k.isVSResultWaitSync()) return f < 9000;
            EXPECT_EQ(k.getRunId(), 1);
            redraw(race);
            EXPECT_EQ(w.m_players_rank + 1, hplace);
            // Place 1 shows its own card; place 3 puts its card in the slot of place 2's.
            EXPECT_TRUE(resultCard(144, hplace == 1 ? 908 : 924, nsRaceResult::image_id_rank_tbl[hplace]))
                << "place " << hplace;
            EXPECT_TRUE(resultCard(124, 1993, 2064, -24.0f, 28.0f)) << "first takedown: cabinet 2";
            EXPECT_TRUE(resultCard(124, 501, 543, -24.0f, 28.0f)) << "second takedown: cabinet 4";
            const clRaceConsoleWinNum& wins = *k.resultVS()->_pWinNumSprite;
            EXPECT_EQ(wins.iconCount(), hplace == 1 ? 4 : 3) << "a win adds the fourth mark";
            matchesPicture(race, "race_result_versus_" + std::to_string(hplace), false);
            probed = true;
            return true;
        },
        [] { clGameIo::getInstance().m_continued_win_counts[PLAYER_ID_1] = 3; });
    m_link = nullptr;
    EXPECT_TRUE(probed);
    EXPECT_TRUE(closed) << "the link's sync closed the screen";
}

TEST_F(RaceHud, AVersusRaceWonOverTheLinkEndsOnPlaceOneWithItsWinMarks) { runVersusToTheResult(1); }

TEST_F(RaceHud, AVersusRaceThirdOverTheLinkEndsOnPlaceThree) { runVersusToTheResult(3); }
