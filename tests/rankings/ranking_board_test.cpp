// The ranking boards' rows and the board over the demo sprite set: what a
// row shows of its ranking row, how the lists roll, and when a board ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "datawriter/sound_data.h"
#include "kelmor/race/race_service.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "rankings/rank_fixture.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "support/audio_capture.h"

using namespace nsKelmorGameDef;
using namespace nsSpriteId;

namespace {

const int kDigit[10] = {1569, 1570, 1039, 121, 1577, 1579, 2081, 1583, 1547, 2071};
const int kTimePlace[6] = {1569, 1570, 1039, 121, 1577, 1579};
const int kPlaceDigit[10] = {1852, 1851, 254, 1849, 1848, 1847, 1846, 1845, 1856, 1855};

class Rankings : public ranktest::RankSuite {
protected:
    // The digit a slot shows: 0 to 9, -2 hidden, -1 anything else.
    static int digitAt(const clSpriteAnime& a, int hslot, const int (&hdigits)[10] = kDigit)
    {
        const int r = a.getImageReplace(hslot);
        if (r == region(IMAGE_ID_HIDE)) return -2;
        for (int d = 0; d < 10; ++d) {
            if (r == region(hdigits[d])) return d;
        }
        return -1;
    }
    static void setTime(emStageId hstage, int hrank, const clTimeAttackParam& hp)
    {
        clTimeAttackGrade::getInstance().setGradeParam(hp, hstage, hrank);
    }
    static void setTeam(emStageId hstage, int hrank, const clTeamWorkParam& hp)
    {
        clTeamWorkGrade::getInstance().setGradeParam(hp, hstage, hrank);
    }
    static clSpriteManager& sprites() { return *clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0); }
};

TEST_F(Rankings, TimeRowShowsItsTimeAsSixDigits)
{
    struct Case {
        int rank;
        int ms;
        int digits[6];
    } cases[] = {
        {0, 83456, {1, 2, 3, 4, 5, 6}},   {9, 83456, {1, 2, 3, 4, 5, 6}},   {3, 600000, {9, 5, 9, 9, 9, 9}},
        {1, 599999, {9, 5, 9, 9, 9, 9}},  {19, -5, {0, 0, 0, 0, 0, 0}},      {2, 60000, {1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        clTimeAttackParam p;
        p.m_race_time = c.ms;
        setTime(STAGE_ID_ICE_SNOW, c.rank, p);
        clTimeAttack_Rank row(STAGE_ID_ICE_SNOW, c.rank, false);
        row.run();
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(digitAt(row.row().single(), kTimePlace[k]), c.digits[k]) << "place " << k;
        }
    }
}

TEST_F(Rankings, TeamRowHidesLeadingZerosAndShowsNoNegativeValue)
{
    struct Case {
        int value;
        int hundreds, tens, units;  // -2 hidden
    } cases[] = {{7, -2, -2, 7}, {45, -2, 4, 5}, {100, 1, 0, 0}, {1234, 2, 3, 4}, {-5, -2, -2, 0}};
    for (int rank : {1, 12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(rank) + ": " + std::to_string(c.value));
            clTeamWorkParam p;
            p.m_team_work = c.value;
            setTeam(STAGE_ID_GRAND_CANYON, rank, p);
            clTeamWork_Rank row(STAGE_ID_GRAND_CANYON, rank, true);
            row.run();
            const clSpriteAnime& a = row.row().single();
            EXPECT_EQ(digitAt(a, 1570), c.hundreds);
            EXPECT_EQ(digitAt(a, 1039), c.tens);
            EXPECT_EQ(digitAt(a, 121), c.units);
        }
    }
}

