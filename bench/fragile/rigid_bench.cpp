// A frame of the rigid bodies of ten broken objects of 30 pieces each: drag,
// pull and one step per body. Figure to hold: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "service/rigid.h"

namespace {

using nsSystem::nsMath::clQuaternionf;
using nsSystem::nsMath::clRigidBodyTensorBox;
using nsSystem::nsMath::clVector3f;

void BM_RigidBodies300(benchmark::State& state)
{
    std::srand(7);
    std::vector<clRigidBodyTensorBox> bodies(300);
    for (auto& b : bodies) {
        const auto r = [] { return static_cast<float>(std::rand() % 1000) / 1000.0f; };
        b.initialize(clVector3f(10.0f + r(), 10.0f + r(), 10.0f + r()), clVector3f(0.0f, 0.0f, 0.0f), 5.0f,
                     clQuaternionf());
        b.setPosition(clVector3f(r() * 100.0f, 50.0f, r() * 100.0f));
        b.addForce(clVector3f(r() * 1000.0f, 1500.0f, 0.0f), clVector3f(0.0f, 0.0f, 9000.0f), false);
        b.update();
    }
    for (auto _ : state) {
        for (auto& b : bodies) {
            b.addForce(clVector3f(-1.5f * b.m_power.m_x, 0.0f, -1.5f * b.m_power.m_z));
            b.addForce(b.m_position, clVector3f(0.0f, -9.8f, 0.0f), false);
            b.update();
        }
        benchmark::DoNotOptimize(bodies.data());
    }
}
BENCHMARK(BM_RigidBodies300)->Unit(benchmark::kMicrosecond);

}  // namespace
