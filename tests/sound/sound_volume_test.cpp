#include <memory>

#include "datawriter/demo_tree.h"
#include "kernel/sound_volume.h"
#include "support/test_support.h"

namespace {

// A folder of volume scripts as the working directory.
class SoundVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cwd.reset(new testsupport::ScopedChdir(m_dir.path()));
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
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.volume, v.getSEVolume(c.sheet, c.cue)) << c.sheet << "/" << c.cue;
        EXPECT_EQ(c.frame, v.getSEFrame(c.sheet, c.cue)) << c.sheet << "/" << c.cue;
    }
    EXPECT_FLOAT_EQ(0.6f, v.getBGMVolume(18));
    EXPECT_FLOAT_EQ(0.4f, v.getBGMVolume(5));
    EXPECT_FLOAT_EQ(0.0f, v.getBGMVolume(6));
    EXPECT_FLOAT_EQ(0.0f, v.getVoiceVolume(0));
}

TEST_F(SoundVolumeTest, MissingFunctionFileStoresWhatTheGlobalsHold)
{
    std::remove((m_dir / CueVolumeFuncFile).c_str());
    write(l_CueVolumeFile[0], "cue_data <- [[4, 0.5, 10]]; CUE_DATA_NUM <- 2;\n");
    testing::internal::CaptureStderr();
    const clSoundVolume v;
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(0.0f, v.getSEVolume(0, 0));
    EXPECT_EQ(0, v.getSEFrame(0, 0));
    EXPECT_EQ(-1, v.getSEFrame(0, 4));
}

}  // namespace
