/*
 * Provides a simulated device's end of a serial line: a pseudo-terminal pair whose slave is linked
 * at the game's port path. open makes the non-blocking master and sets the slave raw at 38400
 * baud, then replaces whatever sat at the link. close removes the link only if it still points at
 * this slave. readAll, write and waitReadable all act on the master.
 */
#include "sim/sim_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/root_path.h"

SimPty::~SimPty()
{
    close();
}

bool SimPty::open(const std::string& system_path)
{
    // Reopening closes any earlier pair and its link first.
    close();
    const int m = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
        std::fprintf(stderr, "sim serial: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        if (m >= 0) {
            ::close(m);
        }
        return false;
    }
    char name[128];
    if (ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return false;
    }
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (s < 0) {
        ::close(m);
        return false;
    }
    struct termios t;
    // If tcgetattr fails, the line keeps its defaults and open still succeeds.
    if (tcgetattr(s, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        cfsetispeed(&t, B38400);
        cfsetospeed(&t, B38400);
        tcsetattr(s, TCSANOW, &t);
    }
    const std::string link = RootPath(system_path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(link).parent_path(), ec);
    // A stale entry from an earlier run is removed. Each call with ec clears it on success, so
    // only create_symlink's outcome is tested below.
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(name, link, ec);
    if (ec) {
        std::fprintf(stderr, "sim serial: cannot link %s to %s: %s\n", link.c_str(), name, ec.message().c_str());
        ::close(s);
        ::close(m);
        return false;
    }
    m_master = m;
    m_slave = s;
    m_slave_name = name;
    m_link = link;
    return true;
}

void SimPty::close()
{
    if (m_master < 0) {
        return;
    }
    std::error_code ec;
    // Only our own link goes; another line may have replaced it meanwhile.
    if (std::filesystem::is_symlink(m_link, ec) && std::filesystem::read_symlink(m_link, ec) == m_slave_name) {
        std::filesystem::remove(m_link, ec);
    }
    ::close(m_slave);
    ::close(m_master);
    m_master = m_slave = -1;
}

std::vector<uint8_t> SimPty::readAll()
{
    std::vector<uint8_t> out;
    if (m_master < 0) {
        return out;
    }
    uint8_t buf[256];
    for (;;) {
        // The master is non-blocking, so the loop ends once nothing is pending, and an empty
        // result means no input.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

bool SimPty::write(const std::vector<uint8_t>& bytes)
{
    if (m_master < 0) {
        return false;
    }
    // A partial write counts as failure. An empty write succeeds without a system call.
    return bytes.empty() || ::write(m_master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool SimPty::waitReadable(int64_t timeout_us)
{
    if (timeout_us < 0) {
        timeout_us = 0;
    }
    if (m_master >= 0) {
        struct pollfd p = {m_master, POLLIN, 0};
        // Example: 1500000 µs becomes {1 s, 500000000 ns}.
        const struct timespec t = {static_cast<time_t>(timeout_us / 1000000),
                                   static_cast<long>(timeout_us % 1000000) * 1000};
        if (::ppoll(&p, 1, &t, nullptr) == 1 && (p.revents & POLLIN) != 0) {
            return true;
        }
        // revents is still 0 when ppoll timed out, or when it failed before setting it.
        if (p.revents == 0) {
            return false;  // the whole wait went by
        }
    }
    // A closed or failed line answers at once: wait all the same, so a
    // device thread polling it keeps its pace instead of spinning.
    std::this_thread::sleep_for(std::chrono::microseconds(timeout_us));
    return false;
}
