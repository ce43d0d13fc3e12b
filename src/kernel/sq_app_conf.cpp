/*
 * Reads the cabinet configuration from a script once into the process-wide instance, then replaces
 * a frame count or screen size the program cannot run with by its default and logs the change. A
 * missing file leaves every member at its in-class default, with networking off. A present file
 * turns networking on for a single machine until later setters change that.
 */
#include "kernel/sq_app_conf.h"

#include <cstdio>
#include <sys/stat.h>

#include "kernel/sq_object.h"

namespace {

bool fileExists(const char* path)
{
    struct stat st;
    // A null path counts as missing and is never passed to stat.
    return path != nullptr && stat(path, &st) == 0;
}

// A size the window and render targets cannot take falls back to the default.
void guardSize(int& size, int fallback, const char* key, const char* file)
{
    // Zero is what a missing key reads as, so an absent size also lands here, as do negative
    // sizes.
    if (size <= 0) {
        std::fprintf(stderr, "%s: %s is %d; using %d\n", file, key, size, fallback);
        size = fallback;
    }
}

}  // namespace

clSqAppConf::clSqAppConf(const char* hfile)
{
    // Both assignments repeat the in-class defaults, so nothing is read and networking stays off.
    if (!fileExists(hfile)) {
        m_network = false;
        m_machine_id = nsKelmorGameDef::PLAYER_ID_1;
        return;
    }
    clSQObject sq(hfile, 1024);
    m_machine_id = nsKelmorGameDef::PLAYER_ID_1;
    m_machine_max = 1;
    m_use_steer_motor = true;
    m_network = true;
    // Keys absent from the file read as 0, false or 0.0, not as the in-class defaults; only the
    // frame count and the six screen sizes are checked below.
    m_screen_xsize = sq.get<int>("SCREEN_XSIZE", nullptr);
    m_screen_ysize = sq.get<int>("SCREEN_YSIZE", nullptr);
    m_main_screen_xsize = sq.get<int>("MAIN_SCREEN_XSIZE", nullptr);
    m_main_screen_ysize = sq.get<int>("MAIN_SCREEN_YSIZE", nullptr);
    m_font_xsize = sq.get<int>("FONT_XSIZE", nullptr);
    m_font_ysize = sq.get<int>("FONT_YSIZE", nullptr);
    m_test_mode_xsize = sq.get<int>("TESTMODE_SCREEN_XSIZE", nullptr);
    m_test_mode_ysize = sq.get<int>("TESTMODE_SCREEN_YSIZE", nullptr);
    m_test_mode_font_xsize = sq.get<int>("TESTMODE_FONT_XSIZE", nullptr);
    m_test_mode_font_ysize = sq.get<int>("TESTMODE_FONT_YSIZE", nullptr);
    m_test_mode_cn_font_xsize = sq.get<int>("TESTMODE_CN_FONT_XSIZE", nullptr);
    m_test_mode_cn_font_ysize = sq.get<int>("TESTMODE_CN_FONT_YSIZE", nullptr);
    m_debug_disp_id = sq.get<int>("DEBUG_DISP_ID", nullptr);
    m_screen_shot = sq.get<bool>("SCREEN_SHOT", nullptr);
    m_use_steer_motor = sq.get<bool>("STEER_MOTOR", nullptr);
    m_sheet = sq.get<bool>("SHEET", nullptr);
    m_sheet_device_time_out_count = sq.get<int>("SHEET_DEVICE_TIME_OUT_COUNT", nullptr);
    m_frame_count = sq.get<int>("FRAME_COUNT", nullptr);
    m_sheet_format_add_force = sq.get<bool>("SHEET_FORMAT_ADD_FORCE", nullptr);
    m_change_xz = sq.get<bool>("CHANGE_XZ", nullptr);
    m_acceleration = sq.get<bool>("ACCELERATION", nullptr);
    m_sheet_format_add_input = sq.get<bool>("SHEET_FORMAT_ADD_INPUT", nullptr);
    m_motion_gravity = sq.get<float>("MOTION_GRAVITY", nullptr);
    m_no_after_init = sq.get<bool>("NO_AFTER_INIT", nullptr);
    m_send_player = sq.get<bool>("SEND_PLAYER", nullptr);
    m_advertize_recover_positon_timer = sq.get<int>("ADVERTIZE_RECOVER_POSITON_TIMER", nullptr);
    m_reverse_sheet_limit_sensor = sq.get<bool>("SHEET_LIMIT_SENSOR_REVERSED", nullptr);
    m_jump_to_master = sq.get<bool>("JUMP_TO_MASTER", nullptr);
    m_gamma_threshold = sq.get<float>("GAMMA_THRESHOLD", nullptr);
    m_luminance_threshold = sq.get<float>("LUMINANCE_THRESHOLD", nullptr);
    m_depth_offset = sq.get<float>("DEPTH_OFFSET", nullptr);
    m_depth_max = sq.get<float>("DEPTH_MAX", nullptr);
    m_depth_scale = sq.get<float>("DEPTH_SCALE", nullptr);
    m_color_offset = sq.get<float>("COLOR_OFFSET", nullptr);
    m_use_press_data = sq.get<bool>("USE_PRESS_DATA", nullptr);
    m_safety_wait = sq.get<int>("SAFETY_WAIT", nullptr);
    m_global_aspect_scale = sq.get<float>("GLOBAL_ASPECT_SCALE", nullptr);
    m_region_mode = sq.get<int>("REGION_MODE", nullptr);

    // The frame period and every frame-counted rate derive from FRAME_COUNT.
    if (m_frame_count < 1 || m_frame_count > MAX_FRAME_COUNT) {
        std::fprintf(stderr, "%s: FRAME_COUNT is %d; using %d\n", hfile, m_frame_count, DEFAULT_FRAME_COUNT);
        m_frame_count = DEFAULT_FRAME_COUNT;
    }
    // Computed only after the range check, so the division never sees 0: FRAME_COUNT 30 gives
    // 1/30, about 0.0333, while 0 or 300 become 60 and give 1/60.
    m_frame_per = 1.0f / static_cast<float>(m_frame_count);
    guardSize(m_screen_xsize, DEFAULT_SCREEN_XSIZE, "SCREEN_XSIZE", hfile);
    guardSize(m_screen_ysize, DEFAULT_SCREEN_YSIZE, "SCREEN_YSIZE", hfile);
    guardSize(m_main_screen_xsize, DEFAULT_MAIN_SCREEN_XSIZE, "MAIN_SCREEN_XSIZE", hfile);
    guardSize(m_main_screen_ysize, DEFAULT_MAIN_SCREEN_YSIZE, "MAIN_SCREEN_YSIZE", hfile);
    // Test-mode screens fall back to the same defaults as the main window, 1280 by 768.
    guardSize(m_test_mode_xsize, DEFAULT_SCREEN_XSIZE, "TESTMODE_SCREEN_XSIZE", hfile);
    guardSize(m_test_mode_ysize, DEFAULT_SCREEN_YSIZE, "TESTMODE_SCREEN_YSIZE", hfile);
    // Set after the reads, so the file cannot change it; setHandles can.
    m_num_handles = 2;
}

clSqAppConf* clSqAppConf::create(const char* hfile)
{
    // Only the first call builds the instance; later calls ignore hfile and return the existing
    // one.
    if (sm_instance == nullptr) {
        sm_instance = new clSqAppConf(hfile);
    }
    return sm_instance;
}

void clSqAppConf::destroy()
{
    // Nulling the pointer lets isLive report false and lets a later create read the file again.
    delete sm_instance;
    sm_instance = nullptr;
}
