#pragma once

#include <cstdint>

#include "base/game_def-kelmor.h"

// The arithmetic of the steps after the goal: the versus result records and
// their orders, team mileage, attack rate and the time-attack figures. Plain
// functions over plain data, so the link's received results can be checked
// here and the steps in race_after.cpp stay a sequence of waits.
namespace nsRaceAfter {

constexpr int CABINET_MAX = 4;
constexpr int GATE_MAX = 20;
constexpr int MARK_COUNTED = -2;
constexpr int MARK_NONE = -1;
constexpr int TA_LAP_MAX = 9;
constexpr int TIME_MS_MAX = 599999;

struct stResultRecord {
    struct stGate {
        float m_time = 0.0f;
        float m_cumulative = 0.0f;
        int m_mark = MARK_NONE;
    };
    bool m_used = false;
    bool m_finished = false;
    float m_total = 0.0f;
    int m_score = 0;
    float m_mileage = 0.0f;
    int m_gates = 0;
    stGate m_gate[GATE_MAX];
};

// Fills a record from a cabinet's result as received or kept: the gate count
// is held to 0..20, a gate whose time is not a finite, non-negative number
// ends the gates passed there, a mileage that is not finite and at least 0
// is 0. The total sums the gate times; hlap_max gates or more finish.
void fillRecord(stResultRecord* hrec, int64_t hscore, float hmileage, int hgates, const float* htimes,
                int hlap_max);

// The goal order of syncRaceAfterGoal: finished records by total time,
// the lower slot first among equals; -1 for the others.
void goalOrder(const stResultRecord hrec[CABINET_MAX], int hrank[CABINET_MAX]);

// The final order of syncRaceAfterResult: finished records by total time,
// then the other used records by mileage, most first; the lower slot first
// among equals. Unused slots get -1. Returns the winner's slot, -1 when
// no record is used.
int finalOrder(const stResultRecord hrec[CABINET_MAX], int hrank[CABINET_MAX]);

// Marks each counted gate of every used record with the cabinet's place at
// that gate (by cumulative time, the lower slot first among equals).
void markGates(stResultRecord hrec[CABINET_MAX]);

// Team mileage as the result shows it: the two members' values swapped
// (the rule keeps them by seat), and when the car finished and they are
// less than 3400 apart, both the larger.
void teamMileage(const float hrule[2], bool hfinished, float hout[2]);

// Breakables broken per cent of all, as an integer.
int attackRate(int hbroken, int htotal);

// A time in seconds as milliseconds held to 0..599999; not finite: 599999.
int timeMs(float hseconds);

// Lap times of a time-attack run from its gate times: lap k sums the gates of
// that lap, a gate counting only up to index hgate_reached. At most 9 laps.
int lapTimes(const float* hgate_times, int hgates, int hlaps_done, int hgates_per_lap, int hgate_reached,
             float hout[TA_LAP_MAX]);

// The outcome of the race for this cabinet: the car's own status in versus,
// where a car still running while the race timed out has timed out; the
// race's status in the other modes.
nsKelmorGameDef::emRaceStatus outcome(bool hversus, nsKelmorGameDef::emRaceStatus hcar,
                                      nsKelmorGameDef::emRaceStatus hrace);

}  // namespace nsRaceAfter
