/*
 * Operator settings page backed by the game and hardware records of the backup image. OnEnter
 * loads the records into members, adjusting the machine count and link id. OnTick steps the value
 * on the chosen line under the rules that tie difficulty and continue to the link id and machine
 * count. TraceStrDate rebuilds every caption, and SetGreyFlags greys the lines TEST will not
 * change. OnExit writes all members back, sets the seat device's motion level when it is in range,
 * and asks for one backup write.
 */
#include "kelmor/testmode/my_game_assignments_menu.h"

#include <cstdio>
#include <initializer_list>

#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/app_system.h"

using namespace nsKelmorGameDef;

namespace {

// Each table is indexed by the stored value, and fromTable guards every lookup.
const char* const str_level_data[] = {"  VERY EASY ", "  EASY      ", "  NORMAL    ", "  HARD      ", "  VERY HARD "};
const char* const str_lang_data[] = {"  JAPANESE", "  ENGLISH ", "  CHINESE "};
const char* const str_color_data[] = {"ORANGE    ", "BLUE      ", "YELLOW    ", "GREEN     "};
const char* const l_none = "  -- ";

const int l_levels = 5;
const int l_links = 4;  // link ids, and car colours by link id

// A stored value outside its table is shown as none and never indexes it.
template <size_t N>
const char* fromTable(const char* const (&table)[N], int value)
{
    // For example, -1 or 5 for difficulty shows "  -- " instead of reading past the five entries.
    return value >= 0 && value < int(N) ? table[value] : l_none;
}

// Without a live app system the region is treated as not export, and the language line is left
// out.
bool isExport() { return clAppSystem::isLive() && clAppSystem::getInstance().getRegionCode() == REGION_CODE_EX; }

// Longer text is cut to 31 characters, so the buffer always stays terminated.
void put(char (&out)[32], const char* text) { std::snprintf(out, sizeof out, "%s", text); }

}  // namespace

MY_GAME_ASSIGNMENTS_MENU::MY_GAME_ASSIGNMENTS_MENU()
    : m_BeforeSetLevel(clBackup::isLive() ? clBackup::getInstance().getGameIo().m_difficulty : DIFFICULTY_NORMAL),
      m_BeforeGameLevel(2), m_GameLevel(2), m_SoundFlag(true), m_MotionFlag(true), m_SpeedMeter(true),
      m_WinnerContinue(true), m_CabinetMotion(1), m_TotalMachine(1), m_LinkId(1), m_CabinetColor(2), m_LangMode(0),
      m_strDifficulty{}, m_strAdvertiseSound{}, m_strAdvertiseVibration{}, m_strSpeedMeter{}, m_strCabinetMotion{},
      m_strTotalMachine{}, m_strLinkId{}, m_strCabinetCarColor{}, m_strVSWinnerContinue{}, m_strLanguageMode{},
      m_bExport(isExport()),
      tcli_MenuTitle("GAME ASSIGNMENTS"),
      tcls_Difficulty("DIFFICULTY          ", m_strDifficulty),
      tcls_AdvertiseSound("ADVERTISE SOUND     ", m_strAdvertiseSound),
      tcls_AdvertiseVibration("ADVERTISE VIBRATION ", m_strAdvertiseVibration),
      tcls_SpeedMeter("SPEEDOMETER         ", m_strSpeedMeter),
      tcls_CabinetMotion("CABINET MOTION      ", m_strCabinetMotion),
      tcls_TotalMachine("TOTAL MACHINE       ", m_strTotalMachine),
      tcls_LinkId("LINK ID             ", m_strLinkId),
      tcls_CabinetCarColor("CABINET CAR COLOR   ", m_strCabinetCarColor),
      tcls_WinnerContinue("VS MODE 1ST CONTINUE", m_strVSWinnerContinue),
      tcls_LanguageMode("SYSTEM LANGUAGE     ", m_strLanguageMode),
      tcli_MenuExit("EXIT                         ", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0)
{
    // Captions are built from the defaults at construction, so the page has text even before any
    // OnEnter.
    TraceStrDate();
    tcli_MenuExit.SetCaptionAlign(TCL_TEXT_ALIGN_LEFT);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcls_Difficulty, &tcls_AdvertiseSound, &tcls_AdvertiseVibration, &tcls_SpeedMeter,
             &tcls_CabinetMotion, &tcls_TotalMachine, &tcls_LinkId, &tcls_WinnerContinue}) {
        AddItem(line);
    }
    // The language line takes cursor index 9 only in the export region; LINE_LANGUAGE is never
    // reached otherwise.
    if (m_bExport) {
        AddItem(&tcls_LanguageMode);
    }
    AddItem(&tcli_MenuExit);
    AddItem(&tcli_MenuGuide1);
    AddItem(&tcli_MenuGuide2);
    AddItem(&tcli_WriteError);
    SetCursor(-1);
}

