// The race picture as the game draws it: a race sequence under the held
// window, the finished scene read back from the main buffers. Each stage's
// race, driven along its centre line, matches its stored pictures; set
// KELMOR_WRITE_REFERENCE=1 to rewrite them on purpose.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "datawriter/car_models.h"
#include "datawriter/course.h"
#include "datawriter/stage_models.h"
#include "fbo_param_list.h"
#include "datawriter/post_shaders.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/sprite_set.h"
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_drive_log.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_jump_pop.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "race/race_scene_picture.h"
#include "service/application.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/picture.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;
using namespace racepicture;

namespace {

// The chase camera eases toward the car on every draw; drawn again and
// again with the race held, it comes to rest, so that pictures drawn next
// differ only by what the test changed. Only the last draw is drawn whole:
// the next picture's blur may read it.
void settleCamera(clRace& hrace)
{
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    for (int i = 0; i < 60; ++i) {
        scissorFrames(i < 59);
        hrace.draw();
    }
    scissorFrames(scissored);
}

// The race draws this frame's picture once more, as it stands and whole,
// over a buffer filled with one colour.
std::vector<uint8_t> drawnOver(clRace& hrace, float hr, float hg, float hb)
{
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    scissorFrames(false);
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    fbo.bind(hrace.m_flip == 0 ? DRAW_BUFFER_ID_MAIN2 : DRAW_BUFFER_ID_MAIN1);
    glClearColor(hr, hg, hb, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    fbo.unbind();
    hrace.draw();
    scissorFrames(scissored);
    return finishedScene(hrace);
}

std::vector<uint8_t> redraw(clRace& hrace) { return drawnOver(hrace, 0.0f, 0.0f, 0.0f); }

// The sprites start-up loads, the speed lines' picture among them; released
// with this object.
class LoadedSprites {
public:
    LoadedSprites() = default;
    LoadedSprites(const LoadedSprites&) = delete;
    LoadedSprites& operator=(const LoadedSprites&) = delete;
    ~LoadedSprites()
    {
        if (m_images) clImageResourceManager::destroy();
        if (m_textures) mmDestoryTextureControler();
    }
    void load(const std::string& hdir)
    {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoSpriteSet(hdir, &error)) << error;
        ASSERT_TRUE(m_textures = mmCreateTextureControler());
        ASSERT_TRUE(m_images = clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr);
    }

private:
    bool m_textures = false;
    bool m_images = false;
};

class RacePicture : public racepicture::RaceScenePicture {};

TEST_F(RacePicture, TheCarsAreInTheFinishedScene)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 3;
    World w(s, true);
    writeData(w, false);
    w.rule().setTime(600.0f);

    std::vector<uint8_t> picture, boosting;
    int after_start = 0;
    WholeFrames whole;
    const auto read = [](int hafter_start) { return hafter_start == 30 || hafter_start == 50; };
    run(w, SeqSingleRace, [&](clRace& race, int) {
        // Past the start's fly-in and countdown: the chase camera.
        if (race.m_cnt > 0) return true;
        ++after_start;
        whole.ahead(after_start, read);
        if (after_start < 30) return true;
        const emPlayerId own = emPlayerId(race.getActiveMachineId());
        if (after_start == 30) {
            picture = whole.scene(race);
            // A full gauge and the boost button: lock-on markers over the
            // rivals ahead, whole once they have held their state 10 frames.
            w.rule().setBoostPower(own, 1.0f);
            w.pad(0).next |= SW_BOOST;
            return true;
        }
        if (after_start < 50) return true;
        EXPECT_TRUE(w.rule().isBoostNow(own));
        boosting = whole.scene(race);
        return false;
    }, &whole);
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(boosting.empty());
    // The markers' own red, which nothing else in the scene shows.
    auto markerRed = [](const std::vector<uint8_t>& hpx) {
        int n = 0;
        for (size_t i = 0; i + 3 < hpx.size(); i += 4) {
            n += hpx[i] > 200 && hpx[i + 1] < 60 && hpx[i + 2] < 60 ? 1 : 0;
        }
        return n;
    };
    EXPECT_LT(markerRed(picture), 20) << "no markers before the boost";
    EXPECT_GT(markerRed(boosting), 150) << "lock-on markers while boosting";
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        dumpPicture(picture, dump);
        dumpPicture(boosting, (std::string(dump) + "_boost.ppm").c_str());
    }
    // The own car from behind: its roof in the stage's colour, the body's
    // colour replaced for this stage.
    EXPECT_GT(countHue(picture, demodata::carStageRgb(STAGE_ID_GRAND_CANYON), 6.0), 500) << "own car's roof";
    EXPECT_EQ(countHue(picture, demodata::carSourceRgb(), 6.0), 0) << "a texture not replaced";
    // The computer cars ahead, each in its own colour.
    int rivals = 0;
    for (int car = CAR_ID_OTHER_CAR_TOP; car <= CAR_ID_OTHER_CAR_END; ++car) {
        rivals += countHue(picture, demodata::carEnemyRgb(car), 3.0) > 100 ? 1 : 0;
    }
    EXPECT_GE(rivals, 2);
}