// Place digits, motion-stop mark, car and stage plate, with values from a
// damaged row: a car outside the player cars and a stage outside the four.
TEST_F(Rankings, RowsShowPlaceMarkCarAndPlate)
{
    struct Case {
        emStageId stage;
        int rank;
        bool motion_stop;
        int car;
        int mark_slot, mark_shown;  // shown 0: the animation's own image
        int car_slot, car_shown;    // 1: hidden
        int plate;                  // 1: hidden
    } cases[] = {
        {STAGE_ID_ICE_SNOW, 0, true, 2, 488, 0, 1481, 902, 336},
        {STAGE_ID_GRAND_CANYON, 1, false, 5, 488, 7, 1481, 1387, 1024},
        {STAGE_ID_FACTORY, 3, false, 0, 2418, 1227, 2189, 2189, 439},
        {STAGE_ID_JUNGLE_MOUNTAIN, 9, true, 300, 2418, 0, 2189, 1, 227},
        // No list of stage 7: the row reads the default row (car 0).
        {emStageId(7), 12, false, 4, 2418, 1227, 2189, 2189, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        clTimeAttackParam p;
        p.m_motion_stop = c.motion_stop;
        p.m_car_id = c.car;
        if (c.stage >= 0 && c.stage < 4) setTime(c.stage, c.rank, p);
        clTimeAttack_Rank row(c.stage, c.rank, false);
        row.run();
        const clSpriteAnime& a = row.row().single();
        EXPECT_EQ(a.getImageReplace(c.mark_slot), c.mark_shown == 0 ? 0 : region(c.mark_shown));
        EXPECT_EQ(a.getImageReplace(c.car_slot), region(c.car_shown));
        EXPECT_EQ(row.row().back().getImageReplace(439), region(c.plate));
        if (c.rank >= 3) {
            const int place = c.rank + 1;
            EXPECT_EQ(digitAt(a, 1852, kPlaceDigit), place / 10);
            EXPECT_EQ(digitAt(a, 1856, kPlaceDigit), place % 10);
        }
    }
    // The team row's car table and the back animation's two team images.
    clTeamWorkParam t;
    t.m_car_id = 3;
    setTeam(STAGE_ID_GRAND_CANYON, 0, t);
    clTeamWork_Rank team(STAGE_ID_GRAND_CANYON, 0, false);
    team.run();
    EXPECT_EQ(team.row().single().getImageReplace(1018), region(2256));
    EXPECT_EQ(team.row().back().getImageReplace(99), region(1321));
    EXPECT_EQ(team.row().back().getImageReplace(21), region(1797));
}

// The attract roll: 4 pixels a step from step 60 to 435; place 20 leaves at
// step 70 at y 698, place 1 comes in at step 420 at y 138 and ends at 198.
TEST_F(Rankings, AttractRollBringsPlacesOneToFiveIntoView)
{
    struct Case {
        int rank;
        float start_y;
        int event_step;  // the step whose range changes
        int event_frame;  // first frame of the range it plays
        float event_y;
        float end_y;
    } cases[] = {
        {19, 654.0f, 70, 261, 698.0f, 2158.0f},
        {0, -1306.0f, 420, 0, 138.0f, 198.0f},
        {2, -1066.0f, 370, 0, 178.0f, 438.0f},
        {7, -546.0f, 370, 261, 698.0f, 958.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        clTimeAttack_Rank row(STAGE_ID_GRAND_CANYON, c.rank, false);
        EXPECT_FLOAT_EQ(row.row().getPosY(), c.start_y);
        for (int step = 1; step <= 480; ++step) {
            row.run();
            const clRankRow::stState s = row.row().state();
            if (step == c.event_step) {
                EXPECT_FLOAT_EQ(s.pos_y, c.event_y);
                EXPECT_EQ(s.single_frame, c.event_frame) << "the new range starts";
            }
        }
        EXPECT_FLOAT_EQ(row.row().getPosY(), c.end_y);
    }
}

// After a race at place 10 the list rolls 786 pixels in 130 steps, braking
// from row counter 420; the entered row flashes from its appear.
TEST_F(Rankings, AfterRaceRollStopsWithTheEnteredRowInView)
{
    clTimeAttack_Rank row(STAGE_ID_GRAND_CANYON, 9, true);
    row.setMyRank(9);
    row.entry(true);
    const float y0 = row.row().getPosY();
    int brake_wait = -1;
    int flash_step = -1;
    for (int step = 1; step <= 300; ++step) {
        row.run();
        const clRankRow::stState s = row.row().state();
        if (brake_wait < 0 && s.reg_y > 0.0f) brake_wait = s.wait;
        if (flash_step < 0 && s.single_anm == ANM_FLOOP) flash_step = step;
        if (step == 130) {
            EXPECT_FLOAT_EQ(s.pos_y - y0, 786.0f);
        }
    }
    EXPECT_EQ(brake_wait, 420);
    EXPECT_FLOAT_EQ(row.row().getPosY(), 440.0f);
    // m_create 135 counts down by three to -3 in step 45.
    EXPECT_EQ(flash_step, 45);
}

// Place 18: no roll, no row appears or leaves, the entered row flashes from
// the first step and again at row counter 450.
TEST_F(Rankings, AfterRaceAtPlace18NothingRollsAndTheRowFlashes)
{
    std::vector<std::unique_ptr<clTimeAttack_Rank>> rows;
    for (int r = 0; r < 20; ++r) {
        rows.push_back(std::make_unique<clTimeAttack_Rank>(STAGE_ID_GRAND_CANYON, r, true));
        rows.back()->setMyRank(17);
    }
    rows[17]->entry(true);
    std::vector<int> flash_starts;
    clRankRow::stState prev = rows[17]->row().state();
    for (int step = 1; step <= 300; ++step) {
        for (auto& row : rows) row->run();
        for (int r = 0; r < 20; ++r) {
            const clRankRow::stState s = rows[size_t(r)]->row().state();
            EXPECT_FLOAT_EQ(s.pos_y, r < 3 ? -1306.0f + 120.0f * float(r) : -946.0f + 100.0f * float(r - 3));
            if (r == 17) {
                // Three frames a step round the loop of 100 to 159; a start breaks the pattern.
                const int natural = prev.single_frame + 3 > 159 ? prev.single_frame + 3 - 60 : prev.single_frame + 3;
                if (s.single_anm == ANM_FLOOP && (prev.single_anm != ANM_FLOOP || s.single_frame != natural)) {
                    flash_starts.push_back(step);
                }
                prev = s;
            } else {
                ASSERT_NE(s.single_anm, ANM_FLOOP) << "row " << r << " step " << step;
                ASSERT_LT(s.single_frame, 30) << "row " << r << " played its appear or disappear";
            }
        }
    }
    EXPECT_EQ(flash_starts, (std::vector<int>{1, 30}));
}

// skipFrame(n) leaves a row as n steps would, for either row and places of
// every kind of movement.
TEST_F(Rankings, SkipFrameEqualsThatManySteps)
{
    for (int entered : {0, 9, 17}) {
        for (int n : {0, 1, 129, 300}) {
            for (int r : {0, 5, 16, 19}) {
                SCOPED_TRACE(std::to_string(entered) + " " + std::to_string(n) + " " + std::to_string(r));
                clTimeAttack_Rank a(STAGE_ID_GRAND_CANYON, r, true), b(STAGE_ID_GRAND_CANYON, r, true);
                clTeamWork_Rank c(STAGE_ID_GRAND_CANYON, r, true), d(STAGE_ID_GRAND_CANYON, r, true);
                for (auto* row : {&a, &b}) {
                    row->setMyRank(entered);
                    row->entry(r == entered);
                }
                for (auto* row : {&c, &d}) {
                    row->setMyRank(entered);
                    row->entry(r == entered);
                }
                a.skipFrame(n);
                c.skipFrame(n);
                for (int i = 0; i < n; ++i) {
                    b.run();
                    d.run();
                }
                EXPECT_TRUE(a.row().state() == b.row().state());
                EXPECT_TRUE(c.row().state() == d.row().state());
            }
        }
    }
}

// A name's glyphs: one quad per character on its anchor, 8 pixels lower on
// the team board's first three places; a stored byte outside the font is a
// space.
TEST_F(Rankings, NameGlyphsSitOnTheirAnchors)
{
    struct Case {
        bool team;
        int rank;
        float drop;
        int font;
        float cell_w, cell_h, sheet_h;
    } cases[] = {
        {false, 1, 0.0f, IMAGE_ID_SEL_RANK_NAME_L, 64, 88, 1024},
        {true, 1, 8.0f, IMAGE_ID_SEL_RANK_NAME_L, 64, 88, 1024},
        {false, 6, 0.0f, IMAGE_ID_SEL_RANK_NAME_S, 52, 60, 512},
        {true, 6, 0.0f, IMAGE_ID_SEL_RANK_NAME_S, 52, 60, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.team) + " " + std::to_string(c.rank));
        clTimeAttackParam p;
        p.m_str = std::string("Z\x7F") + "A";
        setTime(STAGE_ID_GRAND_CANYON, c.rank, p);
        clTeamWorkParam t;
        t.m_str = p.m_str;
        t.m_str_2 = "Q";
        setTeam(STAGE_ID_GRAND_CANYON, c.rank, t);
        clTimeAttack_Rank ta(STAGE_ID_GRAND_CANYON, c.rank, true);
        clTeamWork_Rank tw(STAGE_ID_GRAND_CANYON, c.rank, true);
        // Into its appear range, so its anchors are placed.
        for (int i = 0; i < 40; ++i) {
            ta.run();
            tw.run();
        }
        clSpriteManager& sm = sprites();
        sm.begin();
        const int before = sm.getPacketCount();
        c.team ? tw.draw() : ta.draw();
        const int count = sm.getPacketCount();
        const int glyphs = c.team ? 4 : 3;
        ASSERT_GE(count - before, glyphs);
        const clRankRow& row = c.team ? tw.row() : ta.row();
        const char expect[4] = {'Z', ' ', 'A', 'Q'};
        const int box_of[4] = {0, 1, 2, 4};
        for (int g = 0; g < glyphs; ++g) {
            const clSpriteManager::clPacket_& k = sm.getPacket(count - glyphs + g);
            EXPECT_EQ(k.m_file_id, region(c.font));
            const int cell = expect[g] - 0x20;
            EXPECT_FLOAT_EQ(k.m_uv[0].x, float(cell % 16) * c.cell_w / 1024.0f) << g;
            EXPECT_FLOAT_EQ(k.m_uv[0].y, float(cell / 16) * c.cell_h / c.sheet_h) << g;
            const clSpriteAnimeDummyBox& box = row.dummy(box_of[g]);
            EXPECT_FLOAT_EQ(k.m_vertex.m_p[0].x, box.getPosX()) << g;
            EXPECT_FLOAT_EQ(k.m_vertex.m_p[0].y, box.getPosY() + c.drop) << g;
        }
        sm.end();
    }
}

class RankBoard : public Rankings {
protected:
    void SetUp() override
    {
        Rankings::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        if (::access("data-global/sound/voice/klrv_100.adx", R_OK) != 0) {
            ASSERT_TRUE(demodata::writeSoundData(".", &error)) << error;
        }
        clSoundManager::create(clSoundManager::HEAP_SIZE);
        clSoundManager::getInstance().getStreamManager().createStreamObj(4);
    }
    void TearDown() override
    {
        clSoundManager::destroy();
        Rankings::TearDown();
    }
    // Runs the board with the start switch pressed in the listed calls; the
    // call in which run first returned true.
    int runBoard(clRankManager& hb, const std::vector<int>& hpress, int hlimit, bool hhold = false)
    {
        for (int call = 1; call <= hlimit; ++call) {
            bool on = false;
            for (int p : hpress) on = on || p == call || (hhold && call > p);
            inputs(on ? SW_START : 0);
            if (hb.run()) return call;
        }
        return -1;
    }

    testsupport::LoopbackAudio m_audio;
};

TEST_F(RankBoard, AttractBoardShowsBothListsThenEnds)
{
    clRankManager b(STAGE_ID_ICE_SNOW, false);
    clSpriteManager& sm = sprites();
    int close = -1;
    for (int call = 1; call <= 1300 && close < 0; ++call) {
        inputs();
        if (b.run()) close = call;
        if (call == 600) {
            EXPECT_EQ(b.getMode(), 0);
        }
        if (call == 601) {
            EXPECT_EQ(b.getMode(), 1);
        }
        if (call == 10) {
            sm.begin();
            b.draw();
            ASSERT_GT(sm.getPacketCount(), 0);
            EXPECT_EQ(sm.getPacket(0).m_file_id, region(2489)) << "the stage's background first";
            sm.end();
        }
    }
    EXPECT_EQ(close, 1202);
    sm.begin();
    b.draw();
    EXPECT_EQ(sm.getPacketCount(), 0) << "a closed board draws nothing";
    sm.end();
}

// After a race: the voice at call 130 for the first three places, the end at
// call 301; a start press skips the first three places to the mark, closes
// the board after it, and does nothing before it for the other places.
TEST_F(RankBoard, AfterRaceBoardSkipsVoicesAndCloses)
{
    struct Case {
        const char* name;
        int rank;
        std::vector<int> press;
        bool hold;
        int close;
        int voice_call;  // -1 none
        const char* voice;
    } cases[] = {
        {"place 1, no input", 0, {}, false, 301, 130, "klrv_100"},
        {"place 3, no input", 2, {}, false, 301, 130, "klrv_119"},
        {"place 10, no input", 9, {}, false, 301, -1, nullptr},
        {"place 2, press at 1, held", 1, {1}, true, 172, 1, "klrv_119"},
        {"place 2, presses at 1 and 5", 1, {1, 5}, false, 5, 1, "klrv_119"},
        {"place 10, press at 1", 9, {1}, false, 301, -1, nullptr},
        {"place 10, press at 131", 9, {131}, false, 131, -1, nullptr},
        {"place 10, press at 130", 9, {130}, false, 301, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clRankManager b(STAGE_ID_GRAND_CANYON, true);
        b.setStageId(STAGE_ID_GRAND_CANYON);
        b.setGameMode(GAME_MODE_TIMEATTACK);
        b.setRankType(true);
        b.setRankEntry(c.rank, 0, true);
        inputs(0);
        testsupport::AudioCallLog log;
        int voice_call = -1;
        int close = -1;
        for (int call = 1; call <= 400 && close < 0; ++call) {
            bool on = false;
            for (int p : c.press) on = on || p == call || (c.hold && call > p);
            inputs(on ? SW_START : 0);
            if (b.run()) close = call;
            if (voice_call < 0 && log.count("ADXT_StartFname") > 0) voice_call = call;
        }
        EXPECT_EQ(close, c.close);
        EXPECT_EQ(voice_call, c.voice_call);
        if (c.voice != nullptr) {
            ASSERT_EQ(log.count("ADXT_StartFname"), 1);
            EXPECT_NE(log.matching("ADXT_StartFname")[0].find(c.voice), std::string::npos);
        }
    }
}

// The skip brings every row to where 129 more frames would.
TEST_F(RankBoard, SkipBringsTheRowsToTheMark)
{
    clRankManager skipped(STAGE_ID_GRAND_CANYON, true), waited(STAGE_ID_GRAND_CANYON, true);
    for (clRankManager* b : {&skipped, &waited}) {
        b->setRankType(true);
        b->setRankEntry(1, 0, true);
    }
    inputs(SW_START);
    skipped.run();
    inputs(0);
    for (int i = 0; i < 130; ++i) waited.run();
    // The hidden team rows are skipped too, though they did not run before.
    for (int r = 0; r < 20; ++r) {
        EXPECT_TRUE(skipped.timeRow(r).row().state() == waited.timeRow(r).row().state()) << r;
        clTeamWork_Rank team(STAGE_ID_GRAND_CANYON, r, true);
        for (int i = 0; i < 129; ++i) team.run();
        EXPECT_TRUE(skipped.teamRow(r).row().state() == team.row().state()) << r;
    }
}

// During a race the rank voice comes with the race's result sound 2, once,
// whether the mark is reached by time or by a skip; other places hear neither.
TEST_F(RankBoard, TheRankVoiceComesWithResultSoundTwo)
{
    ranktest::RaceInProgress race(GAME_MODE_TIMEATTACK, STAGE_ID_GRAND_CANYON);
    ASSERT_TRUE(race.live());
    struct Case {
        const char* name;
        int rank;
        std::vector<int> press;
        int heard_call;  // the call after which result sound 2 was asked for; -1 never
    } cases[] = {
        {"place 2, press at 1", 1, {1}, 1},
        {"place 1, no input", 0, {}, 130},
        {"place 10", 9, {1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int>& asked = clRaceService::getInstance().getRaceSound().callRecord().m_result_se;
        asked.clear();
        clRankManager b(STAGE_ID_GRAND_CANYON, true);
        b.setRankType(true);
        b.setRankEntry(c.rank, 0, true);
        int heard = -1;
        for (int call = 1; call <= 300; ++call) {
            bool on = false;
            for (int p : c.press) on = on || p == call;
            inputs(on ? SW_START : 0);
            if (b.run()) break;
            if (heard < 0 && !asked.empty()) heard = call;
        }
        EXPECT_EQ(heard, c.heard_call);
        EXPECT_EQ(asked, c.heard_call < 0 ? std::vector<int>{} : std::vector<int>{2});
    }
}

// A place outside the board marks no row; a mode other than the two boards
// shows no rows yet the board still ends.
TEST_F(RankBoard, EntriesOutsideTheBoardMarkNothing)
{
    for (int rank : {-1, 20, 1000}) {
        clRankManager b(STAGE_ID_GRAND_CANYON, true);
        b.setRankType(true);
        b.setRankEntry(rank, 0, true);
        EXPECT_EQ(runBoard(b, {}, 400), 301);
    }
    clRankManager b(STAGE_ID_GRAND_CANYON, true);
    b.setRankEntry(3, 5, true);
    clSpriteManager& sm = sprites();
    sm.begin();
    b.draw();
    EXPECT_EQ(sm.getPacketCount(), 0);
    sm.end();
    EXPECT_EQ(runBoard(b, {}, 400), 301);
}

// Destroying a board releases its voice's stream object.
TEST_F(RankBoard, DestroyingTheBoardReleasesItsVoice)
{
    clStreamManager& st = clSoundManager::getInstance().getStreamManager();
    {
        clRankManager b(STAGE_ID_GRAND_CANYON, true);
        b.setRankType(true);
        b.setRankEntry(0, 0, true);
        runBoard(b, {}, 131);
        ASSERT_GE(b.getVoiceId(), 0);
    }
    int loaded = 0;
    for (int i = 0; i < 4; ++i) {
        const int id = st.load("data-global/sound/voice/klrv_100.adx", false);
        loaded += id >= 0 ? 1 : 0;
    }
    EXPECT_EQ(loaded, 4) << "every stream object is free again";
}

}  // namespace
