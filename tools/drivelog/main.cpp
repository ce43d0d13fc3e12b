// drivelog dump FILE...          header and records of drive logs
// drivelog check FILE...         each loads as a replay or a ghost log (exit 1 if not)
// drivelog record COURSES OUT    the four attract replays and the four shipped
//                                ghosts, driven on our stages into OUT
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "carcore/grdcoll.h"
#include "carcore/planehitmanager.h"
#include "datawriter/car_tune.h"
#include "datawriter/course.h"
#include "kelmor/car/car_data.h"
#include "kelmor/car/car_drive_log.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"

using namespace nsKelmorGameDef;

namespace {

const char* const UNITS[STAGE_ID_TERMINAL] = {"grd", "jun", "ice", "fac"};
const stGroundCollHeader* const GRIDS[STAGE_ID_TERMINAL] = {&cgrd_grd_data, &cgrd_jun_data, &cgrd_ice_data,
                                                            &cgrd_fac_data};
const stPlaneHeader* const WALLS[STAGE_ID_TERMINAL] = {&cgrdw_grd_data, &cgrdw_jun_data, &cgrdw_ice_data,
                                                       &cgrdw_fac_data};
// Frame counts at 60 frames a second, the rate used for the ghost's time: 30 s of replay, and at
// most 300 s of ghost.
const int ATTRACT_FRAMES = 1800;
const int GHOST_FRAMES_MAX = 18000;
const int RECORDED_CAR = CAR_ID_Q2_A;  // the truck whose physics record the drive uses
// Index into course::gridPlaces, so the course must give at least 20 grid places.
const int SINGLE_PLACE = 19;           // the cabinet car's grid place in a single race

// The kind of log is in its first word.
bool load(const char* hfile, std::unique_ptr<clCarDriveLog>* hlog)
{
    // ver stays 0 when the file cannot be opened or is shorter than four bytes; it is read in host
    // byte order.
    uint32_t ver = 0;
    if (FILE* f = std::fopen(hfile, "rb")) {
        if (std::fread(&ver, 4, 1, f) != 1) ver = 0;
        std::fclose(f);
    }
    if (ver == clCarDriveLog4GhostCar::VERSION) {
        auto ghost = std::make_unique<clCarDriveLog4GhostCar>();
        bool ok = ghost->LoadLogFile(ver, hfile);
        *hlog = std::move(ghost);
        return ok;
    }
    // Every other first word, 0 included, is tried as a replay; the log is handed back even when
    // it fails to load.
    auto replay = std::make_unique<clCarDriveLog2>();
    bool ok = replay->LoadLogFile(clCarDriveLog2::VERSION, hfile);
    *hlog = std::move(replay);
    return ok;
}

// With hall false nothing is printed per record, and this is the check command; the result is 1 if
// the file does not load or any record cannot be read.
int dump(const char* hfile, bool hall)
{
    std::unique_ptr<clCarDriveLog> log;
    if (!load(hfile, &log)) {
        std::printf("%s: not a drive log we can read\n", hfile);
        return 1;
    }
    const stDriveLogData_& h = *log->getHeader();
    // Only the header part that matches ver_code is printed.
    if (h.ver_code == clCarDriveLog2::VERSION) {
        std::printf("%s: replay, mode %d, stage %d, car %d, computer cars %d, %u frames\n", hfile, h.game_mode,
                    h.replay.stage_id, h.replay.mycar_id, h.replay.enemy_num, log->getFrame());
    } else {
        std::printf("%s: ghost, car %d, %.3f s, %u frames\n", hfile, h.ghost.mycar_id, h.ghost.total_time,
                    log->getFrame());
    }
    int bad = 0;
    for (unsigned i = 0; i < log->getFrame(); ++i) {
        stDriveLogFrameData_ r;
        if (!log->ReadLog(i, &r)) {
            ++bad;
            continue;
        }
        if (hall) {
            std::printf("%6u steer %+.3f accel %.3f brake %.3f at %.1f %.1f %.1f rot %.3f %.3f %.3f boost %d %.3f\n", i,
                        r.fSteer, r.fAccel, r.fBrake, r.vecX, r.vecY, r.vecZ, r.rotX, r.rotY, r.rotZ, r.iBoost,
                        r.fBoostPower);
        }
    }
    if (bad > 0) {
        std::printf("%s: %d records hold values that are not numbers\n", hfile, bad);
        return 1;
    }
    return 0;
}

// One truck on a stage behind the centre-line driver, recording each frame.
class Drive {
public:
    // Installs the stage's ground grid and wall layer in shared global state before the car is
    // made, so only one Drive should exist at a time.
    Drive(const course::Course& hc, int hstage, float hx, float hz, float hdir)
        : m_built(course::buildCourse(hc))
    {
        clGroundColl::setGround(GRIDS[hstage], nullptr);
        clPlaneHitLayerManager::create()->createLayer(PLANE_LAYER_ID_GROUND, *WALLS[hstage], 0);
        // The car is given a copy of the record whose engine status and curve list live in this
        // object; m_curve holds 16, so m_member must not exceed 16.
        m_record = nsCarData::CarStatusCarData;
        m_engine = *m_record.m_engine_status;
        for (int i = 0; i < m_engine.m_member; ++i) m_curve[i] = m_record.m_engine_status->m_list[i];
        m_engine.m_list = m_curve;
        m_record.m_engine_status = &m_engine;
        m_car = std::make_unique<clPlayerCar>(0, &m_record, hx, hz, hdir, static_cast<emCarId>(RECORDED_CAR));
    }
    ~Drive()
    {
        // The car goes first, before the ground and wall layer it may still use are removed.
        m_car.reset();
        clGroundColl::setGround(nullptr, nullptr);
        clPlaneHitLayerManager::destroy();
    }
    // m_station carries the centre-line driver's progress between calls and starts at −1; each
    // call runs one physics frame and returns its inputs, position and YZX rotation.
    stDriveLogFrameData_ step()
    {
        course::DriverInputs in =
            course::centreLineDriver(m_built, m_car->m_tns.x, m_car->m_tns.z, m_car->m_dir, m_car->m_speed, &m_station);
        m_car->exec(in.steer, in.accel, in.brake, true);
        stDriveLogFrameData_ d{};
        d.fSteer = in.steer;
        d.fAccel = in.accel;
        d.fBrake = in.brake;
        // Elements 12 to 14 of the posture matrix are taken as the position.
        d.vecX = m_car->m_posture.list[12];
        d.vecY = m_car->m_posture.list[13];
        d.vecZ = m_car->m_posture.list[14];
        EularcalculateYZX(m_car->m_posture, &d.rotX, &d.rotY, &d.rotZ);
        return d;
    }

private:
    course::Built m_built;
    stCurve m_curve[16];
    stEngine1 m_engine;
    stCarStatus m_record;
    std::unique_ptr<clPlayerCar> m_car;
    int m_station = -1;
};

int recordIn(const std::string& hcourses, const std::string& hout);

// Empty and absolute paths are kept; "out" from /home/x becomes /home/x/out.
std::string absolute(const std::string& hpath, const char* hfrom)
{
    return hpath.empty() || hpath[0] == '/' ? hpath : std::string(hfrom) + "/" + hpath;
}

// If any setup step fails, it returns 1; error holds text only when writing the tune scripts
// failed.
int record(const std::string& hcourses, const std::string& hout)
{
    // The trucks read their tuning from the demo tree's scripts, as in a game.
    char temp[] = "/tmp/drivelog-XXXXXX";
    char old[4096];
    std::string error;
    if (mkdtemp(temp) == nullptr || !demodata::writeCarTuneScripts(temp, &error) || getcwd(old, sizeof old) == nullptr ||
        chdir(temp) != 0) {
        std::fprintf(stderr, "drivelog: no folder to drive in %s\n", error.c_str());
        return 1;
    }
    // The folders were named from where the tool was started.
    int rc = recordIn(absolute(hcourses, old), absolute(hout, old));
    // Failing to go back makes the run fail; the temporary folder is removed either way.
    if (chdir(old) != 0) rc = 1;
    std::filesystem::remove_all(temp);
    return rc;
}

int recordIn(const std::string& hcourses, const std::string& hout)
{
    // For each stage it writes replay_demoN.log and ghost_car_stageN.log, with N = stage + 1; the
    // first failure stops the run and keeps the files already written.
    for (int s = 0; s < STAGE_ID_TERMINAL; ++s) {
        course::Course c;
        std::string error;
        if (!course::loadCourse(hcourses + "/" + UNITS[s] + ".course", &c, &error)) {
            std::fprintf(stderr, "drivelog: %s\n", error.c_str());
            return 1;
        }
        std::string n = std::to_string(s + 1);

        // The attract replay: a single race from the cabinet car's place.
        const course::GridSetting g = course::gridPlaces(c)[SINGLE_PLACE];
        clCarDriveLog2 replay;
        replay.InitLog(GAME_MODE_SINGLE, s, RECORDED_CAR, 19, 0, ATTRACT_FRAMES);
        replay.StartRec();
        {
            // The scope ends the Drive before the log is saved and before the ghost's Drive
            // installs the same stage again.
            Drive d(c, s, g.x, g.z, g.dir);
            for (int k = 0; k < ATTRACT_FRAMES; ++k) replay.UpdateRec(d.step());
        }
        if (!replay.endSaveLog((hout + "/replay_demo" + n + ".log").c_str())) return 1;

        // The ghost: a time-attack run to the goal, the laps counted at the
        // start line as the referee counts them.
        const clGameIo::sStageParam& p = clGameIo::l_stage_param[s];
        // The stage's first lap line is treated as a gate on the XZ plane, with y set to 0.
        const stLapLine& line = p.m_lap_line[0];
        clGameRule::clLapLine gate;
        gate.setLine(clGameRule::clVector3f(line.m_1[0], 0.0f, line.m_1[1]),
                     clGameRule::clVector3f(line.m_2[0], 0.0f, line.m_2[1]));
        int laps = clGameIo::getCourseLapMax(s);
        clCarDriveLog4GhostCar ghost;
        ghost.InitLog(GHOST_FRAMES_MAX, RECORDED_CAR, 0.0f);
        ghost.StartRec();
        int crossings = 0;
        int frames = 0;
        {
            Drive d(c, s, p.m_grid_param.m_x, p.m_grid_param.m_z, p.m_grid_param.m_dir);
            stDriveLogFrameData_ last = d.step();
            ghost.UpdateRec(last);
            // Each step's move from last to now that chkLineCross reports as 1 counts as a
            // crossing; the run ends at laps + 1 crossings, for example the fourth with 3 laps, or
            // at the frame cap.
            for (frames = 1; crossings <= laps && frames < GHOST_FRAMES_MAX; ++frames) {
                stDriveLogFrameData_ now = d.step();
                ghost.UpdateRec(now);
                clGameRule::clVector3f a(last.vecX, 0.0f, last.vecZ), b(now.vecX, 0.0f, now.vecZ);
                crossings += gate.chkLineCross(a, b, nullptr, nullptr) == 1 ? 1 : 0;
                last = now;
            }
        }
        // Hitting the cap before laps + 1 crossings means the ghost did not finish.
        if (crossings <= laps) {
            std::fprintf(stderr, "drivelog: the ghost of stage %d did not finish\n", s);
            return 1;
        }
        // frames counts every recorded frame, the first included; 5400 frames gives 90.000 s.
        float total = static_cast<float>(frames) / 60.0f;
        if (!ghost.endSaveLog((hout + "/ghost_car_stage" + n + ".log").c_str(), total)) return 1;
        std::printf("stage %d: replay %d frames, ghost %d frames, %.3f s\n", s, ATTRACT_FRAMES, frames, total);
    }
    return 0;
}

}  // namespace

// dump and check take one or more files and OR the 0/1 results, record takes exactly two folders,
// and anything else prints the usage and exits 2.
int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "dump") == 0) {
        int rc = 0;
        for (int i = 2; i < argc; ++i) rc |= dump(argv[i], true);
        return rc;
    }
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0) {
        int rc = 0;
        for (int i = 2; i < argc; ++i) rc |= dump(argv[i], false);
        return rc;
    }
    if (argc == 4 && std::strcmp(argv[1], "record") == 0) {
        return record(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: drivelog dump FILE... | check FILE... | record COURSES OUT\n");
    return 2;
}