// A single race on each stage with the centre-line driver at the wheel:
// the fly-in, the start camera and the chase camera 200 frames after the
// start against their stored pictures; then the own car's shadow.
class RaceReference : public RacePicture, public ::testing::WithParamInterface<int> {};

TEST_P(RaceReference, ScriptedRaceMatchesItsPicturesAndTheCarCastsItsShadow)
{
    static const char* const units[4] = {"grd", "jun", "ice", "fac"};
    const int stage = GetParam();
    RaceSetupParam s;
    s.stage = emStageId(stage);
    World w(s, true);
    writeData(w, true);
    std::srand(1);
    racerig::CentreLineDriver driver(stage);

    struct Shot {
        int frame;
        std::vector<uint8_t> px;
    };
    std::vector<Shot> shots = {{150, {}}, {300, {}}, {600, {}}};
    std::vector<uint8_t> lit, shadowed;
    WholeFrames whole;
    const auto read = [&](int hframe) {
        return std::any_of(shots.begin(), shots.end(), [&](const Shot& hs) { return hs.frame == hframe; });
    };
    run(w, SeqSingleRace, [&](clRace& race, int frame) {
        whole.ahead(frame, read);
        for (Shot& shot : shots) {
            if (shot.frame == frame) shot.px = whole.scene(race);
        }
        if (frame == shots.back().frame) {
            // The same scene twice more, with and without the own car in the
            // car shadow map.
            const int own = race.getActiveMachineId();
            settleCamera(race);
            shadowed = redraw(race);
            race.m_car_draw_shadow_list[own] = false;
            lit = redraw(race);
            race.m_car_draw_shadow_list[own] = true;
            return false;
        }
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) {
            driver.drive(*car, &w.pad(0));
        }
        return true;
    }, &whole);
    for (const Shot& shot : shots) {
        ASSERT_FALSE(shot.px.empty()) << "frame " << shot.frame;
        const std::string name = std::string("race_") + units[stage] + "_" + std::to_string(shot.frame);
        std::string message;
        EXPECT_TRUE(testsupport::matchesReference(quarter(shot.px),
                                                  std::string(KELMOR_SOURCE_DIR) + "/tests/race/reference/" + name +
                                                      ".png",
                                                  ::testing::TempDir() + name + "_got.png", &message))
            << message;
    }
    // The own car's shadow, in the lower middle of the picture where the
    // chase camera holds the car: road that darkens where the car casts,
    // and next to nothing that brightens (the camera keeps still).
    ASSERT_EQ(lit.size(), shadowed.size());
    int darker = 0, brighter = 0;
    long dark_sum = 0, lit_sum = 0;
    for (int y = 0; y < kHeight * 45 / 100; ++y) {
        for (int x = kWidth * 3 / 10; x < kWidth * 7 / 10; ++x) {
            const size_t i = (size_t(y) * kWidth + x) * 4;
            const int d = luma(lit, i) - luma(shadowed, i);
            if (d > 30) {
                ++darker;
                dark_sum += luma(shadowed, i);
                lit_sum += luma(lit, i);
            } else if (d < -30) {
                ++brighter;
            }
        }
    }
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        dumpPicture(shadowed, (std::string(dump) + "_shadow.ppm").c_str());
        dumpPicture(lit, (std::string(dump) + "_lit.ppm").c_str());
    }
    EXPECT_GT(darker, 2000) << "the own car's shadow on the road";
    EXPECT_LT(brighter, darker / 20);
    EXPECT_LT(dark_sum, lit_sum * 85 / 100) << "the shadow is clearly darker than the lit road";
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceReference, ::testing::Range(int(STAGE_ID_TOP), int(STAGE_ID_END) + 1));

