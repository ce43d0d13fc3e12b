#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "datawriter/demo_tree.h"
#include "jvs/jvs_rig.h"
#include "kernel/serial_tallowmir.h"
#include "kernel/signal_service.h"
#include <functional>

#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_app_conf.h"
#include "sim/seat_controller.h"

namespace devicetest {

// A clock whose sleeps each run one device cycle: the polls of a sequence
// that waits on the wheels or the seat.
class CycleClock : public clClock {
public:
    // One service cycle's time.
    static constexpr int64_t kCycleUs = 16667;

    explicit CycleClock(std::function<void()> hcycle) : m_cycle(std::move(hcycle)) {}
    int64_t monotonicUs() override { return m_now; }
    int64_t wallUs() override { return m_now; }
    void sleepUs(int64_t us) override
    {
        m_now += us;
        ++m_sleeps;
        m_cycle();
    }
    // A cycle that a frame ran, not a sleep: the time moves with it.
    void advance(int64_t us = kCycleUs) { m_now += us; }
    int m_sleeps = 0;

private:
    std::function<void()> m_cycle;
    int64_t m_now = 0;
};

// The service thread's clock: each tick runs only when the test lets it, so a
// test interleaves service ticks and simulator steps exactly.
class StepClock : public clClock {
public:
    int64_t monotonicUs() override
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_now;
    }
    int64_t wallUs() override { return monotonicUs(); }
    void sleepUs(int64_t us) override
    {
        std::unique_lock<std::mutex> l(m_mutex);
        if (m_free && m_cycle) {
            // Running free: the far ends answer between two ticks.
            m_now += us > 0 ? us : 0;
            const std::function<void()> cycle = m_cycle;
            l.unlock();
            cycle();
            return;
        }
        m_now += us > 0 ? us : 0;
        ++m_sleeps;
        m_waiting = true;
        m_cv.notify_all();
        m_cv.wait_for(l, std::chrono::seconds(30), [this] { return m_permits > 0 || m_free; });
        if (m_permits > 0) {
            --m_permits;
        }
        m_waiting = false;
    }
    // Lets the service thread make one tick and returns when it has.
    void tick()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait_for(l, std::chrono::seconds(30), [this] { return m_waiting; });
        const long target = m_sleeps + 1;
        ++m_permits;
        m_cv.notify_all();
        m_cv.wait_for(l, std::chrono::seconds(30), [&] { return m_sleeps >= target && m_waiting; });
    }
    // Returns once the thread has finished its first tick and waits for the next.
    void settle()
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait_for(l, std::chrono::seconds(30), [this] { return m_waiting && m_sleeps >= 2; });
    }
    // From now on the thread runs freely (so it can see it is to end), with
    // hcycle, when given, run after each of its ticks.
    void release(std::function<void()> hcycle = nullptr)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_free = true;
        if (hcycle) m_cycle = std::move(hcycle);
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int64_t m_now = 1000000;
    long m_sleeps = 0;
    int m_permits = 1;  // the first tick, which the service's constructor waits for
    bool m_waiting = false;
    bool m_free = false;
    std::function<void()> m_cycle;
};

// A real port that takes at most `limit` bytes of its next send.
class ShortSendPort : public clSerialInterface {
public:
    explicit ShortSendPort(const clSerialParam& p) : m_port(p) {}
    bool open() override { return m_port.open(); }
    bool close() override { return m_port.close(); }
    int send(const char* data, int size) override
    {
        if (m_limit >= 0 && size > m_limit) {
            size = m_limit;
            m_limit = -1;
        }
        return m_port.send(data, size);
    }
    int receive(char* data, int size) override { return m_port.receive(data, size); }
    void limitNextSend(int n) { m_limit = n; }

private:
    clSerialTallowmir m_port;
    int m_limit = -1;
};

// The devices' rig: the I/O board chain of the JVS rig, the application
// configuration from a kernel.nut of the test's own, and the service thread
// on a step clock.
class DeviceRig : public JvsRig {
protected:
    void TearDown() override
    {
        if (m_step) {
            m_step->release();
            clSignalService::destroy();
            m_step.reset();
        }
        clSqAppConf::destroy();
        JvsRig::TearDown();
    }

