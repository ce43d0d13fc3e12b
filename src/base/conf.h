#pragma once

// Screen and hardware constants.
namespace nsConf {

enum emMotionType {
    MOTION_TYPE_NO = 0,
    MOTION_TYPE_MOTIONBD = 1,
    MOTION_TYPE_MINI_DX = 2,
    MOTION_TYPE_TERMINAL = 3,
};

// Start-up replaces these with the configured screen size.
extern int SCREEN_XSIZE;
extern int SCREEN_YSIZE;

const bool ERROR_CHECK = true;
const int HARD_DEVICE_MAX = 2;
const emMotionType MOTION_TYPE = MOTION_TYPE_MINI_DX;

}  // namespace nsConf
