/*
 * Builds the cabinet program's configuration script as text and writes it under the given
 * directory. Each line is a `NAME <- value` assignment. Screen, font, frame-count and
 * advertise-timer values come from `clSqAppConf`'s defaults, and the test-mode sizes from the
 * constants here; the other keys are fixed literals. `writeKernelNut` only adds the output path to
 * the text that `kernelNutText` returns.
 */
#include "datawriter/kernel_nut.h"

#include "datawriter/demo_tree.h"
#include "kernel/sq_app_conf.h"

namespace demodata {

namespace {

// The operator pages are laid out on 53 by 24 cells, and the test mode counts
// 20-pixel rows: a 640 x 480 screen of 12 x 20 characters.
const int l_testmode_xsize = 640;
const int l_testmode_ysize = 480;
const int l_testmode_font_xsize = 12;
const int l_testmode_font_ysize = 20;

}  // namespace

std::string kernelNutText()
{
    // Turns each integer into its decimal text with `std::to_string`, so a changed default in
    // `clSqAppConf` shows up in the script without editing this function.
    auto n = [](int v) { return std::to_string(v); };
    std::string t;
    t += "// Application configuration of the cabinet program.\n";
    t += "SCREEN_XSIZE <- " + n(clSqAppConf::DEFAULT_SCREEN_XSIZE) + "\n";
    t += "SCREEN_YSIZE <- " + n(clSqAppConf::DEFAULT_SCREEN_YSIZE) + "\n";
    t += "MAIN_SCREEN_XSIZE <- " + n(clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE) + "\n";
    t += "MAIN_SCREEN_YSIZE <- " + n(clSqAppConf::DEFAULT_MAIN_SCREEN_YSIZE) + "\n";
    // Both font axes take the one `DEFAULT_FONT_SIZE`, so the script always describes square font
    // cells.
    t += "FONT_XSIZE <- " + n(clSqAppConf::DEFAULT_FONT_SIZE) + "\n";
    t += "FONT_YSIZE <- " + n(clSqAppConf::DEFAULT_FONT_SIZE) + "\n";
    t += "TESTMODE_SCREEN_XSIZE <- " + n(l_testmode_xsize) + "\n";
    t += "TESTMODE_SCREEN_YSIZE <- " + n(l_testmode_ysize) + "\n";
    t += "TESTMODE_FONT_XSIZE <- " + n(l_testmode_font_xsize) + "\n";
    t += "TESTMODE_FONT_YSIZE <- " + n(l_testmode_font_ysize) + "\n";
    // The test mode's CN font also uses `DEFAULT_FONT_SIZE`, not the 12 x 20 test-mode font
    // constants above.
    t += "TESTMODE_CN_FONT_XSIZE <- " + n(clSqAppConf::DEFAULT_FONT_SIZE) + "\n";
    t += "TESTMODE_CN_FONT_YSIZE <- " + n(clSqAppConf::DEFAULT_FONT_SIZE) + "\n";
    // From here, apart from `FRAME_COUNT` and the timer, the values are literals and do not follow
    // `clSqAppConf`.
    t += "DEBUG_DISP_ID <- 0\n";
    t += "SCREEN_SHOT <- false\n";
    t += "STEER_MOTOR <- true\n";
    t += "SHEET <- true\n";
    t += "SHEET_DEVICE_TIME_OUT_COUNT <- 0\n";
    t += "FRAME_COUNT <- " + n(clSqAppConf::DEFAULT_FRAME_COUNT) + "\n";
    t += "SHEET_FORMAT_ADD_FORCE <- false\n";
    t += "CHANGE_XZ <- false\n";
    t += "ACCELERATION <- false\n";
    t += "SHEET_FORMAT_ADD_INPUT <- false\n";
    t += "MOTION_GRAVITY <- 9.8\n";
    t += "NO_AFTER_INIT <- false\n";
    t += "SEND_PLAYER <- false\n";
    t += "ADVERTIZE_RECOVER_POSITON_TIMER <- " + n(clSqAppConf::DEFAULT_ADVERTIZE_RECOVER_POSITON_TIMER) + "\n";
    t += "SHEET_LIMIT_SENSOR_REVERSED <- false\n";
    t += "JUMP_TO_MASTER <- false\n";
    t += "GAMMA_THRESHOLD <- 0.0\n";
    t += "LUMINANCE_THRESHOLD <- 0.0\n";
    t += "DEPTH_OFFSET <- 0.0\n";
    t += "DEPTH_MAX <- 0.0\n";
    t += "DEPTH_SCALE <- 0.0\n";
    t += "COLOR_OFFSET <- 0.0\n";
    t += "USE_PRESS_DATA <- false\n";
    t += "SAFETY_WAIT <- 0\n";
    t += "GLOBAL_ASPECT_SCALE <- 1.0\n";
    t += "REGION_MODE <- 0\n";
    return t;
}

bool writeKernelNut(const std::string& dir, std::string* error)
{
    // Returns `writeFile`'s result unchanged; the script always lands at
    // `data-kelmor/config/kernel.nut` below `dir`.
    return writeFile(dir + "/data-kelmor/config/kernel.nut", kernelNutText(), error);
}

}  // namespace demodata
