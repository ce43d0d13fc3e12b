#include "kelmor/playdemo/ghost_car_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "base/root_path.h"

using namespace nsKelmorGameDef;

namespace nsGameReplay {

namespace {

std::unique_ptr<clCarDriveLog4GhostCar> s_pGhostCarPlayData;
std::unique_ptr<clCarDriveLog4GhostCar> s_pGhostCarRecData;
int s_iGhostCarPlayFrame = 0;
int s_iGhostCarPlayFrameMax = 0;
float s_fGhostCarTotalTime = 0.0f;
bool s_bGhostCarMode = false;

const char* const GHOST_FOLDER = "/home/disk9/ghost";
const float GHOST_FRAME_TIME = 1.0f / 60.0f;
// A second of the run's frames for those at either end of its timing.
const int GHOST_EDGE_FRAMES = 60;
// What a race records outside its timed run: the countdown and the frame of
// GO on the grid place, and the result held after the goal.
const int GHOST_COUNTDOWN_FRAMES = clRace::COUNT_START + 1;
const int GHOST_AFTER_GOAL_FRAMES = clRace::RESULT_HOLD;
// How far a truck standing on its grid place may drift in x or z.
const float GHOST_STILL = 0.01f;

bool validStage(int hstage) { return hstage >= STAGE_ID_TOP && hstage <= STAGE_ID_END; }

// The frames of a recording that lie inside its timed run, at the least. A
// race records the countdown, where the truck stands on its grid place, and
// the result held after the goal, where its inputs are all 0; a ghost made
// otherwise may hold neither. Both are told from the records themselves, but
// no more is left out than a race can record around its run: a truck that
// stands after GO, the automatic driver whose inputs are never recorded, or
// records zeroed by damage must not turn the whole run into "after the goal".
int timedFrames(const clCarDriveLog4GhostCar& hlog)
{
    const int n = static_cast<int>(hlog.getFrame());
    stDriveLogFrameData_ first{}, r{};
    if (n <= 0 || !hlog.ReadLog(0, &first)) {
        return 0;
    }
    const int lead_max = std::min(n, GHOST_COUNTDOWN_FRAMES);
    int lead = 1;
    while (lead < lead_max && hlog.ReadLog(static_cast<unsigned>(lead), &r) &&
           std::fabs(r.vecX - first.vecX) <= GHOST_STILL && std::fabs(r.vecZ - first.vecZ) <= GHOST_STILL) {
        ++lead;
    }
    const int trail_max = std::min(n - lead, GHOST_AFTER_GOAL_FRAMES);
    int trail = 0;
    while (trail < trail_max && hlog.ReadLog(static_cast<unsigned>(n - 1 - trail), &r) && r.fSteer == 0.0f &&
           r.fAccel == 0.0f && r.fBrake == 0.0f) {
        ++trail;
    }
    return n - lead - trail - GHOST_EDGE_FRAMES;
}

// A ghost time that no run could have is a damaged number: one too short
// would never be beaten and keep every later run from being saved, so it
// counts as no ghost. A run lasts at least its timed frames, and never longer
// than the race's clock allows.
bool loadGhost(const std::string& hfile, int hstage)
{
    if (hfile.empty() || !GhostCar_LoadReplayFile(hfile.c_str())) {
        return false;
    }
    const float t = s_pGhostCarPlayData->m_fTotalTime;
    const int timed = timedFrames(*s_pGhostCarPlayData);
    const float shortest = std::max(GHOST_FRAME_TIME, static_cast<float>(timed) * GHOST_FRAME_TIME);
    const float longest = clGameIo::getTimeAttackLimit(static_cast<emStageId>(hstage));
    if (!(t >= shortest && t <= longest)) {
        std::fprintf(stderr,
                     "ghost: \"%s\" has a time of %g s, outside the %g to %g s its %u frames and the race allow; "
                     "damaged, not used\n",
                     hfile.c_str(), double(t), double(shortest), double(longest), s_pGhostCarPlayData->getFrame());
        s_pGhostCarPlayData.reset();
        s_iGhostCarPlayFrameMax = 0;
        return false;
    }
    return true;
}

// Removes everything in the folder open as hdir: files and links are
// unlinked (a link is never followed), folders emptied and removed.
bool emptyFolder(int hdir)
{
    DIR* d = fdopendir(hdir);
    if (d == nullptr) {
        close(hdir);
        return false;
    }
    bool ok = true;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            bool emptied = sub >= 0 && emptyFolder(sub);
            if (!emptied || unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR) != 0) {
                std::fprintf(stderr, "ghost: cannot remove \"%s\"\n", e->d_name);
                ok = false;
            }
        } else if (unlinkat(dirfd(d), e->d_name, 0) != 0) {
            std::fprintf(stderr, "ghost: cannot remove \"%s\": %s\n", e->d_name, std::strerror(errno));
            ok = false;
        }
    }
    closedir(d);
    return ok;
}

}  // namespace

std::string GhostCar_SavedFile(int hstage)
{
    if (!validStage(hstage)) {
        return std::string();
    }
    return RootPath(GHOST_FOLDER) + "/ghost_car_stage" + std::to_string(hstage + 1) + ".log";
}

