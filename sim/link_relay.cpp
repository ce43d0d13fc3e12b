/*
 * Relays UDP datagrams between four cabinets on loopback addresses and drops them on purpose,
 * direction by direction. start binds one non-blocking socket for each ordered pair of different
 * cabinets, then run_ polls them all on its own thread. Each datagram taken in on v's face for m
 * goes through passes_, which applies cut, split, stall and loss in that order, and is resent from
 * m's face for v. The setters and passes_ share m_mutex; the counters are atomics. The destructor
 * stops the thread before it closes the faces.
 */
#include "sim/link_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

sockaddr_in addressOf(const std::string& host, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

std::string hostOf(int second, int base, int viewer, int member)
{
    return "127." + std::to_string(second) + "." + std::to_string(base + viewer) + "." + std::to_string(member + 1);
}

}  // namespace

// Each direction's generator is seeded from seed, from and to, so its draws depend only on its own
// traffic. Faces start at -1 so the destructor closes only the bound ones.
clLinkRelay::clLinkRelay(int second, int base, uint32_t seed, int port)
    : m_second(second), m_base(base), m_port(port)
{
    for (int from = 0; from < CABINET; ++from) {
        for (int to = 0; to < CABINET; ++to) {
            std::seed_seq stream{seed, static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
            m_random[from][to].seed(stream);
        }
    }
    for (auto& row : m_face) {
        for (int& fd : row) {
            fd = -1;
        }
    }
}

clLinkRelay::~clLinkRelay()
{
    stop();
    for (auto& row : m_face) {
        for (int& fd : row) {
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
        }
    }
}

// Entry m is where cabinet v reaches m, and entry v is v's own address.
std::array<std::string, clLinkRelay::CABINET> clLinkRelay::listFor(int second, int base, int v)
{
    std::array<std::string, CABINET> list;
    for (int m = 0; m < CABINET; ++m) {
        list[m] = hostOf(second, base, v, m);
    }
    return list;
}

// Binds 12 faces (4 × 3). On a failure it returns at once, and faces bound before it stay in
// m_face until the destructor closes them.
bool clLinkRelay::start()
{
    for (int v = 0; v < CABINET; ++v) {
        for (int m = 0; m < CABINET; ++m) {
            if (v == m) {
                continue;
            }
            int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            sockaddr_in a = addressOf(hostOf(m_second, m_base, v, m), m_port);
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                std::fprintf(stderr, "linkrelay: cannot bind %s (%s)\n", hostOf(m_second, m_base, v, m).c_str(),
                             std::strerror(errno));
                if (fd >= 0) close(fd);
                return false;
            }
            m_face[v][m] = fd;
        }
    }
    m_thread = std::thread(&clLinkRelay::run_, this);
    return true;
}

void clLinkRelay::stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void clLinkRelay::setLoss(double share, int max_run)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loss = share;
    m_max_run = max_run;
}

void clLinkRelay::cut(int cabinet, bool cut)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (cabinet >= 0 && cabinet < CABINET) {
        m_cut[cabinet] = cut;
    }
}

void clLinkRelay::split(unsigned group_mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_split = group_mask;
}

void clLinkRelay::setBurstLoss(double chance, int max_ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_burst_chance = chance;
    m_burst_max_ms = max_ms < 1 ? 1 : max_ms;
}

int clLinkRelay::getLongestLoss()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_longest;
}

// Cut and split drops return before the streak is touched. Because of &&, a stalled datagram draws
// nothing for loss and leaves m_run as it was.
bool clLinkRelay::passes_(int from, int to)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cut[from] || m_cut[to]) {
        return false;
    }
    // Example: mask 0b0011 puts cabinets 0 and 1 in one group and 2 and 3 in the other. From 1 to
    // 2 the bits differ (1 and 0), so the datagram is dropped.
    if (m_split != 0 && ((m_split >> from) & 1) != ((m_split >> to) & 1)) {
        return false;
    }
    const bool pass = !stalled_(from, to) && !lost_(from, to);
    int& streak = m_streak[from][to];
    streak = pass ? 0 : streak + 1;
    m_longest = std::max(m_longest, streak);
    return pass;
}

// While a stall lasts, datagrams are lost with no draw. Example: max_ms 50 sets the end 1000 to
// 50000 µs ahead.
bool clLinkRelay::stalled_(int from, int to)
{
    if (m_burst_chance <= 0.0) {
        return false;
    }
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (now < m_burst_until_us[from][to]) {
        return true;
    }
    std::mt19937& random = m_random[from][to];
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= m_burst_chance) {
        return false;
    }
    m_burst_until_us[from][to] = now + 1000LL * std::uniform_int_distribution<int>(1, m_burst_max_ms)(random);
    return true;
}

bool clLinkRelay::lost_(int from, int to)
{
    if (m_loss <= 0.0) {
        return false;
    }
    // The number is drawn even when the cap below forces a pass, so the stream stays in step with
    // the traffic.
    const bool lose = std::uniform_real_distribution<double>(0.0, 1.0)(m_random[from][to]) < m_loss;
    // Example: with max_run 2, a third loss in a row passes instead and restarts the run.
    if (!lose || m_run[from][to] >= m_max_run) {
        m_run[from][to] = 0;
        return false;
    }
    ++m_run[from][to];
    return true;
}

void clLinkRelay::run_()
{
    pollfd fds[CABINET * (CABINET - 1)];
    int viewer[CABINET * (CABINET - 1)];
    int member[CABINET * (CABINET - 1)];
    int n = 0;
    for (int v = 0; v < CABINET; ++v) {
        for (int m = 0; m < CABINET; ++m) {
            if (v != m) {
                fds[n] = {m_face[v][m], POLLIN, 0};
                viewer[n] = v;
                member[n] = m;
                ++n;
            }
        }
    }
    char datagram[2048];
    while (!m_stop) {
        // The 10 ms time-out bounds how long stop waits for m_stop to be seen.
        if (poll(fds, static_cast<nfds_t>(n), 10) <= 0) {
            continue;
        }
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & POLLIN)) {
                continue;
            }
            // Drains the face until recv fails (it would block on the non-blocking socket) or
            // returns 0.
            for (;;) {
                const ssize_t got = recv(fds[i].fd, datagram, sizeof datagram, 0);
                if (got <= 0) {
                    break;
                }
                // From viewer v to member m: out of m's face for v.
                const int v = viewer[i];
                const int m = member[i];
                if (!passes_(v, m)) {
                    ++m_dropped;
                    continue;
                }
                // Sends to m's own address from m's face for v, so m sees the sender at the
                // address its list gives for v.
                sockaddr_in to = addressOf(hostOf(m_second, m_base, m, m), m_port);
                sendto(m_face[m][v], datagram, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&to),
                       sizeof to);
                ++m_forwarded;
            }
        }
    }
}
