/*
 * Keeps a read-ahead cache of files in a fixed pool of entries, filled by one loader thread.
 * Entries move between a free list (m_pool) and 256 hash buckets (m_tags), each a doubly linked
 * list closed by two sentinel entries. A caller registers paths with entry(), starts a burst with
 * load(), polls wait() or getRemainMember() each frame, then takes the bytes with getFileData().
 * The loader marks each requested entry as loading, reads the file with the mutex released, and
 * stores the bytes, or an error, once it holds the mutex again. A release during that read marks
 * the bytes to be dropped.
 */
#include "kernel/file_load_manager.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "base/regular_file.h"

namespace {

// Bounds every sleep of the loader; a wake-up normally comes sooner.
const auto kIdleWait = std::chrono::milliseconds(100);

}  // namespace

// Linking the two sentinels to each other makes an empty list, so pushFront and unlink never meet
// a null neighbour for an entry that lies between them.
clFileLoadManager::clContainer::clContainer()
{
    m_head.m_after = &m_tail;
    m_tail.m_before = &m_head;
}

void clFileLoadManager::clContainer::pushFront(clLoadDataFRead* e)
{
    e->m_before = &m_head;
    e->m_after = m_head.m_after;
    m_head.m_after->m_before = e;
    m_head.m_after = e;
}

// Static because an entry finds its neighbours through its own links, whichever list holds it; e
// must be linked in some list. Clearing its links leaves it in no list.
void clFileLoadManager::clContainer::unlink(clLoadDataFRead* e)
{
    e->m_before->m_after = e->m_after;
    e->m_after->m_before = e->m_before;
    e->m_before = nullptr;
    e->m_after = nullptr;
}

// A zero or negative count gives an empty pool, so every new path then gets ENTRY_ERROR_EMPTY. The
// thread starts in the body, once every member it uses, m_clock and m_condition included, is
// built.
clFileLoadManager::clFileLoadManager(int hentry_max, clClock& hclock)
    : m_entry_max(hentry_max > 0 ? hentry_max : 0),
      m_buffer(new clLoadDataFRead[static_cast<size_t>(hentry_max > 0 ? hentry_max : 0)]),
      m_clock(hclock)
{
    // Pushing from the last index down leaves m_buffer[0] first in the pool, so entries are handed
    // out in index order.
    for (int i = m_entry_max - 1; i >= 0; --i) {
        m_pool.pushFront(&m_buffer[static_cast<size_t>(i)]);
    }
    m_thread = std::thread([this] { run_(); });
}

// releaseAll frees every entry and sets m_stop. m_finish then ends run_'s outer loop, and the
// notify cuts short the loader's timed wait so the join does not wait out kIdleWait. A read in
// progress at that moment finds its entry dropped and frees its own bytes.
clFileLoadManager::~clFileLoadManager()
{
    releaseAll();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_stop = true;
        m_finish = true;
    }
    m_condition.notify_all();
    m_condition.notify_all();
    m_thread.join();
}

// A second call keeps the first instance, with its entry count and clock, and also returns true.
bool clFileLoadManager::create(int hentry_max, clClock& hclock)
{
    if (sm_instance == nullptr) {
        sm_instance = new clFileLoadManager(hentry_max, hclock);
    }
    return true;
}

// Sum of the path's bytes modulo 256, which picks one of the 256 buckets. For example "ab" gives
// 97 + 98 = 195. Paths holding the same bytes in any order share a bucket.
unsigned clFileLoadManager::makeHash_(const char* hpath)
{
    unsigned char sum = 0;
    for (const char* p = hpath; *p != '\0'; ++p) {
        sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(*p));
    }
    return sum;
}

clFileLoadManager::clLoadDataFRead* clFileLoadManager::search_(const char* hpath)
{
    clContainer& bucket = m_tags[makeHash_(hpath)];
    for (clLoadDataFRead* e = bucket.m_head.m_after; e != bucket.end(); e = e->m_after) {
        if (std::strcmp(e->m_file_name, hpath) == 0) {
            return e;
        }
    }
    return nullptr;
}