// Pixels of an RGBA picture within 12 of an 8-bit colour in each channel.
int countColour(const std::vector<uint8_t>& hpx, int hr, int hg, int hb)
{
    int n = 0;
    for (size_t i = 0; i + 3 < hpx.size(); i += 4) {
        n += std::abs(hpx[i] - hr) <= 12 && std::abs(hpx[i + 1] - hg) <= 12 && std::abs(hpx[i + 2] - hb) <= 12;
    }
    return n;
}

// Every pixel of the scene is drawn every frame: the sky closes round each
// stage and the land reaches the horizon, so a frame drawn over a buffer
// filled with one colour keeps none of it, in the fly-in, under the start
// camera and behind the car. Nothing of a boost's speed lines stays once
// the boost has ended.
class RaceCoverage : public RacePicture, public ::testing::WithParamInterface<int> {};

TEST_P(RaceCoverage, EveryPixelIsDrawnEachFrameAndNoSpeedLineOutlivesTheBoost)
{
    const int stage = GetParam();
    RaceSetupParam s;
    s.stage = emStageId(stage);
    s.computer_cars = 0;  // no lock-on markers
    World w(s, true);
    writeData(w, true);
    LoadedSprites sprites;
    ASSERT_NO_FATAL_FAILURE(sprites.load(w.dir()));
    racerig::CentreLineDriver driver(stage);
    struct Shot {
        const char* what;
        int frame;
        int left = -1;
    } shots[] = {{"fly-in", 3}, {"start camera", 250}, {"chase camera", 450}};
    std::vector<uint8_t> after_boost, redrawn;
    scissorFrames(true);
    run(w, SeqSingleRace, [&](clRace& race, int frame) {
        for (Shot& shot : shots) {
            if (shot.frame == frame) shot.left = countColour(drawnOver(race, 1.0f, 0.0f, 1.0f), 255, 0, 255);
        }
        if (frame == shots[2].frame) {
            scissorFrames(false);
            clGameRule::clCarWork& work = w.rule().mimp_car_list[race.getActiveMachineId()];
            settleCamera(race);
            work.m_boost_now = true;
            for (int k = 0; k < 10; ++k) race.draw();
            work.m_boost_now = false;
            // Both buffers drawn since; then the same again over black.
            race.draw();
            race.draw();
            after_boost = finishedScene(race);
            redrawn = drawnOver(race, 0.0f, 0.0f, 0.0f);
            return false;
        }
        if (const clCarObject* car = race.getCar(race.getActiveMachineId())) {
            driver.drive(*car, &w.pad(0));
        }
        return true;
    });
    for (const Shot& shot : shots) {
        EXPECT_EQ(shot.left, 0) << shot.what << ": pixels nothing drew over";
    }
    ASSERT_EQ(after_boost.size(), redrawn.size());
    ASSERT_FALSE(redrawn.empty());
    int differ = 0;
    for (size_t i = 0; i < redrawn.size(); i += 4) {
        differ += std::abs(luma(after_boost, i) - luma(redrawn, i)) > 300 ? 1 : 0;
    }
    EXPECT_LT(differ, kWidth * kHeight / 200) << "pixels of the boost left in the picture";
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceCoverage, ::testing::Range(int(STAGE_ID_TOP), int(STAGE_ID_END) + 1));