void MY_GAME_ASSIGNMENTS_MENU::TraceStrDate()
{
    put(m_strAdvertiseSound, m_SoundFlag ? "  ON " : "  OFF");
    put(m_strAdvertiseVibration, m_MotionFlag ? "  ON " : "  OFF");
    put(m_strSpeedMeter, m_SpeedMeter ? "  KM/H" : "  MPH ");
    // Unsigned, so any stored count prints as it was stored.
    std::snprintf(m_strTotalMachine, sizeof m_strTotalMachine, "  %d", int(unsigned(m_TotalMachine) + 1u));
    // Link ids are shown one-based: id 0 prints "  1". Any id outside 0 to 3 prints none.
    if (m_LinkId >= 0 && m_LinkId < l_links) {
        std::snprintf(m_strLinkId, sizeof m_strLinkId, "  %d", m_LinkId + 1);
    } else {
        put(m_strLinkId, l_none);
    }
    put(m_strCabinetCarColor, fromTable(str_color_data, m_CabinetColor));
    put(m_strLanguageMode, fromTable(str_lang_data, m_LangMode));
    // With cabinet motion off, vibration shows none whatever its flag holds.
    if (m_CabinetMotion != 0) {
        put(m_strCabinetMotion, "  ON");
    } else {
        put(m_strCabinetMotion, "  OFF");
        put(m_strAdvertiseVibration, l_none);
    }
    // Difficulty applies only to link id 0, so other ids show none.
    put(m_strDifficulty, m_LinkId != 0 ? l_none : fromTable(str_level_data, m_GameLevel));
    // Continue shows only on link id 0 with more than one machine, since m_TotalMachine is the
    // count minus one.
    if (m_LinkId != 0 || m_TotalMachine == 0) {
        put(m_strVSWinnerContinue, l_none);
    } else {
        put(m_strVSWinnerContinue, m_WinnerContinue ? "  ON    " : "  OFF   ");
    }
}

void MY_GAME_ASSIGNMENTS_MENU::SetGreyFlags()
{
    tcls_Difficulty.SetColorChangeFlg(m_LinkId != 0);
    tcls_WinnerContinue.SetColorChangeFlg(m_TotalMachine == 0 || m_LinkId != 0);
    tcls_AdvertiseVibration.SetColorChangeFlg(m_CabinetMotion == 0);
}

void MY_GAME_ASSIGNMENTS_MENU::OnEnter()
{
    if (clBackup::isLive()) {
        clBackup& b = clBackup::getInstance();
        const stGameIo& g = b.getGameIo();
        const stHardSetting& h = b.getHardSetting();
        // The stored difficulty is kept as m_BeforeGameLevel as well as loaded for editing.
        m_GameLevel = m_BeforeGameLevel = g.m_difficulty;
        m_CabinetMotion = h.m_motion_level;
        m_SoundFlag = g.m_adv_sound != 0;
        m_MotionFlag = g.m_adv_motion != 0;
        m_WinnerContinue = g.m_winner_continue != 0;
        m_SpeedMeter = g.m_speed_meter_mark == SPEED_METER_MARK_KM;
        // The record holds the machine count and the page holds count minus one, so a stored 2
        // becomes 1.
        m_TotalMachine = int(unsigned(h.m_total_machine) - 1u);
        m_LinkId = h.m_link_id;
        // The colour follows the link id as stored, not the stored colour.
        m_CabinetColor = h.m_link_id;
        m_LangMode = g.m_language_mode;
        // An unknown link id is kept as it is.
        if (m_LinkId >= 0 && m_LinkId < l_links && m_LinkId > m_TotalMachine) {
            m_LinkId = m_TotalMachine;
        }
    }
    TraceStrDate();
    tcls_Difficulty.SetColorChangeFlg(m_LinkId != 0);
    tcls_WinnerContinue.SetColorChangeFlg(m_TotalMachine == 0 || m_LinkId != 0);
}

