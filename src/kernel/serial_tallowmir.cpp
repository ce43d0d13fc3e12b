/*
 * Opens one of ports 0 to 3 as a raw, non-blocking terminal line set from clSerialParam, and moves
 * bytes with one zero-timeout poll per call. Outside cabinet builds, open accepts only a
 * pseudo-terminal and checks the device again after opening. Any poll error flag or failing read
 * or write, other than EAGAIN or EINTR, marks the line dead. After that every transfer returns -1
 * until close clears the flag and open runs again.
 */
#include "kernel/serial_tallowmir.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/root_path.h"

namespace {

#ifndef KELMOR_CABINET_HARDWARE
// Unix98 pseudo-terminal slaves. Off the cabinet the port opens nothing else,
// so a development build never drives a real serial device.
bool isPseudoTerminal(const struct stat& st)
{
    return S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}
#endif

}  // namespace

clSerialTallowmir::clSerialTallowmir(const clSerialParam& hparam) : m_param(hparam) {}

clSerialTallowmir::~clSerialTallowmir()
{
    close();
}

std::string clSerialTallowmir::deviceName(int hpid)
{
    return "/dev/tts/" + std::to_string(hpid);
}

bool clSerialTallowmir::open()
{
    // An open port is kept as it is; the parameters are not applied again.
    if (m_fid >= 0) {
        return true;
    }
    // Ids outside 0..3 are refused before any path is built.
    if (m_param.m_pid < nsSerial::DEVID_PORT0 || m_param.m_pid > nsSerial::DEVID_PORT3) {
        return false;
    }
    const std::string name = RootPath(deviceName(m_param.m_pid));
#ifndef KELMOR_CABINET_HARDWARE
    struct stat before;
    if (::stat(name.c_str(), &before) != 0) {
        return false;
    }
    if (!isPseudoTerminal(before)) {
        std::fprintf(stderr, "serial: %s is not a pseudo-terminal; this build drives no real serial device\n",
                     name.c_str());
        return false;
    }
#endif
    // O_NOCTTY keeps the line from becoming the controlling terminal, and O_NONBLOCK lets reads
    // and writes return at once.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
#ifndef KELMOR_CABINET_HARDWARE
    // The name may have been swapped between the look and the open.
    struct stat after;
    // Comparing st_rdev refuses a different pseudo-terminal that was put under the same name.
    if (::fstat(fd, &after) != 0 || !isPseudoTerminal(after) || after.st_rdev != before.st_rdev) {
        std::fprintf(stderr, "serial: %s changed while it was opened; not used\n", name.c_str());
        ::close(fd);
        return false;
    }
#endif
    struct termios t;
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    // Indexed by m_btype: B_38400 (2) gives B38400.
    static const speed_t kSpeed[nsSerial::B_TERMINAL] = {B9600, B19200, B38400, B57600, B115200};
    // The range is checked before the table is indexed, and the descriptor is closed on every
    // failure path.
    if (m_param.m_btype < 0 || m_param.m_btype >= nsSerial::B_TERMINAL) {
        ::close(fd);
        return false;
    }
    const speed_t speed = kSpeed[m_param.m_btype];
    // Only IGNBRK is set, so input gets no CR/LF translation and no software flow control; c_lflag
    // 0 below also turns off echo and line editing.
    t.c_iflag = IGNBRK;
    if (m_param.m_parity_mode == nsSerial::PARITY_ODD || m_param.m_parity_mode == nsSerial::PARITY_EVEN) {
        t.c_iflag |= INPCK;
    }
    t.c_oflag = 0;
    t.c_lflag = 0;
    // CLOCAL ignores the modem status lines, and HUPCL drops them when the port closes.
    t.c_cflag = CS8 | CREAD | HUPCL | CLOCAL;
    if (m_param.m_parity_mode == nsSerial::PARITY_ODD) {
        t.c_cflag |= PARENB | PARODD;
    } else if (m_param.m_parity_mode == nsSerial::PARITY_EVEN) {
        t.c_cflag |= PARENB;
    }
    if (m_param.m_hard_flow_flag) {
        t.c_cflag |= CRTSCTS;
    }
    // Any stop size other than 2 gives one stop bit.
    if (m_param.m_stop_size == 2) {
        t.c_cflag |= CSTOPB;
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Stale input is dropped before the new settings apply, and TCSAFLUSH discards again as they
    // take effect.
    tcflush(fd, TCIFLUSH);
    if (tcsetattr(fd, TCSAFLUSH, &t) != 0) {
        ::close(fd);
        return false;
    }
    // m_fid is set only after every step succeeds, so a failed open leaves the port closed.
    m_fid = fd;
    return true;
}

bool clSerialTallowmir::close()
{
    if (m_fid >= 0) {
        // A dead line never drains.
        if (!m_dead) {
            tcdrain(m_fid);
        }
        // Both directions are flushed, so nothing queued survives into the next open.
        tcflush(m_fid, TCIOFLUSH);
        ::close(m_fid);
        m_fid = -1;
    }
    // The dead flag is cleared even when the port was not open.
    m_dead = false;
    return true;
}

// One non-blocking read or write: 0 when the line is not ready, -1 when the
// port is closed or the line has died.
template <class Op>
int clSerialTallowmir::transfer(short events, Op op)
{
    if (m_fid < 0 || m_dead) {
        return -1;
    }
    // The timeout is 0, so a line that is not ready gives polled 0 and the call returns 0.
    struct pollfd p = {m_fid, events, 0};
    const int polled = ::poll(&p, 1, 0);
    ssize_t n = 0;
    int error = 0;
    // An error, hang-up or invalid-descriptor flag counts as EIO even if the wanted event is also
    // set.
    if (polled == 1 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        error = EIO;
    } else if (polled == 1 && (p.revents & events) != 0) {
        n = op();
        error = n < 0 ? errno : 0;
    }
    // EAGAIN and EINTR count as "not ready" and return 0, not a failure.
    if (error == 0 || error == EAGAIN || error == EINTR) {
        return n < 0 ? 0 : static_cast<int>(n);
    }
    // Set before the message, so the message is printed only once per dead line.
    m_dead = true;
    std::fprintf(stderr, "serial: %s: the line is down (%s); no more traffic until it is opened again\n",
                 deviceName(m_param.m_pid).c_str(), std::strerror(error));
    return -1;
}

int clSerialTallowmir::send(const char* data, int size)
{
    return transfer(POLLOUT, [&] { return ::write(m_fid, data, static_cast<size_t>(size)); });
}

int clSerialTallowmir::receive(char* data, int size)
{
    return transfer(POLLIN, [&] { return ::read(m_fid, data, static_cast<size_t>(size)); });
}