// A path already requested, loading or loaded is returned as it stands, so registering it again
// never reads it twice. An entry that failed with ENTRY_ERROR_CANT_FIND is sized again and
// requested again.
clFileLoadManager::emEntry clFileLoadManager::entry(const char* hpath)
{
    if (hpath == nullptr) {
        return ENTRY_ERROR_CANT_FIND;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t length = std::strlen(hpath);
    // A path longer than FILE_NAME_MAX cannot be stored in m_file_name, so it is not looked up.
    clLoadDataFRead* e = length <= FILE_NAME_MAX ? search_(hpath) : nullptr;
    if (e != nullptr && e->m_status != ENTRY_NO && e->m_status != ENTRY_ERROR_CANT_FIND) {
        return e->m_status;
    }
    if (length > FILE_NAME_MAX) {
        return ENTRY_ERROR_FILE_NAME_SIZE_OVER;
    }
    if (e == nullptr) {
        // A path that failed before keeps its entry and is simply tried again.
        if (m_pool.isEmpty()) {
            return ENTRY_ERROR_EMPTY;
        }
        e = m_pool.first();
        clContainer::unlink(e);
        std::memcpy(e->m_file_name, hpath, length + 1);
        m_tags[makeHash_(hpath)].pushFront(e);
        ++m_entry_count;
    }
    // A file that is missing now gets its error from the loader's attempt.
    struct stat st;
    // A missing file gives size 0 here. A file over INT_MAX bytes gets size -1, which readOnce
    // turns into a failure without opening the file.
    long long size = stat(hpath, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    e->m_size = size > INT_MAX ? -1 : static_cast<int>(size);
    delete[] e->m_data;
    // The buffer has at least one byte even for an empty file.
    e->m_data = new char[e->m_size > 0 ? static_cast<size_t>(e->m_size) : 1];
    e->m_status = ENTRY_REQUEST;
    return ENTRY_REQUEST;
}

// While the loader is running, nothing changes and REQUEST_LOAD_NOW is returned.
clFileLoadManager::emRequestLoad clFileLoadManager::load()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_stop) {
        return REQUEST_LOAD_NOW;
    }
    // Only files still waiting count: entries read by an earlier load (or
    // failed) would otherwise keep the count above zero for ever.
    int requests = 0;
    for (clContainer& bucket : m_tags) {
        for (clLoadDataFRead* e = bucket.m_head.m_after; e != bucket.end(); e = e->m_after) {
            requests += e->m_status == ENTRY_REQUEST ? 1 : 0;
        }
    }
    if (m_entry_count <= 0 || requests == 0) {
        return REQUEST_LOAD_NO_ENTRY;
    }
    m_entry_remain = requests;
    m_stop = false;
    m_condition.notify_all();
    return REQUEST_LOAD_OK;
}

// The notify wakes the loader at once, where it would otherwise sleep up to kIdleWait between
// bursts. True while requested files are still unread.
bool clFileLoadManager::wait()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_condition.notify_all();
    return m_entry_remain > 0;
}

int clFileLoadManager::getRemainMember()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_entry_remain;
}

// Only raises the flag. The loader still stores the file it is reading. Unread entries stay
// ENTRY_REQUEST, and the next load() counts them again.
bool clFileLoadManager::stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_stop = true;
    return true;
}

