/*
 * Implements the backup clear confirmation. MY_BACKUP_CLEAR_ITEM runs the clear on its first
 * decide, then counts l_wait_frames ticks before raising m_Completed. The menu polls the item's
 * flags on each tick and swaps the captions to COMPLETED or WRITE ERROR plus an exit hint. A fresh
 * TEST press on the menu goes straight to the selected line's OnDecide, bypassing the base menu
 * tick. After the clear, the item refuses previous and next, so the cursor stays on it.
 */
#include "kelmor/testmode/my_backup_clear_menu.h"

#include <cstdio>
#include <ctime>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/records/ranking_memory.h"
#include "kernel/jvs.h"

using namespace nsKelmorGameDef;

namespace {

const char* const l_yes = "YES (CLEAR)";
const char* const l_no = "NO (CANCEL)";
const char* const l_guide1 = "SELECT WITH SERVICE BUTTON";
const char* const l_guide2 = "AND PRESS TEST BUTTON";
// Ticks between the clear and the completion report.
const int l_wait_frames = 60;

}  // namespace

MY_BACKUP_CLEAR_ITEM::MY_BACKUP_CLEAR_ITEM(const char* caption, clClock& clock)
    : TCL_LINK_ITEM(caption, nullptr), m_BlinkCount(0), m_bCleared(false), m_Completed(false), m_bWritten(false),
      m_clock(clock)
{
}

void MY_BACKUP_CLEAR_ITEM::Clear()
{
    // Ghost data is dropped even when no backup is live.
    nsGameReplay::ghostDestory();
    bool written = true;
    if (clBackup::isLive()) {
        clBackup& b = clBackup::getInstance();
        clBookkeeping::defaults(&b.getBookkeeping());
        stRankingMemory& r = b.getRankingMemory();
        // Each stage's time ranking is reset row by row, and each row gets its own rank index.
        for (auto& stage : r.m_time_ranking) {
            for (int j = 0; j < stRankingMemory::RANK_MAX; ++j) {
                stage[j].init(j);
            }
        }
        r.clearTeamwork();
        for (stTARaceData& d : b.m_data.m_time_attack_data) {
            for (auto& row : d.speed_data) {
                for (int32_t& speed : row) {
                    speed = -2;
                }
            }
            d.init_data = -1;
        }
        stGameIo& g = b.getGameIo();
        g.m_total_time = 0;
        g.m_befor_play_difficulty = DIFFICULTY_TERMINAL;
        // This month's team-ranking reset is then already done.
        const std::time_t now = std::time_t(m_clock.wallUs() / 1000000);
        std::tm local = {};
        localtime_r(&now, &local);
        g.m_teamrank_month = clRankingMemory::monthStamp(local.tm_year, local.tm_mon);
        // Written now, so completion is reported only for what is stored; a
        // failure stays requested for the frame loop to try again.
        b.requestWrite();
        // update runs straight after requestWrite, and the clear counts as written only if the
        // request was consumed.
        b.update();
        written = !b.isWriteRequest();
    }
    if (clBookkeeping::isLive()) {
        clBookkeeping::getInstance().date_clear();
    }
    // A failed JVS write also marks the clear as not written, and logs to stderr.
    if (clJVS::isLive() && !clJVS::initBackup()) {
        std::fprintf(stderr, "backup clear: the coin and credit record could not be written\n");
        written = false;
    }
    m_bWritten = written;
    m_bCleared = true;
    // Starts the countdown that OnTick turns into m_Completed.
    m_BlinkCount = l_wait_frames;
}

void MY_BACKUP_CLEAR_ITEM::OnTick(TCL_EVENT Event)
{
    // Counts down from 60, and the tick that reaches 0 sets m_Completed once. At 0 the count stays
    // put.
    if (m_BlinkCount > 0 && --m_BlinkCount == 0) {
        m_Completed = true;
    }
    TCL_CURSOR_ITEM::OnTick(Event);
}

void MY_BACKUP_CLEAR_ITEM::OnDecide()
{
    // The first decide clears. Decides during the countdown are ignored, and only after it does
    // the item act as a link again.
    if (!m_bCleared) {
        Clear();
    } else if (m_BlinkCount == 0) {
        TCL_LINK_ITEM::OnDecide();
    }
}

void MY_BACKUP_CLEAR_ITEM::OnPrevious()
{
    if (!m_bCleared) {
        TCL_LINK_ITEM::OnPrevious();
    }
}

void MY_BACKUP_CLEAR_ITEM::OnNext()
{
    if (!m_bCleared) {
        TCL_LINK_ITEM::OnNext();
    }
}

MY_BACKUP_CLEAR_MENU::MY_BACKUP_CLEAR_MENU(clClock& clock)
    : m_bCleared(false), m_strBlank{},
      tcli_MenuTitle("BACKUP DATA CLEAR"),
      tcli_CrearTitle("CLEAR ALL BACKUP DATA"),
      tcli_YesClear(l_yes, clock),
      tcli_NoCancel(l_no, nullptr),
      tcli_MenuGuide(l_guide1, 0),
      tcli_MenuGuide2(l_guide2, m_strBlank)
{
    tcli_YesClear.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_NoCancel.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    AddItem(&tcli_MenuTitle);
    AddItem(&tcli_CrearTitle);
    AddItem(&tcli_YesClear);
    AddItem(&tcli_NoCancel);
    AddItem(&tcli_MenuGuide);
    AddItem(&tcli_MenuGuide2);
    SetCursor(-1);
}

void MY_BACKUP_CLEAR_MENU::OnEnter()
{
    m_bCleared = false;
    tcli_YesClear.SetCaption(l_yes);
    // The item's flag is reset so a later visit can clear again.
    tcli_YesClear.m_bCleared = false;
    tcli_NoCancel.SetCaption(l_no);
    tcli_MenuGuide.SetCaption(l_guide1);
    tcli_MenuGuide2.SetCaption(l_guide2);
    SetCursor(-1);
}

void MY_BACKUP_CLEAR_MENU::OnTick(TCL_EVENT Event)
{
    if (!m_bCleared && tcli_YesClear.m_bCleared) {
        m_bCleared = true;
    }
    // One-shot: m_Completed is dropped once the captions have been swapped.
    if (tcli_YesClear.m_Completed) {
        tcli_NoCancel.SetCaption(tcli_YesClear.m_bWritten ? "COMPLETED  " : "WRITE ERROR");
        tcli_MenuGuide.SetCaption("PRESS TEST BUTTON TO EXIT");
        tcli_MenuGuide2.SetCaption("");
        tcli_YesClear.m_Completed = false;
    }
    // Anything but a fresh TEST press goes to the base menu tick.
    if (!(Event & TclPress(TCL_EVENT_SELECT))) {
        TCL_MENU::OnTick(Event);
        return;
    }
    // A TEST press reaches only the two choice lines. On any other line it does nothing.
    if (GetItem(m_Cursor) == &tcli_YesClear) {
        tcli_YesClear.OnDecide();
    } else if (GetItem(m_Cursor) == &tcli_NoCancel) {
        tcli_NoCancel.OnDecide();
    }
}
