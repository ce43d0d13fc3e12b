#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/course.h"
#include "kelmor/race/game_io.h"
#include "support/drive_harness.h"
#include "test_cars.h"

using namespace nsKelmorGameDef;
using namespace testcars;

namespace {

std::string stageName(const ::testing::TestParamInfo<int>& hi) { return driveharness::stageName(hi.param); }

clMatrix headingPosture(float hdeg)
{
    clMatrix m;
    m.identity();
    m.rotateAY(hdeg * 0.017453292f);
    return m;
}

class CarStage : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        Collision::clear();
        clGameIo::destroy();
    }
};

// Every car of a full grid on its place, player boxes for the four cabinet
// slots and computer boxes for the others: no two touch.
TEST_P(CarStage, FullGridBoxesDoNotTouch)
{
    int stage = GetParam();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(GAME_MODE_VERSUS);
    io.setStageId(static_cast<emStageId>(stage));
    io.setOtherCarMember(20);
    driveharness::DriveHarness ground(stage, 0);  // selects the stage's ground

    std::vector<PlayerCar> players(4);
    std::vector<EnemyCar> enemies(20);
    int near_pairs = 0;
    std::vector<Car*> all;
    for (int id = 0; id < 24; ++id) {
        stGridSetting g = io.getGridSettingParam(static_cast<emPlayerId>(id));
        stVector3 at = {g.m_x, 10000.0f, g.m_z};
        float h = 0.0f;
        ASSERT_TRUE(clGroundColl::chkPoint(&at, &h, nullptr, nullptr)) << "grid place of car " << id;
        clVector3 pos(g.m_x, h, g.m_z);
        Car& c = id < 4 ? static_cast<Car&>(players[static_cast<size_t>(id)])
                        : static_cast<Car&>(enemies[static_cast<size_t>(id - 4)]);
        c.id = id;
        const float* size = id < 4 ? PLAYER_BOX : ENEMY_BOX;
        c.placeOn(pos, headingPosture(g.m_dir), size[0], size[1], size[2]);
        all.push_back(&c);
    }
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 24; ++j) {
            if (i == j) continue;
            const clOBB& a = *all[static_cast<size_t>(i)]->getObbPtr_();
            const clOBB& b = *all[static_cast<size_t>(j)]->getObbPtr_();
            float r = a.getRadius() + b.getRadius();
            if ((b.getPositionRef() - a.getPositionRef()).calcLength2() <= r * r) ++near_pairs;
            bool hit = i < 4 ? (j < 4 ? Collision::teCheckHitOBB(players[i], players[j], nullptr)
                                      : Collision::teCheckHitOBB(players[i], enemies[j - 4], nullptr))
                             : (j < 4 ? Collision::teCheckHitOBB(enemies[i - 4], players[j], nullptr)
                                      : Collision::teCheckHitOBB(enemies[i - 4], enemies[j - 4], nullptr));
            EXPECT_FALSE(hit) << "cars " << i << " and " << j;
        }
    }
    // On the tighter grids the box test, not the spheres, decides.
    if (stage != driveharness::STAGE_FAC) {
        EXPECT_GT(near_pairs, 0);
    }
}

// A player truck and a computer truck driven into each other: both see the
// contact on a face, and the pushes they hear take them apart.
TEST_P(CarStage, TrucksDrivenIntoEachOtherArePushedApart)
{
    int stage = GetParam();
    course::Course c;
    std::string error;
    ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + driveharness::stageName(stage) +
                                       ".course",
                                   &c, &error))
        << error;
    float r = c.start.dir * 0.017453292f;
    driveharness::Place me = {c.start.x, c.start.z, c.start.dir};
    driveharness::Place you = {c.start.x + 160.0f * std::sin(r), c.start.z + 160.0f * std::cos(r), c.start.dir + 180.0f};
    driveharness::DriveHarness drive(stage, me, {you});

    // The deepest contact of the first frames after they meet: at the very
    // first touch a pitched truck may meet the other with the bottom of its
    // box only, where the push found along the rays is a small one either way.
    PlayerCar p, deep_p;
    EnemyCar e, deep_e;
    p.id = 0;
    e.id = 4;
    int contact = -1;
    float deepest = -1.0f;
    for (int step = 0; step < 600 && (contact < 0 || step < contact + 8); ++step) {
        drive.step({0.0f, 1.0f, 0.0f});
        p.hits.clear();
        e.hits.clear();
        p.placeOn(drive.player().m_tns, drive.player().m_posture, PLAYER_BOX[0], PLAYER_BOX[1], PLAYER_BOX[2]);
        e.placeOn(drive.enemy(0).m_tns, drive.enemy(0).m_posture, ENEMY_BOX[0], ENEMY_BOX[1], ENEMY_BOX[2]);
        bool a = Collision::teCheckHitOBB(p, e, nullptr);
        bool b = Collision::teCheckHitOBB(e, p, nullptr);
        EXPECT_EQ(a, b) << "step " << step;
        if (!a || !b) continue;
        if (contact < 0) contact = step;
        EXPECT_LT(p.hits[0].face, clOBB::OBB_ID_U) << "step " << step;
        EXPECT_LT(e.hits[0].face, clOBB::OBB_ID_U) << "step " << step;
        if (p.hits[0].push.calcLength() > deepest) {
            deepest = p.hits[0].push.calcLength();
            deep_p = p;
            deep_e = e;
        }
    }
    ASSERT_GE(contact, 0) << "the trucks never met";
    EXPECT_GT(deepest, 1.0f);
    EXPECT_EQ(deep_p.hits[0].face, clOBB::OBB_ID_F);
    const V& op = deep_p.hits[0].push;
    const V& oe = deep_e.hits[0].push;
    V between = deep_e.obb.getPosition() - deep_p.obb.getPosition();
    // Each hears a push towards the other: its own share is the opposite.
    EXPECT_GT(op.dot(between), 0.0f);
    EXPECT_LT(oe.dot(between), 0.0f);
    // Each taking its share, the boxes touch less, or not at all.
    PlayerCar p2 = deep_p;
    EnemyCar e2 = deep_e;
    p2.hits.clear();
    p2.obb.setPosition(deep_p.obb.getPosition() - op);
    p2.obb.update();
    e2.obb.setPosition(deep_e.obb.getPosition() - oe);
    e2.obb.update();
    if (Collision::teCheckHitOBB(p2, e2, nullptr)) {
        EXPECT_LT(p2.hits[0].push.calcLength(), op.calcLength());
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, CarStage, ::testing::Values(0, 1, 2, 3), stageName);

}  // namespace
