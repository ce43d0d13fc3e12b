#pragma once

#include <atomic>
#include <memory>

#include "kernel/kelmor_device-sheet.h"
#include "base/clock.h"
#include "kernel/serial_interface.h"
#include "kernel/sheet_motor_device.h"

// The seat on the cabinet's seat motor board: turns the game status into
// motor actions on the service thread (board check, limit search, race and
// attract motion, return to the middle, safety stop, test-mode moves) and
// keeps the seat's error code.
//
// Threads: the service step (update) runs under the seat's slot lock. The
// main thread hands it car data, boost, shocks, vibration and the test-mode
// target as single atomic values, and takes the slot lock for status changes
// and the commands it sends itself. Every field the main thread reads without
// the lock is atomic; the plain fields belong to the service step, or are
// touched by both only under the slot lock (the attract, end-of-race and
// recovery counters that a status's entry resets). The step reads nothing of
// the race's objects: what it needs of a race is handed over here.
class clKelmorSheetDeviceMDX : public clKelmorSheetDevice {
public:
    enum emKelmorSheetMotorInitSeq {
        KSIS_SEARCH_START = 0,
        KSIS_SEARCH_UP_LIMIT,
        KSIS_SEARCH_UP_START,
        KSIS_SEARCH_DOWN_LIMIT,
        KSIS_SEARCH_DOWN_START,
        KSIS_SEARCH_CENTER,
        KSIS_SEARCH_FINISH,
        KSIS_SEARCH_ERROR
    };

    // clock measures the pauses between races; port, when given, stands in
    // for the seat's serial line (owned).
    static bool create(emKelmorSheetGameStatus status, bool used, clClock& clock = clClock::system(),
                       clSerialInterface* port = nullptr);
    ~clKelmorSheetDeviceMDX() override;

    static void signalFunction(void* param);
    void lockSlot() override;
    void unlockSlot() override;

    bool execTestMode(bool isInitial) override;
    bool exitTestMode() override;
    bool sheetMoveTestMode(float dist) override;
    bool sheetMoveCenterTestMode(float dist, float delta) override;
    emKelmorSheetGameStatus getGameStatus() override { return _gameStatus; }
    void setGameStatus(emKelmorSheetGameStatus status, bool) override;
    void transData() override;
    void setKSCarData(const stKSCarData& data) override;
    void setPosition(float x, float y, float z) override;
    void setAngle(float rx, float ry, float rz) override;
    void setAcceleration(float x, float y, float z) override;
    void setRoadStatus(emKelmorSheetRoadStatus left, bool left_fly, emKelmorSheetRoadStatus right,
                       bool right_fly) override;
    void clearCollisionStatus() override;
    void setCollisionStatus(emKelmorSheetCollisionId id, emKelmorSheetCollisionDirection direction,
                            emKelmorSheetCollisionPower power) override;
    void setVibrate(float interval, float trq) override;
    void shock(emSheetShockType type) override;
    void setStageId(emKelmorSheetStageId id) override { _idStage = id; }
    void setBoost(bool on) override { _bBoost = on; }
    void setBoostPower(float power) override { _fBoostPower = power; }
    void setFly(bool on) override { _bFly = on; }
    void setLamp(bool on) override { _bLight = on; }
    void setLandingDistance(float d) override { _fDistance = d; }
    const stKSResutlData& getReceiveData() override;
    emKelmorSheetGameStatus getReceiveGameStatus() override { return _gameStatus; }
    emKelmorSheetActuatorStatus getReceiveActuatorStatus() override { return _actuatorStatus; }
    bool isReceiveActuatorStatus(emKelmorSheetActuatorStatus s) override { return _actuatorStatus == s; }
    bool getReceiveServoError() override { return false; }
    bool getReceiveCanError() override { return false; }
    bool getReceiveMotionStop() override { return false; }
    using clKelmorSheetDevice::getReceiveCommandError;
    virtual emKelmorSheetCommandError getReceiveCommandError();
    bool isSendError() override;
    bool isReceiveError() override;
    void raceStart() override;
    emKelmorSheetMDXError getMDXErrorCode() override { return _error_id; }
    void setMDXErrorCode(emKelmorSheetMDXError error) override;
    emKelmorSheetCabinetMotionLevel getCabinetMotionLevel() override;
    void setRealInput(unsigned char steer, unsigned char accel, unsigned char brake) override;
    void update() override;

    // Motion steps (service thread, under the slot lock).
    void raceSheetDrive();
    void advSheetTitleCall();
    void advSheetDemoRace();
    void initPosition();
    float shockUpdate();
    float vibrateUpdate();
    // The seat target of the car's pitch, before it is limited to -1 .. 1.
    float pitchTarget() const;