std::string GhostCar_ShippedFile(int hstage)
{
    if (!validStage(hstage)) {
        return std::string();
    }
    return "./data-kelmor/ghost_car/ghost_car_stage" + std::to_string(hstage + 1) + ".log";
}

void GhostCar_Initialize(unsigned hframe_max)
{
    s_bGhostCarMode = true;
    s_iGhostCarPlayFrame = 0;
    s_iGhostCarPlayFrameMax = 0;
    s_fGhostCarTotalTime = 0.0f;
    const clGameIo& io = clGameIo::getInstance();
    GhostCar_RecEntry(io.getCarId(io.getActiveMachineId()), hframe_max);
    int stage = io.getStageId();
    if (!loadGhost(GhostCar_SavedFile(stage), stage)) {
        loadGhost(GhostCar_ShippedFile(stage), stage);
    }
}

void GhostCar_Finalize(bool)
{
    float best = s_pGhostCarPlayData != nullptr ? s_pGhostCarPlayData->m_fTotalTime : GHOST_NO_TIME;
    std::string path = GhostCar_SavedFile(clGameIo::getInstance().getStageId());
    if (best > s_fGhostCarTotalTime && s_pGhostCarRecData != nullptr && s_fGhostCarTotalTime > 0.0f &&
        !path.empty()) {
        s_pGhostCarRecData->endSaveLog(path.c_str(), s_fGhostCarTotalTime);
    }
    s_bGhostCarMode = false;
    s_iGhostCarPlayFrame = 0;
    s_iGhostCarPlayFrameMax = 0;
    s_fGhostCarTotalTime = 0.0f;
    s_pGhostCarRecData.reset();
    s_pGhostCarPlayData.reset();
}

bool GhostCar_RecEntry(int hcar, unsigned hframe_max)
{
    s_pGhostCarRecData.reset(new clCarDriveLog4GhostCar());
    s_pGhostCarRecData->InitLog(static_cast<int>(hframe_max), hcar, 0.0f);
    if (!s_pGhostCarRecData->StartRec()) {
        s_pGhostCarRecData.reset();
        return false;
    }
    return true;
}

bool GhostCar_LoadReplayFile(const char* hfile)
{
    s_iGhostCarPlayFrame = 0;
    s_iGhostCarPlayFrameMax = 0;
    s_pGhostCarPlayData.reset(new clCarDriveLog4GhostCar());
    if (!s_pGhostCarPlayData->LoadLogFile(clCarDriveLog4GhostCar::VERSION, hfile)) {
        s_pGhostCarPlayData.reset();
        return false;
    }
    s_iGhostCarPlayFrameMax = static_cast<int>(s_pGhostCarPlayData->getFrame());
    return true;
}

bool GhostCar_SaveRecFile(const char* hfile, float htotal_time)
{
    if (s_pGhostCarRecData == nullptr || !(htotal_time > 0.0f)) {
        return false;
    }
    return s_pGhostCarRecData->endSaveLog(hfile, htotal_time);
}

bool GhostCar_SetRecFrame(stDriveLogFrameData_& hrecord)
{
    return s_pGhostCarRecData != nullptr && s_pGhostCarRecData->updateSaveLog(hrecord);
}

void GhostCar_SetRecTotalTime(float hseconds) { s_fGhostCarTotalTime = hseconds; }

bool GhostCar_GetReplayFrame(stDriveLogFrameData_& hrecord, bool hadvance)
{
    const clCarDriveLog4GhostCar* g = s_pGhostCarPlayData.get();
    if (g == nullptr || g->getHeader() == nullptr || s_iGhostCarPlayFrame >= static_cast<int>(g->getFrame())) {
        return false;
    }
    bool ok = g->ReadLog(static_cast<unsigned>(s_iGhostCarPlayFrame), &hrecord);
    if (hadvance) {
        ++s_iGhostCarPlayFrame;
    }
    return ok;
}

bool GhostCar_IsEffective() { return s_bGhostCarMode; }

bool GhostCar_IsReplayEnd()
{
    const clCarDriveLog4GhostCar* g = s_pGhostCarPlayData.get();
    return g == nullptr || s_iGhostCarPlayFrame >= s_iGhostCarPlayFrameMax || g->getHeader() == nullptr ||
           s_iGhostCarPlayFrame >= static_cast<int>(g->getFrame());
}

bool GhostCar_GetReplayCarId(int* hcar)
{
    if (s_pGhostCarPlayData == nullptr || hcar == nullptr) {
        return false;
    }
    *hcar = s_pGhostCarPlayData->m_iCarId;
    return true;
}

bool GhostCar_GetReplayTotalTime(float* hseconds)
{
    if (s_pGhostCarPlayData == nullptr || hseconds == nullptr) {
        return false;
    }
    *hseconds = s_pGhostCarPlayData->m_fTotalTime;
    return true;
}

emDirectoryError ghostDestory()
{
    std::string folder = RootPath(GHOST_FOLDER);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "ghost: cannot open \"%s\": %s\n", folder.c_str(), std::strerror(errno));
        return DIRECTORY_NG;
    }
    return emptyFolder(fd) ? DIRECTORY_OK : DIRECTORY_NG;
}

}  // namespace nsGameReplay
