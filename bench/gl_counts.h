#pragma once

#include <benchmark/benchmark.h>

#include "kernel/tallowmir/glprocs_link.h"

// Counts the GL work of a benchmark's loop and reports it per iteration: what
// the code asks of the GPU holds on any GPU, where the time under Mesa's
// software renderer is the renderer's.
class BenchGlCounts {
public:
    BenchGlCounts()
    {
        orvaglSetCounting(true);
        orvaglResetCounts();
    }
    BenchGlCounts(const BenchGlCounts&) = delete;
    BenchGlCounts& operator=(const BenchGlCounts&) = delete;
    ~BenchGlCounts() { orvaglSetCounting(false); }

    void report(benchmark::State& state) const
    {
        const OrvaglCounts c = orvaglTotalCounts();
        const auto avg = benchmark::Counter::kAvgIterations;
        state.counters["draws"] = benchmark::Counter(double(c.draws), avg);
        state.counters["tex_binds"] = benchmark::Counter(double(c.textureBinds), avg);
        state.counters["buf_binds"] = benchmark::Counter(double(c.bufferBinds), avg);
        state.counters["fbo_binds"] = benchmark::Counter(double(c.framebufferBinds), avg);
        state.counters["programs"] = benchmark::Counter(double(c.programChanges), avg);
        state.counters["state"] = benchmark::Counter(double(c.stateChanges), avg);
        state.counters["colours"] = benchmark::Counter(double(c.colourSets), avg);
        state.counters["uploads"] = benchmark::Counter(double(c.uploads), avg);
        state.counters["upload_bytes"] = benchmark::Counter(double(c.uploadBytes), avg);
        state.counters["gl_calls"] = benchmark::Counter(double(c.calls), avg);
    }
};
