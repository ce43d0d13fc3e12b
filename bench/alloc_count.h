#pragma once

// Every allocation of the program, counted, for the benchmarks that hold a
// frame to no heap work. Include it in one file of a benchmark program only:
// it replaces the global operator new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> l_allocations{0};

// Out of line, so the compiler sees no malloc paired with a delete.
__attribute__((noinline)) void* operator new(size_t hsize)
{
    l_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(hsize != 0 ? hsize : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
