#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/clock.h"
#include "base/singleton.h"

// A read-ahead file cache with one loader thread. Callers register paths,
// start a load and poll `wait` once per frame; the rendering kernel's readers
// then take the bytes from the cache instead of the disk.
//
// Threads: the entries, the lists, the counters and the flags are read and
// written only under m_mutex, by the callers and by the loader thread; the
// loader reads a file's bytes without it, into m_loading, which a release
// meanwhile marks dropped. m_thread belongs to the owner that creates and
// destroys the manager.
class clFileLoadManager : public teSingleton<clFileLoadManager> {
public:
    enum emEntry {
        ENTRY_NO = 0,
        ENTRY_REQUEST = 1,
        ENTRY_LOAD = 2,
        ENTRY_LIVE = 3,
        ENTRY_ERROR_CANT_FIND = 4,
        ENTRY_ERROR_FILE_NAME_SIZE_OVER = 5,
        ENTRY_ERROR_EMPTY = 6,
        ENTRY_TERMINAL = 7,
    };
    enum emRequestLoad {
        REQUEST_LOAD_OK = 0,
        REQUEST_LOAD_NO_ENTRY = 1,
        REQUEST_LOAD_NOW = 2,
        REQUEST_LOAD_TERMINAL = 3,
    };

    static constexpr int FILE_NAME_MAX = 256;
    static constexpr int ENTRY_MAX = 3072;
    // A loader burst stays near two frames.
    static constexpr int SLICE_US = 32233;

    class clLoadDataFRead {
    public:
        virtual ~clLoadDataFRead() { delete[] m_data; }
        clLoadDataFRead* m_before = nullptr;
        clLoadDataFRead* m_after = nullptr;
        emEntry m_status = ENTRY_NO;
        int m_size = 0;
        char* m_data = nullptr;
        char m_file_name[FILE_NAME_MAX + 1] = {};
    };

    class clContainer {
    public:
        clContainer();
        bool isEmpty() const { return m_head.m_after == &m_tail; }
        clLoadDataFRead* first() const { return isEmpty() ? nullptr : m_head.m_after; }
        clLoadDataFRead* end() { return &m_tail; }
        void pushFront(clLoadDataFRead* e);
        static void unlink(clLoadDataFRead* e);

        clLoadDataFRead m_head;
        clLoadDataFRead m_tail;
    };

    explicit clFileLoadManager(int hentry_max, clClock& hclock = clClock::system());
    ~clFileLoadManager() override;
    clFileLoadManager(const clFileLoadManager&) = delete;
    clFileLoadManager& operator=(const clFileLoadManager&) = delete;

    // The loader paces its slices on hclock.
    static bool create(int hentry_max, clClock& hclock = clClock::system());

    emEntry entry(const char* hpath);
    emRequestLoad load();
    bool wait();
    int getRemainMember();
    bool stop();
    emEntry getStatus(const char* hpath);
    bool getFileData(const char* hpath, char** hdata, int* hsize);
    void releaseAll();
    void release(const char* hpath);

private:
    static unsigned makeHash_(const char* hpath);
    clLoadDataFRead* search_(const char* hpath);
    void releaseEntry_(clLoadDataFRead* e);
    clLoadDataFRead* nextRequest_();
    void run_();

    clContainer m_tags[256];
    clContainer m_pool;
    int m_entry_max = 0;
    std::unique_ptr<clLoadDataFRead[]> m_buffer;
    std::recursive_mutex m_mutex;
    std::thread m_thread;
    bool m_stop = true;
    bool m_finish = false;
    int m_entry_count = 0;
    int m_entry_remain = 0;
    std::condition_variable_any m_condition;

    clClock& m_clock;
    // The entry the loader is reading outside the lock, and whether it was
    // released meanwhile (its bytes are then dropped).
    clLoadDataFRead* m_loading = nullptr;
    bool m_loading_dropped = false;
};
