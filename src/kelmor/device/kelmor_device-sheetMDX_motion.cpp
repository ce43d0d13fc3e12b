// How the seat moves: the race and attract motions, the return to the middle,
// the limit search after the board check and the test-mode moves.
#include <cmath>
#include <cstdlib>

#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "kelmor/race/race_service.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// Each try of the limit search lasts this many service steps before retry pushes harder or gives
// up. retry reloads s_retryFrame with it and pre-decrements, so a try spans 61 calls.
constexpr int kRetryFrames = 60;

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// Sign convention: zero or positive goes out as a kTQ_DOWN command of that size, negative as
// kTQ_UP of its magnitude. So torque(-64) pushes up and torque(32) pushes down.
void clKelmorSheetDeviceMDX::torque(int t)
{
    if (t >= 0) {
        _motorDevice->setDirectTRQ(clSheetMotorDevice::kTQ_DOWN, t);
    } else {
        _motorDevice->setDirectTRQ(clSheetMotorDevice::kTQ_UP, -t);
    }
}

// Proportional push: the distance to target times 4, held to 0.1 .. 2, times gain. Example with
// gain 64: pos 0.3, target 0 gives 1.2 * 64 = 76.8, so torque(76) down, or 49 in low-power mode
// (76.8 * 0.65). The 0.1 floor means even on target a push of 6 is still sent. The 88 cap only
// bites for gains above about 67.
void clKelmorSheetDeviceMDX::torqueStep(float target, float gain, bool low_power)
{
    const float pos = _motorDevice->getPosition();
    const float p = clampf(std::fabs(target - pos) * 4.0f, 0.1f, 2.0f);
    float scaled = p * gain;
    if (low_power) {
        scaled *= 0.65f;
    }
    int m = static_cast<int>(scaled);
    m = m < 0 ? 0 : (m > 127 ? 127 : m);
    if (low_power && m > 88) {
        m = 88;
    }
    torque(pos >= target ? m : -m);
}

// _fRot[0] is taken as degrees in 0 .. 360, with 180 and above standing for a negative angle. The
// signed square root lifts small angles. Examples: r = 20 gives a = -1, result -1; r = 340 gives
// +1; r = 5 gives a = -0.25, result -0.5.
float clKelmorSheetDeviceMDX::pitchTarget() const
{
    const float r = _fRot[0];
    const float a = r >= 180.0f ? (360.0f - r) * 0.05f : r * -0.05f;
    const float b = std::sqrt(std::fabs(a));
    return a < 0.0f ? -b : b;
}

// A non-positive or NaN interval means no shock is set. q falls from the start fraction (0.7 ..
// 1.29, set by shock) to 0, so the wave q² * trq * 1.5 * sin(2πq) fades out. The type is cleared
// on the step the count reaches zero.
float clKelmorSheetDeviceMDX::shockUpdate()
{
    const float interval = m_shock_interval;
    if (!(interval > 0.0f)) {
        return 0.0f;
    }
    const int time = m_shock_time;
    const float q = static_cast<float>(time) / interval;
    const float s = q * q * m_shock_trq * 1.5f * std::sin(kTwoPi * q);
    if (time > 0 && --m_shock_time == 0) {
        m_shock_type = SHEET_SHOCK_TYPE_NONE;
    }
    return s;
}

// m_vibrate_rate scales both the amplitude and the frequency. After each full interval, the phase
// restarts and the rate is redrawn in 0.80 .. 1.19.
float clKelmorSheetDeviceMDX::vibrateUpdate()
{
    const int interval = m_vibrate_interval;
    if (interval < 1) {
        return 0.0f;
    }
    const float v = m_vibrate_rate * m_vibrate_trq *
                    std::sin(kTwoPi * m_vibrate_rate * static_cast<float>(m_vibrate_time) / interval);
    if (++m_vibrate_time > interval) {
        m_vibrate_time = 0;
        m_vibrate_rate = static_cast<float>(std::rand() % 40) * 0.01f + 0.8f;
    }
    return v;
}

