/*
 * Collects play statistics into a working copy of stBookkeeping. startPlay opens a play and
 * records its start on the monotonic clock. setStage, setMode and setPlayMember then say what is
 * being played. Race events reach the current stage block through raceStage_. endPlay adds the
 * play time, counts and car choice, copies the block into the backup image and requests a write.
 * Counts stop at their type's largest value, and the play-time band limits come from a script read
 * at construction.
 */
#include "kelmor/records/bookkeeping.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race_service.h"
#include "kernel/app_system.h"
#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;

namespace {

const char* const kPlayTimeScript = "data-kelmor/console/nut/result_time.nut";

// Every count holds at its largest value.
template <class T>
void count(T& hcounter)
{
    // A counter that is already at its largest value stays there: a uint8_t at 255 remains 255
    // instead of wrapping to 0.
    if (hcounter != std::numeric_limits<T>::max()) {
        ++hcounter;
    }
}

bool validStage(int hstage) { return hstage >= STAGE_ID_TOP && hstage <= STAGE_ID_END; }
bool validMode(int hmode) { return hmode >= GAME_MODE_SINGLE && hmode < GAME_MODE_TERMINAL; }

// Without game IO a play counts as one member.
int playMember() { return clGameIo::isLive() ? clGameIo::getInstance().getPlayMember() : 1; }
bool ending() { return clGameIo::isLive() && clGameIo::getInstance().isEnding(); }

}  // namespace

void clBookkeeping::defaults(stBookkeeping* hdata)
{
    std::memset(hdata, 0, sizeof *hdata);
    hdata->m_steer_device_center[0] = 127;
    hdata->m_steer_device_center[1] = 127;
}

// A second call keeps the existing instance and returns true. An instance that reports an error is
// destroyed, and the call returns false.
bool clBookkeeping::create(const stBookkeeping& hinitial_data, clClock& hclock)
{
    if (sm_instance == nullptr) {
        sm_instance = new clBookkeeping(hinitial_data, hclock);
        if (sm_instance->m_error) {
            destroy();
            return false;
        }
    }
    return true;
}

// The initial data is copied byte for byte, the bands are read, and only then is the object
// attached to the play port.
clBookkeeping::clBookkeeping(const stBookkeeping& hinitial_data, clClock& hclock) : m_clock(hclock)
{
    std::memcpy(&m_bookkeeping, &hinitial_data, sizeof m_bookkeeping);
    ReadPlaytimeList();
    clBookkeepingPlayPort::attach(this);
}

clBookkeeping::~clBookkeeping()
{
    clBookkeepingPlayPort::detach(this);
}

bool clBookkeeping::isRaceRunning() const
{
    return clRaceService::isLive();
}

bool clBookkeeping::ReadPlaytimeList()
{
    struct stat st;
    // A missing script leaves m_list at its initial zeros.
    if (::stat(kPlayTimeScript, &st) != 0) {
        std::fprintf(stderr, "bookkeeping: %s is missing; every play-time band limit is 0\n", kPlayTimeScript);
        return false;
    }
    clSQObject script(kPlayTimeScript, 1024);
    if (script.isError()) {
        std::fprintf(stderr, "bookkeeping: %s does not run; the play-time band limits stay\n", kPlayTimeScript);
        return false;
    }
    // Keys are RACE_PLAY_TIME_0 to RACE_PLAY_TIME_9. If the script runs but a value is negative,
    // that one band limit reads as 0.
    for (int k = 0; k < BAND_MAX; ++k) {
        const std::string key = "RACE_PLAY_TIME_" + std::to_string(k);
        const int value = script.get<int>(key.c_str());
        if (value < 0) {
            std::fprintf(stderr, "bookkeeping: %s: %s is %d, below 0; it reads as 0\n", kPlayTimeScript, key.c_str(),
                         value);
        }
        m_list[k] = value < 0 ? 0u : uint32_t(value);
    }
    return true;
}

int clBookkeeping::getModeWorkIndex() const
{
    const bool one = playMember() == 1;
    // Picks the m_mode slot. Single uses 1, or 3 with more than one member; versus uses 2, or 4;
    // every other mode shares slot 0.
    switch (m_game_mode) {
    case GAME_MODE_SINGLE:
        return one ? 1 : 3;
    case GAME_MODE_VERSUS:
        return one ? 2 : 4;
    default:
        return 0;
    }
}

int clBookkeeping::versusEntry_() const { return m_game_mode == GAME_MODE_VERSUS ? 1 : 0; }

int clBookkeeping::lAverageTimeIndexGet(unsigned long htime) const
{
    // Times are capped at 2000 s, and the first band whose limit exceeds the time wins. With
    // limits 60, 120, … a 90 s play lands in band 1. A time at or above every limit, or any time
    // when all limits are 0, gives BAND_MAX.
    const unsigned long t = htime < PLAY_TIME_LIMIT ? htime : PLAY_TIME_LIMIT;
    for (int k = 0; k < BAND_MAX; ++k) {
        if (t < m_list[k]) return k;
    }
    return BAND_MAX;
}

