/*
 * Drives the seat motor board over serial. PutSCI packs a 24-bit command into a 4-byte frame and
 * sends it, trying up to three times. GetSCI reads one reply and drops whatever input is left.
 * initPolling is a state machine stepped once per cycle, with _nInitTimer counting its steps.
 * startInitialize must reset it before the first step. The position queries read the JVS inputs
 * and scale the seat volume between the stored up and down limits.
 */
#include "kernel/sheet_motor_device.h"

#include "kernel/jvs.h"
#include "kernel/serial_tallowmir.h"
#include "kernel/sq_app_conf.h"

namespace {

constexpr int kSendTries = 3;
constexpr int32_t kInitTimeLimit = 3600;
constexpr uint32_t kNoReply = 0xFFFFFFFF;

constexpr unsigned long kServoOff = 0x000000;
constexpr unsigned long kServoOn = 0x000001;
constexpr unsigned long kSetup[3] = {0x017F7F, 0x020054, 0x037F20};
constexpr unsigned long kSelfCheckWeak = 0x7C0020;
constexpr unsigned long kSelfCheckStrong = 0x7C0060;
constexpr unsigned long kCenter = 0x700000;
constexpr unsigned long kDummy = 0x7D0000;
constexpr unsigned long kReset = 0x7F0000;

// The seat's inputs as the main thread last copied them; zero without a board.
ARCADE_CONTEXT seatInputs()
{
    if (!clJVS::isLive()) {
        ARCADE_CONTEXT c{};
        return c;
    }
    return clJVS::getContext();
}

bool limitTouched(bool bit_set)
{
    // With the default setting a clear bit means the switch is touched;
    // m_reverse_sheet_limit_sensor inverts this.
    const bool reversed = clSqAppConf::getInstance().m_reverse_sheet_limit_sensor;
    return reversed ? bit_set : !bit_set;
}

}  // namespace

clSheetMotorDevice::clSheetMotorDevice(clSerialInterface* hport)
{
    // A given port is taken over and later deleted by the unique_ptr. Either way, open is called
    // on it.
    if (hport != nullptr) {
        _serial.reset(hport);
    } else {
        clSerialParam param;  // 38400 baud, 8N1, no flow control
        param.m_pid = nsSerial::DEVID_PORT1;
        _serial = std::make_unique<clSerialTallowmir>(param);
    }
    _serial->open();
}

clSheetMotorDevice::~clSheetMotorDevice()
{
    // Servo off is sent before the port closes.
    PutSCI(kServoOff);
    _serial->close();
}

void clSheetMotorDevice::PutSCI(unsigned long c)
{
    // Only the first byte has bit 7 set; every byte carries 7 bits of the command. For c=0x123456
    // the bytes are 0x92, 0x34, 0x56, and the check byte is (0x92^0x34^0x56)&0x7F = 0x70.
    mbs[0] = static_cast<unsigned char>(((c >> 16) & 0x7F) | 0x80);
    mbs[1] = static_cast<unsigned char>((c >> 8) & 0x7F);
    mbs[2] = static_cast<unsigned char>(c & 0x7F);
    mbs[3] = static_cast<unsigned char>((mbs[0] ^ mbs[1] ^ mbs[2]) & 0x7F);
    // A short send repeats the whole frame. Three failures set _bSendError, and any success clears
    // it.
    for (int i = 0; i < kSendTries; ++i) {
        if (_serial->send(reinterpret_cast<const char*>(mbs), 4) == 4) {
            _bSendError = false;
            return;
        }
    }
    _bSendError = true;
}

uint32_t clSheetMotorDevice::GetSCI()
{
    // Clearing first means a short reply leaves zeros in the bytes it did not fill.
    mbr[0] = mbr[1] = mbr[2] = mbr[3] = 0;
    const int n = _serial->receive(reinterpret_cast<char*>(mbr), 4);
    // One reply is all a request gets: more left waiting is stray, and kept it
    // would shift every later reply.
    _serial->discardInput();
    if (n <= 0) {
        return kNoReply;
    }
    // One byte is returned as it is. Two or three bytes stay in the high positions, so 0x12, 0x34
    // gives 0x12340000.
    if (n == 1) {
        return mbr[0];
    }
    return (static_cast<uint32_t>(mbr[0]) << 24) | (static_cast<uint32_t>(mbr[1]) << 16) |
           (static_cast<uint32_t>(mbr[2]) << 8) | mbr[3];
}

