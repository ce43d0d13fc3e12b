// Cost of one race frame of the effects with no drawing: 21 car effectors on
// smoke- and debris-raising ground with every pool full, then a busy frame
// with sparks from every face, 25 orbs in flight and the pools stepped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/race/game_io.h"

namespace {

using namespace nsKelmorGameDef;

// A frame of car status for effector i at step n: moving under force on
// soil, in view.
struct CarStatus {
    tdGroundAttribute m_left_grdid = SOIL;
    tdGroundAttribute m_right_grdid = DART1 | SNOW1;
    bool m_grd[4] = {true, true, true, true};
    bool getSkidFlag() const { return true; }
};

class Scene {
public:
    Scene()
    {
        clGameIo::create();
        clGameIo::getInstance().setStageId(STAGE_ID_GRAND_CANYON);
        std::srand(3);
        clEffectManager::create(false);
        clEffectManager& m = clEffectManager::getInstance();
        for (int i = 0; i < clEffectManager::CAR_EFFECTOR_NUM; ++i) {
            m_fx.push_back(m.createCarEffector(nullptr, emCarId(i + 6 > 26 ? 0 : i + 6), i == 0, emPlayerId(i)));
        }
        // Every pool full before measuring.
        for (int k = 0; k < 200; ++k) step(true);
    }
    ~Scene()
    {
        clEffectManager::destroy();
        clGameIo::destroy();
    }
    void step(bool hsparks)
    {
        ++m_n;
        for (size_t i = 0; i < m_fx.size(); ++i) {
            clCarEffectorHandle& h = m_fx[i];
            clMatrix p;
            p.identity();
            p.setTrans(float(i) * 40.0f, 0.0f, float(m_n) * 5.0f);
            h.setupStatus(CarStatus());
            h.setMatrix(p);
            h.setForce(clVector3(0.0f, 0.0f, 30.0f));
            h.setCameraLength2(100.0f);
            h.setCameraVecDot(-1.0f);
            if (hsparks) {
                for (int f = 0; f < 4; ++f) h.CreateSpark(clOBB::emObbSurfaceIndex(f));
            }
        }
        clEffectManager::getInstance().update(0);
        clCarBrokenPieceManager::getInstance().update();
        clCarSmokeManager::getInstance().update();
        if (hsparks) {
            clCarSparkManager::getInstance().advance();
        }
    }
    std::vector<clCarEffectorHandle> m_fx;
    int m_n = 0;
};

void BM_EffectFrameFullPools(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        s.step(false);
    }
}
BENCHMARK(BM_EffectFrameFullPools)->Unit(benchmark::kMicrosecond);

void BM_EffectBusyFrame(benchmark::State& state)
{
    Scene s;
    clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
    for (auto _ : state) {
        for (int k = 0; k < clBoostBonusManager::OBJECT_NUM; ++k) orbs.createBonus(clVector3(0, 0, 0), 0.5f);
        s.step(true);
    }
}
BENCHMARK(BM_EffectBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
