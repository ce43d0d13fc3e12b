/*
 * Keeps the main thread, working directory and a run-time counter that hands out elapsed whole
 * seconds once each, counted on the monotonic clock from the wall clock's last whole second at
 * construction.
 */
#include "kernel/app_system.h"

#include <unistd.h>

#include <climits>

clAppSystem* clAppSystem::sm_instance = nullptr;

clAppSystem::clAppSystem(clClock& clock)
    : m_main_thread(pthread_self()), m_collect(new COLLECT), m_clock(clock), m_seconds_given(0)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
        m_path = cwd;
    }
    int64_t wall = m_clock.wallUs();
    int64_t mono = m_clock.monotonicUs();
    m_time = wall / 1000000;
    // Start counting at the wall clock's whole second, so a call just across
    // the next second boundary already counts one second.
    m_mono_origin = mono - (wall % 1000000);
}

clAppSystem::~clAppSystem() {}

bool clAppSystem::create(clClock& clock)
{
    // Later calls keep the first instance and its clock; the result is always true.
    if (sm_instance == nullptr) {
        sm_instance = new clAppSystem(clock);
    }
    return true;
}

void clAppSystem::destroy()
{
    delete sm_instance;
    sm_instance = nullptr;
}

bool clAppSystem::isMainThread() const
{
    return pthread_equal(pthread_self(), m_main_thread) != 0;
}

uint32_t clAppSystem::getTime()
{
    // Example: wall 1,000,700,000 us and monotonic 50,000,000 us at construction give origin
    // 49,300,000, so the first second is counted at monotonic 50,300,000.
    int64_t elapsed = (m_clock.monotonicUs() - m_mono_origin) / 1000000;
    m_time = m_clock.wallUs() / 1000000;
    // Only seconds not yet handed out are returned; a second call within the same second returns
    // 0.
    int64_t d = elapsed - m_seconds_given;
    if (d <= 0) {
        return 0;
    }
    m_seconds_given = elapsed;
    return d > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d);
}

uint32_t clAppSystem::addSaturated(uint32_t total, uint32_t seconds)
{
    // Example: a total of UINT32_MAX − 2 plus 5 gives UINT32_MAX, not a wrapped 2.
    return (total > UINT32_MAX - seconds) ? UINT32_MAX : total + seconds;
}

void clAppSystem::addRunTime(uint32_t& total)
{
    total = addSaturated(total, getTime());
}

bool clAppSystem::collectCacheMemory()
{
    return m_collect->CollectDirect(256) >= 0;
}
