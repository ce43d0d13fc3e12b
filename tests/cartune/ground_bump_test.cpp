/*
 * Tests the ground bump generator: the shared random generator, the mapping from ground attribute
 * bits to a table row, and the per-wheel clGroundBump objects that count updates, draw a bump once
 * the count passes the row's sampling frame, and glide toward it. The stage scripts set the
 * per-car adjustment and each row's power, sampling frame and interpolation. GroundBumpInitialize
 * loads one stage file and ignores later calls until GroundBumpFinalize runs, so every test that
 * loads a stage relies on the fixture's teardown. In the traced case, seed 100 gives a start count
 * of 1548, so with a sampling frame of 3000 the first draw comes at update 1453 and then every
 * 3001 updates.
 */
#include <vector>

#include "carcore/grdcoll_def.h"
#include "cartune_fixture.h"
#include "kelmor/car/GroundBumpGenerator.h"

using namespace nsGameRace;

namespace {

// Fixture that writes stage scripts into the test data tree and unloads the loaded stage after
// each test.
class CarGroundBump : public CarTuneTest {
protected:
    void TearDown() override
    {
        // Without this, the next test's GroundBumpInitialize would be ignored and it would keep
        // this test's stage values.
        GroundBumpFinalize();
        CarTuneTest::TearDown();
    }

    void writeStage(int stage, const std::string& text)
    {
        // Stage indices start at 0 but file names start at 1, so stage 0 is read from
        // ground_bump_stage_1.nut.
        write("data-kelmor/ground_bump/ground_bump_stage_" + std::to_string(stage + 1) + ".nut", text);
    }
};

}  // namespace

// Pins the shared generator to fixed outputs, because every other count in these tests follows
// from them.
TEST(CarBumpRandom, SharedGeneratorFollowsItsConstants)
{
    s_srand(0);
    EXPECT_EQ(s_rand_state(), 1u) << "seeding draws once";
    EXPECT_EQ(s_rand(), 346u);
    EXPECT_EQ(s_rand_state(), 22695478u);
    EXPECT_EQ(s_rand(), 130u);
    EXPECT_EQ(s_rand_state(), 2156045615u);

    // The start count of a wheel depends only on its seed.
    struct Case {
        unsigned long seed;
        int count;
    } cases[] = {{0, 346}, {100, 1548}, {200, 2750}, {300, 1184}};
    for (const Case& c : cases) {
        // A default-built wheel holds the same count and state that s_srand(0) followed by one
        // s_rand leaves in the shared generator.
        clGroundBump bump;
        EXPECT_EQ(bump.m_iBumpSamplingFrame, 346);
        EXPECT_EQ(bump.m_lRandomSeed, 22695478u);
        // Init replaces the count with one that depends only on the seed, whichever wheel is built
        // first.
        bump.Init(enTARGET_CAR_PLAYER, c.seed);
        EXPECT_EQ(bump.m_iBumpSamplingFrame, c.count) << c.seed;
        EXPECT_EQ(bump.m_fBumpAdjustment, 0.0f) << "no script loaded";
    }
}

// A row is found only when exactly one surface bit is set; the SLOPE bit is ignored, and a jump,
// jumpboard, wall or extra surface bit gives TERM, meaning no row.
TEST(CarBumpRandom, AttributeToRow)
{
    struct Case {
        unsigned long attr;
        EnGROUND_ATTRIBUTE row;
    } cases[] = {
        {0x1, enGROUND_ATTRIBUTE_GRDATR_DART1},
        {0x80000001, enGROUND_ATTRIBUTE_GRDATR_DART1},  // SLOPE | DART1
        {0x800, enGROUND_ATTRIBUTE_GRDATR_ICE1},
        {0x1000, enGROUND_ATTRIBUTE_GRDATR_ASPHALT1},
        {0x20000, enGROUND_ATTRIBUTE_GRDATR_ROCK},
        {0x80000, enGROUND_ATTRIBUTE_GRDATR_SOIL},
        {0x100000, enGROUND_ATTRIBUTE_GRDATR_ICE2},
        {0x200000, enGROUND_ATTRIBUTE_GRDATR_OIL},
        {0x8080, enGROUND_ATTRIBUTE_TERM},      // JUMP1 | WOOD1
        {0x20000080, enGROUND_ATTRIBUTE_TERM},  // JUMPBOARD | WOOD1
        {0x10001, enGROUND_ATTRIBUTE_TERM},     // wall triangle
        {0x40000001, enGROUND_ATTRIBUTE_TERM},
        {0x3, enGROUND_ATTRIBUTE_TERM},         // two surfaces
        {0x0, enGROUND_ATTRIBUTE_TERM},
        {0x80000000, enGROUND_ATTRIBUTE_TERM},  // SLOPE alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lChangeGroundAttribute2GroundId(c.attr), c.row) << std::hex << c.attr;
    }
    // Each row names its script keys, so the OIL row reads GRDATR_OIL_SAMPLING_FRAME.
    EXPECT_STREQ(s_stGroundBumpDataTbl[enGROUND_ATTRIBUTE_GRDATR_OIL].pKeyString_SamplingFrame,
                 "GRDATR_OIL_SAMPLING_FRAME");
}

