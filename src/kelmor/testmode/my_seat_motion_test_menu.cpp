/*
 * Runs the SEAT MOTION TEST page. INITIALIZE starts a clSheetInitMDX job that is stepped once per
 * tick under a time limit. The status goes 1 (incomplete), 2 (initialising), 3 (completed), and a
 * failure returns it to 1 with the error mark. Only once completed do UP, DOWN and MOVE TO NEUTRAL
 * drive the seat through TestModeSeat. Each tick handles the SELECT press, drives the seat,
 * rewrites the row texts and limit-sensor readings, and steps the job, in that order. The page
 * owns the job and frees it on success, failure, entry, exit and destruction.
 */
#include "kelmor/testmode/my_seat_motion_test_menu.h"

#include <cstdio>
#include <initializer_list>

#include "kernel/error_disp.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/seat_board_state.h"
#include "kelmor/testmode/testmode_input.h"
#include "service/sheet_init_mdx.h"

namespace {

// The limit switches read 0 when touched: player 2's bit 7 up, player 1's bit 2 down.
const Uint8 l_up_limit_bit = 0x80;
const Uint8 l_down_limit_bit = 0x04;
// The same analog channel that the input test shows as SEAT SLANT.
const int l_slant_channel = 3;

}  // namespace

// Status 1 with a previous status of 0 makes the first status trace write "INCOMPLETE".
SEAT_MOTION_TEST_MENU::SEAT_MOTION_TEST_MENU(clClock& clock)
    : m_clock(clock),
      m_InitStartUs(0),
      m_InitStatus(1),
      m_BeforeInitStatus(0),
      m_SeatState(0),
      m_SwitchCount(0),
      m_SeatError(false),
      m_strBlank{},
      m_strInitialize{},
      m_strSeatUp{},
      m_strSeatDown{},
      m_strSeatNeutral{},
      m_strUpLimit{},
      m_strDownLimit{},
      m_strSeatPos{},
      tcli_MenuTitle("SEAT MOTION TEST"),
      tcli_Blank("", m_strBlank),
      tcli_Initialize("INITIALIZE           ", m_strInitialize),
      tcli_SeatUp("UP                   ", m_strSeatUp),
      tcli_SeatDown("DOWN                 ", m_strSeatDown),
      tcli_SeatNeutral("MOVE TO NEUTRAL      ", m_strSeatNeutral),
      tcli_MenuExit("EXIT", nullptr),
      tcli_SeatUpLimit("  UP LIMIT SENSOR      ", m_strUpLimit),
      tcli_SeatDownLimit("  DOWN LIMIT SENSOR    ", m_strDownLimit),
      tcli_SeatPosition("  SEAT SLANT           ", m_strSeatPos),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0),
      m_SeatInit(nullptr)
{
    tcli_MenuTitle.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    // OnTick chooses actions by cursor index in this order: 2 INITIALIZE, 3 UP, 4 DOWN, 5 NEUTRAL,
    // 6 EXIT. Adding or moving a row before EXIT changes those indexes.
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcli_Blank, &tcli_Initialize, &tcli_SeatUp, &tcli_SeatDown, &tcli_SeatNeutral,
             &tcli_MenuExit, &tcli_Blank, &tcli_SeatUpLimit, &tcli_SeatDownLimit, &tcli_SeatPosition, &tcli_Blank,
             &tcli_MenuGuide1, &tcli_MenuGuide2}) {
        AddItem(item);
    }
    SetCursor(-1);
}

// Frees a job still unfinished when the page goes.
SEAT_MOTION_TEST_MENU::~SEAT_MOTION_TEST_MENU() { delete m_SeatInit; }

void SEAT_MOTION_TEST_MENU::ReadSensors()
{
    stTestModeInput in;
    // On a failed read the sensor texts keep their last values.
    if (!TestModeReadInput(&in)) {
        return;
    }
    // A switch that reads 0 (touched) shows ON.
    TestModeCopyText(m_strUpLimit, (in.m_sw[1][0] & l_up_limit_bit) ? "OFF" : "ON");
    TestModeCopyText(m_strDownLimit, (in.m_sw[0][0] & l_down_limit_bit) ? "OFF" : "ON");
    std::snprintf(m_strSeatPos, sizeof m_strSeatPos, "%2xh", in.m_analog[l_slant_channel][0]);
}

void SEAT_MOTION_TEST_MENU::SetMoveColour(bool changed)
{
    tcli_SeatUp.SetColorChangeFlg(changed);
    tcli_SeatDown.SetColorChangeFlg(changed);
    tcli_SeatNeutral.SetColorChangeFlg(changed);
}

void SEAT_MOTION_TEST_MENU::TraceStrDate()
{
    // The move rows show their states only once completed. Otherwise they show "--", or "ERROR"
    // after a failed job, in grey.
    if (m_InitStatus == 3) {
        TestModeCopyText(m_strSeatUp, m_SeatState == 1 ? "ON" : "OFF");
        TestModeCopyText(m_strSeatDown, m_SeatState == 2 ? "ON" : "OFF");
        TestModeCopyText(m_strSeatNeutral, m_SeatState == 3 ? "ON" : "OFF");
        SetMoveColour(false);
    } else {
        const char* text = m_SeatError ? "ERROR" : "--";
        TestModeCopyText(m_strSeatUp, text);
        TestModeCopyText(m_strSeatDown, text);
        TestModeCopyText(m_strSeatNeutral, text);
        SetMoveColour(true);
    }
    ReadSensors();
}

