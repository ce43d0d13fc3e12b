// Cost of the ground queries on the four stages, per call, on points and
// moves taken from the stages themselves: car-sized steps over the road and
// a share of moves out across the road's edge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/coll/collision_head.h"

namespace {

// One stage's ground grid and wall planes; its index in kStages is the benchmark argument.
struct StageData {
    const char* name;
    const stGroundCollHeader* grid;
    const stPlaneHeader* walls;
};

// The order fixes the argument: 0 grd, 1 jun, 2 ice, 3 fac, which matches DenseRange(0, 3) and the
// label each run sets.
const StageData kStages[] = {
    {"grd", &cgrd_grd_data, &cgrdw_grd_data},
    {"jun", &cgrd_jun_data, &cgrdw_jun_data},
    {"ice", &cgrd_ice_data, &cgrdw_ice_data},
    {"fac", &cgrd_fac_data, &cgrdw_fac_data},
};

struct Move {
    stVector3 src, des;
};

struct Work {
    std::vector<stVector3> points;
    std::vector<Move> moves;
};

// Triangle centres, nudged off them, and short moves from there; every
// tenth move crosses a wall line outward.
Work makeWork(const stGroundCollHeader& g)
{
    Work w;
    // A fixed seed gives every run the same points and moves. rnd keeps bits 8 to 23 of the
    // congruential step and maps them to -0.5..0.5: 0 gives -0.5 and 65535 gives 0.5.
    unsigned seed = 12345;
    auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f - 0.5f;
    };
    int cells = g.split_x * g.split_z;
    for (int c = 0; c < cells; ++c) {
        const stGroundColl& e = g.list[c];
        // Every third plane of the cell gives a point at its centroid, raised by 1, with x and z
        // jittered by up to 2 either way.
        for (int i = 0; i < e.member; i += 3) {
            const stGroundCollPlane& p = e.list[i];
            stVector3 m = {(p.v[0].x + p.v[1].x + p.v[2].x) / 3 + rnd() * 4,
                           (p.v[0].y + p.v[1].y + p.v[2].y) / 3 + 1.0f,
                           (p.v[0].z + p.v[1].z + p.v[2].z) / 3 + rnd() * 4};
            w.points.push_back(m);
            // The move ends within 8 units in x and z of its start, at the same height.
            stVector3 d = {m.x + rnd() * 16, m.y, m.z + rnd() * 16};
            w.moves.push_back({m, d});
        }
        // Every fourth wall line adds a 6-unit move across its midpoint, from 3 units behind to 3
        // units ahead along its unit normal (pz - qz, qx - px).
        for (int i = 0; i < e.wallline_member; i += 4) {
            const stGroundCollWallLine& l = e.wallline_list[i];
            float px = l.line_point[0].x, pz = l.line_point[0].z, qx = l.line_point[1].x, qz = l.line_point[1].z;
            float nx = pz - qz, nz = qx - px, len = std::sqrt(nx * nx + nz * nz);
            // A line with zero length has no normal; the negated test also skips a NaN length.
            if (!(len > 0.0f)) continue;
            nx /= len;
            nz /= len;
            float mx = (px + qx) / 2, mz = (pz + qz) / 2;
            w.moves.push_back({{mx - 3 * nx, 0, mz - 3 * nz}, {mx + 3 * nx, 0, mz + 3 * nz}});
        }
    }
    return w;
}

class Stage {
public:
    // m_work is built from the grid before the ground is set. The layer manager is destroyed and
    // then created again, so no layer from an earlier stage remains, and createWall runs once the
    // ground and its layer are in place.
    explicit Stage(const StageData& s) : m_work(makeWork(*s.grid))
    {
        clGroundColl::setGround(s.grid, nullptr);
        clPlaneHitLayerManager::destroy();
        clPlaneHitLayerManager::create();
        clPlaneHitLayerManager::getInstance().createLayer(PLANE_LAYER_ID_GROUND, *s.walls, 128);
        clGroundColl::createWall();
    }
    ~Stage()
    {
        // The ground and the manager are cleared, so the next stage's run starts from neither.
        clGroundColl::setGround(nullptr, nullptr);
        clPlaneHitLayerManager::destroy();
    }
    Work m_work;
};

void BM_chkPoint(benchmark::State& state)
{
    const StageData& s = kStages[state.range(0)];
    Stage stage(s);
    const std::vector<stVector3>& pts = stage.m_work.points;
    size_t i = 0;
    for (auto _ : state) {
        float h;
        stVector3 n;
        tdGroundAttribute a;
        benchmark::DoNotOptimize(clGroundColl::chkPoint(&pts[i], &h, &n, &a));
        // The index wraps at the end of the list, so any iteration count cycles through the same
        // points in the same order.
        if (++i == pts.size()) i = 0;
    }
    state.SetLabel(s.name);
}

void BM_chkPointHeightDifference(benchmark::State& state)
{
    const StageData& s = kStages[state.range(0)];
    Stage stage(s);
    const std::vector<stVector3>& pts = stage.m_work.points;
    size_t i = 0;
    for (auto _ : state) {
        float h;
        stVector3 n;
        tdGroundAttribute a;
        benchmark::DoNotOptimize(clGroundColl::chkPointHeightDifference(&pts[i], 10.0f, &h, &n, &a));
        if (++i == pts.size()) i = 0;
    }
    state.SetLabel(s.name);
}

void BM_chk2Point(benchmark::State& state)
{
    const StageData& s = kStages[state.range(0)];
    Stage stage(s);
    const std::vector<Move>& moves = stage.m_work.moves;
    size_t i = 0;
    for (auto _ : state) {
        stVector3 hit, n;
        benchmark::DoNotOptimize(clGroundColl::chk2Point(&moves[i].src, &moves[i].des, &hit, &n));
        if (++i == moves.size()) i = 0;
    }
    state.SetLabel(s.name);
}

}  // namespace

// Each benchmark runs once for each of the four stage indices.
BENCHMARK(BM_chkPoint)->DenseRange(0, 3);
BENCHMARK(BM_chkPointHeightDifference)->DenseRange(0, 3);
BENCHMARK(BM_chk2Point)->DenseRange(0, 3);
