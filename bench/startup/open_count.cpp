// Stands in front of the C library's open calls for the whole program, the
// libraries it loads included; counts only while asked.
#undef _FORTIFY_SOURCE
#include "open_count.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

// Read without the lock in note, so paths opened while counting is off cost one atomic load and
// nothing more.
std::atomic<bool> l_counting{false};
std::mutex l_lock;
// Maps each counted path to its number of opens. It is null until the first OpenCountStart,
// replaced by each start, and kept after a stop.
std::map<std::string, int>* l_opens = nullptr;

// Counts only paths containing "data-kelmor/" or "data-global/", and drops a leading "./" first.
// For example, "./data-global/a.bin" then "data-global/a.bin" give one key with count 2.
void note(const char* hpath)
{
    if (!l_counting || hpath == nullptr) {
        return;
    }
    const std::string p = hpath;
    if (p.find("data-kelmor/") == std::string::npos && p.find("data-global/") == std::string::npos) {
        return;
    }
    std::lock_guard<std::mutex> hold(l_lock);
    if (l_opens != nullptr) {
        // "./data-..." and "data-..." are the same file.
        ++(*l_opens)[p.compare(0, 2, "./") == 0 ? p.substr(2) : p];
    }
}

// Resolves the name to the next definition after this program's own in the dynamic search order,
// which is the C library's, so each wrapper below can forward to it.
template <class F>
F next(const char* hname)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, hname));
}

// The mode is read from the variadic arguments as an int, only when O_CREAT or O_TMPFILE is set;
// otherwise it is 0.
mode_t modeOf(int hflags, va_list hargs)
{
    return (hflags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(hargs, int)) : 0;
}

}  // namespace

// Holds the lock while freeing the old map, so a concurrent note never touches a deleted map.
void OpenCountStart()
{
    std::lock_guard<std::mutex> hold(l_lock);
    delete l_opens;
    l_opens = new std::map<std::string, int>();
    l_counting = true;
}

// The flag is cleared before the lock is taken, so no new opens are added while the result is
// read. With {a:1, b:3}, files is 2 and reopened is 1; before any start both are 0.
void OpenCountStop(size_t* hfiles, size_t* hreopened)
{
    l_counting = false;
    std::lock_guard<std::mutex> hold(l_lock);
    *hfiles = l_opens != nullptr ? l_opens->size() : 0;
    *hreopened = 0;
    if (l_opens != nullptr) {
        for (const auto& [path, n] : *l_opens) {
            *hreopened += n > 1;
        }
    }
}

extern "C" {

// open and openat take their mode only with O_CREAT or O_TMPFILE; each name
// passes it on to the next definition in the search order.
#define OPEN_COUNT_OPEN(name)                                                  \
    int name(const char* hpath, int hflags, ...)                               \
    {                                                                          \
        va_list args;                                                          \
        va_start(args, hflags);                                                \
        const mode_t mode = modeOf(hflags, args);                              \
        va_end(args);                                                          \
        static auto real = next<int (*)(const char*, int, ...)>(#name);        \
        note(hpath);                                                           \
        return real(hpath, hflags, mode);                                      \
    }
#define OPEN_COUNT_OPENAT(name)                                                \
    int name(int hdir, const char* hpath, int hflags, ...)                     \
    {                                                                          \
        va_list args;                                                          \
        va_start(args, hflags);                                                \
        const mode_t mode = modeOf(hflags, args);                              \
        va_end(args);                                                          \
        static auto real = next<int (*)(int, const char*, int, ...)>(#name);   \
        note(hpath);                                                           \
        return real(hdir, hpath, hflags, mode);                                \
    }

// Each open is noted before the real call, so a failed open counts as well.
OPEN_COUNT_OPEN(open)
OPEN_COUNT_OPEN(open64)
OPEN_COUNT_OPENAT(openat)
OPEN_COUNT_OPENAT(openat64)

FILE* fopen(const char* hpath, const char* hmode)
{
    // The real function is looked up once, on the first call, through the function-local static.
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
    note(hpath);
    return real(hpath, hmode);
}

FILE* fopen64(const char* hpath, const char* hmode)
{
    static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
    note(hpath);
    return real(hpath, hmode);
}

}  // extern "C"