void MY_GAME_ASSIGNMENTS_MENU::OnTick(TCL_EVENT Event)
{
    // Values change only when TestModeDecideCursor returns a chosen line, and then the captions
    // are rebuilt.
    if (TCL_CURSOR_ITEM* line = TestModeDecideCursor(*this, Event)) {
        const bool link_known = m_LinkId >= 0 && m_LinkId < l_links;
        // Mapping the exit line to 0 sends it to default, so leaving changes no value.
        switch (line == &tcli_MenuExit ? 0 : m_Cursor) {
        case LINE_DIFFICULTY:
            if (m_LinkId == 0) {
                // Cycles 0, 1, 2, 3, 4, 0, and an out-of-table level restarts at 0.
                m_GameLevel = (m_GameLevel >= 0 && m_GameLevel < l_levels) ? (m_GameLevel + 1) % l_levels : 0;
            }
            break;
        case LINE_SOUND:
            m_SoundFlag = !m_SoundFlag;
            break;
        case LINE_VIBRATION:
            m_MotionFlag = !m_MotionFlag;
            break;
        case LINE_SPEED:
            m_SpeedMeter = !m_SpeedMeter;
            break;
        // Parity sets the new value: 0 becomes 1, 1 becomes 0, 2 becomes 1 and 3 becomes 0.
        case LINE_MOTION:
            // ON is stored as level 1 whatever level was stored.
            m_CabinetMotion = (m_CabinetMotion % 2 + 1) % 2;
            break;
        case LINE_TOTAL:
            // Steps through machine indexes 0 to 3, i.e. one to four machines. A stored count of 0
            // (index -1 after the unsigned wrap) goes to 0.
            m_TotalMachine = int((unsigned(m_TotalMachine) + 1u) % 4u);
            // Lowering the machine count drags a known link id down with it, keeping the link
            // within the machines present.
            if (link_known && m_TotalMachine < m_LinkId) {
                m_LinkId = m_TotalMachine;
            }
            break;
        case LINE_LINK:
            // With two machines (index 1), the steps run 0, 1, then 2 which exceeds 1 and resets
            // to 0. An unknown id restarts at 0.
            m_LinkId = link_known ? (m_LinkId + 1) % l_links : 0;
            if (m_LinkId > m_TotalMachine) {
                m_LinkId = 0;
            }
            break;
        case LINE_CONTINUE:
            // With a single machine, continue has no effect and stays greyed.
            if (m_TotalMachine != 0) {
                m_WinnerContinue = !m_WinnerContinue;
            }
            break;
        case LINE_LANGUAGE:
            if (m_bExport) {
                // Only US and CN alternate. Any other stored mode goes to US on the first press.
                m_LangMode = m_LangMode == LANGUAGE_MODE_US ? LANGUAGE_MODE_CN : LANGUAGE_MODE_US;
            }
            break;
        default:
            break;
        }
        TraceStrDate();
    }
    // Grey flags are refreshed every tick, not only after a change, so the vibration flag follows
    // the motion setting from the first frame.
    SetGreyFlags();
    TCL_MENU::OnTick(Event);
}

void MY_GAME_ASSIGNMENTS_MENU::OnExit()
{
    // Without a backup image, edits are dropped on leaving.
    if (!clBackup::isLive()) {
        return;
    }
    clBackup& b = clBackup::getInstance();
    stGameIo& g = b.getGameIo();
    stHardSetting& h = b.getHardSetting();
    g.m_difficulty = m_GameLevel;
    h.m_motion_level = m_CabinetMotion;
    h.m_link_id = m_LinkId;
    // Adds back the one removed in OnEnter, so index 1 is stored as 2 machines.
    h.m_total_machine = int(unsigned(m_TotalMachine) + 1u);
    // The seat device is only told levels inside its enumeration; other values are saved to the
    // image but not applied.
    if (clKelmorSheetDevice::isLive() && m_CabinetMotion >= KSCML_NO && m_CabinetMotion <= KSCML_LEVEL3) {
        clKelmorSheetDevice::getInstance().setCabinetMotionLevel(emKelmorSheetCabinetMotionLevel(m_CabinetMotion));
    }
    g.m_adv_sound = m_SoundFlag;
    g.m_adv_motion = m_MotionFlag;
    g.m_winner_continue = m_WinnerContinue;
    g.m_speed_meter_mark = m_SpeedMeter ? SPEED_METER_MARK_KM : SPEED_METER_MARK_MILE;
    // The colour written back is the link id as loaded on entry, not the edited link id.
    g.m_cabinet_color = m_CabinetColor;
    g.m_language_mode = m_LangMode;
    // All fields are set before the one write request.
    b.requestWrite();
}

bool MY_GAME_ASSIGNMENTS_MENU::check_bookkeep_clear()
{
    if (!clBackup::isLive()) {
        return true;
    }
    const stBookkeeping& k = clBackup::getInstance().getBookkeeping();
    uint32_t plays = 0;
    // Sums the play counts of the first three modes of every stage. True means no play is
    // recorded, and also when there is no backup image.
    for (const stStage& s : k.m_stage) {
        for (int m = 0; m < 3; ++m) {
            plays += s.m_mode[m].m_play_count;
        }
    }
    return plays == 0;
}
