#include "support/slow_file_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kernel/file_load_manager.h"

namespace testsupport {

namespace {

// Long against a file read, short against a race's frame.
const int64_t kReadingUs = 8000;

}  // namespace

int64_t SlowFileCache::CrawlingClock::monotonicUs()
{
    if (m_crawl) clClock::system().sleepUs(kReadingUs);
    return clClock::system().monotonicUs();
}

SlowFileCache::SlowFileCache(const std::vector<std::string>& hfolders)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string& folder : hfolders) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file()) files.push_back(it->path().generic_string());
        }
        EXPECT_FALSE(ec) << folder << ": " << ec.message();
    }
    std::sort(files.begin(), files.end());
    EXPECT_TRUE(clFileLoadManager::create(clFileLoadManager::ENTRY_MAX, m_clock));
    clFileLoadManager& cache = clFileLoadManager::getInstance();
    const auto enter = [&](size_t hfirst) {
        for (size_t i = hfirst; i < files.size(); i += 2) {
            EXPECT_EQ(cache.entry(files[i].c_str()), clFileLoadManager::ENTRY_REQUEST) << files[i];
        }
    };
    // Every other file read whole first, at full speed, as a finished
    // preload leaves it.
    enter(0);
    cache.load();
    bool busy = true;
    for (int i = 0; i < 600000 && busy; ++i) {
        busy = cache.wait();
        if (busy) clClock::system().sleepUs(1000);
    }
    EXPECT_FALSE(busy) << "the first half was never read";
    cache.stop();
    // The rest still to come when the race begins. Nobody wakes the loader
    // between its slices (the race does not wait on it), so it reads a slice
    // each time its idle wait runs out.
    m_clock.m_crawl = true;
    enter(1);
    cache.load();
}

SlowFileCache::~SlowFileCache() { clFileLoadManager::destroy(); }

}  // namespace testsupport