    // For tests and the error display: the motor device and a few counters.
    clSheetMotorDevice& motorDevice() { return *_motorDevice; }
    bool isSeatLowPowerMode() const { return _bSeatLowPowerMode; }
    bool isActive() const { return _bActive; }
    bool isMotion() const { return _bMotion; }
    int getSignal() const { return _nSignal; }
    emKelmorSheetMotorInitSeq getMotorInitSeq() const { return _sheetMotorInitSeq; }
    int getMotionStopTimer() const { return _nMotionStopTimer; }
    float getAdvSeatPos() const { return _fAdvSeatPos; }
    int getShockTime() const { return m_shock_time; }
    int getShockType() const { return m_shock_type; }

private:
    clKelmorSheetDeviceMDX(bool used, clClock& clock);

    void motorPower(bool on);
    void servoOn();   // servo command, then power
    void servoOff();  // power off, then the servo command
    // One torque command toward target with the given gain (race step limits
    // in low-power mode when low_power is set).
    void torqueStep(float target, float gain, bool low_power = false);
    void torque(int t);
    void entryAction(emKelmorSheetGameStatus status);
    void countRaceInARow();
    void failSearch(emKelmorSheetMDXError error);
    bool retry(int max_tries, int torque_per_try);
    int64_t nowSeconds();

    std::atomic<bool> _bBoost{false};
    std::atomic<float> _fBoostPower{0.0f};
    std::atomic<bool> _bFly{false};
    std::atomic<bool> _bLight{false};
    std::atomic<bool> _bActive{false};
    std::atomic<bool> _bMotion{false};
    bool _bPrevFly = false;
    bool _bLandingMode = false;
    std::atomic<float> _fDistance{0.0f};
    std::atomic<float> _fTargetTestMode{0.0f};
    int _nLandingFrameMax = 0;
    int _nLandingFrame = 0;
    std::atomic<int> _nMotionStopTimer{0};
    int _nMotionRecoverWarnning = 0;
    std::atomic<float> _fPos[3] = {};
    std::atomic<float> _fAcc[3] = {};
    std::atomic<float> _fRot[3] = {};
    int _nSignal = -1;
    int _ctrLimit = 36000;
    int _nPlayEndCtr = 0;
    std::atomic<int> _nSensorError{0};
    int _nReceiveError = 0;
    std::atomic<unsigned char> _accel{0}, _brake{0}, _steer{0};
    std::atomic<bool> _bSeatLowPowerMode{false};
    int64_t _lastRaceEndTime = 0;
    bool _lastRaceEnded = false;
    int _nSeatContDrive = 0;
    bool _bSheetSensorError = false;
    std::atomic<bool> _bAdvDemoMode{false};
    std::atomic<bool> _bRaceStarted{false};
    int _nAdvDemoCounter = 0;
    std::atomic<float> _fAdvSeatPos{0.0f};
    std::atomic<emKelmorSheetStageId> _idStage{KSSI_NO};
    std::atomic<emKelmorSheetMotorInitSeq> _sheetMotorInitSeq{KSIS_SEARCH_START};
    std::atomic<emKelmorSheetGameStatus> _gameStatus{KSGS_NO};
    std::atomic<emKelmorSheetActuatorStatus> _actuatorStatus{KSAS_ETC_POSITION};
    std::atomic<emKelmorSheetCollisionId> _collision_id{KSCI_NO};
    std::atomic<emKelmorSheetCollisionDirection> _collision_direction{KSC_NO};
    std::atomic<emKelmorSheetCollisionPower> _collision_power{KSCP_NO};
    std::atomic<emKelmorSheetMDXError> _error_id{KSME_NONE};
    std::atomic<emKelmorSheetRoadStatus> _roadStatus_left{KSRS_DEFAULT}, _roadStatus_right{KSRS_DEFAULT};
    std::atomic<bool> _roadStatus_fly_left{false}, _roadStatus_fly_right{false};

    std::atomic<int> m_shock_type{SHEET_SHOCK_TYPE_NONE};
    std::atomic<int> m_shock_time{0};
    std::atomic<float> m_shock_interval{0.0f};
    std::atomic<float> m_shock_trq{0.0f};
    int m_boost_vibrate_time = 0;
    std::atomic<int> m_vibrate_interval{0};
    int m_vibrate_time = 0;
    std::atomic<float> m_vibrate_trq{0.0f};
    float m_vibrate_rate = 1.0f;

    std::unique_ptr<clSheetMotorDevice> _motorDevice;

    // Once-per-instance state of the service step.
    stKSResutlData hsrData{};
    int alarmNums[8] = {};
    int prevErr = 0;
    int prevRes = 0;
    int count = 0;
    int ctr = 0;
    int s_retryFrame = 0;
    int s_retryCount = 0;
    bool m_no_input_told = false;
    clClock& m_clock;
};
