/*
 * Starts the arcade I/O layer and passes its state between threads. A service-thread callback
 * polls the boards into the static l_context and latches switches, update copies that into
 * m_context, and every accessor reads or writes shared state between lock_ and unlock_. When no
 * signal-service slot was registered, those locks do nothing.
 */
#include "kernel/jvs.h"

#include <cstring>

#include "kernel/signal_service.h"
#include "kernel/system_sound.h"

// Holds the service thread's latest poll; only update_ makes it visible through getContext.
ARCADE_CONTEXT clJVS::l_context = ArcadeContext;

clJVS::clJVS()
    : m_error(false), m_found(true), m_signal(-1), m_start_sw(false), m_test_sw(false), m_dip_sw1(false),
      m_dip_sw2(false)
{
    std::memset(&m_wakeup_time_context, 0, sizeof m_wakeup_time_context);
    std::memset(&m_context, 0, sizeof m_context);
}

bool clJVS::create(bool test_mode, clClock& clock)
{
    // A second create keeps the existing manager and answers true, even if that manager failed.
    if (isLive()) {
        return true;
    }
    clJVS* j = new clJVS();
    const int r = ArcadeInit(test_mode ? 1 : 0);
    ArcadeIdle2();
    j->m_wakeup_time_context = ArcadeContext;
    j->m_context = ArcadeContext;
    l_context = ArcadeContext;
    // The manager is installed even when initialization fails, with m_error set and false
    // returned.
    if (r != 0) {
        j->m_error = true;
    } else {
        ArcadeServer();
        // The two one-second waits let the layer settle and the service thread poll before the
        // start-up check reads l_context.
        clock.sleepUs(1000000);
        if (clSignalService::isLive()) {
            clSignalService::getInstance().add(signalFunction_, j, &j->m_signal);
        }
        clock.sleepUs(1000000);
        j->lock_();
        if (ArcadeIsJvsError(&l_context)) {
            j->m_error = true;
        }
        j->m_context = l_context;
        j->unlock_();
        // No node on the bus clears m_found; m_error is judged separately.
        if (j->m_context.m_JvsNodeCount == 0) {
            j->m_found = false;
        }
    }
    sm_instance = j;
    return !j->m_error;
}

clJVS::~clJVS()
{
    // Unregisters from the service thread before the layer is shut down.
    if (m_signal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().del(m_signal);
    }
    ArcadeExit();
}

void clJVS::signalFunction_(void* param)
{
    clJVS* j = static_cast<clJVS*>(param);
    j->lock_();
    ArcadeIdle();
    ArcadeServer();
    l_context = ArcadeContext;
    const ARCADE_CONTEXT& a = ArcadeContext;
    // Start and test are latched: this callback only sets them and the clear calls reset them. The
    // DIP switches follow their current level.
    if ((a.m_JvsNode[0].System.Now & 0x80) || (a.m_JvsNode[1].System.Now & 0x80)) {
        j->m_test_sw = true;
    }
    if (a.m_JvsNode[0].Digital[0][0].Now & 0x80) {
        j->m_start_sw = true;
    }
    if (a.m_PushswData.Now & 0x01) {
        j->m_test_sw = true;
    }
    j->m_dip_sw1 = (a.m_PushswData.Now & 0x04) != 0;
    j->m_dip_sw2 = (a.m_PushswData.Now & 0x08) != 0;
    j->unlock_();
}

bool clJVS::checkFillSpec_() const
{
    const AM_JVS_FUNCTION_INFO& f = m_wakeup_time_context.m_JvsNode[0].NodeInfo.NodeFunctionInfo;
    // Judged on the start-up snapshot of node 0: more than two buttons, a coin slot and more than
    // two analog channels.
    return f.sw_in.bAvailable && f.sw_in.Button > 2 && f.coin_in.bAvailable && f.coin_in.Slot != 0 &&
           f.analog_in.bAvailable && f.analog_in.Channel > 2;
}

ARCADE_CONTEXT clJVS::getContext_()
{
    lock_();
    // The copy is taken under the lock, so the caller never sees m_context partly written by
    // update_.
    ARCADE_CONTEXT c = m_context;
    unlock_();
    return c;
}

void clJVS::idle_()
{
    lock_();
    if (ArcadeIsJvsError(&l_context)) {
        m_error = true;
    }
    ArcadeIdle2();
    const int s = amCreditGetSound();
    // The coin or credit sound is played after the lock is released, so the lock is not held while
    // it plays.
    unlock_();
    if (clSystemSound::isLive()) {
        if (s == AM_CREDIT_SOUND_COIN) {
            clSystemSound::getInstance().play(clSystemSound::SYS_COIN_IN);
        } else if (s == AM_CREDIT_SOUND_CREDIT) {
            clSystemSound::getInstance().play(clSystemSound::SYS_CREDIT);
        }
    }
}

void clJVS::update_()
{
    lock_();
    if (ArcadeIsJvsError(&l_context)) {
        m_error = true;
    }
    // Until the main thread calls this, getContext keeps returning the previous copy.
    m_context = l_context;
    unlock_();
}

void clJVS::lock_()
{
    if (m_signal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().lockFromKey(m_signal);
    }
}

void clJVS::unlock_()
{
    if (m_signal >= 0 && clSignalService::isLive()) {
        clSignalService::getInstance().unlockFromKey(m_signal);
    }
}

bool clJVS::checkStartSwitch_()
{
    lock_();
    bool b = m_start_sw;
    unlock_();
    return b;
}

void clJVS::clearStartSwitch_()
{
    lock_();
    m_start_sw = false;
    unlock_();
}

bool clJVS::checkTestSwitch_()
{
    lock_();
    bool b = m_test_sw;
    unlock_();
    return b;
}

void clJVS::clearTestSwitch_()
{
    lock_();
    m_test_sw = false;
    unlock_();
}

bool clJVS::checkDipSwitch1_()
{
    lock_();
    bool b = m_dip_sw1;
    unlock_();
    return b;
}

bool clJVS::checkDipSwitch2_()
{
    lock_();
    bool b = m_dip_sw2;
    unlock_();
    return b;
}

void clJVS::setGOut_(tdGOut0 bits)
{
    lock_();
    // A read-modify-write of the shared output byte under the lock, so bits set by other callers
    // survive.
    GeneralOutput0 = static_cast<tdGOut0>(GeneralOutput0 | bits);
    unlock_();
}

void clJVS::clearGOut_(tdGOut0 bits)
{
    lock_();
    GeneralOutput0 = static_cast<tdGOut0>(GeneralOutput0 & ~bits);
    unlock_();
}

tdGOut0 clJVS::getGOut_(tdGOut0 bits)
{
    lock_();
    tdGOut0 b = static_cast<tdGOut0>(GeneralOutput0 & bits);
    unlock_();
    return b;
}

void clJVS::seatLock_(bool on)
{
    lock_();
    if (on) {
        // Bit 0x80 of the second general-output byte drives the seat lock.
        GeneralOutput1 = static_cast<tdGOut1>(GeneralOutput1 | 0x80);
    } else {
        GeneralOutput1 = static_cast<tdGOut1>(GeneralOutput1 & ~0x80);
    }
    unlock_();
}

bool clJVS::isSeatLock_()
{
    lock_();
    bool b = (GeneralOutput1 & 0x80) != 0;
    unlock_();
    return b;
}

bool clJVS::initBackup_()
{
    lock_();
    const int rc = ArcadeBackupInit();
    unlock_();
    // A negative return code from the platform counts as failure.
    return rc >= 0;
}
