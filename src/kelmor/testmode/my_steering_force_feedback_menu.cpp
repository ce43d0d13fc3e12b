/*
 * Drives the steering force-feedback test page: each tick refreshes the units' fault flags, acts
 * on a SELECT according to the cursor row, redraws the row texts and advances any running
 * INITIALIZE. INITIALIZE is two jobs in turn: the start-up job held by raw pointer in the pimpl,
 * then the centring job, after which m_InitStatus becomes 0 and the wheels may be moved. Every
 * command goes to the dual-device singleton under its lock, and the lock is released before
 * waitUnits polls, so a refusal or a 2 s silence makes the command report false. m_InitStatus is 2
 * while INCOMPLETE, 1 while the jobs run and 0 once done.
 */
#include "kelmor/testmode/my_steering_force_feedback_menu.h"

#include <cstdio>
#include <initializer_list>

#include "kelmor/records/game_backup.h"
#include "kernel/error_disp.h"
#include "kernel/jvs.h"
#include "kernel/steer_device_packet.h"
#include "kernel/steer_dual_device.h"
#include "platform/arcade/tcl_data.h"
#include "service/calibration_job3.h"
#include "service/steer_init.h"

namespace {

// The byte initCenter sends for a test position: none, LEFT, CENTER, RIGHT.
const unsigned char l_position_byte[4] = {0x80, 0xFF, 0x80, 0x00};

// An exchange the units never answer ends as a refusal after this long.
const int64_t WAIT_LIMIT_US = 2000000;
// One exchange's pause between polls. 16666 us × 120 = 1,999,920 us, still under WAIT_LIMIT_US, so
// on a clock moved only by these sleeps the poll after the 121st sleep is the last.
const int64_t EXCHANGE_US = 16666;

// The JVS line, a found node and the steering device must all be up; each command method returns
// false without sending anything otherwise.
bool unitsReachable() { return clJVS::isLive() && clJVS::foundNode() && clSteerDualDevice::isLive(); }

}  // namespace

// Holds the two INITIALIZE jobs: the start-up job by raw pointer, deleted here or where it ends or
// is abandoned, and the centring job by unique_ptr.
class STEERING_FORCE_FEEDBACK_MENU::clPimpl {
public:
    ~clPimpl() { delete m_Steer; }
    clSteerInit* m_Steer = nullptr;
    std::unique_ptr<clCalibrationJob3> m_cj;
};

namespace {

// Polls the units until the last exchange is answered: true for a success,
// false for a refusal or no answer within the limit. pause_first: sleep one
// exchange before the first poll.
bool waitUnits(clClock& hclock, bool hpause_first)
{
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    const int64_t end = hclock.monotonicUs() + WAIT_LIMIT_US;
    // The first pass pauses only when asked; every later pass pauses one exchange, so two polls
    // are never closer than EXCHANGE_US.
    for (bool pause = hpause_first;; pause = true) {
        if (pause) {
            hclock.sleepUs(EXCHANGE_US);
        }
        const emSteerDeviceResultCode r = dev.wait();
        // Any other result means the exchange is still pending, so the loop polls again until the
        // limit.
        if (r == SDRC_OK || r == SDRC_NG) {
            return r == SDRC_OK;
        }
        if (hclock.monotonicUs() >= end) {
            std::fprintf(stderr, "steering test: the units did not answer within 2 s\n");
            return false;
        }
    }
}

}  // namespace