// A boost after the start: the speed blur lays zoomed copies of the last
// picture over the screen's edges and speed lines over the whole screen, and
// the glare's small buffer holds a blurred copy of the picture it read.
TEST_F(RacePicture, ABoostBlursTheEdgesDrawsSpeedLinesAndTheGlareBlursTheScene)
{
    RaceSetupParam s;
    s.computer_cars = 0;  // no lock-on markers
    World w(s, true);
    writeData(w, true);
    LoadedSprites sprites;
    ASSERT_NO_FATAL_FAILURE(sprites.load(w.dir()));
    std::vector<uint8_t> plain, boosted, glare;
    int after_start = 0;
    // Only the pictures drawn again below are read.
    WholeFrames whole;
    run(w, SeqSingleRace, [&](clRace& race, int) {
        if (race.m_cnt > 0 || ++after_start < 30) return true;
        clGameRule::clCarWork& work = w.rule().mimp_car_list[race.getActiveMachineId()];
        settleCamera(race);
        plain = redraw(race);
        work.m_boost_now = true;
        // The blur reads the plain picture, drawn a frame ago, as does the glare.
        boosted = redraw(race);
        glare = bufferPixels(DRAW_BUFFER_ID_GLARE_X);
        work.m_boost_now = false;
        return false;
    }, &whole);
    ASSERT_FALSE(boosted.empty());
    ASSERT_EQ(plain.size(), boosted.size());
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        dumpPicture(plain, (std::string(dump) + "_plain.ppm").c_str());
        dumpPicture(boosted, (std::string(dump) + "_boost.ppm").c_str());
    }
    std::string message;
    EXPECT_TRUE(matchesStored(boosted, "race", "race_grd_boost", &message)) << message;

    // Per region: pixels clearly darker (only a layer blends darker colour
    // in), clearly brighter (layers or the added lines) and unchanged.
    struct Region {
        const char* name;
        float x0, x1, y0, y1;  // share of the screen, y up
        int darker = 0, brighter = 0, same = 0, all = 0;
    };
    Region regions[] = {
        {"lower left corner", 0.0f, 0.12f, 0.0f, 0.15f},  {"lower right corner", 0.88f, 1.0f, 0.0f, 0.15f},
        {"upper left corner", 0.0f, 0.12f, 0.85f, 1.0f}, {"upper right corner", 0.88f, 1.0f, 0.85f, 1.0f},
        // Inside the layers' inner rectangle, beside the car, out of the
        // lines' clear middle.
        {"left of the middle", 0.31f, 0.37f, 0.3f, 0.68f}, {"right of the middle", 0.63f, 0.69f, 0.3f, 0.68f},
    };
    for (Region& r : regions) {
        for (int y = int(r.y0 * kHeight); y < int(r.y1 * kHeight); ++y) {
            for (int x = int(r.x0 * kWidth); x < int(r.x1 * kWidth); ++x) {
                const size_t i = (size_t(y) * kWidth + x) * 4;
                const int d = luma(boosted, i) - luma(plain, i);  // ten times the level
                ++r.all;
                r.darker += d < -80 ? 1 : 0;
                r.brighter += d > 80 ? 1 : 0;
                r.same += std::abs(d) <= 20 ? 1 : 0;
            }
        }
    }
    auto counts = [](const Region& r) {
        return std::string(r.name) + ": darker " + std::to_string(r.darker) + ", brighter " +
               std::to_string(r.brighter) + ", same " + std::to_string(r.same) + " of " + std::to_string(r.all);
    };
    for (int k = 0; k < 4; ++k) {
        const Region& r = regions[k];
        EXPECT_GT(r.darker + r.brighter, r.all / 3) << counts(r) << "; differs from the picture without the blur";
    }
    EXPECT_GT(regions[0].darker + regions[1].darker, (regions[0].all + regions[1].all) / 10)
        << counts(regions[0]) << "; " << counts(regions[1]) << "; the layers";
    for (int k = 4; k < 6; ++k) {
        const Region& r = regions[k];
        EXPECT_LT(r.darker, r.all / 200) << counts(r) << "; no layer inside the inner rectangle";
        EXPECT_GT(r.brighter, r.all / 10) << counts(r) << "; speed lines";
        EXPECT_GT(r.same, r.all / 5) << counts(r) << "; between the lines";
    }

    // The glare: 8 x 8 blocks of the small buffer against the same part of
    // the picture it read; near in colour, and smoother.
    const int gw = 128, gh = 128;
    ASSERT_EQ(glare.size(), size_t(gw) * gh * 4);
    double off = 0.0, glare_steps = 0.0, scene_steps = 0.0;
    int blocks = 0;
    for (int by = 0; by < gh / 8; ++by) {
        for (int bx = 0; bx < gw / 8; ++bx) {
            double g = 0.0, p = 0.0;
            for (int y = by * 8; y < by * 8 + 8; ++y) {
                for (int x = bx * 8; x < bx * 8 + 8; ++x) g += luma(glare, (size_t(y) * gw + x) * 4);
            }
            const int x0 = bx * kWidth / 16, x1 = (bx + 1) * kWidth / 16;
            const int y0 = by * kHeight / 16, y1 = (by + 1) * kHeight / 16;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) p += luma(plain, (size_t(y) * kWidth + x) * 4);
            }
            off += std::abs(g / 64.0 - p / double((x1 - x0) * (y1 - y0))) / 10.0;
            ++blocks;
        }
    }
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x + 1 < gw; ++x) {
            glare_steps += std::abs(luma(glare, (size_t(y) * gw + x) * 4) - luma(glare, (size_t(y) * gw + x + 1) * 4));
            // The picture sampled at the glare's pixel centres.
            const int sx = int((x + 0.5) * kWidth / gw), sx1 = int((x + 1.5) * kWidth / gw);
            const int sy = int((y + 0.5) * kHeight / gh);
            scene_steps += std::abs(luma(plain, (size_t(sy) * kWidth + sx) * 4) -
                                    luma(plain, (size_t(sy) * kWidth + sx1) * 4));
        }
    }
    EXPECT_LT(off / blocks, 6.0) << "the glare is a copy of the picture it read";
    EXPECT_LT(glare_steps, scene_steps * 0.6) << "and blurred";
}

