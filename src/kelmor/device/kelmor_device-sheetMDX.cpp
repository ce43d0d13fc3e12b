/*
 * Implements the seat device over a motor board. The main thread sets the game status and car
 * data, and a signal-service callback runs update as the seat's service step. create builds the
 * device, attaches the motor device on the given port, applies the first status, and registers the
 * step before publishing the instance. setGameStatus runs entryAction once per change under the
 * slot lock. update then does the ongoing work for each status: board initialisation, neutral
 * search, attract motion, race drive, and the motion-stop and recovery sequences. setMDXErrorCode
 * latches errors into one code, and getReceiveData reports the motion-stop switch and the sensor
 * error.
 */
#include "kelmor/device/kelmor_device-sheetMDX.h"

#include <cstdint>
#include <cstdio>

#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kelmor/device/kelmor_device-recovery_motion.h"
#include "kelmor/records/game_backup.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/signal_service.h"
#include "kernel/sq_app_conf.h"

namespace {

// Range for the board's direct volume reading. A reading outside 16 to 239 cuts the servo and
// motor power and latches the volume error.
constexpr int kLowVolume = 16;
constexpr int kHighVolume = 239;

}  // namespace

bool clKelmorSheetDeviceMDX::create(emKelmorSheetGameStatus status, bool used, clClock& clock,
                                    clSerialInterface* port)
{
    // An existing instance wins; the port, which would otherwise go to a new motor device, is
    // deleted here.
    if (sm_instance != nullptr) {
        delete port;
        return true;
    }
    clKelmorSheetDeviceMDX* d = new clKelmorSheetDeviceMDX(used, clock);
    // The seat is whole before the service thread gets it: its step reads the
    // motor device and every field set here.
    d->_motorDevice = std::make_unique<clSheetMotorDevice>(port);
    // A seat that is not used stays at KSGS_NO and sends no lamp state.
    if (used) {
        d->setGameStatus(status, true);
        d->transData();
    }
    d->clearCollisionStatus();
    if (clSignalService::isLive()) {
        // _nSignal receives the key used by lockSlot and unlockSlot. Without the signal service
        // there is no service step, and the slot lock does nothing.
        clSignalService::getInstance().add(signalFunction, d, &d->_nSignal);
    }
    sm_instance = d;
    // The instance is published even when it reports an error.
    return !d->isError();
}

clKelmorSheetDeviceMDX::clKelmorSheetDeviceMDX(bool used, clClock& clock)
    : clKelmorSheetDevice(KSGS_NO, used), m_clock(clock)
{
}

clKelmorSheetDeviceMDX::~clKelmorSheetDeviceMDX()
{
    // Off the service thread first: its step uses the same line and power.
    if (_nSignal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().del(_nSignal);
    }
    _nSignal = -1;
    // Power goes off first; the servo is commanded off only after the board has initialised.
    motorPower(false);
    if (_motorDevice && _motorDevice->isInitialized()) {
        _motorDevice->servoOff();
    }
}

void clKelmorSheetDeviceMDX::signalFunction(void* param)
{
    static_cast<clKelmorSheetDeviceMDX*>(param)->update();
}

void clKelmorSheetDeviceMDX::lockSlot()
{
    // Does nothing before registration or after the destructor sets _nSignal to -1.
    if (_nSignal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().lockFromKey(_nSignal);
    }
}

void clKelmorSheetDeviceMDX::unlockSlot()
{
    if (_nSignal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().unlockFromKey(_nSignal);
    }
}

void clKelmorSheetDeviceMDX::motorPower(bool on)
{
    if (clJVS::isLive()) {
        clJVS::seatLock(on);
    }
}

void clKelmorSheetDeviceMDX::servoOn()
{
    // The servo is enabled before motor power is applied; servoOff works in the reverse order.
    _motorDevice->servoOn();
    motorPower(true);
}

void clKelmorSheetDeviceMDX::servoOff()
{
    motorPower(false);
    _motorDevice->servoOff();
}

void clKelmorSheetDeviceMDX::transData()
{
    writeLamp(_bLight);
}

void clKelmorSheetDeviceMDX::setKSCarData(const stKSCarData& data)
{
    setPosition(data.m_tns[0], data.m_tns[1], data.m_tns[2]);
    setAngle(data.m_ang[0], data.m_ang[1], data.m_ang[2]);
    setAcceleration(data.m_acc[0], data.m_acc[1], data.m_acc[2]);
    setRoadStatus(data.m_rs_left_status, data.m_rs_left_fly, data.m_rs_right_status, data.m_rs_right_fly);
    setCollisionStatus(data.m_coll_id, data.m_coll_dir, data.m_coll_pow);
    setBoost(data.m_boost);
    setFly(data.m_fly);
    setLandingDistance(data.m_last_landing_dist);
}