void clSheetMotorDevice::servoOn()
{
    PutSCI(kServoOn);
    _bServoOn = true;
}

void clSheetMotorDevice::servoOff()
{
    PutSCI(kServoOff);
    _bServoOn = false;
}

void clSheetMotorDevice::setDirectTRQ(TQ_DIR dir, int power)
{
    int t;
    // A negative power gives zero torque in either direction, and a power above 127 is capped at
    // 127.
    if (power < 0) {
        t = 0;
    } else if (power > 127) {
        t = 127 * dir;
    } else {
        t = dir * power;
    }
    // t ranges from -127 to 127, so v ranges from 1 to 255. Bit 7 of v goes in the middle byte and
    // the low 7 bits in the last. For example, up with power 50 gives t=-50, v=78 and command
    // 0x04004E; down with power 200 gives v=255 and command 0x04017F.
    const unsigned long v = static_cast<unsigned long>(t + 128);
    PutSCI(0x040000UL | ((v >> 7) << 8) | (v & 0x7F));
    _nLastTorque = t;
}

void clSheetMotorDevice::dummy()
{
    PutSCI(kDummy);
}

uint32_t clSheetMotorDevice::checkResponse()
{
    _nResponse = GetSCI();
    return _nResponse;
}

// Clears the flags and sets the machine back to mode 0. _nInitRetry and _nNextTime are not reset.
void clSheetMotorDevice::startInitialize()
{
    _nInitMode = 0;
    _nInitTimer = 0;
    _bSendError = false;
    _bRecvError = false;
    _bInitTimeout = false;
    _bHasError = false;
    _bInitialized = false;
    _bStatusHeard = false;
    nNoDataCtr = 0;
}

void clSheetMotorDevice::motorPower(bool on)
{
    // Without a live JVS board the motor power request does nothing.
    if (clJVS::isLive()) {
        clJVS::seatLock(on);
    }
}

// Motor power and servo are always switched off. The timeout and error flags are only ever set
// here, never cleared.
void clSheetMotorDevice::endHandshake(bool timeout, bool error)
{
    motorPower(false);
    servoOff();
    if (timeout) {
        _bInitTimeout = true;
    }
    if (error) {
        _bHasError = true;
    }
}

