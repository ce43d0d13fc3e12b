#pragma once

// One menu rig for a whole GoogleTest suite: the window and the frame's GL
// state are made once, and each case starts with no frame callback, its
// frames drawn into one pixel and every frame's cards checked (checkCards).
#include <gtest/gtest.h>

#include "service/application.h"
#include "base/seqs.h"
#include "support/menu_rig.h"

namespace menurig {

class RigSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_rig = new MenuRig(); }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(s_rig->error(), "");
        s_rig->onFrame = nullptr;
        s_rig->forgetFrames();
        s_rig->checkCards(true);
    }
    void TearDown() override
    {
        s_rig->onFrame = nullptr;
        s_rig->forgetFrames();
        s_rig->checkCards(false);
    }

    // Runs hseq; the frame, counted from its first, in which the sequencer was
    // asked for the next id (0 when never).
    template <class F>
    static int answerFrame(F&& hseq, emSeqId* hid)
    {
        MenuRig& rig = *s_rig;
        const int from = rig.frame();
        int asked = 0;
        rig.onFrame = [&](int frame) {
            if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
                asked = frame - from;
            }
        };
        *hid = hseq();
        rig.onFrame = nullptr;
        return asked;
    }

    static inline MenuRig* s_rig = nullptr;
};

}  // namespace menurig
