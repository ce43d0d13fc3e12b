/*
 * Implements the bookkeeping pages and their pager. Page 1 shows coin and credit counts from the
 * arcade snapshot, play and continue counts summed over stages per mode, and total and play times
 * from the backup image. Page 2 shows a play-time histogram whose bucket bounds come from a script
 * file read at construction. When a source is missing, its lines keep their previous text. Counts
 * are capped at 9999 by TestModeCap9999. MY_BOOKKEEPING_MENU adds the two pages in order.
 */
#include "kelmor/testmode/my_bookkeeping_menu.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include <boost/filesystem.hpp>

#include "kelmor/records/game_backup.h"
#include "kelmor/testmode/testmode_input.h"
#include "kernel/sq_object.h"
#include "kernel/tallowmir/arcade.h"

namespace {

const char* const l_next = "PRESS TEST BUTTON TO CONTINUE";

// Null when no backup is live, and every caller checks for that.
const stBackupData* image() { return clBackup::isLive() ? &clBackup::getInstance().m_data : nullptr; }

// Eight spaces, then the capped count right-aligned in four columns: 12345 shows as 9999.
void coinLine(char (&out)[64], Uint32 value) { std::snprintf(out, sizeof out, "        %4lu", TestModeCap9999(value)); }

void timeLine(char (&out)[64], unsigned long t)
{
    // Days, hours, minutes and seconds: 90061 gives " 1D  1H  1M  1S".
    std::snprintf(out, sizeof out, "%2luD %2luH %2luM %2luS", t / 86400, (t % 86400) / 3600, (t % 3600) / 60, t % 60);
}

// "   3M  5S " of a number of seconds.
void minutesLine(char (&out)[64], unsigned long t) { std::snprintf(out, sizeof out, "   %2luM %2luS ", t / 60, t % 60); }

}  // namespace

// For example, 10000 becomes 9999 and 42 stays 42.
unsigned long TestModeCap9999(unsigned long long count) { return count > 9999 ? 9999ul : (unsigned long)count; }

void MY_CONTINUOUS_MENU::OnTick(TCL_EVENT Event)
{
    // A fresh TEST press exits through OnCoExit and skips the base tick.
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        OnCoExit();
        return;
    }
    TCL_MENU::OnTick(Event);
}

MT_BOOKKEEPING_CREDIT_MENU::MT_BOOKKEEPING_CREDIT_MENU()
    : m_strBlank{}, m_strCoin1{}, m_strCoin2{}, m_strTotalCoins{}, m_strCoinCredits{}, m_strServiceCredits{},
      m_strTotalCredits{}, m_strTimeAttack{}, m_strRaceMode{}, m_strVersusMode{}, m_strRaceMode2P{},
      m_strVersusMode2P{}, m_strAllGameTotal{}, m_strTotalTime{}, m_strPlayTime{},
      tcli_MenuTitle("BOOKKEEPING 1/2"),
      tcli_Coin1("COIN1              ", m_strCoin1),
      tcli_Coin2("COIN2              ", m_strCoin2),
      tcli_TotalCoins("TOTAL COINS        ", m_strTotalCoins),
      tcli_Blank(" ", m_strBlank),
      tcli_CoinCredits("COIN CREDITS       ", m_strCoinCredits),
      tcli_ServiceCredits("SERVICE CREDITS    ", m_strServiceCredits),
      tcli_TotalCredits("TOTAL CREDITS      ", m_strTotalCredits),
      tcli_OnePlayer("< ONE PLAYER GAMES >", m_strBlank),
      tcli_TimeAttack("TIME ATTACK GAMES    ", m_strTimeAttack),
      tcli_RaceMode("RACE MODE GAMES      ", m_strRaceMode),
      tcli_VersusMode("VS MODE GAMES        ", m_strVersusMode),
      tcli_TwoPlayer("< TWO PLAYERS GAMES >", m_strBlank),
      tcli_RaceMode2P("RACE MODE GAMES      ", m_strRaceMode2P),
      tcli_VersusMode2P("VS MODE GAMES        ", m_strVersusMode2P),
      tcli_AllGameTotal("TOTAL GAMES          ", m_strAllGameTotal),
      tcli_TotalTime("TOTAL TIME      ", m_strTotalTime),
      tcli_PlayTime("PLAY TIME       ", m_strPlayTime),
      tcli_MenuGuide(l_next, 1)
{
    // tcli_Blank is added at several positions, so those spacer lines are all one item.
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcli_Coin1, &tcli_Coin2, &tcli_TotalCoins, &tcli_Blank, &tcli_CoinCredits,
             &tcli_ServiceCredits, &tcli_TotalCredits, &tcli_Blank, &tcli_OnePlayer, &tcli_TimeAttack, &tcli_RaceMode,
             &tcli_VersusMode, &tcli_Blank, &tcli_TwoPlayer, &tcli_RaceMode2P, &tcli_VersusMode2P, &tcli_Blank,
             &tcli_AllGameTotal, &tcli_Blank, &tcli_TotalTime, &tcli_PlayTime, &tcli_MenuGuide}) {
        AddItem(line);
    }
    SetCursor(-1);
}

