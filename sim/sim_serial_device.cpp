#include "sim/sim_serial_device.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace {
constexpr size_t kFrameLog = 4096;
constexpr auto kPeriod = std::chrono::microseconds(16666);
// One byte at 38400 baud, 8N1: a start bit, 8 data bits, a stop bit.
constexpr auto kByteTime = std::chrono::nanoseconds(1000000000LL * 10 / 38400 + 1);

// The device stands for a board with a processor of its own. Sharing the
// machine with the game and its tests, its thread asks for real-time
// scheduling, so a busy machine does not queue its replies behind the game's
// own threads; without the privilege it runs as any other thread.
void preferPromptReplies()
{
    struct sched_param param = {};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

SimSerialDevice::~SimSerialDevice()
{
    stop();
}

bool SimSerialDevice::open(const std::string& system_path)
{
    return m_pty.open(system_path);
}

std::vector<uint8_t> SimSerialDevice::receive()
{
    const std::vector<uint8_t> in = m_pty.readAll();
    std::vector<uint8_t> out;
    for (uint8_t b : in) {
        if (b & 0x80) {
            m_pending.clear();  // a frame start; a broken frame before it is lost
        } else if (m_pending.empty()) {
            continue;  // noise between frames
        }
        m_pending.push_back(b);
        if (static_cast<int>(m_pending.size()) < m_frame_length) {
            continue;
        }
        uint8_t check = 0;
        for (int i = 0; i < m_frame_length - 1; ++i) {
            check = static_cast<uint8_t>(check ^ m_pending[static_cast<size_t>(i)]);
        }
        const bool ok = (check & 0x7F) == m_pending.back();
        if (m_frames.size() >= kFrameLog) {
            m_frames.pop_front();
        }
        m_frames.push_back(m_pending);
        std::vector<uint8_t> reply = onFrame(m_pending.data(), ok);
        if (!m_silent) {
            out.insert(out.end(), reply.begin(), reply.end());
        }
        m_pending.clear();
    }
    return out;
}

void SimSerialDevice::step()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_pty.write(receive());
    onTick();
}

void SimSerialDevice::start()
{
    if (m_running.exchange(true)) {
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void SimSerialDevice::stop()
{
    if (m_running.exchange(false)) {
        m_thread.join();
    }
}

void SimSerialDevice::run()
{
    using Clock = std::chrono::steady_clock;
    preferPromptReplies();
    auto next = Clock::now() + kPeriod;
    while (m_running.load()) {
        const Clock::time_point wake = m_outgoing.empty() ? next : std::min(next, m_outgoing.front().first);
        m_pty.waitReadable(std::chrono::duration_cast<std::chrono::microseconds>(wake - Clock::now()).count());
        std::lock_guard<std::mutex> g(m_mutex);
        const Clock::time_point arrived = Clock::now();
        std::vector<uint8_t> reply = receive();
        if (!reply.empty()) {
            // The frame's own bytes and the reply's, one after the other.
            const auto wire = kByteTime * (m_frame_length + static_cast<int>(reply.size()));
            m_outgoing.emplace_back(arrived + wire, std::move(reply));
        }
        const Clock::time_point now = Clock::now();
        while (!m_outgoing.empty() && m_outgoing.front().first <= now) {
            m_pty.write(m_outgoing.front().second);
            m_outgoing.pop_front();
        }
        if (now >= next) {
            onTick();
            next += kPeriod;
        }
    }
}

std::vector<std::vector<uint8_t>> SimSerialDevice::frames()
{
    std::lock_guard<std::mutex> g(m_mutex);
    return {m_frames.begin(), m_frames.end()};
}

void SimSerialDevice::clearFrames()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_frames.clear();
}

void SimSerialDevice::setSilent(bool on)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_silent = on;
}
