/*
 * Collects release callbacks from any thread behind one mutex; the main thread later drains them
 * and runs them in the order they were handed over.
 */
#include "kernel/main_thread_release.h"

#include <mutex>
#include <vector>

namespace {

std::mutex l_lock;
std::vector<std::function<void()>> l_pending;

}  // namespace

void MainThreadReleaseLater(std::function<void()> release)
{
    std::lock_guard<std::mutex> lock(l_lock);
    l_pending.push_back(std::move(release));
}

void MainThreadReleasePending()
{
    std::vector<std::function<void()>> list;
    {
        std::lock_guard<std::mutex> lock(l_lock);
        // Releases run outside the lock, so a release may hand over another one, which then waits
        // for the next drain.
        list.swap(l_pending);
    }
    for (std::function<void()>& release : list) {
        release();
    }
}
