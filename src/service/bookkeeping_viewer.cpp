#include "service/bookkeeping_viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/game_io_port.h"
#include "kernel/debug_font.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/sq_object.h"
#include "kernel/tallowmir/arcade.h"

using namespace nsKelmorGameDef;

namespace {

const int DEBUG_ID = 2;
const unsigned long COUNT_CAP = 9999;

// A count as the four-digit fields show it.
unsigned long cap(unsigned long long hv) { return hv > COUNT_CAP ? COUNT_CAP : (unsigned long)hv; }

// Averages and teamwork values above 100 show 99.9.
double percentShown(float hv) { return hv > 100.0f ? double(99.9f) : double(hv); }

const stBookkeeping& zeroRecord()
{
    static const stBookkeeping zero{};
    return zero;
}

const stBookkeeping& savedRecord()
{
    return clBackupPort::get() != nullptr ? clBackupPort::get()->getData().m_bookkeeping : zeroRecord();
}

const stBookkeeping& liveRecord()
{
    return clBookkeepingPlayPort::get() != nullptr ? clBookkeepingPlayPort::get()->getBookkeepingWork() : zeroRecord();
}

int currentBlock()
{
    return clGameIoPort::get() != nullptr && clGameIoPort::get()->getGameMode() == GAME_MODE_VERSUS ? 1 : 0;
}

// "%2dD %2dH %2dM %2dS" of seconds.
void daysText(char* hout, size_t hsize, uint32_t ht)
{
    std::snprintf(hout, hsize, "%2uD %2uH %2uM %2uS", ht / 86400u, (ht % 86400u) / 3600u, (ht % 86400u % 3600u) / 60u,
                  ht % 60u);
}

}  // namespace

void clBookKeepingViewer::initBKViewer()
{
    if (_pInstance != nullptr) {
        return;
    }
    _pInstance = new clBookKeepingViewer();
    _pInstance->updateCreditMenu();
    _pInstance->updateTimeHistogram();
    _pInstance->updateTeamworkHistogram();
    _pInstance->updateStageInfo();
}

void clBookKeepingViewer::destroyBKViewer()
{
    delete _pInstance;
    _pInstance = nullptr;
}

void clBookKeepingViewer::TimeConvert(stBookkeepTimeDate* date, unsigned long seconds)
{
    if (date == nullptr) {
        return;
    }
    date->Day = int(seconds / 86400);
    date->Hour = int((seconds % 86400) / 3600);
    date->Minutes = int((seconds % 86400 % 3600) / 60);
    date->Second = int(seconds % 86400 % 3600 % 60);
}

void clBookKeepingViewer::updateCreditMenu()
{
    const stBookkeeping& r = savedRecord();
    char(*texts[5])[TEXT] = {&m_strTimeAttack, &m_strRaceMode, &m_strVersusMode, &m_strRaceMode2P, &m_strVersusMode2P};
    unsigned long long all_play = 0, all_cont = 0;
    for (int k = 0; k < 5; ++k) {
        unsigned long long play = 0, cont = 0;
        for (const stStage& s : r.m_stage) {
            play += s.m_mode[k].m_play_count;
            cont += s.m_mode[k].m_continue_count;
        }
        all_play += play;
        all_cont += cont;
        std::snprintf(*texts[k], TEXT, "%4lu(%4lu)", cap(play), cap(cont));
    }
    std::snprintf(m_strAllGameTotal, TEXT, "%4lu(%4lu)", cap(all_play), cap(all_cont));
    AM_CREDIT_BOOKKEEPING coins{};
    if (clJVS::isLive()) {
        coins = clJVS::getContext().m_Backup.m_Bookkeeping;
    }
    std::snprintf(m_strCoin1, TEXT, "%4lu", cap(coins.CoinChute[0]));
    std::snprintf(m_strCoin2, TEXT, "%4lu", cap(coins.CoinChute[1]));
    std::snprintf(m_strTotalCoins, TEXT, "%4lu", cap(coins.TotalCoin));
    std::snprintf(m_strCoinCredits, TEXT, "%4lu", cap(coins.CoinCredit));
    std::snprintf(m_strServiceCredits, TEXT, "%4lu", cap(coins.ServiceCredit));
    std::snprintf(m_strTotalCredits, TEXT, "%4lu", cap(coins.TotalCredit));
    daysText(m_strTotalTime, TEXT, clBackupPort::get() != nullptr ? clBackupPort::get()->getData().m_game_io.m_total_time : 0u);
    daysText(m_strPlayTime, TEXT, r.m_total_play_time);
}

