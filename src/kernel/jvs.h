#pragma once

#include "base/clock.h"
#include "base/singleton.h"
#include "kernel/tallowmir/arcade.h"

// The main program's owner of the arcade I/O layer: starts it, polls the I/O
// boards from the service thread, and hands the main thread consistent copies
// of the I/O state with the latched switches, the lamps and the seat lock.
//
// Threads: the service thread polls the boards under the manager's slot lock
// (lock()) and leaves the state in l_context, latching the switches; the main
// thread's update copies it into m_context under the same lock, and every
// reader (the main thread, the seat's step) takes its copy, the latches and
// the general outputs under it. m_error and m_found belong to the main
// thread; the start-up context and the slot key are set before the service
// thread first runs.
class clJVS : public teSingleton<clJVS> {
public:
    // clock paces the two settling waits of the start.
    static bool create(bool test_mode, clClock& clock = clClock::system());
    ~clJVS() override;

    static bool isError() { return getInstance().isError_(); }
    static bool foundNode() { return getInstance().foundNode_(); }
    static bool checkFillSpec() { return getInstance().checkFillSpec_(); }
    static ARCADE_CONTEXT getContext() { return getInstance().getContext_(); }
    static const ARCADE_CONTEXT& getWakeupTimeContext() { return getInstance().m_wakeup_time_context; }
    static void idle() { getInstance().idle_(); }
    static void update() { getInstance().update_(); }
    static void lock() { getInstance().lock_(); }
    static void unlock() { getInstance().unlock_(); }
    static bool checkStartSwitch() { return getInstance().checkStartSwitch_(); }
    static void clearStartSwitch() { getInstance().clearStartSwitch_(); }
    static bool checkTestSwitch() { return getInstance().checkTestSwitch_(); }
    static void clearTestSwitch() { getInstance().clearTestSwitch_(); }
    static bool checkDipSwitch1() { return getInstance().checkDipSwitch1_(); }
    static bool checkDipSwitch2() { return getInstance().checkDipSwitch2_(); }
    static void setGOut(tdGOut0 bits) { getInstance().setGOut_(bits); }
    static void clearGOut(tdGOut0 bits) { getInstance().clearGOut_(bits); }
    static tdGOut0 getGOut(tdGOut0 bits) { return getInstance().getGOut_(bits); }
    static void seatLock(bool on) { getInstance().seatLock_(on); }
    static bool isSeatLock() { return getInstance().isSeatLock_(); }
    // The platform record cleared under the lock; false when its write failed.
    static bool initBackup() { return getInstance().initBackup_(); }
    // The service-thread function; param is the manager.
    static void signalFunction_(void* param);

private:
    clJVS();
    bool isError_() const { return m_error; }
    bool foundNode_() const { return m_found; }
    bool checkFillSpec_() const;
    ARCADE_CONTEXT getContext_();
    void idle_();
    void update_();
    void lock_();
    void unlock_();
    bool checkStartSwitch_();
    void clearStartSwitch_();
    bool checkTestSwitch_();
    void clearTestSwitch_();
    bool checkDipSwitch1_();
    bool checkDipSwitch2_();
    void setGOut_(tdGOut0 bits);
    void clearGOut_(tdGOut0 bits);
    tdGOut0 getGOut_(tdGOut0 bits);
    void seatLock_(bool on);
    bool isSeatLock_();
    bool initBackup_();

    bool m_error;
    bool m_found;
    int m_signal;
    bool m_start_sw;
    bool m_test_sw;
    bool m_dip_sw1;
    bool m_dip_sw2;
    ARCADE_CONTEXT m_wakeup_time_context;
    ARCADE_CONTEXT m_context;

    static ARCADE_CONTEXT l_context;
};
