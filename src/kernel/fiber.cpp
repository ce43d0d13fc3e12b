#include "kernel/fiber.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {
// The slot whose fiber runs on this thread; null on the main thread.
thread_local clFiberControl* tl_fiber_slot = nullptr;
std::atomic<int> l_live_threads{0};
}  // namespace

int clFiberControl::liveThreads()
{
    return l_live_threads.load();
}

clFiberControl::clFiberControl()
{
    pthread_mutex_init(&m_lock, nullptr);
    pthread_cond_init(&m_cond, nullptr);
    std::memset(m_work, 0, sizeof m_work);
}

clFiberControl::~clFiberControl()
{
    // A fiber still in the slot at shut-down is ended so its thread is joined.
    if (m_object != nullptr) {
        reap_();
    }
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_lock);
}

clFiberControl::emStatus clFiberControl::getState()
{
    pthread_mutex_lock(&m_lock);
    emStatus state = m_state;
    pthread_mutex_unlock(&m_lock);
    return state;
}

void clFiberControl::startThread(void* (*routine)(void*), void* hparam)
{
    pthread_mutex_lock(&m_lock);
    m_turn = TURN_FIBER;
    if (pthread_create(&m_pthread, nullptr, routine, hparam) != 0) {
        pthread_mutex_unlock(&m_lock);
        std::fprintf(stderr, "fiber: cannot start a thread; the sequence runs without its object\n");
        m_object->~clFiber();
        m_object = nullptr;
        pthread_mutex_lock(&m_lock);
        m_state = FIBER_NOUSED;
        m_turn = TURN_MAIN;
        pthread_mutex_unlock(&m_lock);
        std::memset(m_work, 0, sizeof m_work);
        return;
    }
    m_thread_live = true;
    ++l_live_threads;
    while (m_turn != TURN_MAIN) {
        pthread_cond_wait(&m_cond, &m_lock);
    }
    pthread_mutex_unlock(&m_lock);
}

bool clFiberControl::enter_()
{
    tl_fiber_slot = this;
    pthread_mutex_lock(&m_lock);
    m_turn = TURN_MAIN;
    pthread_cond_broadcast(&m_cond);
    while (m_turn != TURN_FIBER) {
        pthread_cond_wait(&m_cond, &m_lock);
    }
    bool alive = m_state != FIBER_DEAD;
    pthread_mutex_unlock(&m_lock);
    return alive;
}

void clFiberControl::resume_()
{
    m_turn = TURN_FIBER;
    pthread_cond_broadcast(&m_cond);
    while (m_turn != TURN_MAIN) {
        pthread_cond_wait(&m_cond, &m_lock);
    }
}

bool clFiberControl::handBack_()
{
    // Already reaped (a fiber that caught its end and went on): end again
    // instead of waiting for a turn that never comes, and give up on a fiber
    // that keeps catching its end.
    if (m_state == FIBER_DEAD) {
        if (++m_yields_after_end > YIELDS_AFTER_END) {
            park_();
        }
        pthread_mutex_unlock(&m_lock);
        return false;
    }
    do {
        m_turn = TURN_MAIN;
        pthread_cond_broadcast(&m_cond);
        while (m_turn != TURN_FIBER) {
            pthread_cond_wait(&m_cond, &m_lock);
        }
    } while (m_state == FIBER_FREEZE);
    if (m_state == FIBER_DEAD) {
        pthread_mutex_unlock(&m_lock);
        return false;
    }
    return true;
}

void clFiberControl::finish_()
{
    pthread_mutex_lock(&m_lock);
    if (m_state == FIBER_WAKE_WAIT) {
        m_state = FIBER_RUN;
    }
    // A fiber whose run returned keeps handing back each frame until it is
    // reaped, so a later resume never waits on a thread that has gone.
    while (handBack_()) {
    }
}

void clFiberControl::escaped_(const char* what)
{
    std::fprintf(stderr, "fiber %d: %s escaped its run; the fiber ends\n", m_slot_no, what);
    finish_();
}

void clFiberControl::threadEnd_()
{
    pthread_mutex_lock(&m_lock);
    m_thread_ended = true;
    pthread_cond_broadcast(&m_cond);
    pthread_mutex_unlock(&m_lock);
}

void clFiberControl::park_()
{
    std::fprintf(stderr, "fiber %d: went on for %d yields after it was ended; its thread is stopped for good\n",
                 m_slot_no, YIELDS_AFTER_END);
    m_parked = true;
    m_thread_ended = true;
    pthread_cond_broadcast(&m_cond);
    pthread_mutex_unlock(&m_lock);
    // The thread touches neither the slot nor its object again; it holds its
    // stack until the process ends.
    tl_fiber_slot = nullptr;
    for (;;) {
        pause();
    }
}