void clBookKeepingViewer::updateTimeHistogram()
{
    static const char* const BOOKKEEP_TIME_LIST_FILE = "data-kelmor/console/nut/result_time.nut";
    struct stat st;
    if (::stat(BOOKKEEP_TIME_LIST_FILE, &st) != 0) {
        return;
    }
    clSQObject script(BOOKKEEP_TIME_LIST_FILE, 1024);
    if (script.isError()) {
        std::fprintf(stderr, "bookkeeping viewer: %s does not run; the play-time bands stay empty\n",
                     BOOKKEEP_TIME_LIST_FILE);
        return;
    }
    for (int i = 0; i < 10; ++i) {
        const std::string key = "RACE_PLAY_TIME_" + std::to_string(i);
        m_timelist[i] = script.get<int>(key.c_str());
    }
    const stBookkeeping& r = savedRecord();
    for (int i = 0; i < 10; ++i) {
        const long long lower = i == 0 ? 0 : m_timelist[i - 1];
        const long long upper = (long long)m_timelist[i] - 1;
        std::snprintf(m_strTime[i], TEXT, "%lldM%02lldS -- %lldM%02lldS         %5lu", lower / 60, lower % 60,
                      upper / 60, upper % 60, (unsigned long)r.m_play_average_count[i]);
    }
    std::snprintf(m_strTime[10], TEXT, "OVER     %dM%02dS         %5lu", m_timelist[9] / 60, m_timelist[9] % 60,
                  (unsigned long)r.m_play_average_count[10]);
    unsigned long long total = 0;
    for (uint32_t c : r.m_play_average_count) {
        total += c;
    }
    const unsigned long long average = total == 0 ? 0 : r.m_total_play_time / total;
    std::snprintf(m_strAveragePlayTime, TEXT, "%2lluM %2lluS ", average / 60, average % 60);
    std::snprintf(m_strLongestPlayTime, TEXT, "%2luM %2luS ", (unsigned long)r.m_longest_play_time / 60,
                  (unsigned long)r.m_longest_play_time % 60);
    std::snprintf(m_strShortestPlayTime, TEXT, "%2luM %2luS ", (unsigned long)r.m_shortest_play_time / 60,
                  (unsigned long)r.m_shortest_play_time % 60);
}

void clBookKeepingViewer::updateTeamworkHistogram()
{
    const stTeamwork& t = savedRecord().m_teamwork;
    for (int i = 0; i < 9; ++i) {
        std::snprintf(m_strTeamworkList[i], TEXT, "%3d%%  -- %3d%%       %4lu", 10 * i, 10 * i + 9,
                      cap(t.m_percent_hist[i]));
    }
    std::snprintf(m_strTeamworkList[9], TEXT, " 90%%  -- 100%%       %4lu", cap(t.m_percent_hist[9]));
    std::snprintf(m_strTeamworkTotalPlay, TEXT, "        %4lu", cap(t.m_play_count));
    std::snprintf(m_strAverageTeamwork, TEXT, "%6.2f%%", percentShown(t.m_average_teamwork));
    std::snprintf(m_strHighestTeamwork, TEXT, "%6.2f%%", percentShown(t.m_highest_teamwork));
    std::snprintf(m_strWorstTeamwork, TEXT, "%6.2f%%", percentShown(t.m_worst_teamwork));
}

