#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <algorithm>
#include <functional>
#include <memory>

#include "datawriter/demo_tree.h"
#include "datawriter/result_sprites.h"
#include "datawriter/sound_writer.h"
#include "datawriter/sprite_set.h"
#include "datawriter/console_set.h"
#include "kelmor/console/race_console_laptime.h"
#include "kelmor/console/race_console_position.h"
#include "kelmor/console/race_line.h"
#include "kelmor/console/race_result_common.h"
#include "kelmor/console/race_result_single.h"
#include "kelmor/console/race_result_single_2handle.h"
#include "kelmor/console/race_result_vs.h"
#include "kelmor/console/race_result_vs_2handle.h"
#include "kelmor/console/ta_race_result.h"
#include "kelmor/records/race_grade.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "expected_values.h"
#include "result_fixture.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/audio_capture.h"
#include "support/race_harness.h"

using namespace nsKelmorGameDef;
using namespace nsRaceResult;

namespace {

testsupport::FakeClock* l_clock = nullptr;

// The graphics frame's 1280 x 768 window for the whole program (Mesa keeps
// memory of closed contexts), a texture table per test, and a batcher.
class ResultDraw : public resulttest::ResultTest {
protected:
    void SetUp() override
    {
        if (!clGraphics::isLive()) {
            ASSERT_TRUE(testsupport::keepDisplayServer()) << "needs an X display (scripts/with-display)";
            l_clock = new testsupport::FakeClock();
            testing::internal::CaptureStderr();
            const bool made = clGraphics::create(clGraphicParam(1280, 768, 60, true), *l_clock);
            testing::internal::GetCapturedStderr();
            ASSERT_TRUE(made);
        }
        ASSERT_TRUE(mmCreateTextureControler());
        ResultTest::SetUp();
        m_sprites.reset(new clSpriteManager(1024));
    }
    void TearDown() override
    {
        m_sprites.reset();
        ResultTest::TearDown();
        mmDestoryTextureControler();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    static void clear()
    {
        glViewport(0, 0, 1280, 768);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // One frame of a screen drawn through the batcher onto black.
    template <class S>
    void frame(S& s)
    {
        clear();
        m_sprites->begin();
        s.draw();
        m_sprites->end();
        m_sprites->draw();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // A screen updated and drawn frame by frame until hdone, then drawn
    // once more onto black.
    template <class S>
    void settle(S& s, const std::function<bool()>& hdone)
    {
        for (int f = 0; f < 3000 && !hdone(); ++f) {
            s.update();
            m_sprites->begin();
            s.draw();
            m_sprites->end();
        }
        frame(s);
    }
    // A pixel of the sprite space (y down).
    static uint32_t probe(float x, float y) { return testsupport::GlWindow::readPixel(int(x), 767 - int(y)); }
    // True when the pixel shows the card colour of the global image.
    // The frame drawn matches its stored reference picture.
    static void matchesPicture(const char* name)
    {
        std::string message;
        const std::string reference = std::string(KELMOR_SOURCE_DIR) + "/tests/console/reference/" + name + ".png";
        EXPECT_TRUE(testsupport::matchesReference(testsupport::readBackBuffer(1280, 768), reference,
                                                  *sm_dir + "/" + name + "_got.png", &message))
            << message;
    }
    static bool isCard(uint32_t rgba, int global)
    {
        const uint32_t c = demodata::spriteCardColor(global);
        for (int k = 0; k < 3; ++k) {
            const int want = int((c >> (16 - 8 * k)) & 0xFF), got = int((rgba >> (24 - 8 * k)) & 0xFF);
            if (std::abs(want - got) > 12) {
                return false;
            }
        }
        return true;
    }
    // The card drawn at a slot of a demo animation, probed just inside its frame.
    static bool cardAtSlot(int anime, int slot, int global, float dx = 0.0f, float dy = 0.0f)
    {
        float x = 0, y = 0;
        EXPECT_TRUE(demodata::resultSlotPosition(anime, slot, &x, &y));
        const auto& row = ImageListGet()[region(global)];
        const float in = float(std::max(1, int(std::min(row.m_use_size_x, row.m_use_size_y)) / 32) + 1);
        return isCard(probe(x + dx + in, y + dy + in), global);
    }

    // Each slot of a row shows the digit picture of its digit, or (-1) is blank.
    static void expectDigits(int anime, const int* slots, const std::vector<int>& digits, const int* pictures,
                             const char* what)
    {
        for (size_t i = 0; i < digits.size(); ++i) {
            if (digits[i] < 0) {
                EXPECT_FALSE(cardAtSlot(anime, slots[i], slots[i])) << what << " place " << i << " blank";
            } else {
                EXPECT_TRUE(cardAtSlot(anime, slots[i], pictures[digits[i]]))
                    << what << " place " << i << " shows " << digits[i];
            }
        }
    }

    // The time in the slots of an animation (tens of minutes to
    // thousandths), cards of w x h drawn dy below their places, reads with
    // its colon and its point.
    static void expectTimeReads(int anime, const int (&slots)[7], int w, int h, float dy = 0.0f)
    {
        float x[7], y[7];
        for (int i = 0; i < 7; ++i) {
            ASSERT_TRUE(demodata::resultSlotPosition(anime, slots[i], &x[i], &y[i]));
        }
        EXPECT_EQ(testsupport::timeSeparatorsMiss(testsupport::readBackBuffer(1280, 768), int(x[1]) + w, int(x[2]),
                                                  int(x[3]) + w, int(x[4]), int(x[2]), w, int(y[2] + dy), h),
                  "")
            << "animation " << anime;
    }

    // Whether the words of a card drawn over [x, x + w) x [y, y + h) read
    // the 5 x 7 glyphs given (bit 4 the leftmost column, one blank column
    // between glyphs): the black ink of its lower three quarters, cut into
    // the glyphs' cells, is black exactly where a glyph has a dot.
    static bool cardReads(const testsupport::Picture& p, int x, int y, int w, int h,
                          const std::vector<std::array<uint8_t, 7>>& glyphs)
    {
        auto black = [&p](int px, int py) {
            const uint8_t* c = &p.rgb[(size_t(py) * size_t(p.w) + size_t(px)) * 3];
            return c[0] < 48 && c[1] < 48 && c[2] < 48;
        };
        const int rim = std::min(w, h) / 32 + 2;
        int x0 = x + w, x1 = -1, y0 = y + h, y1 = -1;
        for (int py = y + h / 4; py < y + h - rim; ++py) {
            for (int px = x + rim; px < x + w - rim; ++px) {
                if (black(px, py)) {
                    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
                }
            }
        }
        if (x1 < 0) {
            return false;
        }
        const float cw = float(x1 - x0 + 1) / float(glyphs.size() * 6 - 1), ch = float(y1 - y0 + 1) / 7.0f;
        for (size_t g = 0; g < glyphs.size(); ++g) {
            for (int r = 0; r < 7; ++r) {
                for (int c = 0; c < 5; ++c) {
                    const bool dot = (glyphs[g][size_t(r)] >> (4 - c)) & 1;
                    if (black(x0 + int((float(g * 6) + float(c) + 0.5f) * cw), y0 + int((float(r) + 0.5f) * ch)) !=
                        dot) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    std::unique_ptr<clSpriteManager> m_sprites;
};

const int l_time_slots[7] = {1761, 1548, 576, 2392, 96, 1762, 2052};
const int l_ta_total_slots[7] = {2561, 724, 613, 2245, 1760, 327, 408};
const int l_lap_time_slots[7] = {2726, 95, 723, 1924, 2555, 877, 281};

}  // namespace

TEST_F(ResultDraw, TheResultLineIsABandThatWidensWithItsRise)
{
    clear();
    struct Case {
        float sx, sy, ex, ey;
        float dist_end;
        float probe_x, centre_y;
        float half;  // half width at the probe
    };
    const Case cases[] = {
        {100, 300, 600, 300, 150, 300, 300, 5},   // width 10
        {100, 400, 600, 550, 150, 102, 400.6f, 10},  // rises 150: twice as wide
        {700, 100, 1200, 250, 0, 702, 100.6f, 5},    // m_dist_end 0 keeps the factor 1
    };
    // Whatever culling the passes before it leave, the band shows.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    for (const Case& c : cases) {
        clRaceLine line(c.sx, c.sy, c.ex, c.ey);
        line.SetDistEnd(int(c.dist_end));
        line.DrawLine();
        EXPECT_FLOAT_EQ(line.get_width_dist_data(), c.dist_end != 0 ? std::fabs(c.ey - c.sy) / c.dist_end + 1 : 1);
    }
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (const Case& c : cases) {
        const uint32_t in = testsupport::GlWindow::readPixel(int(c.probe_x), int(c.centre_y + c.half - 2));
        const uint32_t out = testsupport::GlWindow::readPixel(int(c.probe_x), int(c.centre_y + c.half + 3));
        EXPECT_EQ(in >> 8, 0x008080u) << c.sx << "," << c.sy;
        EXPECT_EQ(out >> 8, 0u) << c.sx << "," << c.sy;
    }
    clRaceLine hidden(100, 700, 600, 700);
    hidden.SetDrawFlg(false);
    hidden.DrawLine();
    EXPECT_EQ(testsupport::GlWindow::readPixel(300, 700) >> 8, 0u);
    glCullFace(GL_BACK);
}

TEST_F(ResultDraw, TheComputerCarStripSlidesInAndJiggles)
{
    race(GAME_MODE_SINGLE);
    for (int n : {20, 40}) {
        solo(0).m_num_othercar_takedown = n / 2;
        solo(1).m_num_othercar_takedown = n - n / 2;
        const float gap = n == 20 ? 44.0f : 1226.0f / 40.0f;
        for (int c : {1, 50, 103, 200}) {
            m_sprites->begin();
            drawCpuTakedownStrip(m_sprites.get(), cpuTakedowns(0), c);
            m_sprites->end();
            ASSERT_EQ(m_sprites->getPacketCount(), n);
            const float x0 = float(std::min(12 * c, 1226));
            for (int i = 0; i < n; ++i) {
                const clPoint3f& p = m_sprites->getPacket(i).m_vertex.m_p[0];
                EXPECT_NEAR(p.x, x0 - float(i) * gap, 0.01f) << n << " at " << c << ", icon " << i;
                EXPECT_FLOAT_EQ(p.y, float(732 + (i + c) % 2));
            }
        }
    }
    solo(0).m_num_othercar_takedown = solo(1).m_num_othercar_takedown = 0;
    m_sprites->begin();
    drawCpuTakedownStrip(m_sprites.get(), cpuTakedowns(0), 10);
    m_sprites->end();
    EXPECT_EQ(m_sprites->getPacketCount(), 0);
}

TEST_F(ResultDraw, ASingleResultShowsPositionTimePointsAndGrade)
{
    race(GAME_MODE_SINGLE);
    clRaceResult_Single s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
    cRaceLandData land = resulttest::landings({4, 2});
    s.setGoalData(true, 2, 83.5f, 9876, 2, 0, GAME_MODE_SINGLE, &land, 0);
    auto run = [&](const std::function<bool()>& done) {
        for (int f = 0; f < 3000 && !done(); ++f) {
            s.update();
            m_sprites->begin();
            s.draw();
            m_sprites->end();
        }
    };
    run([&] { return s._kSubMode == 2 && s._pResultPosIn->anime().getFrame() > 200; });
    frame(s);
    EXPECT_TRUE(cardAtSlot(111, 924, 924)) << "the banner's 2";
    run([&] { return s._kSubMode == 6; });
    frame(s);
    // Time 1:23.500, points 9876, grade SSS (83.5 s is under the first bound).
    EXPECT_TRUE(cardAtSlot(171, 1548, 1548));
    EXPECT_TRUE(cardAtSlot(171, 576, 576));
    EXPECT_TRUE(cardAtSlot(171, 2392, 2392));
    EXPECT_TRUE(cardAtSlot(171, 96, 1762));
    EXPECT_FALSE(cardAtSlot(171, 1761, 1761)) << "tens of minutes blank";
    EXPECT_TRUE(cardAtSlot(171, 1054, 2517));
    EXPECT_TRUE(cardAtSlot(171, 2247, 2052));
    EXPECT_TRUE(cardAtSlot(171, 492, 1817));
    expectTimeReads(171, l_time_slots, 32, 48);
    EXPECT_TRUE(cardAtSlot(144, 924, 924)) << "the number's 2";
    // The first landing icon on its anchor (two icons start at the fourth).
    EXPECT_TRUE(cardAtSlot(171, image_id_change_landing_dummy[3], 883, -48.0f, -18.0f));
    matchesPicture("result_single");
}

TEST_F(ResultDraw, ATimeAttackResultShowsLapRowsAndItsPlace)
{
    race(GAME_MODE_TIMEATTACK);
    clTARaceResult s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
    const float times[3] = {41.5f, 42.25f, 43.0f};
    s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 3, 3, 0, 126.75f, times, 2, -1, 500, nullptr);
    for (int f = 0; f < 3000 && s.GetRaceStatus() < 5; ++f) {
        s.update();
        m_sprites->begin();
        s.draw();
        m_sprites->end();
    }
    for (int f = 0; f < 200; ++f) {
        s.update();
    }
    frame(s);
    // Total 2:06.750; lap row 3 (y + 100) shows 0:43.000; place 2 with silver.
    EXPECT_TRUE(cardAtSlot(117, 724, 613));
    EXPECT_TRUE(cardAtSlot(117, 613, 2561));
    EXPECT_TRUE(cardAtSlot(117, 2245, 408));
    EXPECT_TRUE(cardAtSlot(117, 1760, 978));
    EXPECT_TRUE(cardAtSlot(244, 1668, 2542, 0.0f, 100.0f));
    EXPECT_TRUE(cardAtSlot(244, 1924, 1924, 0.0f, 100.0f));
    EXPECT_TRUE(cardAtSlot(117, 1093, 1093));
    EXPECT_TRUE(cardAtSlot(117, 2291, 2272));
    expectTimeReads(117, l_ta_total_slots, 40, 56);
    expectTimeReads(244, l_lap_time_slots, 24, 32, 100.0f);
    // Each lap row reads LAP before its number, clear of it; the cup's
    // glow is plain art, no words on it.
    const testsupport::Picture shot = testsupport::readBackBuffer(1280, 768);
    const int head = nsSpriteId::IMAGE_ID_SEL_RESULT_TA_LAP_HEAD;
    const std::vector<std::array<uint8_t, 7>> lap = {{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
                                                     {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
                                                     {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}};
    float hx = 0, hy = 0, nx = 0, ny = 0;
    ASSERT_TRUE(demodata::resultSlotPosition(244, head, &hx, &hy));
    ASSERT_TRUE(demodata::resultSlotPosition(244, 1668, &nx, &ny));
    EXPECT_LE(hx + 56.0f, nx);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(cardAtSlot(244, head, head, 0.0f, 50.0f * float(r))) << "row " << r;
        EXPECT_TRUE(cardReads(shot, int(hx), int(hy) + 50 * r, 56, 40, lap)) << "row " << r;
    }
    float gx = 0, gy = 0;
    ASSERT_TRUE(demodata::resultSlotPosition(117, 1973, &gx, &gy));
    EXPECT_TRUE(cardAtSlot(117, 1973, 1973));
    EXPECT_EQ(testsupport::pixelsNear(shot, int(gx) + 8, int(gy) + 8, int(gx) + 120, int(gy) + 120, 0), 0);
    matchesPicture("result_time_attack");
}

TEST_F(ResultDraw, AVersusResultShowsTakedownsAndItsPlace)
{
    race(GAME_MODE_VERSUS);
    solo(0).m_num_playercar_takedown = 2;
    solo(0).m_takedown_log[0] = PLAYER_ID_2;
    solo(0).m_takedown_log[1] = PLAYER_ID_4;
    solo(0).m_num_othercar_takedown = 5;
    clRaceResult_VS s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
    s.setGoalData(true, 3, 150.0f, 100, 0, 0, GAME_MODE_VERSUS, nullptr, 0);
    for (int f = 0; f < 3000 && !s.isWaitSync(); ++f) {
        s.update();
        m_sprites->begin();
        s.draw();
        m_sprites->end();
    }
    frame(s);
    EXPECT_TRUE(cardAtSlot(124, 1993, 2064, -24.0f, 28.0f)) << "first takedown: cabinet 2";
    EXPECT_TRUE(cardAtSlot(124, 501, 543, -24.0f, 28.0f)) << "second takedown: cabinet 4";
    EXPECT_TRUE(cardAtSlot(144, 924, 2658)) << "third place";
    expectTimeReads(124, l_time_slots, 32, 48);
    EXPECT_TRUE(isCard(probe(12 * float(s._nOtherCarTakeDownCount) > 1226 ? 1226 + 3 : 3, 735), 2029));
    matchesPicture("result_versus");
    s.setSyncFlag();
    for (int f = 0; f < 100 && !s.getCloseFlg(); ++f) {
        s.update();
    }
    EXPECT_TRUE(s.getCloseFlg());
}

// The screens' image references and sound streams (the time-attack ranking
// voice is one) are all given back when a screen goes.
TEST_F(ResultDraw, FiftyRacesLeaveTheImageReferencesAndStreamsAsTheyWere)
{
    testsupport::LoopbackAudio audio;
    ASSERT_TRUE(clSoundManager::create(4L * 1024 * 1024));
    struct SoundGone {
        ~SoundGone() { clSoundManager::destroy(); }
    } gone;
    clStreamManager& streams = clSoundManager::getInstance().getStreamManager();
    ASSERT_TRUE(streams.createStreamObj(4));
    const char* const voice = "data-global/sound/voice/klrv_118.adx";
    std::vector<uint8_t> adx;
    std::string error;
    ASSERT_TRUE(demodata::encodeAdx(demodata::chordLoop(600.0, 0.5, 32000), 2, 32000, &adx, &error)) << error;
    ASSERT_TRUE(demodata::writeFile(voice, adx, &error)) << error;
    auto liveStreams = [&streams]() {
        int n = 0;
        for (const auto& o : streams.plylist) n += o->srm_id >= 0 ? 1 : 0;
        return n;
    };
    const int streams_before = liveStreams();
    int voice_frames = 0;

    race(GAME_MODE_VERSUS, 2, SUBMODE_2P_DRIVER_CHANGE);
    // The race sound's announcer streams live on until its next voice; what
    // is counted here are the screens' own streams.
    sound().setEnable(false);
    solo(0).m_num_othercar_takedown = 4;
    solo(0).m_num_playercar_takedown = 3;
    const long before = references();
    cRaceLandData land = resulttest::landings({1, 2, 3, 4}, {true, false, true, false});
    const float times[2] = {40.0f, 41.0f};
    for (int i = 0; i < 50; ++i) {
        auto drive = [&](auto& s) {
            for (int f = 0; f < 700; ++f) {
                s.update();
                m_sprites->begin();
                s.draw();
                m_sprites->end();
                voice_frames += liveStreams() > streams_before ? 1 : 0;
            }
        };
        switch (i % 5) {
        case 0: {
            clRaceResult_Single s(m_sprites.get(), STAGE_ID_JUNGLE_MOUNTAIN);
            s.setGoalData(true, 1, 150.0f, 1234, 4, 0, GAME_MODE_SINGLE, &land, 0);
            drive(s);
            break;
        }
        case 1: {
            clRaceResult_Single_2Handle s(m_sprites.get(), STAGE_ID_JUNGLE_MOUNTAIN);
            s.setGoalData(true, 11, 150.0f, 1234, 4, 0, GAME_MODE_SINGLE, &land);
            drive(s);
            break;
        }
        case 2: {
            clTARaceResult s(m_sprites.get(), STAGE_ID_JUNGLE_MOUNTAIN);
            s.SetTAGoalData(STAGE_ID_JUNGLE_MOUNTAIN, 2, 2, 0, 81.0f, times, 1, -1, 40, &land);
            drive(s);
            break;
        }
        case 3: {
            clRaceResult_VS s(m_sprites.get(), STAGE_ID_JUNGLE_MOUNTAIN);
            s.setGoalData(true, 4, 150.0f, 1234, 4, 0, GAME_MODE_VERSUS, &land, 0);
            drive(s);
            s.setSyncFlag();
            drive(s);
            break;
        }
        default: {
            clRaceResult_VS_2Handle s(m_sprites.get(), STAGE_ID_JUNGLE_MOUNTAIN);
            s.setGoalData(false, 2, 150.0f, 1234, 4, 0, GAME_MODE_VERSUS, &land);
            drive(s);
            s.setSyncFlag();
            drive(s);
            break;
        }
        }
        if (references() != before) {
            const clImageResourceManager& m = clImageResourceManager::getInstance();
            for (int r = 2; r < m.getFileListSize(); ++r) {
                if (m.getFileCtrl(r).m_reference_count != 0) {
                    ADD_FAILURE() << m.getFileName(r) << " holds " << m.getFileCtrl(r).m_reference_count;
                }
            }
        }
        ASSERT_EQ(references(), before) << "after race " << i;
        ASSERT_EQ(liveStreams(), streams_before) << "after race " << i;
    }
    EXPECT_GT(voice_frames, 0) << "the ranking voice played";
    EXPECT_EQ(streams.load(voice, false), 0) << "the first stream id is free again";
}

namespace {

// What the race hands the result screen after the goal, read from the
// referee of a headless race driven to its goal.
struct GoalData {
    bool goal = false;
    int rank = 0;
    float time = 0.0f;
    int points = 0;
    int laps = 0;
    int lap_max = 0;
    float lap_times[9] = {};
};

GoalData driveToTheGoal(emGameMode hmode)
{
    GoalData g;
    raceharness::Setup setup;
    setup.mode = hmode;
    raceharness::RaceHarness race(setup);
    clGameRule& r = race.rule();
    const emPlayerId own = race.ownSlot();
    bool lengthened = hmode != GAME_MODE_TIMEATTACK;
    while (r.getRaceStatus(own) == RACE_STATUS_RUNNING && race.frames() < 60 * 60 * 8) {
        race.frame(false);
        // A time attack over a minute, as if the first section took one more.
        if (!lengthened && r.mimp_car_list[own].m_lap == 0) {
            r.mimp_car_list[own].m_lap_time[0] += 60.0f;
            lengthened = true;
        }
    }
    g.goal = r.getRaceStatus(own) == RACE_STATUS_GOAL;
    g.rank = r.getRank(own) + 1;
    g.time = r.getTotalTime(own);
    g.points = r.getPoint(own, 0) + r.getPoint(own, 1);
    g.lap_max = r.getMaxTrueLap();
    g.laps = std::min(r.getLapNum(own, false), g.lap_max);
    for (int i = 0; i < std::min(g.laps, 9); ++i) {
        g.lap_times[i] = r.getTrueLapTime(own, i);
    }
    return g;
}

}  // namespace

TEST_F(ResultDraw, ARaceDrivenToTheGoalHandsItsResultToTheScreens)
{
    const GoalData single = driveToTheGoal(GAME_MODE_SINGLE);
    ASSERT_TRUE(single.goal);
    race(GAME_MODE_SINGLE);
    {
        clRaceResult_Single s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
        s.setGoalData(single.goal, single.rank, single.time, single.points, 0, 0, GAME_MODE_SINGLE, nullptr, 0);
        settle(s, [&] { return s._kSubMode >= 6; });
        const int grade = expected::grade(STAGE_ID_GRAND_CANYON, single.time);
        EXPECT_TRUE(cardAtSlot(171, 492, expected::kGradeImage[grade])) << "grade " << grade;
        expectDigits(171, time_slot_result, expected::clock(single.time), expected::kResultDigit, "time");
        expectDigits(171, point_slot_plain, expected::points(single.points), expected::kResultDigit, "points");
    }

    const GoalData ta = driveToTheGoal(GAME_MODE_TIMEATTACK);
    ASSERT_TRUE(ta.goal);
    ASSERT_GE(ta.laps, 1);
    race(GAME_MODE_TIMEATTACK);
    clTARaceResult s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
    s.SetTAGoalData(STAGE_ID_GRAND_CANYON, ta.laps, ta.lap_max, 0, ta.time, ta.lap_times, 2, -1, ta.points, nullptr);
    settle(s, [&] { return s.GetRaceStatus() >= 6; });
    // Over a minute: the minutes digit shows in the total and in the row.
    ASSERT_GE(ta.time, 60.0f);
    ASSERT_GE(ta.lap_times[0], 60.0f);
    const int total_digits[10] = {2561, 724, 613, 2245, 1760, 327, 408, 978, 865, 1488};
    const int total_slots[7] = {2561, 724, 613, 2245, 1760, 327, 408};
    expectDigits(117, total_slots, expected::clock(ta.time), total_digits, "total");
    const int lap_time_digits[10] = {2726, 95, 723, 1924, 2555, 877, 281, 2705, 981, 1751};
    const int lap_slots[7] = {2726, 95, 723, 1924, 2555, 877, 281};
    expectDigits(244, lap_slots, expected::clock(ta.lap_times[0]), lap_time_digits, "first lap");
    EXPECT_TRUE(cardAtSlot(117, 2291, 2272)) << "place 2: silver";
}

// Times across the minute, the longest shown, every grade bound of the
// canyon and points of every length, each read back at the single result's
// probe pixels as the digits and letter written here. A time shows its
// single-precision milliseconds truncated (136.999 s reads 2:16.999); a
// grade counts the bounds the time exceeds, so each bound keeps its own
// letter and a millisecond past the first takes the next.
TEST_F(ResultDraw, ASingleResultReadsItsTimesPointsAndGradesAtTheBounds)
{
    struct Case {
        float time;
        int points;
        std::vector<int> clock;   // tens of minutes (-1 blank) to thousandths
        std::vector<int> digits;  // millions (-1 blank) to units
        int grade;                // 0 SSS to 7 E
    } cases[] = {
        {59.999f, 1234567, {-1, 0, 5, 9, 9, 9, 9}, {1, 2, 3, 4, 5, 6, 7}, 0},
        {60.0f, 9999999, {-1, 1, 0, 0, 0, 0, 0}, {9, 9, 9, 9, 9, 9, 9}, 0},
        {599.999f, 0, {-1, 9, 5, 9, 9, 9, 9}, {-1, -1, -1, -1, -1, -1, 0}, 7},
        {136.999f, 1000000, {-1, 2, 1, 6, 9, 9, 9}, {1, 0, 0, 0, 0, 0, 0}, 0},
        {137.0f, 7, {-1, 2, 1, 7, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, 7}, 1},
        {139.999f, 10, {-1, 2, 1, 9, 9, 9, 9}, {-1, -1, -1, -1, -1, 1, 0}, 1},
        {142.999f, 305, {-1, 2, 2, 2, 9, 9, 9}, {-1, -1, -1, -1, 3, 0, 5}, 2},
        {149.999f, 4096, {-1, 2, 2, 9, 9, 9, 9}, {-1, -1, -1, 4, 0, 9, 6}, 3},
        {157.999f, 80000, {-1, 2, 3, 7, 9, 9, 9}, {-1, -1, 8, 0, 0, 0, 0}, 4},
        {164.999f, 654321, {-1, 2, 4, 4, 9, 9, 9}, {-1, 6, 5, 4, 3, 2, 1}, 5},
        {179.999f, 100, {-1, 2, 5, 9, 9, 9, 9}, {-1, -1, -1, -1, 1, 0, 0}, 6},
        {180.0f, 100, {-1, 3, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, 1, 0, 0}, 7},
    };
    race(GAME_MODE_SINGLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " s, " << c.points << " points");
        clRaceResult_Single s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
        s.setGoalData(true, 1, c.time, c.points, 0, 0, GAME_MODE_SINGLE, nullptr, 0);
        settle(s, [&] { return s._kSubMode >= 6; });
        expectDigits(171, time_slot_result, c.clock, expected::kResultDigit, "time");
        expectDigits(171, point_slot_plain, c.digits, expected::kResultDigit, "points");
        EXPECT_TRUE(cardAtSlot(171, 492, expected::kGradeImage[c.grade])) << "grade " << c.grade;
    }
}

// The time-attack total across the minute and at the longest time shown,
// with its tens of minutes blank, at the total's probe pixels.
TEST_F(ResultDraw, ATimeAttackTotalReadsAcrossTheMinute)
{
    const int total_digits[10] = {2561, 724, 613, 2245, 1760, 327, 408, 978, 865, 1488};
    const int total_slots[7] = {2561, 724, 613, 2245, 1760, 327, 408};
    struct Case {
        float time;
        std::vector<int> clock;
    } cases[] = {
        {59.999f, {-1, 0, 5, 9, 9, 9, 9}},
        {60.0f, {-1, 1, 0, 0, 0, 0, 0}},
        {599.999f, {-1, 9, 5, 9, 9, 9, 9}},
    };
    race(GAME_MODE_TIMEATTACK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        clTARaceResult s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
        const float laps[1] = {c.time};
        s.SetTAGoalData(STAGE_ID_GRAND_CANYON, 1, 1, 0, c.time, laps, 2, -1, 500, nullptr);
        settle(s, [&] { return s.GetRaceStatus() >= 6; });
        expectDigits(117, total_slots, c.clock, total_digits, "total");
    }
}

// The race console's total time across the minute and at the longest time
// it shows, in each language, read at the screen: each slot of the drawn
// frame shows the picture of the digit written here.
TEST_F(ResultDraw, TheRaceTotalTimeReadsAcrossTheMinuteInEveryLanguage)
{
    struct Case {
        float time;
        int digits[6];  // minutes to thousandths
    } cases[] = {
        {59.999f, {0, 5, 9, 9, 9, 9}},
        {60.0f, {1, 0, 0, 0, 0, 0}},
        {599.999f, {9, 5, 9, 9, 9, 9}},
    };
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        language(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.time);
            clRaceConsoleLapTime lt(m_sprites.get(), GAME_MODE_SINGLE);
            for (int f = 0; f < 200; ++f) lt.update();
            lt.setTotalTime(c.time);
            lt.update();
            frame(lt);
            const clConsoleAnimObj& o = lt.totalTime();
            float ax = 0, ay = 0;
            o.anime().getPosition(&ax, &ay);
            for (int i = 0; i < 6; ++i) {
                const int slot = clRaceConsoleLapTime::SLOT_TOTAL[i];
                float x = 0, y = 0;
                ASSERT_TRUE(demodata::consoleSlotPlace(o.getAnimId(), o.anime().getDrawFrame(), slot, &x, &y)) << slot;
                // The digits are UV records of the console's sheet.
                const uint32_t want = demodata::consoleUvCardColor(clRaceConsoleLapTime::NumberTable[c.digits[i]]);
                int got[3];
                const uint32_t px = probe(ax + x + 3, ay + y + 3);
                for (int k = 0; k < 3; ++k) got[k] = int((px >> (24 - 8 * k)) & 0xFF);
                EXPECT_TRUE(testsupport::rgbNear(got, want)) << "place " << i << " shows " << c.digits[i];
            }
        }
    }
}

// The race console's position among 24 cars, driven from last to first and
// back, one place at a time, in each language: at rest after each change the
// place reads the position. Pictures from the position display's tables.
TEST_F(ResultDraw, ThePositionReadsFirstToTwentyFourthInEveryLanguage)
{
    const int small[10] = {2088, 2622, 1605, 105, 2685, 818, 1821, 1899, 2679, 1771};
    const int large[10] = {0, 1390, 1626, 390, 2722, 315, 669, 2120, 928, 58};
    const int suffix[4] = {1152, 1274, 1468, 1559};  // th, st, nd, rd
    // Where the demo file draws the large digit, its suffix and the two
    // small digits (frames of its start ranges).
    float large_x = 0, large_y = 0, suffix_x = 0, suffix_y = 0, tens_x = 0, tens_y = 0, ones_x = 0, ones_y = 0;
    ASSERT_TRUE(demodata::consoleSlotPlace(98, 401, 58, &large_x, &large_y));
    ASSERT_TRUE(demodata::consoleSlotPlace(98, 401, 1152, &suffix_x, &suffix_y));
    ASSERT_TRUE(demodata::consoleSlotPlace(98, 1, 2622, &tens_x, &tens_y));
    ASSERT_TRUE(demodata::consoleSlotPlace(98, 1, 2679, &ones_x, &ones_y));
    std::vector<int> order;
    for (int p = 23; p >= 1; --p) order.push_back(p);
    for (int p = 2; p <= 24; ++p) order.push_back(p);
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        language(lang);
        clRaceConsolePosition pos(m_sprites.get());
        pos.setTotalCarPosition(24);
        for (int f = 0; f < 200; ++f) pos.update();
        for (int p : order) {
            pos.setCarPosition(p);
            ASSERT_EQ(pos.getNowPosition(), p);
            for (int f = 0; f < 130; ++f) pos.update();
            frame(pos);
            if (p <= 9) {
                EXPECT_TRUE(isCard(probe(large_x + 3, large_y + 3), large[p])) << p;
                EXPECT_TRUE(isCard(probe(suffix_x + 3, suffix_y + 3), suffix[p <= 3 ? p : 0])) << p;
                EXPECT_FALSE(isCard(probe(tens_x + 3, tens_y + 3), small[p / 10])) << p << ": no tens";
            } else {
                EXPECT_TRUE(isCard(probe(tens_x + 3, tens_y + 3), small[p / 10])) << p;
                EXPECT_TRUE(isCard(probe(ones_x + 3, ones_y + 3), small[p % 10])) << p;
                EXPECT_FALSE(isCard(probe(large_x + 3, large_y + 3), large[p % 10 == 0 ? 1 : p % 10]))
                    << p << ": no large digit";
            }
        }
    }
}

// The single result's position banner for places 1 to 24, in each language:
// the pictures of the place's digits, from the result's position tables.
TEST_F(ResultDraw, TheResultBannerReadsFirstToTwentyFourthInEveryLanguage)
{
    const int large[10] = {916, 908, 924, 2658, 2669, 2666, 2673, 956, 982, 973};
    const int two[10] = {939, 940, 937, 938, 943, 944, 941, 942, 819, 821};
    race(GAME_MODE_SINGLE);
    for (int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        language(lang);
        for (int p = 1; p <= 24; ++p) {
            clRaceResult_Single s(m_sprites.get(), STAGE_ID_GRAND_CANYON);
            s.setGoalData(true, p, 150.0f, 1000, 0, 0, GAME_MODE_SINGLE, nullptr, 0);
            for (int f = 0; f < 1000 && s._kSubMode < 2; ++f) s.update();
            ASSERT_EQ(s._kSubMode, 2) << p;
            for (int f = 0; f < 30; ++f) s.update();
            frame(s);
            if (p == 1) {
                EXPECT_TRUE(cardAtSlot(111, 908, large[1])) << p;
            } else if (p <= 3) {
                EXPECT_TRUE(cardAtSlot(111, 924, large[p])) << p;
            } else if (p <= 9) {
                EXPECT_TRUE(cardAtSlot(111, 982, large[p])) << p;
            } else {
                EXPECT_TRUE(cardAtSlot(111, 937, two[p / 10])) << p;
                EXPECT_TRUE(cardAtSlot(111, 939, two[p % 10])) << p;
            }
        }
    }
}
