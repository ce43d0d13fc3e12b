#pragma once

// The select scene's layout, shared by the select map the data writer builds
// and the camera and car tracks generated from it: where the six player cars
// stand, where the four stage landmarks stand, and the camera positions
// (which frames a move between two positions spans on each track).

struct stCarData {
    int id;  // -1: row skipped
    float scale_x, scale_y, scale_z;
    float rot_x, rot_y, rot_z;  // degrees
    float pos_x, pos_y, pos_z;
};

inline constexpr stCarData CAR_DATA[6] = {
    {0, 10.0f, 10.0f, 10.0f, -5.5751f, 173.6498f, -10.4855f, 1409.3607f, -95.7561f, -3404.2007f},
    {1, 10.0f, 10.0f, 10.0f, -175.6647f, -164.9926f, -171.7249f, 1347.0206f, -97.9138f, -3299.6106f},
    {2, 10.0f, 10.0f, 10.0f, 12.6999f, 131.8178f, 30.8636f, 1221.1649f, -102.0219f, -3440.4397f},
    {3, 10.0f, 10.0f, 10.0f, -11.2607f, -53.1676f, 12.3651f, 1048.2010f, -103.8949f, -3473.8513f},
    {4, 10.0f, 10.0f, 10.0f, -8.2255f, -175.1193f, -7.7064f, 1052.7979f, -96.4224f, -3659.8562f},
    {5, 10.0f, 10.0f, 10.0f, -177.6916f, -167.7965f, 175.7901f, 1237.1261f, -103.5091f, -3569.5667f},
};

// One move of a camera track: from position a to b over frames frame_a..frame_b.
struct stCameraMotionParam {
    int a;  // -1 ends the list
    int b;
    float frame_a;
    float frame_b;
};

inline constexpr stCameraMotionParam CAMERA_MOTION_POS_COMMON[] = {
    {0, 1, 0, 15}, {2, 3, 50, 65}, {4, 5, 100, 115}, {6, 7, 150, 165}, {8, 9, 200, 215}, {-1, -1, 0, 0},
};
inline constexpr stCameraMotionParam CAMERA_MOTION_POS_CAR_SELECT[] = {
    {0, 1, 0, 40},      {1, 0, 100, 140},   {1, 2, 200, 240},   {2, 1, 300, 340},   {2, 3, 400, 440},
    {3, 2, 500, 540},   {3, 4, 600, 640},   {4, 3, 700, 740},   {4, 5, 800, 840},   {5, 4, 900, 940},
    {5, 0, 1000, 1040}, {0, 5, 1100, 1140}, {9, 0, 1200, 1230}, {-1, -1, 0, 0},
};
inline constexpr stCameraMotionParam CAMERA_MOTION_POS_STAGE_SELECT[] = {
    {0, 1, 0, 20},    {1, 0, 50, 70},   {1, 2, 100, 120}, {2, 1, 150, 170}, {2, 3, 200, 220},
    {3, 2, 250, 270}, {3, 0, 300, 320}, {0, 3, 350, 370}, {9, 0, 400, 417}, {-1, -1, 0, 0},
};
inline constexpr stCameraMotionParam CAMERA_MOTION_POS_DUMMY[] = {{-1, -1, 0, 0}};

// The entry position of the car and stage select tracks.
inline constexpr int CAMERA_POS_ENTRY = 9;

// The car-select shot of the first car: camera, the point looked at, roll.
inline constexpr float CAR_SHOT_EYE[3] = {1397.79f, -87.52f, -3445.05f};
inline constexpr float CAR_SHOT_INTEREST[3] = {1417.54f, -82.94f, -3405.68f};
// Roll of each car's shot, degrees.
inline constexpr float CAR_SHOT_ROLL[6] = {22.0f, -12.0f, -12.0f, 25.0f, -15.0f, 9.0f};

// The stage landmarks of the select map, in stage order (canyon, jungle
// mountain, ice and snow, factory): the point each stands on.
inline constexpr float STAGE_LANDMARK[4][3] = {
    {1500.0f, -100.0f, -3800.0f},
    {900.0f, -100.0f, -3800.0f},
    {900.0f, -100.0f, -3200.0f},
    {1500.0f, -100.0f, -3200.0f},
};

// Middle of the select map, which the overview shots circle.
inline constexpr float SELECT_MAP_CENTER[3] = {1230.0f, -100.0f, -3480.0f};
