// Area clipping of the stage models: which named parts show for the
// rectangle that holds the camera. The models here are node trees made by
// the test, named after the stage's tables.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelmor/race/game_io.h"
#include "kelmor/race/stage.h"

using namespace nsKelmorGameDef;

namespace {

// A node tree: a root, one node per name below it, each with a child that
// has a sibling of its own below the named node. Names are looked up as a
// model's node-name list would be.
class NodeTree {
public:
    explicit NodeTree(const std::set<std::string>& hnames)
    {
        m_nodes.push_back(node(-1));
        int prev = -1;
        for (const std::string& n : hnames) {
            const int i = add(0, n);
            if (prev >= 0) m_nodes[prev].iSibling = static_cast<Sint16>(i);
            else m_nodes[0].iChild = static_cast<Sint16>(i);
            prev = i;
            const int c = add(i, n + "/child");
            const int g = add(i, n + "/child2");
            m_nodes[i].iChild = static_cast<Sint16>(c);
            m_nodes[c].iSibling = static_cast<Sint16>(g);
        }
        m_object.nNode = static_cast<Sint32>(m_nodes.size());
        m_object.pNodeList = m_nodes.data();
    }
    stStageNodeModel model()
    {
        stStageNodeModel m;
        m.m_object = &m_object;
        m.m_index_of = [this](const char* hname) {
            auto it = m_index.find(hname);
            return it == m_index.end() ? -1 : it->second;
        };
        return m;
    }
    bool hidden(const std::string& hname) const
    {
        return (m_nodes[m_index.at(hname)].fType & STAGE_NODE_HIDE_FLAG) != 0;
    }
    void setHidden(const std::string& hname) { m_nodes[m_index.at(hname)].fType |= STAGE_NODE_HIDE_FLAG; }

private:
    static NNS_NODE node(int hparent)
    {
        NNS_NODE n{};
        n.iParent = static_cast<Sint16>(hparent);
        n.iChild = -1;
        n.iSibling = -1;
        n.iMatrix = -1;
        n.fType = 0;
        return n;
    }
    int add(int hparent, const std::string& hname)
    {
        m_nodes.push_back(node(hparent));
        const int i = static_cast<int>(m_nodes.size()) - 1;
        m_index[hname] = i;
        return i;
    }
    std::vector<NNS_NODE> m_nodes;
    std::map<std::string, int> m_index;
    NNS_OBJECT m_object{};
};

// Every name a model kind of a stage names, plus one the tables do not.
std::set<std::string> namesOf(emStageId hstage, emStageModel hkind)
{
    const stStageModelParam p = getStageModelParam(l_stage_params[hstage], hkind);
    std::set<std::string> names = {"untouched"};
    for (int r = 0; r < p.m_area_member; ++r) {
        for (int k = 0; p.m_area[r].m_node_names[k] != nullptr; ++k) names.insert(p.m_area[r].m_node_names[k]);
    }
    for (int i = 0; i < p.m_hide_num; ++i) names.insert(p.m_hide[i]);
    for (int i = 0; i < p.m_hide_mirror_num; ++i) names.insert(p.m_hide_mirror[i]);
    return names;
}

// A stage's four models as node trees, clipped by its tables.
class ClipStage {
public:
    explicit ClipStage(emStageId hstage)
    {
        stStageNodeModel models[STAGE_MODEL_TERMINAL];
        for (int k = 0; k < STAGE_MODEL_TERMINAL; ++k) {
            m_trees[k] = std::make_unique<NodeTree>(namesOf(hstage, static_cast<emStageModel>(k)));
            models[k] = m_trees[k]->model();
        }
        m_clip = std::make_unique<clStageClip>(hstage, models);
    }
    // Past the five updates that leave everything shown.
    void settle(float hx, float hz)
    {
        for (int i = 0; i < 6; ++i) step(hx, hz);
    }
    void step(float hx, float hz)
    {
        m_clip->setPosition(hx, hz);
        m_clip->update();
    }
    NodeTree& tree(emStageModel hkind) { return *m_trees[hkind]; }
    clStageClip& clip() { return *m_clip; }