void clKelmorSheetDeviceMDX::setPosition(float x, float y, float z)
{
    _fPos[0] = x;
    _fPos[1] = y;
    _fPos[2] = z;
}

void clKelmorSheetDeviceMDX::setAngle(float rx, float ry, float rz)
{
    _fRot[0] = rx;
    _fRot[1] = ry;
    _fRot[2] = rz;
}

void clKelmorSheetDeviceMDX::setAcceleration(float x, float y, float z)
{
    _fAcc[0] = x;
    _fAcc[1] = y;
    _fAcc[2] = z;
}

void clKelmorSheetDeviceMDX::setRoadStatus(emKelmorSheetRoadStatus left, bool left_fly,
                                           emKelmorSheetRoadStatus right, bool right_fly)
{
    _roadStatus_left = left;
    _roadStatus_fly_left = left_fly;
    _roadStatus_right = right;
    _roadStatus_fly_right = right_fly;
}

void clKelmorSheetDeviceMDX::clearCollisionStatus()
{
    setCollisionStatus(KSCI_NO, KSC_NO, KSCP_NO);
}

void clKelmorSheetDeviceMDX::setCollisionStatus(emKelmorSheetCollisionId id,
                                                emKelmorSheetCollisionDirection direction,
                                                emKelmorSheetCollisionPower power)
{
    _collision_id = id;
    _collision_direction = direction;
    _collision_power = power;
}

void clKelmorSheetDeviceMDX::setRealInput(unsigned char steer, unsigned char accel, unsigned char brake)
{
    _steer = steer;
    _accel = accel;
    _brake = brake;
}

emKelmorSheetCommandError clKelmorSheetDeviceMDX::getReceiveCommandError()
{
    return _motorDevice->isInitTimeout() ? KSCDE_TIMEOUT : KSCDE_NO;
}

bool clKelmorSheetDeviceMDX::isSendError()
{
    return _motorDevice->isSendError();
}

bool clKelmorSheetDeviceMDX::isReceiveError()
{
    return _motorDevice->isReceiveError();
}

void clKelmorSheetDeviceMDX::setMDXErrorCode(emKelmorSheetMDXError error)
{
    // The first code stays until the process ends.
    emKelmorSheetMDXError none = KSME_NONE;
    // Succeeds only while the code is still KSME_NONE. An encoder error followed by an
    // over-current error leaves the encoder error.
    _error_id.compare_exchange_strong(none, error);
}

emKelmorSheetCabinetMotionLevel clKelmorSheetDeviceMDX::getCabinetMotionLevel()
{
    if (!clBackup::isLive()) {
        return KSCML_NO;
    }
    // The stored level is cast directly, so backup data must hold a valid enumerator.
    return static_cast<emKelmorSheetCabinetMotionLevel>(clBackup::getInstance().m_data.m_hard_setting.m_motion_level);
}

void clKelmorSheetDeviceMDX::raceStart()
{
    // The service step uses the same line: keep it out while the servo goes on.
    lockSlot();
    _bRaceStarted = true;
    _bActive = true;
    _bMotion = true;
    _motorDevice->servoOn();
    motorPower(true);
    unlockSlot();
}

int64_t clKelmorSheetDeviceMDX::nowSeconds()
{
    return m_clock.monotonicUs() / 1000000;
}

void clKelmorSheetDeviceMDX::countRaceInARow()
{
    const int64_t now = nowSeconds();
    // Before the first race ends there is no previous race to be near.
    const int64_t pause = _lastRaceEnded ? now - _lastRaceEndTime : INT64_MAX;
    // A race that starts within 89 s of the last race's end counts as in a row, and the fourth in
    // a row turns low-power mode on. For example, with an end at 1000 s, a start at 1060 s has a
    // pause of 60 and the counter goes up by one.
    if (pause > 89) {
        _nSeatContDrive = 0;
    } else if (++_nSeatContDrive > 3) {
        _bSeatLowPowerMode = true;
    }
    // A pause over 300 s also clears low-power mode; a pause of 90 to 300 s resets only the
    // counter.
    if (pause > 300) {
        _nSeatContDrive = 0;
        _bSeatLowPowerMode = false;
    }
}

void clKelmorSheetDeviceMDX::setGameStatus(emKelmorSheetGameStatus status, bool)
{
    // A repeated status does nothing, so entryAction runs once per change; the second argument is
    // ignored.
    if (status == _gameStatus) {
        return;
    }
    // The lock keeps the service step from acting on the new status before its entry action has
    // finished.
    lockSlot();
    _gameStatus = status;
    entryAction(status);
    unlockSlot();
}