void clKelmorSheetDeviceMDX::raceSheetDrive()
{
    // Only even-numbered calls go on, so the motion runs at half the service rate.
    if ((++count & 1) != 0) {
        return;  // half the service rate
    }
    if (_bAdvDemoMode) {
        advSheetDemoRace();
        return;
    }
    // A landing is a step from flying to not flying after more than 10 of distance. Its length is
    // distance / 10, held to 5 .. 50. For example, 230 gives 23.
    if (_bPrevFly && !_bFly && _fDistance > 10.0f) {
        _bLandingMode = true;
        const int frames = static_cast<int>(_fDistance) / 10;
        _nLandingFrameMax = frames < 5 ? 5 : (frames > 50 ? 50 : frames);
        _nLandingFrame = 0;
    }
    _bPrevFly = _bFly;

    float b = pitchTarget();
    // Boost, shocks and vibration only advance in play, so their counters freeze in other
    // statuses.
    if (_gameStatus == KSGS_PLAY) {
        const float c = _fBoostPower;
        if (c > 0.0f) {
            ++m_boost_vibrate_time;
            // Boost adds a wobble with a 7-step period. On the ground its size is 0.4 * (power +
            // 0.2), for example 0.48 at power 1; in the air it is a tenth of that.
            b += (_bFly ? 0.04f : 0.4f) * (c + 0.2f) * std::sin(kTwoPi * m_boost_vibrate_time / 7.0f);
        }
        const float s = shockUpdate();
        const float v = vibrateUpdate();
        b += v + s;
        // The landing count only ever fed a diagnostic line.
        if (_bLandingMode && ++_nLandingFrame > _nLandingFrameMax) {
            _bLandingMode = false;
        }
    }

    float target;
    // Once the seat is not active but still in motion, it is driven to the middle instead. Within
    // 0.05 of the middle the servo is switched off, _bMotion is cleared and a 60-step stop timer
    // starts.
    if (_bActive || !_bMotion) {
        target = clampf(b, -1.0f, 1.0f);
    } else {
        target = 0.0f;
        if (std::fabs(_motorDevice->getPosition()) < 0.05f) {
            servoOff();
            _bMotion = false;
            _nMotionStopTimer = 60;
        }
    }
    if (_nMotionStopTimer > 0) {
        --_nMotionStopTimer;
    }
    torqueStep(target, 64.0f, _bSeatLowPowerMode);
}

void clKelmorSheetDeviceMDX::advSheetDemoRace()
{
    // a is the count before this step. The windows 0–11, 30–41 and 60–71, and every step from a =
    // 98 on, set a 6-step sine of amplitude 0.1. In between, the position decays by 5% per step.
    // Past 240 steps the servo is switched off on every call.
    const int a = _nAdvDemoCounter;
    const int n = a + 1;
    _nAdvDemoCounter = n;
    if (n > 240) {
        servoOff();
        return;
    }
    if ((a >= 0 && a <= 11) || (a >= 30 && a <= 41) || (a >= 60 && a <= 71) || n > 98) {
        _fAdvSeatPos = 0.1f * std::sin(kTwoPi * static_cast<float>(n % 6) / 6.0f);
    } else {
        _fAdvSeatPos = _fAdvSeatPos * 0.95f;
    }
    torqueStep(_fAdvSeatPos, 64.0f);
}

void clKelmorSheetDeviceMDX::advSheetTitleCall()
{
    // Over steps 91–99, 161–169 and after 450, a 12-step sine is set. The 0.98 decay applies on
    // every step, so the peak is 0.098. After step 570 the status goes to KSGS_ADVERTISE and demo
    // mode ends.
    const int n = _nAdvDemoCounter + 1;
    _nAdvDemoCounter = n;
    if (n > 570) {
        _gameStatus = KSGS_ADVERTISE;
        _bAdvDemoMode = false;
        servoOff();
        return;
    }
    if ((n >= 91 && n <= 99) || (n >= 161 && n <= 169) || n > 450) {
        _fAdvSeatPos = 0.1f * std::sin(kTwoPi * static_cast<float>(n % 12) / 12.0f);
    }
    _fAdvSeatPos = _fAdvSeatPos * 0.98f;
    torqueStep(_fAdvSeatPos, 40.0f);
}

