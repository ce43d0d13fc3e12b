/*
 * Sets up and drives a race outside the game's frame loop. The RaceHarness constructor builds the
 * game I/O, the race service, the node lists and the model caches, and a drive harness moves the
 * cabinet car and the computer cars. Each frame steps the drive harness with its inputs, copies
 * every car's position, posture and force into the game rule, then updates the rule and its speed
 * record. Race data is written once per build into a shared folder under a file lock, then copied
 * into each harness's own folder. The destructor tears the singletons down in the reverse order of
 * their creation.
 */
#include "support/race_harness.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "datawriter/car_tune.h"
#include "datawriter/demo_tree.h"
#include "datawriter/drive_models.h"
#include "datawriter/race_scripts.h"
#include "datawriter/source_dirs.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace raceharness {

namespace {

// A link object without sockets: its cabinet has no place on the link, so it
// only keeps the match's members.
struct LinkForRace : clNetwork {
    // The link object is made on first use only. Anything its constructor prints to stderr is
    // captured and discarded.
    static clNetwork& make()
    {
        if (sm_instance == nullptr) {
            stNBConfig config;
            testing::internal::CaptureStderr();
            sm_instance = new clNetwork(PLAYER_ID_NO, 4, &config);
            testing::internal::GetCapturedStderr();
        }
        return *sm_instance;
    }
};

// Copies the drive's vector into the rule's vector type, component by component.
nsSystem::nsMath::clVector3f toRule(const stVector3& v) { return nsSystem::nsMath::clVector3f(v.x, v.y, v.z); }

}  // namespace

void enterMatch(int hentered)
{
    clNetwork& net = LinkForRace::make();
    // Marks the first hentered of the MEMBER slots as entered and clears the rest, so a smaller
    // count after a larger one takes slots out again.
    for (int i = 0; i < clNetwork::MEMBER; ++i) {
        net.setEntryMatchMember(i, i < hentered);
    }
}

void leaveLink() { clNetwork::destroy(); }

void finishGates(clGameRule& hrule, emPlayerId hown, float hgate)
{
    // With m_lap_max 3 and hgate 30, the lap times become 30, 30, 30 and then 0 in the remaining
    // slots, and both the car and the race read as at the goal.
    clGameRule::clCarWork& w = hrule.mimp_car_list[hown];
    w.m_lap = hrule.m_lap_max;
    for (int g = 0; g < clGameRule::LAP_TIME_MAX; ++g) {
        w.m_lap_time[g] = g < hrule.m_lap_max ? hgate : 0.0f;
    }
    w.m_race_status = RACE_STATUS_GOAL;
    hrule.m_race_status = RACE_STATUS_GOAL;
}

clGameIo& freshGame(emGameMode hmode, emStageId hstage, int hmembers)
{
    // The race service is destroyed before the game I/O is replaced, and the new I/O is then set
    // to the mode, stage and player count.
    clRaceService::destroy();
    clGameIo::destroy();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(hmode);
    io.setStageId(hstage);
    io.setPlayMember(hmembers);
    return io;
}

