// Port I/O and the LPC bridge's configuration, in the cabinet build only.
#ifdef KELMOR_CABINET_HARDWARE

#include <fcntl.h>
#include <sys/io.h>
#include <unistd.h>

#include "base/root_path.h"
#include "platform/amPort.h"

int amPortSetIopl(int level)
{
    // Maps any non-zero return of iopl to -1.
    return ::iopl(level) == 0 ? 0 : -1;
}

int amPortReadPciConfig(const char* system_path, Uint8* out, int size)
{
    int fd = ::open(RootPath(system_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // A short read is returned as it is, and the caller judges the count.
    ssize_t n = ::read(fd, out, size_t(size));
    ::close(fd);
    return int(n);
}

Uint32 amPortIn32(Uint16 port)
{
    return ::inl(port);
}

// outl takes the value before the port, the reverse of this wrapper's order.
void amPortOut32(Uint16 port, Uint32 value)
{
    ::outl(value, port);
}

void amPortOut8(Uint16 port, Uint8 value)
{
    ::outb(value, port);
}

#endif
