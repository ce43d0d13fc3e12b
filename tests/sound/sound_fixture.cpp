/*
 * Encodes four synthetic tones as mono 48 kHz ADX cues, packs them into a cue sheet and writes it
 * into the fixture's temp folder. SetUp makes a sound manager with a 4 MiB heap and loads that
 * sheet into slot 0. frame() runs one update of the SE manager and one step of the kit before it
 * reads the loopback output.
 */
#include "sound_fixture.h"

#include "datawriter/demo_tree.h"
#include "standin/audio/adx.h"

namespace soundtest {

std::vector<uint8_t> testSheetBytes()
{
    using namespace demodata;
    std::string error;
    auto cue = [&](int number, std::vector<float> wave, bool loop) {
        SoundCue c;
        c.number = number;
        c.loop = loop;
        EXPECT_TRUE(encodeAdx(wave, 1, 48000, &c.adx, &error)) << error;
        return c;
    };
    std::vector<SoundCue> cues;
    cues.push_back(cue(CUE_TONE, toneWave(1000, 0.5, 48000), false));
    cues.push_back(cue(CUE_LOOP, toneWave(500, 0.1, 48000), true));
    SoundCue engine = cue(CUE_ENGINE, toneWave(400, 0.1, 48000), true);
    engine.curve = {{0, 0, 1.0f}, {1000, 1200, 1.0f}};
    cues.push_back(engine);
    cues.push_back(cue(CUE_SHORT, toneWave(2000, 0.05, 48000), false));
    return cueSheetBytes(cues);
}

std::string writeTestSheet(const std::string& path)
{
    std::string error;
    EXPECT_TRUE(demodata::writeFile(path, testSheetBytes(), &error)) << error;
    return path;
}

void SoundTest::SetUp()
{
    m_sheet = writeTestSheet(m_dir / "test.csb");
    m_sound.reset(new clSoundManager(4L * 1024 * 1024));
    ASSERT_TRUE(m_sound->b_init);
    ASSERT_TRUE(se().loadCueSheet(m_sheet.c_str(), 0));
}

void SoundTest::TearDown()
{
    m_sound.reset();
}

testsupport::AudioBlock SoundTest::frame()
{
    se().update();
    ADXM_ExecMain();
    return m_audio.render();
}

testsupport::AudioBlock SoundTest::frames(int n)
{
    testsupport::AudioBlock all;
    for (int i = 0; i < n; ++i) {
        // Blocks are appended in frame order, so frames(n) is n frames of audio back to back.
        all += frame();
    }
    return all;
}

}  // namespace soundtest
