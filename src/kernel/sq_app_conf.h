/*
 * Declares the configuration singleton with its defaults as in-class initialisers, so an instance
 * built without kernel.nut already holds them. getInstance hands out a const reference, and the
 * members the run-time setters change are mutable so those setters can be const.
 */
#pragma once

#include "base/game_def-kelmor.h"

// The process-wide configuration of the cabinet program, read once from
// "data-kelmor/config/kernel.nut". Readers take members directly through
// getInstance; start-up adjusts the run-time identity with the const setters.
class clSqAppConf {
public:
    // The values used when kernel.nut is missing, and in place of a frame
    // count or screen size the program cannot run with.
    static constexpr int DEFAULT_SCREEN_XSIZE = 1280;
    static constexpr int DEFAULT_SCREEN_YSIZE = 768;
    static constexpr int DEFAULT_MAIN_SCREEN_XSIZE = 960;
    static constexpr int DEFAULT_MAIN_SCREEN_YSIZE = 576;
    static constexpr int DEFAULT_FONT_SIZE = 16;
    // Also the fallback for a FRAME_COUNT outside 1 to MAX_FRAME_COUNT.
    static constexpr int DEFAULT_FRAME_COUNT = 60;
    static constexpr int MAX_FRAME_COUNT = 240;
    static constexpr int DEFAULT_ADVERTIZE_RECOVER_POSITON_TIMER = 600;

    explicit clSqAppConf(const char* hfile = "data-kelmor/config/kernel.nut");
    virtual ~clSqAppConf() {}

    static clSqAppConf* create(const char* hfile = "data-kelmor/config/kernel.nut");
    static void destroy();
    // Valid only between create and destroy: it dereferences the pointer without checking it, and
    // isLive tells whether one exists.
    static const clSqAppConf& getInstance() { return *sm_instance; }
    static bool isLive() { return sm_instance != nullptr; }

    void setMachineId(nsKelmorGameDef::emPlayerId hid) const { m_machine_id = hid; }
    void setTotalMachine(int htotal_machine) const
    {
        m_machine_max = htotal_machine;
        // More than one machine means networked: 1 clears m_network, while 2 or more sets it.
        m_network = htotal_machine > 1;
    }
    void setSheet(bool hsheet) const { m_sheet = hsheet; }
    void setHandles(int hhandles) const { m_num_handles = hhandles; }
    // No setter clears it; only the constructor's read of JUMP_TO_MASTER can leave it false.
    void setMaster() const { m_jump_to_master = true; }
    void setUsePressData(bool huse) const { m_use_press_data = huse; }
    void setSafetyWait(int hwait) const { m_safety_wait = hwait; }

    // The mutable members are the ones the const setters change after construction.
    mutable bool m_network = false;
    bool m_use_steer_motor = true;
    mutable nsKelmorGameDef::emPlayerId m_machine_id = nsKelmorGameDef::PLAYER_ID_1;
    mutable int m_machine_max = 1;
    // The constructor sets it to 2 after reading the file; setHandles changes it.
    mutable int m_num_handles = 2;
    mutable bool m_use_press_data = false;
    int m_screen_xsize = DEFAULT_SCREEN_XSIZE;
    int m_screen_ysize = DEFAULT_SCREEN_YSIZE;
    int m_main_screen_xsize = DEFAULT_MAIN_SCREEN_XSIZE;
    int m_main_screen_ysize = DEFAULT_MAIN_SCREEN_YSIZE;
    int m_font_xsize = DEFAULT_FONT_SIZE;
    int m_font_ysize = DEFAULT_FONT_SIZE;
    int m_test_mode_xsize = DEFAULT_SCREEN_XSIZE;
    int m_test_mode_ysize = DEFAULT_SCREEN_YSIZE;
    int m_test_mode_font_xsize = DEFAULT_FONT_SIZE;
    int m_test_mode_font_ysize = DEFAULT_FONT_SIZE;
    int m_test_mode_cn_font_xsize = DEFAULT_FONT_SIZE;
    int m_test_mode_cn_font_ysize = DEFAULT_FONT_SIZE;
    int m_debug_disp_id = 0;
    bool m_screen_shot = false;
    mutable bool m_sheet = true;
    int m_sheet_device_time_out_count = 0;
    int m_frame_count = DEFAULT_FRAME_COUNT;
    // The constructor recomputes it from m_frame_count; this default matches DEFAULT_FRAME_COUNT.
    float m_frame_per = 1.0f / DEFAULT_FRAME_COUNT;
    bool m_sheet_format_add_force = false;
    bool m_change_xz = false;
    bool m_acceleration = false;
    bool m_sheet_format_add_input = false;
    bool m_no_after_init = false;
    bool m_send_player = false;
    // The constructor does not read this member, so it keeps this value.
    bool m_normalize_input = false;
    bool m_reverse_sheet_limit_sensor = false;
    float m_motion_gravity = 9.8f;
    int m_advertize_recover_positon_timer = DEFAULT_ADVERTIZE_RECOVER_POSITON_TIMER;
    mutable bool m_jump_to_master = false;
    float m_gamma_threshold = 0.0f;
    float m_luminance_threshold = 0.0f;
    float m_depth_offset = 0.0f;
    float m_depth_max = 0.0f;
    float m_depth_scale = 0.0f;
    float m_color_offset = 0.0f;
    float m_global_aspect_scale = 1.0f;
    mutable int m_safety_wait = 0;
    int m_region_mode = 0;

private:
    // Null until create and after destroy; inline, so the header alone defines it.
    static inline clSqAppConf* sm_instance = nullptr;
};