// For example, 3725 seconds gives 0 days, 1 hour, 2 minutes and 5 seconds. A null out is ignored.
void MT_BOOKKEEPING_CREDIT_MENU::TimeConvert(stBookkeepTimeDate* out, unsigned long seconds)
{
    if (out == nullptr) {
        return;
    }
    out->Day = int(seconds / 86400);
    out->Hour = int((seconds % 86400) / 3600);
    out->Minutes = int((seconds % 3600) / 60);
    out->Second = int(seconds % 60);
}

void MT_BOOKKEEPING_CREDIT_MENU::DateTrace()
{
    // With no snapshot, the coin and credit lines keep their earlier text.
    if (const ARCADE_CONTEXT* c = TestModeSnapshot()) {
        const AM_CREDIT_BOOKKEEPING& b = c->m_Backup.m_Bookkeeping;
        coinLine(m_strCoin1, b.CoinChute[0]);
        coinLine(m_strCoin2, b.CoinChute[1]);
        coinLine(m_strTotalCoins, b.TotalCoin);
        coinLine(m_strCoinCredits, b.CoinCredit);
        coinLine(m_strServiceCredits, b.ServiceCredit);
        coinLine(m_strTotalCredits, b.TotalCredit);
    }
    if (const stBackupData* d = image()) {
        timeLine(m_strTotalTime, d->m_game_io.m_total_time);
        timeLine(m_strPlayTime, d->m_bookkeeping.m_total_play_time);
    }
}

void MT_BOOKKEEPING_CREDIT_MENU::GameTrace()
{
    const stBackupData* d = image();
    if (d == nullptr) {
        return;
    }
    // Indexed by mode m in 0..4, matching the m_mode index summed below.
    char(*const lines[5])[64] = {&m_strTimeAttack, &m_strRaceMode, &m_strVersusMode, &m_strRaceMode2P,
                                 &m_strVersusMode2P};
    // Summed wide, then capped: a total past 32 bits still shows 9999.
    unsigned long long all_plays = 0, all_continues = 0;
    for (int m = 0; m < 5; ++m) {
        unsigned long long plays = 0, continues = 0;
        for (const stStage& s : d->m_bookkeeping.m_stage) {
            plays += s.m_mode[m].m_play_count;
            continues += s.m_mode[m].m_continue_count;
        }
        all_plays += plays;
        all_continues += continues;
        // For example, 120 plays with 8 continues shows " 120(   8)".
        std::snprintf(*lines[m], 64, "%4lu(%4lu)", TestModeCap9999(plays), TestModeCap9999(continues));
    }
    std::snprintf(m_strAllGameTotal, sizeof m_strAllGameTotal, "%4lu(%4lu)", TestModeCap9999(all_plays),
                  TestModeCap9999(all_continues));
}

void MT_BOOKKEEPING_CREDIT_MENU::OnEnter()
{
    DateTrace();
    GameTrace();
}

void MT_BOOKKEEPING_CREDIT_MENU::OnTick(TCL_EVENT Event)
{
    // The menu is deleted on TEST, but the base tick still runs this frame.
    if ((Event & TclPress(TCL_EVENT_SELECT)) && m_pTest != nullptr) {
        m_pTest->DeleteMenu();
    }
    // Coins and times are refreshed on every tick, while play counts are refreshed only on entry.
    DateTrace();
    TCL_MENU::OnTick(Event);
}

// A relative path, so it resolves against the process's working directory.
const char* const BOOKKEEPING_TIME_MENU::BOOKKEEP_TIME_LIST_FILE = "data-kelmor/console/nut/result_time.nut";

