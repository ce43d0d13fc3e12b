/*
 * Checks keyed animation tracks and the motion records built on them. It covers linear and cubic
 * lookups, clamping outside the keys and at frames that are not numbers, the camera and model
 * records in the shared tables, the matrix a model record builds, and a motion car driven by root,
 * centre and tyre records. Each hand-built track ends with a row whose frame is -1. The car is
 * stepped with update before its getters are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelmor/menu/motion_car.h"
#include "kelmor/menu/motion_data.h"
#include "kelmor/menu/motion_track.h"
#include "kelmor/menu/select_layout.h"

namespace {

// The tests expect NaN and minus infinity to give the first key's value, and plus infinity the
// last key's value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Menu, LinearTrackHoldsItsEndsAndInterpolates)
{
    // Frame and value pairs, here the keys (0, 10) and (10, 20). Frame 5 is half-way, so 10 + 0.5
    // * 10 = 15.
    const float track[] = {0.0f, 10.0f, 10.0f, 20.0f, -1.0f, 0.0f};
    const struct {
        float frame;
        float value;
    } cases[] = {{-5.0f, 10.0f}, {0.0f, 10.0f}, {5.0f, 15.0f}, {10.0f, 20.0f}, {30.0f, 20.0f},
                 {2.5f, 12.5f},  {kNaN, 10.0f}, {kInf, 20.0f}, {-kInf, 10.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetLinearValue(c.frame, track), c.value) << "frame " << c.frame;
    }
}

TEST(Menu, CubicTrackWithThirdHandlesHitsEveryKey)
{
    // One key per frame, flat handles a third of a frame long.
    const float h = 1.0f / 3.0f;
    // Each key is six floats: the frame, the value, then the in handle and the out handle as frame
    // and value offsets.
    const float track[] = {0, 3.0f,  -h, 0, h, 0,   //
                           1, -7.5f, -h, 0, h, 0,   //
                           2, 11.25f, -h, 0, h, 0,  //
                           3, 11.25f, -h, 0, h, 0,  //
                           -1, 0, 0, 0, 0, 0};
    const float keys[] = {3.0f, -7.5f, 11.25f, 11.25f};
    for (int f = 0; f < 4; ++f) {
        // At a key's own frame the stored value must come back exactly, so the check uses
        // EXPECT_EQ.
        EXPECT_EQ(GetCubicValue(static_cast<float>(f), track), keys[f]) << "frame " << f;
    }
    // Between two equal keys the curve is flat.
    for (float f : {2.1f, 2.5f, 2.9f}) {
        EXPECT_FLOAT_EQ(GetCubicValue(f, track), 11.25f) << "frame " << f;
    }
    // Symmetric handles put the middle of a segment half-way.
    EXPECT_NEAR(GetCubicValue(0.5f, track), (3.0f - 7.5f) / 2.0f, 1e-4f);
    // Outside the keys, and frames that are not numbers, give an end value.
    const struct {
        float frame;
        float value;
    } ends[] = {{-1.0f, 3.0f}, {99.0f, 11.25f}, {kNaN, 3.0f}, {kInf, 11.25f}, {-kInf, 3.0f}};
    for (const auto& c : ends) {
        EXPECT_EQ(GetCubicValue(c.frame, track), c.value) << "frame " << c.frame;
    }
}

TEST(Menu, CubicTrackTakesKeyValuesWithinTinyDistances)
{
    // Keys closer than the bisection's tolerance: bisection would stop at
    // the curve's middle, far from either key with these steep handles.
    const float track[] = {0.0f,   0.0f, 0, 0,      1e-21f, 1000.0f,  //
                           2e-20f, 5.0f, 0, -1000.0f, 0,     0,       //
                           -1, 0, 0, 0, 0, 0};
    // 5e-21 lies before the half of the 2e-20 gap and 1.5e-20 after it, so the nearer key's value
    // is expected.
    EXPECT_EQ(GetCubicValue(5e-21f, track), 0.0f);
    EXPECT_EQ(GetCubicValue(1.5e-20f, track), 5.0f);
}

TEST(Menu, CubicTrackWithOneKeyIsConstant)
{
    // A single key gives 90 at every frame, whether before, on or after it.
    const float track[] = {0, 90.0f, -1.0f / 3, 0, 1.0f / 3, 0, -1, 0, 0, 0, 0, 0};
    for (float f : {-3.0f, 0.0f, 0.5f, 20.0f}) {
        EXPECT_EQ(GetCubicValue(f, track), 90.0f);
    }
}

TEST(Menu, CameraRecordsStartWhereTheirShotsStart)
{
    using C = stCameraMotionData;
    const C& sel = CAMERA_MOTION_DATA(CAMERA_MOTION_DATA_MENU_CAR_SELECT);
    // The seventh frame-0 channel equals the first decide record's roll of 22.
    EXPECT_EQ(sel.frames, 1230.0f);
    const float start[7] = {1397.79f, -87.52f, -3445.05f, 1417.54f, -82.94f, -3405.68f, 22.0f};
    for (int m = 0; m < 7; ++m) {
        EXPECT_NEAR(sel.getValue(static_cast<C::emMember>(m), 0.0f), start[m], 1e-3f) << "channel " << m;
    }
    EXPECT_EQ(sel.getValue(C::FOV, 0.0f), 61.9275f);

    const float rolls[6] = {22.0f, -12.0f, -12.0f, 25.0f, -15.0f, 9.0f};
    for (int car = 0; car < 6; ++car) {
        // The six decide records follow the Q1A id in car order. Each runs 20 frames and holds its
        // roll from frame 0 through 17.
        const C& d = CAMERA_MOTION_DATA(static_cast<emCameraMotionData>(CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A + car));
        EXPECT_EQ(d.frames, 20.0f);
        EXPECT_EQ(d.getValue(C::ROLL, 0.0f), rolls[car]) << "car " << car;
        EXPECT_EQ(d.getValue(C::ROLL, 17.0f), rolls[car]) << "car " << car;
        EXPECT_EQ(d.getValue(C::FOV, 5.0f), 90.0f);
    }
    // Each record's defaults are its values at frame 0.
    for (int id = CAMERA_MOTION_DATA_MENU_COMMON; id < CAMERA_MOTION_DATA_TERMINATE; ++id) {
        const C& r = CAMERA_MOTION_DATA(static_cast<emCameraMotionData>(id));
        for (int m = 0; m < 7; ++m) {
            EXPECT_EQ(r.def[m], r.getValue(static_cast<C::emMember>(m), 0.0f)) << "record " << id << " channel " << m;
        }
    }
}

TEST(Menu, CarSelectCameraLooksAtEachCarAtItsPosition)
{
    using C = stCameraMotionData;
    const C& sel = CAMERA_MOTION_DATA(CAMERA_MOTION_DATA_MENU_CAR_SELECT);
    // The frame each car's position first appears at on the track.
    const float frames[6] = {0.0f, 40.0f, 240.0f, 440.0f, 640.0f, 840.0f};
    // The frame-0 interest point minus the Q1A root's translation checked in the next test, about
    // (8.18, 12.82, -1.48). Each car's interest must sit at its CAR_DATA position plus this
    // offset.
    const float at0[3] = {1417.54f - 1409.3607f, -82.94f + 95.7561f, -3405.68f + 3404.2007f};
    for (int car = 0; car < 6; ++car) {
        const stCarData& c = CAR_DATA[car];
        EXPECT_NEAR(sel.getValue(C::INTEREST_X, frames[car]), c.pos_x + at0[0], 1e-2f) << "car " << car;
        EXPECT_NEAR(sel.getValue(C::INTEREST_Y, frames[car]), c.pos_y + at0[1], 1e-2f) << "car " << car;
        EXPECT_NEAR(sel.getValue(C::INTEREST_Z, frames[car]), c.pos_z + at0[2], 1e-2f) << "car " << car;
    }
    // A whole tour ends back at the first car.
    for (int m = 0; m < 6; ++m) {
        // Only the first six channels must return to their defaults at the last frame; the seventh
        // is not compared.
        EXPECT_NEAR(sel.getValue(static_cast<C::emMember>(m), 1230.0f), sel.def[m], 1e-2f);
    }
}

TEST(Menu, DecidedCarRocksOnItsRoot)
{
    using M = stModelMotionData;
    const M& root = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_ROOT);
    const float want[6] = {-0.0973f, 3.0308f, -0.1830f, 1409.361f, -95.7561f, -3404.2009f};
    for (float f : {0.0f, 150.0f, 300.0f}) {
        for (int i = 0; i < 6; ++i) {
            // ROTATION_X + i walks six members in a row. Equal values at frames 0, 150 and 300
            // show that the root stays put.
            EXPECT_NEAR(root.getValue(static_cast<M::emMember>(M::ROTATION_X + i), f), want[i], 1e-3f);
        }
    }
    EXPECT_EQ(root.getValue(M::SCALING_Y, 7.0f), 10.0f);
    const M& center = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_CENTER);
    EXPECT_EQ(center.getValue(M::SCALING_X, 7.0f), 1.0f);
    float lo = 1e9f;
    float hi = -1e9f;
    // The centre's height must move by 0.02 to 0.08 over frames 0 to 300, while its X rotation
    // stays within the listed bounds.
    for (int f = 0; f <= 300; ++f) {
        const float y = center.getValue(M::TRANSLATION_Y, static_cast<float>(f));
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        EXPECT_GE(center.getValue(M::ROTATION_X, static_cast<float>(f)), -0.0129f);
        EXPECT_LE(center.getValue(M::ROTATION_X, static_cast<float>(f)), 0.0114f);
    }
    EXPECT_GT(hi - lo, 0.02f);
    EXPECT_LT(hi - lo, 0.08f);
    // The shared front tyre tracks of the fourth car.
    const M& fl = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2B_T_FL);
    const M& fr = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2B_T_FR);
    // The track pointers are compared, so both tyres must share one array, not just equal values.
    EXPECT_EQ(fl.list[M::TRANSLATION_Y], fr.list[M::TRANSLATION_Y]);
}

TEST(Menu, ModelMatrixRotatesZThenYThenXScalesAndPlaces)
{
    // A record of constants: a quarter turn about Y, scale 2, placed at (1, 2, 3).
    const float quarter[] = {0, 1.5707964f, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0};
    // Zero-initialised, so the test relies on members without a track reading their def values.
    stModelMotionData r = {};
    for (int i = 0; i < 3; ++i) {
        r.def[i] = 2.0f;
    }
    r.def[stModelMotionData::TRANSLATION_X] = 1.0f;
    r.def[stModelMotionData::TRANSLATION_Y] = 2.0f;
    r.def[stModelMotionData::TRANSLATION_Z] = 3.0f;
    r.type[stModelMotionData::ROTATION_Y] = nsMotionTrack::CUBIC;
    r.list[stModelMotionData::ROTATION_Y] = quarter;
    NNS_MATRIX m;
    r.makeMatrix(0.0f, &m);
    // The X axis turns onto -Z (right-handed, a quarter turn about Y), doubled.
    EXPECT_NEAR(m.M[0], 0.0f, 1e-4f);
    // The rotated X axis lands in M[0..2] and the translation in M[12..14]. A +90° turn about Y
    // sends X to (0, 0, -1), and scale 2 doubles it.
    EXPECT_NEAR(m.M[2], -2.0f, 1e-4f);
    EXPECT_NEAR(m.M[5], 2.0f, 1e-4f);
    EXPECT_EQ(m.M[12], 1.0f);
    EXPECT_EQ(m.M[13], 2.0f);
    EXPECT_EQ(m.M[14], 3.0f);
}

TEST(Menu, MotionCarStandsStillAtFrameZero)
{
    // The four tyre records are given in the order RR, FR, FL, RL, which makes tyre index 0 the RR
    // record.
    const clMotionCar::stInitParam p = {
        0.0f,
        MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_ROOT,
        MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_CENTER,
        {MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_T_RR, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_T_FR,
         MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_T_FL, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_T_RL}};
    clMotionCar car(p);
    car.update(0.0f, false);
    EXPECT_EQ(car.getForce().x, 0.0f);
    EXPECT_EQ(car.getForce().y, 0.0f);
    EXPECT_EQ(car.getForce().z, 0.0f);
    EXPECT_EQ(car.getTireRot(), 0.0f);
    // The car stands on its place; the body rides the centre's height over it.
    EXPECT_NEAR(car.getPostureMatrix().M[12], 1409.3607f, 1e-3f);
    EXPECT_NEAR(car.getPostureMatrix().M[13], -95.7561f, 1e-3f);
    const float center_y = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_CENTER)
                               .getValue(stModelMotionData::TRANSLATION_Y, 0.0f);
    // The body stands at the root's height plus a tenth of the centre's TRANSLATION_Y.
    EXPECT_NEAR(car.getBodyMatrix().M[13], -95.7561f + center_y * 0.1f, 1e-3f);
    EXPECT_EQ(car.getTireY(0), MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A_T_RR)
                                   .getValue(stModelMotionData::TRANSLATION_Y, 0.0f));
    // A root that never moves never turns the tyres.
    for (int f = 2; f <= 300; f += 2) {
        car.update(static_cast<float>(f), false);
    }
    EXPECT_EQ(car.getTireRot(), 0.0f);
}

}  // namespace
