#include <benchmark/benchmark.h>

#include "kernel/fiber.h"
#include "kernel/input_device.h"
#include "service/application.h"

namespace {

class Yielder : public clFiber {
public:
    void* run(void*) override
    {
        for (;;) {
            yield();
        }
    }
};

// A sequence that asks for the next one after a set number of frames.
class Countdown : public clFiber {
public:
    explicit Countdown(int frames) : m_frames(frames) {}
    void* run(void*) override
    {
        for (int i = 1;; ++i) {
            if (i == m_frames) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
            }
            yield();
        }
    }

private:
    int m_frames;
};

}  // namespace

// One resume pass over a single live fiber: the main thread hands the turn
// over and waits until the fiber yields it back.
static void BM_FiberHandOver(benchmark::State& state)
{
    clFiberManager fm;
    clFiberControl* slot = fm.searchFiberControlPtr();
    slot->place<Yielder>();
    slot->start<Yielder>(nullptr);
    for (auto _ : state) {
        fm.run();
    }
    fm.killAll();
    fm.run();
    fm.run();
}
BENCHMARK(BM_FiberHandOver)->UseRealTime();

// One frame of clApplication::run with one fiber and no graphics, so no
// drawing and no pacing.
static void BM_EmptyFrame(benchmark::State& state)
{
    const int frames = 1000;
    clApplication::create();
    clInputDevice::create();
    clApplication& app = clApplication::getInstance();
    for (auto _ : state) {
        clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
        slot->place<Countdown>(frames);
        slot->start<Countdown>(nullptr);
        app.runPre();
        app.run();
    }
    // Each run is the fiber's frames plus the two that reap it.
    state.counters["frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * (frames + 2),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    clInputDevice::destroy();
    clApplication::destroy();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