// Starts INCOMPLETE with no error, SOFT torque and no position chosen for either player.
STEERING_FORCE_FEEDBACK_MENU::STEERING_FORCE_FEEDBACK_MENU(clClock& clock)
    : m_clock(clock),
      m_InitStatus(2),
      m_BeforInitStatus(-1),
      m_SwitchCount(0),
      m_InitError(false),
      m_SteeringMotorError{false, false},
      m_ForceLevel(SDTL_SOFT),
      m_LeftPlayerSteer(0),
      m_RightPlayerSteer(0),
      m_strSpace{},
      m_strPlayLeft{},
      m_strPlayRight{},
      m_strForce{},
      m_strInitialize{},
      m_strStLeft_lp{},
      m_strStCenter_lp{},
      m_strStRight_lp{},
      m_strStLeft_rp{},
      m_strStCenter_rp{},
      m_strStRight_rp{},
      tcli_MenuTitle("STEERING FORCE FEEDBACK"),
      tcls_Force("FORCE       ", m_strForce),
      tcls_Initialize("INITIALIZE  ", m_strInitialize),
      tclsSpace("", m_strSpace),
      tclsLeftPlayerIcon("<LEFT PLAYER> ", m_strPlayLeft),
      tcls_StLeft_lp("LEFT             ", m_strStLeft_lp),
      tcls_StCenter_lp("CENTER           ", m_strStCenter_lp),
      tcls_StRight_lp("RIGHT            ", m_strStRight_lp),
      tclsRightPlayerIcon("<RIGHT PLAYER> ", m_strPlayRight),
      tcls_StLeft_rp("LEFT             ", m_strStLeft_rp),
      tcls_StCenter_rp("CENTER           ", m_strStCenter_rp),
      tcls_StRight_rp("RIGHT            ", m_strStRight_rp),
      tcli_MenuExit("EXIT                         ", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0),
      m_pimpl(std::make_unique<clPimpl>())
{
    TestModeCopyText(m_strInitialize, "INCOMPLETE");
    tcli_MenuExit.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    // The order fixes the cursor indices that OnTick switches on; the spacer is added three times
    // and each counts, so 1 is FORCE, 2 INITIALIZE, 5 to 7 the left player's LEFT, CENTER, RIGHT,
    // 10 to 12 the right player's, and 14 EXIT.
    for (TCL_ITEM* item : std::initializer_list<TCL_ITEM*>{
             &tcli_MenuTitle, &tcls_Force, &tcls_Initialize, &tclsSpace, &tclsLeftPlayerIcon, &tcls_StLeft_lp,
             &tcls_StCenter_lp, &tcls_StRight_lp, &tclsSpace, &tclsRightPlayerIcon, &tcls_StLeft_rp,
             &tcls_StCenter_rp, &tcls_StRight_rp, &tclsSpace, &tcli_MenuExit, &tcli_MenuGuide1, &tcli_MenuGuide2,
             &tcli_WriteError}) {
        AddItem(item);
    }
    SetCursor(-1);
    // Fills the force and position texts before the first render.
    TraceStrDate();
}

STEERING_FORCE_FEEDBACK_MENU::~STEERING_FORCE_FEEDBACK_MENU() = default;

// Enables each unit's servo by its flag, waits for the answer, sets the same torque-curve half
// point on units 0 and 1, waits again, and only then records the use flags; the first refused or
// unanswered step returns false and skips the rest.
bool STEERING_FORCE_FEEDBACK_MENU::SteeringOff(bool flg_l, bool flg_r)
{
    if (!unitsReachable()) {
        return false;
    }
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    dev.lock();
    dev.setServoEnable(flg_l, flg_r);
    dev.unlock();
    if (!waitUnits(clock(), false)) {
        return false;
    }
    dev.lock();
    dev.setTRQCurveHalfPoint(0, 0.15f, 0.4f);
    dev.setTRQCurveHalfPoint(1, 0.15f, 0.4f);
    dev.unlock();
    if (!waitUnits(clock(), false)) {
        return false;
    }
    dev.setUseFlag(flg_l, flg_r);
    return true;
}

bool STEERING_FORCE_FEEDBACK_MENU::SteeringOffCheck()
{
    // A player counts as in use while a position from 1 to 3 is chosen; 0 leaves that unit's servo
    // off.
    return SteeringOff(m_LeftPlayerSteer != 0, m_RightPlayerSteer != 0);
}

// Powering up sets both use flags before the servos are enabled, then waits for two answers;
// powering down disables the servos and clears the use flags only after the units answered.
bool STEERING_FORCE_FEEDBACK_MENU::SteerPower(bool flg)
{
    if (!unitsReachable()) {
        return false;
    }
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    dev.lock();
    if (flg) {
        dev.setUseFlag(true, true);
    }
    dev.setServoEnable(flg, flg);
    dev.unlock();
    if (!flg) {
        if (!waitUnits(clock(), false)) {
            return false;
        }
        dev.setUseFlag(false, false);
        return true;
    }
    return waitUnits(clock(), false) && waitUnits(clock(), false);
}

bool STEERING_FORCE_FEEDBACK_MENU::SteeringChange(int hid)
{
    if (!unitsReachable()) {
        return false;
    }
    const int position = hid == 0 ? m_LeftPlayerSteer : m_RightPlayerSteer;
    clSteerDualDevice& dev = clSteerDualDevice::getInstance();
    dev.lock();
    // The position is 0 for none or 1 to 3 for LEFT, CENTER, RIGHT as OnTick sets it; the mask
    // keeps the index inside the four-entry table.
    dev.initCenter(hid, l_position_byte[position & 3]);
    dev.unlock();
    // The units get one exchange before the first poll.
    return waitUnits(clock(), true);
}