    void Configure(const std::string& kernel_nut, int handles = 2)
    {
        std::string error;
        const std::string path = m_dir / "kernel.nut";
        // The screen keys keep the configuration reader quiet; the test's own follow.
        const std::string screen =
            "FRAME_COUNT <- 60\nSCREEN_XSIZE <- 1280\nSCREEN_YSIZE <- 768\nMAIN_SCREEN_XSIZE <- 960\n"
            "MAIN_SCREEN_YSIZE <- 576\nTESTMODE_SCREEN_XSIZE <- 1280\nTESTMODE_SCREEN_YSIZE <- 768\n";
        ASSERT_TRUE(demodata::writeFile(path, screen + kernel_nut, &error)) << error;
        clSqAppConf::create(path.c_str())->setHandles(handles);
    }
    void StartService()
    {
        m_step = std::make_unique<StepClock>();
        clSignalService::create(*m_step);
        // The service's first tick ends after its constructor returns: let it
        // end before a device registers, so every later tick is one of ours.
        m_step->settle();
    }

    std::unique_ptr<StepClock> m_step;
};

// The seat's rig: the service thread with the JVS manager and the seat on it,
// as start-up makes them, and the simulated seat on the seat line.
class SeatRig : public DeviceRig {
protected:
    void TearDown() override
    {
        clKelmorSheetDevice::destroy();
        m_sim.reset();
        DeviceRig::TearDown();
    }

    void StartSeat(const std::string& kernel_nut)
    {
        Configure(kernel_nut);
        StartService();
        JvsRig::Start(1);
        m_sim = std::make_unique<SimSeat>(&Board());
        ASSERT_TRUE(m_sim->open("/dev/tts/1"));
        // As at start-up, the I/O board has answered before the seat is made.
        m_sim->step();
        Step(3);
        clKelmorSheetDeviceMDX::create(KSGS_NO, true, m_clock);
    }
    clKelmorSheetDeviceMDX& Seat()
    {
        return static_cast<clKelmorSheetDeviceMDX&>(clKelmorSheetDevice::getInstance());
    }
    // One service step: the JVS manager and the seat on the service thread,
    // then the frame loop's copy of the I/O state and its input read, then
    // the controller.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            m_step->tick();
            clJVS::update();
            clInputDevice::getInstance().exec();
            if (m_sim) {
                m_sim->step();
            }
        }
    }
    // Steps until done() holds; false after limit steps.
    bool StepUntil(const std::function<bool()>& done, int limit = 5000)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            Step();
        }
        return done();
    }
    // The board check and the limit search, as the boot runs them.
    void Bringup()
    {
        Seat().setGameStatus(KSGS_MOTIONBD_COMMUNICATION_CHECK, true);
        ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_UNIT_INITIALIZED; }));
        Seat().setGameStatus(KSGS_MOTIONBD_NEUTRAL_POSITION, true);
        ASSERT_TRUE(StepUntil([&] { return Seat().getReceiveActuatorStatus() == KSAS_NEUTRAL_POSITION; }));
        ASSERT_EQ(Seat().getMDXErrorCode(), KSME_NONE);
    }

    std::unique_ptr<SimSeat> m_sim;
};

// A race service with only its constants and its referee, installed as the
// process's one: what the seat and the force feedback read of a race.
class TestRaceService : public clRaceService {
public:
    static TestRaceService* install(int current_player, int play_member)
    {
        clRaceService::destroy();
        TestRaceService* s = new TestRaceService();
        sm_instance = s;
        if (!clGameIo::isLive()) {
            clGameIo::create();
        }
        const std::vector<clGameRule::clVector3f> line = {clGameRule::clVector3f(0.0f, 0.0f, 0.0f),
                                                          clGameRule::clVector3f(10.0f, 0.0f, 0.0f)};
        s->m_game_rule = std::make_unique<clGameRule>(line, current_player, play_member, 0);
        return s;
    }
    static void remove()
    {
        clRaceService::destroy();
        clGameIo::destroy();
    }
    clSqRaceConf& conf() { return *m_race_conf; }
};

}  // namespace devicetest
