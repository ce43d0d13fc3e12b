/*
 * Wraps non-blocking IPv4 datagram sockets. init fills the socket's own address, createSocket
 * opens a fresh descriptor, bind or bindSource fixes its local end, and write and read exchange
 * datagrams with that address. lCheckRead and lCheckWrite poll a descriptor without waiting.
 */
#include "netbox/nbsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstring>

namespace {

bool ready(int fd, bool for_write)
{
    // select cannot watch a descriptor at or beyond FD_SETSIZE, so such a descriptor is reported
    // not ready instead of being written past the set.
    if (fd < 0 || fd >= FD_SETSIZE) {
        return false;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    // A zero time-out turns select into a poll.
    timeval zero{0, 0};
    int r = for_write ? select(fd + 1, nullptr, &set, nullptr, &zero) : select(fd + 1, &set, nullptr, nullptr, &zero);
    return r > 0 && FD_ISSET(fd, &set);
}

}  // namespace

bool nsFileDescriptorUtil::lCheckRead(int fd) { return ready(fd, false); }
bool nsFileDescriptorUtil::lCheckWrite(int fd) { return ready(fd, true); }

bool teNBSocket::init(const char* address, int port)
{
    std::memset(&m_socket_addr, 0, sizeof m_socket_addr);
    m_socket_addr.sin_family = AF_INET;
    m_socket_addr.sin_port = htons(static_cast<uint16_t>(port));
    if (address == nullptr) {
        m_socket_addr.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    // inet_pton returns 1 only for valid dotted IPv4 text; the family and port are set either way.
    return inet_pton(AF_INET, address, &m_socket_addr.sin_addr) == 1;
}

bool teNBSocket::createSocket()
{
    // Any earlier descriptor is closed first, so a second call does not leak one.
    close();
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0) {
        return false;
    }
    // No SO_REUSEADDR: with it a second program binds a cabinet's address
    // as well and quietly takes its mail (a cabinet of an earlier run still
    // going, say), and neither learns that the link is not theirs.
    return setNonBlocking();
}

bool teNBSocket::setNonBlocking()
{
    int flags = fcntl(m_fd, F_GETFL, 0);
    return flags >= 0 && fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int teNBSocket::bind()
{
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&m_socket_addr), sizeof m_socket_addr);
}

int teNBSocket::bindSource(const sockaddr_in& address)
{
    sockaddr_in source = address;
    source.sin_port = 0;
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&source), sizeof source);
}

void teNBSocket::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int teNBUDP::write(const char* data, int length)
{
    return static_cast<int>(sendto(m_fd, data, static_cast<size_t>(length), 0,
                                   reinterpret_cast<const sockaddr*>(&m_socket_addr), sizeof m_socket_addr));
}

// peer_length is set to the full size first, because recvfrom reads it as the room available and
// writes back the source's real length.
int teNBUDP::read(sockaddr_in* peer, socklen_t* peer_length, char* buffer, int length)
{
    *peer_length = sizeof *peer;
    return static_cast<int>(
        recvfrom(m_fd, buffer, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(peer), peer_length));
}