TEST_F(CarGroundBump, WheelDrawsOnItsIntervalAndGlides)
{
    writeStage(0,
               "PLAYERCAR_BUMP_ADJUSTMENT <- 1.0;\nENEMYCAR_BUMP_ADJUSTMENT <- 0.5;\n"
               "GRDATR_DART1_BUMP_POWER <- 2.0;\nGRDATR_DART1_SAMPLING_FRAME <- 3000;\n"
               "GRDATR_DART1_INTERPOLATION <- 0.25;\n");
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_1);
    // ENEMYCAR_BUMP_ADJUSTMENT from the script feeds the enemy car, and a car kind with no key
    // gives 0.
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_ENEMY), 0.5f);
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_NONE), 0.0f);
    // An attribute with no row falls back to an interpolation of 0.5 and a sampling frame of 0.
    EXPECT_EQ(GroundBumpInterpolation(0x8000), 0.5f) << "no row glides halfway";
    EXPECT_EQ(GroundBumpSamplingFrame(0x8000), 0);

    clGroundBump bump;
    // The count starts at 1548 and rises by one per update, so it passes 3000 at update 3001 -
    // 1548 = 1453.
    bump.Init(enTARGET_CAR_PLAYER, 100);  // start count 1548
    std::vector<int> draws;
    float last = 0.0f;
    for (int update = 1; update <= 1453 + 3001 * 2; ++update) {
        bump.Update(DART1);
        if (bump.m_iBumpSamplingFrame == 0) {
            draws.push_back(update);
            EXPECT_GE(bump.m_fBumpValue, 0.0f);
            EXPECT_LE(bump.m_fBumpValue, 2.0f);
            last = bump.m_fBumpValue2;
            // The glide starts at 0 and moves a quarter of the way toward the drawn value, so a
            // draw of 1.2 would give 0.3.
            EXPECT_EQ(last, 0.0f + (bump.m_fBumpValue - 0.0f) * 0.25f) << "first glide step";
        }
        // Stop at the first draw so the second loop carries on from update 1454.
        if (draws.size() == 1) {
            break;
        }
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], 1453);
    for (int update = 1454; update <= 1453 + 3001 * 2; ++update) {
        bump.Update(DART1);
        if (bump.m_iBumpSamplingFrame == 0) {
            draws.push_back(update);
        }
    }
    // After a draw the count restarts at 0, so it needs 3001 more updates to pass 3000 again.
    EXPECT_EQ(draws, (std::vector<int>{1453, 1453 + 3001, 1453 + 3001 * 2}));

    // A short interval draws at the first update.
    writeStage(1, "PLAYERCAR_BUMP_ADJUSTMENT <- 1.0;\nGRDATR_DART1_SAMPLING_FRAME <- 1548;\n");
    // Stage 2 loads only after stage 1 is unloaded.
    GroundBumpFinalize();
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_2);
    clGroundBump early;
    early.Init(enTARGET_CAR_PLAYER, 100);
    // With a sampling frame equal to the start count of 1548, the first update already lifts the
    // count past it.
    early.Update(DART1);
    EXPECT_EQ(early.m_iBumpSamplingFrame, 0);
}

TEST_F(CarGroundBump, DrawAndScaler)
{
    writeStage(0, "GRDATR_ROCK_BUMP_POWER <- 2.0;\n");
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_1);
    // A seed whose next draw is 16384: 16384 * 1000 / 32767 = 500, so 0.5 x 2.
    unsigned long seed = 0;
    // Searches for a seed whose first draw is 16384, so the expected bump can be computed by hand.
    for (;; ++seed) {
        s_srand(seed);
        if (s_rand() == 16384) {
            break;
        }
    }
    s_srand(seed);
    EXPECT_EQ(GroundBumpGenerator(ROCK), 1.0f);
    // The scaler multiplies each result until the next initialise, so 1.0 becomes 0.2.
    GroundBumpDataScaler(0.2f);
    s_srand(seed);
    EXPECT_FLOAT_EQ(GroundBumpGenerator(ROCK), 0.2f) << "while a result shows";
    s_srand(seed);
    // 0x8000 plus a surface bit maps to no row, and a row with no power yields 0 whatever the draw
    // is.
    EXPECT_EQ(GroundBumpGenerator(0x8000 | ROCK), 0.0f) << "no row: power 0";

    // Initialising again resets the scale.
    GroundBumpFinalize();
    // A fresh initialise brings the scale back to 1.
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_1);
    s_srand(seed);
    EXPECT_EQ(GroundBumpGenerator(ROCK), 1.0f);
}

