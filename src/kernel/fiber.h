#pragma once

#include <pthread.h>

#include <cxxabi.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>

class clFiber;
class clFiberControl;
void FiberKillSlot(clFiberControl* slot);

// One slot of the fiber manager: the fiber object lives in m_work, its thread
// runs strictly in turn with the main thread.
class clFiberControl {
public:
    enum emStatus {
        FIBER_WAKE_WAIT = 87,  // 'W'
        FIBER_RUN = 82,        // 'R'
        FIBER_FREEZE = 70,     // 'F'
        FIBER_DEAD = 68,       // 'D'
        FIBER_NOUSED = 78,     // 'N'
    };
    static constexpr size_t WORK_SIZE = 10240;
    static constexpr uint32_t GUARD = 0xdeadbeaf;
    // Yields a fiber may make after its end (destructors that yield while it
    // unwinds) before it counts as one that refuses to end.
    static constexpr int YIELDS_AFTER_END = 60;

    clFiberControl();
    virtual ~clFiberControl();
    clFiberControl(const clFiberControl&) = delete;
    clFiberControl& operator=(const clFiberControl&) = delete;

    // Builds a fiber of class T in the work area (no heap). The sequence then
    // does its own set-up and calls start<T>().
    template <class T, class... A>
    T* place(A&&... args);
    // Starts the thread of the placed fiber and returns once it is parked
    // waiting for its first resume.
    template <class T>
    void start(void* hparam);

    emStatus getState();
    const unsigned char* getWork() const { return m_work; }
    // Fiber threads started and not yet joined, in every slot of the process;
    // a parked fiber's thread never ends, so it stays counted.
    static int liveThreads();

private:
    friend class clFiber;
    friend class clFiberManager;
    friend void FiberKillSlot(clFiberControl* slot);

    // Which side may run now; the hand-over waits on it, never on a bare wait.
    enum emTurn { TURN_MAIN, TURN_FIBER };

    void startThread(void* (*routine)(void*), void* hparam);
    // Main thread side: give the turn to the fiber and wait for it back.
    void resume_();
    // Fiber side, with m_lock held: give the turn back and wait until resumed
    // while frozen. Returns false (lock released) when the slot turned dead.
    bool handBack_();
    // Fiber side at thread start: wake the creator and park until the first
    // resume. False when the slot was reaped before that.
    bool enter_();
    // The end of the fiber's run (thread start routine, after run returns).
    void finish_();
    // An exception that escaped run: logged, and the fiber ends as if run
    // had returned, so one faulty sequence does not end the process.
    void escaped_(const char* what);
    // The fiber's thread is done with the slot (its start routine ends).
    void threadEnd_();
    // A fiber that goes on after its end is parked for good, so the main
    // thread stops waiting for it; with m_lock held, never returns.
    [[noreturn]] void park_();
    void reap_();

    pthread_t m_pthread;
    pthread_mutex_t m_lock;
    pthread_cond_t m_cond;
    void* m_param = nullptr;
    emStatus m_state = FIBER_NOUSED;  // under m_lock
    uint32_t m_guard_head = 0;
    alignas(std::max_align_t) unsigned char m_work[WORK_SIZE];
    uint32_t m_guard_tail = 0;

    clFiber* m_object = nullptr;
    int m_slot_no = -1;  // index in the manager, for messages
    emTurn m_turn = TURN_MAIN;
    bool m_thread_live = false;
    // Set by the fiber's thread under m_lock: it has left the slot for good,
    // by returning or by being parked.
    bool m_thread_ended = false;
    bool m_parked = false;
    int m_yields_after_end = 0;
};

// Thrown on a fiber's thread when its slot is reaped, so the fiber's stack
// unwinds (locals of run are destroyed) before the thread ends. A fiber that
// catches it anyway is ended again at its next yield or when run returns.
struct clFiberEnd {};

// Base of every sequence object that runs as a fiber.
class clFiber {
public:
    virtual ~clFiber() {}
    virtual void* run(void* hparam) = 0;

    // Called once per frame on the fiber's own thread.
    void yield();
    // On the fiber's own thread: ends it (does not return). From any other
    // thread: asks for its end.
    void kill();
    bool isKilled() const;

    clFiberControl* m_fiber_control = nullptr;
};

class clFiberManager {
public:
    static constexpr int FIBER_MAX = 8;

    clFiberManager();
    ~clFiberManager() {}

    clFiberControl* searchFiberControlPtr();
    int searchFiberControl();
    bool getMember();
    // One resume pass over the slots (main thread, once per frame).
    void run();
    void killAll();
    void destructFiber(int hid);

    clFiberControl& getControl(int hid) { return m_fiber_list[hid]; }

    template <class T>
    static void* caller(void* hparam);

private:
    // Constructed in index order, destroyed 7 down to 0.
    clFiberControl m_fiber_list[FIBER_MAX];
};

// Kill of one slot as kill() does it; on the caller's own slot it hands back
// and never returns.
void FiberKillSlot(clFiberControl* slot);

template <class T, class... A>
T* clFiberControl::place(A&&... args)
{
    static_assert(sizeof(T) <= WORK_SIZE, "a fiber class must fit in its slot's work area");
    static_assert(alignof(T) <= alignof(std::max_align_t), "a fiber class is over-aligned for its slot");
    m_guard_head = GUARD;
    m_guard_tail = GUARD;
    T* object = new (m_work) T(std::forward<A>(args)...);
    m_object = object;
    object->m_fiber_control = this;
    return object;
}

template <class T>
void clFiberControl::start(void* hparam)
{
    pthread_mutex_lock(&m_lock);
    m_state = FIBER_WAKE_WAIT;
    m_param = hparam;
    pthread_mutex_unlock(&m_lock);
    startThread(&clFiberManager::caller<T>, this);
}

template <class T>
void* clFiberManager::caller(void* hparam)
{
    clFiberControl* slot = static_cast<clFiberControl*>(hparam);
    // Told however the thread ends, the thread library's own unwinding included.
    struct End {
        clFiberControl* slot;
        ~End() { slot->threadEnd_(); }
    } end{slot};
    if (!slot->enter_()) {
        return nullptr;
    }
    try {
        static_cast<T*>(slot->m_object)->run(slot->m_param);
        slot->finish_();
    } catch (const clFiberEnd&) {
    } catch (abi::__forced_unwind&) {
        throw;  // the thread library's own unwinding must go on
    } catch (const std::exception& e) {
        slot->escaped_(e.what());
    } catch (...) {
        slot->escaped_("an exception of unknown type");
    }
    return nullptr;
}