void clBookkeeping::setSteerDeviceCenter(int hdevice, unsigned char hvalue)
{
    // Only devices 0 and 1 exist. Other indices are ignored here and read as 0 in
    // getSteerDeviceCenter.
    if (hdevice == 0 || hdevice == 1) m_bookkeeping.m_steer_device_center[hdevice] = hvalue;
}

unsigned char clBookkeeping::getSteerDeviceCenter(int hdevice) const
{
    return hdevice == 0 || hdevice == 1 ? m_bookkeeping.m_steer_device_center[hdevice] : 0;
}

void clBookkeeping::startPlay(bool isContinueMode)
{
    // A second startPlay during an open play is ignored, so the first start time stands.
    if (m_play) {
        return;
    }
    m_play = true;
    // The mode is cleared, so setMode must follow, but the stage id is kept from the last play
    // until setStage replaces it.
    m_game_mode = GAME_MODE_NO;
    m_num_takedown = 0;
    m_play_time = m_clock.monotonicUs();
    m_isContinueMode = isContinueMode;
}

void clBookkeeping::setStage(emStageId hstage)
{
    if (!m_play) {
        return;
    }
    if (!validStage(hstage)) {
        // A refused stage leaves the previous stage id in place.
        std::fprintf(stderr, "bookkeeping: stage %d refused\n", int(hstage));
        return;
    }
    m_stage_id = hstage;
}

void clBookkeeping::setMode(emGameMode hmode)
{
    if (m_play) {
        m_game_mode = hmode;
    }
}

void clBookkeeping::setPlayMember(emPlayStyle hstyle)
{
    // Needs a valid stage and mode. PLAY_STYLE_ONE_PLAYER_SIDE_LIVE counts as one player, and any
    // other style counts nothing.
    if (!m_play || !validStage(m_stage_id) || !validMode(m_game_mode)) {
        return;
    }
    stMode& mode = m_bookkeeping.m_stage[m_stage_id].m_mode[getModeWorkIndex()];
    if (hstyle == PLAY_STYLE_ONE_PLAYER_ONLY || hstyle == PLAY_STYLE_ONE_PLAYER_SIDE_LIVE) {
        count(mode.m_one_player_player_member_one_count);
    } else if (hstyle == PLAY_STYLE_TWO_PLAYER) {
        count(mode.m_two_player_player_member_two_count);
    }
}

void clBookkeeping::endPlay()
{
    if (!m_play) {
        return;
    }
    uint32_t play_time = 0;
    if (m_play_time >= 0) {
        // Whole seconds, truncated: 95,500,000 µs gives 95. The result is clamped into the
        // uint32_t range.
        const int64_t seconds = (m_clock.monotonicUs() - m_play_time) / 1000000;
        play_time = seconds < 0 ? 0u : seconds > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(seconds);
    }
    if (clBackup::isLive()) {
        clBackup::getInstance().addRunTime();
    }
    stBookkeeping& b = m_bookkeeping;
    // This total wraps, unlike the counters.
    b.m_total_play_time += play_time;  // wraps, unlike the counts

    const bool stage_ok = validStage(m_stage_id);
    const bool mode_ok = validMode(m_game_mode);
    if (!stage_ok || !mode_ok) {
        // With an invalid stage or mode only the stage counts are skipped. The band, shortest,
        // longest and car statistics below still use this play's time.
        std::fprintf(stderr, "bookkeeping: a play of stage %d, mode %d: its stage and mode counts are skipped\n",
                     int(m_stage_id), int(m_game_mode));
    } else {
        stStage& stage = b.m_stage[m_stage_id];
        const int v = versusEntry_();
        // Time attack never adds to the no-takedown count, since m_num_takedown only grows through
        // the takedown counters.
        if (m_game_mode != GAME_MODE_TIMEATTACK && m_num_takedown == 0) {
            count(stage.m_num_no_takedown_game[v]);
        }
        count(stage.m_num_play[v]);
        stMode& mode = stage.m_mode[getModeWorkIndex()];
        count(mode.m_play_count);
        if (m_isContinueMode) {
            count(mode.m_continue_count);
        }
    }
    count(b.m_play_average_count[lAverageTimeIndexGet(play_time)]);
    // A shortest time of 0 means none is held yet. Because of that, a play shorter than one second
    // is overwritten by the next play.
    if (b.m_shortest_play_time == 0 || b.m_shortest_play_time > play_time) {
        b.m_shortest_play_time = play_time;
    }
    if (b.m_longest_play_time < play_time) {
        b.m_longest_play_time = play_time;
    }
    if (mode_ok && clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        const int car = io.getCarId(io.getActiveMachineId());
        // The car count is indexed by game mode and car id, and only player cars are counted.
        if (car >= CAR_ID_PLAYER_CAR_TOP && car <= CAR_ID_PLAYER_CAR_END) {
            count(b.m_car_selected[m_game_mode][car]);
        } else {
            std::fprintf(stderr, "bookkeeping: car %d is no player car; its count is skipped\n", car);
        }
    }
    if (clBackup::isLive()) {
        clBackup& backup = clBackup::getInstance();
        // The whole block goes to the backup image, but only as a request: the backup writes it on
        // a later update.
        std::memcpy(&backup.getBookkeeping(), &b, sizeof b);
        backup.requestWrite();
    }
    m_game_mode = GAME_MODE_NO;
    m_play = false;
}

