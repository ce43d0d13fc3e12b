/*
 * Checks how a menu car motion poses a model's tyres by node name. A box model with only the rear
 * right and front left tyre nodes, plus an unrelated node, is written to files, loaded as a draw
 * object and posed from the motion at time 4. The found tyre nodes take the tyre motions' Y
 * translation divided by the car scale of 10, and keep their X. The unrelated node is left alone.
 * The posture matrix takes the root motion's elements 12 and 14 unchanged and element 5 scaled by
 * 10.
 */
#include <gtest/gtest.h>

#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kelmor/menu/motion_car.h"
#include "kernel/draw_object.h"

namespace {

class MenuMotionCar : public graphicstest::DrawScene {};

// A tyre model that lacks the front right and rear left nodes: the two it has
// are posed, the rest of the model is left as it was.
TEST_F(MenuMotionCar, PosesTheTyreNodesItFinds)
{
    write("m/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
    demodata::Model m = demodata::boxModel("white.dds", 1.0f);
    const int rr = demodata::addNamedNode(m, 0, "TIRE_MESH_RR", -1.0f, 0.25f, -2.0f);
    const int fl = demodata::addNamedNode(m, 0, "TIRE_MESH_FL", 1.0f, 0.25f, 2.0f);
    const int other = demodata::addNamedNode(m, 0, "HUB", 0.0f, 0.5f, 0.0f);
    write("m/tire.lno", demodata::writeModelFile(m));
    write("m/tire.lna", demodata::writeNodeNameFile(m));
    clDrawObject tire("m/tire.lno", nullptr, nullptr);
    ASSERT_TRUE(tire.isLoad());
    // The front right node is absent, so posing must skip a tyre whose lookup gives -1.
    ASSERT_EQ(tire.getNodeIndex("TIRE_MESH_FR"), -1);

    // The scale 10 comes first, then the root and center motions, then the tyre motions in the
    // order RR, FR, FL, RL.
    const clMotionCar::stInitParam p = {
        10.0f,
        MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_ROOT,
        MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_CENTER,
        {MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_RR, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_FR,
         MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_FL, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_RL}};
    clMotionCar car(p);
    car.update(4.0f, false);
    car.setupTirePosture(tire);

    const float rr_y = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_RR)
                           .getValue(stModelMotionData::TRANSLATION_Y, 4.0f);
    const float fl_y = MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_T_FL)
                           .getValue(stModelMotionData::TRANSLATION_Y, 4.0f);
    EXPECT_EQ(tire.getNodeTranslation(rr)->y, rr_y / 10.0f);
    EXPECT_EQ(tire.getNodeTranslation(fl)->y, fl_y / 10.0f);
    EXPECT_EQ(tire.getNodeTranslation(rr)->x, -1.0f);
    EXPECT_EQ(tire.getNodeTranslation(other)->y, 0.5f);
    // The posture is the root's, scaled by the car's scale about its place.
    NNS_MATRIX root;
    MODEL_MOTION_DATA(MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1B_ROOT).makeMatrix(4.0f, &root);
    EXPECT_EQ(tire.getPostureMatrix().M[12], root.M[12]);
    EXPECT_EQ(tire.getPostureMatrix().M[14], root.M[14]);
    EXPECT_NEAR(tire.getPostureMatrix().M[5], root.M[5] * 10.0f, 1e-3f);
}

}  // namespace
