/*
 * Roots absolute paths at run time. A mutex guards the override, so SetRootPath and RootPath can
 * run on different threads. The environment variable is read again on every call.
 */
#include "base/root_path.h"

#include <cstdlib>
#include <mutex>

namespace {
std::mutex l_root_mutex;
std::string l_root_override;
}  // namespace

void SetRootPath(const std::string& root)
{
    std::lock_guard<std::mutex> lock(l_root_mutex);
    l_root_override = root;
}

std::string RootPath(const std::string& system_path)
{
    std::string root;
    {
        std::lock_guard<std::mutex> lock(l_root_mutex);
        // Only the copy is taken under the lock.
        root = l_root_override;
    }
    if (root.empty()) {
        const char* env = std::getenv("KELMOR_ROOT");
        root = (env != nullptr) ? env : "";
    }
    // Trailing slashes are stripped, so "/" becomes empty and paths pass through unchanged, while
    // "/x/" with "/dev/tts/0" gives "/x/dev/tts/0".
    while (!root.empty() && root.back() == '/') {
        root.pop_back();
    }
    if (root.empty() || system_path.empty() || system_path[0] != '/') {
        return system_path;
    }
    return root + system_path;
}
