// Stored pictures of the after-race board, the name entry and the
// bookkeeping viewer, each run in the game's own frame loop by a screen of
// the test's own, as the race's fiber and draw callback run them.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "carcore/grdcoll.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/seq_name_entry.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"
#include "kernel/debug_font.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "service/application.h"
#include "service/bookkeeping_viewer.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"
#include "support/test_paths.h"

using namespace nsKelmorGameDef;

namespace {

// A screen of the test's own: hstep once a frame on its fiber until it is
// true, hdraw in the frame's draw callback.
class PictureScreen : public clFiber {
public:
    struct Draw : clGraphics::clCallback {
        std::function<void()> f;
        void draw() override
        {
            if (f) f();
        }
    };
    ~PictureScreen() override
    {
        if (clGraphics::getInstance().getCallback() == &m_draw) clGraphics::getInstance().setCallback(nullptr);
    }
    void* run(void*) override
    {
        while (!m_step()) yield();
        nsMenuSeq::requestSeq(SEQ_ID_EXIT);
        kill();
        return nullptr;
    }

    std::function<bool()> m_step;
    Draw m_draw;
};

void runPictureScreen(std::function<bool()> hstep, std::function<void()> hdraw)
{
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    ASSERT_NE(slot, nullptr);
    PictureScreen* s = slot->place<PictureScreen>();
    s->m_step = std::move(hstep);
    s->m_draw.f = std::move(hdraw);
    clGraphics::getInstance().setCallback(&s->m_draw);
    slot->start<PictureScreen>(nullptr);
    app.runPre();
    app.run();
    app.runPost();
    app.getSequencer()->clearSeq();
}

class RankingPictures : public menurig::RigSuite {
protected:
    void TearDown() override
    {
        clRaceService::destroy();
        clDriveLoadNodeList::destroy();
        RigSuite::TearDown();
    }

    // The frames counted from the screen's first that are pictured, and
    // the keys tapped (frame, key, frames held).
    struct Shots {
        std::map<int, std::string> at;
        std::vector<std::tuple<int, KeySym, int>> keys;
    };
    // Runs the screen until its last picture; every pictured frame matches
    // its stored picture and shows more than the cleared screen.
    static std::map<std::string, testsupport::Picture> picture(const Shots& hshots, std::function<bool()> hstep,
                                                               std::function<void()> hdraw)
    {
        const int first = s_rig->frame() + 1;
        const int last = hshots.at.rbegin()->first;
        for (const auto& [n, key, held] : hshots.keys) s_rig->key(first + n - 1, key, held);
        std::map<std::string, testsupport::Picture> got;
        for (const auto& [n, name] : hshots.at) s_rig->shootAt(first + n - 1, &got[name]);
        int steps = 0;
        runPictureScreen([&]() { return hstep() || ++steps >= last; }, std::move(hdraw));
        s_rig->forgetFrames();
        for (const auto& [name, shot] : got) {
            if (shot.rgb.empty()) {
                ADD_FAILURE() << "the screen ended before its picture " << name;
                continue;
            }
            int lit = 0;
            for (size_t i = 0; i < shot.rgb.size(); i += 3) lit += shot.rgb[i] + shot.rgb[i + 1] + shot.rgb[i + 2] > 60;
            EXPECT_GT(lit, 1280 * 768 / 100) << name << ": hardly anything drawn";
            std::string message;
            EXPECT_TRUE(testsupport::matchesReference(
                shot, std::string(KELMOR_SOURCE_DIR) + "/tests/rankings/reference/" + name + ".png",
                s_rig->dir() + "/got_" + name + ".png", &message))
                << message;
        }
        return got;
    }