void clKelmorSheetDeviceMDX::entryAction(emKelmorSheetGameStatus status)
{
    const bool alert = clMotionControlAlert::isLive();
    switch (status) {
    // Starts board initialisation; update polls it while this status holds.
    case KSGS_MOTIONBD_COMMUNICATION_CHECK:
        _motorDevice->startInitialize();
        _actuatorStatus = KSAS_ETC_POSITION;
        break;
    case KSGS_MOTIONBD_NEUTRAL_POSITION:
        _sheetMotorInitSeq = KSIS_SEARCH_START;
        _nSensorError = 0;
        break;
    case KSGS_ADVERTISE_TITLE_CALL:
    case KSGS_ADVERTISE_DEMO_RACE:
        // Attract modes start the seat from position 0 with the servo on. The cancel turns the
        // servo off only if such a mode was running.
        _bAdvDemoMode = true;
        _nAdvDemoCounter = 0;
        _fAdvSeatPos = 0.0f;
        servoOn();
        break;
    case KSGS_ADVERTISE_TITLE_CALL_CANCEL:
        if (_bAdvDemoMode) {
            _bAdvDemoMode = false;
            servoOff();
        }
        break;
    case KSGS_ADVERTISE:
    case KSGS_ADVERTISE_WITH_SHEET_INIT:
    case KSGS_TRY_AGAIN:
    case KSGS_ENDING:
        servoOff();
        break;
    case KSGS_PLAY_WAIT:
        // Clears the race state before a race, and the lamp comes on.
        _fBoostPower = 0.0f;
        _bRaceStarted = false;
        _bAdvDemoMode = false;
        _bActive = false;
        _bMotion = false;
        _nMotionStopTimer = 0;
        _nPlayEndCtr = 0;
        setLamp(true);
        break;
    case KSGS_PLAY:
        // A race entered while the stop alert is up keeps the servo off.
        if (alert && clMotionControlAlert::getInstance().getAlertMode() == MOTION_CONTROL_ALERT_MODE_STOP) {
            servoOff();
        }
        // Attract races do not count toward races in a row.
        if (!_bAdvDemoMode) {
            countRaceInARow();
        }
        _nSensorError = 0;
        break;
    case KSGS_PLAY_END:
        // An attract race only turns off the servo. A real race records its end time for
        // countRaceInARow and raises the recovery notice unless the stop alert is up.
        if (_bAdvDemoMode) {
            servoOff();
            _bAdvDemoMode = false;
        } else {
            _bActive = false;
            if (alert && clMotionControlAlert::getInstance().getAlertMode() != MOTION_CONTROL_ALERT_MODE_STOP &&
                clSqAppConf::getInstance().m_sheet && clKelmorDeviceRecoverMotion::isLive()) {
                clKelmorDeviceRecoverMotion::getInstance().setFlag(true);
            }
            _lastRaceEndTime = nowSeconds();
            _lastRaceEnded = true;
        }
        _bRaceStarted = false;
        setLamp(false);
        break;
    case KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION:
        // The service step counts this down to re-enable the servo and return to play.
        _nMotionRecoverWarnning = 60;
        break;
    case KSGS_SAFETY_CHECK_MOTION_STOP:
        _bActive = false;
        break;
    case KSGS_ENTER_TEST_MODE:
    case KSGS_EXIT_TEST_MODE:
    // Test mode and errors stop all motion; the servo command is skipped before the board has
    // initialised.
    case KSGS_ERROR:
        _bActive = false;
        _bMotion = false;
        motorPower(false);
        if (_motorDevice && _motorDevice->isInitialized()) {
            _motorDevice->servoOff();
        }
        setLamp(false);
        break;
    default:
        break;
    }
}