bool clSheetMotorDevice::initPolling()
{
    int32_t& t = _nInitTimer;
    switch (_nInitMode) {
    case 0:
        // With no board or node, the handshake ends at once with the error flag set.
        if (clJVS::isLive() && clJVS::foundNode()) {
            motorPower(true);
            _nInitMode = 1;
            // Mode 0 restarts the step count, so the absolute thresholds in the later cases apply
            // again after a retry.
            t = 1;
            _bStatusHeard = false;
            return false;
        }
        _nInitMode = 10;
        endHandshake(false, true);
        return true;
    case 1:
        // Mode 1 waits 60 steps, then sends reset; mode 2 waits until step 120.
        if (t > 60) {
            PutSCI(kReset);
            _nInitMode = 2;
        }
        break;
    case 2:
        if (t > 120) {
            _nInitMode = 3;
        }
        break;
    case 3: {
        if (t > 180) {
            _nInitMode = 4;
        }
        dummy();
        const uint32_t r = checkResponse();
        _bStatusHeard = _bStatusHeard || r != kNoReply;
        // GetSCI gives 0 only when bytes arrived and were all zero. More than ten such replies
        // count as timeout plus error; kNoReply is not counted.
        if (r == 0) {
            if (++nNoDataCtr > 10) {
                endHandshake(true, true);
                return true;
            }
        } else if ((r & 7) == 2 || (r & 7) == 3) {
            _nInitMode = 10;
        }
        // A board that has not answered one of a second's status requests is
        // not on the line: waiting out the whole time limit tells no more.
        if (_nInitMode == 4 && !_bStatusHeard) {
            endHandshake(true, true);
            return true;
        }
        break;
    }
    case 4:
        if (t > 240) {
            _nInitMode = 5;
            // All three setup commands are sent in the one step after step 240.
            for (unsigned long c : kSetup) {
                PutSCI(c);
            }
        }
        break;
    case 5:
        if (t > 300) {
            _nInitMode = 6;
            // The first deadline for the self check is step 600.
            _nNextTime = 600;
            PutSCI(kSelfCheckWeak);
        }
        break;
    case 6: {
        dummy();
        const uint32_t s = checkResponse() & 7;
        // Before the deadline, status 4 moves on to mode 7. After it, status 1 sends the strong
        // check and pushes the deadline 300 steps further until step 900. Status 1 from step 900
        // on uses up a retry: with _nInitRetry at 3 the handshake restarts three times, and the
        // fourth time it goes to mode 10.
        if (_nNextTime < t) {
            if (s == 1 && t < 900) {
                PutSCI(kSelfCheckStrong);
                _nNextTime += 300;
            } else if (s == 1) {
                _nInitMode = (--_nInitRetry < 0) ? 10 : 0;
            } else if (s == 2 || s == 3) {
                _nInitMode = 10;
            }
        } else if (s == 4) {
            _nInitMode = 7;
            // Status 4 at step 500 with the deadline at 600 gives 1160, so the servo is switched
            // on after step 1160.
            _nNextTime = _nNextTime + t + 60;
        }
        break;
    }
    case 7:
        if (_nNextTime < t) {
            _nInitMode = 8;
            // Modes 8 and 9 wait 300 and then 60 more steps before centering and before finishing.
            _nNextTime += 300;
            servoOn();
        }
        break;
    case 8:
        if (_nNextTime < t) {
            _nInitMode = 9;
            _nNextTime += 60;
            PutSCI(kCenter);
        }
        break;
    case 9:
        if (_nNextTime < t) {
            // Success also leaves motor power and servo off. This is the only place _bInitialized
            // becomes true.
            motorPower(false);
            servoOff();
            _bInitialized = true;
            return true;
        }
        break;
    default:
        endHandshake(false, true);
        return true;
    }
    // Each step that has not returned adds one. Past kInitTimeLimit steps the handshake ends as a
    // timeout without the error flag.
    if (++t > kInitTimeLimit) {
        endHandshake(true, false);
        return true;
    }
    return false;
}

int clSheetMotorDevice::getCenter() const
{
    const int up = _nUpLimit;
    // Integer division applies: the default limits 240 and 15 give 240 - 225/2 = 240 - 112 = 128.
    return up - (up - _nDownLimit) / 2;
}

bool clSheetMotorDevice::isUpLimitTouched() const
{
    return limitTouched((seatInputs().m_JvsNode[0].Digital[1][0].Now & 0x80) != 0);
}

bool clSheetMotorDevice::isDownLimitTouched() const
{
    return limitTouched((seatInputs().m_JvsNode[0].Digital[0][0].Now & 0x04) != 0);
}

int clSheetMotorDevice::getDirectVolume() const
{
    // The channel is shifted right by 8 so that it is compared on the same scale as the limits.
    return seatInputs().m_JvsNode[0].Analog[3].Now >> 8;
}

float clSheetMotorDevice::getPosition() const
{
    const int up = _nUpLimit;
    const int down = _nDownLimit;
    // Equal limits would divide by zero, so the result is 0.
    if (up == down) {
        return 0.0f;
    }
    // Down maps to -1 and up to +1, and volumes outside the limits go beyond ±1. With the
    // defaults, a volume of 128 gives (113/225 - 0.5) * 2 ≈ 0.004.
    const float v = static_cast<float>(getDirectVolume() - down) / static_cast<float>(up - down);
    return (v - 0.5f) * 2.0f;
}
