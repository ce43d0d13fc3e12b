/*
 * Shows saved bookkeeping on three test-mode pages: the teamwork histogram (3/5) and per-stage
 * statistics for single (4/5) and versus (5/5) play. Each constructor ties item captions to
 * character buffers owned by the menu and adds the items in screen order. OnEnter fills those
 * buffers from clBackup every time the page is entered, and leaves them as they were when there is
 * no backup. OnTick closes the page through its parent test on a test-button press, then hands the
 * event to TCL_MENU.
 */
#include "kelmor/testmode/bookkeeping_detail_menu.h"

#include <cstdio>
#include <initializer_list>

#include "kelmor/records/game_backup.h"
#include "kelmor/testmode/my_bookkeeping_menu.h"

namespace {

// Band i captions entry i of m_percent_hist.
const char g_szPercentTitle[10][64] = {"00% --  09%", "10% --  19%", "20% --  29%", "30% --  39%", "40% --  49%",
                                       "50% --  59%", "60% --  69%", "70% --  79%", "80% --  89%", "90% -- 100%"};
// The single-mode stage page is followed by the versus page, which is the last and uses l_last.
const char* const l_next = "PRESS TEST BUTTON TO CONTINUE";
const char* const l_last = "PRESS TEST BUTTON TO EXIT";

const stBookkeeping* saved() { return clBackup::isLive() ? &clBackup::getInstance().getBookkeeping() : nullptr; }

// An average or ratio above 100 no longer fits its field.
float capRatio(float value) { return value > 100.0f ? 99.9f : value; }

// Each count is capped by TestModeCap9999 and printed in a column four characters wide, one column
// per stage.
void fourCounts(char (&out)[64], const unsigned long long (&v)[4])
{
    std::snprintf(out, sizeof out, "  %4lu  %4lu  %4lu  %4lu ", TestModeCap9999(v[0]), TestModeCap9999(v[1]),
                  TestModeCap9999(v[2]), TestModeCap9999(v[3]));
}

// Values above 100 print as 99.9, so 150.0 shows 99.9.
void fourAverages(char (&out)[64], const float (&v)[4])
{
    std::snprintf(out, sizeof out, "  %4.1f  %4.1f  %4.1f  %4.1f ", double(capRatio(v[0])), double(capRatio(v[1])),
                  double(capRatio(v[2])), double(capRatio(v[3])));
}

void closeOnTest(TCL_MENU& menu, TCL_EVENT Event)
{
    // Only the press of TCL_EVENT_SELECT closes the page, and only when a parent test exists.
    if ((Event & TclPress(TCL_EVENT_SELECT)) && menu.GetParentTest() != nullptr) {
        menu.GetParentTest()->DeleteMenu();
    }
}

}  // namespace

BOOKKEEPING_TEAMWORK_MENU::BOOKKEEPING_TEAMWORK_MENU()
    : m_strPercent{}, m_strNumOfPlay{}, m_strBlank{}, m_strAverageTeamwork{}, m_strHighestTeamwork{},
      m_strWorstTeamwork{},
      tcli_MenuTitle("BOOKKEEPING 3/5"),
      tcli_ModeTitle("<UNISON MODE>"),
      tcli_TeamworkHistogramlogo("TEAMWORK HISTOGRAM", m_strBlank),
      tcli_Percent{{g_szPercentTitle[0], m_strPercent[0]}, {g_szPercentTitle[1], m_strPercent[1]},
                   {g_szPercentTitle[2], m_strPercent[2]}, {g_szPercentTitle[3], m_strPercent[3]},
                   {g_szPercentTitle[4], m_strPercent[4]}, {g_szPercentTitle[5], m_strPercent[5]},
                   {g_szPercentTitle[6], m_strPercent[6]}, {g_szPercentTitle[7], m_strPercent[7]},
                   {g_szPercentTitle[8], m_strPercent[8]}, {g_szPercentTitle[9], m_strPercent[9]}},
      tcli_NumOfPlay("  TOTAL PLAY", m_strNumOfPlay),
      tcli_Blank("", m_strBlank),
      tcli_AverageTeamwork("AVERAGE TEAMWORK RATIO ", m_strAverageTeamwork),
      tcli_HighestTeamwork("HIGHEST TEAMWORK RATIO ", m_strHighestTeamwork),
      tcli_WorstTeamwork("  WORST TEAMWORK RATIO ", m_strWorstTeamwork),
      tcli_MenuGuide(l_next, 1)
{
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_ModeTitle);
    AddItem(&tcli_TeamworkHistogramlogo);
    for (TCL_STRING_ITEM& band : tcli_Percent) {
        AddItem(&band);
    }
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{&tcli_NumOfPlay, &tcli_Blank, &tcli_AverageTeamwork,
                                                           &tcli_HighestTeamwork, &tcli_WorstTeamwork,
                                                           &tcli_MenuGuide}) {
        AddItem(line);
    }
    // The blank line stays unaligned, and every other item is centred on the screen.
    for (Int i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i) != &tcli_Blank) {
            GetItem(i)->SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
        }
    }
    SetCursor(-1);
}

