// The race picture as the game draws it: a race sequence under the held
// window, the finished scene read back from the main buffers.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/car_models.h"
#include "fbo_param_list.h"
#include "datawriter/post_shaders.h"
#include "datawriter/shadow_conf.h"
#include "datawriter/std_shader.h"
#include "graphics/held_window.h"
#include "kelmor/race/race.h"
#include "kelmor/race/seq_race.h"
#include "kernel/fbo.h"
#include "kernel/sq_app_conf.h"
#include "race/race_rig.h"
#include "service/application.h"

using namespace nsKelmorGameDef;
using racerig::RaceSetupParam;
using racerig::World;

namespace {

clRace* currentRace()
{
    return clGraphics::isLive() ? dynamic_cast<clRace*>(clGraphics::getInstance().getCallback()) : nullptr;
}

// Pixels of an RGBA picture whose colour points within hdegrees of hrgb
// (0xRRGGBB) and is not dark.
int countHue(const std::vector<uint8_t>& hpx, uint32_t hrgb, double hdegrees)
{
    const double b[3] = {double(hrgb >> 16 & 0xFF) + 1, double(hrgb >> 8 & 0xFF) + 1, double(hrgb & 0xFF) + 1};
    const double bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    int n = 0;
    for (size_t i = 0; i + 3 < hpx.size(); i += 4) {
        const double a[3] = {double(hpx[i]), double(hpx[i + 1]), double(hpx[i + 2])};
        const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
        if (aa < 900.0) continue;
        const double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / std::sqrt(aa * bb);
        if (std::acos(std::min(1.0, c)) * 180.0 / M_PI < hdegrees) ++n;
    }
    return n;
}

class RacePicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        l_error_in = false;
        clApplication::create();
        // Start-up's off-screen buffers.
        fboParamListSetSize(1280, 768, 1280, 768);
        ASSERT_TRUE(clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL));
    }
    void TearDown() override
    {
        clFrameBufferObjectManager::destroy();
        clApplication::destroy();
        clSqAppConf::destroy();
    }
};

TEST_F(RacePicture, TheCarsAreInTheFinishedScene)
{
    RaceSetupParam s;
    s.stage = STAGE_ID_GRAND_CANYON;
    s.computer_cars = 3;
    World w(s, true);
    std::string error;
    ASSERT_TRUE(demodata::writeCarModels(w.dir(), &error) && demodata::writeStandardShader(w.dir(), &error) &&
                demodata::writePostShaders(w.dir(), &error) && demodata::writeShadowMapConf(w.dir(), &error))
        << error;
    w.rule().setTime(600.0f);

    std::vector<uint8_t> picture;
    int frames = 0;
    w.pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        // Past the start's fly-in and countdown: the chase camera.
        if (race == nullptr || race->m_cnt > 0 || ++frames < 30) return;
        // The last finished scene: the buffer the next frame reads.
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        const emDrawBufferId done = race->m_flip == 0 ? DRAW_BUFFER_ID_MAIN1 : DRAW_BUFFER_ID_MAIN2;
        picture.resize(size_t(fbo.getWidth(done)) * fbo.getHeight(done) * 4);
        glBindTexture(GL_TEXTURE_2D, fbo.getColorTextureGLId(done));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
    };
    SeqSingleRace();
    w.pad(0).on_frame = nullptr;
    ASSERT_FALSE(picture.empty());
    if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) {
        FILE* f = std::fopen(dump, "wb");
        const int pw = 1280, ph = int(picture.size() / 4 / 1280);
        std::fprintf(f, "P6 %d %d 255\n", pw, ph);
        for (int y = ph - 1; y >= 0; --y)
            for (int x = 0; x < pw; ++x) std::fwrite(&picture[size_t(y * pw + x) * 4], 1, 3, f);
        std::fclose(f);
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

}  // namespace
