#pragma once

#include <memory>
#include <vector>

#include "carcore/grdcoll_def.h"
#include "datawriter/course.h"
#include "carcore/car_param_def.h"
#include "kelmor/car/enemycar.h"
#include "kelmor/car/playercar.h"

// A headless drive: one player truck and computer trucks on one of our
// stages, stepped 60 times a second. Either the caller gives the player's
// pedals and steering, or a simple driver follows the course's centre line.
namespace driveharness {

const int STAGE_GRD = 0;
const int STAGE_JUN = 1;
const int STAGE_ICE = 2;
const int STAGE_FAC = 3;
const int STAGE_COUNT = 4;

const char* stageName(int hstage);

struct Inputs {
    float steer;
    float accel;
    float brake;
};

// What the drive saw, for the player car and for the computer cars together.
struct Report {
    int steps = 0;
    int nan_hits = 0;             // float check hits during the drive
    int player_off_grid = 0;      // player steps with no ground triangle under the body
    int enemy_off_grid = 0;       // the same, summed over the computer cars
    float player_progress = 0.0f; // along the centre line, world units
    int lap_step = -1;            // step on which the player finished a lap
    float max_speed_kmh = 0.0f;
    // The player after the last step.
    stVector3 player_pos = {0.0f, 0.0f, 0.0f};
    float player_speed_kmh = 0.0f;
    tdGroundAttribute player_wheel_attr[4] = {0, 0, 0, 0};
    tdGroundAttribute player_wheel_attr_seen = 0;  // every kind under a wheel so far
};

// Where a car starts: position on the ground plane and heading in degrees.
struct Place {
    float x;
    float z;
    float dir;
};

class DriveHarness {
public:
    // The player at the course's start, the computer cars on its grid.
    DriveHarness(int hstage, int henemies);
    // Every car where the caller puts it, one computer car per place.
    DriveHarness(int hstage, const Place& hplayer, const std::vector<Place>& henemies);
    ~DriveHarness();
    DriveHarness(const DriveHarness&) = delete;
    DriveHarness& operator=(const DriveHarness&) = delete;

    clPlayerCar& player() { return *m_player; }
    clEnemyCar& enemy(int i) { return *m_enemies[i]; }
    int enemies() const { return static_cast<int>(m_enemies.size()); }
    float lapLength() const { return m_built.length; }
    const Report& report() const { return m_report; }

    // The centre-line driver's inputs for a car at hpos with heading hdir,
    // keeping hoffset left (+) or right (-) of the centre line.
    Inputs driverInputs(const stVector3& hpos, float hdir, float hspeed_kmh, int* hstation,
                        float hoffset = 0.0f) const;

    // The driver's inputs for the player truck now.
    Inputs playerInputs() const
    {
        int station = m_player_station;
        return driverInputs(m_player->m_tns, m_player->m_dir, m_player->m_speed, &station, m_player_offset);
    }
    // Where across the road the driver keeps the player (-1) or computer car
    // hcar: hoffset left (+) or right (-) of the centre line.
    void setOffset(int hcar, float hoffset)
    {
        if (hcar < 0) {
            m_player_offset = hoffset;
        } else {
            m_enemy_offset.at(static_cast<size_t>(hcar)) = hoffset;
        }
    }

    // One step of every car: the player with the given inputs, the computer
    // cars with the driver.
    void step(const Inputs& hplayer);
    // hsteps steps with the driver at the player's wheel too.
    void drive(int hsteps);

private:
    void build(int hstage, const Place& hplayer, const std::vector<Place>& henemies);
    int nearestStation(const stVector3& hpos, int hfrom) const;
    bool onGrid(const stVector3& hpos) const;

    course::Course m_course;
    course::Built m_built;
    stCurve m_curve[7];
    stEngine1 m_engine_rec;
    stCarStatus m_record;
    std::unique_ptr<clPlayerCar> m_player;
    struct EnemyRecord {
        stCurve curve[7];
        stEngine1 engine;
        stEnemyCarStatus status;
    };
    std::vector<std::unique_ptr<EnemyRecord>> m_enemy_records;
    std::vector<std::unique_ptr<clEnemyCar>> m_enemies;
    std::vector<int> m_enemy_station;
    std::vector<float> m_enemy_offset;
    int m_player_station = 0;
    float m_player_offset = 0.0f;
    int m_nan_start = 0;
    Report m_report;
};

}  // namespace driveharness
