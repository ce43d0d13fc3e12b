// A broken object: one rigid piece per part node of its break model, kicked
// by the hit, flying until they settle or the break runs out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "datawriter/course_grid.h"
#include "datawriter/dds_writer.h"
#include "datawriter/model_writer.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_effector.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kernel/draw_object.h"
#include "nn/nnmath.h"
#include "support/fragile_stage.h"

namespace {

using nsSystem::nsMath::clVector3f;

// A break model with the part nodes "parts_01" to "parts_04" and "eff_01",
// registered for kind G01 variation 0, over flat ground at height 0.
class FragileBreak : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::srand(5);
        clDrawObjectCache::create(16);
        clFragileDrawObjectList::create(nsKelmorGameDef::STAGE_ID_JUNGLE_MOUNTAIN, true);
        write("m/white.dds", demodata::checkerDds(4, 0xFFFFFFFF, 0xFFFFFFFF));
        demodata::Model standing = demodata::boxModel("white.dds", 1.0f);
        model("m/a.lno", standing);
        demodata::Model broken = demodata::boxModel("white.dds", 1.0f);
        for (int i = 1; i <= 4; ++i) {
            const std::string name = "parts_0" + std::to_string(i);
            demodata::addNamedNode(broken, 0, name.c_str(), float(i), 1.0f, 0.0f);
        }
        demodata::addNamedNode(broken, 0, "eff_01", 0.0f, 2.0f, 0.0f);
        model("m/a_bk.lno", broken);
        clFragileDrawObjectList::getInstance().pushModel(nsFragile::FRAGILE_ID_G01, 0, "m/a.lno", "m/a_bk.lno", 5);

        m_grid = testsupport::flatGround(5000.0f);
        clGroundColl::setGround(m_grid->header(), nullptr);

        m_kind = testsupport::boxKind(nsFragile::FRAGILE_ID_G01);
        m_kind.m_hitAction_type = nsFragile::HITACTION_TYPE_SPLIT;
        m_kind.m_parts_num = 5;
        nnMakeUnitMatrix(&m_posture);
        m_posture.M[13] = 100.0f;
    }
    void TearDown() override
    {
        clGroundColl::setGround(nullptr, nullptr);
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
        DrawScene::TearDown();
    }
    void model(const std::string& rel, const demodata::Model& m)
    {
        write(rel, demodata::writeModelFile(m));
        write(rel.substr(0, rel.size() - 4) + ".lna", demodata::writeNodeNameFile(m));
    }

    std::unique_ptr<coursegrid::GroundGrid> m_grid;
    nsFragile::_stFragile m_kind;
    NNS_MATRIX m_posture;
};

TEST_F(FragileBreak, OnePiecePerPartNodeFound)
{
    clFragileBreakObject b(m_kind, 0, &m_posture);
    ASSERT_EQ(b.getRigidObjects().size(), 4u);
    clDrawObject* model = clFragileDrawObjectList::getInstance().getBreakDrawObject(nsFragile::FRAGILE_ID_G01, 0);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "parts_0" + std::to_string(i + 1);
        EXPECT_EQ(b.getRigidObjects()[size_t(i)]->getNodeID(), model->getNodeIndex(name.c_str()));
    }

    // Kinds that cannot make pieces: no part count, no model, no mass, no
    // rotation power. Their break is over at its first update.
    struct Case {
        const char* what;
        int parts;
        int variation;
        float mass;
        float rot_power;
    } cases[] = {
        {"no parts", 0, 0, 2.0f, 20.0f},
        {"no break model", 5, 1, 2.0f, 20.0f},
        {"mass 0", 5, 0, 0.0f, 20.0f},
        {"mass not a number", 5, 0, std::nanf(""), 20.0f},
        {"rotation power 0", 5, 0, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        nsFragile::_stFragile k = m_kind;
        k.m_parts_num = c.parts;
        k.m_mass = c.mass;
        k.m_rot_power = c.rot_power;
        testing::internal::CaptureStderr();
        clFragileBreakObject none(k, c.variation, &m_posture);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(none.getRigidObjects().empty()) << c.what;
        none.initialize(&m_posture, clVector3f(0.0f, 0.0f, 100.0f), true, 0);
        none.update();
        EXPECT_TRUE(none.getDestroyFlag()) << c.what;
    }
}

TEST_F(FragileBreak, ForceSetFollowsTheHitterAndTheView)
{
    m_kind.m_hit_force = 1.0f;
    m_kind.m_hit_force2 = 2.0f;
    m_kind.m_hit_force3 = 3.0f;
    m_kind.m_mass = 1.0f;
    struct Case {
        bool player;
        int camera;
        float k;
    } cases[] = {{true, 0, 1.0f}, {true, 1, 2.0f}, {false, 0, 3.0f}, {false, 1, 3.0f}};
    const clVector3f f(0.0f, 0.0f, 60.0f);
    for (const Case& c : cases) {
        clFragileBreakObject b(m_kind, 0, &m_posture);
        // No spread: every piece flies along the hit; one step of 10 x k x f.
        b.initialize(&m_posture, f, c.player, c.camera);
        for (clRigidObject* p : b.getRigidObjects()) {
            const clVector3f& m = p->getRigid().m_power;
            EXPECT_NEAR(m.m_z, c.k * 600.0f / 60.0f * 0.97f, 1e-3f) << c.player << " " << c.camera;
            EXPECT_NEAR(m.m_x, 0.0f, 1e-4f);
            EXPECT_NEAR(m.m_y, 0.0f, 1e-4f);
        }
    }

    // With spreads the pieces turn: up by between the offset and the spread.
    m_kind.m_hit_dispersion_y = 40.0f;
    m_kind.m_hit_dispersion_y_ofs = 20.0f;
    clFragileBreakObject b(m_kind, 0, &m_posture);
    b.initialize(&m_posture, f, true, 0);
    for (clRigidObject* p : b.getRigidObjects()) {
        const clVector3f& m = p->getRigid().m_power;
        const float up = std::atan2(m.m_y, m.m_z) * 57.29578f;
        EXPECT_GE(up, 19.9f);
        EXPECT_LE(up, 40.1f);
    }
}

