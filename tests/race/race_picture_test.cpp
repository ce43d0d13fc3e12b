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
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kelmor/car_disp.h"
#include "kelmor/car_drive_log.h"
#include "kelmor/car_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "race/race_scene_picture.h"
#include "service/application.h"
#include "support/picture.h"
#include "support/test_support.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;
using namespace racepicture;

namespace {

// The chase camera eases toward the car on every draw; drawn again and
// again with the race held, it comes to rest, so that pictures drawn next
// differ only by what the test changed.
void settleCamera(clRace& hrace)
{
    for (int i = 0; i < 60; ++i) hrace.draw();
}

// The race draws this frame's picture once more, as it stands, into a
// buffer cleared first (the scene keeps the colour where nothing covers it).
std::vector<uint8_t> redraw(clRace& hrace)
{
    clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
    fbo.bind(hrace.m_flip == 0 ? DRAW_BUFFER_ID_MAIN2 : DRAW_BUFFER_ID_MAIN1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo.unbind();
    hrace.draw();
    return finishedScene(hrace);
}

class RacePicture : public racepicture::RaceScenePicture {};

TEST_F(RacePicture, TheCarsAreInTheFinishedScene)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 3;
    World w(s, true);
    writeData(w, false);
    w.rule().setTime(600.0f);

    std::vector<uint8_t> picture;
    int after_start = 0;
    run(w, SeqSingleRace, [&](clRace& race, int) {
        // Past the start's fly-in and countdown: the chase camera.
        if (race.m_cnt > 0 || ++after_start < 30) return true;
        picture = finishedScene(race);
        return false;
    });
    ASSERT_FALSE(picture.empty());
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) dumpPicture(picture, dump);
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
    run(w, SeqSingleRace, [&](clRace& race, int frame) {
        for (Shot& shot : shots) {
            if (shot.frame == frame) shot.px = finishedScene(race);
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
    });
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
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(alpha, 0.85f);
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        dumpPicture(seen, (std::string(dump) + "_ghost.ppm").c_str());
        dumpPicture(opaque, (std::string(dump) + "_opaque.ppm").c_str());
    }
    // Where the opaque ghost changes the picture, the ghost as drawn lies
    // between the road behind it and the opaque ghost, clearly apart from
    // both (its own far faces show through it too, so not at one exact mix).
    int ghost_px = 0, between = 0;
    for (size_t i = 0; i < seen.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs |= std::abs(int(opaque[i + c]) - int(hidden[i + c])) > 40;
        if (!differs) continue;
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
