#include "kernel/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const char* path, long long* size, bool* notRegular)
{
    bool other = false;
    int fd = -1;
    struct stat st;
    // The type is looked at before the open, so a device is never opened, and
    // again on what was opened, in case the path changed in between.
    if (stat(path, &st) == 0) {
        other = !S_ISREG(st.st_mode);
        if (!other) {
            fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        }
    }
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        other = true;
        close(fd);
        fd = -1;
    }
    if (notRegular != nullptr) {
        *notRegular = other;
    }
    if (fd >= 0) {
        *size = static_cast<long long>(st.st_size);
    }
    return fd;
}

long long readFully(int fd, void* buffer, size_t n)
{
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return -1;
        }
        if (r == 0) {
            break;
        }
        done += static_cast<size_t>(r);
    }
    return static_cast<long long>(done);
}
