// The coin display: the credit text's forms, the credit line's layout and
// digits and the prompt for coins put into the simulated I/O board, free
// play, the start lamp's blink at the board.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "jvs/jvs_rig.h"
#include "kelmor/device/coin.h"
#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/am_sysdata.h"
#include "service/application.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/versus_link.h"

namespace {

TEST(Coin, CreditTextForms)
{
    struct Case {
        const char* text;
        bool ok;
        int credit, remain, base;
    };
    // The values before each parse: 7 credits, 4 remainder, base 5.
    const Case cases[] = {
        {"3 ", true, 3, 0, 5},        // whole credits: the base keeps its value
        {"1/2", true, 0, 1, 2},       // a fraction only
        {"2 1/2", true, 2, 1, 2},     // both
        {"12 10/12", true, 12, 10, 12},
        {"", true, 0, 0, 5},          // free play
        {nullptr, true, 0, 0, 5},
        {"1/2/3/4", false, 7, 4, 5},  // more separators than the module writes
        {"2 x/2", false, 7, 4, 5},
        {"-1 ", false, 7, 4, 5},
        {"99999999999 ", false, 7, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        int credit = 7, remain = 4, base = 5;
        EXPECT_EQ(clCoin::parseCredit(c.text, &credit, &remain, &base), c.ok);
        EXPECT_EQ(credit, c.credit);
        EXPECT_EQ(remain, c.remain);
        EXPECT_EQ(base, c.base);
    }
}

class CoinDisp : public JvsRig {
protected:
    static void SetUpTestSuite()
    {
        // The animations come from the demo sprite set in a folder of the suite's own.
        l_set = new testsupport::TempDir();
        std::string error;
        ASSERT_TRUE(demodata::writeSpriteSet(l_set->path(), &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete l_set;
        l_set = nullptr;
    }
    void SetUp() override
    {
        JvsRig::SetUp();
        m_cwd = std::make_unique<testsupport::ScopedChdir>(l_set->path());
        SpriteLanguageUnlatch();
        l_error_in = false;
    }
    void TearDown() override
    {
        clCoin::destroy();
        m_cwd.reset();
        SpriteLanguageUnlatch();
        JvsRig::TearDown();
    }
    // The credit settings stored before the cabinet starts, then the board,
    // the manager and the display.
    void StartWith(int credit_rate, int max_credit, bool free_play)
    {
        amLibInit(nullptr);
        ASSERT_EQ(amEepromInit(), 0);
        amBackupInit();
        AM_SYSDATA_CREDIT cr;
        amSysData_InitCredit(&cr);
        cr.m_Config.CreditRate = static_cast<Uint8>(credit_rate);
        cr.m_Config.MaxCredit = static_cast<Uint8>(max_credit);
        cr.m_Config.Operation = free_play ? AM_CREDIT_OPERATION_FREEPLAY : AM_CREDIT_OPERATION_COIN;
        ASSERT_EQ(amBackupRecordWriteDup(&cr, amSysDataRecord_Credit), 0);
        amBackupExit();
        amEepromExit();
        amLibExit();
        ASSERT_TRUE(Start(1));
        Settle();
        // Credits of an earlier case stay in backup memory.
        ASSERT_EQ(ArcadeResetBackup(), 1);
        Settle();
        ASSERT_TRUE(clCoin::create());
    }
    void Coins(int n)
    {
        Board().insertCoin(1, n);
        Settle();
        Coin().update();
    }
    clCoin& Coin() { return clCoin::getInstance(); }
    // What a place of the credit line shows, as a global image id (1 blank).
    int Shown(int place)
    {
        const int region = Coin().getCreditAnime().getImageReplace(place);
        if (region <= 1) {
            return region;
        }
        for (int g = 2; g < 3000; ++g) {
            if (GlobalImageIdToRegionImageId(g) == region) {
                return g;
            }
        }
        return -1;
    }

    static testsupport::TempDir* l_set;
    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

testsupport::TempDir* CoinDisp::l_set = nullptr;

// Digit images 0 to 9 and the places of the credit line.
const int kDigit[10] = {1834, 1833, 1836, 1835, 1830, 1829, 1832, 1831, 1839, 1838};
// The credit line's word and the free-play mark.
const int kCreditWord = 1828, kFreePlay = 2515;
const int kRemainTens = 1834, kRemainOnes = 1833, kBaseTens = 1836, kBaseOnes = 1835, kCreditTens = 1830,
          kCreditOnes = 1829;

}  // namespace

TEST_F(CoinDisp, CoinsGiveTheLayoutDigitsAndState)
{
    struct Case {
        const char* name;
        int rate, max_credit, coins;
        int credit, remain, base, frame, state;
        int credit_ones, remain_ones, base_ones;  // -1: not checked
    };
    const Case cases[] = {
        {"3 credits at rate 1", 1, 99, 3, 3, 0, 0, 2, 2, kDigit[3], 1, 1},
        {"1/2", 2, 99, 1, 0, 1, 2, 1, 1, 1, kDigit[1], kDigit[2]},
        {"2 1/2", 2, 99, 5, 2, 1, 2, 1, 2, kDigit[2], kDigit[1], kDigit[2]},
        {"at the credit limit", 2, 9, 19, 9, 0, 0, 2, 2, kDigit[9], 1, 1},
        {"nothing at rate 2 (0/2)", 2, 99, 0, 0, 0, 2, 1, 0, 1, kDigit[0], kDigit[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.rate, c.max_credit, false);
        if (c.coins > 0) {
            Coins(c.coins);
        }
        EXPECT_EQ(Coin().getCredit(), c.credit);
        EXPECT_EQ(Coin().getRemain(), c.remain);
        EXPECT_EQ(Coin().getBase(), c.base);
        EXPECT_EQ(Coin().getDataType(), c.state);
        EXPECT_EQ(Coin().getCreditAnime().getFrame(), c.frame);
        EXPECT_EQ(Shown(kCreditOnes), c.credit_ones);
        EXPECT_EQ(Shown(kCreditTens), 1);
        EXPECT_EQ(Shown(kRemainOnes), c.remain_ones);
        EXPECT_EQ(Shown(kBaseOnes), c.base_ones);
        EXPECT_EQ(Shown(kRemainTens), 1);
        EXPECT_EQ(Shown(kBaseTens), 1);
        TearDown();
        SetUp();
    }
}

TEST_F(CoinDisp, PromptByCreditState)
{
    StartWith(2, 99, false);
    // Nothing in: insert coin, frames 600 to 699.
    EXPECT_EQ(Coin().getInsertAnime().getFrame() / 100, 6);
    EXPECT_EQ(Coin().getInsertAnime().getImageReplace(2720), GlobalImageIdToRegionImageId(2720));
    // One coin of two: the notice shows in the insert-coin place.
    Coins(1);
    EXPECT_EQ(Coin().getDataType(), 1);
    EXPECT_EQ(Coin().getInsertAnime().getImageReplace(2720), GlobalImageIdToRegionImageId(922));
    EXPECT_TRUE(Coin().isCoinChange());
    Coin().update();
    EXPECT_FALSE(Coin().isCoinChange());
    // A credit: the press-start prompt restarts at frame 200.
    Coins(1);
    EXPECT_EQ(Coin().getDataType(), 2);
    EXPECT_EQ(Coin().getPromptAnime().getFrame(), 201) << "restarted at 200 and advanced once";
}

TEST_F(CoinDisp, SpendCreditDeductsOnceAndNeverInFreePlay)
{
    StartWith(1, 99, false);
    Coins(2);
    ASSERT_EQ(Coin().getCredit(), 2);
    EXPECT_TRUE(Coin().spendCredit());
    Coin().update();
    EXPECT_EQ(Coin().getCredit(), 1);
    EXPECT_TRUE(Coin().spendCredit());
    Coin().update();
    EXPECT_EQ(Coin().getCredit(), 0);
    EXPECT_FALSE(Coin().spendCredit());
    EXPECT_FALSE(Coin().isEnoughCredit());
    TearDown();
    SetUp();

    StartWith(1, 99, true);
    Coin().update();
    EXPECT_EQ(Coin().getDataType(), 3);
    EXPECT_TRUE(Coin().isEnoughCredit());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Coin().spendCredit());
    }
    EXPECT_EQ(ArcadeContext.m_Backup.m_CreditData.Player[0].Credit, 0);
}

TEST_F(CoinDisp, StartLampBlinks29Off31OnAtTheBoardAndStaysInTheErrorStop)
{
    StartWith(1, 99, false);
    Coins(1);
    Coin().setStartLed(true);
    // Frame by frame: the lamp bit of each update, as the board gets it.
    std::string trace;
    for (int f = 0; f < 120; ++f) {
        Coin().update();
        Settle();
        trace += (Board().output(0) & 0x80) != 0 ? '1' : '0';
    }
    const std::string cycle = std::string(29, '0') + std::string(31, '1');
    EXPECT_EQ(trace, cycle + cycle);

    l_error_in = true;
    const uint8_t before = Board().output(0) & 0x80;
    for (int f = 0; f < 40; ++f) {
        Coin().update();
    }
    Settle();
    EXPECT_EQ(Board().output(0) & 0x80, before);
    l_error_in = false;
}

namespace {

testsupport::GlWindow* l_coin_window = nullptr;

// The coin display drawn in a window over the demo cards.
class CoinDraw : public CoinDisp {
protected:
    void SetUp() override
    {
        CoinDisp::SetUp();
        if (l_coin_window == nullptr) {
            l_coin_window = new testsupport::GlWindow();
        }
        if (!l_coin_window->isOpen()) {
            ASSERT_TRUE(l_coin_window->open(1280, 768)) << "needs an X display (scripts/with-display)";
        }
        ASSERT_TRUE(mmCreateTextureControler());
        ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
    }
    void TearDown() override
    {
        clCoin::destroy();
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        CoinDisp::TearDown();
    }
    testsupport::Picture Shot()
    {
        glViewport(0, 0, 1280, 768);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Coin().draw();
        glFinish();
        return testsupport::readBackBuffer(1280, 768);
    }
    // Pixels of the shot in the colour of an image's card.
    static int CardPixels(const testsupport::Picture& p, int image)
    {
        const uint32_t c = demodata::spriteCardColor(image);
        const int want[3] = {int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF};
        int n = 0;
        for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) {
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(int(p.rgb[i + k]) - want[k]) <= 8;
            n += near;
        }
        return n;
    }
};

}  // namespace

// Coins into the simulated board at two coins a credit: the credit line and
// the prompt as drawn, against stored pictures; each digit's card shows only
// where the count needs it.
TEST_F(CoinDraw, CreditLineAndPromptForCoinsInserted)
{
    struct Case {
        const char* name;
        int coins;
        std::vector<int> shown, hidden;  // card images
    };
    const Case cases[] = {
        // "0/2": the insert-coin prompt with its own image.
        {"coins_0", 0, {kDigit[0], kDigit[2], 2720, kCreditWord}, {922, kDigit[1]}},
        // "1/2": the notice in the insert-coin place.
        {"coins_1", 1, {kDigit[1], kDigit[2], 922, kCreditWord}, {2720, kDigit[0]}},
        // "2 1/2": the press-start prompt; no tens.
        {"coins_5", 5, {kDigit[1], kDigit[2], kCreditWord}, {922, 2720, kDigit[4], kDigit[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(2, 99, false);
        if (c.coins > 0) {
            Coins(c.coins);
        }
        Coin().setDispFlag(true, true);
        Coin().update();
        const testsupport::Picture shot = Shot();
        for (int image : c.shown) EXPECT_GT(CardPixels(shot, image), 100) << image;
        for (int image : c.hidden) EXPECT_EQ(CardPixels(shot, image), 0) << image;
        const std::string name = std::string("coin_") + c.name + ".png";
        std::string message;
        EXPECT_TRUE(testsupport::matchesReference(
            shot, std::string(KELMOR_SOURCE_DIR) + "/tests/devices/reference/" + name,
            std::string(KELMOR_BINARY_DIR) + "/got_" + name, &message))
            << message;
        TearDown();
        SetUp();
    }
}

// Free play: the free-play mark alone in the credit line's place, no count.
TEST_F(CoinDraw, FreePlayShowsItsMarkInPlaceOfTheCount)
{
    StartWith(1, 99, true);
    Coin().setDispFlag(true, true);
    Coin().update();
    ASSERT_EQ(Coin().getDataType(), 3);
    const testsupport::Picture shot = Shot();
    EXPECT_GT(CardPixels(shot, kFreePlay), 100);
    for (int image : {kCreditWord, 2514, kDigit[0], kDigit[1]}) EXPECT_EQ(CardPixels(shot, image), 0) << image;
}

// Linked cabinets in this cabinet's group choose the advertisement's
// images; one alone shows none.
TEST_F(CoinDisp, AdvertisementByLinkedCabinets)
{
    struct Case {
        int cabinets;
        bool shown;
        int a, b;
    };
    const Case cases[] = {{1, false, 1028, 856}, {2, true, 1028, 856}, {3, true, 1027, 855}, {4, true, 1029, 857}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cabinets << " cabinets");
        std::unique_ptr<versuslink::Match> match;
        if (c.cabinets > 1) {
            match = std::make_unique<versuslink::Match>(90 + c.cabinets, c.cabinets, 0);
            ASSERT_TRUE(match->form());
            // Until each member's application info has come.
            int known = 0;
            for (int f = 0; f < 300 && known < c.cabinets; ++f) {
                match->frame(true);
                known = 0;
                for (int m = 0; m < c.cabinets; ++m) {
                    int region, version, server, machines, color, difficulty;
                    bool winner;
                    known += match->own().getApplicationInfo(m, &region, &version, &server, &machines, &color,
                                                             &difficulty, &winner);
                }
            }
            ASSERT_EQ(known, c.cabinets);
        }
        StartWith(1, 99, false);
        clCoin::setDispAdFlag(true);
        Coin().update();
        EXPECT_EQ(Coin().isAdMini(), c.shown);
        for (bool small : {false, true}) {
            EXPECT_EQ(Coin().getAdAnime(small).getImageReplace(1029), GlobalImageIdToRegionImageId(c.a));
            EXPECT_EQ(Coin().getAdAnime(small).getImageReplace(857), GlobalImageIdToRegionImageId(c.b));
        }
        clCoin::setDispAdFlag(false);
        Coin().update();
        EXPECT_FALSE(Coin().isAdMini()) << "not while the advertisement is not allowed";
        TearDown();
        match.reset();
        SetUp();
    }
}
