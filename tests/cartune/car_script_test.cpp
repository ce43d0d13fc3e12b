/*
 * Checks how a car script loaded with clTransCarData fills a status record: named keys and the
 * SpeedGet curve overwrite the record's values, while absent keys, a missing file or a failing
 * script leave the compiled-in defaults. Each test runs in its own fresh folder from CarTuneTest,
 * so "car.nut" is opened relative to that folder and must be written before the load. Each
 * OwnRecord is a working copy built from CarStatusCarData, so one case cannot leak values into the
 * next.
 */
#include <cstdio>

#include "carcore/s_util.h"
#include "cartune_fixture.h"
#include "own_record.h"

using CarScript = CarTuneTest;

TEST_F(CarScript, CarScriptOverwritesItsKeysAndTheSpeedCurve)
{
    writeDemoTree();
    OwnRecord rec(nsCarData::CarStatusCarData);
    // The test expects curve point i (1 to 6) to take SpeedGet(i - 1), for example curve[3] = 10 *
    // (2 + 1) = 30. Point 0 stays 0, and every key stays the one in the compiled engine list.
    write("car.nut",
          "function SpeedGet(i) { return 10.0 * (i + 1); }\n"
          "RESIST_RPM <- 2.5; FRONT_FORCE_MUE <- 0.11; MUE_MAX <- 0.31; MUE_MIN <- 0.01;\n"
          "SIDE_FORCE <- 0.9; W <- 0.4; SKID_LIMIT <- 0.6; W_K <- 1.5; INVERSE_FORCE_MUE <- 0.8;\n"
          "G_CENTER <- 0.5; G_LIMIT <- 0.02; G_SCALE <- 0.07; STEER_SCALE <- 18;\n"
          "VELOCITY <- 1.1; SLOPE_VELOCITY <- 2.2; GRAVITY <- -0.7; GRAVITY_JUMP <- -0.4;\n"
          "GRAVITY_RESIST_A <- 0.02; GRAVITY_RESIST_MA <- 0.03;\n");
    clTransCarData<_st_car_status_>("car.nut", &rec.status);
    const stCarStatus& s = rec.status;
    EXPECT_EQ(rec.curve[0].value, 0.0f);
    for (int i = 1; i < 7; ++i) {
        EXPECT_FLOAT_EQ(rec.curve[i].value, 10.0f * static_cast<float>(i));
        EXPECT_EQ(rec.curve[i].key, nsCarData::CarStatusCarData.m_engine_status->m_list[i].key);
    }
    // RESIST_RPM is expected on the engine record's m_resist_force, not on the status members
    // checked below.
    EXPECT_FLOAT_EQ(rec.engine.m_resist_force, 2.5f);
    EXPECT_FLOAT_EQ(s.m_front_force_mue, 0.11f);
    EXPECT_FLOAT_EQ(s.m_mue, 0.31f);
    EXPECT_FLOAT_EQ(s.m_min_grip, 0.01f);
    EXPECT_FLOAT_EQ(s.m_side_force_resist, 0.9f);
    EXPECT_FLOAT_EQ(s.m_w, 0.4f);
    EXPECT_FLOAT_EQ(s.m_skid_limit, 0.6f);
    EXPECT_FLOAT_EQ(s.m_kk, 1.5f);
    EXPECT_FLOAT_EQ(s.m_inverse_force_mue, 0.8f);
    EXPECT_FLOAT_EQ(s.m_g_center, 0.5f);
    EXPECT_FLOAT_EQ(s.m_g_limit, 0.02f);
    EXPECT_FLOAT_EQ(s.m_g_scale, 0.07f);
    EXPECT_FLOAT_EQ(s.m_steer_per, 18.0f) << "an integer slot reads as a float";
    EXPECT_FLOAT_EQ(s.m_velocity, 1.1f);
    EXPECT_FLOAT_EQ(s.m_slope_velocity, 2.2f);
    EXPECT_FLOAT_EQ(s.m_gravity[0], -0.7f);
    EXPECT_FLOAT_EQ(s.m_gravity[1], -0.4f);
    EXPECT_FLOAT_EQ(s.m_air_resistance, 0.02f);
    EXPECT_FLOAT_EQ(s.m_mair_resistance, 0.03f);

    // The demo tree's scripts carry every key and a rising curve.
    for (const char* name : {"data-kelmor/config/car.nut", "data-kelmor/config/car-boost.nut"}) {
        OwnRecord demo(nsCarData::CarStatusCarData);
        // Setting both members to -1 first means a positive value afterwards can only have come
        // from the demo script.
        demo.status.m_w = -1.0f;
        demo.status.m_slope_velocity = -1.0f;
        // An empty stderr means the loader printed nothing for the demo scripts, so none of their
        // keys was missing or malformed.
        testing::internal::CaptureStderr();
        clTransCarData<_st_car_status_>(name, &demo.status);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        EXPECT_GT(demo.status.m_w, 0.0f) << name;
        EXPECT_GT(demo.status.m_slope_velocity, 0.0f) << name;
        EXPECT_GT(demo.curve[6].value, demo.curve[5].value) << name;
    }
}

TEST_F(CarScript, MissingKeysKeepTheirDefaults)
{
    // An untouched default record whose curve values are the reference for every case below.
    const OwnRecord before(nsCarData::CarStatusCarData);
    {
        // No SpeedGet, and MUE_MIN missing right after MUE_MAX: it must not
        // take MUE_MAX's value.
        write("car.nut", "MUE_MAX <- 0.45;\nG_SCALE <- 0.05;\n");
        OwnRecord rec(nsCarData::CarStatusCarData);
        clTransCarData<_st_car_status_>("car.nut", &rec.status);
        EXPECT_FLOAT_EQ(rec.status.m_mue, 0.45f);
        // Exact equality works here because these members are never written, so they keep the
        // compiled defaults bit for bit.
        EXPECT_EQ(rec.status.m_min_grip, 0.005f);
        EXPECT_EQ(rec.status.m_side_force_resist, 1.0f);
        EXPECT_EQ(rec.status.m_g_center, 0.7f);
        EXPECT_FLOAT_EQ(rec.status.m_g_scale, 0.05f);
        EXPECT_EQ(rec.status.m_gravity[1], -0.696f);
        EXPECT_EQ(rec.engine.m_resist_force, 3.0f);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(rec.curve[i].value, before.curve[i].value);
        }
    }
    // Every case must leave the defaults untouched. A script error rejects even the MUE_MAX that
    // follows it, and a flat or throwing curve is rejected as a whole.
    struct Case {
        const char* what;
        const char* text;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"script error before any key", "error_here(;\nMUE_MAX <- 0.9;\n"},
        {"curve that does not rise", "function SpeedGet(i) { return 5.0; }\n"},
        {"SpeedGet that throws", "function SpeedGet(i) { throw \"no\"; }\n"},
        {"keys that are not numbers", "MUE_MAX <- \"fast\";\nGRAVITY <- null;\n"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file so the "no file" case really finds none. A failing
        // remove on an absent file does not matter.
        std::remove("car.nut");
        if (c.text != nullptr) {
            write("car.nut", c.text);
        }
        OwnRecord rec(nsCarData::CarStatusCarData);
        clTransCarData<_st_car_status_>("car.nut", &rec.status);
        EXPECT_EQ(rec.status.m_mue, 0.3f) << c.what;
        EXPECT_EQ(rec.status.m_gravity[0], -0.696f) << c.what;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(rec.curve[i].value, before.curve[i].value) << c.what;
        }
    }
}
