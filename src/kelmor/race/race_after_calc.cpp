/*
 * Computes the after-goal figures from plain result records. fillRecord builds each cabinet's
 * record with a clamped score, mileage and gate times, and running cumulative times per gate.
 * goalOrder, finalOrder and markGates then rank records by stable-sorting small (slot, value)
 * lists. markGates needs fillRecord to have set MARK_COUNTED on the passed gates, and it replaces
 * those marks with places. The remaining functions are independent conversions.
 */
#include "kelmor/race/race_after_calc.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace nsKelmorGameDef;

namespace nsRaceAfter {

namespace {

// A cabinet slot paired with its sort key, so the slot moves with its value.
struct stItem {
    int m_id;
    float m_value;
};

// At most four items, kept in slot order among equals: an item moves only
// past strictly greater (or, descending, strictly smaller) ones.
void insertionSort(stItem* hitems, int hn, bool hdescending)
{
    for (int i = 1; i < hn; ++i) {
        const stItem it = hitems[i];
        int j = i;
        // The strict comparison keeps equal keys in slot order. For example, ascending values 5,
        // 3, 5 in slots 0, 1, 2 come out as slots 1, 0, 2.
        while (j > 0 && (hdescending ? hitems[j - 1].m_value < it.m_value : hitems[j - 1].m_value > it.m_value)) {
            hitems[j] = hitems[j - 1];
            --j;
        }
        hitems[j] = it;
    }
}

}  // namespace

void fillRecord(stResultRecord* hrec, int64_t hscore, float hmileage, int hgates, const float* htimes, int hlap_max)
{
    stResultRecord& r = *hrec;
    // Resetting first leaves every gate at MARK_NONE with zero times, so no stale data survives
    // past the passed count.
    r = stResultRecord();
    r.m_used = true;
    // The 64-bit score is held to 0..INT_MAX before narrowing, so it can't wrap.
    r.m_score = int(std::clamp<int64_t>(hscore, 0, std::numeric_limits<int>::max()));
    // NaN fails both tests and reads as 0, like a negative mileage.
    r.m_mileage = std::isfinite(hmileage) && hmileage > 0.0f ? hmileage : 0.0f;
    int gates = std::clamp(hgates, 0, GATE_MAX);
    for (int g = 0; g < gates; ++g) {
        // The first bad time cuts the count: times 10, NaN, 12 with hgates 3 give m_gates 1.
        if (!std::isfinite(htimes[g]) || htimes[g] < 0.0f) {
            gates = g;
            break;
        }
    }
    r.m_gates = gates;
    float sum = 0.0f;
    // Every one of the GATE_MAX cumulative entries gets the running sum, so the gates after the
    // last passed one repeat the total. Only passed gates are marked counted.
    for (int g = 0; g < GATE_MAX; ++g) {
        if (g < gates) {
            r.m_gate[g].m_time = htimes[g];
            r.m_gate[g].m_mark = MARK_COUNTED;
            sum += htimes[g];
        }
        r.m_gate[g].m_cumulative = sum;
    }
    r.m_total = sum;
    // hlap_max is compared with a gate count, so a value of 0 or less makes every record finished.
    r.m_finished = gates >= hlap_max;
}

void goalOrder(const stResultRecord hrec[CABINET_MAX], int hrank[CABINET_MAX])
{
    stItem items[CABINET_MAX];
    int n = 0;
    for (int k = 0; k < CABINET_MAX; ++k) {
        // Every slot starts at -1, which unused or unfinished cabinets keep.
        hrank[k] = -1;
        if (hrec[k].m_used && hrec[k].m_finished) {
            items[n++] = {k, hrec[k].m_total};
        }
    }
    insertionSort(items, n, false);
    for (int i = 0; i < n; ++i) {
        hrank[items[i].m_id] = i;
    }
}

int finalOrder(const stResultRecord hrec[CABINET_MAX], int hrank[CABINET_MAX])
{
    stItem finished[CABINET_MAX], others[CABINET_MAX];
    int nf = 0, no = 0;
    for (int k = 0; k < CABINET_MAX; ++k) {
        hrank[k] = -1;
        if (!hrec[k].m_used) {
            continue;
        }
        if (hrec[k].m_finished) {
            finished[nf++] = {k, hrec[k].m_total};
        } else {
            others[no++] = {k, hrec[k].m_mileage};
        }
    }
    insertionSort(finished, nf, false);
    // Unfinished cars are sorted by mileage, most first, and placed after every finisher, so a
    // finisher always outranks them.
    insertionSort(others, no, true);
    int place = 0;
    for (int i = 0; i < nf; ++i) {
        hrank[finished[i].m_id] = place++;
    }
    for (int i = 0; i < no; ++i) {
        hrank[others[i].m_id] = place++;
    }
    // With no finishers, mileages of 800 in slot 1 and 900 in slot 3 give a winner of 3.
    return nf > 0 ? finished[0].m_id : no > 0 ? others[0].m_id : -1;
}

void markGates(stResultRecord hrec[CABINET_MAX])
{
    for (int g = 0; g < GATE_MAX; ++g) {
        stItem items[CABINET_MAX];
        int n = 0;
        for (int k = 0; k < CABINET_MAX; ++k) {
            // Only gates still marked MARK_COUNTED are ranked. After this call they hold places
            // 0..n-1, so a second call changes nothing.
            if (hrec[k].m_used && hrec[k].m_gate[g].m_mark == MARK_COUNTED) {
                // The cumulative time decides who reached the gate first, not that gate's own
                // time.
                items[n++] = {k, hrec[k].m_gate[g].m_cumulative};
            }
        }
        insertionSort(items, n, false);
        for (int i = 0; i < n; ++i) {
            hrec[items[i].m_id].m_gate[g].m_mark = i;
        }
    }
}

void teamMileage(const float hrule[2], bool hfinished, float hout[2])
{
    hout[0] = hrule[1];
    hout[1] = hrule[0];
    // For example, 5000 and 7000 on a finished car are 2000 apart, so both become 7000.
    if (hfinished && std::fabs(hout[0] - hout[1]) < 3400.0f) {
        const float top = std::max(hout[0], hout[1]);
        hout[0] = hout[1] = top;
    }
}

int attackRate(int hbroken, int htotal)
{
    // A zero total divides by 1. For example, 3 broken of 8 gives 37.5, truncated to 37.
    const float total = htotal == 0 ? 1.0f : float(htotal);
    return int(float(hbroken) / total * 100.0f);
}

int timeMs(float hseconds)
{
    // Infinities and NaN both give the maximum. Finite values are clamped and truncated: -1 gives
    // 0, and 2.5 gives 2500.
    if (!std::isfinite(hseconds)) {
        return TIME_MS_MAX;
    }
    return int(std::clamp(hseconds * 1000.0f, 0.0f, float(TIME_MS_MAX)));
}

int lapTimes(const float* hgate_times, int hgates, int hlaps_done, int hgates_per_lap, int hgate_reached,
             float hout[TA_LAP_MAX])
{
    const int laps = std::clamp(hlaps_done, 0, TA_LAP_MAX);
    for (int k = 0; k < TA_LAP_MAX; ++k) {
        hout[k] = 0.0f;
    }
    for (int k = 0; k < laps; ++k) {
        for (int i = 0; i < hgates_per_lap; ++i) {
            const int g = k * hgates_per_lap + i;
            // For example, with 3 gates per lap, lap 1 sums gates 3..5, skipping any at or past
            // hgates and any past hgate_reached.
            if (g < hgates && g <= hgate_reached) {
                hout[k] += hgate_times[g];
            }
        }
    }
    return laps;
}

emRaceStatus outcome(bool hversus, emRaceStatus hcar, emRaceStatus hrace)
{
    if (!hversus) {
        return hrace;
    }
    // Only a running car in a timed-out race is overridden; a finished car keeps its status.
    return hcar == RACE_STATUS_RUNNING && hrace == RACE_STATUS_TIME_OUT ? RACE_STATUS_TIME_OUT : hcar;
}

}  // namespace nsRaceAfter