void clKelmorSheetDeviceMDX::update()
{
    // Does nothing before create attaches the motor device.
    if (!_motorDevice) {
        return;
    }
    lockSlot();
    clSheetMotorDevice& m = *_motorDevice;
    if (m.isInitialized()) {
        // Each step with both limits touched adds one sensor error; getReceiveData latches the
        // error once the count passes 10.
        if (m.isUpLimitTouched() && m.isDownLimitTouched()) {
            ++_nSensorError;
        }
        // A latched error commands the servo off on every step.
        if (_error_id != KSME_NONE) {
            servoOff();
        }
        m.dummy();
        // Only the low three bits of the reply are kept: 7 counts as a missing reply, and 1 to 3
        // as board alarms.
        const int r = static_cast<int>(m.checkResponse() & 7);
        if (r == 7) {
            // Consecutive 7s count up from 1, and the 31st in a row latches the communication
            // error.
            if (prevRes != 0) {
                if (++_nReceiveError > 30) {
                    setMDXErrorCode(KSME_DRIVERBOARD_COMM_ERROR);
                }
            } else {
                _nReceiveError = 1;
            }
        } else {
            // Only replies missing in a row count toward the communication error.
            _nReceiveError = 0;
        }
        // A non-zero code is tallied once each time it differs from the last one tallied; codes 1,
        // 2 and 3 latch the encoder, over-current and over-heat errors.
        if (r != 0 && r != prevErr) {
            ++alarmNums[r];
            if (r == 1) {
                setMDXErrorCode(KSME_MOTOR_ENCORDER_ERROR);
            } else if (r == 2) {
                setMDXErrorCode(KSME_MOTOR_OVER_CURRENT_ERROR);
            } else if (r == 3) {
                setMDXErrorCode(KSME_MOTOR_OVER_HEAT_ERROR);
            }
            prevErr = r;
        }
        prevRes = r;
    } else {
        // Before initialisation the reply history is cleared, so the first 7 afterwards starts the
        // count at 1.
        prevRes = 0;
    }

    // The volume check runs on every step, whether or not the board has initialised.
    const int volume = m.getDirectVolume();
    if (volume < kLowVolume || volume > kHighVolume) {
        m.servoOff();
        motorPower(false);
        setMDXErrorCode(KSME_SEAT_VOLUME_ABNORMAL);
    }

    switch (_gameStatus.load()) {
    case KSGS_MOTIONBD_COMMUNICATION_CHECK:
        // initPolling reports when initialisation ends. A board that has not initialised or had a
        // send error latches the communication error.
        if (m.initPolling()) {
            if (m.isInitialized() && !m.isSendError()) {
                _actuatorStatus = KSAS_UNIT_INITIALIZED;
            } else {
                setMDXErrorCode(KSME_DRIVERBOARD_COMM_ERROR);
                _actuatorStatus = KSAS_NO_FINISH_INITIALIZE;
            }
        }
        break;
    case KSGS_MOTIONBD_NEUTRAL_POSITION:
        initPosition();
        // Initialisation that never finished also fails the neutral search.
        if (_actuatorStatus == KSAS_NO_FINISH_INITIALIZE) {
            setMDXErrorCode(KSME_SEAT_MOTOR_INIT_ERROR);
        }
        break;
    case KSGS_ADVERTISE_TITLE_CALL:
        advSheetTitleCall();
        break;
    case KSGS_PLAY:
        raceSheetDrive();
        break;
    case KSGS_PLAY_END:
        if (_bMotion) {
            raceSheetDrive();
        }
        // After 90 steps at play end, the stop alert clears and the recovery notice drops; this
        // repeats on each later step while the status holds.
        if (++_nPlayEndCtr > 90 && clMotionControlAlert::isLive()) {
            clMotionControlAlert::getInstance().reset();
            if (clKelmorDeviceRecoverMotion::isLive()) {
                clKelmorDeviceRecoverMotion::getInstance().setFlag(false);
            }
        }
        break;
    case KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION:
        --_nMotionRecoverWarnning;
        // Counting down from 60, the servo returns at 20 (40 steps in), and play resumes when the
        // count reaches -1 (61 steps in).
        if (_nMotionRecoverWarnning == 20) {
            servoOn();
            _bActive = true;
            _bMotion = true;
        } else if (_nMotionRecoverWarnning < 0) {
            // The status is written directly, so no entry action runs for this return to play.
            _gameStatus = KSGS_PLAY;
            if (clMotionControlAlert::isLive()) {
                clMotionControlAlert::getInstance().reset();
            }
        }
        break;
    case KSGS_SAFETY_CHECK_MOTION_STOP:
        if (_bMotion) {
            raceSheetDrive();
        } else {
            // Once _bMotion is false, play resumes directly, again without an entry action.
            _gameStatus = KSGS_PLAY;
        }
        break;
    default:
        break;
    }
    unlockSlot();
}

const stKSResutlData& clKelmorSheetDeviceMDX::getReceiveData()
{
    // Rebuilt on each call; the returned reference holds this call's values until the next call
    // overwrites them.
    hsrData = stKSResutlData{};
    // The switch is read only during a started race.
    if (_gameStatus == KSGS_PLAY && _bRaceStarted) {
        clInputInterface* pad = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
        if (pad != nullptr) {
            hsrData.m_motion_stop = pad->chkSW(SW_MOTION_STOP);
        } else if (!m_no_input_told) {
            // Read as released: a missing panel must not stop the cabinet.
            std::fprintf(stderr, "seat: no input device; the motion-stop switch reads released\n");
            m_no_input_told = true;
        }
    }
    // More than 10 double-limit readings latch the sensor error. The count restarts on the neutral
    // search and on entering play.
    if (_nSensorError > 10) {
        _bSheetSensorError = true;
        hsrData.m_sensor_error = true;
        setMDXErrorCode(KSME_SEAT_SENSOR_ERROR);
    }
    return hsrData;
}