void BOOKKEEPING_TEAMWORK_MENU::OnEnter()
{
    const stBookkeeping* k = saved();
    if (k == nullptr) {
        return;
    }
    const stTeamwork& t = k->m_teamwork;
    for (int i = 0; i < 10; ++i) {
        // A count above the cap still fits the four-wide column.
        std::snprintf(m_strPercent[i], sizeof m_strPercent[i], "  %4lu", TestModeCap9999(t.m_percent_hist[i]));
    }
    std::snprintf(m_strNumOfPlay, sizeof m_strNumOfPlay, "  %4lu", TestModeCap9999(t.m_play_count));
    // Ratios above 100 print as 99.90% rather than widening the field.
    std::snprintf(m_strAverageTeamwork, sizeof m_strAverageTeamwork, " %6.2f%%", double(capRatio(t.m_average_teamwork)));
    std::snprintf(m_strHighestTeamwork, sizeof m_strHighestTeamwork, " %6.2f%%", double(capRatio(t.m_highest_teamwork)));
    std::snprintf(m_strWorstTeamwork, sizeof m_strWorstTeamwork, " %6.2f%%", double(capRatio(t.m_worst_teamwork)));
}

void BOOKKEEPING_TEAMWORK_MENU::OnTick(TCL_EVENT Event)
{
    // The close check runs before the base tick, which still sees the same event.
    closeOnTest(*this, Event);
    TCL_MENU::OnTick(Event);
}

