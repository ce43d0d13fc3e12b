#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_writer.h"
#include "kernel/sound_manager.h"
#include "support/audio_capture.h"
#include "support/test_support.h"

namespace soundtest {

// Cues of the test sheet, each a tone of its own.
enum {
    CUE_TONE = 1,     // 1000 Hz, 0.5 s
    CUE_LOOP = 2,     // 500 Hz, loops
    CUE_ENGINE = 3,   // 400 Hz, loops; control 0..1000 raises it an octave
    CUE_SHORT = 4,    // 2000 Hz, 0.05 s
    CUE_MISSING = 99, // not in the sheet
};

std::string writeTestSheet(const std::string& path);
std::vector<uint8_t> testSheetBytes();

// The sound singleton on the loopback output, with the test sheet in slot 0.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    clSEManager& se() { return m_sound->getSEManager(); }
    clStreamManager& streams() { return m_sound->getStreamManager(); }
    // One game frame: the managers' update and the kit's step, then what played.
    testsupport::AudioBlock frame();
    testsupport::AudioBlock frames(int n);

    testsupport::TempDir m_dir;
    testsupport::LoopbackAudio m_audio;
    std::unique_ptr<clSoundManager> m_sound;
    std::string m_sheet;
};

}  // namespace soundtest
