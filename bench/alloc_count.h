#pragma once

// Allocations made by the whole program so far; a benchmark reads it before
// and after the work it measures. Programs that want it link alloc_count.cpp,
// which replaces the global operator new.
long benchAllocations();
