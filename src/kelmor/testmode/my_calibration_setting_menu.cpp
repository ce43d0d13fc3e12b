/*
 * Calibration pages for the two steering wheels and the four pedals, plus the menu that links to
 * them. Each page re-reads its analog channel on every render in GetInput. It shows the live value
 * with the stored top byte beside it, and disables the save line while the reading is out of
 * bounds. Choosing save writes the value to the input layer's defaults first, then storeSetting
 * copies that handle's whole record into the backup image. The cursor indexes 7/8 and 8/9 that the
 * pages test come from the order in which their constructors add items.
 */
#include "kelmor/testmode/my_calibration_setting_menu.h"

#include <cstdio>
#include <initializer_list>

#include "kelmor/records/game_backup.h"
#include "kernel/input_jvs.h"

namespace {

const char* const l_title = "CALIBRATION SETTING";
const char* const l_guide1 = "SELECT WITH SERVICE BUTTON";
const char* const l_guide2 = "AND PRESS TEST BUTTON";
// Every saved steering centre goes out with this same width; only the centre comes from the live
// reading.
const int l_steering_width = 0x5E00;

// The live list's record of a handle, copied whole into the backup image.
void storeSetting(int handle)
{
    // With no backup image, a save still reaches the input layer through the setDefault call made
    // just before, but it is not kept in the image.
    if (!clBackup::isLive()) {
        return;
    }
    const clInputJVS::stVolumeSetting& from = clInputJVS::getDefault(handle);
    stVolumeSetting& to = clBackup::getInstance().getVolumeSetting(unsigned(handle));
    to.m_center = from.m_center;
    to.m_width = from.m_width;
    to.m_accel[0] = from.m_accel[0];
    to.m_accel[1] = from.m_accel[1];
    to.m_brake[0] = from.m_brake[0];
    to.m_brake[1] = from.m_brake[1];
    // One write request covers all six fields, so the image never holds a half-copied record from
    // this path.
    clBackup::getInstance().requestWrite();
}

// Bits 8 to 15 of a stored value.
int topByte(int32_t value) { return int((uint32_t(value) >> 8) & 0xFF); }

}  // namespace

CALIBRATION_STEERING_MENU::CALIBRATION_STEERING_MENU(bool player)
    : m_strSteering{}, m_strBlank{},
      tcli_MenuTitle(l_title),
      tcli_Title(player ? "<STEERING LEFT>" : "<STEERING RIGHT>"),
      tcls_Blank("", m_strBlank),
      tcls_Steering("", m_strSteering),
      tcli_SaveExit("SET CENTER & EXIT", nullptr),
      tcli_CancelExit("CANCEL & EXIT    ", nullptr),
      tcli_MenuGuide(l_guide1, 1),
      tcli_MenuGuide2(l_guide2, m_strBlank),
      m_PlayerFlg(player), m_SteeringDate(0), m_nSteeringDate(0)
{
    tcls_Steering.SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{&tcli_Title, &tcli_SaveExit, &tcli_CancelExit,
                                                           &tcli_MenuGuide, &tcli_MenuGuide2}) {
        item->SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    }
    tcli_Title.SetVisible(1);
    // Add order fixes the cursor index of each line, counting repeated blanks: title 0, caption 1,
    // blanks 2 and 3, reading 4, blanks 5 and 6, save 7, cancel 8. GetInput and OnTick test 7 and
    // 8, so inserting a line earlier means changing those numbers.
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcli_Title, &tcls_Blank, &tcls_Blank, &tcls_Steering, &tcls_Blank, &tcls_Blank,
             &tcli_SaveExit, &tcli_CancelExit, &tcli_MenuGuide, &tcli_MenuGuide2}) {
        AddItem(item);
    }
    SetCursor(-1);
}

void CALIBRATION_STEERING_MENU::OnEnter()
{
    // The parenthesised value is the stored centre's top byte; without a backup image it keeps
    // whatever it held before, 0 on the first entry.
    if (clBackup::isLive()) {
        m_SteeringDate = topByte(clBackup::getInstance().getVolumeSetting(unsigned(Handle())).m_center);
    }
}