namespace {

// What written files depend on beyond the writer linked into this program:
// the course descriptions it reads.
std::string writtenKey()
{
    const auto mtime = [](const std::string& hpath) {
        struct stat st {};
        // Uses seconds and nanoseconds of the modification time, or "-" when stat fails, so a
        // missing course file gives a key unlike any present one.
        return stat(hpath.c_str(), &st) == 0 ? std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
                                             : std::string("-");
    };
    // The test binary's own time stands for the linked writer, so a rebuild changes the key and
    // forces a rewrite.
    std::string key = mtime("/proc/self/exe");
    for (const char* unit : {"grd", "jun", "ice", "fac"}) {
        key += " " + mtime(std::string(demodata::courseDir()) + "/" + unit + ".course");
    }
    // fgets keeps the newline, so a stamp read back equals a key of fewer than 255 characters.
    return key + "\n";
}

// The folder holding what hwrite writes for this build, written when it
// holds nothing of it yet.
bool writtenDir(const std::string& hname, const Writer& hwrite, std::string* hdir, std::string* herror)
{
    // Within one process each name is checked and written at most once; later calls return the
    // folder found the first time.
    static std::map<std::string, std::string> s_dirs;
    const auto known = s_dirs.find(hname);
    if (known != s_dirs.end()) {
        *hdir = known->second;
        return true;
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Each test binary gets its own folder, such as <binary dir>/drive-models-<exe name>, or one
    // ending in "test" when the executable's link cannot be read.
    const std::string base =
        std::string(KELMOR_BINARY_DIR) + "/" + hname + "-" + (ec ? std::string("test") : exe.filename().string());
    const std::string stamp_file = base + "/.written";
    const std::string key = writtenKey();
    // The lock file beside the folder serialises processes sharing the build tree. If it cannot be
    // opened, the work goes on without the lock.
    const int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    std::string stamp;
    if (FILE* f = std::fopen(stamp_file.c_str(), "r")) {
        char buf[256] = {};
        stamp = std::fgets(buf, sizeof buf, f) != nullptr ? buf : "";
        std::fclose(f);
    }
    bool ok = true;
    // Only a stamp equal to the current key skips writing; a missing stamp reads as empty and
    // never matches.
    if (stamp != key) {
        // Written aside and moved into place: the folder is whole or absent.
        const std::string fresh = base + ".new", old = base + ".old";
        std::filesystem::remove_all(fresh, ec);
        // The stamp is written last, inside the new folder, so a half-written folder carries no
        // valid stamp.
        ok = hwrite(fresh, herror) && demodata::writeFile(fresh + "/.written", key, herror);
        if (ok) {
            std::filesystem::remove_all(old, ec);
            // The old folder is moved aside first because rename cannot replace a non-empty
            // directory. Its failure is ignored, as happens when no folder exists yet.
            std::rename(base.c_str(), old.c_str());
            ok = std::rename(fresh.c_str(), base.c_str()) == 0;
            if (!ok) *herror = fresh + ": cannot be moved to " + base;
            std::filesystem::remove_all(old, ec);
        }
    }
    if (lock >= 0) {
        flock(lock, LOCK_UN);
        close(lock);
    }
    // Only success is remembered, so a failed write is tried again on the next call.
    if (ok) s_dirs[hname] = *hdir = base;
    return ok;
}

}  // namespace

bool copyWritten(const std::string& hname, const Writer& hwrite, const std::string& hdir, std::string* herror)
{
    std::string from;
    if (!writtenDir(hname, hwrite, &from, herror)) return false;
    std::error_code ec;
    std::filesystem::create_directories(hdir, ec);
    // Copies every entry except the stamp, recursively and overwriting files already in hdir. The
    // first error stops the loop and is reported with both folder paths.
    for (std::filesystem::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path name = it->path().filename();
        if (name == ".written") continue;
        std::filesystem::copy(it->path(), std::filesystem::path(hdir) / name,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ec);
        if (ec) break;
    }
    if (ec) {
        *herror = from + " to " + hdir + ": " + ec.message();
        return false;
    }
    return true;
}

bool copyRaceScripts(const std::string& hdir, std::string* herror)
{
    return copyWritten("race-scripts", demodata::writeRaceScripts, hdir, herror);
}

RaceHarness::RaceHarness(const Setup& hsetup)
{
    // Race scripts and drive models come from the shared written folders, while car tune scripts
    // are written straight into this harness's folder every time.
    std::string error;
    if (!copyRaceScripts(m_dir.path(), &error) || !demodata::writeCarTuneScripts(m_dir.path(), &error) ||
        !raceharness::copyWritten("drive-models", demodata::writeDriveModels, m_dir.path(), &error)) {
        throw std::runtime_error("race harness: " + error);
    }

    // Start-up's node lists, from the tree just written.
    clDriveLoadNodeList::destroy();
    clDriveLoadNodeList::create();
    clGameIo::create();
    clGameIo& io = clGameIo::getInstance();
    io.setGameMode(hsetup.mode);
    io.setStageId(static_cast<emStageId>(hsetup.stage));
    io.setPlayMember(hsetup.play_member);
    // A negative computer_cars leaves the game I/O's own count of other cars.
    if (hsetup.computer_cars >= 0) {
        io.setOtherCarMember(hsetup.computer_cars);
    }
    // Only versus mode enters players on the link; other modes make no link object here.
    if (hsetup.mode == GAME_MODE_VERSUS) {
        enterMatch(hsetup.versus_players);
    }
    m_own = io.getActiveMachineId();

    // Turns a grid slot's x, z and heading into a drive-harness place.
    auto place = [&](int slot) {
        stGridSetting g = io.getGridSettingParam(static_cast<emPlayerId>(slot));
        return driveharness::Place{g.m_x, g.m_z, g.m_dir};
    };
    std::vector<driveharness::Place> enemies;
    // Computer cars take the slots from PLAYER_COM_TOP on, in the same order writeRecords uses.
    for (int i = 0; i < io.getOtherCarMember(); ++i) {
        enemies.push_back(place(PLAYER_COM_TOP + i));
    }
    // The drive harness selects the stage's ground, under which the race
    // service finds the gate heights.
    m_drive = std::make_unique<driveharness::DriveHarness>(hsetup.stage, place(m_own), enemies);
    if (!clRaceService::create(true)) {
        throw std::runtime_error("race harness: the race service refused the stage");
    }
    // The cars' starting states go into the rule before its first update.
    writeRecords();
    rule().updateFirst();
    // Start-up's model cache and shared car displays.
    clDrawObjectCache::create(64);
    clCarDispContainer::create();
}

RaceHarness::~RaceHarness()
{
    clCarDispContainer::destroy();
    clDrawObjectCache::destroy();
    clRaceService::destroy();
    m_drive.reset();
    // The link is destroyed too, whether or not a match was entered.
    clNetwork::destroy();
    clGameIo::destroy();
    clDriveLoadNodeList::destroy();
}

clGameRule& RaceHarness::rule() { return clRaceService::getInstance().getGameRule(); }

void RaceHarness::writeRecords()
{
    // Copies each car's current drive state into the rule, the cabinet car under m_own and enemy i
    // under PLAYER_COM_TOP + i.
    clGameRule& r = rule();
    const clPlayerCar& p = m_drive->player();
    r.setCarPosition(m_own, toRule(p.m_tns));
    r.setCarPosture(m_own, p.m_posture);
    r.setCarForce(m_own, toRule(p.m_force));
    for (int i = 0; i < m_drive->enemies(); ++i) {
        const clEnemyCar& e = m_drive->enemy(i);
        emPlayerId slot = static_cast<emPlayerId>(PLAYER_COM_TOP + i);
        r.setCarPosition(slot, toRule(e.m_tns));
        r.setCarPosture(slot, e.m_posture);
        r.setCarForce(slot, toRule(e.m_force));
    }
}

void RaceHarness::frame(bool htime_dec)
{
    frameWith(m_drive->playerInputs(), htime_dec);
}

void RaceHarness::frameWith(const driveharness::Inputs& hinputs, bool htime_dec)
{
    // The inputs are kept so that driveLogRecord can report them.
    m_inputs = hinputs;
    m_drive->step(hinputs);
    writeRecords();
    clGameRule& r = rule();
    // The rule updates only after every car's new state is recorded, so it sees this frame's
    // positions.
    r.update(htime_dec);
    // The race feeds the cabinet car's speed to the time-attack speed record.
    r.setSpeed(static_cast<int>(m_drive->player().m_speed));
    // Updates the speed record for the current stage with the cabinet car's lap number.
    r.updateSpeed(clGameIo::getInstance().getStageId(), r.getLapNum(m_own, true));
    ++m_frames;
}

stDriveLogFrameData_ RaceHarness::driveLogRecord() const
{
    const clPlayerCar& p = m_drive->player();
    const clGameRule& r = clRaceService::getInstance().getGameRule();
    stDriveLogFrameData_ d{};
    d.fSteer = m_inputs.steer;
    d.fAccel = m_inputs.accel;
    d.fBrake = m_inputs.brake;
    // Elements 12 to 14 of the 4 x 4 posture hold the car's position.
    d.vecX = p.m_posture.list[12];
    d.vecY = p.m_posture.list[13];
    d.vecZ = p.m_posture.list[14];
    EularcalculateYZX(p.m_posture, &d.rotX, &d.rotY, &d.rotZ);
    // Boost is logged as 2 while it is on, and 0 otherwise.
    d.iBoost = r.isBoostNow(m_own) ? 2 : 0;
    d.fBoostPower = r.getBoostPower(m_own);
    return d;
}

void RaceHarness::run(int hframes, bool htime_dec)
{
    // Each frame uses the drive harness's player inputs and the same htime_dec.
    for (int i = 0; i < hframes; ++i) {
        frame(htime_dec);
    }
}

}  // namespace raceharness
