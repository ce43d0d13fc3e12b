// The attract loop's three logos in the game's own frame loop, alone on the
// link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/coin_sprites.h"
#include "datawriter/menu_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/menu/logo.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "support/menu_rig.h"
#include "support/picture.h"
#include "support/versus_link.h"

TEST(Logo, AloneTheThreeLogosShowOneHundredFiftyAndTwiceOneHundredTwentyFrames)
{
    menurig::MenuRig rig;
    ASSERT_EQ(rig.error(), "");
    const int from = rig.frame();
    // Frames (from the first) in which each logo asked for the next id.
    std::vector<int> asked;
    bool pending = false;
    // Frames each logo's picture showed in full at a probe.
    int shown[3] = {};
    const uint32_t cards[3] = {demodata::spriteCardColor(4), demodata::spriteCardColor(2160),
                               demodata::spriteCardColor(707)};
    testsupport::Picture maker, movie, licence;
    // Every frame is probed.
    rig.drawWhole([](int) { return true; });
    rig.shootAt(from + 100, &maker);
    rig.shootAt(from + 153 + 60, &movie);
    rig.shootAt(from + 153 + 123 + 60, &licence);
    rig.checkCards(true);
    rig.onFrame = [&](int frame) {
        const bool now = clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING;
        if (now && !pending) {
            asked.push_back(frame - from);
        }
        pending = now;
        const uint32_t p = menurig::MenuRig::pixel(64, 64);
        for (int k = 0; k < 3; ++k) {
            shown[k] += menurig::MenuRig::near(p, cards[k]) ? 1 : 0;
        }
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(SeqLogo(), SEQ_ID_EXIT);
    EXPECT_GT(rig.cardsChecked(), 0);
    // The flow log says once that the logos start, not once for each.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("logo: starts"), std::string::npos) << out;
    EXPECT_EQ(out.find("logo: starts"), out.rfind("logo: starts")) << out;
    ASSERT_EQ(asked.size(), 3u);
    // A screen of n frames asks for the next id in its frame n + 1; the
    // frame loop takes two more frames to end one screen and start the next.
    EXPECT_EQ(asked[0], 151);
    EXPECT_EQ(asked[1] - asked[0], 2 + 121);
    EXPECT_EQ(asked[2] - asked[1], 2 + 121);
    // Each logo is up at least through its time less its fade-in (and the
    // middleware logo's fade-out).
    EXPECT_GE(shown[0], 150 - 30);
    EXPECT_GE(shown[1], 120 - 60);
    EXPECT_GE(shown[2], 120 - 30);

    // The maker's logo with the board ids: "MAIN BD ID" over "BASE BD ID"
    // beside the two serial ids; the logos' words above the ids and the
    // credit line's INSERT COIN.
    const struct {
        const testsupport::Picture& shot;
        const char* name;
    } logos[] = {{maker, "logo_maker.png"}, {movie, "logo_movie.png"}, {licence, "logo_licence.png"}};
    // Their pictures hold no ink where the ids (from y 580) and INSERT COIN
    // (from y 616) lie, inside the rim of the card.
    for (int id : {4, 399, 2160, 707}) {
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(1);
        const auto& size = t.m_image_list[t.m_trans_sprite[id]];
        const int w = int(size.m_use_size_x), h = int(size.m_use_size_y);
        const std::vector<uint8_t> px = demodata::spriteCardPixels(id, w, h);
        const int rim = std::max(1, std::min(w, h) / 32);
        int ink = 0;
        for (int y = 580; y < h - rim; ++y) {
            for (int x = rim; x < w - rim; ++x) {
                const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                ink += p[0] == 0 && p[1] == 0 && p[2] == 0;
            }
        }
        EXPECT_EQ(ink, 0) << "logo " << id << " (" << w << " x " << h << ") has words under the credit line";
    }
    // On the maker's logo both labels of the ids show whole, each glyph's
    // dots 3 x 2 pixels in the top 14 rows of its row (y 580 and 600), and
    // INSERT COIN under them shows with its words: neither covers the other.
    const struct {
        const char* label;
        int y;
    } rows[] = {{"MAIN BD ID", 580}, {"BASE BD ID", 600}};
    for (const auto& r : rows) {
        int dots = 0;
        for (const char* c = r.label; *c != 0; ++c) {
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) dots += demodata::menuFontDot(*c, col, row) ? 1 : 0;
            }
        }
        EXPECT_EQ(testsupport::pixelsNear(maker, 400, r.y, 560, r.y + 14, 0xFFFFFF), 6 * dots) << r.label;
    }
    EXPECT_TRUE(testsupport::showsCardWithWords(maker, int(demodata::PROMPT_X), int(demodata::PROMPT_Y),
                                                int(demodata::PROMPT_W), int(demodata::PROMPT_H),
                                                demodata::spriteCardColor(nsSpriteId::IMAGE_ID_INSERT_COIN)))
        << "INSERT COIN";
    for (const auto& l : logos) {
        std::string message;
        EXPECT_TRUE(testsupport::matchesReference(l.shot,
                                                  std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/" + l.name,
                                                  rig.dir() + "/got_" + l.name, &message))
            << message;
    }
}

namespace {

// What the linked partner of a maker's logo does.
enum PartnerSyncs { SILENT, FIRST_ONLY, BOTH };

struct LinkCase {
    const char* name;
    PartnerSyncs partner;
    int min_asked;  // frames, from the first, before the logo asks
    int max_asked;
};

}  // namespace

// With a partner on the link the maker's logo waits for it after its 150
// frames: at most 300 frames for the first flow, then at most 90 for the
// second; a partner that keeps step ends it within a few frames.
TEST(LogoLink, TheMakersLogoWaitsAtMostThreeHundredThenNinetyFramesForItsPartner)
{
    menurig::MenuRig rig(2);
    ASSERT_EQ(rig.error(), "");
    clSqAppConf::getInstance().m_network = true;
    const LinkCase cases[] = {
        {"silent partner", SILENT, 150 + 300, 150 + 300 + 10},
        {"partner stops after the first flow", FIRST_ONLY, 150 + 90, 150 + 90 + 40},
        {"partner in step", BOTH, 150, 150 + 40},
    };
    int net = 160;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        versuslink::Match match(net++, 2, 1);
        match.follow_flow = false;
        match.own().setServerId(0);
        match.peer(0)->setServerId(0);
        match.frames(35, true);
        ASSERT_EQ(match.own().getFreeMember(), 2);
        bool first_done = false;
        match.script = [&](int, clNetwork& hp) {
            if (c.partner == SILENT) {
                return;
            }
            if (!first_done || c.partner == FIRST_ONLY) {
                first_done = hp.sync(GNF_ORVALOGO, false) || first_done;
            } else {
                hp.sync(GNF_ORVALOGO_WAIT, false);
            }
        };
        const int from = rig.frame();
        int asked = 0;
        rig.onFrame = [&](int frame) {
            match.frame();
            if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
                asked = frame - from;
            }
        };
        const emSeqId id = nsMenuSeq::runScreen<clLogo>("logo", [](clLogo& l) { l.set(SEQ_ID_FLOW_TOP); });
        rig.onFrame = nullptr;
        EXPECT_EQ(id, SEQ_ID_EXIT);
        EXPECT_GT(asked, c.min_asked);
        EXPECT_LE(asked, c.max_asked);
        if (c.partner != SILENT) {
            EXPECT_TRUE(first_done) << "the partner met the first flow";
        }
    }
    clSqAppConf::getInstance().m_network = false;
}
