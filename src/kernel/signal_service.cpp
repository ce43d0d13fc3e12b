/*
 * Runs registered callbacks on a background thread once per PERIOD_US. The constructor starts the
 * thread and waits on a handshake until the thread has reached its first tick. Each pass runs the
 * callbacks with m_mutex held, so add and del wait for a pass to finish. Keys are slot indices,
 * handed out in increasing order and never reused.
 */
#include "kernel/signal_service.h"

#include <cstdio>

bool clSignalService::create(clClock& hclock)
{
    // The result is true even when the thread could not be started.
    if (sm_instance == nullptr) {
        sm_instance = new clSignalService(hclock);
    }
    return true;
}

clSignalService::clSignalService(clClock& hclock) : m_clock(hclock)
{
    pthread_mutex_init(&m_mutex, nullptr);
    pthread_cond_init(&m_condition, nullptr);
    // Set before the thread exists, so its first tick always takes the handshake.
    m_sleep = true;
    if (pthread_create(&m_thread, nullptr, signalThreadFunction, this) != 0) {
        // No thread would ever answer the handshake below.
        std::fprintf(stderr, "signal service: cannot start its thread; device callbacks will not run\n");
        m_sleep = false;
        return;
    }
    m_thread_live = true;
    enterCriticalSection();
    // m_first_tick is checked again after each wake, so the constructor goes on only once the
    // thread has set it.
    while (!m_first_tick) {
        wait();
    }
    m_sleep = false;
    exitCriticalSection();
    signal();
}

clSignalService::~clSignalService()
{
    if (m_thread_live) {
        lock();
        // The thread sees m_kill after its current sleep and returns; join waits for that.
        m_kill = true;
        unlock();
        pthread_join(m_thread, nullptr);
    }
    pthread_mutex_destroy(&m_mutex);
    pthread_cond_destroy(&m_condition);
    for (int i = 0; i < LIST_MAX; ++i) {
        if (m_list[i] != nullptr) {
            delete m_list[i];
            m_list[i] = nullptr;
            pthread_mutex_destroy(&m_list_mutex[i]);
        }
    }
}

void clSignalService::add(void (*function)(void*), void* param, int* hkey)
{
    lock();
    // Once LIST_MAX keys have been handed out, add returns -1, even after del has freed slots.
    if (m_key > LIST_MAX - 1) {
        unlock();
        *hkey = -1;
        return;
    }
    int k = m_key;
    m_list[k] = new clFunction(function, param);
    pthread_mutex_init(&m_list_mutex[k], nullptr);
    *hkey = k;
    m_key = k + 1;
    unlock();
}

void clSignalService::del(int hkey)
{
    if (hkey < 0 || hkey >= LIST_MAX) {
        return;
    }
    lock();
    if (m_list[hkey] != nullptr) {
        // The slot's mutex is held while the callback object is deleted.
        lockFromKey(hkey);
        delete m_list[hkey];
        m_list[hkey] = nullptr;
        unlockFromKey(hkey);
        pthread_mutex_destroy(&m_list_mutex[hkey]);
    }
    unlock();
}

void clSignalService::lockFromKey(int hkey)
{
    if (hkey >= 0 && hkey < LIST_MAX) {
        pthread_mutex_lock(&m_list_mutex[hkey]);
    }
}

void clSignalService::unlockFromKey(int hkey)
{
    if (hkey >= 0 && hkey < LIST_MAX) {
        pthread_mutex_unlock(&m_list_mutex[hkey]);
    }
}

void clSignalService::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void clSignalService::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}

void* clSignalService::signalThreadFunction(void* hparam)
{
    static_cast<clSignalService*>(hparam)->signalFunction();
    return nullptr;
}

void clSignalService::signalFunction()
{
    // The pause is timed from the start of each pass: if the callbacks took 300 µs, the next sleep
    // is PERIOD_US minus 300. An overrun gives 0, and a value above PERIOD_US is cut to PERIOD_US.
    int64_t sleep = PERIOD_US;
    for (;;) {
        m_clock.sleepUs(sleep);
        int64_t t0 = m_clock.monotonicUs();
        lock();
        if (m_kill) {
            unlock();
            return;
        }
        // Only the first tick takes this branch. It reports through m_first_tick and waits until
        // the constructor clears m_sleep.
        if (m_sleep) {
            m_first_tick = true;
            signal();
            while (m_sleep) {
                wait();
            }
        }
        // Empty slots left by del are skipped.
        for (clFunction* f : m_list) {
            if (f != nullptr) {
                f->call();
            }
        }
        unlock();
        int64_t r = PERIOD_US - (m_clock.monotonicUs() - t0);
        if (r > PERIOD_US) {
            sleep = PERIOD_US;
        } else if (r < 0) {
            sleep = 0;
        } else {
            sleep = r;
        }
    }
}