    // The names of an area row that the model shows, checked both ways.
    void expectShows(emStageModel hkind, const stAreaData& hrow)
    {
        std::set<std::string> want;
        for (int k = 0; hrow.m_node_names[k] != nullptr; ++k) want.insert(hrow.m_node_names[k]);
        const stStageModelParam p = getStageModelParam(l_stage_params[m_stage_for_check], hkind);
        for (int r = 0; r < p.m_area_member; ++r) {
            for (int k = 0; p.m_area[r].m_node_names[k] != nullptr; ++k) {
                const std::string n = p.m_area[r].m_node_names[k];
                EXPECT_EQ(tree(hkind).hidden(n), want.count(n) == 0) << n << " in " << hrow.m_name;
                EXPECT_EQ(tree(hkind).hidden(n + "/child"), want.count(n) == 0) << n << "/child";
            }
        }
    }
    emStageId m_stage_for_check = STAGE_ID_GRAND_CANYON;

private:
    std::unique_ptr<NodeTree> m_trees[STAGE_MODEL_TERMINAL];
    std::unique_ptr<clStageClip> m_clip;
};

class StageClip : public ::testing::Test {
protected:
    void SetUp() override { clGameIo::create(); }
    void TearDown() override { clGameIo::destroy(); }
};

}  // namespace

TEST_F(StageClip, FirstRowWinsOnASharedEdgeAndInAnOverlap)
{
    const stStageParam& p = l_stage_params[STAGE_ID_GRAND_CANYON];
    ASSERT_STREQ(p.m_area_road_data[0].m_name, "grid_1");
    ASSERT_STREQ(p.m_area_road_data[7].m_name, "grid_8");
    struct Case {
        float x, z;
        int row;
    };
    // x = -4780 is both grid_1's left and grid_8's right edge; (2150, 1000)
    // lies in grid_1 and grid_2 alike; (3000, -1000) only in grid_3.
    const Case cases[] = {{-4780.0f, 1500.0f, 0}, {2150.0f, 1000.0f, 0}, {3000.0f, -1000.0f, 2},
                          {-5000.0f, 1500.0f, 7}};
    for (const Case& c : cases) {
        ClipStage s(STAGE_ID_GRAND_CANYON);
        s.settle(c.x, c.z);
        s.expectShows(STAGE_MODEL_ROAD, p.m_area_road_data[c.row]);
        s.expectShows(STAGE_MODEL_BKG, p.m_area_bkg_data[c.row]);
    }
}

TEST_F(StageClip, OutsideEveryRectangleOnlyTableNodesHide)
{
    ClipStage s(STAGE_ID_JUNGLE_MOUNTAIN);
    s.tree(STAGE_MODEL_ROAD).setHidden("untouched");
    s.settle(50000.0f, 50000.0f);
    for (const char* n : {"road_1", "road_2", "road_3", "road_4", "road_5"}) {
        EXPECT_TRUE(s.tree(STAGE_MODEL_ROAD).hidden(n)) << n;
        EXPECT_TRUE(s.tree(STAGE_MODEL_ROAD).hidden(std::string(n) + "/child2")) << n;
    }
    // A node named in no table keeps whatever it had.
    EXPECT_TRUE(s.tree(STAGE_MODEL_ROAD).hidden("untouched"));
    EXPECT_FALSE(s.tree(STAGE_MODEL_BKG).hidden("untouched"));
    // Back inside: the rows' nodes show again, the rest stay hidden.
    s.step(-3000.0f, 0.0f);  // grid_A
    EXPECT_FALSE(s.tree(STAGE_MODEL_ROAD).hidden("road_5"));
    EXPECT_FALSE(s.tree(STAGE_MODEL_ROAD).hidden("road_5/child"));
    EXPECT_TRUE(s.tree(STAGE_MODEL_ROAD).hidden("road_3"));
    EXPECT_FALSE(s.tree(STAGE_MODEL_DROP_SHADOW).hidden("area_2"));
    EXPECT_TRUE(s.tree(STAGE_MODEL_DROP_SHADOW).hidden("area_4"));
}