void clFiberControl::reap_()
{
    pthread_mutex_lock(&m_lock);
    m_state = FIBER_DEAD;
    m_turn = TURN_FIBER;
    pthread_cond_broadcast(&m_cond);
    // The fiber unwinds and returns, or is parked within a bounded number
    // of its own yields.
    while (m_thread_live && !m_thread_ended) {
        pthread_cond_wait(&m_cond, &m_lock);
    }
    const bool parked = m_parked;
    pthread_mutex_unlock(&m_lock);
    if (m_thread_live) {
        if (parked) {
            pthread_detach(m_pthread);
        } else {
            pthread_join(m_pthread, nullptr);
            --l_live_threads;
        }
        m_thread_live = false;
    }
    if (m_object != nullptr) {
        m_object->~clFiber();
        m_object = nullptr;
    }
    pthread_mutex_lock(&m_lock);
    m_state = FIBER_NOUSED;
    m_turn = TURN_MAIN;
    m_thread_ended = false;
    m_parked = false;
    m_yields_after_end = 0;
    pthread_mutex_unlock(&m_lock);
    std::memset(m_work, 0, sizeof m_work);
}

namespace {

// Ends the fiber's thread by unwinding its stack; when it is already
// unwinding (a destructor that yields while the fiber ends), a second throw
// would end the process, so the call returns instead.
void endFiber()
{
    if (std::uncaught_exceptions() == 0) {
        throw clFiberEnd();
    }
}

}  // namespace

void clFiber::yield()
{
    clFiberControl* slot = m_fiber_control;
    // Off the fiber's own thread (its destructor, run by the reaper) there is
    // no turn to hand back.
    if (slot == nullptr || slot != tl_fiber_slot) {
        return;
    }
    pthread_mutex_lock(&slot->m_lock);
    if (slot->m_state == clFiberControl::FIBER_WAKE_WAIT) {
        slot->m_state = clFiberControl::FIBER_RUN;
    }
    if (!slot->handBack_()) {
        endFiber();
        return;
    }
    pthread_mutex_unlock(&slot->m_lock);
}

void FiberKillSlot(clFiberControl* slot)
{
    pthread_mutex_lock(&slot->m_lock);
    if (slot->m_state == clFiberControl::FIBER_RUN) {
        slot->m_state = clFiberControl::FIBER_FREEZE;
        if (slot == tl_fiber_slot) {
            if (!slot->handBack_()) {
                endFiber();
                return;
            }
        }
    }
    pthread_mutex_unlock(&slot->m_lock);
}

void clFiber::kill()
{
    FiberKillSlot(m_fiber_control);
}

bool clFiber::isKilled() const
{
    clFiberControl::emStatus state = m_fiber_control->getState();
    return state != clFiberControl::FIBER_WAKE_WAIT && state != clFiberControl::FIBER_RUN;
}

clFiberManager::clFiberManager()
{
    for (int i = 0; i < FIBER_MAX; ++i) {
        m_fiber_list[i].m_slot_no = i;
    }
}

clFiberControl* clFiberManager::searchFiberControlPtr()
{
    for (clFiberControl& slot : m_fiber_list) {
        if (slot.getState() == clFiberControl::FIBER_NOUSED) {
            return &slot;
        }
    }
    return nullptr;
}

int clFiberManager::searchFiberControl()
{
    clFiberControl* slot = searchFiberControlPtr();
    return slot != nullptr ? static_cast<int>(slot - m_fiber_list) : -1;
}

bool clFiberManager::getMember()
{
    for (clFiberControl& slot : m_fiber_list) {
        if (slot.getState() != clFiberControl::FIBER_NOUSED) {
            return true;
        }
    }
    return false;
}

void clFiberManager::run()
{
    for (clFiberControl& slot : m_fiber_list) {
        pthread_mutex_lock(&slot.m_lock);
        switch (slot.m_state) {
        case clFiberControl::FIBER_WAKE_WAIT:
        case clFiberControl::FIBER_RUN:
            slot.resume_();
            pthread_mutex_unlock(&slot.m_lock);
            break;
        case clFiberControl::FIBER_FREEZE:
            slot.m_state = clFiberControl::FIBER_DEAD;
            pthread_mutex_unlock(&slot.m_lock);
            break;
        case clFiberControl::FIBER_DEAD:
            pthread_mutex_unlock(&slot.m_lock);
            slot.reap_();
            break;
        default:
            pthread_mutex_unlock(&slot.m_lock);
            break;
        }
    }
}

void clFiberManager::killAll()
{
    for (clFiberControl& slot : m_fiber_list) {
        FiberKillSlot(&slot);
    }
}

void clFiberManager::destructFiber(int hid)
{
    if (hid >= 0 && hid < FIBER_MAX) {
        m_fiber_list[hid].reap_();
    }
}
