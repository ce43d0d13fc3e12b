#include "base/regular_file.h"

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

namespace {

// The descriptor of a regular file no larger than maxSize, or -1 with *error set.
int openBounded(const char* path, long long maxSize, long long* size, std::string* error)
{
    if (path == nullptr || *path == '\0') {
        *error = "(no file name): cannot open the file";
        return -1;
    }
    bool notRegular = false;
    int fd = openRegularFile(path, size, &notRegular);
    if (fd < 0) {
        *error = std::string(path) + (notRegular ? ": not a regular file" : ": cannot open the file");
        return -1;
    }
    if (*size > maxSize) {
        close(fd);
        *error = std::string(path) + ": " + std::to_string(*size) + " bytes, more than the " +
                 std::to_string(maxSize) + " this file may hold";
        return -1;
    }
    return fd;
}

}  // namespace

bool readRegularFile(const char* path, long long maxSize, std::string* bytes, std::string* error)
{
    long long size = 0;
    int fd = openBounded(path, maxSize, &size, error);
    if (fd < 0) {
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    const long long got = readFully(fd, &text[0], text.size());
    close(fd);
    // A file cut short while it was read is as damaged as an unreadable one.
    if (got != size) {
        *error = std::string(path) + ": cannot read the file";
        return false;
    }
    *bytes = std::move(text);
    return true;
}

std::FILE* openRegularStream(const char* path, long long maxSize, long long* size, std::string* error)
{
    int fd = openBounded(path, maxSize, size, error);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        *error = std::string(path) + ": cannot open the file";
    }
    return f;
}
