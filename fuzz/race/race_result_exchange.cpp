// Arbitrary bytes as the four cabinets' received race results (score,
// mileage, gate count, 20 gate times each, unchecked) and a gate count to
// finish: the ranks must always be a permutation of the cabinets with a
// record, and each gate's marks a permutation of those that passed it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelmor/race/race_after_calc.h"

using namespace nsRaceAfter;

namespace {

void permutation(const int* hvalues, const bool* hused, int hn)
{
    int count = 0;
    bool taken[CABINET_MAX] = {};
    for (int k = 0; k < hn; ++k) {
        if (!hused[k]) {
            if (hvalues[k] != -1 && hvalues[k] != MARK_NONE) std::abort();
            continue;
        }
        ++count;
    }
    for (int k = 0; k < hn; ++k) {
        if (!hused[k]) continue;
        const int v = hvalues[k];
        if (v < 0 || v >= count || taken[v]) std::abort();
        taken[v] = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t record = 4 + 4 + 4 + 4 * GATE_MAX;
    if (size < 1) return 0;
    const int lap_max = data[0] % 24;
    stResultRecord rec[CABINET_MAX];
    for (int k = 0; k < CABINET_MAX; ++k) {
        const size_t at = 1 + record * size_t(k);
        if (at + record > size) break;
        uint32_t score;
        float mileage;
        int32_t gates;
        float times[GATE_MAX];
        std::memcpy(&score, data + at, 4);
        std::memcpy(&mileage, data + at + 4, 4);
        std::memcpy(&gates, data + at + 8, 4);
        std::memcpy(times, data + at + 12, sizeof times);
        fillRecord(&rec[k], score, mileage, gates, times, lap_max);
    }
    bool used[CABINET_MAX];
    for (int k = 0; k < CABINET_MAX; ++k) used[k] = rec[k].m_used;

    int rank[CABINET_MAX];
    const int winner = finalOrder(rec, rank);
    permutation(rank, used, CABINET_MAX);
    if (winner >= 0 && rank[winner] != 0) std::abort();
    goalOrder(rec, rank);

    markGates(rec);
    for (int g = 0; g < GATE_MAX; ++g) {
        int marks[CABINET_MAX];
        bool passed[CABINET_MAX];
        for (int k = 0; k < CABINET_MAX; ++k) {
            passed[k] = rec[k].m_used && g < rec[k].m_gates;
            marks[k] = passed[k] ? rec[k].m_gate[g].m_mark : -1;
            if (!passed[k] && rec[k].m_gate[g].m_mark != MARK_NONE) std::abort();
        }
        permutation(marks, passed, CABINET_MAX);
    }
    return 0;
}