void clKelmorSheetDeviceMDX::shock(emSheetShockType type)
{
    if (type < SHEET_SHOCK_TYPE_FRAGILE || type > SHEET_SHOCK_TYPE_LANDING) {
        return;
    }
    // While a shock runs, a new one of the same or lower type is dropped. The one exception is a
    // repeat of the same type once less than half the interval is left.
    if (m_shock_time > 0 && m_shock_type >= type) {
        const bool half_gone = static_cast<float>(m_shock_time) / m_shock_interval < 0.5f;
        if (m_shock_type != type || !half_gone) {
            return;
        }
    }
    float interval = 0.0f;
    float trq = 0.0f;
    // Without a live race service, interval and trq stay 0, so shockUpdate returns nothing for
    // this shock.
    if (clRaceService::isLive()) {
        const clSqRaceConf& c = clRaceService::getInstance().getRaceConf();
        const float settings[SHEET_SHOCK_TYPE_TERMINAL][2] = {
            {c.m_sheet_shock_fragile_hit_interval, c.m_sheet_shock_fragile_hit_trq},
            {c.m_sheet_shock_wall_hit_interval, c.m_sheet_shock_wall_hit_trq},
            {c.m_sheet_shock_car_hit_interval, c.m_sheet_shock_car_hit_trq},
            {c.m_sheet_shock_takedown_interval, c.m_sheet_shock_takedown_trq},
            {c.m_sheet_shock_landing_interval, c.m_sheet_shock_landing_trq},
        };
        interval = settings[type][0];
        trq = settings[type][1];
    }
    // The configured interval times 40 gives steps. The start count is 0.70 .. 1.29 of that; for
    // example, an interval of 0.5 gives 20 steps and a start of 14 .. 25.
    const float shock_interval = 40.0f * interval;
    m_shock_type = type;
    m_shock_interval = shock_interval;
    m_shock_trq = trq;
    m_shock_time = static_cast<int>((static_cast<float>(std::rand() % 60) * 0.01f + 0.7f) * shock_interval);
}

void clKelmorSheetDeviceMDX::setVibrate(float interval, float trq)
{
    // The interval in tenths becomes steps, truncated. For example, 0.25 gives 2, and anything
    // below 0.1 gives 0, which turns vibration off.
    const int i = static_cast<int>(10.0f * interval);
    if (i != m_vibrate_interval) {
        m_vibrate_interval = i;
    }
    m_vibrate_trq = trq;
}

void clKelmorSheetDeviceMDX::failSearch(emKelmorSheetMDXError error)
{
    // After this, the search stays in KSIS_SEARCH_ERROR, where initPosition does nothing more.
    servoOff();
    _actuatorStatus = KSAS_NO_FINISH_INITIALIZE;
    _sheetMotorInitSeq = KSIS_SEARCH_ERROR;
    setMDXErrorCode(error);
}

// One step of a try: when the try's time runs out, count it, fail after
// max_tries (negative: no limit), else push again with the count as factor.
// True when the search failed.
bool clKelmorSheetDeviceMDX::retry(int max_tries, int torque_per_try)
{
    if (--s_retryFrame >= 0) {
        return false;
    }
    ++s_retryCount;
    if (max_tries >= 0 && s_retryCount > max_tries) {
        failSearch(KSME_SEAT_SENSOR_ERROR);
        return true;
    }
    // The push grows with the try count. retry(2, -64) sends -64, then -128 held to -127, and
    // fails on the third timeout. With a negative max it keeps pushing at -127.
    const int t = torque_per_try * s_retryCount;
    torque(t > 127 ? 127 : (t < -127 ? -127 : t));
    s_retryFrame = kRetryFrames;
    return false;
}