void clBookKeepingViewer::updateStageInfo()
{
    const stBookkeeping& r = _bRealTimeMode ? liveRecord() : savedRecord();
    const int cur_stage = clGameIoPort::get() != nullptr ? int(clGameIoPort::get()->getStageId()) : -1;
    for (int b = 0; b < 2; ++b) {
        long long n[4];
        double boost[4], other[4], rival[4];
        unsigned long info[4], notake[4], landing[4], bins[5][4];
        long long bad[4];
        int ok[4];
        for (int s = 0; s < 4; ++s) {
            const stStage& st = r.m_stage[s];
            n[s] = st.m_num_play[b];
            if (_bRealTimeMode && s == cur_stage && b == currentBlock()) {
                ++n[s];  // the race in progress counts as a play
            }
            if (n[s] >= 1) {
                boost[s] = percentShown(float(st.m_num_boost_use[b]) / float(n[s]));
                other[s] = percentShown(float(st.m_num_other_takedown[b]) / float(n[s]));
                rival[s] = b == 1 ? percentShown(float(st.m_num_rival_takedown[1]) / float(n[s])) : 0.0;
            } else {
                boost[s] = other[s] = rival[s] = 0.0;
            }
            const uint32_t l = st.m_num_landing[b];
            long long binned = 0;
            for (int c = 0; c < 5; ++c) {
                binned += st.m_num_landing_count[b][c];
                bins[c][s] = cap(st.m_num_landing_count[b][c]);
            }
            bad[s] = (long long)l - binned;
            ok[s] = 0;
            if (l != 0) {
                const uint32_t missed = uint32_t(bad[s] + (long long)st.m_num_landing_count[b][4]);
                const float pct = (1.0f - float(missed) / float(l)) * 100.0f;
                ok[s] = int(std::clamp(pct, 0.0f, 100.0f));
            }
            info[s] = cap(st.m_num_boost_info[b]);
            notake[s] = cap(st.m_num_no_takedown_game[b]);
            landing[s] = cap(l);
            n[s] = std::min<long long>(n[s], COUNT_CAP);
            bad[s] = std::min<long long>(bad[s], COUNT_CAP);
        }
        std::snprintf(m_strNumPlay[b], TEXT, "  %4lld  %4lld  %4lld  %4lld ", n[0], n[1], n[2], n[3]);
        std::snprintf(m_strBoostInfo[b], TEXT, "  %4lu  %4lu  %4lu  %4lu ", info[0], info[1], info[2], info[3]);
        std::snprintf(m_strAvgBoostUse[b], TEXT, "  %4.1f  %4.1f  %4.1f  %4.1f ", boost[0], boost[1], boost[2],
                      boost[3]);
        std::snprintf(m_strNoTakeDown[b], TEXT, "  %4lu  %4lu  %4lu  %4lu ", notake[0], notake[1], notake[2],
                      notake[3]);
        std::snprintf(m_strAvgOtherTakeDown[b], TEXT, "  %4.1f  %4.1f  %4.1f  %4.1f ", other[0], other[1], other[2],
                      other[3]);
        std::snprintf(m_strAvgRivalTakeDown[b], TEXT, "  %4.1f  %4.1f  %4.1f  %4.1f ", rival[0], rival[1], rival[2],
                      rival[3]);
        std::snprintf(m_strNumOfLanding[b], TEXT, "  %4lu  %4lu  %4lu  %4lu ", landing[0], landing[1], landing[2],
                      landing[3]);
        std::snprintf(m_strNumBad[b], TEXT, "  %4lld  %4lld  %4lld  %4lld ", bad[0], bad[1], bad[2], bad[3]);
        char(*bin_texts[5])[TEXT] = {&m_strNumGood[b], &m_strNumExcellent[b], &m_strNumFantastic[b],
                                     &m_strNumAmazing[b], &m_strNumCrash[b]};
        for (int c = 0; c < 5; ++c) {
            std::snprintf(*bin_texts[c], TEXT, "  %4lu  %4lu  %4lu  %4lu ", bins[c][0], bins[c][1], bins[c][2],
                          bins[c][3]);
        }
        std::snprintf(m_strAvgLandingOK[b], TEXT, "  %3d%%  %3d%%  %3d%%  %3d%% ", ok[0], ok[1], ok[2], ok[3]);
        char(*cars[3])[TEXT] = {&m_strCarUseNum0, &m_strCarUseNum1, &m_strCarUseNum2};
        for (int k = 0; k < 3; ++k) {
            const uint32_t* c = r.m_car_selected[k];
            std::snprintf(*cars[k], TEXT, "%4lu  %4lu  %4lu  %4lu  %4lu  %4lu", cap(c[0]), cap(c[1]), cap(c[2]),
                          cap(c[3]), cap(c[4]), cap(c[5]));
        }
    }
}