// Two sets of wheels with the same seeds give the same bumps when one set is updated in reverse
// order, when the sets swap turns, and when an extra shared s_rand runs between them, so each
// wheel keeps its own random state.
TEST_F(CarGroundBump, WheelsAreIndependentOfUpdateOrder)
{
    writeStage(2,
               "PLAYERCAR_BUMP_ADJUSTMENT <- 1.0;\n"
               "GRDATR_SNOW1_BUMP_POWER <- 0.5;\nGRDATR_SNOW1_SAMPLING_FRAME <- 3;\n"
               "GRDATR_SNOW1_INTERPOLATION <- 0.3;\n"
               "GRDATR_ICE2_BUMP_POWER <- 0.1;\nGRDATR_ICE2_SAMPLING_FRAME <- 7;\n"
               "GRDATR_ICE2_INTERPOLATION <- 0.1;\n");
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_3);

    // The eight-step cycle also covers SLOPE with SNOW1, which uses the SNOW1 row, and JUMP1 and
    // 0, which have no row.
    const unsigned long ground[] = {SNOW1, SNOW1, ICE2, SLOPE | SNOW1, JUMP1, ICE2, SNOW1, 0};
    auto run = [&](bool a_first, std::vector<float>* a_out, std::vector<float>* b_out) {
        clGroundBump a[4], b[4];
        for (int i = 0; i < 4; ++i) {
            a[i].Init(enTARGET_CAR_PLAYER, 100UL * i);
            b[i].Init(enTARGET_CAR_PLAYER, 100UL * i);
            // Wheels start ready to draw so the sequences show from the first step.
            a[i].m_iBumpSamplingFrame = b[i].m_iBumpSamplingFrame = 10000;
        }
        for (int step = 0; step < 400; ++step) {
            unsigned long attr = ground[step % 8];
            clGroundBump* first = a_first ? a : b;
            clGroundBump* second = a_first ? b : a;
            for (int i = 3; i >= 0; --i) {
                first[i].Update(attr);
            }
            s_rand();  // other draws in between change nothing
            for (int i = 0; i < 4; ++i) {
                second[i].Update(attr);
            }
            for (int i = 0; i < 4; ++i) {
                a_out->push_back(a[i].m_fBumpValue2);
                b_out->push_back(b[i].m_fBumpValue2);
            }
        }
    };
    std::vector<float> a1, b1, a2, b2;
    run(true, &a1, &b1);
    run(false, &a2, &b2);
    EXPECT_EQ(a1, b1) << "same seeds, same ground, same bumps";
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
    // Wheels 0 and 1 on the last step were seeded with 0 and 100.
    EXPECT_NE(a1[400 * 4 - 4], a1[400 * 4 - 3]) << "wheels with different seeds differ";
}

// Shows that a second initialise without a finalize keeps the first stage, and that finalize
// clears the values back to 0.
TEST_F(CarGroundBump, StageFilesLoadOnceUntilFinalized)
{
    writeStage(0, "PLAYERCAR_BUMP_ADJUSTMENT <- 1.5;\n");
    writeStage(1, "PLAYERCAR_BUMP_ADJUSTMENT <- 2.5;\n");
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_1);
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_2);
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_PLAYER), 1.5f) << "stage 1 stays without a finalize";
    // Stage id 4 leaves the loaded stage in place as well.
    GroundBumpInitialize(static_cast<EnGROUND_ATTRIBUTE_STAGE_ID>(4));
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_PLAYER), 1.5f);
    GroundBumpFinalize();
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_PLAYER), 0.0f);
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_2);
    EXPECT_EQ(GroundBumpAdustment(enTARGET_CAR_PLAYER), 2.5f);
    GroundBumpFinalize();

    // A missing file leaves no script: no draws, the glided value stays.
    GroundBumpInitialize(enGROUND_ATTRIBUTE_STAGE_4);
    clGroundBump bump;
    bump.Init(enTARGET_CAR_PLAYER, 0);
    // Preset so the test can show that Update leaves the glided value alone when nothing is
    // loaded.
    bump.m_fBumpValue2 = 0.7f;
    bump.Update(DART1);
    EXPECT_EQ(bump.m_fBumpValue, 0.0f);
    EXPECT_EQ(bump.m_fBumpValue2, 0.7f);

    // The demo tree's four stage files all load and shake dirt.
    writeDemoTree();
    for (int stage = 0; stage < 4; ++stage) {
        GroundBumpInitialize(static_cast<EnGROUND_ATTRIBUTE_STAGE_ID>(stage));
        EXPECT_GT(GroundBumpAdustment(enTARGET_CAR_PLAYER), 0.0f) << stage;
        EXPECT_GT(GroundBumpSamplingFrame(DART1), 0) << stage;
        GroundBumpFinalize();
    }
}
