#pragma once

#include <pthread.h>

#include "base/clock.h"
#include "base/singleton.h"

// The 60 Hz service thread: calls the registered device callbacks in slot
// order every 16.666 ms, apart from the frame loop. Lock order: the service
// lock (lock()) before a slot lock (lockFromKey()); never the other way.
//
// Threads: the service thread holds the service lock (m_mutex) through each
// tick. The callback list, the next free slot and the flags are written only
// under that lock (add and del from the main thread) and read under it; a
// slot's mutex exists from its add to its del. m_thread and m_thread_live
// belong to the thread that creates and destroys the service.
class clSignalService : public teSingleton<clSignalService> {
public:
    static constexpr int LIST_MAX = 16;
    static constexpr int64_t PERIOD_US = 16666;

    class clFunction {
    public:
        clFunction(void (*function)(void*), void* param) : m_function(function), m_param(param) {}
        virtual ~clFunction() {}
        void call() const { m_function(m_param); }

    private:
        void (*m_function)(void*);
        void* m_param;
    };

    // Returns once the thread has made its first tick.
    static bool create(clClock& hclock = clClock::system());
    ~clSignalService() override;

    // Registers a callback from the next tick on; *hkey gets its slot, or -1
    // when all 16 slots were handed out.
    void add(void (*function)(void*), void* param, int* hkey);
    void del(int hkey);
    void lockFromKey(int hkey);
    void unlockFromKey(int hkey);
    void lock();
    void unlock();

    void enterCriticalSection() { pthread_mutex_lock(&m_mutex); }
    void exitCriticalSection() { pthread_mutex_unlock(&m_mutex); }
    void signal() { pthread_cond_broadcast(&m_condition); }
    void wait() { pthread_cond_wait(&m_condition, &m_mutex); }

private:
    explicit clSignalService(clClock& hclock);
    static void* signalThreadFunction(void* hparam);
    void signalFunction();

    pthread_t m_thread;
    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    clFunction* m_list[LIST_MAX] = {};
    pthread_mutex_t m_list_mutex[LIST_MAX];
    int m_key = 0;
    bool m_sleep = false;
    bool m_kill = false;
    bool m_first_tick = false;  // the handshake's predicate
    bool m_thread_live = false;
    clClock& m_clock;
};
