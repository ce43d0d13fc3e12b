#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/serial_interface.h"

// The motion seat's motor board on serial port 1: 24-bit commands in 4-byte
// frames, the board's start-up handshake, and the seat's position from the
// seat volume and the two limit switches on the JVS I/O board. The motor
// power itself is a JVS general output (clJVS::seatLock).
//
// Threads: the seat's service step owns the device and sends every command;
// the main thread sends only under the seat's slot lock. The main thread also
// reads the error flags, the handshake's result and the travel limits without
// that lock (every frame on the test mode's actuator page), so those are
// atomic; the rest is the service step's own.
class clSheetMotorDevice {
public:
    enum TQ_DIR { kTQ_UP = -1, kTQ_DOWN = 1 };

    // Opens port 1 (hport, when given, is used instead and owned).
    explicit clSheetMotorDevice(clSerialInterface* hport = nullptr);
    ~clSheetMotorDevice();
    clSheetMotorDevice(const clSheetMotorDevice&) = delete;
    clSheetMotorDevice& operator=(const clSheetMotorDevice&) = delete;

    void PutSCI(unsigned long c);
    uint32_t GetSCI();

    void servoOn();
    void servoOff();
    void setDirectTRQ(TQ_DIR dir, int power);
    void dummy();
    uint32_t checkResponse();

    void startInitialize();
    // One step of the handshake, once per service cycle; true when it has ended.
    bool initPolling();

    bool hasError() const { return _bHasError; }
    bool isInitialized() const { return _bInitialized; }
    bool isSendError() const { return _bSendError; }
    bool isReceiveError() const { return _bRecvError; }
    bool isInitTimeout() const { return _bInitTimeout; }
    bool isServoOn() const { return _bServoOn; }
    int getLastTorque() const { return _nLastTorque; }
    int getInitMode() const { return _nInitMode; }
    int getInitTimer() const { return _nInitTimer; }
    uint32_t getResponse() const { return _nResponse; }

    void setUpLimit(int v) { _nUpLimit = v; }
    void setDownLimit(int v) { _nDownLimit = v; }
    int getUpLimit() const { return _nUpLimit; }
    int getDownLimit() const { return _nDownLimit; }
    int getCenter() const;

    bool isUpLimitTouched() const;
    bool isDownLimitTouched() const;
    int getDirectVolume() const;
    // -1 at the bottom of travel, +1 at the top.
    float getPosition() const;
    void centering() {}

private:
    void motorPower(bool on);
    void endHandshake(bool timeout, bool error);

    std::atomic<int> _nUpLimit{240};
    std::atomic<int> _nDownLimit{15};
    int _nInitRetry = 3;
    int _nLastTorque = 0;
    int32_t _nInitMode = 0;
    int32_t _nNextTime = 0;
    int32_t _nInitTimer = 0;
    uint32_t _nResponse = 0xFFFFFFFF;
    std::atomic<bool> _bSendError{false};
    std::atomic<bool> _bRecvError{false};
    std::atomic<bool> _bInitTimeout{false};
    std::atomic<bool> _bHasError{false};
    std::atomic<bool> _bServoOn{false};
    std::atomic<bool> _bInitialized{false};
    // A status reply arrived during this attempt's first status requests.
    bool _bStatusHeard = false;
    std::unique_ptr<clSerialInterface> _serial;

    unsigned char mbs[4] = {};
    unsigned char mbr[4] = {};
    // Empty replies counted in one board check.
    int nNoDataCtr = 0;
};