clFileLoadManager::emEntry clFileLoadManager::getStatus(const char* hpath)
{
    if (hpath == nullptr) {
        return ENTRY_ERROR_CANT_FIND;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clLoadDataFRead* e = search_(hpath);
    return e != nullptr ? e->m_status : ENTRY_ERROR_CANT_FIND;
}

// The bytes stay owned by the entry. They remain valid until the path is released, since the
// loader only writes to entries in ENTRY_REQUEST.
bool clFileLoadManager::getFileData(const char* hpath, char** hdata, int* hsize)
{
    *hdata = nullptr;
    *hsize = 0;
    if (hpath == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clLoadDataFRead* e = search_(hpath);
    if (e == nullptr || e->m_status != ENTRY_LIVE) {
        return false;
    }
    *hdata = e->m_data;
    *hsize = e->m_size;
    return true;
}

// The loader checks this flag after its unlocked read, so it frees its bytes instead of writing
// into an entry that is back in the pool.
void clFileLoadManager::releaseEntry_(clLoadDataFRead* e)
{
    if (e == m_loading) {
        m_loading_dropped = true;
    }
    clContainer::unlink(e);
    delete[] e->m_data;
    e->m_data = nullptr;
    e->m_size = 0;
    e->m_status = ENTRY_NO;
    e->m_file_name[0] = '\0';
    m_pool.pushFront(e);
    if (m_entry_count > 0) {
        --m_entry_count;
    }
}

// Stopping first keeps the loader from taking another request once its current read is done.
void clFileLoadManager::releaseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    stop();
    for (clContainer& bucket : m_tags) {
        while (!bucket.isEmpty()) {
            releaseEntry_(bucket.first());
        }
    }
}

void clFileLoadManager::release(const char* hpath)
{
    if (hpath == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (clLoadDataFRead* e = search_(hpath)) {
        releaseEntry_(e);
    }
}

// Buckets are scanned in index order, newest entry first within a bucket. Files therefore load in
// hash order, not in the order they were registered.
clFileLoadManager::clLoadDataFRead* clFileLoadManager::nextRequest_()
{
    for (clContainer& bucket : m_tags) {
        for (clLoadDataFRead* e = bucket.m_head.m_after; e != bucket.end(); e = e->m_after) {
            if (e->m_status == ENTRY_REQUEST) {
                return e;
            }
        }
    }
    return nullptr;
}

namespace {

// One attempt: the bytes read (up to size), or false with a message when the
// path is no regular file or cannot be read.
bool readOnce(const char* path, int size, char* buffer, int* got)
{
    *got = 0;
    bool notRegular = false;
    long long length = 0;
    // A negative size, from a file over INT_MAX bytes, fails without opening the file.
    int fd = size < 0 ? -1 : openRegularFile(path, &length, &notRegular);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", path, notRegular ? "not a regular file" : "cannot read the file");
        return false;
    }
    long long n = readFully(fd, buffer, static_cast<size_t>(size));
    close(fd);
    if (n < 0) {
        std::fprintf(stderr, "%s: cannot read the file\n", path);
        return false;
    }
    *got = static_cast<int>(n);
    return true;
}

}  // namespace

// Holds the mutex except while reading a file or waiting. A burst takes requests until none
// remain, a stop or finish is asked for, or more than SLICE_US (32233 µs) has passed since the
// burst began. The check runs after each file, so one long read can stretch a burst.
void clFileLoadManager::run_()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    while (!m_finish) {
        if (m_stop) {
            m_condition.wait_for(lock, kIdleWait);
            continue;
        }
        int64_t start = m_clock.monotonicUs();
        for (;;) {
            clLoadDataFRead* e = nextRequest_();
            if (e != nullptr) {
                e->m_status = ENTRY_LOAD;
                m_loading = e;
                m_loading_dropped = false;
                char path[FILE_NAME_MAX + 1];
                // Path and size are copied while locked, because the entry may be released and
                // reused during the read.
                std::memcpy(path, e->m_file_name, sizeof path);
                int size = e->m_size;
                // A fresh buffer is used, not e->m_data, because a release during the read deletes
                // m_data.
                char* bytes = new char[size > 0 ? static_cast<size_t>(size) : 1];
                int got = 0;

                // The disk is read without the lock, so callers on other
                // threads never wait for a file.
                lock.unlock();
                bool ok = readOnce(path, size, bytes, &got);
                lock.lock();

                m_loading = nullptr;
                // Released during the read: the entry is already back in the pool, so it is
                // neither written nor counted.
                if (m_loading_dropped) {
                    delete[] bytes;
                } else {
                    if (ok) {
                        delete[] e->m_data;
                        e->m_data = bytes;
                        e->m_size = got;
                        e->m_status = ENTRY_LIVE;
                    } else {
                        delete[] bytes;
                        e->m_status = ENTRY_ERROR_CANT_FIND;
                    }
                    // A failed file also counts as done, so the burst ends once each request has
                    // succeeded or failed.
                    --m_entry_remain;
                }
            } else {
                // Nothing left to read (entries released during the load).
                m_entry_remain = 0;
            }
            if (m_entry_remain <= 0) {
                m_stop = true;
            }
            if (m_finish || m_stop || m_clock.monotonicUs() - start > SLICE_US) {
                break;
            }
        }
        m_condition.wait_for(lock, kIdleWait);
    }
}
