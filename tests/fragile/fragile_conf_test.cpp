/*
 * Tests that kind scripts, the shared definition and data-function scripts, and the layout scripts
 * are read into records, checking typing, clamping, refusals and the messages printed. Each test
 * gets a fresh temporary folder: SetUp writes the common scripts there and only then makes it the
 * working folder, so the reader finds every data path relative to it. read() rewrites the kind
 * file before each conversion, so several reads in one test never mix texts. TearDown restores the
 * working folder first and then destroys the game-state singleton that some tests create.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/fragile/fragile_conf.h"
#include "kelmor/race/game_io.h"
#include "support/test_support.h"

namespace {

// None of these paths is passed to the reader except KIND; the definition and data-function
// scripts are expected at exactly these relative paths.
const char* const CONF_DEF = "data-kelmor/fragile/nut/fragile_conf_def.nut";
const char* const DATA_FUNC = "data-kelmor/fragile/nut/fragile_data_func.nut";
const char* const KIND = "data-kelmor/fragile/nut/fragile/g_01.nut";

// Hand-written scripts in the shape the kind files take: the kind file sets
// keys and model lists, the shared function file answers from them.
const char* const DEF_TEXT = "HIT_SPLIT <- 1\n";
// The functions ignore stage and answer from MODELS, BK_MODELS and SHADOWS; FILE_NAME_BK is set
// only while i is within BK_MODELS, which lets a later index inherit an earlier value, and shadows
// always get an empty break name.
const char* const FUNC_TEXT =
    "function getTextureVariationNum(stage) { TEXTURE_VARIATION_NUM <- MODELS.len(); }\n"
    "function getModelFileNameTexVariation(stage, i) {\n"
    "  FILE_NAME <- MODELS[i];\n"
    "  if (i < BK_MODELS.len()) FILE_NAME_BK <- BK_MODELS[i];\n"
    "}\n"
    "function getShadowTextureVariationNum(stage) { SHADOW_TEXTURE_VARIATION_NUM <- SHADOWS.len(); }\n"
    "function getShadowModelFileNameTexVariation(stage, i) { FILE_NAME <- SHADOWS[i]; FILE_NAME_BK <- \"\"; }\n";

// A working folder holding the common scripts and one kind file.
class FragileConf : public ::testing::Test {
protected:
    // m_dir / rel is an absolute path, so this works both before and after the chdir; an ASSERT
    // here only ends this helper, not the calling test.
    void write(const std::string& rel, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / rel, text, &error)) << error;
    }
    void SetUp() override
    {
        write(CONF_DEF, DEF_TEXT);
        write(DATA_FUNC, FUNC_TEXT);
        // Must come after the writes above: the reader resolves every data path against the
        // working folder.
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
    }
    void TearDown() override
    {
        m_cwd.reset();
        clGameIo::destroy();
    }
    // A fresh record each call, so nothing from an earlier read can leak into the result.
    nsFragile::stFragile read(const std::string& kind_text)
    {
        write(KIND, kind_text);
        nsFragile::stFragile rec;
        clSqFragileConf::copyFragileNutTostFragile(KIND, &rec);
        return rec;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

// Two models but only one break model and one shadow, so the lists' lengths differ and the reuse
// of an unassigned FILE_NAME_BK shows.
const std::string MODELS =
    "MODELS <- [\"data-kelmor/fragile/model/g_01_a.lno\", \"data-kelmor/fragile/model/g_01_b.lno\"]\n"
    "BK_MODELS <- [\"data-kelmor/fragile/model/g_01_a_bk.lno\"]\n"
    "SHADOWS <- [\"data-kelmor/fragile/model/g_01_s.lno\"]\n";

}  // namespace

TEST_F(FragileConf, ReadsEveryKeyByItsType)
{
    nsFragile::stFragile r = read(MODELS +
                                  "PROGRAM_NAME <- 1\n"
                                  "SCORE_POINT <- 3.9\nHANDLE_ACTION <- -3.9\nSLOWDOWN <- 1\n"
                                  "DRIVER_CHANGE <- 1\nHIT_ACTION_TYPE <- HIT_SPLIT\nBREAK_BORDER <- 20\n"
                                  "MASS <- 2.5\nROT_POWER <- 4\nBK_PARTS_NUM <- 5\nSOUND <- 3\n"
                                  "EFFECT_TYPE <- 72\nCOLLISION_TYPE <- 1\nSPHERE_RADIUS <- 6.5\n"
                                  "BOX_VEC1Y <- 12\nBOX_VEC3Z <- \"x\"\nBOOST_POINT <- 0.25\n");
    EXPECT_EQ(r.m_fragile_name, nsFragile::FRAGILE_ID_G01);
    // A float in an integer key is cut toward zero: 3.9 gives 3 and HANDLE_ACTION -3.9 gives -3.
    EXPECT_EQ(r.m_score_point, 3);
    EXPECT_EQ(r.m_hitAction_handle, -3);
    EXPECT_EQ(r.m_slowdown, 1.0f);
    // DRIVER_CHANGE 1 is an integer, not a boolean, so it reads as false; the read at the end
    // shows true does set it.
    EXPECT_FALSE(r.m_is_driver_change);
    EXPECT_EQ(r.m_hitAction_type, nsFragile::HITACTION_TYPE_SPLIT);
    // BREAK_BORDER is stored squared: 20 becomes 400.
    EXPECT_EQ(r.m_low_speed_border_sq, 400.0f);
    EXPECT_EQ(r.m_mass, 2.5f);
    EXPECT_EQ(r.m_parts_num, 5);
    EXPECT_EQ(r.m_sound, nsRaceSound::FGL_SOUND_PYLON);
    EXPECT_EQ(r.m_effect_type, 72);
    // COLLISION_TYPE 1 selects the sphere shape, and SPHERE_RADIUS fills its radius.
    EXPECT_EQ(r.m_collision_type, nsFragile::COLLISION_TYPE_SPHERE);
    EXPECT_EQ(r.m_coll_sphere.r, 6.5f);
    EXPECT_EQ(r.m_coll_box.v[0].y, 12.0f);
    EXPECT_EQ(r.m_coll_box.v[2].z, 0.0f);  // a string where a number belongs
    EXPECT_EQ(r.m_boost_point, 0.25f);
    EXPECT_EQ(r.m_hit_force, 0.0f);  // missing

    // Models per variation; "FILE_NAME_BK" left unassigned for index 1
    // repeats index 0's, as the script machine keeps the slot.
    ASSERT_EQ(r.m_filename_list.size(), 2u);
    EXPECT_EQ(r.m_filename_list[1], "data-kelmor/fragile/model/g_01_b.lno");
    // The break list is as long as the model list (2), not BK_MODELS (1); index 1 repeats index
    // 0's name.
    ASSERT_EQ(r.m_break_filename_list.size(), 2u);
    EXPECT_EQ(r.m_break_filename_list[1], "data-kelmor/fragile/model/g_01_a_bk.lno");
    ASSERT_EQ(r.m_filename_shadow_list.size(), 1u);
    EXPECT_EQ(r.m_filename_shadow_list[0], "data-kelmor/fragile/model/g_01_s.lno");
    // The shadow function sets FILE_NAME_BK to an empty string, so each shadow break entry is
    // empty.
    EXPECT_EQ(r.m_break_filename_shadow_list[0], "");

    r = read(MODELS + "DRIVER_CHANGE <- true\n");
    EXPECT_TRUE(r.m_is_driver_change);
}

TEST_F(FragileConf, StageComesFromTheGameState)
{
    ASSERT_TRUE(clGameIo::create());
    // The stage set here reaches the script functions as the number 2, which the expected file
    // names below show.
    clGameIo::getInstance().setStageId(nsKelmorGameDef::STAGE_ID_ICE_SNOW);
    // The functions answer with the stage they were asked for.
    write(DATA_FUNC,
          "function getTextureVariationNum(stage) { TEXTURE_VARIATION_NUM <- 1; }\n"
          "function getModelFileNameTexVariation(stage, i) { FILE_NAME <- \"data-kelmor/m\" + stage + \".lno\"; }\n"
          "function getShadowTextureVariationNum(stage) { SHADOW_TEXTURE_VARIATION_NUM <- stage; }\n"
          "function getShadowModelFileNameTexVariation(stage, i) { FILE_NAME <- \"data-kelmor/s\" + stage + \".lno\"; }\n");
    // An empty kind file still yields lists: one model because TEXTURE_VARIATION_NUM is 1, and two
    // shadows because the shadow count is the stage number 2.
    nsFragile::stFragile r = read("");
    ASSERT_EQ(r.m_filename_list.size(), 1u);
    EXPECT_EQ(r.m_filename_list[0], "data-kelmor/m2.lno");
    ASSERT_EQ(r.m_filename_shadow_list.size(), 2u);
    EXPECT_EQ(r.m_filename_shadow_list[1], "data-kelmor/s2.lno");
}

// A missing kind file gives a zero record; a record read again over an
// earlier one keeps nothing of it.
TEST_F(FragileConf, MissingFileGivesZeroRecord)
{
    // A record filled with values first, so the zeroing by the failed read below is visible.
    nsFragile::stFragile r = read(MODELS + "PROGRAM_NAME <- 7\nSCORE_POINT <- 9\nBREAK_BORDER <- 3\n");
    ASSERT_EQ(r.m_filename_list.size(), 2u);
    testing::internal::CaptureStderr();
    clSqFragileConf::copyFragileNutTostFragile("data-kelmor/fragile/nut/fragile/g_99.nut", &r);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.m_fragile_name, nsFragile::FRAGILE_ID_NONE);
    EXPECT_EQ(r.m_score_point, 0);
    EXPECT_EQ(r.m_low_speed_border_sq, 0.0f);
    // A zero record still reports the box collision type, with all box vectors zero.
    EXPECT_EQ(r.m_collision_type, nsFragile::COLLISION_TYPE_BOX);
    EXPECT_EQ(r.m_coll_box.v[0].x, 0.0f);
    EXPECT_TRUE(r.m_filename_list.empty());
    EXPECT_TRUE(r.m_break_filename_shadow_list.empty());

    // Without the system and car-list scripts: no ground drop, no car kinds.
    testing::internal::CaptureStderr();
    // These readers report their script's name on stderr when it is absent; the message is checked
    // for fragile_system_conf.nut.
    EXPECT_FALSE(nsFragile::readSystemOffsetY());
    EXPECT_TRUE(nsFragile::readCarFragileList().empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fragile_system_conf.nut"), std::string::npos);
}

// Values the program cannot use are held or refused with a message naming
// the file; the rest of the record stays as written.
TEST_F(FragileConf, OutOfRangeValuesAreHeld)
{
    // parts, sound and variations are the expected m_parts_num, sound value and model-list length;
    // said must appear in the printed message.
    struct Case {
        std::string text;
        int parts;
        int sound;
        size_t variations;
        const char* said;
        const char* func;  // a data function file of its own
    };
    // Valid mass and rotation power, so each case that uses ok tests only the key it names.
    const std::string ok = "MASS <- 1.0\nROT_POWER <- 2.0\n";
    // BK_PARTS_NUM is clamped to 0..60; SOUND outside -1..29 becomes -1; mass 0, rotation power 0
    // or mass 1e39 (infinity as a float) leave no parts; TEXTURE_VARIATION_NUM below 0 gives no
    // models and 2000000000 is capped at 256.
    const Case cases[] = {
        {ok + "BK_PARTS_NUM <- 61\nSOUND <- 29\n", 60, 29, 2, "BK_PARTS_NUM 61", nullptr},
        {ok + "BK_PARTS_NUM <- -1\nSOUND <- -1\n", 0, -1, 2, "BK_PARTS_NUM -1", nullptr},
        {ok + "BK_PARTS_NUM <- 4\nSOUND <- 30\n", 4, -1, 2, "SOUND 30", nullptr},
        {ok + "BK_PARTS_NUM <- 4\nSOUND <- -2\n", 4, -1, 2, "SOUND -2", nullptr},
        {"BK_PARTS_NUM <- 4\nMASS <- 0.0\nROT_POWER <- 2.0\n", 0, 0, 2, "MASS 0", nullptr},
        {"BK_PARTS_NUM <- 4\nMASS <- 1.0\nROT_POWER <- 0\n", 0, 0, 2, "ROT_POWER 0", nullptr},
        {"BK_PARTS_NUM <- 4\nMASS <- 1e39\nROT_POWER <- 1.0\n", 0, 0, 2, "MASS inf", nullptr},
        {ok + "BK_PARTS_NUM <- 4\n", 4, 0, 0, "TEXTURE_VARIATION_NUM -5",
         "function getTextureVariationNum(s) { TEXTURE_VARIATION_NUM <- -5; }\n"},
        {ok + "BK_PARTS_NUM <- 4\n", 4, 0, 256, "TEXTURE_VARIATION_NUM 2000000000",
         "function getTextureVariationNum(s) { TEXTURE_VARIATION_NUM <- 2000000000; }\n"
         "function getModelFileNameTexVariation(s, i) { FILE_NAME <- \"data-kelmor/a.lno\"; }\n"},
    };
    for (const Case& c : cases) {
        // Rewritten every case so a case's own function file cannot carry over into the next.
        write(DATA_FUNC, c.func != nullptr ? c.func : FUNC_TEXT);
        testing::internal::CaptureStderr();
        nsFragile::stFragile r = read(MODELS + c.text);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.m_parts_num, c.parts) << c.text;
        EXPECT_EQ(int(r.m_sound), c.sound) << c.text;
        EXPECT_EQ(r.m_filename_list.size(), c.variations) << c.text;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Every message names the kind file it came from.
        EXPECT_NE(said.find("g_01.nut"), std::string::npos) << said;
    }
}

// A boost, slowdown, score, hit force or spread that is not a number or
// beyond its range refuses the kind, naming the file and the key.
TEST_F(FragileConf, NumbersOutOfRangeRefuseTheKind)
{
    // All in range; each case's lines follow these, so its assignment of a key replaces the one
    // here.
    const std::string good =
        "BOOST_POINT <- 0.25\nSLOWDOWN <- 0.5\nSCORE_POINT <- 300\nHIT_FORCE <- 0.8\nHIT_FORCE2 <- 0.9\n"
        "HIT_FORCE3 <- 0.6\nHIT_DISPERSION_X <- 25.0\nHIT_DISPERSION_Y <- 40.0\nHIT_DISPERSION_Y3_OFFSET <- 15.0\n";
    // A key of null means the kind must be accepted with no refusal.
    struct Case {
        const char* line;
        const char* key;  // null: accepted
    } cases[] = {
        {"", nullptr},
        {"BOOST_POINT <- 1\nSLOWDOWN <- 0\nSCORE_POINT <- 0\n", nullptr},
        {"HIT_FORCE <- -0.5\nHIT_DISPERSION_X <- -30.0\n", nullptr},
        {"BOOST_POINT <- 0.0 / 0.0\n", "BOOST_POINT"},
        {"BOOST_POINT <- -0.1\n", "BOOST_POINT"},
        {"BOOST_POINT <- 1e30\n", "BOOST_POINT"},
        {"SLOWDOWN <- -5\n", "SLOWDOWN"},
        {"SLOWDOWN <- 1e39\n", "SLOWDOWN"},
        {"SLOWDOWN <- 0.0 / 0.0\n", "SLOWDOWN"},
        {"SCORE_POINT <- 1e30\n", "SCORE_POINT"},
        {"SCORE_POINT <- -1\n", "SCORE_POINT"},
        {"HIT_FORCE <- 1e30\n", "HIT_FORCE"},
        {"HIT_FORCE2 <- -1e39\n", "HIT_FORCE2"},
        {"HIT_FORCE3 <- 0.0 / 0.0\n", "HIT_FORCE3"},
        {"HIT_DISPERSION_X <- 1e30\n", "HIT_DISPERSION_X"},
        {"HIT_DISPERSION_Y2 <- 0.0 / 0.0\n", "HIT_DISPERSION_Y2"},
        {"HIT_DISPERSION_Y3_OFFSET <- -1e39\n", "HIT_DISPERSION_Y3_OFFSET"},
    };
    for (const Case& c : cases) {
        write(KIND, MODELS + good + c.line);
        nsFragile::stFragile r;
        testing::internal::CaptureStderr();
        const bool accepted = clSqFragileConf::copyFragileNutTostFragile(KIND, &r);
        const std::string said = testing::internal::GetCapturedStderr();
        // The reader's return value alone tells acceptance from refusal.
        EXPECT_EQ(accepted, c.key == nullptr) << c.line << said;
        if (c.key != nullptr) {
            // The trailing space keeps HIT_FORCE from matching a message about HIT_FORCE2.
            EXPECT_NE(said.find(std::string(c.key) + " "), std::string::npos) << said;
            EXPECT_NE(said.find("g_01.nut"), std::string::npos) << said;
        }
    }
}

TEST_F(FragileConf, ModelPathsOutsideTheDataTreeAreRefused)
{
    struct Case {
        const char* path;
        bool kept;
    };
    // Kept paths start with data-kelmor/ or data-global/; absolute paths, a ".." segment, no data
    // prefix and a prefix not ending at a slash are refused, while ".." inside a file name is
    // kept.
    const Case cases[] = {
        {"data-kelmor/fragile/model/a.lno", true},
        {"data-global/a.lno", true},
        {"/etc/passwd", false},
        {"data-kelmor/../../secret.lno", false},
        {"data-kelmor/fragile/..", false},
        {"model/a.lno", false},
        {"data-kelmorx/a.lno", false},
        {"data-kelmor/a..b.lno", true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        nsFragile::stFragile r = read(std::string("MODELS <- [\"") + c.path + "\"]\nBK_MODELS <- [\"" + c.path +
                                      "\"]\nSHADOWS <- [\"" + c.path + "\"]\n");
        const std::string said = testing::internal::GetCapturedStderr();
        // A refused path still takes its slot as an empty name, so the lists keep their length of
        // 1.
        ASSERT_EQ(r.m_filename_list.size(), 1u);
        const std::string want = c.kept ? c.path : "";
        EXPECT_EQ(r.m_filename_list[0], want) << c.path;
        EXPECT_EQ(r.m_break_filename_list[0], want) << c.path;
        EXPECT_EQ(r.m_filename_shadow_list[0], want) << c.path;
        EXPECT_EQ(said.find("refused") != std::string::npos, !c.kept) << said;
    }
}

TEST_F(FragileConf, KindTablesPerStage)
{
    // The stage-00 table is a separate, shared table whose first entry is g_01.
    EXPECT_STREQ(nsFragile::l_st00_grd_fragile_file[0], "data-kelmor/fragile/nut/fragile/g_01.nut");
    struct Case {
        int stage;
        const char* grd_first;
        const char* fly_last;
        int grd_num;
    };
    // grd_num counts ground entries up to the null end; stage 7 answers with the same tables as
    // stage 0.
    const Case cases[] = {
        {0, "data-kelmor/fragile/nut/fragile/c_03.nut", "data-kelmor/fragile/nut/fragile/c_52.nut", 10},
        {1, "data-kelmor/fragile/nut/fragile/j_01.nut", "data-kelmor/fragile/nut/fragile/j_52.nut", 3},
        {2, "data-kelmor/fragile/nut/fragile/s_01.nut", "data-kelmor/fragile/nut/fragile/s_54.nut", 11},
        {3, "data-kelmor/fragile/nut/fragile/f_02.nut", "data-kelmor/fragile/nut/fragile/f_53.nut", 4},
        {7, "data-kelmor/fragile/nut/fragile/c_03.nut", "data-kelmor/fragile/nut/fragile/c_52.nut", 10},
    };
    for (const Case& c : cases) {
        const char* const* grd = nullptr;
        const char* const* fly = nullptr;
        nsFragile::getStageFragileFiles(c.stage, &grd, &fly);
        EXPECT_STREQ(grd[0], c.grd_first);
        int n = 0;
        while (grd[n] != nullptr) {
            ++n;
        }
        EXPECT_EQ(n, c.grd_num) << c.stage;
        int m = 0;
        // Stops on the last entry before the null end, which is then compared with fly_last.
        while (fly[m + 1] != nullptr) {
            ++m;
        }
        EXPECT_STREQ(fly[m], c.fly_last);
    }
}

// Layout scripts: the group's file drawn with rand(), entries in order,
// groups without files and entries that are not finite refused.
TEST_F(FragileConf, LayoutGroupsAndEntries)
{
    // Two layout files for modes 0 and 1, none for mode 2; mode 1 names an absolute path outside
    // the data tree.
    write("data-kelmor/fragile/nut/stage_layout_func.nut",
          "function getFileNum(stage, mode) { RET_NUM <- mode == 2 ? 0 : 2; }\n"
          "function getStageSetFile(stage, mode, i) {\n"
          "  RET_FILE_PATH <- mode == 1 ? \"/tmp/evil.nut\" : \"data-kelmor/fragile/nut/stage/st\" + stage + \"_\" + i"
          " + \".nut\"; }\n");
    // Each entry maps to id, x, z and icon, with y fixed at 5, rotation y at 90 and unit scale.
    write("data-kelmor/fragile/nut/getFragileSetting.nut",
          "function getSettingData(i) { local e = SET[i]; FRAGILE_ID <- e[0]; POS_X <- e[1]; POS_Y <- 5;"
          " POS_Z <- e[2]; ROT_Y <- 90; SCL_X <- 1; SCL_Y <- 1; SCL_Z <- 1; ICON <- e[3]; SHADOW <- false; }\n");
    for (int i = 0; i < 2; ++i) {
        // Both candidate files hold the same entries, so either draw reads the same set; entry 1
        // has x 1e39, infinite as a float, and entry 2 an integer icon.
        write("data-kelmor/fragile/nut/stage/st3_" + std::to_string(i) + ".nut",
              "SET_DATA_NUM <- 3\nSET <- [[401, 10, 20, true], [402, 1e39, 0, false], [403, -4, 8.5, 1]]\n");
    }
    std::string path;
    // Reseeding to 1 before the read makes the reader's draw equal expect, the first rand() modulo
    // the two files.
    std::srand(1);
    const int expect = std::rand() % 2;
    std::srand(1);
    ASSERT_TRUE(nsFragile::readStageSetFile(3, 0, &path));
    EXPECT_EQ(path, "data-kelmor/fragile/nut/stage/st3_" + std::to_string(expect) + ".nut");

    testing::internal::CaptureStderr();
    std::vector<nsFragile::stFragileSetData> set = nsFragile::readSetData(path);
    std::string said = testing::internal::GetCapturedStderr();
    // Three entries written, the non-finite entry 1 refused and reported, two kept.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_NE(said.find("entry 1"), std::string::npos) << said;
    EXPECT_EQ(set[0].m_fragile_id, nsFragile::FRAGILE_ID_F01);
    EXPECT_EQ(set[0].m_trs.x, 10.0f);
    EXPECT_EQ(set[0].m_trs.z, 20.0f);
    EXPECT_EQ(set[0].m_rot.y, 90.0f);
    EXPECT_TRUE(set[0].m_icon);
    // set[1] is the third written entry, id 403.
    EXPECT_EQ(set[1].m_fragile_id, nsFragile::FRAGILE_ID_F03);
    EXPECT_FALSE(set[1].m_icon);  // an integer is not a boolean

    for (int mode : {1, 2}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(nsFragile::readStageSetFile(3, mode, &path));
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(mode == 1 ? "refused" : "no layout file"), std::string::npos) << said;
        // A failed read leaves the output path empty.
        EXPECT_TRUE(path.empty());
    }
}
