/*
 * These tests cover a fixed block stack's pop and push accounting, how many quads car sparks take
 * and how long they live, the spark manager's group limits and launch-point offsets, and the
 * manager's draw pass, which advances and removes sparks. The EffectSpark fixture provides an
 * identity posture and a helper that holds sparks alive to use up the quad supply. Each spark test
 * first builds the effects for the canyon stage with createEffects. Sparks that are held in
 * unique_ptrs give their quads back when they are destroyed, and the tests check those counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "effect/effect_scene.h"
#include "kelmor/effect/car_spark.h"
#include "kernel/fixed_stack.h"

using namespace nsKelmorGameDef;

namespace {

class EffectSpark : public effecttest::EffectScene {
protected:
    // Every spark in these tests uses this identity posture, so the results depend only on the
    // position and force vectors passed in.
    static clMatrix unit()
    {
        clMatrix m;
        m.identity();
        return m;
    }
    // Takes quad blocks until only hleft stay free.
    static void drainQuads(int hleft, std::vector<std::unique_ptr<clCarSpark>>* hkeep)
    {
        clVector3 pos(0, 0, 0), car(0, 0, 0);
        // Keeps building kind-1 sparks with a forward force while more than hleft quads are free.
        // The owners pushed into hkeep keep those quads taken until the caller drops them.
        while (clCarSpark::freeQuads() > hleft) {
            hkeep->emplace_back(new clCarSpark(unit(), &pos, clVector3(0, 0, 6), &car, 1));
        }
    }
};

}  // namespace

TEST(Effect, FixedStackGivesBlocksBackAndRefusesWhatIsNotItsOwn)
{
    // The stack holds two blocks, so two pops empty it and a third pop returns null with the index
    // at 0.
    teFixedStack<16> s(2);
    void* a = s.pop();
    void* b = s.pop();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(s.pop(), nullptr) << "empty";
    EXPECT_EQ(s.getIndex(), 0);
    int outside = 0;
    // An address that did not come from the stack is refused.
    EXPECT_FALSE(s.push(&outside));
    EXPECT_TRUE(s.push(b));
    EXPECT_TRUE(s.push(a));
    // Once both blocks are back, the index is at its count of 2, so pushing even one of its own
    // blocks again is refused.
    EXPECT_FALSE(s.push(a)) << "past the count";
    EXPECT_EQ(s.getIndex(), 2);
}

TEST_F(EffectSpark, AStreakTakesThreeQuadsOrNoneAndLivesEighteenUpdates)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    std::vector<std::unique_ptr<clCarSpark>> keep;
    // Exactly three quads are left free, which is what one streak needs.
    drainQuads(3, &keep);
    const int sparks = clCarSpark::freeSparks();
    clVector3 pos(0, 10, 0), car(0, 0, 0);
    {
        std::unique_ptr<clCarSpark> s(new clCarSpark(unit(), &pos, clVector3(0, 0, 6), &car, 0));
        ASSERT_FALSE(s->isError());
        EXPECT_EQ(s->getQuadNum(), 3);
        // The streak took all three remaining quads, so none are free.
        EXPECT_TRUE(clCarSpark::isEmpty());
        // Front quad 0.9, middle 0.95, back 1.0.
        EXPECT_FLOAT_EQ(s->getQuad(0).m_alpha, 0.9f);
        EXPECT_FLOAT_EQ(s->getQuad(2).m_alpha, 1.0f);
        s->update();
        EXPECT_EQ(int(s->getQuad(1).m_primitive_data[0].Col & 0xFF), 229) << "0.9 x 255 truncated";
        int updates = 1;
        while (s->getAlpha() > 0.0f) {
            s->update();
            ++updates;
        }
        // The count includes the first update made before the loop.
        EXPECT_EQ(updates, 18);
    }
    // Destroying the streak returns its three quads and its spark entry.
    EXPECT_EQ(clCarSpark::freeQuads(), 3);
    EXPECT_EQ(clCarSpark::freeSparks(), sparks);
    // Dropping one held spark frees quads, and drainQuads then takes them again until only two are
    // free.
    keep.pop_back();
    drainQuads(2, &keep);
    // With two free quads, a streak that needs three fails as a whole and takes none of them.
    std::unique_ptr<clCarSpark> failed(new clCarSpark(unit(), &pos, clVector3(0, 0, 6), &car, 0));
    EXPECT_TRUE(failed->isError());
    EXPECT_EQ(failed->getQuadNum(), 0);
    EXPECT_EQ(clCarSpark::freeQuads(), 2) << "both blocks free again";
}

TEST_F(EffectSpark, APointLivesNineUpdatesAndAStillSparkLosesItsQuadsAtOnce)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clVector3 pos(0, 10, 0), car(0, 0, 0);
    // This is a kind-2 point moving down and forward. Its quad starts with vertex 0 below vertex
    // 1, and after two updates vertex 0 is above.
    clCarSpark p(unit(), &pos, clVector3(0, -1, 2), &car, 2);
    EXPECT_LT(p.getQuad(0).m_primitive_data[0].Pos.y, p.getQuad(0).m_primitive_data[1].Pos.y);
    int updates = 0;
    while (p.getAlpha() > 0.0f) {
        p.update();
        ++updates;
        if (updates == 2) {
            EXPECT_GT(p.getQuad(0).m_primitive_data[0].Pos.y, p.getQuad(0).m_primitive_data[1].Pos.y);
        }
    }
    EXPECT_EQ(updates, 9);
    // With zero force, the streak loses its quads on the first update but keeps some alpha, and
    // the second update brings the alpha to zero or below.
    clCarSpark still(unit(), &pos, clVector3(0, 0, 0), &car, 0);
    still.update();
    EXPECT_EQ(still.getQuadNum(), 0);
    EXPECT_GT(still.getAlpha(), 0.0f);
    still.update();
    EXPECT_LE(still.getAlpha(), 0.0f) << "so the third draw pass deletes it";
}

TEST_F(EffectSpark, FaceCallsKeepTheirGroupLimitsAndContactsMakeEighteen)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarSparkManager& m = clCarSparkManager::getInstance();
    clVector3 car(0, 0, 0), contact(1, 2, 3);
    const clVector3 force(0, 0, 30);
    // Nineteen front-face contacts put 95 sparks in group 0, which is five per call while the
    // group has room.
    for (int k = 0; k < 19; ++k) m.createCollisionSpark(&car, unit(), force, clOBB::OBB_ID_F, CAR_ID_Q1_A);
    EXPECT_EQ(m.groupSize(0), 95);
    m.createCollisionSpark(&car, unit(), force, clOBB::OBB_ID_F, CAR_ID_Q1_A);
    EXPECT_EQ(m.groupSize(0), 100);
    EXPECT_EQ(m.groupSize(1), 38) << "run 2 stops once group 0 is full";
    EXPECT_EQ(m.groupSize(2), 20);
    m.createCollisionSpark(&car, unit(), force, clOBB::OBB_ID_L, CAR_ID_Q1_A);
    EXPECT_EQ(m.groupSize(0), 100);
    EXPECT_EQ(m.groupSize(2), 21) << "only the point while group 1 is below 100";
    // The contact-point overload adds 18 sparks to group 2, from 21 to 39.
    m.createCollisionSpark(&car, unit(), force, &contact);
    EXPECT_EQ(m.groupSize(2), 39);
    // Launch points: car 0 from the table, a computer car 2.5 lower and 1 out.
    clVector3 p0(0.0f, 7.5f, 20.0f), p1 = p0;
    m.setKindPos(&p0, CAR_ID_Q1_A, clOBB::OBB_ID_F);
    m.setKindPos(&p1, CAR_ID_Q1_OC3, clOBB::OBB_ID_F);
    EXPECT_EQ(p0.y, 7.5f);
    EXPECT_EQ(p1.y, 5.0f);
    EXPECT_EQ(p1.x, 1.0f);
    clVector3 pl(8.0f, 7.5f, 10.0f);
    // For this car's left face, x goes from 8 to 7 and y goes from 7.5 to 4.5.
    m.setKindPos(&pl, CAR_ID_Q2_B, clOBB::OBB_ID_L);
    EXPECT_EQ(pl.x, 7.0f);
    EXPECT_EQ(pl.y, 4.5f);
    // A going car's sparks end with it.
    m.endSparksOf(&car);
    EXPECT_EQ(m.groupSize(0) + m.groupSize(1) + m.groupSize(2), 0);
}

TEST_F(EffectSpark, TheDrawPassAdvancesAndEndsSparks)
{
    createEffects(STAGE_ID_GRAND_CANYON);
    clCarSparkManager& m = clCarSparkManager::getInstance();
    clVector3 car(0, 0, 0);
    m.createCollisionSpark(&car, unit(), clVector3(0, 0, 30), clOBB::OBB_ID_F, CAR_ID_Q1_A);
    int passes = 0;
    // Passes are capped at 40 so that a manager that never empties cannot hang the test.
    while (m.groupSize(0) + m.groupSize(1) + m.groupSize(2) > 0 && passes < 40) {
        m.draw();
        ++passes;
    }
    EXPECT_EQ(passes, 19) << "streaks go in the 19th pass";
    // Once every spark is gone, the full SPARK_DATA_MAX quad supply is free again.
    EXPECT_EQ(clCarSpark::freeQuads(), clCarSpark::SPARK_DATA_MAX);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
