/*
 * Remembers when each key was last said, on the monotonic clock, and lets it through again only
 * after the quiet period.
 */
#include "kernel/said_once.h"

#include <unistd.h>

#include <vector>

bool clSaidOnce::first(const std::string& hkey)
{
    const int64_t now = m_clock.monotonicUs();
    auto it = m_said.find(hkey);
    if (it != m_said.end() && now - it->second < m_quiet_us) {
        return false;
    }
    m_said[hkey] = now;
    return true;
}

bool clSaidOnce::firstFile(const std::string& hpath)
{
    if (!hpath.empty() && hpath[0] == '/') {
        return first(hpath);
    }
    // A relative path gets the working folder in front; if that cannot be read, the key starts
    // with a bare slash.
    std::vector<char> cwd(4096);
    const bool known = getcwd(cwd.data(), cwd.size()) != nullptr;
    return first((known ? std::string(cwd.data()) : std::string()) + "/" + hpath);
}
