#pragma once

#include <pthread.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "kernel/collect.h"

enum emRegionCode {
    REGION_CODE_JP = 0,
    REGION_CODE_US = 1,
    REGION_CODE_EX = 2,
    REGION_CODE_TERMINAL = 3,
};

// Facts about the running program: the main thread, region, version, and the
// clock run time is counted from.
class clAppSystem {
public:
    virtual ~clAppSystem();

    static bool create(clClock& clock = clClock::system());
    static void destroy();
    static clAppSystem& getInstance() { return *sm_instance; }
    static bool isLive() { return sm_instance != nullptr; }

    bool isMainThread() const;
    // True on the main thread, or when no application system runs (tools).
    static bool onMainThread() { return sm_instance == nullptr || sm_instance->isMainThread(); }

    // Whole seconds of run time since the previous call (or construction).
    // Counted on the monotonic clock from the wall clock's second at
    // construction, so the results add up to the clock's seconds and never
    // go wrong when the wall clock is stepped.
    uint32_t getTime();
    // Adds getTime() to a total that stops at 4294967295 instead of wrapping.
    void addRunTime(uint32_t& total);
    static uint32_t addSaturated(uint32_t total, uint32_t seconds);

    emRegionCode getRegionCode() const { return m_region_code; }
    void setRegionCode(emRegionCode code) { m_region_code = code; }

    uint32_t getVersion() const { return (static_cast<uint32_t>(m_major) << 16) | m_minor; }
    uint16_t getMajorVersion() const { return m_major; }
    uint16_t getMinorVersion() const { return m_minor; }
    void setMajorVersion(uint16_t major) { m_major = major; }
    void setMinorVersion(unsigned minor) { m_minor = static_cast<uint16_t>(minor); }

    bool collectCacheMemory();

private:
    explicit clAppSystem(clClock& clock);

    static clAppSystem* sm_instance;

    pthread_t m_main_thread;
    std::string m_path;
    std::vector<std::unique_ptr<const char[]>> m_build_status;
    int64_t m_time;  // wall-clock whole seconds at the last getTime()
    emRegionCode m_region_code = REGION_CODE_JP;
    uint16_t m_major = 0;
    uint16_t m_minor = 0;
    std::unique_ptr<COLLECT> m_collect;

    clClock& m_clock;
    int64_t m_mono_origin;    // monotonic reading at the wall clock's last whole second before construction
    int64_t m_seconds_given;  // whole seconds handed out so far
};
