#include "service/wakeup_marker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/root_path.h"

bool WakeupMarkerCreate(const char* hsystem_path)
{
    const std::string path = RootPath(hsystem_path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "boot: cannot make the folder of %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    // O_EXCL never follows a link at the path, so nothing is written through one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        fchmod(fd, 0666);  // whatever the umask, the test menus of every user read it
        close(fd);
        return true;
    }
    const int error = errno;
    struct stat st;
    if (error == EEXIST && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return true;
    }
    std::fprintf(stderr, "boot: cannot leave the marker %s: %s\n", path.c_str(),
                 error == EEXIST ? "something other than a file is there" : std::strerror(error));
    return false;
}