BOOKKEEPING_STAGE_MENU::BOOKKEEPING_STAGE_MENU(int mode)
    : m_mode(mode), m_strMenuTitle{}, m_strStageNum{}, m_strNumPlay{}, m_strBoostInfo{}, m_strAvgBoostUse{},
      m_strNoTakeDown{}, m_strAvgOtherTakeDown{}, m_strAvgRivalTakeDown{}, m_strBlank{}, m_strNumOfLanding{},
      m_strNumBad{}, m_strNumGood{}, m_strNumExcellent{}, m_strNumFantastic{}, m_strNumAmazing{}, m_strNumCrash{},
      m_strAvgLandingOK{}, m_strCarUseNum1{}, m_strCarUseNum2{},
      tcli_MenuTitle(""),
      tcli_ModeTitle(mode == 0 ? "<SINGLE MODE>" : "<VERSUS MODE>"),
      tcli_StageNum("             STAGE ", m_strStageNum),
      tcli_NumPlay("    NUMBER OF PLAY ", m_strNumPlay),
      tcli_BoostInfo(" BOOST GUIDE SHOWN ", m_strBoostInfo),
      tcli_AvgBoostUse("     AVG BOOST USE ", m_strAvgBoostUse),
      tcli_AvgOtherTakeDown(mode == 0 ? "      AVG TAKEDOWN " : "  AVG O/C TAKEDOWN ", m_strAvgOtherTakeDown),
      tcli_AvgRivalTakeDown("AVG RIVAL TAKEDOWN ", m_strAvgRivalTakeDown),
      tcli_NoTakeDown(" NO TAKEDOWN GAMES ", m_strNoTakeDown),
      tcli_Blank("", m_strBlank),
      tcli_NumOfLanding(" NUMBER OF LANDING ", m_strNumOfLanding),
      tcli_NumBad("               BAD ", m_strNumBad),
      tcli_NumGood("              GOOD ", m_strNumGood),
      tcli_NumExcellent("         EXCELLENT ", m_strNumExcellent),
      tcli_NumFantastic("         FANTASTIC ", m_strNumFantastic),
      tcli_NumAmazing("           AMAZING ", m_strNumAmazing),
      tcli_NumCrash("             CRASH ", m_strNumCrash),
      tcli_AvgLandingOK("    AVG LANDING OK ", m_strAvgLandingOK),
      tcli_CarUseNumTitle("<CAR SELECT>  Q1A   Q1B   Q2A   Q2B   Q3A   Q3B", m_strBlank),
      tcli_CarUseNum1(mode == 0 ? "  RACE MODE  " : "             ", m_strCarUseNum1),
      tcli_CarUseNum2("TIME ATTACK  ", m_strCarUseNum2),
      tcli_MenuGuide(mode == 0 ? l_next : l_last, 1),
      m_fAvgBoostUseCount{}, m_fAvgOtherTakeDownCount{}, m_fAvgRivalTakeDownCount{}, m_nAvgLandingOK{},
      m_nNumBadLandingCount{}
{
    // Mode 0 gives "BOOKKEEPING 4/5" and mode 1 gives "BOOKKEEPING 5/5".
    std::snprintf(m_strMenuTitle, sizeof m_strMenuTitle, "BOOKKEEPING %d/5", m_mode + 4);
    tcli_MenuTitle.SetCaption(m_strMenuTitle);
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_ModeTitle);
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{&tcli_StageNum, &tcli_NumPlay, &tcli_Blank,
                                                           &tcli_BoostInfo, &tcli_AvgBoostUse,
                                                           &tcli_AvgOtherTakeDown}) {
        AddItem(line);
    }
    // Rival takedowns exist only in versus play, so single mode leaves that line out.
    if (m_mode == 1) {
        AddItem(&tcli_AvgRivalTakeDown);
    }
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{
             &tcli_NoTakeDown, &tcli_Blank, &tcli_NumOfLanding, &tcli_NumBad, &tcli_NumGood, &tcli_NumExcellent,
             &tcli_NumFantastic, &tcli_NumAmazing, &tcli_NumCrash, &tcli_AvgLandingOK, &tcli_Blank,
             &tcli_CarUseNumTitle, &tcli_CarUseNum1}) {
        AddItem(line);
    }
    // The time-attack row of car choices is shown only for single mode.
    if (m_mode == 0) {
        AddItem(&tcli_CarUseNum2);
    }
    AddItem(&tcli_MenuGuide);
    for (Int i = 0; i < GetItemCount(); ++i) {
        GetItem(i)->SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    }
    SetCursor(-1);
}

