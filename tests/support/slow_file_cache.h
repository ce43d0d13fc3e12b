#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/clock.h"

// The background file cache as a slow disk fills it while a race loads and
// draws: every other regular file under the folders given is in memory before
// the race, the rest are read by a loader slowed to a few files a slice while
// the race goes on. A frame must look the same whichever of them are ready.
// The folders are spelled as the game spells its paths (relative to the
// working directory, "./" or not), since the cache keys on the spelling.
namespace testsupport {

class SlowFileCache {
public:
    explicit SlowFileCache(const std::vector<std::string>& hfolders);
    ~SlowFileCache();
    SlowFileCache(const SlowFileCache&) = delete;
    SlowFileCache& operator=(const SlowFileCache&) = delete;

private:
    // Every reading of the time takes a while of real time; the loader reads
    // it after each file, so a slice gets through only a few.
    class CrawlingClock : public clClock {
    public:
        int64_t monotonicUs() override;
        std::atomic<bool> m_crawl{false};
        int64_t wallUs() override { return clClock::system().wallUs(); }
        void sleepUs(int64_t us) override { clClock::system().sleepUs(us); }
    };

    CrawlingClock m_clock;
};

}  // namespace testsupport
