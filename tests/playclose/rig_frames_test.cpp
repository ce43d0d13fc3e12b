// The menu rig draws a frame whole only when the test asks for it: a pixel
// read from any other frame fails the case instead of reading a picture
// that was never drawn.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <map>

#include "datawriter/sprite_set.h"
#include "kelmor/menu/seq_error_disp.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

namespace {

using menurig::MenuRig;

class RigFrames : public menurig::RigSuite {};

// The cancelled-match message's card, 8 pixels in from its left edge as
// the error display's own test probes it.
const uint32_t kCard = demodata::spriteCardColor(934);

bool cardIn(const testsupport::Picture& hp)
{
    for (int x : {392, 136}) {
        const uint8_t* px = &hp.rgb[(size_t(624) * 1280 + size_t(x)) * 3];
        const int got[3] = {px[0], px[1], px[2]};
        if (testsupport::rgbNear(got, kCard)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(RigFrames, OnlyTheFramesAskedForAreDrawnAndAReadOfAnotherFails)
{
    MenuRig& rig = *s_rig;
    const int from = rig.frame();
    testsupport::Picture shot;
    rig.shootAt(from + 6, &shot);
    rig.drawWhole([from](int frame) { return frame == from + 8; });
    bool whole_shows = false;
    rig.onFrame = [&](int frame) {
        if (frame - from == 4) {
            MenuRig::pixel(392, 624);
            MenuRig::pixel(136, 624);
        }
        if (frame - from == 8) {
            whole_shows = MenuRig::near(MenuRig::pixel(392, 624), kCard) || MenuRig::near(MenuRig::pixel(136, 624), kCard);
        }
    };
    // Frame 4 read, once said.
    EXPECT_NONFATAL_FAILURE(SeqErrorDisp(nsSeqErrorDisp::DISP_MENU_12, SEQ_ID_CAR_SELECT, 0.5f),
                            "drawn into one pixel");
    EXPECT_TRUE(whole_shows) << "frame 8, asked for whole";
    ASSERT_EQ(shot.rgb.size(), size_t(1280 * 768 * 3)) << "frame 6 not taken";
    EXPECT_TRUE(cardIn(shot)) << "frame 6, pictured";
}