// A real jump: the truck set before the canyon's first ramp and driven
// along the centre line at full throttle, wheel and pedals left alone in the
// air, lands graded. From the frame the HUD's jump pop-up reports the
// landing, the blur is on at 19/30 of full strength (times 1.5) and runs
// down a thirtieth a frame, with the speed lines on, for twenty frames.
TEST_F(RacePicture, ASuccessfulLandingBlursThePictureForTwentyFrames)
{
    RaceSetupParam s;
    s.computer_cars = 0;
    World w(s, true);
    writeData(w, true);
    racerig::CentreLineDriver driver(STAGE_ID_GRAND_CANYON);
    struct Frame {
        bool state, lines, reported;
        float fead;
        emSpecialJumpStatus jump;
    };
    std::vector<Frame> seen;
    bool jumped = false;
    int landed = -1;
    run(w, SeqSingleRace, [&](clRace& race, int) {
        clCarObject* car = race.getCar(race.getActiveMachineId());
        if (car == nullptr) return false;
        // Only the blur's state is read: every frame is drawn into one pixel.
        scissorFrames(true);
        if (race.m_cnt > 0) return true;
        if (seen.empty()) {
            racerig::placeTruck(*car, STAGE_ID_GRAND_CANYON, 7.9f, 0.0f, 8.6f, 0.0f);
            driver.relocate();
        }
        driver.drive(*car, &w.pad(0));
        if (car->isJumpAction_()) {
            jumped = true;
            w.pad(0).steer = w.pad(0).accel = w.pad(0).brake = 0.0f;
        }
        const clRaceConsoleJumpPop* pop = race.m_race_console ? race.m_race_console->jumpPop() : nullptr;
        const emSpecialJumpStatus jump = w.rule().getSpecialJumpStatus(race.getActiveMachineId());
        seen.push_back({race.m_blur->getState() != 0, race.m_blur->getFocusLine(),
                        pop != nullptr && pop->isSuccessLanding(), race.m_blur->getFead(), jump});
        if (landed < 0 && jumped && !car->isJumpAction_()) landed = int(seen.size()) - 1;
        return seen.size() < 900 && (landed < 0 || int(seen.size()) < landed + 30);
    });
    scissorFrames(false);
    ASSERT_TRUE(jumped) << "no jump in " << seen.size() << " frames";
    ASSERT_GE(landed, 0) << "no landing";
    ASSERT_LE(size_t(landed + 30), seen.size());
    const emSpecialJumpStatus grade = seen[size_t(landed) + 1].jump;
    ASSERT_GE(grade, SPECIAL_JUMP_STATUS_SUCCESS_LV1) << "the landing was not graded";
    ASSERT_LE(grade, SPECIAL_JUMP_STATUS_SUCCESS_LV4);
    size_t first = 0;
    while (first < seen.size() && !seen[first].reported) ++first;
    ASSERT_LT(first, seen.size()) << "the HUD never reported the landing";
    EXPECT_LE(first, size_t(landed) + 2) << "reported in the landing's frame or the next";
    for (size_t i = 0; i < first; ++i) {
        EXPECT_FALSE(seen[i].lines) << "frame " << i << ": speed lines before the landing";
    }
    for (size_t i = 0; i < 20; ++i) {
        const Frame& f = seen[first + i];
        EXPECT_TRUE(f.state && f.lines) << "frame " << i << " after the landing";
        EXPECT_NEAR(f.fead, float(19 - int(i)) / 30.0f * 1.5f, 1e-6f) << "frame " << i << " after the landing";
    }
    const Frame& after = seen[first + 20];
    EXPECT_FALSE(after.state || after.lines) << "over after twenty frames";
    EXPECT_EQ(after.fead, 0.0f);
}