// Each of the six position rows shows "--" before INITIALIZE completes (ERROR if the last one
// failed), ERROR when its unit reports a fault, otherwise ON only for the chosen position; row i
// matches position i + 1, so a left choice of 2 lights the left CENTER row.
void STEERING_FORCE_FEEDBACK_MENU::TraceStrDate()
{
    TestModeCopyText(m_strForce, m_ForceLevel == SDTL_SOFT ? "SOFT" : "NORMAL");
    CURSOR_ITEM* const items[2][3] = {{&tcls_StLeft_lp, &tcls_StCenter_lp, &tcls_StRight_lp},
                                      {&tcls_StLeft_rp, &tcls_StCenter_rp, &tcls_StRight_rp}};
    char(*const texts[2][3])[32] = {{&m_strStLeft_lp, &m_strStCenter_lp, &m_strStRight_lp},
                                    {&m_strStLeft_rp, &m_strStCenter_rp, &m_strStRight_rp}};
    const int chosen[2] = {m_LeftPlayerSteer, m_RightPlayerSteer};
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < 3; ++i) {
            const char* text;
            if (m_InitStatus != 0) {
                text = m_InitError ? "ERROR" : "--";
            } else if (m_SteeringMotorError[p]) {
                text = "ERROR";
            } else {
                text = chosen[p] == i + 1 ? "ON " : "OFF";
            }
            TestModeCopyText(*texts[p][i], text);
            // The colour-change flag is set on every position row while INITIALIZE is not
            // complete.
            items[p][i]->SetColorChangeFlg(m_InitStatus != 0);
        }
    }
}

void STEERING_FORCE_FEEDBACK_MENU::InitDateTrace()
{
    // The job steps below run only when the status helper returns true, at most one step per tick.
    if (!TestModeInitStatusText(m_strInitialize, m_InitStatus, m_BeforInitStatus, m_SwitchCount, 1, 2, 0)) {
        return;
    }

    clPimpl& p = *m_pimpl;
    // Phase one: the start-up job runs each tick until it ends. On success the torque drops to
    // SOFT, both positions are cleared and both units are powered; on error the device's error
    // code is logged. In both cases the job is then deleted.
    if (p.m_Steer != nullptr) {
        const bool finished = p.m_Steer->run();
        if (finished && !p.m_Steer->isError()) {
            SteerDeviceTrqSet(SDTL_SOFT);
            m_LeftPlayerSteer = 0;
            m_RightPlayerSteer = 0;
            if (!SteerPower(true)) {
                FailInit("the units could not be powered");
            }
        } else if (p.m_Steer->isError()) {
            char why[48];
            std::snprintf(why, sizeof why, "Error %d", clErrorDisp::getErrorCode(p.m_Steer->getErrorId()));
            FailInit(why);
        } else {
            // Neither finished nor failed: the job runs again next tick.
            return;
        }
        delete p.m_Steer;
        p.m_Steer = nullptr;
        return;
    }
    // Phase two: the centring job is made on the first tick that finds no start-up job, then run
    // once per tick until it reports done.
    if (p.m_cj == nullptr) {
        p.m_cj = std::make_unique<clCalibrationJob3>(clock());
    }
    if (!p.m_cj->run()) {
        return;
    }
    // A failed centring also powers the units off.
    if (p.m_cj->isError()) {
        FailInit("the wheels were not centred");
        p.m_cj.reset();
        SteerPower(false);
        return;
    }
    // Success applies the chosen torque, marks INITIALIZE complete, then powers the servos off and
    // sends each player's position, which is none because phase one cleared both.
    SteerDeviceTrqSet(static_cast<emSteerDeviceTRQLevel>(m_ForceLevel));
    m_InitStatus = 0;
    m_SwitchCount = 0;
    p.m_cj.reset();
    if (!SteerPower(false) || !SteeringChange(0) || !SteeringChange(1)) {
        FailInit("the wheels did not answer after the centring");
    }
}

void STEERING_FORCE_FEEDBACK_MENU::FailInit(const char* why)
{
    std::fprintf(stderr, "steering test: INITIALIZE failed: %s\n", why);
    m_InitStatus = 2;
    m_SwitchCount = 0;
    m_InitError = true;
}

