#pragma once

// Cabinets of one test on loopback: hosts 1 to 4 of 127.39.<net>.0/24, each
// test its own <net>, ticks stepped by hand.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netbox/nbgamenet.h"

namespace linkrig {

// The second octet of this process's loopback networks. It is claimed by
// binding 127.<s>.255.254:10001 without sharing, so test programs running at
// the same time (ctest -j, other checkouts) never meet on one address: a
// shared receive socket would quietly take the other's datagrams.
inline int second()
{
    static const int s = [] {
        for (int s = 40; s < 255; ++s) {
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(10001);
            inet_pton(AF_INET, ("127." + std::to_string(s) + ".255.254").c_str(), &a.sin_addr);
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                return s;  // the socket stays open: the claim lasts as long as the process
            }
            if (fd >= 0) close(fd);
        }
        return 40;
    }();
    return s;
}

inline std::string host(int net, int host)
{
    return "127." + std::to_string(second()) + "." + std::to_string(net) + "." + std::to_string(host);
}

inline stNBConfig config(int net, int machine, int total = 4)
{
    stNBConfig c;
    for (int m = 0; m < 4; ++m) {
        c.m_ip_list[m] = host(net, m + 1);
    }
    c.m_machine_id = machine;
    c.m_total_machine = total;
    return c;
}

// Records what the link hands on.
class Recorder : public clNBPacketSink {
public:
    struct Packet {
        int member;
        std::vector<char> bytes;
    };
    void receive(int member, const char* data, int size) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        packets.push_back({member, std::vector<char>(data, data + size)});
    }
    bool takeAppInfoRequest(int member) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool r = pending[member];
        pending[member] = false;
        return r;
    }
    std::vector<Packet> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Packet> p;
        p.swap(packets);
        return p;
    }
    std::mutex m_mutex;
    std::vector<Packet> packets;
    bool pending[4] = {};
};

// A bare UDP socket that sends datagrams from a chosen loopback host.
class RawPeer {
public:
    explicit RawPeer(const std::string& from)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &a.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~RawPeer() { close(m_fd); }
    void send(const std::string& to, const std::vector<char>& bytes, int port = 10001)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, to.c_str(), &a.sin_addr);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

private:
    int m_fd;
};

}  // namespace linkrig
