/*
 * Builds a headless drive on one of four stages. Each constructor reads the stage's course
 * description, and build() then sets the stage's ground grid and wall layer through class-level
 * calls, so the harness does not hold them itself. It also creates the player car and the computer
 * cars, each on a working record the harness owns. step() runs every car once: the player on the
 * given inputs, the computer cars on the centre-line driver. It folds progress, off-grid counts,
 * speeds, wheel attributes and float-check hits into the report. The destructor frees the cars
 * before it clears the collision state they read.
 */
#include "support/drive_harness.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "kelmor/car/car_data.h"
#include "kelmor/coll/collision_head.h"
#include "base/UtilDefs.h"

namespace driveharness {

namespace {

struct StageTables {
    const char* st;
    const stGroundCollHeader* grid;
    const stPlaneHeader* walls;
};

// Indexed by the STAGE_* values, so the rows must stay in STAGE_GRD to STAGE_FAC order; hstage
// must lie in 0 to STAGE_COUNT - 1, which nothing here checks.
const StageTables kStages[STAGE_COUNT] = {
    {"grd", &cgrd_grd_data, &cgrdw_grd_data},
    {"jun", &cgrd_jun_data, &cgrdw_jun_data},
    {"ice", &cgrd_ice_data, &cgrdw_ice_data},
    {"fac", &cgrd_fac_data, &cgrdw_fac_data},
};

// The course descriptions sit in the source tree. __FILE__ is no guide to it:
// a compiler cache may hand the compiler a relative path.
std::string coursePath(const char* hst)
{
    // For "ice" this gives KELMOR_SOURCE_DIR + "/courses/ice.course".
    return std::string(KELMOR_SOURCE_DIR) + "/courses/" + hst + ".course";
}

const int ENEMY_GRID_FIRST = 4;  // places 0 to 3 are the players'

}  // namespace

const char* stageName(int hstage) { return kStages[hstage].st; }

DriveHarness::DriveHarness(int hstage, int henemies)
{
    std::string error;
    course::Course c;
    // This load only supplies the start and the grid places; build() reads the course again into
    // m_course.
    if (!course::loadCourse(coursePath(kStages[hstage].st), &c, &error)) {
        throw std::runtime_error(error);
    }
    std::vector<course::GridSetting> places = course::gridPlaces(c);
    std::vector<Place> enemies;
    for (int i = 0; i < henemies; ++i) {
        // The place index wraps past the end. With 6 places and 4 computer cars it takes places 4,
        // 5, 0 and 1, so the last two share the players' places.
        const course::GridSetting& g = places[(ENEMY_GRID_FIRST + i) % places.size()];
        enemies.push_back({g.x, g.z, g.dir});
    }
    build(hstage, {c.start.x, c.start.z, c.start.dir}, enemies);
}

DriveHarness::DriveHarness(int hstage, const Place& hplayer, const std::vector<Place>& henemies)
{
    build(hstage, hplayer, henemies);
}

void DriveHarness::build(int hstage, const Place& hplayer, const std::vector<Place>& henemies)
{
    const StageTables& t = kStages[hstage];
    std::string error;
    if (!course::loadCourse(coursePath(t.st), &m_course, &error)) {
        throw std::runtime_error(error);
    }
    // The ground grid and wall layer are global state that the cars' collision reads.
    m_built = course::buildCourse(m_course);
    clGroundColl::setGround(t.grid, nullptr);
    clPlaneHitLayerManager::create()->createLayer(PLANE_LAYER_ID_GROUND, *t.walls, 0);

    // The player's working record owns its engine record and curve, as the
    // race car object's does.
    const stCarStatus& normal = nsCarData::CarStatusCarData;
    // The working record, engine record and curve are copies held by the harness, so the car never
    // points into the shared table; m_curve has room for 7 entries.
    m_record = normal;
    m_engine_rec = *normal.m_engine_status;
    std::copy(normal.m_engine_status->m_list, normal.m_engine_status->m_list + m_engine_rec.m_member, m_curve);
    m_engine_rec.m_list = m_curve;
    m_record.m_engine_status = &m_engine_rec;
    m_player = std::make_unique<clPlayerCar>(0, &m_record, hplayer.x, hplayer.z, hplayer.dir,
                                             nsKelmorGameDef::CAR_ID_Q2_A);
    // Starts the station search with no earlier station (-1); step() then searches on from the
    // last one.
    m_player_station = nearestStation(m_player->m_tns, -1);

    for (size_t i = 0; i < henemies.size(); ++i) {
        auto rec = std::make_unique<EnemyRecord>();
        // The curve and engine are wired into the record before the default table is copied into
        // it.
        rec->engine.m_list = rec->curve;
        rec->engine.m_member = 7;
        rec->status.m_engine_status = &rec->engine;
        copyEnemyCarStatus(nsEnemyCarData::CarStatusCarDataDefualt, &rec->status);
        const Place& g = henemies[i];
        m_enemies.push_back(
            std::make_unique<clEnemyCar>(ENEMY_GRID_FIRST + static_cast<int>(i), &rec->status, g.x, g.z, g.dir));
        // Each record sits behind a unique_ptr, so its address stays fixed as the vector grows
        // while the car keeps &rec->status.
        m_enemy_records.push_back(std::move(rec));
        m_enemy_station.push_back(nearestStation(m_enemies.back()->m_tns, -1));
        m_enemy_offset.push_back(0.0f);
    }
    // Baseline, so nan_hits counts only the hits after this point.
    m_nan_start = NaNcounter.load();
}

DriveHarness::~DriveHarness()
{
    // The cars go before the ground and wall layer they use are cleared.
    m_enemies.clear();
    m_player.reset();
    clGroundColl::setGround(nullptr, nullptr);
    clPlaneHitLayerManager::destroy();
}

int DriveHarness::nearestStation(const stVector3& hpos, int hfrom) const
{
    return course::nearestStation(m_built, hpos.x, hpos.z, hfrom);
}

bool DriveHarness::onGrid(const stVector3& hpos) const
{
    float h = 0.0f;
    return clGroundColl::chkPoint(&hpos, &h, nullptr, nullptr);
}

Inputs DriveHarness::driverInputs(const stVector3& hpos, float hdir, float hspeed_kmh, int* hstation,
                                  float hoffset) const
{
    course::DriverInputs in = course::centreLineDriver(m_built, hpos.x, hpos.z, hdir, hspeed_kmh, hstation, hoffset);
    return {in.steer, in.accel, in.brake};
}

void DriveHarness::step(const Inputs& hplayer)
{
    int before = m_player_station;
    m_player->exec(hplayer.steer, hplayer.accel, hplayer.brake, true);
    m_player_station = nearestStation(m_player->m_tns, m_player_station);
    // Station distances wrap around the lap. With length 1000, a move from s = 990 to s = 10 gives
    // ds = -980, which is below -500, so it becomes +20.
    float ds = m_built.stations[m_player_station].s - m_built.stations[before].s;
    if (ds < -0.5f * m_built.length) ds += m_built.length;
    if (ds > 0.5f * m_built.length) ds -= m_built.length;
    m_report.player_progress += ds;
    // Set only once, on the first step whose total progress reaches a lap; steps has not yet been
    // counted, so the value is the zero-based step index.
    if (m_report.lap_step < 0 && m_report.player_progress >= m_built.length) {
        m_report.lap_step = m_report.steps;
    }
    if (!onGrid(m_player->m_tns)) {
        ++m_report.player_off_grid;
    }
    m_report.max_speed_kmh = std::max(m_report.max_speed_kmh, m_player->m_speed);
    m_report.player_pos = m_player->m_tns;
    m_report.player_speed_kmh = m_player->m_speed;
    for (int i = 0; i < 4; ++i) {
        m_report.player_wheel_attr[i] = m_player->m_attr[i];
        // OR keeps every attribute bit seen under any wheel on any step.
        m_report.player_wheel_attr_seen |= m_player->m_attr[i];
    }

    for (size_t i = 0; i < m_enemies.size(); ++i) {
        clEnemyCar& e = *m_enemies[i];
        // The driver moves each computer car's station through the pointer, and keeps its own
        // offset.
        Inputs in = driverInputs(e.m_tns, e.m_dir, e.m_speed, &m_enemy_station[i], m_enemy_offset[i]);
        e.exec(in.steer, in.accel, in.brake, true);
        if (!onGrid(e.m_tns)) {
            ++m_report.enemy_off_grid;
        }
    }
    ++m_report.steps;
    // The total since build(), not only this step's hits.
    m_report.nan_hits = NaNcounter.load() - m_nan_start;
}

void DriveHarness::drive(int hsteps)
{
    for (int i = 0; i < hsteps; ++i) {
        // playerInputs() works on a copy of the station, so m_player_station moves only in step().
        step(playerInputs());
    }
}

}  // namespace driveharness