// Time attack with a ghost log that holds the ghost 140 units ahead of the
// start: once it is shown, the ghost is drawn over the road at its opacity.
TEST_F(RacePicture, TheGhostIsTranslucentInTimeAttack)
{
    RaceSetupParam s;
    s.mode = GAME_MODE_TIMEATTACK;
    World w(s, true);
    writeData(w, true);
    {
        course::Course c;
        std::string error;
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/grd.course", &c, &error)) << error;
        const course::Built b = course::buildCourse(c);
        const stGridSetting g = clGameIo::getInstance().getGridSettingParam(PLAYER_ID_1);
        const course::Station& start = b.stations[size_t(course::nearestStation(b, g.m_x, g.m_z, -1))];
        const course::Station at = course::stationAt(b, start.s + 140.0f);
        stDriveLogFrameData_ f{};
        f.vecX = at.x;
        f.vecY = at.y;
        f.vecZ = at.z;
        f.rotY = std::atan2(at.tx, at.tz);
        clCarDriveLog4GhostCar log;
        log.InitLog(1000, CAR_ID_Q2_A, 0.0f);
        ASSERT_TRUE(log.StartRec());
        for (int k = 0; k < 1000; ++k) ASSERT_TRUE(log.UpdateRec(f));
        const std::string path = w.dir() + "/data-kelmor/ghost_car/ghost_car_stage1.log";
        std::filesystem::create_directories(w.dir() + "/data-kelmor/ghost_car");
        ASSERT_TRUE(log.endSaveLog(path.c_str(), 61.5f));
    }
    float alpha = 0.0f;
    std::vector<uint8_t> seen, hidden, opaque;
    int after_start = 0;
    // Only the pictures drawn again below are read.
    WholeFrames whole;
    run(w, SeqTimeAttackRace, [&](clRace& race, int) {
        if (race.m_cnt > 0 || ++after_start < 90) return true;
        // Shown and risen to its full opacity.
        alpha = race.getGhostAlpha();
        clCarObject* ghost = race.getCar(race.getGhostId());
        if (ghost == nullptr) return false;
        settleCamera(race);
        seen = redraw(race);
        race.m_fAlphaColorForGhostCar = 0.0f;
        hidden = redraw(race);
        race.m_fAlphaColorForGhostCar = alpha;
        ghost->setColor_(1.0f, 1.0f, 1.0f, 1.0f);
        opaque = redraw(race);
        ghost->setColor_(1.0f, 1.0f, 1.0f, alpha);
        return false;
    }, &whole);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(alpha, 0.85f);
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        dumpPicture(seen, (std::string(dump) + "_ghost.ppm").c_str());
        dumpPicture(opaque, (std::string(dump) + "_opaque.ppm").c_str());
    }
    // Where the opaque ghost changes the picture, the ghost as drawn lies
    // between the road behind it and the opaque ghost, clearly apart from
    // both (its own parts overlap, so not at one exact mix).
    int ghost_px = 0, between = 0;
    for (size_t i = 0; i < seen.size(); i += 4) {
        // At 0.85 the road adds 15 % of the difference: count only pixels
        // where that is clearly more than noise.
        int differs = 0;
        for (int c = 0; c < 3; ++c) differs += std::abs(int(opaque[i + c]) - int(hidden[i + c]));
        if (differs < 120) continue;
        ++ghost_px;
        bool inside = true;
        int from_opaque = 0, from_hidden = 0;
        for (int c = 0; c < 3; ++c) {
            const int lo = std::min(opaque[i + c], hidden[i + c]), hi = std::max(opaque[i + c], hidden[i + c]);
            inside &= seen[i + c] >= lo - 10 && seen[i + c] <= hi + 10;
            from_opaque += std::abs(int(seen[i + c]) - int(opaque[i + c]));
            from_hidden += std::abs(int(seen[i + c]) - int(hidden[i + c]));
        }
        between += inside && from_opaque >= 12 && from_hidden >= 12 ? 1 : 0;
    }
    EXPECT_GT(ghost_px, 200) << "the ghost is on screen";
    EXPECT_GT(between, ghost_px * 8 / 10) << "the road shows through the ghost";
}

}  // namespace