void clBookKeepingViewer::calc()
{
    if (clBookkeepingPlayPort::get() != nullptr && clBookkeepingPlayPort::get()->isRaceRunning()) {
        if (!clInputDevice::isLive()) {
            if (!m_no_input_said) {
                std::fprintf(stderr, "bookkeeping viewer: no input devices; the live table cannot be switched\n");
                m_no_input_said = true;
            }
            return;
        }
        const clInputInterface* pad = clInputDevice::getDebugPad();
        if (pad != nullptr && pad->chkSW(0x4)) {
            _bRealTimeMode = !_bRealTimeMode;
            updateStageInfo();
        }
        return;
    }
    if (_bRealTimeMode) {
        _bRealTimeMode = false;
        updateStageInfo();
    }
}

void clBookKeepingViewer::line_(int x, int y, const char* fmt, const char* text)
{
    char out[256];
    std::snprintf(out, sizeof out, fmt, text);
    if (m_capture != nullptr) {
        m_capture->push_back({x, y, out, m_yellow});
    } else {
        DebugString(DEBUG_ID, x, y, "%s", out);
    }
}

void clBookKeepingViewer::color_(bool yellow)
{
    m_yellow = yellow;
    if (m_capture == nullptr && clDebugFont::isLive()) {
        clDebugFont::getInstance().setColor(255, 255, yellow ? 0 : 255, 255);
    }
}

void clBookKeepingViewer::draw()
{
    line_(5, 1, "%s", "<<< BOOK KEEPING MENU >>>");
    drawCreditMenu(5, 3);
    drawTimeHistogram(5, 26);
    drawTeamworkHistogram(5, 42);
    drawStageInfo(55, 3, 0);
    drawStageInfo(55, 25, 1);
}

std::vector<clBookKeepingViewer::stLine> clBookKeepingViewer::lines()
{
    std::vector<stLine> out;
    m_capture = &out;
    draw();
    m_capture = nullptr;
    return out;
}

void clBookKeepingViewer::drawCreditMenu(int x, int y)
{
    line_(x, y, "COIN1                       %s", m_strCoin1);
    line_(x, y + 1, "COIN2                       %s", m_strCoin2);
    line_(x, y + 2, "TOTAL COINS                 %s", m_strTotalCoins);
    line_(x, y + 4, "COIN CREDITS                %s", m_strCoinCredits);
    line_(x, y + 5, "SERVICE CREDITS             %s", m_strServiceCredits);
    line_(x, y + 6, "TOTAL CREDITS               %s", m_strTotalCredits);
    line_(x, y + 8, "%s", "< ONE PLAYER GAMES >");
    line_(x, y + 9, "TIME ATTACK GAMES     %s", m_strTimeAttack);
    line_(x, y + 10, "RACE MODE GAMES       %s", m_strRaceMode);
    line_(x, y + 11, "VS MODE GAMES         %s", m_strVersusMode);
    line_(x, y + 13, "%s", "< TWO PLAYERS GAMES >");
    line_(x, y + 14, "RACE MODE GAMES       %s", m_strRaceMode2P);
    line_(x, y + 15, "VS MODE GAMES         %s", m_strVersusMode2P);
    line_(x, y + 17, "TOTAL GAMES           %s", m_strAllGameTotal);
    line_(x, y + 19, "TOTAL TIME       %s", m_strTotalTime);
    line_(x, y + 20, "PLAY TIME        %s", m_strPlayTime);
}