void CALIBRATION_STEERING_MENU::GetInput()
{
    TestModeReadInput(&m_Input);
    // The left player's wheel is analog channel 0 and the right one is channel 4; only the first
    // element of the channel is used.
    m_nSteeringDate = m_Input.m_analog[m_PlayerFlg ? 0 : 4][0];
    std::snprintf(m_strSteering, sizeof m_strSteering, "%2xh (%2xh)", unsigned(m_nSteeringDate),
                  unsigned(m_SteeringDate));
    // Saved centres stay inside what the input layer accepts.
    const bool bad = unsigned(m_nSteeringDate - 0x61) > 0x3Eu;
    tcls_Steering.SetColorChangeFlg(bad);
    tcli_SaveExit.SetDisabled(bad);
    // The cursor leaves a disabled save line for cancel, so TEST cannot land on a save that is
    // refused.
    if (bad && m_Cursor == 7) {
        m_Cursor = 8;
    }
}

TCL_LOCATOR CALIBRATION_STEERING_MENU::OnRender(const TCL_LOCATOR& locator)
{
    // Reading in OnRender refreshes the caption and the bounds check every frame, not just on
    // input events.
    GetInput();
    return TCL_MENU::OnRender(locator);
}

void CALIBRATION_STEERING_MENU::OnTick(TCL_EVENT Event)
{
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        // The cursor is taken before TestModeDecideCursor so the save test uses the line TEST was
        // pressed on.
        const Int cursor = m_Cursor;
        TestModeDecideCursor(*this, Event);
        if (cursor == 7) {
            // The byte reading is stored as the top byte, so 0x80 becomes 0x8000, and on the next
            // entry topByte shows it as 80h again.
            clInputJVS::setDefaultCenter(Handle(), m_nSteeringDate << 8, l_steering_width);
            storeSetting(Handle());
            m_Cursor = 8;
        }
    }
    TCL_MENU::OnTick(Event);
}

CALIBRATION_MIN_MAX_MENU::CALIBRATION_MIN_MAX_MENU(bool kind, bool left_right)
    : m_strMax{}, m_strMin{}, m_strBlank{},
      tcli_MenuTitle(l_title),
      tcli_Title(kind ? (left_right ? "<GAS LEFT>" : "<GAS RIGHT>") : (left_right ? "<BRAKE LEFT>" : "<BRAKE RIGHT>")),
      tcls_Blank("", m_strBlank),
      tcls_Max("", m_strMax),
      tcls_Min("", m_strMin),
      tcli_SaveExit("SET & EXIT   ", nullptr),
      tcli_CancelExit("CANCEL & EXIT", nullptr),
      tcli_MenuGuide(l_guide1, 1),
      tcli_MenuGuide2(l_guide2, m_strBlank),
      m_KindFlg(kind), m_LeftRightFlg(left_right), m_Min(0), m_Max(0), m_beforeMin(0), m_beforeMax(0)
{
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{&tcli_Title, &tcls_Max, &tcls_Min, &tcli_SaveExit,
                                                           &tcli_CancelExit, &tcli_MenuGuide, &tcli_MenuGuide2}) {
        item->SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    }
    tcli_Title.SetVisible(1);
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcli_Title, &tcls_Blank, &tcls_Blank, &tcls_Max, &tcls_Min, &tcls_Blank, &tcls_Blank,
             &tcli_SaveExit, &tcli_CancelExit, &tcli_MenuGuide, &tcli_MenuGuide2}) {
        AddItem(item);
    }
    SetCursor(-1);
}

void CALIBRATION_MIN_MAX_MENU::OnEnter()
{
    TestModeReadInput(&m_Input);
    // Seeding both ends with the current reading starts the window at span 0, so save stays
    // refused until the pedal has travelled.
    m_Min = m_Max = m_Input.m_analog[Channel()][0];
    if (clBackup::isLive()) {
        const stVolumeSetting& s = clBackup::getInstance().getVolumeSetting(unsigned(Handle()));
        // Gas pages read the accel pair and brake pages the brake pair; index 0 holds the minimum
        // and index 1 the maximum, as OnTick writes them.
        const int32_t(&range)[2] = m_KindFlg ? s.m_accel : s.m_brake;
        m_beforeMin = topByte(range[0]);
        m_beforeMax = topByte(range[1]);
    }
}