TEST_F(StageClip, FiveUpdatesShowEverythingThenTheRulesApply)
{
    ClipStage fresh(STAGE_ID_GRAND_CANYON);
    for (int i = 0; i < 5; ++i) {
        fresh.step(50000.0f, 50000.0f);
        EXPECT_FALSE(fresh.tree(STAGE_MODEL_BKG).hidden("windmill")) << i;
        EXPECT_FALSE(fresh.tree(STAGE_MODEL_ROAD).hidden("a1_road")) << i;
    }
    fresh.step(50000.0f, 50000.0f);
    EXPECT_TRUE(fresh.tree(STAGE_MODEL_BKG).hidden("windmill"));
    EXPECT_TRUE(fresh.tree(STAGE_MODEL_BKG).hidden("windmill/child"));
    EXPECT_TRUE(fresh.tree(STAGE_MODEL_ROAD).hidden("a1_road"));
    // Hidden every frame, not only when it changes.
    fresh.tree(STAGE_MODEL_BKG).setHidden("untouched");
    fresh.step(-1000.0f, 1500.0f);
    EXPECT_TRUE(fresh.tree(STAGE_MODEL_BKG).hidden("windmill"));
    EXPECT_FALSE(fresh.tree(STAGE_MODEL_ROAD).hidden("a1_road"));
}

TEST_F(StageClip, MirrorHiddenOnlyInMirrorRacesAndSkiesWithoutTablesNeverClipped)
{
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        clGameIo::getInstance().setMirrorMode(mirror);
        clGameIo::getInstance().setMirrorModeStartFlip(mirror);
        ClipStage s(STAGE_ID_ICE_SNOW);
        s.settle(0.0f, -3000.0f);  // grid_A, which lists neither
        EXPECT_EQ(s.tree(STAGE_MODEL_BKG).hidden("bkg3_40"), mirror);
        EXPECT_EQ(s.tree(STAGE_MODEL_BKG).hidden("area2_signboard"), mirror);
        // A mirror list alone builds no clipping: the sky is never touched.
        EXPECT_EQ(s.clip().getData(STAGE_MODEL_SKY), nullptr);
    }
    clGameIo::getInstance().setMirrorMode(false);
    clGameIo::getInstance().setMirrorModeStartFlip(false);
    // The factory's sky has a table; its mirror-hidden "null14" only then.
    ClipStage f(STAGE_ID_FACTORY);
    ASSERT_NE(f.clip().getData(STAGE_MODEL_SKY), nullptr);
    f.tree(STAGE_MODEL_SKY).setHidden("null14");
    f.settle(-4000.0f, -2000.0f);
    EXPECT_TRUE(f.tree(STAGE_MODEL_SKY).hidden("null14"));  // untouched in a plain race
    EXPECT_EQ(ClipStage(STAGE_ID_GRAND_CANYON).clip().getData(STAGE_MODEL_SKY), nullptr);
}

TEST_F(StageClip, NamesAModelLacksMakeNoNodeAndNamesShareOneNode)
{
    // The jungle road model without road_3.
    NodeTree road({"road_1", "road_2", "road_4", "road_5"});
    stStageNodeModel models[STAGE_MODEL_TERMINAL];
    models[STAGE_MODEL_ROAD] = road.model();
    clStageClip clip(STAGE_ID_JUNGLE_MOUNTAIN, models);
    clStageClip::clData* d = clip.getData(STAGE_MODEL_ROAD);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_node_list.size(), 4u);  // one node per distinct name found
    ASSERT_EQ(d->m_area_list.size(), 5u);
    EXPECT_EQ(d->m_area_list[1]->m_node_list.size(), 2u);  // grid_B: road_1, road_2 (road_3 missing)
    EXPECT_EQ(d->m_area_list[0]->m_node_list[0], d->m_area_list[1]->m_node_list[0]);  // road_1 shared
    // Models that did not load build no clipping.
    EXPECT_EQ(clip.getData(STAGE_MODEL_BKG), nullptr);
    // A stage outside 0..3 builds nothing and ignores every call.
    clStage none(static_cast<emStageId>(7), true);
    none.setPosition(1.0f, 2.0f);
    none.update();
    none.drawStage(DRAW_MODE_OPAQUE);
}