void clBookKeepingViewer::drawTimeHistogram(int x, int y)
{
    line_(x, y, "%s", "< TIME HISTGRAM >");
    for (int i = 0; i < 11; ++i) {
        line_(x, y + 1 + i, "%s", m_strTime[i]);
    }
    line_(x, y + 12, "AVERAGE PLAY TIME    %s", m_strAveragePlayTime);
    line_(x, y + 13, "LONGEST PLAY TIME    %s", m_strLongestPlayTime);
    line_(x, y + 14, "SHORTEST PLAY TIME   %s", m_strShortestPlayTime);
}

void clBookKeepingViewer::drawTeamworkHistogram(int x, int y)
{
    line_(x, y, "%s", "< UNISON MODE >");
    for (int i = 0; i < 10; ++i) {
        line_(x, y + 1 + i, "%s", m_strTeamworkList[i]);
    }
    line_(x, y + 11, " TOTAL PLAY %s", m_strTeamworkTotalPlay);
    line_(x, y + 12, "AVERAGE TEAMWORK %s", m_strAverageTeamwork);
    line_(x, y + 13, "HIGHEST TEAMWORK %s", m_strHighestTeamwork);
    line_(x, y + 14, "WORST TEAMWORK   %s", m_strWorstTeamwork);
}

void clBookKeepingViewer::drawStageInfo(int x, int y, int b)
{
    const bool live = _bRealTimeMode && b == currentBlock();
    if (live) {
        updateStageInfo();
        color_(true);
    }
    line_(x, y, "     %s", b == 1 ? "<VERSUS MODE>" : "<SINGLE MODE>");
    line_(x, y + 1, "%s", "             STAGE    <1>   <2>   <3>   <4> ");
    line_(x, y + 2, "    NUMBER OF PLAY %s", m_strNumPlay[b]);
    line_(x, y + 3, " BOOST GUIDE SHOWN %s", m_strBoostInfo[b]);
    line_(x, y + 4, "     AVG BOOST USE %s", m_strAvgBoostUse[b]);
    line_(x, y + 5, "  AVG O/C TAKEDOWN %s", m_strAvgOtherTakeDown[b]);
    int h = y + 6;
    if (b == 1) {
        line_(x, y + 6, "AVG RIVAL TAKEDOWN %s", m_strAvgRivalTakeDown[1]);
        h = y + 7;
    }
    line_(x, h, " NO TAKEDOWN GAMES %s", m_strNoTakeDown[b]);
    line_(x, h + 2, " NUMBER OF LANDING %s", m_strNumOfLanding[b]);
    line_(x, h + 3, "               BAD %s", m_strNumBad[b]);
    line_(x, h + 4, "              GOOD %s", m_strNumGood[b]);
    line_(x, h + 5, "         EXCELLENT %s", m_strNumExcellent[b]);
    line_(x, h + 6, "         FANTASTIC %s", m_strNumFantastic[b]);
    line_(x, h + 7, "           AMAZING %s", m_strNumAmazing[b]);
    line_(x, h + 8, "             CRASH %s", m_strNumCrash[b]);
    line_(x, h + 9, "    AVG LANDING OK %s", m_strAvgLandingOK[b]);
    line_(x, h + 11, "%s", "<CAR SELECT>  Q1A   Q1B   Q2A   Q2B   Q3A   Q3B");
    if (b == 0) {
        line_(x, h + 12, "  RACE MODE  %s", m_strCarUseNum0);
        line_(x, h + 13, "TIME ATTACK  %s", m_strCarUseNum1);
    } else {
        line_(x, h + 12, "             %s", m_strCarUseNum2);
    }
    if (live) {
        color_(false);
    }
}
