/*
 * Checks clSoundVolume's per-sheet cue tables and its BGM table, and the master volume array from
 * loadVolumeConfMaster, all read from scripts in a temp folder made the working directory. The
 * fixture writes the two function scripts that copy one data row into globals. Each test adds the
 * data scripts it needs, loads them with stderr captured, and compares the results with a case
 * table. The master test also checks what is printed, and that re-reading an unchanged file prints
 * nothing.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/sound_volume.h"
#include "support/test_support.h"

namespace {

// A folder of volume scripts as the working directory.
class SoundVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts are written, and later opened, by relative name, so the folder must be
        // current before the first write; TearDown leaves it before the temp folder itself goes.
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
        // getCueVolume(i) copies the three columns of row i into CUE_ID, VOLUME and FRAME, and
        // getStreamVolume(i) copies its two into STREAM_ID and VOLUME; the tables are filled
        // through these globals.
        write(CueVolumeFuncFile,
              "function getCueVolume(i) { CUE_ID <- cue_data[i][0]; VOLUME <- cue_data[i][1]; "
              "FRAME <- cue_data[i][2]; }\n");
        write(StreamVolumeFuncFile,
              "function getStreamVolume(i) { STREAM_ID <- stream_data[i][0]; VOLUME <- stream_data[i][1]; }\n");
    }
    void TearDown() override { m_cwd.reset(); }
    void write(const std::string& rel, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / rel, text, &error)) << error;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

TEST_F(SoundVolumeTest, TablesFromTheScripts)
{
    // Sheet 0 lists cue 1 twice, sheet 3 reuses cue 1, sheet 2 does not parse and sheet 1 has no
    // file, so each way a lookup can fail is met in one load.
    write(l_CueVolumeFile[0], "cue_data <- [[1, 0.5, 10], [7, 0.25, 20], [1, 0.75, 30]]; CUE_DATA_NUM <- 3;\n");
    write(l_CueVolumeFile[3], "cue_data <- [[1, 0.9, 5]]; CUE_DATA_NUM <- 1;\n");
    write(l_CueVolumeFile[2], "this is not a script (\n");
    write(StreamVolumeBgmFile, "stream_data <- [[18, 0.6], [5, 0.4]]; STREAM_DATA_NUM <- 2;\n");
    // No voice file, no stage sheet file.
    testing::internal::CaptureStderr();
    const clSoundVolume v;
    testing::internal::GetCapturedStderr();

    struct Case {
        int sheet, cue;
        float volume;
        int frame;
    } cases[] = {
        {0, 1, 0.75f, 30},   // the later entry of a repeated cue wins
        {0, 7, 0.25f, 20},
        {3, 1, 0.9f, 5},     // the same cue number, another sheet
        {3, 56, 0.0f, -1},   // absent: silent
        {1, 1, 0.0f, -1},    // missing file
        {2, 0, 0.0f, -1},    // broken file
        {9, 1, 0.0f, -1},
    };
    // Sheet 9 lies past every file written; like an absent cue, it is expected to read as volume 0
    // and frame -1.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.volume, v.getSEVolume(c.sheet, c.cue)) << c.sheet << "/" << c.cue;
        EXPECT_EQ(c.frame, v.getSEFrame(c.sheet, c.cue)) << c.sheet << "/" << c.cue;
    }
    // BGM volumes are found by stream id, not by row: 18 is row 0 and 5 is row 1, while id 6, and
    // any voice lookup with no voice file, give 0.
    EXPECT_FLOAT_EQ(0.6f, v.getBGMVolume(18));
    EXPECT_FLOAT_EQ(0.4f, v.getBGMVolume(5));
    EXPECT_FLOAT_EQ(0.0f, v.getBGMVolume(6));
    EXPECT_FLOAT_EQ(0.0f, v.getVoiceVolume(0));
}

TEST_F(SoundVolumeTest, MissingFunctionFileStoresWhatTheGlobalsHold)
{
    // With getCueVolume gone, nothing copies a row into the globals, yet CUE_DATA_NUM still claims
    // 2 entries; the test expects cue 0 at volume 0 and frame 0 to be stored, while cue 4 from the
    // data is never found (-1).
    std::remove((m_dir / CueVolumeFuncFile).c_str());
    write(l_CueVolumeFile[0], "cue_data <- [[4, 0.5, 10]]; CUE_DATA_NUM <- 2;\n");
    testing::internal::CaptureStderr();
    const clSoundVolume v;
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(0.0f, v.getSEVolume(0, 0));
    EXPECT_EQ(0, v.getSEFrame(0, 0));
    EXPECT_EQ(-1, v.getSEFrame(0, 4));
}

// The race and every screen read their master volumes through one loader:
// only a script that runs can lower them.
TEST_F(SoundVolumeTest, MasterVolumeScriptMissingBrokenOrOutOfRange)
{
    // The want entries follow the key order MASTER_VOLUME_SE, MASTER_VOLUME_STREAM,
    // VOLUME_PLAYER_CAR, VOLUME_OTHER_CAR, VOLUME_GRD_ATTRIBUTE, VOLUME_AMBIENT, VOLUME_ONE_SHOT,
    // VOLUME_BGM, VOLUME_VOICE. A missing, unreadable or keyless file leaves every volume at 1.
    // Otherwise an absent or non-number key gives 0, and an out-of-range value is clamped: 1.5
    // gives 1, and -2 gives 0.
    const std::string conf = VolumeConfMasterFile;
    struct Case {
        const char* what;
        const char* script;  // null: no file
        float want[VOLUME_CONF_NUM];
        std::vector<std::string> said;
    } cases[] = {
        {"no file", nullptr, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {}},
        // One line: ours, with the script engine's, which names the line.
        {"a typo on line 2", "MASTER_VOLUME_SE <- 0.5\nVOLUME_BGM <- * 0.5\n", {1, 1, 1, 1, 1, 1, 1, 1, 1},
         {conf + ": unreadable (" + conf + ":2"}},
        {"keys missing or out of range",
         "MASTER_VOLUME_SE <- 0.5\nMASTER_VOLUME_STREAM <- 1.5\nVOLUME_AMBIENT <- 0.25\nVOLUME_BGM <- -2.0\n",
         {0.5f, 1, 0, 0, 0, 0.25f, 0, 0, 0},
         {conf + ": MASTER_VOLUME_STREAM 1.5 is outside 0..1; 1 is used", conf + ": VOLUME_BGM -2 is outside",
          conf + ": VOLUME_PLAYER_CAR, VOLUME_OTHER_CAR, VOLUME_GRD_ATTRIBUTE, VOLUME_ONE_SHOT, VOLUME_VOICE are "
                 "missing or not a number; 0 is used"}},
        // A script that sets none of the keys would silence the cabinet.
        {"empty", "", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {conf + ": sets none of the volume keys; every volume at 1.0"}},
        {"only comments", "// volumes\n/* none yet */\n", {1, 1, 1, 1, 1, 1, 1, 1, 1},
         {conf + ": sets none"}},
        {"every key misspelled", "MASTER_VOLUME_SFX <- 0.5\nVOLUME_MUSIC <- 0.5\n", {1, 1, 1, 1, 1, 1, 1, 1, 1},
         {conf + ": sets none"}},
        {"no key a number", "MASTER_VOLUME_SE <- \"loud\"\nVOLUME_BGM <- null\n", {1, 1, 1, 1, 1, 1, 1, 1, 1},
         {conf + ": sets none"}},
        // One key misspelled and one of the wrong type among the others.
        {"one misspelled, one a string",
         "MASTER_VOLUME_SE <- 0.9\nMASTER_VOLUME_STREAM <- 0.8\nVOLUME_PLAYER_CAR <- 0.7\n"
         "VOLUME_OTHER_CAR <- 0.6\nVOLUME_GRD_ATTRIBUTES <- 0.5\nVOLUME_AMBIENT <- 0.4\n"
         "VOLUME_ONE_SHOT <- 0.3\nVOLUME_BGM <- \"0.2\"\nVOLUME_VOICE <- 1\n",
         {0.9f, 0.8f, 0.7f, 0.6f, 0, 0.4f, 0.3f, 0, 1},
         {conf + ": VOLUME_GRD_ATTRIBUTE, VOLUME_BGM are missing or not a number; 0 is used"}},
        {"one missing", "MASTER_VOLUME_SE <- 1\nMASTER_VOLUME_STREAM <- 1\nVOLUME_PLAYER_CAR <- 1\n"
         "VOLUME_OTHER_CAR <- 1\nVOLUME_GRD_ATTRIBUTE <- 1\nVOLUME_AMBIENT <- 1\nVOLUME_ONE_SHOT <- 1\n"
         "VOLUME_BGM <- 1\n",
         {1, 1, 1, 1, 1, 1, 1, 1, 0},
         {conf + ": VOLUME_VOICE is missing or not a number; 0 is used"}},
    };
    for (const Case& c : cases) {
        // Removed first so that no case sees the previous case's file; the no-file case depends on
        // this.
        std::remove((m_dir / conf).c_str());
        if (c.script != nullptr) write(conf, c.script);
        float v[VOLUME_CONF_NUM];
        testing::internal::CaptureStderr();
        loadVolumeConfMaster(v);
        const std::string err = testing::internal::GetCapturedStderr();
        for (int i = 0; i < VOLUME_CONF_NUM; ++i) EXPECT_EQ(c.want[i], v[i]) << c.what << ", volume " << i;
        for (const std::string& s : c.said) EXPECT_NE(err.find(s), std::string::npos) << c.what << ": " << err;
        if (c.said.empty()) {
            EXPECT_EQ(err, "") << c.what;
        } else if (c.said.size() == 1) {
            EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
        }
        // The next screen reads the same file: the same volumes, said no more.
        float again[VOLUME_CONF_NUM];
        testing::internal::CaptureStderr();
        loadVolumeConfMaster(again);
        const std::string more = testing::internal::GetCapturedStderr();
        for (int i = 0; i < VOLUME_CONF_NUM; ++i) EXPECT_EQ(c.want[i], again[i]) << c.what << ", volume " << i;
        EXPECT_EQ(more, "") << c.what;
    }
    // Mended wrongly: the new version of the file is said, once.
    write(conf, "MASTER_VOLUME_SE <- 0.5\n\nVOLUME_BGM <- * 0.5\n");
    for (int read = 0; read < 3; ++read) {
        float v[VOLUME_CONF_NUM];
        testing::internal::CaptureStderr();
        loadVolumeConfMaster(v);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(conf + ": unreadable (" + conf + ":3"), read == 0 ? 0u : std::string::npos) << err;
    }
    // A folder where the script belongs is no script either.
    std::remove((m_dir / conf).c_str());
    // A directory at the script's path counts as unreadable: it is reported, and every volume
    // stays at 1.
    std::filesystem::create_directory(m_dir / conf);
    float v[VOLUME_CONF_NUM];
    testing::internal::CaptureStderr();
    loadVolumeConfMaster(v);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(conf + ": unreadable"), std::string::npos);
    for (float x : v) EXPECT_EQ(x, 1.0f);
}

}  // namespace