BOOKKEEPING_TIME_MENU::BOOKKEEPING_TIME_MENU()
    : m_strTime{}, m_strBlank{}, m_strAveragePlayTime{}, m_strLongestPlayTime{}, m_strShortestPlayTime{},
      m_strNumOfMotionStop{}, m_strNumOfMotionResume{},
      tcli_MenuTitle("BOOKKEEPING 2/2"),
      tcli_TimeHistogramlogo("TIME HISTOGRAM", m_strBlank),
      tcli_Time{{"", m_strTime[0]}, {"", m_strTime[1]}, {"", m_strTime[2]}, {"", m_strTime[3]},
                {"", m_strTime[4]}, {"", m_strTime[5]}, {"", m_strTime[6]}, {"", m_strTime[7]},
                {"", m_strTime[8]}, {"", m_strTime[9]}, {"", m_strTime[10]}},
      tcli_Blank("", m_strBlank),
      tcli_AveragePlayTime("AVERAGE PLAY TIME ", m_strAveragePlayTime),
      tcli_LongestPlayTime("LONGEST PLAY TIME ", m_strLongestPlayTime),
      tcli_ShortestPlayTime("SHORTEST PLAY TIME", m_strShortestPlayTime),
      tcli_NumOfMotionStop("MOTION STOP PRESSED", m_strNumOfMotionStop),
      tcli_NumOfMotionResume("MOTION STOP RESUMED", m_strNumOfMotionResume),
      tcli_MenuGuide("PRESS TEST BUTTON TO EXIT", 1),
      m_timelist{}, m_TimeLogo{}
{
    // The list is read before the captions are set from m_TimeLogo.
    ReadTimeList();
    for (int i = 0; i < 11; ++i) {
        tcli_Time[i].SetCaption(m_TimeLogo[i]);
    }
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_TimeHistogramlogo);
    for (TCL_STRING_ITEM& line : tcli_Time) {
        AddItem(&line);
    }
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{
             &tcli_Blank, &tcli_AveragePlayTime, &tcli_LongestPlayTime, &tcli_ShortestPlayTime, &tcli_Blank,
             &tcli_NumOfMotionStop, &tcli_NumOfMotionResume, &tcli_MenuGuide}) {
        AddItem(line);
    }
    // Every line except the blank spacer is centred.
    for (Int i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i) != &tcli_Blank) {
            GetItem(i)->SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
        }
    }
    SetCursor(-1);
}

void BOOKKEEPING_TIME_MENU::ReadTimeList()
{
    // Emptied first, so a missing file leaves blank bucket captions and m_timelist still zero.
    for (char(&logo)[64] : m_TimeLogo) {
        logo[0] = '\0';
    }
    boost::system::error_code error;
    if (!boost::filesystem::exists(BOOKKEEP_TIME_LIST_FILE, error)) {
        return;
    }
    clSQObject script(BOOKKEEP_TIME_LIST_FILE, 1024);
    for (int i = 0; i < 10; ++i) {
        // Reads the ten bounds RACE_PLAY_TIME_0 to RACE_PLAY_TIME_9, in seconds.
        m_timelist[i] = script.get<int>(("RACE_PLAY_TIME_" + std::to_string(i)).c_str());
    }
    // Wide, so no bound from the script overflows.
    for (int i = 0; i < 10; ++i) {
        // Bucket i runs from the previous bound to its own bound minus one second. With bounds 60
        // and 120, bucket 0 reads "0M00S -- 0M59S" and bucket 1 reads "1M00S -- 1M59S".
        const long long lower = i == 0 ? 0 : m_timelist[i - 1];
        const long long upper = (long long)m_timelist[i] - 1;
        std::snprintf(m_TimeLogo[i], sizeof m_TimeLogo[i], "%lldM%02lldS -- %lldM%02lldS", lower / 60, lower % 60,
                      upper / 60, upper % 60);
    }
    // The eleventh bucket is open-ended from the last bound.
    std::snprintf(m_TimeLogo[10], sizeof m_TimeLogo[10], "OVER     %dM%02dS", m_timelist[9] / 60, m_timelist[9] % 60);
}

void BOOKKEEPING_TIME_MENU::OnEnter()
{
    const stBackupData* d = image();
    if (d == nullptr) {
        return;
    }
    const stBookkeeping& k = d->m_bookkeeping;
    // Total plays across all eleven buckets, used for the average below.
    uint32_t plays = 0;
    for (int i = 0; i < 11; ++i) {
        std::snprintf(m_strTime[i], sizeof m_strTime[i], "   %5lu", (unsigned long)k.m_play_average_count[i]);
        plays += k.m_play_average_count[i];
    }
    // The average is total play time divided by plays, or 0 with no plays. For example, 3600
    // seconds over 40 plays gives 90, shown as "    1M 30S ".
    minutesLine(m_strAveragePlayTime, plays != 0 ? k.m_total_play_time / plays : 0);
    minutesLine(m_strLongestPlayTime, k.m_longest_play_time);
    minutesLine(m_strShortestPlayTime, k.m_shortest_play_time);
    unsigned stops = 0, resumes = 0;
    // Motion stops and resumes are summed over every stage.
    for (const stStage& s : k.m_stage) {
        stops += s.m_motion_stop_count;
        resumes += s.m_motion_resume_count;
    }
    std::snprintf(m_strNumOfMotionStop, sizeof m_strNumOfMotionStop, "  %4u", stops);
    std::snprintf(m_strNumOfMotionResume, sizeof m_strNumOfMotionResume, "  %4u", resumes);
}

void BOOKKEEPING_TIME_MENU::OnTick(TCL_EVENT Event)
{
    // The menu is deleted on TEST, then the base tick still runs.
    if ((Event & TclPress(TCL_EVENT_SELECT)) && m_pTest != nullptr) {
        m_pTest->DeleteMenu();
    }
    TCL_MENU::OnTick(Event);
}

MY_BOOKKEEPING_MENU::MY_BOOKKEEPING_MENU()
{
    // Page order is the credit page first, then the time page.
    AddPageMenu(&BookkeepingCredit);
    AddPageMenu(&BookkeepingTime);
}