TEST_F(FragileBreak, FlyingPiecesEndAtUpdate121AndStartAgain)
{
    // Heavy pieces thrown hard along the ground: they neither land nor slow
    // down within the break's 120 updates.
    m_kind.m_mass = 10000.0f;
    m_kind.m_air_regist = 0.0f;
    clFragileBreakObject b(m_kind, 0, &m_posture);
    const clVector3f hit(6.2e6f, 0.0f, 0.0f);
    for (int round = 0; round < 2; ++round) {
        b.initialize(&m_posture, hit, true, 0);
        for (int i = 1; i <= 120; ++i) {
            b.update();
            ASSERT_FALSE(b.getDestroyFlag()) << "update " << i;
        }
        b.update();
        EXPECT_TRUE(b.getDestroyFlag());
        for (clRigidObject* p : b.getRigidObjects()) {
            EXPECT_TRUE(p->getVisible());
            EXPECT_GT(p->getTrans().x, 100.0f);
            EXPECT_TRUE(std::isfinite(p->getTrans().y));
        }
    }
}

TEST_F(FragileBreak, SettledPiecesEndTheBreakEarly)
{
    clFragileBreakObject b(m_kind, 0, &m_posture);
    b.initialize(&m_posture, clVector3f(0.0f, 0.0f, 300.0f), true, 0);
    int n = 0;
    while (!b.getDestroyFlag() && n < 200) {
        b.update();
        ++n;
    }
    EXPECT_LE(n, 120);
    for (clRigidObject* p : b.getRigidObjects()) {
        EXPECT_FALSE(p->getVisible());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

namespace {

// The live handle of break-effect slot hslot (a handle is its generation
// times the slot count plus the slot), -1 when the slot holds none.
int liveFglHandle(const clEffectManager& hfx, int hslot)
{
    for (int h = clEffectManager::FGL_EFFECTOR_NUM + hslot; h < (1 << 30); h += clEffectManager::FGL_EFFECTOR_NUM) {
        if (hfx.checkFglEffectorHandle(h)) {
            return h;
        }
    }
    return -1;
}

TEST_F(FragileBreak, EffectsAtTheHitAndOnThePieces)
{
    clEffectManager::create(false);
    clEffectManager& fx = clEffectManager::getInstance();

    // The object's effects, lowest bit first: smoke (2), then fire (16).
    nsFragile::_stFragile k = m_kind;
    k.m_effect_type = nsFglEffName::FGLEFF_TYPE_SMOKE | nsFglEffName::FGLEFF_TYPE_FIRE;
    k.m_effect_track_type = nsFglEffName::FGLEFF_TYPE_FIRE;
    const NNS_VECTOR one = {1.0f, 1.0f, 1.0f}, none = {0.0f, 0.0f, 0.0f};
    clFragileObject o(k, &one, &none, &none, 0, false, false);
    ASSERT_EQ(o.hitCheck(clVector3(5.0f, 5.0f, 0.0f), clVector3(-5.0f, 5.0f, 0.0f), clVector3(0, 0, 0), true, 0),
              nsFragile::HIT_ST_FC_HIGH_SPEED_HIT);
    // Slots 0 and 1, at whatever generation the managers before this one reached.
    const int first = liveFglHandle(fx, 0);
    ASSERT_TRUE(fx.checkFglEffectorHandle(first));
    ASSERT_TRUE(fx.checkFglEffectorHandle(liveFglHandle(fx, 1)));
    EXPECT_EQ(fx.getFglEffector(first).getType(), nsFglEffName::FGLEFF_TYPE_SMOKE);
    EXPECT_EQ(fx.getFglEffector(liveFglHandle(fx, 1)).getType(), nsFglEffName::FGLEFF_TYPE_FIRE);

    // Each piece follows a fire of its own until that effect's slot is gone.
    clFragileBreakObject* b = o.getBreakObject();
    ASSERT_NE(b, nullptr);
    b->initialize(&o.getPosture(), o.getForce(), true, 0);
    for (clRigidObject* p : b->getRigidObjects()) {
        EXPECT_TRUE(fx.checkFglEffectorHandle(p->getEffectHandle()));
        EXPECT_EQ(fx.getFglEffector(p->getEffectHandle()).getType(), nsFglEffName::FGLEFF_TYPE_FIRE);
    }
    b->update();
    clEffectManager::destroy();
    clEffectManager::create(false);
    b->update();
    for (clRigidObject* p : b->getRigidObjects()) {
        if (p->getVisible()) {
            EXPECT_EQ(p->getEffectHandle(), -1);
        }
    }
    clEffectManager::destroy();
}

}  // namespace
