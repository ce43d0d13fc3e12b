#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

// IPv4 datagram sockets of the cabinet link. Every descriptor is
// non-blocking and every read and write is guarded by a zero-time-out select,
// so the link thread never blocks on the network.

namespace nsFileDescriptorUtil {
bool lCheckRead(int fd);
bool lCheckWrite(int fd);
}  // namespace nsFileDescriptorUtil

class teNBSocket {
public:
    teNBSocket() {}
    ~teNBSocket() { close(); }
    teNBSocket(const teNBSocket&) = delete;
    teNBSocket& operator=(const teNBSocket&) = delete;

    // A null address is 0.0.0.0; false when the text is no IPv4 address.
    bool init(const char* address, int port);
    bool createSocket();
    // Binds to the socket's own address and port.
    int bind();
    // Binds to address with a port the kernel chooses, so datagrams sent from
    // this socket leave from address.
    int bindSource(const sockaddr_in& address);
    void close();
    bool setNonBlocking();

    int getFd() const { return m_fd; }
    const sockaddr_in& getAddress() const { return m_socket_addr; }

    static bool compareIPAddress(const sockaddr_in& a, const sockaddr_in& b)
    {
        return a.sin_addr.s_addr == b.sin_addr.s_addr;
    }

protected:
    int m_fd = -1;
    sockaddr_in m_socket_addr{};
};

class teNBUDP : public teNBSocket {
public:
    // Sends to the socket's own address; the bytes sent, or -1.
    int write(const char* data, int length);
    // Receives one datagram and its source; the bytes read, or -1 (errno set).
    int read(sockaddr_in* peer, socklen_t* peer_length, char* buffer, int length);
};