void CALIBRATION_MIN_MAX_MENU::GetInput()
{
    TestModeReadInput(&m_Input);
    const int v = m_Input.m_analog[Channel()][0];
    // The window only widens while the page is open, so one full press and release records the
    // whole travel.
    if (v < m_Min) {
        m_Min = v;
    }
    if (v > m_Max) {
        m_Max = v;
    }
    // A span under 32 is refused with neither line coloured.
    const bool high = m_Max > 0xEF;
    const bool low = m_Min <= 0x0F;
    // A span of 0x20 or more with the minimum from 0x10 and the maximum up to 0xEF is accepted. A
    // minimum of 0x0F or a maximum of 0xF0 also colours that line.
    const bool bad = high || low || m_Max - m_Min <= 0x1F;
    tcls_Max.SetColorChangeFlg(bad && high);
    tcls_Min.SetColorChangeFlg(bad && low);
    tcli_SaveExit.SetDisabled(bad);
    // Here save is index 8 and cancel 9, because this page has one more reading line than the
    // steering page.
    if (bad && m_Cursor == 8) {
        m_Cursor = 9;
    }
    std::snprintf(m_strMax, sizeof m_strMax, "MAX %2xh (%2xh)", unsigned(m_Max), unsigned(m_beforeMax));
    std::snprintf(m_strMin, sizeof m_strMin, "MIN %2xh (%2xh)", unsigned(m_Min), unsigned(m_beforeMin));
}

TCL_LOCATOR CALIBRATION_MIN_MAX_MENU::OnRender(const TCL_LOCATOR& locator)
{
    GetInput();
    return TCL_MENU::OnRender(locator);
}

void CALIBRATION_MIN_MAX_MENU::OnTick(TCL_EVENT Event)
{
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        const Int cursor = m_Cursor;
        TestModeDecideCursor(*this, Event);
        if (cursor == 8) {
            if (m_KindFlg) {
                // Both ends go to the input layer as top bytes of the window last shown, e.g. 0x20
                // and 0xE0 become 0x2000 and 0xE000.
                clInputJVS::setDefaultAccel(Handle(), m_Min << 8, m_Max << 8);
            } else {
                clInputJVS::setDefaultBrake(Handle(), m_Min << 8, m_Max << 8);
            }
            storeSetting(Handle());
            m_Cursor = 9;
        }
    }
    TCL_MENU::OnTick(Event);
}

// Each link line owns its page: true selects handle 0 (left), and the first bool of a pedal page
// picks gas over brake.
MY_CALIBRATION_SETTING_MENU::MY_CALIBRATION_SETTING_MENU()
    : tcli_MenuTitle(l_title),
      tclm_SteeringL(true), tcli_SteeringL("STEERING LEFT ", &tclm_SteeringL),
      tclm_SteeringR(false), tcli_SteeringR("STEERING RIGHT", &tclm_SteeringR),
      tclm_GasL(true, true), tcli_GasL("GAS LEFT      ", &tclm_GasL),
      tclm_GasR(true, false), tcli_GasR("GAS RIGHT     ", &tclm_GasR),
      tclm_BrakeL(false, true), tcli_BrakeL("BRAKE LEFT    ", &tclm_BrakeL),
      tclm_BrakeR(false, false), tcli_BrakeR("BRAKE RIGHT   ", &tclm_BrakeR),
      tcli_MenuExit("EXIT          ", nullptr),
      tcli_MenuGuide1(l_guide1, 0),
      tcli_MenuGuide2(l_guide2, 0)
{
    AddItem(&tcli_MenuTitle);
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{&tcli_SteeringL, &tcli_SteeringR, &tcli_GasL, &tcli_GasR,
                                                           &tcli_BrakeL, &tcli_BrakeR, &tcli_MenuExit,
                                                           &tcli_MenuGuide1, &tcli_MenuGuide2}) {
        item->SetCaptionAlign(TCL_TEXT_ALIGN_CENTER);
        AddItem(item);
    }
    // The write error item is added last, after the guides, so it sits below every selectable
    // line.
    AddItem(&tcli_WriteError);
    SetCursor(-1);
}

void MY_CALIBRATION_SETTING_MENU::OnTick(TCL_EVENT Event)
{
    // TEST acts on the line under the cursor, opening the linked page or leaving on EXIT.
    TestModeDecideCursor(*this, Event);
    TCL_MENU::OnTick(Event);
}
