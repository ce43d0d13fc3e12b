/*
 * Tests clCarDisp, the display of one car, and clCarDispContainer, which shares displays among
 * their takers. A display built with CAR_ID_TERMINAL loads no models, so posture, scale, steering,
 * mirroring, bonnet posture and tyre detail choice can be checked without GL models. The setters
 * write m_posture_matrix and m_steer, and update() derives m_shadow_posture_matrix from the
 * posture. The container tests check three things: create_ prepares a display with no users, get_
 * adds a user per call, and release_ drops a record once its count reaches zero. Calls made off
 * the main thread are refused with a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "kelmor/car/car_disp.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/race/game_io.h"
#include "kernel/app_system.h"

using namespace nsKelmorGameDef;

namespace {

// A display without models: a car id outside the table. Its setters and
// posture work as for any car.
clCarObjectParam noModels()
{
    clCarObjectParam p;
    p.m_car_id = CAR_ID_TERMINAL;
    return p;
}

// Creates the clGameIo singleton for one test's scope and destroys it at scope end. The mirror
// test reads its mirror flags.
struct GameState {
    GameState() { clGameIo::create(); }
    ~GameState() { clGameIo::destroy(); }
};

NNS_MATRIX turned()
{
    // A posture with distinct axes: x (0.6, 0, -0.8), y up, z (0.8, 0, 0.6).
    NNS_MATRIX m{};
    // Column-major: M[0..2] is the x axis, M[4..6] the y axis, M[8..10] the z axis, M[12..14] the
    // translation (10, 20, 30).
    const float v[16] = {0.6f, 0, -0.8f, 0, 0, 1, 0, 0, 0.8f, 0, 0.6f, 0, 10, 20, 30, 1};
    std::memcpy(m.M, v, sizeof v);
    return m;
}

TEST(CarDisp, AnIdOutsideTheTableGetsNoModelsWithAMessage)
{
    // Stderr is captured so the constructor's complaint about the unknown id can be checked.
    testing::internal::CaptureStderr();
    clCarDisp d(noModels());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("car id 27"), std::string::npos) << err;
    EXPECT_EQ(d.getDrawObject_(), nullptr);
    EXPECT_EQ(d.getDrawObjectShadow_(), nullptr);
    // With no models, update() leaves _nTireLODLevel at -1, as no tyre detail is chosen.
    d.update();
    EXPECT_EQ(d._nTireLODLevel, -1);
    d.updateDrawShadow_();
    d.drawAndShadow_(DRAW_MODE_OPAQUE, true);  // draws nothing, and does not fail
}

TEST(CarDisp, MirrorOnlyWithBothFlags)
{
    GameState state;
    testing::internal::CaptureStderr();
    clCarDisp d(noModels());
    // Only the constructor's message is discarded here.
    testing::internal::GetCapturedStderr();
    struct Case {
        bool mirror, flip, flipped;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        clGameIo::getInstance().setMirrorMode(c.mirror);
        clGameIo::getInstance().setMirrorModeStartFlip(c.flip);
        d.setPostureMatrix_(turned(), true);
        d.setSteer_(2.0f);
        // Each axis comes out scaled by 8. The x axis is negated only when both flags are set,
        // e.g. M[0] = -8 * 0.6 = -4.8.
        const float sx = c.flipped ? -8.0f : 8.0f;
        EXPECT_FLOAT_EQ(d.m_posture_matrix.M[0], sx * 0.6f) << c.mirror << c.flip;
        EXPECT_FLOAT_EQ(d.m_posture_matrix.M[2], sx * -0.8f);
        EXPECT_FLOAT_EQ(d.m_posture_matrix.M[5], 8.0f);
        EXPECT_FLOAT_EQ(d.m_posture_matrix.M[10], 8.0f * 0.6f);
        // A steer of 2.0 is stored as 0.15, negated in the flipped case.
        EXPECT_FLOAT_EQ(d.m_steer, c.flipped ? -0.15f : 0.15f);
    }
}

TEST(CarDisp, PostureTranslationScaleAndShadowPosture)
{
    testing::internal::CaptureStderr();
    clCarDisp d(noModels());
    testing::internal::GetCapturedStderr();
    d.setPostureMatrix_(turned(), true);
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[12], 10.0f);
    // With the flag true the y translation becomes 16 instead of 20, while x and z are kept. With
    // false, on the next call, it stays 20.
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[13], 16.0f);
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[14], 30.0f);
    d.setPostureMatrix_(turned(), false);
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[13], 20.0f);
    // The scale multiplies on top of the base 8: y gives 8 * 0.5 = 4, and M[8] gives 8 * 0.8 * 2 =
    // 12.8.
    d.setScale_(1.0f, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[5], 4.0f);
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[8], 8.0f * 0.8f * 2.0f);
    d.update();
    // The shadow: second axis at 0.8, lowered by 0.3 of it.
    EXPECT_FLOAT_EQ(d.m_shadow_posture_matrix.M[5], 3.2f);
    // The shadow's y axis is 0.8 of the posture's 4, so 3.2. Its origin is 20 - 0.3 * 3.2 = 19.04.
    EXPECT_FLOAT_EQ(d.m_shadow_posture_matrix.M[13], 20.0f - 0.3f * 3.2f);
    EXPECT_FLOAT_EQ(d.m_shadow_posture_matrix.M[0], d.m_posture_matrix.M[0]);
    // The bonnet matrix holds for one update only.
    NNS_MATRIX b = turned();
    b.M[12] = -5.0f;
    d.setBonnetPostureMatrix_(b);
    // update() clears the bonnet flag, so the matrix set before it is dropped. update_() instead
    // takes it, putting its x translation of -5 into the posture.
    d.update();
    EXPECT_FALSE(d.m_use_bonnet_matrix);
    d.setBonnetPostureMatrix_(b);
    d.update_();
    EXPECT_FLOAT_EQ(d.m_posture_matrix.M[12], -5.0f);
}

TEST(CarDisp, TyreDetailByViewDepth)
{
    struct Case {
        float z;
        int level;
    } cases[] = {{0.0f, 2}, {-299.9f, 2}, {-300.0f, 2}, {-300.1f, 1}, {-599.9f, 1}, {-600.0f, 1}, {-600.1f, 0}, {-5000.0f, 0},
                 {50.0f, 2}};
    // Boundaries: depths down to -300 inclusive give 2, down to -600 give 1, and anything deeper
    // gives 0. Positive depths also give 2.
    for (const Case& c : cases) {
        EXPECT_EQ(lCarTireDetailForDepth(c.z), c.level) << c.z;
    }
}

TEST(CarDispContainer, SharesOneDisplayPerKeyAndCountsItsUsers)
{
    clCarDispContainer::create();
    clCarDispContainer& c = clCarDispContainer::getInstance();
    testing::internal::CaptureStderr();
    clCarObjectParam a = noModels();
    a.m_player_id = PLAYER_ID_2;
    a.m_color = CABINET_COLOR_BLUE;
    clCarObjectParam other_colour = a;
    other_colour.m_color = CABINET_COLOR_GREEN;

    // Repeating create_ with the same key keeps one record, with zero users.
    c.create_(a);
    c.create_(a);
    ASSERT_EQ(c.getList().size(), 1u);
    EXPECT_EQ(c.getList()[0].m_ref_count, 0);
    clCarDisp* prepared = c.getList()[0].m_car_disp;
    // Each get_ of a prepared key returns the same display and adds one user.
    EXPECT_EQ(c.get_(a), prepared);
    EXPECT_EQ(c.get_(a), prepared);
    EXPECT_EQ(c.getList()[0].m_ref_count, 2);

    // A different colour is a different key, so get_ makes a new record with one user.
    clCarDisp* green = c.get_(other_colour);
    EXPECT_NE(green, prepared);
    ASSERT_EQ(c.getList().size(), 2u);
    EXPECT_EQ(c.getList()[1].m_ref_count, 1);

    c.release_(a);
    EXPECT_EQ(c.getList().size(), 2u);
    // The second release takes the count to zero, and the record is erased.
    c.release_(a);
    // The first record went; the later one moved up.
    ASSERT_EQ(c.getList().size(), 1u);
    EXPECT_EQ(c.getList()[0].m_car_color, CABINET_COLOR_GREEN);
    clCarObjectParam unknown = a;
    unknown.m_player_id = PLAYER_ID_4;
    // Releasing a key that has no record leaves the list unchanged.
    c.release_(unknown);
    EXPECT_EQ(c.getList().size(), 1u);
    // A display nobody took is destroyed with the container.
    c.create_(a);
    testing::internal::GetCapturedStderr();
    clCarDispContainer::destroy();
}


// Displays hold GL models: off the main thread nothing is shared or changed,
// and a taker still gets a display of its own.
TEST(CarDispContainer, CallsOffTheMainThreadAreRefusedAndSaid)
{
    ASSERT_TRUE(clAppSystem::create());
    clCarDispContainer::create();
    clCarDispContainer& c = clCarDispContainer::getInstance();
    testing::internal::CaptureStderr();
    clCarObjectParam a = noModels();
    c.create_(a);
    clCarDisp* shared = c.get_(a);
    std::string said;
    clCarDisp* own = nullptr;
    // On another thread: create_ for a new player adds no record, get_ returns an unshared
    // display, and release_ leaves the shared count at 1.
    std::thread([&] {
        clCarObjectParam b = noModels();
        b.m_player_id = PLAYER_ID_3;
        c.create_(b);
        own = c.get_(a);
        c.release_(a);
    }).join();
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    ASSERT_EQ(c.getList().size(), 1u);
    EXPECT_EQ(c.getList()[0].m_ref_count, 1);
    for (const char* what : {"preparing a display", "taking a display", "releasing a display"}) {
        EXPECT_NE(said.find(std::string(what) + " is refused off the main thread"), std::string::npos) << said;
    }
    // Destroying the container may write to stderr, so that output is captured too.
    testing::internal::CaptureStderr();
    clCarDispContainer::destroy();
    testing::internal::GetCapturedStderr();
    clAppSystem::destroy();
}

}  // namespace