    // A race of hmode in progress with hmembers on the car: what the entry
    // reads its members from.
    static void raceOf(emGameMode hmode, int hmembers)
    {
        clGameIo& io = clGameIo::getInstance();
        io.setGameMode(hmode);
        io.setStageId(STAGE_ID_GRAND_CANYON);
        io.setPlayMember(hmembers);
        io.setTwoPlayerSubMode(hmembers == 2 ? SUBMODE_2P_UNISON_MODE : SUBMODE_2P_NO);
        clBookkeeping::getInstance().startPlay(false);
        clDriveLoadNodeList::destroy();
        clGroundColl::setGround(clGameIo::getStageParam(STAGE_ID_GRAND_CANYON)->m_grd_header, nullptr);
        ASSERT_TRUE(clRaceService::create(true));
    }
};

// The after-race board over the race's place (here the cleared screen): at
// place 2 once the roll-in has ended, at place 18 flashing.
TEST_F(RankingPictures, AfterRaceBoard)
{
    for (int i = 0; i < stRankingMemory::RANK_MAX; ++i) {
        clTimeAttackParam p;
        p.m_str = i % 2 ? "RUTH" : "KAI ";
        p.m_race_time = 83456 + 1000 * i;
        p.m_car_id = i % 6;
        p.m_motion_stop = i % 3 == 0;
        clTimeAttackGrade::getInstance().setGradeParam(p, STAGE_ID_GRAND_CANYON, i);
    }
    struct Case {
        int place;
        int frame;
    } cases[] = {{2, 140}, {18, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        clRankManager b(STAGE_ID_GRAND_CANYON, true);
        b.setStageId(STAGE_ID_GRAND_CANYON);
        b.setGameMode(GAME_MODE_TIMEATTACK);
        b.setRankType(true);
        b.setRankEntry(c.place - 1, 0, true);
        Shots s;
        s.at[c.frame] = "after_race_place_" + std::to_string(c.place);
        picture(
            s, [&]() { return b.run(); }, [&]() { b.draw(); });
    }
}

// Whether the dial cell of the box at (hx, hy) drawn at scale hs shows the
// glyph of hrows (5 x 7 dots, bit 4 the leftmost): the demo font's 64 x 72
// cells hold dots of 8 pixels from (12, 8), and a cell is drawn from the
// box's position less (32, 36.5). Lit dots near hink, the others dark.
bool dialShows(const testsupport::Picture& hp, const uint8_t (&hrows)[7], float hx, float hy, float hs, int hink)
{
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int x = int(hx - 32.0f + hs * float(16 + 8 * c));
            const int y = int(hy - 36.5f + hs * float(12 + 8 * r));
            const uint8_t* p = &hp.rgb[(size_t(y) * size_t(hp.w) + size_t(x)) * 3];
            const bool lit = (hrows[r] >> (4 - c)) & 1;
            for (int k = 0; k < 3; ++k) {
                if (lit ? std::abs(p[k] - hink) > 16 : p[k] > 60) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The name entry of one and of two members: opening, typing (A, then B),
// complete (four letters) and closing.
TEST_F(RankingPictures, NameEntry)
{
    const uint8_t glyph_a[7] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
    const uint8_t glyph_b[7] = {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E};
    const uint8_t glyph_end[7] = {0, 0, 0, 0, 0, 0, 0x1F};
    for (int members : {1, 2}) {
        SCOPED_TRACE(members);
        raceOf(members == 1 ? GAME_MODE_TIMEATTACK : GAME_MODE_SINGLE, members);
        const std::string tag = "entry_" + std::to_string(members) + "_";
        Shots s;
        s.at = {{70, tag + "opening"}, {140, tag + "typing"}, {190, tag + "complete"}, {250, tag + "closing"}};
        // Up enters the letter under the dial, Right turns it one step; the
        // start switch held 60 frames decides.
        s.keys = {{100, XK_Up, 3},  {115, XK_Right, 3}, {130, XK_Up, 3},
                  {160, XK_Up, 3},  {175, XK_Up, 3},    {200, XK_space, 70}};
        clNameEntry e(0);
        e.setRank(members == 1 ? 2 : 14);
        const auto shots = picture(
            s, [&]() { return e.run(); }, [&]() { e.draw(); });
        clRaceService::destroy();
        // In the opening every dial rests on A, its selected cell (cell 3 of
        // the demo dial's boxes, 64 apart from x + 32 at y 624) whole and
        // white, the end mark before it and B after it in grey at 0.75.
        ASSERT_TRUE(shots.count(tag + "opening"));
        const testsupport::Picture& opening = shots.at(tag + "opening");
        for (int d = 0; d < members; ++d) {
            SCOPED_TRACE(d);
            const float x = (d == 0 ? 96.0f : 704.0f) + 32.0f;
            EXPECT_TRUE(dialShows(opening, glyph_a, x + 3 * 64.0f, 624.0f, 1.0f, 254));
            EXPECT_TRUE(dialShows(opening, glyph_end, x + 2 * 64.0f, 624.0f, 0.75f, 191));
            EXPECT_TRUE(dialShows(opening, glyph_b, x + 4 * 64.0f, 624.0f, 0.75f, 191));
        }
    }
}

// The viewer over a seeded image, drawn as the debug text of id 2.
TEST_F(RankingPictures, BookkeepingViewer)
{
    stBookkeeping& b = clBackup::getInstance().getBookkeeping();
    const stBookkeeping saved = b;
    b.m_stage[0].m_mode[0].m_play_count = 12345;
    b.m_stage[1].m_mode[1].m_play_count = 7;
    b.m_stage[1].m_mode[1].m_continue_count = 2;
    b.m_teamwork.m_average_teamwork = 100.5f;
    b.m_teamwork.m_percent_hist[3] = 70000;
    b.m_stage[0].m_num_landing[0] = 5;
    b.m_stage[0].m_num_landing_count[0][0] = 2;
    b.m_stage[0].m_num_landing_count[0][4] = 1;
    b.m_play_average_count[0] = 3;
    clBookKeepingViewer::initBKViewer();
    clDebugFont& font = clDebugFont::getInstance();
    const int id = font.getId();
    font.setId(2);
    int frames = 0;
    Shots s;
    s.at[3] = "bookkeeping_viewer";
    picture(
        s,
        [&]() {
            clBookKeepingViewer::getInstance()->calc();
            return ++frames > 3;
        },
        [&]() { clBookKeepingViewer::getInstance()->draw(); });
    font.setId(id);
    clBookKeepingViewer::destroyBKViewer();
    b = saved;
}

}  // namespace
