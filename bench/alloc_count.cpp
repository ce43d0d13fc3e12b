#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> l_allocations{0};

}  // namespace

long benchAllocations() { return l_allocations.load(std::memory_order_relaxed); }

void* operator new(size_t hsize)
{
    l_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(hsize != 0 ? hsize : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler pairs a new it sees with this free.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
