#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The far end of a serial line: a pseudo-terminal whose slave stands where
// the game opens its port ("/dev/tts/N" under the path root, as a link).
class SimPty {
public:
    SimPty() = default;
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    // Makes the pseudo-terminal (raw, 38400 baud, 8N1) and links
    // RootPath(system_path) to its slave. False with a message on failure.
    bool open(const std::string& system_path);
    void close();
    bool isOpen() const { return m_master >= 0; }

    // What the game has sent so far (never waits).
    std::vector<uint8_t> readAll();
    // Sends bytes to the game; false when the line did not take them all.
    bool write(const std::vector<uint8_t>& bytes);
    // Waits at most timeout_us for the game to send something.
    bool waitReadable(int64_t timeout_us);

    int master() const { return m_master; }
    const std::string& slaveName() const { return m_slave_name; }
    const std::string& linkPath() const { return m_link; }

private:
    int m_master = -1;
    // Held open so the line stays up while the game closes and reopens it.
    int m_slave = -1;
    std::string m_slave_name;
    std::string m_link;
};
