/*
 * Checks the demo tree's breakable-object data: every kind file of the four stages parses silently
 * into a kind whose model files exist and whose numbers fall in range, every layout group places
 * kinds that its stage loads on the ground, and each broken model carries part nodes at distinct
 * rest places. FragileDemoData copies the written data into a temporary folder, moves into it and
 * creates the game-state singleton, so the relative data paths resolve. readStage needs that setup
 * because it sets the stage id on the singleton. FragileDemoModels builds on the draw scene
 * instead, creating the draw-object cache before the model list and destroying them in reverse.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "datawriter/fragile_data.h"
#include "graphics/draw_scene.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/fragile/fragile_model_list.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_object.h"
#include "support/test_support.h"
#include "support/race_harness.h"

namespace {

// True only for an existing regular file; a directory or a path that stat cannot find gives false,
// so a named model file that is missing fails its check.
bool isFile(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The kind files a race on the stage reads, in the manager's order.
std::vector<const char*> stageKindFiles(int hstage)
{
    // getStageFragileFiles fills both pointers with the stage's own name arrays; these are walked
    // after the two st00 arrays.
    const char* const* grd = nullptr;
    const char* const* fly = nullptr;
    nsFragile::getStageFragileFiles(hstage, &grd, &fly);
    std::vector<const char*> out;
    // Each of the four arrays is read up to its terminating null entry, so an empty list adds
    // nothing.
    for (const char* const* t : {nsFragile::l_st00_grd_fragile_file, nsFragile::l_st00_fly_fragile_file, grd, fly}) {
        for (; *t != nullptr; ++t) {
            out.push_back(*t);
        }
    }
    return out;
}

// "data-kelmor/fragile/nut/fragile/c_03.nut" -> 103
int idOfFile(const std::string& hfile)
{
    // With no slash, rfind returns npos, and npos + 1 wraps to 0, so a bare leaf name is taken
    // whole.
    const std::string leaf = hfile.substr(hfile.rfind('/') + 1);
    // The leaf's first letter's position in "gcjsf" gives the hundreds, and the digits after its
    // two-character prefix give the rest: for c_03, 'c' is at 1 and atoi("03") is 3, so the id is
    // 103.
    return int(std::string("gcjsf").find(leaf[0])) * 100 + std::atoi(leaf.c_str() + 2);
}

// The demo tree's breakable-object data in a folder of the test's own, which
// is the working folder; the game state lives for the stage argument.
class FragileDemoData : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // An ASSERT failing in SetUp stops the test before its body, so no test reads from a
        // folder whose copy failed.
        ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, m_dir.path(), &error)) << error;
        // Kept in a unique_ptr so that TearDown can leave the folder explicitly, after the
        // singletons are gone.
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
        ASSERT_TRUE(clGameIo::create());
    }
    void TearDown() override
    {
        // The ground is cleared before the game state goes, since the layout test points it at a
        // ground header taken from clGameIo's stage parameters.
        clGroundColl::setGround(nullptr, nullptr);
        clGameIo::destroy();
        m_cwd.reset();
    }
    // Every kind of the stage, read as a race reads them.
    std::map<int, nsFragile::stFragile> readStage(int hstage)
    {
        // The stage id is set on the game state before any file is parsed, as it would be in a
        // race on that stage.
        clGameIo::getInstance().setStageId(nsKelmorGameDef::emStageId(hstage));
        std::map<int, nsFragile::stFragile> kinds;
        for (const char* f : stageKindFiles(hstage)) {
            // Stderr is captured for each file, so any warning the parser prints fails the check,
            // with the file named.
            testing::internal::CaptureStderr();
            nsFragile::stFragile r;
            clSqFragileConf::copyFragileNutTostFragile(f, &r);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << f;
            // The kind number written inside the file must match the one its name implies.
            EXPECT_EQ(int(r.m_fragile_name), idOfFile(f)) << f;
            // Keyed by kind id, a kind listed in more than one array is kept once, and the later
            // read replaces the earlier one.
            kinds[r.m_fragile_name] = r;
        }
        return kinds;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

}  // namespace

// Every kind file of every stage reads cleanly into a kind the objects can
// use, and the kinds together show every behaviour the objects have.
TEST_F(FragileDemoData, EveryKindFileLoads)
{
    // Ids are gathered over all four stages, so a kind shared by stages counts once toward the
    // total.
    std::set<int> ids;
    std::set<int> sounds;
    // Each counter must end above zero, so the data shows every behaviour; effects instead
    // collects the union of effect bits.
    int effects = 0, sphere = 0, box = 0, tip = 0, push = 0, split = 0, plain = 0, shadow = 0, two_tex = 0;
    for (int stage = 0; stage < 4; ++stage) {
        for (const auto& e : readStage(stage)) {
            const nsFragile::stFragile& r = e.second;
            const std::string what = std::to_string(e.first);
            ids.insert(e.first);
            // Stops this test at the first kind with no standing model.
            ASSERT_FALSE(r.m_filename_list.empty()) << what;
            const bool splits = r.m_hitAction_type == nsFragile::HITACTION_TYPE_SPLIT;
            // The break list is read at every standing index, and a break file must exist exactly
            // when the kind splits.
            for (size_t v = 0; v < r.m_filename_list.size(); ++v) {
                EXPECT_TRUE(isFile(r.m_filename_list[v])) << r.m_filename_list[v];
                EXPECT_EQ(isFile(r.m_break_filename_list[v]), splits) << what;
            }
            // The shadow lists follow the same rule as the standing ones.
            for (size_t v = 0; v < r.m_filename_shadow_list.size(); ++v) {
                EXPECT_TRUE(isFile(r.m_filename_shadow_list[v])) << r.m_filename_shadow_list[v];
                EXPECT_EQ(isFile(r.m_break_filename_shadow_list[v]), splits) << what;
            }
            // Only a splitting kind has pieces: the part count is positive exactly when its hit
            // action is split.
            EXPECT_EQ(r.m_parts_num > 0, splits) << what;
            EXPECT_GT(r.m_mass, 0.0f) << what;
            EXPECT_GT(r.m_rot_power, 0.0f) << what;
            EXPECT_GT(r.m_hit_force, 0.0f) << what;
            EXPECT_GT(r.m_score_point, 0) << what;
            // The slowdown must lie in (0.5, 1].
            EXPECT_GT(r.m_slowdown, 0.5f) << what;
            EXPECT_LE(r.m_slowdown, 1.0f) << what;
            if (r.m_collision_type == nsFragile::COLLISION_TYPE_SPHERE) {
                EXPECT_GT(r.m_coll_sphere.r, 0.0f) << what;
                ++sphere;
            } else {
                // Anything that is not a sphere must be a box; a third collision type ends the
                // test.
                ASSERT_EQ(r.m_collision_type, nsFragile::COLLISION_TYPE_BOX) << what;
                EXPECT_GT(r.m_coll_box.v[0].y, 0.0f) << what;  // upright: the marker floats above
                // Requires the box's v[1].x and v[2].z to be non-zero and of the same sign.
                EXPECT_GT(r.m_coll_box.v[1].x * r.m_coll_box.v[2].z, 0.0f) << what;
                ++box;
            }
            (r.m_low_speed_action_type == nsFragile::LOWSPEEDACTION_TYPE_TIP ? tip : push) += 1;
            // Only a tipping kind needs a positive border; a pushing kind's border is not checked.
            if (r.m_low_speed_action_type == nsFragile::LOWSPEEDACTION_TYPE_TIP) {
                EXPECT_GT(r.m_low_speed_border_sq, 0.0f) << what;
            }
            (splits ? split : plain) += 1;
            shadow += r.m_filename_shadow_list.empty() ? 0 : 1;
            two_tex += r.m_filename_list.size() >= 2 ? 1 : 0;
            // Bits from both effect fields go into one mask.
            effects |= r.m_effect_type | r.m_effect_track_type;
            sounds.insert(r.m_sound);
        }
    }
    // 68 distinct kinds across the four stages.
    EXPECT_EQ(ids.size(), 68u);
    for (int n : {sphere, box, tip, push, split, plain, shadow, two_tex}) {
        EXPECT_GT(n, 0);
    }
    const int built = 2 | 8 | 16 | 64 | 256 | 2048;  // smoke, explosion, fire, spark, snow, ice
    // Each built effect bit must appear in at least one kind; other bits may appear as well.
    EXPECT_EQ(effects & built, built);
    EXPECT_GE(sounds.size(), 10u);
    // At least one kind must be silent.
    EXPECT_EQ(sounds.count(nsRaceSound::FGL_SOUND_NONE), 1u);

    // The system setting drops objects onto the ground; the car list names
    // kinds that exist.
    EXPECT_TRUE(nsFragile::readSystemOffsetY());
    // Every kind the car list names must be among the ids read from the stage files.
    const std::vector<nsFragile::emFragileId> cars = nsFragile::readCarFragileList();
    EXPECT_FALSE(cars.empty());
    for (nsFragile::emFragileId id : cars) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }
}

// Each stage's layout groups place kinds that the stage loads, with the
// variation they ask for, on the road; group 0 stands on the racing line,
// group 1 has two files to choose from, group 2 holds a stacked pair, a
// repeated entry and markers.
TEST_F(FragileDemoData, LayoutsPlaceLoadedKindsOnTheRoad)
{
    // Reading the stage also sets its id; its ground is then installed so chkPoint can measure
    // heights.
    for (int stage = 0; stage < 4; ++stage) {
        const std::map<int, nsFragile::stFragile> kinds = readStage(stage);
        clGroundColl::setGround(clGameIo::l_stage_param[stage].m_grd_header, nullptr);
        for (int group = 0; group < 3; ++group) {
            std::set<std::string> files;
            // The group file is picked with rand, so seeds 1 to 39 are tried until two distinct
            // paths appear; a group with one file gives the same path for every seed.
            for (unsigned seed = 1; seed < 40 && files.size() < 2; ++seed) {
                std::srand(seed);
                std::string path;
                ASSERT_TRUE(nsFragile::readStageSetFile(stage, group, &path)) << stage << " " << group;
                files.insert(path);
            }
            // Group 1 must offer exactly two files, every other group one.
            EXPECT_EQ(files.size(), group == 1 ? 2u : 1u) << stage << " " << group;
            for (const std::string& f : files) {
                testing::internal::CaptureStderr();
                const std::vector<nsFragile::stFragileSetData> set = nsFragile::readSetData(f);
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << f;
                ASSERT_FALSE(set.empty()) << f;
                int icons = 0, splits = 0, repeats = 0, stacked = 0;
                for (size_t i = 0; i < set.size(); ++i) {
                    const nsFragile::stFragileSetData& d = set[i];
                    const std::string what = f + " entry " + std::to_string(i);
                    // Every entry must name a kind loaded for this stage.
                    auto k = kinds.find(d.m_fragile_id);
                    ASSERT_NE(k, kinds.end()) << what;
                    // A shadow entry needs its kind to have a shadow model, any other entry a
                    // standing model.
                    EXPECT_FALSE((d.m_shadow ? k->second.m_filename_shadow_list : k->second.m_filename_list).empty())
                        << what;
                    // The probe is lifted 200 above the entry before the ground query, which must
                    // find ground there and give its height.
                    stVector3 above = {d.m_trs.x, d.m_trs.y + 200.0f, d.m_trs.z};
                    float ground = 0.0f;
                    ASSERT_TRUE(clGroundColl::chkPoint(&above, &ground, nullptr, nullptr)) << what;
                    // On the road, or lifted onto its neighbour.
                    EXPECT_GE(d.m_trs.y - ground, -3.0f) << what;
                    EXPECT_LE(d.m_trs.y - ground, 30.0f) << what;
                    EXPECT_GT(d.m_scl.y, 0.0f) << what;
                    icons += d.m_icon ? 1 : 0;
                    splits += k->second.m_hitAction_type == nsFragile::HITACTION_TYPE_SPLIT ? 1 : 0;
                    // Each entry is compared with every earlier one at the same x and z: the same
                    // kind at the same height counts as a repeat, anything else as stacked; a
                    // third entry on one spot would count against both earlier ones.
                    for (size_t j = 0; j < i; ++j) {
                        const nsFragile::stFragileSetData& o = set[j];
                        if (o.m_trs.x == d.m_trs.x && o.m_trs.z == d.m_trs.z) {
                            (o.m_fragile_id == d.m_fragile_id && o.m_trs.y == d.m_trs.y ? repeats : stacked) += 1;
                        }
                    }
                }
                // The racing-line group must hold at least three splitting entries.
                if (group == 0) {
                    EXPECT_GE(splits, 3) << f;
                }
                // Group 2 needs at least two markers, exactly one repeat and exactly one stacked
                // pair.
                if (group == 2) {
                    EXPECT_GE(icons, 2) << f;
                    EXPECT_EQ(repeats, 1) << f;
                    EXPECT_EQ(stacked, 1) << f;
                }
            }
        }
    }
}

namespace {

// The demo kinds' models in the draw-object cache, through the model list.
class FragileDemoModels : public graphicstest::DrawScene {
protected:
    void SetUp() override
    {
        DrawScene::SetUp();
        // Stops here if the scene's own setup failed, so nothing below runs without it.
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, m_dir.path(), &error)) << error;
        // The cache is created before the model list that loads into it; TearDown destroys them in
        // reverse.
        clDrawObjectCache::create(512);
        clFragileDrawObjectList::create(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, true);
    }
    void TearDown() override
    {
        clFragileDrawObjectList::destroy();
        clDrawObjectCache::destroy();
        DrawScene::TearDown();
    }
    static clFragileDrawObjectList& list() { return clFragileDrawObjectList::getInstance(); }
};

}  // namespace

// Every kind's standing model loads, and each broken one holds its pieces as
// part nodes at distinct rest places, with the effect node.
TEST_F(FragileDemoModels, BrokenModelsHoldTheirParts)
{
    // Kinds come from the writer's own table, so texture, shadow, part counts and height h are
    // what was written.
    for (const demodata::FragileKind& k : demodata::fragileKinds()) {
        nsFragile::stFragile r;
        clSqFragileConf::copyFragileNutTostFragile(
            (std::string("data-kelmor/fragile/nut/fragile/") + k.name + ".nut").c_str(), &r);
        ASSERT_EQ(int(r.m_fragile_name), demodata::fragileKindId(k.name)) << k.name;
        for (size_t v = 0; v < r.m_filename_list.size(); ++v) {
            // Standing variations register at 0, 1, ... and shadows at ~v, that is -1, -2, ...;
            // the loop below walks from -shadows to textures - 1 to cover both.
            list().pushModel(r.m_fragile_name, int(v), r.m_filename_list[v].c_str(), r.m_break_filename_list[v].c_str(),
                             r.m_parts_num);
        }
        for (size_t v = 0; v < r.m_filename_shadow_list.size(); ++v) {
            list().pushModel(r.m_fragile_name, ~int(v), r.m_filename_shadow_list[v].c_str(),
                             r.m_break_filename_shadow_list[v].c_str(), r.m_parts_num);
        }
        EXPECT_EQ(list().getVariationNum(r.m_fragile_name), k.textures) << k.name;
        EXPECT_EQ(list().getShadowVariationNum(r.m_fragile_name), k.shadows) << k.name;
        for (int v = -k.shadows; v < k.textures; ++v) {
            EXPECT_NE(list().getDrawObject(r.m_fragile_name, v), nullptr) << k.name << " " << v;
            clDrawObject* bk = list().getBreakDrawObject(r.m_fragile_name, v);
            // A kind without parts has no broken model.
            if (k.parts == 0) {
                EXPECT_EQ(bk, nullptr) << k.name;
                continue;
            }
            ASSERT_NE(bk, nullptr) << k.name << " " << v;
            EXPECT_GE(bk->getNodeIndex("eff_01"), 0) << k.name;
            // The part name at index parts, one past the last piece, must be absent.
            EXPECT_LT(bk->getNodeIndex(nsFragile::parts_name_list[k.parts]), 0) << k.name;
        }
        // Rest places are collected as triples; the set's size equals the part count only if no
        // two pieces share a place.
        std::set<std::vector<float>> places;
        for (int p = 0; p < k.parts; ++p) {
            // Only variation 0's broken model is checked here.
            EXPECT_GE(list().getBreakDrawObject(r.m_fragile_name, 0)->getNodeIndex(nsFragile::parts_name_list[p]), 0);
            NNS_VECTORFAST t = {0, 0, 0, 0};
            list().getBaseNodeTranslation(r.m_fragile_name, nsFragile::parts_name_list[p], &t);
            // Each piece must rest above the ground and below the kind's height h.
            EXPECT_GT(t.y, 0.0f) << k.name;
            EXPECT_LT(t.y, k.h) << k.name;
            places.insert({t.x, t.y, t.z});
        }
        EXPECT_EQ(places.size(), size_t(k.parts)) << k.name;
    }
}

// Standing models take their kind's colour.
TEST_F(FragileDemoModels, StandingModelsAreColouredPerKind)
{
    struct Case {
        const char* kind;
        int red_minus_blue;  // sign
    };
    // g_05 must come out redder than blue, s_02 bluer than red.
    for (const Case& c : {Case{"g_05", 1}, Case{"s_02", -1}}) {
        nsFragile::stFragile r;
        clSqFragileConf::copyFragileNutTostFragile(
            (std::string("data-kelmor/fragile/nut/fragile/") + c.kind + ".nut").c_str(), &r);
        // Only the standing model is registered, with no break file and no parts.
        list().pushModel(r.m_fragile_name, 0, r.m_filename_list[0].c_str(), nullptr, 0);
        clDrawObject* m = list().getDrawObject(r.m_fragile_name, 0);
        ASSERT_NE(m, nullptr);
        // Scaled down to fit the view, standing a little below the centre.
        NNS_MATRIX posture;
        nnMakeScaleMatrix(&posture, 0.2f, 0.2f, 0.2f);
        // M[13] is the Y translation in this layout, so the model drops by one.
        posture.M[13] = -1.0f;
        clear();
        list().draw(m, posture.M);
        // The centre pixel must be lit before its hue is compared.
        const std::vector<int> p = pixel(32, 32);
        EXPECT_GT(p[0] + p[1] + p[2], 0) << c.kind;
        // Unlit here, so dim: the hue tells the kinds apart.
        EXPECT_GT((p[0] - p[2]) * c.red_minus_blue, 3) << c.kind << " " << p[0] << " " << p[1] << " " << p[2];
    }
}
