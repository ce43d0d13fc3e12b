#include "sim/sim_serial_device.h"

#include <chrono>

namespace {
constexpr size_t kFrameLog = 4096;
constexpr auto kPeriod = std::chrono::microseconds(16666);
}  // namespace

SimSerialDevice::~SimSerialDevice()
{
    stop();
}

bool SimSerialDevice::open(const std::string& system_path)
{
    return m_pty.open(system_path);
}

void SimSerialDevice::receive()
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
    m_pty.write(out);
}

void SimSerialDevice::step()
{
    std::lock_guard<std::mutex> g(m_mutex);
    receive();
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
    auto next = std::chrono::steady_clock::now() + kPeriod;
    while (m_running.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        m_pty.waitReadable(static_cast<int>(left.count() < 0 ? 0 : left.count()));
        std::lock_guard<std::mutex> g(m_mutex);
        receive();
        if (std::chrono::steady_clock::now() >= next) {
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