void BOOKKEEPING_STAGE_MENU::OnEnter()
{
    const stBookkeeping* k = saved();
    if (k == nullptr) {
        return;
    }
    // Single play reads entry 0 of each two-entry counter, versus entry 1.
    const int e = m_mode == 0 ? 0 : 1;
    // Index s is the stage. Grades are stored as grades[grade][stage] so that each grade gives one
    // four-column line.
    unsigned long long plays[4], guides[4], no_takedown[4], landings[4], grades[5][4];
    for (int s = 0; s < 4; ++s) {
        const stStage& st = k->m_stage[s];
        const uint32_t a = st.m_num_play[e];
        plays[s] = a;
        guides[s] = st.m_num_boost_info[e];
        no_takedown[s] = st.m_num_no_takedown_game[e];
        // Averages are per play, and a stage with no plays shows 0 rather than dividing by zero.
        m_fAvgBoostUseCount[s] = a != 0 ? float(st.m_num_boost_use[e]) / float(a) : 0.0f;
        m_fAvgOtherTakeDownCount[s] = a != 0 ? float(st.m_num_other_takedown[e]) / float(a) : 0.0f;
        // Rival takedowns always read entry 1, the versus entry.
        m_fAvgRivalTakeDownCount[s] = (m_mode == 1 && st.m_num_play[1] != 0)
                                          ? float(st.m_num_rival_takedown[1]) / float(st.m_num_play[1])
                                          : 0.0f;
        const uint32_t l = st.m_num_landing[e];
        landings[s] = l;
        long long graded = 0;
        for (int g = 0; g < 5; ++g) {
            grades[g][s] = st.m_num_landing_count[e][g];
            graded += st.m_num_landing_count[e][g];
        }
        // Bad landings are whatever the five graded counts leave out. For example, 20 landings
        // with 15 graded gives 5. This goes negative if the grades exceed the landings, hence the
        // ±9999 clamp.
        const long long bad = (long long)l - graded;
        m_nNumBadLandingCount[s] = bad > 9999 ? 9999 : (bad < -9999 ? -9999 : int(bad));
        float ok = 0.0f;
        if (l != 0) {
            // Bad and crash (grade 4) both count against OK. With 20 landings, 5 bad and 3
            // crashes, (1 - 8/20) * 100 = 60. A result of 59.9 truncates to 59.
            ok = (1.0f - (float(bad) + float(st.m_num_landing_count[e][4])) / float(l)) * 100.0f;
        }
        // Clamped before the conversion: any count gives a percentage.
        m_nAvgLandingOK[s] = ok > 100.0f ? 100 : (ok > 0.0f ? int(ok) : 0);
    }
    std::snprintf(m_strStageNum, sizeof m_strStageNum, "   <1>   <2>   <3>   <4> ");
    fourCounts(m_strNumPlay, plays);
    fourCounts(m_strBoostInfo, guides);
    fourCounts(m_strNoTakeDown, no_takedown);
    fourCounts(m_strNumOfLanding, landings);
    fourAverages(m_strAvgBoostUse, m_fAvgBoostUseCount);
    fourAverages(m_strAvgOtherTakeDown, m_fAvgOtherTakeDownCount);
    fourAverages(m_strAvgRivalTakeDown, m_fAvgRivalTakeDownCount);
    const int(&b)[4] = m_nNumBadLandingCount;
    // The bad counts are already clamped, so they print directly, with a sign when they are
    // negative.
    std::snprintf(m_strNumBad, sizeof m_strNumBad, "  %4d  %4d  %4d  %4d ", b[0], b[1], b[2], b[3]);
    // Grade index g maps to GOOD, EXCELLENT, FANTASTIC, AMAZING and CRASH in that order, the same
    // order the landing counters use.
    char(*const grade_lines[5])[64] = {&m_strNumGood, &m_strNumExcellent, &m_strNumFantastic, &m_strNumAmazing,
                                       &m_strNumCrash};
    for (int g = 0; g < 5; ++g) {
        fourCounts(*grade_lines[g], grades[g]);
    }
    const int(&ok)[4] = m_nAvgLandingOK;
    std::snprintf(m_strAvgLandingOK, sizeof m_strAvgLandingOK, "  %3d%%  %3d%%  %3d%%  %3d%% ", ok[0], ok[1], ok[2],
                  ok[3]);
    auto carLine = [](char(&out)[64], const uint32_t(&row)[6]) {
        // The six columns follow the title row: Q1A, Q1B, Q2A, Q2B, Q3A, Q3B.
        std::snprintf(out, sizeof out, "%4lu  %4lu  %4lu  %4lu  %4lu  %4lu", TestModeCap9999(row[0]),
                      TestModeCap9999(row[1]), TestModeCap9999(row[2]), TestModeCap9999(row[3]),
                      TestModeCap9999(row[4]), TestModeCap9999(row[5]));
    };
    // Single mode shows rows 0 (race mode) and 1 (time attack), and versus shows row 2 on the
    // first line only.
    if (m_mode == 0) {
        carLine(m_strCarUseNum1, k->m_car_selected[0]);
        carLine(m_strCarUseNum2, k->m_car_selected[1]);
    } else {
        carLine(m_strCarUseNum1, k->m_car_selected[2]);
    }
}

void BOOKKEEPING_STAGE_MENU::OnTick(TCL_EVENT Event)
{
    closeOnTest(*this, Event);
    TCL_MENU::OnTick(Event);
}
