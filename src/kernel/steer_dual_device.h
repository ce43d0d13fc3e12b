#pragma once

#include <memory>

#include "kernel/serial_interface.h"
#include "base/singleton.h"
#include "kernel/steer_device_packet.h"

// The force-feedback steering units, one or two on one serial line. Callers
// queue one command per unit and poll wait() once per frame; the service
// thread packs the pending commands into one frame, sends it and decodes the
// reply bytes.
//
// Threads: the service step and every call from another thread take the
// device's slot lock (lock() holds it across several calls), which guards
// the whole state but two fields: the init-centre flags belong to the main
// thread, and the slot key is written by the main thread only while the
// service lock keeps the step out (create, stop).
class clSteerDualDevice : public teSingleton<clSteerDualDevice> {
public:
    // Opens port 0 (hport, when given, is used instead and owned). Always true.
    static bool create(clSerialInterface* hport = nullptr);
    ~clSteerDualDevice() override;

    // Takes the device off the service thread; every result then reads as stopped.
    void stop();
    bool isStop() const;

    // Commands queued between lock() and unlock() go out in the same frame.
    void lock();
    void unlock();

    void setReset(int i);
    void setSelfCheck(int i, unsigned char trq);
    void setCenter(int i);
    void initCenter(int i, unsigned char v);
    void setDirectTRQ(int i, unsigned char v);
    void setTRQCurveHalfPoint(int i, float point, float scale);
    void setViscosity(int i, float max_accel, float saturate);
    void setVibrate(int i, float interval, float trq);
    void setServoEnable(bool on0, bool on1);

    void setUseFlag(bool use0, bool use1);
    bool getUseFlag(int i);

    emSteerDeviceResultCode wait();
    emSteerDeviceResultCode getStatus(int i);
    bool isSubError(int i);
    emSteerDeviceErrorId getSubErrorId(int i);
    bool isError();
    bool isInitCenter(int i) const;
    void setInitCenterFlag(int i, bool on);

    // One service-thread step, for code that drives the device without the
    // service thread (benchmarks, fuzzing).
    void serviceStep();

    class clPimpl;

private:
    clSteerDualDevice() = default;
    emSteerDeviceResultCode result(int i);
    std::unique_ptr<clPimpl> m_pimpl;
};