stStage* clBookkeeping::raceStage_()
{
    // Null when no play is open, while the game is in its ending, or when the stage is invalid.
    // Every add…Count below is then a no-op.
    if (!m_play || ending() || !validStage(m_stage_id)) {
        return nullptr;
    }
    return &m_bookkeeping.m_stage[m_stage_id];
}

void clBookkeeping::endRace(float, bool hgoal)
{
    // Counted in the ending too.
    if (m_play && hgoal && validStage(m_stage_id) && validMode(m_game_mode)) {
        count(m_bookkeeping.m_stage[m_stage_id].m_mode[getModeWorkIndex()].m_goal_count);
    }
}

void clBookkeeping::addDispBoostGuideCount()
{
    if (stStage* s = raceStage_()) count(s->m_num_boost_info[versusEntry_()]);
}

void clBookkeeping::addBoostUseCount()
{
    if (stStage* s = raceStage_()) count(s->m_num_boost_use[versusEntry_()]);
}

void clBookkeeping::addBoostFullCount()
{
    if (stStage* s = raceStage_()) count(s->m_boost_full_count);
}

void clBookkeeping::addDriverChangeCount()
{
    if (stStage* s = raceStage_()) count(s->m_driver_change_count);
}

void clBookkeeping::addRivalTakedownCount()
{
    if (stStage* s = raceStage_()) {
        count(s->m_num_rival_takedown[versusEntry_()]);
        // The takedown tally feeds the no-takedown count in endPlay. It is a plain int and is
        // cleared by startPlay.
        ++m_num_takedown;
    }
}

void clBookkeeping::addOtherTakedownCount()
{
    if (stStage* s = raceStage_()) {
        count(s->m_num_other_takedown[versusEntry_()]);
        ++m_num_takedown;
    }
}

void clBookkeeping::addJumpActionCount(int hstat)
{
    stStage* s = raceStage_();
    if (s == nullptr) {
        return;
    }
    const int v = versusEntry_();
    // Every landing is counted. Crash and NOW share bin 4, the four success levels are offset from
    // LV1 (LV1 goes to bin 0), and any other status gets only the landing total.
    count(s->m_num_landing[v]);
    int bin = -1;
    switch (hstat) {
    case SPECIAL_JUMP_STATUS_CRASH:
    case SPECIAL_JUMP_STATUS_NOW:
        bin = 4;
        break;
    case SPECIAL_JUMP_STATUS_SUCCESS_LV1:
    case SPECIAL_JUMP_STATUS_SUCCESS_LV2:
    case SPECIAL_JUMP_STATUS_SUCCESS_LV3:
    case SPECIAL_JUMP_STATUS_SUCCESS_LV4:
        bin = hstat - SPECIAL_JUMP_STATUS_SUCCESS_LV1;
        break;
    default:
        break;
    }
    if (bin >= 0) {
        count(s->m_num_landing_count[v][bin]);
    }
}

void clBookkeeping::addMotionStopCount()
{
    if (stStage* s = raceStage_()) count(s->m_motion_stop_count);
}

void clBookkeeping::addMotionStopResumeCount()
{
    if (stStage* s = raceStage_()) count(s->m_motion_resume_count);
}

void clBookkeeping::addTeamworkResult(float hpercentage)
{
    if (!std::isfinite(hpercentage)) {
        std::fprintf(stderr, "bookkeeping: a teamwork result that is not a number is ignored\n");
        return;
    }
    stTeamwork& t = m_bookkeeping.m_teamwork;
    const uint32_t n = t.m_play_count;
    count(t.m_play_count);
    // Running mean over the plays, including this one. An average of 50 over 2 plays and a new 80
    // gives (50·2+80)/3 = 60.
    t.m_average_teamwork = (t.m_average_teamwork * float(n) + hpercentage) / float(t.m_play_count);
    // The band index is taken from the value held to the table.
    const float band = hpercentage * 0.1f;
    // Ten-point bins: 45 goes to bin 4, 95 and 100 both go to bin 9, and a negative value goes to
    // bin 0.
    const int bin = band < 0.0f ? 0 : band >= 9.0f ? 9 : int(band);
    count(t.m_percent_hist[bin]);
    // The first play sets both extremes, so the zeroed defaults never count as a best or a worst.
    if (t.m_play_count == 1) {
        t.m_highest_teamwork = hpercentage;
        t.m_worst_teamwork = hpercentage;
    } else {
        if (hpercentage > t.m_highest_teamwork) t.m_highest_teamwork = hpercentage;
        if (hpercentage < t.m_worst_teamwork) t.m_worst_teamwork = hpercentage;
    }
}

// Only the working copy is reset. The backup image receives it at the next endPlay.
void clBookkeeping::date_clear() { defaults(&m_bookkeeping); }