void clKelmorSheetDeviceMDX::initPosition()
{
    clSheetMotorDevice& m = *_motorDevice;
    // Any communication fault on the motor board ends the search at once.
    if (m.hasError() || m.isInitTimeout() || m.isSendError() || m.isReceiveError()) {
        failSearch(KSME_DRIVERBOARD_COMM_ERROR);
        return;
    }
    auto resetTries = [this] {
        s_retryCount = 0;
        s_retryFrame = kRetryFrames;
    };
    switch (_sheetMotorInitSeq.load()) {
    case KSIS_SEARCH_START: {
        servoOn();
        resetTries();
        ctr = 0;
        const bool up = m.isUpLimitTouched();
        const bool down = m.isDownLimitTouched();
        // Unless only the up limit is touched, the search pushes up to find it. From the up limit
        // it pushes gently down to leave it.
        if (!up || down) {
            torque(-64);
            _sheetMotorInitSeq = KSIS_SEARCH_UP_LIMIT;
        } else {
            torque(32);
            _sheetMotorInitSeq = KSIS_SEARCH_UP_START;
        }
        break;
    }
    case KSIS_SEARCH_UP_LIMIT:
        if (retry(2, -64)) {
            return;
        }
        if (m.isUpLimitTouched() && !m.isDownLimitTouched()) {
            torque(32);
            _sheetMotorInitSeq = KSIS_SEARCH_UP_START;
            resetTries();
        }
        break;
    case KSIS_SEARCH_UP_START:
        if (retry(2, 32)) {
            return;
        }
        if (!m.isUpLimitTouched()) {
            const int v = m.getDirectVolume();
            // The up limit is stored 2 below the reading where the switch let go. A stored value
            // above 239 counts as a sensor fault.
            if (v - 2 > 239) {
                failSearch(KSME_SEAT_SENSOR_ERROR);
                return;
            }
            m.setUpLimit(v - 2);
            torque(64);
            _sheetMotorInitSeq = KSIS_SEARCH_DOWN_LIMIT;
            resetTries();
        }
        break;
    case KSIS_SEARCH_DOWN_LIMIT:
        if (retry(2, 64)) {
            return;
        }
        if (m.isDownLimitTouched()) {
            torque(-32);
            _sheetMotorInitSeq = KSIS_SEARCH_DOWN_START;
            resetTries();
        }
        break;
    case KSIS_SEARCH_DOWN_START:
        if (retry(2, -32)) {
            return;
        }
        if (!m.isDownLimitTouched()) {
            const int v = m.getDirectVolume();
            // The down limit is stored 8 above the reading. A stored value of 15 or less counts as
            // a sensor fault.
            if (v + 8 <= 15) {
                failSearch(KSME_SEAT_SENSOR_ERROR);
                return;
            }
            m.setDownLimit(v + 8);
            torque(-64);
            _sheetMotorInitSeq = KSIS_SEARCH_CENTER;
            resetTries();
        }
        break;
    case KSIS_SEARCH_CENTER:
        // The push up continues until the reading passes the middle. Then the servo is switched
        // off, and neutral is reported only after 180 more steps.
        retry(-1, -64);
        if (m.getDirectVolume() > m.getCenter()) {
            servoOff();
            _sheetMotorInitSeq = KSIS_SEARCH_FINISH;
            _ctrLimit = ctr + 180;
        }
        break;
    case KSIS_SEARCH_FINISH:
        if (ctr > _ctrLimit) {
            _actuatorStatus = KSAS_NEUTRAL_POSITION;
        }
        break;
    case KSIS_SEARCH_ERROR:
        break;
    }
    // ctr restarts only in KSIS_SEARCH_START, so the whole search must finish within 900 steps.
    if (++ctr > 900) {
        setMDXErrorCode(KSME_SEAT_MOTOR_INIT_ERROR);
        servoOff();
        _actuatorStatus = KSAS_NO_FINISH_INITIALIZE;
    }
}

bool clKelmorSheetDeviceMDX::execTestMode(bool isInitial)
{
    // This is called from the main thread, so it takes the slot lock itself. The push follows the
    // same law as torqueStep with gain 64, using the test-mode target.
    lockSlot();
    if (isInitial) {
        _fTargetTestMode = 0.0f;
        servoOn();
    }
    const float pos = _motorDevice->getPosition();
    const float target = _fTargetTestMode;
    const float p = clampf(std::fabs(target - pos) * 4.0f, 0.1f, 2.0f);
    const int m = static_cast<int>(p * 64.0f);
    torque(pos > target ? m : -m);
    unlockSlot();
    return true;
}

bool clKelmorSheetDeviceMDX::exitTestMode()
{
    lockSlot();
    servoOff();
    unlockSlot();
    return true;
}

bool clKelmorSheetDeviceMDX::sheetMoveTestMode(float dist)
{
    // A move up is refused while the up limit is touched, and a move down while the down limit is
    // touched. Otherwise the target just accumulates.
    if ((dist > 0.0f && _motorDevice->isUpLimitTouched()) || (dist < 0.0f && _motorDevice->isDownLimitTouched())) {
        return false;
    }
    _fTargetTestMode = _fTargetTestMode + dist;
    return true;
}

bool clKelmorSheetDeviceMDX::sheetMoveCenterTestMode(float dist, float delta)
{
    // Returns true once the seat is within delta of the middle. Until then the target steps toward
    // 0 by dist and snaps to 0 when it is closer than dist. For example, 0.25 with dist 0.1 goes
    // to 0.15, then 0.05, then 0.
    if (std::fabs(_motorDevice->getPosition()) < delta) {
        return true;
    }
    const float t = _fTargetTestMode;
    if (std::fabs(t) < dist) {
        _fTargetTestMode = 0.0f;
    } else {
        _fTargetTestMode = t > 0.0f ? t - dist : t + dist;
    }
    return false;
}