void STEERING_FORCE_FEEDBACK_MENU::OnTick(TCL_EVENT Event)
{
    // Both players' fault flags come from the one device state; while the units are unreachable
    // the flags keep their last value, which OnEnter sets to true.
    if (clJVS::isLive() && clJVS::foundNode() && clSteerDualDevice::isLive()) {
        const bool error = clSteerDualDevice::getInstance().isError();
        m_SteeringMotorError[0] = error;
        m_SteeringMotorError[1] = error;
    }
    if (Event & TclPress(TCL_EVENT_SELECT)) {
        const int index = GetCursor();
        // EXIT is ignored while INITIALIZE runs; leaving clears both positions.
        if (index == 14) {
            if (m_InitStatus != 1) {
                tcli_MenuExit.OnDecide();
                m_LeftPlayerSteer = 0;
                m_RightPlayerSteer = 0;
            }
        } else {
            TestModeDecideCursor(*this, Event);
            switch (index) {
            case 1:
                // Alternates 1 and 2: 1 gives 2 and 2 gives 1. With INITIALIZE complete, both
                // units are switched off and sent their positions again under the new torque.
                m_ForceLevel = m_ForceLevel % 2 + 1;
                SteerDeviceTrqSet(static_cast<emSteerDeviceTRQLevel>(m_ForceLevel));
                if (m_InitStatus == 0) {
                    SteeringOffCheck();
                    SteeringOffCheck();
                    SteeringChange(0);
                    SteeringChange(1);
                }
                break;
            case 2:
                // INITIALIZE is ignored while one runs; a completed one first powers the units
                // off, and any earlier start-up job is dropped.
                if (m_InitStatus != 1) {
                    if (m_InitStatus == 0) {
                        SteerPower(false);
                    }
                    delete m_pimpl->m_Steer;
                    m_pimpl->m_Steer = nullptr;
                    m_InitError = false;
                    // A cabinet without the units' line cannot start either job.
                    if (clSteerDualDevice::isLive()) {
                        m_InitStatus = 1;
                        m_pimpl->m_Steer = new clSteerInit(false);
                    } else {
                        m_InitStatus = 2;
                    }
                }
                break;
            case 5:
            case 6:
            case 7:
            case 10:
            case 11:
            case 12: {
                // Example: index 11 gives player 1 and position 11 − 9 = 2, CENTER; choosing it
                // when 2 is already chosen sets 0, so the row toggles. Nothing moves before
                // INITIALIZE completes or while that unit is at fault.
                const int player = index < 10 ? 0 : 1;
                if (m_SteeringMotorError[player] || m_InitStatus != 0) {
                    break;
                }
                int& chosen = player == 0 ? m_LeftPlayerSteer : m_RightPlayerSteer;
                const int position = index - (player == 0 ? 4 : 9);
                chosen = chosen == position ? 0 : position;
                SteeringOffCheck();
                SteeringOffCheck();
                SteeringChange(player);
                break;
            }
            default: break;
            }
        }
    }
    // The row texts are drawn before InitDateTrace, so a status change made by the jobs shows from
    // the next tick.
    TraceStrDate();
    InitDateTrace();
    TCL_MENU::OnTick(Event);
}

void STEERING_FORCE_FEEDBACK_MENU::OnEnter()
{
    // An initialisation of an earlier visit is not resumed.
    delete m_pimpl->m_Steer;
    m_pimpl->m_Steer = nullptr;
    // Only a stored NORMAL gives NORMAL; any other value, or no backup image, gives SOFT.
    const int stored = clBackup::isLive() ? clBackup::getInstance().getHardSetting().m_trq_level : SDTL_OFF;
    m_ForceLevel = stored == SDTL_NORMAL ? SDTL_NORMAL : SDTL_SOFT;
    // Both units count as faulty until OnTick reaches them.
    m_SteeringMotorError[0] = true;
    m_SteeringMotorError[1] = true;
    m_SwitchCount = 0;
    m_InitStatus = 2;
    m_BeforInitStatus = -1;
    m_InitError = false;
    TraceStrDate();
}

void STEERING_FORCE_FEEDBACK_MENU::OnExit()
{
    m_LeftPlayerSteer = 0;
    m_RightPlayerSteer = 0;
    SteerDeviceTrqSet(static_cast<emSteerDeviceTRQLevel>(m_ForceLevel));
    if (clBackup::isLive()) {
        // The chosen torque is stored in the backup image and a write requested, so OnEnter reads
        // it back on the next visit.
        clBackup::getInstance().getHardSetting().m_trq_level = m_ForceLevel;
        clBackup::getInstance().requestWrite();
    }
    delete m_pimpl->m_Steer;
    m_pimpl->m_Steer = nullptr;
    m_pimpl->m_cj.reset();
    if (m_InitStatus == 1) {
        // An exit notice (TEST and SERVICE together) stopped the jobs while the
        // page stays: unpowered and INCOMPLETE, so EXIT and INITIALIZE work
        // again and the next INITIALIZE starts from the units' reset.
        m_InitStatus = 2;
        m_SwitchCount = 0;
        SteerPower(false);
    } else if (m_InitStatus == 0 && !m_SteeringMotorError[0] && !m_SteeringMotorError[1]) {
        // A completed INITIALIZE powers the servos off only when neither unit is at fault.
        SteerPower(false);
    }
}
