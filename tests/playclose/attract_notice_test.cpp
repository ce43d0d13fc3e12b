// The warning and the rating notice in the game's own frame loop.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/device/coin.h"
#include "kelmor/menu/rating.h"
#include "kelmor/menu/warning.h"
#include "base/root_path.h"
#include "platform/amCredit.h"
#include "platform/am_sysdata.h"
#include "service/application.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

namespace {

namespace fs = std::filesystem;

class AttractNotice : public menurig::RigSuite {
protected:
    void SetUp() override
    {
        RigSuite::SetUp();
        m_marker = RootPath(WARNING_MARKER);
        fs::create_directories(fs::path(m_marker).parent_path());
        fs::remove_all(m_marker);
    }

    std::string m_marker;
};

}  // namespace

TEST_F(AttractNotice, WarningRunsThreeHundredFramesOnceThenItsMarkerKeepsItAway)
{
    emSeqId id = SEQ_ID_NOTHING;
    // The 300th frame asks for the next id; the marker is a plain file then.
    EXPECT_EQ(answerFrame(SeqWarning, &id), 300);
    EXPECT_EQ(id, SEQ_ID_EXIT);
    struct stat st;
    ASSERT_EQ(::lstat(m_marker.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_size, 0);

    const int before = s_rig->frame();
    EXPECT_EQ(SeqWarning(), SEQ_ID_EXIT);
    EXPECT_EQ(s_rig->frame(), before) << "no frame with the marker there";
}

TEST_F(AttractNotice, WarningCountsOnlyARegularFileAsItsMarkerAndLeavesNoneWhenCutShort)
{
    menurig::MenuRig& rig = *s_rig;
    // A folder in the marker's place: the warning shows and cannot make its
    // marker, says so, and the folder stays.
    fs::create_directory(m_marker);
    emSeqId id = SEQ_ID_NOTHING;
    testing::internal::CaptureStderr();
    EXPECT_EQ(answerFrame(SeqWarning, &id), 300);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(m_marker), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory(m_marker));
    fs::remove_all(m_marker);

    // A link there pointing at a file elsewhere: the file is not touched.
    const std::string target = rig.dir() + "/elsewhere";
    { std::ofstream(target) << "keep"; }
    fs::create_symlink(target, m_marker);
    testing::internal::CaptureStderr();
    EXPECT_EQ(answerFrame(SeqWarning, &id), 300);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_symlink(m_marker));
    EXPECT_EQ(fs::file_size(target), 4u);
    fs::remove_all(m_marker);

    // The test switch in frame 50: no marker.
    const int from = rig.frame();
    rig.onFrame = [&](int frame) {
        if (frame == from + 50) {
            clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TEST_MODE, false);
        }
    };
    EXPECT_EQ(SeqWarning(), SEQ_ID_TEST_MODE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_marker)));
}

// The warning's picture, once faded in: its card over the screen, its words
// (WARNING and its lines) under the card's small number.
TEST_F(AttractNotice, WarningPictureShowsItsWords)
{
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    testsupport::Picture shot;
    rig.shootAt(from + 150, &shot);
    rig.checkCards(true);
    EXPECT_EQ(SeqWarning(), SEQ_ID_EXIT);
    EXPECT_GT(rig.cardsChecked(), 0);
    ASSERT_FALSE(shot.rgb.empty());
    EXPECT_TRUE(testsupport::showsCardWithWords(shot, 0, 0, 1280, 720, demodata::spriteCardColor(2187)));
    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot, std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/warning.png",
                                              rig.dir() + "/got_warning.png", &message))
        << message;
}

TEST_F(AttractNotice, RatingRunsOneHundredFiftyFramesOrToACoinAtTwentyThreeCreditsOrLess)
{
    menurig::MenuRig& rig = *s_rig;
    emSeqId id = SEQ_ID_NOTHING;
    rig.checkCards(true);
    EXPECT_EQ(answerFrame(SeqRating, &id), 150);
    EXPECT_EQ(id, SEQ_ID_EXIT);
    EXPECT_GT(rig.cardsChecked(), 0);

    rig.key(rig.frame() + 20, XK_F2);
    const int with_coin = answerFrame(SeqRating, &id);
    EXPECT_EQ(id, SEQ_ID_EXIT);
    EXPECT_GT(with_coin, 20);
    EXPECT_LT(with_coin, 30);

    // At 24 credits a coin no longer cuts it short.
    AM_SYSDATA_CREDIT cr;
    amSysData_InitCredit(&cr);
    cr.m_Config.Players = 2;
    AM_CREDIT_DATA data{};
    for (AM_CREDIT_PLAYER& p : data.Player) {
        p.Base = 1;
        p.Credit = 24;
    }
    amCreditInit(&cr.m_Config, &data, nullptr);
    rig.key(rig.frame() + 20, XK_F2);
    EXPECT_EQ(answerFrame(SeqRating, &id), 150);
    EXPECT_GE(clCoin::getInstance().getCredit(), 24);
}
