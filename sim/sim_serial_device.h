#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/sim_pty.h"

// A simulated device on the far end of a serial line whose host frames start
// with the only byte that has bit 7 set and end with a 7-bit XOR check byte.
// A test steps it between service ticks, or it runs on its own thread.
class SimSerialDevice {
public:
    virtual ~SimSerialDevice();

    bool open(const std::string& system_path);
    // Answers every frame that has arrived, then moves the device one 1/60 s.
    void step();
    // Runs step()'s work on an own thread: each frame is answered as a real
    // line would carry it, once the frame and its reply have had their time
    // on the wire.
    void start();
    void stop();

    // Every whole frame received so far (the most recent 4096).
    std::vector<std::vector<uint8_t>> frames();
    void clearFrames();
    // The device answers nothing at all.
    void setSilent(bool on);
    SimPty& pty() { return m_pty; }

protected:
    explicit SimSerialDevice(int frame_length) : m_frame_length(frame_length) {}
    // Called with m_mutex held: the reply to one frame (check_ok false when
    // its check byte is wrong), and one 1/60 s of the device's own motion.
    virtual std::vector<uint8_t> onFrame(const uint8_t* frame, bool check_ok) = 0;
    virtual void onTick() = 0;

    std::mutex m_mutex;

private:
    // Takes every whole frame that has arrived; the replies to them, in order.
    std::vector<uint8_t> receive();
    void run();

    const int m_frame_length;
    SimPty m_pty;
    std::vector<uint8_t> m_pending;
    std::deque<std::vector<uint8_t>> m_frames;
    // Replies waiting for their time on the wire (thread only).
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::vector<uint8_t>>> m_outgoing;
    bool m_silent = false;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