void SEAT_MOTION_TEST_MENU::InitDateTrace()
{
    // Returns unless the status is initialising; the helper has already written or blinked the
    // text.
    if (!TestModeInitStatusText(m_strInitialize, m_InitStatus, m_BeforeInitStatus, m_SwitchCount, 2, 1, 3)) {
        return;
    }
    if (m_SeatInit == nullptr) {
        return;
    }
    // The job is finished: it is freed, the status becomes completed and the seat is told to enter
    // its test mode.
    if (m_SeatInit->run()) {
        delete m_SeatInit;
        m_SeatInit = nullptr;
        m_InitStatus = 3;
        if (TestModeSeat() != nullptr) {
            TestModeSeat()->execTestMode(true);
        }
    } else if (m_SeatInit->getErrorId() != ERROR_ID_NO) {
        std::fprintf(stderr, "seat test: the seat's initialisation failed with Error %d\n",
                     clErrorDisp::getErrorCode(m_SeatInit->getErrorId()));
        FailInit();
    } else if (m_clock.monotonicUs() - m_InitStartUs >= INIT_LIMIT_US) {
        clKelmorSheetDevice* seat = TestModeSeat();
        std::fprintf(stderr, "seat test: the seat's initialisation did not end within %d s (still in %s); stopped\n",
                     int(INIT_LIMIT_US / 1000000),
                     seat != nullptr ? seat->getGameStatusName(seat->getReceiveGameStatus()) : "no status");
        FailInit();
    }
}

void SEAT_MOTION_TEST_MENU::FailInit()
{
    if (TestModeSeat() != nullptr) {
        TestModeSeat()->setGameStatus(KSGS_ENTER_TEST_MODE, true);
    }
    // A previous status of 0 makes the next trace rewrite "INCOMPLETE"; m_SeatError turns the move
    // rows to "ERROR".
    m_BeforeInitStatus = 0;
    m_InitStatus = 1;
    m_SeatError = true;
    delete m_SeatInit;
    m_SeatInit = nullptr;
}

void SEAT_MOTION_TEST_MENU::OnTick(TCL_EVENT Event)
{
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        const int index = GetCursor();
        switch (index) {
        case 2:
            // With the exit notice in the same event (TEST and SERVICE
            // together) the job would be stopped before it ran a step: none
            // starts, and a failed job's marks stay.
            if (m_InitStatus == 1 && !(Event & TCL_EVENT_EXIT)) {
                m_InitStatus = 2;
                m_SeatError = false;
                delete m_SeatInit;
                m_SeatInit = new clSheetInitMDX();
                m_InitStartUs = m_clock.monotonicUs();
            }
            break;
        case 3:
        case 4:
            if (m_InitStatus == 3) {
                // Toggles: UP at index 3 gives state 1, and a second press gives 0. DOWN gives 2.
                // Choosing the other direction switches straight to it.
                m_SeatState = m_SeatState == index - 2 ? 0 : index - 2;
            }
            break;
        case 5:
            if (m_InitStatus == 3) {
                // Neutral does not toggle; it runs until the move reports that it has ended.
                m_SeatState = 3;
            }
            break;
        case 6:
            // EXIT is ignored while a job is running.
            if (m_InitStatus != 2) {
                tcli_MenuExit.OnDecide();
            }
            break;
        default: break;
        }
    }
    if (m_InitStatus == 3 && TestModeSeat() != nullptr) {
        clKelmorSheetDevice& s = *TestModeSeat();
        switch (m_SeatState) {
        case 1:
        case 2:
            // A false return from the move ends the move and the state goes back to idle.
            if (!s.sheetMoveTestMode(m_SeatState == 1 ? 0.05f : -0.05f)) {
                m_SeatState = 0;
            }
            break;
        case 3:
            if (s.sheetMoveCenterTestMode(0.1f, 0.05f)) {
                m_SeatState = 0;
            }
            break;
        default: break;
        }
        // Called every completed tick, after any move command.
        s.execTestMode(false);
    }
    // The texts are written before the job step, so a job that completes in this tick shows ON/OFF
    // rows from the next tick.
    TraceStrDate();
    InitDateTrace();
    TCL_MENU::OnTick(Event);
}

void SEAT_MOTION_TEST_MENU::OnEnter()
{
    // An initialisation of an earlier visit is not resumed.
    delete m_SeatInit;
    m_SeatInit = nullptr;
    m_InitStatus = 1;
    m_BeforeInitStatus = 0;
    m_SeatState = 0;
    m_SeatError = false;
    // The move rows start greyed at "--" until an initialisation completes; the sensors are read
    // at once.
    TestModeCopyText(m_strSeatUp, "--");
    TestModeCopyText(m_strSeatDown, "--");
    TestModeCopyText(m_strSeatNeutral, "--");
    SetMoveColour(true);
    ReadSensors();
}

void SEAT_MOTION_TEST_MENU::OnExit()
{
    clKelmorSheetDevice* seat = TestModeSeat();
    if (seat != nullptr) {
        if (m_InitStatus == 2) {
            // The board's start-up is abandoned: back to the test status, so
            // the next INITIALIZE starts it afresh.
            seat->setGameStatus(KSGS_ENTER_TEST_MODE, true);
        }
        // Called whenever the seat exists, whatever the status.
        seat->exitTestMode();
    }
    // A running job is dropped, not resumed.
    delete m_SeatInit;
    m_SeatInit = nullptr;
    // An exit notice (TEST and SERVICE together) leaves the page open with the
    // seat out of its test mode: it starts over from INCOMPLETE, so EXIT and
    // INITIALIZE work again.
    m_InitStatus = 1;
    m_BeforeInitStatus = 0;
    m_SeatState = 0;
}
