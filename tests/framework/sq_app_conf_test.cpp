/*
 * Tests clSqAppConf, which takes start-up settings from a script of KEY <- value lines. Without
 * the file it keeps built-in values; with it, keys the file lacks mostly read as zero, and
 * unusable counts and sizes fall back to defaults. The fixture writes each script to kernel.nut in
 * a temporary folder, and after reading, the setters let start-up code change the link settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kernel/sq_app_conf.h"
#include "support/test_support.h"

namespace {

class FrameworkSqAppConf : public ::testing::Test {
protected:
    std::string write(const std::string& text)
    {
        std::string error;
        EXPECT_TRUE(demodata::writeFile(m_dir / "kernel.nut", text, &error)) << error;
        return m_dir / "kernel.nut";
    }
    testsupport::TempDir m_dir;
};

TEST_F(FrameworkSqAppConf, MissingFileRunsOnTheDemoTreeValues)
{
    clSqAppConf missing((m_dir / "none.nut").c_str());
    // Without the file the network is off and this machine is the first player.
    EXPECT_FALSE(missing.m_network);
    EXPECT_EQ(missing.m_machine_id, nsKelmorGameDef::PLAYER_ID_1);

    // The demo tree's kernel.nut says what the program assumes without one;
    // both are held to the values written out here, not to the constants
    // they are made from.
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(m_dir.path(), &error)) << error;
    clSqAppConf demo((m_dir / "data-kelmor/config/kernel.nut").c_str());
    // Unlike the missing case, the demo file leaves the network on; the partial file below shows
    // this holds even for a file that names no such key.
    EXPECT_TRUE(demo.m_network);
    for (const clSqAppConf* c : {&missing, &demo}) {
        SCOPED_TRACE(c == &demo ? "demo kernel.nut" : "no kernel.nut");
        EXPECT_EQ(c->m_screen_xsize, 1280);
        EXPECT_EQ(c->m_screen_ysize, 768);
        EXPECT_EQ(c->m_main_screen_xsize, 960);
        EXPECT_EQ(c->m_main_screen_ysize, 576);
        EXPECT_EQ(c->m_font_xsize, 16);
        EXPECT_EQ(c->m_font_ysize, 16);
        // The demo tree gives the test mode the 53 by 24 cells of 12 x 20
        // pixels its pages are laid out for.
        const bool demo_tree = c == &demo;
        EXPECT_EQ(c->m_test_mode_xsize, demo_tree ? 640 : 1280);
        EXPECT_EQ(c->m_test_mode_ysize, demo_tree ? 480 : 768);
        EXPECT_EQ(c->m_test_mode_font_xsize, demo_tree ? 12 : 16);
        EXPECT_EQ(c->m_test_mode_font_ysize, demo_tree ? 20 : 16);
        EXPECT_EQ(c->m_test_mode_cn_font_xsize, 16);
        EXPECT_EQ(c->m_test_mode_cn_font_ysize, 16);
        EXPECT_TRUE(c->m_use_steer_motor);
        EXPECT_TRUE(c->m_sheet);
        EXPECT_EQ(c->m_frame_count, 60);
        EXPECT_EQ(c->m_frame_per, 1.0f / 60.0f);
        EXPECT_EQ(c->m_motion_gravity, 9.8f);
        EXPECT_EQ(c->m_advertize_recover_positon_timer, 600);
        EXPECT_EQ(c->m_global_aspect_scale, 1.0f);
        EXPECT_EQ(c->m_machine_max, 1);
        EXPECT_EQ(c->m_num_handles, 2);
        EXPECT_FALSE(c->m_screen_shot);
        EXPECT_FALSE(c->m_jump_to_master);
    }
}

TEST_F(FrameworkSqAppConf, PartialFileReadsMissingKeysAsZero)
{
    std::string file = write(
        "FRAME_COUNT <- 60\nSCREEN_XSIZE <- 800\nSCREEN_YSIZE <- 600\nSHEET <- true\n"
        "CHANGE_XZ <- 1\nMOTION_GRAVITY <- 5\nGLOBAL_ASPECT_SCALE <- 1.25\nREGION_MODE <- 2.7\n");
    clSqAppConf conf(file.c_str());
    // Reading any file turns the network on, though this one sets nothing about it.
    EXPECT_TRUE(conf.m_network);
    EXPECT_FALSE(conf.m_use_steer_motor);  // true before the keys are read, absent here
    EXPECT_EQ(conf.m_frame_per, 1.0f / 60.0f);
    EXPECT_EQ(conf.m_screen_xsize, 800);
    EXPECT_EQ(conf.m_screen_ysize, 600);
    EXPECT_TRUE(conf.m_sheet);
    EXPECT_FALSE(conf.m_change_xz);  // an integer is not a bool
    EXPECT_EQ(conf.m_motion_gravity, 5.0f);
    EXPECT_EQ(conf.m_global_aspect_scale, 1.25f);
    // A fractional value for an integer field loses its fraction: 2.7 reads as 2.
    EXPECT_EQ(conf.m_region_mode, 2);
    // Absent font sizes and the timer read as 0 with no fallback, while machine_max, num_handles
    // and machine_id keep 1, 2 and PLAYER_ID_1.
    EXPECT_EQ(conf.m_font_xsize, 0);
    EXPECT_EQ(conf.m_advertize_recover_positon_timer, 0);
    EXPECT_EQ(conf.m_machine_max, 1);
    EXPECT_EQ(conf.m_num_handles, 2);
    EXPECT_EQ(conf.m_machine_id, nsKelmorGameDef::PLAYER_ID_1);
    // A size the window cannot take falls back to the default.
    EXPECT_EQ(conf.m_main_screen_xsize, clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE);
    EXPECT_EQ(conf.m_test_mode_ysize, clSqAppConf::DEFAULT_SCREEN_YSIZE);
}

TEST_F(FrameworkSqAppConf, UnusableFrameCountsAndSizesFallBack)
{
    struct Case {
        const char* text;
        int frame_count;
        int screen_xsize;
    };
    // A frame count of 0, -5 or 241 falls back to 60, while 30 and 240 are kept; a width of 0 or
    // -1 falls back to 1280. In the last case the values set before the line naming an unknown
    // value stay, and the later FRAME_COUNT of 50 is not applied.
    const Case cases[] = {
        {"FRAME_COUNT <- 0\nSCREEN_XSIZE <- 0\n", 60, 1280},
        {"FRAME_COUNT <- -5\nSCREEN_XSIZE <- -1\n", 60, 1280},
        {"FRAME_COUNT <- 241\nSCREEN_XSIZE <- 640\n", 60, 640},
        {"FRAME_COUNT <- 240\n", 240, 1280},
        {"FRAME_COUNT <- 30\n", 30, 1280},
        {"FRAME_COUNT <- \"60\"\n", 60, 1280},
        {"SCREEN_XSIZE <- 1024\nFRAME_COUNT <- 30\nX <- nothere\nFRAME_COUNT <- 50\n", 30, 1024},
    };
    for (const Case& c : cases) {
        clSqAppConf conf(write(c.text).c_str());
        EXPECT_EQ(conf.m_frame_count, c.frame_count) << c.text;
        // In every case here, m_frame_per is the reciprocal of the frame count finally used.
        EXPECT_EQ(conf.m_frame_per, 1.0f / static_cast<float>(c.frame_count)) << c.text;
        EXPECT_EQ(conf.m_screen_xsize, c.screen_xsize) << c.text;
    }
}

TEST_F(FrameworkSqAppConf, StartUpSettersDecideTheLink)
{
    clSqAppConf conf(write("FRAME_COUNT <- 60\n").c_str());
    // One machine means no network; a total of 2 to 4 turns it on and sets machine_max to that
    // total.
    conf.setTotalMachine(1);
    EXPECT_FALSE(conf.m_network);
    for (int total = 2; total <= 4; ++total) {
        conf.setTotalMachine(total);
        EXPECT_TRUE(conf.m_network);
        EXPECT_EQ(conf.m_machine_max, total);
    }
    // These setters write their fields straight through, and setMaster turns on the jump to
    // master.
    conf.setMachineId(nsKelmorGameDef::PLAYER_ID_3);
    conf.setSheet(false);
    conf.setHandles(0);
    conf.setMaster();
    EXPECT_EQ(conf.m_machine_id, nsKelmorGameDef::PLAYER_ID_3);
    EXPECT_FALSE(conf.m_sheet);
    EXPECT_EQ(conf.m_num_handles, 0);
    EXPECT_TRUE(conf.m_jump_to_master);
}

TEST_F(FrameworkSqAppConf, CreateReturnsOneInstance)
{
    // create makes the instance once and returns the same pointer on later calls; destroy ends it
    // so later tests start without one.
    clSqAppConf* first = clSqAppConf::create();
    EXPECT_EQ(clSqAppConf::create(), first);
    EXPECT_EQ(&clSqAppConf::getInstance(), first);
    clSqAppConf::destroy();
}

}  // namespace
