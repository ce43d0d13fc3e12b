// The game-over screen in the game's own frame loop: the belt picture, the
// end of the play in the bookkeeping and the state it leaves.
#include <gtest/gtest.h>

#include <cstdlib>

#include "datawriter/close_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/bookkeeping.h"
#include "kelmor/coin.h"
#include "kelmor/kelmor_device-sheet.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/race/game_io.h"
#include "service/application.h"
#include "kernel/graphics.h"
#include "support/menu_rig.h"

namespace {

// A seat that reports the given belts fastened.
class BeltSeat : public clKelmorSheetDevice {
public:
    explicit BeltSeat(emKelmorSheetSeatBeltBit hbits) : clKelmorSheetDevice(KSGS_GAME_END, true), m_bits(hbits) {}
    emKelmorSheetSeatBeltBit getReceiveSeatBeltBit() override { return m_bits; }
    static void install(emKelmorSheetSeatBeltBit hbits) { sm_instance = new BeltSeat(hbits); }

private:
    emKelmorSheetSeatBeltBit m_bits;
};

class GameOver : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_rig = new menurig::MenuRig(); }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_rig->error(), ""); }
    void TearDown() override
    {
        s_rig->onFrame = nullptr;
        clKelmorSheetDevice::destroy();
    }

    static inline menurig::MenuRig* s_rig = nullptr;
};

}  // namespace

TEST_F(GameOver, TheBeltPictureStaysWhileABeltInUseIsFastened)
{
    menurig::MenuRig& rig = *s_rig;
    struct Case {
        int play_member;
        int main_player;
        bool navigator;
        emKelmorSheetSeatBeltBit belts;
        bool shown;
    };
    const Case cases[] = {
        {1, 0, false, KSSB_LEFT, true},   {1, 0, false, KSSB_RIGHT, false}, {1, 1, false, KSSB_RIGHT, true},
        {1, 1, false, KSSB_LEFT, false},  {2, 0, false, KSSB_RIGHT, true},  {1, 0, true, KSSB_RIGHT, true},
        {1, 0, false, KSSB_BIT_NOP, false},
    };
    const int probe_x = int(demodata::CLOSE_BELT_X) + 256;
    const int probe_y = int(demodata::CLOSE_BELT_Y) + 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.play_member << " main " << c.main_player << " navi "
                                        << c.navigator << " belts " << c.belts);
        clGameIo& io = clGameIo::getInstance();
        io.begin();
        io.setPlayMember(c.play_member);
        io.setMainPlayer(c.main_player);
        io.setNavigator(c.navigator);
        BeltSeat::install(c.belts);
        clBookkeeping::getInstance().startPlay(false);
        clCoin::getInstance().setCostType(2);
        // The game over draws over what the frame holds; the screen before
        // it has the frame cleared.
        clGraphics::getInstance().setClearBufferFlag(true);
        int frames = 0;
        int belt_frames = 0;
        rig.onFrame = [&](int) {
            ++frames;

            if (menurig::MenuRig::near(menurig::MenuRig::pixel(probe_x, probe_y), demodata::spriteCardColor(524))) {
                ++belt_frames;
            }
        };
        EXPECT_EQ(SeqGameOver(), SEQ_ID_EXIT);
        EXPECT_GT(frames, 0);
        EXPECT_EQ(belt_frames > 0, c.shown) << belt_frames << " of " << frames;
        EXPECT_FALSE(clBookkeeping::getInstance().isPlay()) << "the play is ended";
        EXPECT_EQ(io.getPlayMember(), 1) << "the game state is reset";
        EXPECT_EQ(clCoin::getInstance().getNeedCredit(), clCoin::getInstance().getCostNeed(0));
        clKelmorSheetDevice::destroy();
    }
}

TEST_F(GameOver, WithoutTheLinkTheGoodbyeEndsInItsFirstFrame)
{
    menurig::MenuRig& rig = *s_rig;
    const int from = rig.frame();
    int asked = 0;
    rig.onFrame = [&](int frame) {
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = frame - from;
        }
    };
    EXPECT_EQ(SeqDisconnectNetwork(), SEQ_ID_EXIT);
    EXPECT_EQ(asked, 1);
}
