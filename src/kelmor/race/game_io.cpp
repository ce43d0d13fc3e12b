/*
 * Holds the selection and progress of one play, and the fixed data the race draws on: time tables
 * per mode and stage, difficulty offsets, lap counts, car model file paths, and per-stage
 * collision, grid and gate data. begin and end clear the per-play fields through resetPlay.
 * setGameMode sets how many computer cars run, and getGridSettingParam uses that count to place
 * the cabinet cars behind them. updateRaceTimeTable copies the mode's row for the current stage
 * into m_raceTimeTable and shifts it by difficulty, and the car file getters hand out strings from
 * a table built once on first use.
 */
#include "kelmor/race/game_io.h"

#include <algorithm>
#include <string>

#include "kelmor/camera_coll/camera_collision_head.h"
#include "kelmor/coll/collision_head.h"
#include "kelmor/records/game_backup.h"
#include "kernel/sq_app_conf.h"

using namespace nsKelmorGameDef;

namespace {

// clang-format off
const stRaceTimeTableParam timetbl_single_race[STAGE_ID_TERMINAL] = {
    {80, {50, 0, 0, 0}, 3},
    {70, {25, 18, 0, 0}, 3},
    {60, {25, 25, 16, 0}, 2},
    {50, {25, 25, 20, 15}, 2},
};
// Rows are indexed by stage: clock at the start, seconds added at each of up to four gates, and
// laps.
const stRaceTimeTableParam timetbl_time_attack[STAGE_ID_TERMINAL] = {
    {85, {52, 0, 0, 0}, 3},
    {75, {27, 20, 0, 0}, 3},
    {65, {27, 27, 18, 0}, 2},
    {55, {27, 27, 22, 17}, 2},
};
// clang-format on
// Versus runs on the time-attack clock.
const stRaceTimeTableParam (&timetbl_versus)[STAGE_ID_TERMINAL] = timetbl_time_attack;

// Indexed by difficulty and added to m_first_time; index 0 gives the most time, 6 seconds.
// extendTimeAddition is added only to gates that already extend the clock.
const int startTimeAddition[DIFFICULTY_TERMINAL] = {6, 0, 0, 0, -6};
const int extendTimeAddition[DIFFICULTY_TERMINAL] = {1, 1, 0, -1, -1};
// getCourseLapMax reads this array, not the tables' lap column; for each stage as shown, the two
// agree.
const int numLaps[STAGE_ID_TERMINAL] = {3, 3, 2, 2};

// One car's model folder D, file stem S, shadow H and tyre folder T.
struct stCarFiles {
    const char* d;
    const char* s;
    const char* h;
    const char* t;
};

// Indexed by emCarId; carNames turns each row into full paths.
const stCarFiles l_car_files[CAR_ID_TERMINAL] = {
    {"Q1_A", "Q1_A_Q1_A", "Q1_a", "Q1_A"},
    {"Q1_B", "Q1_B_Q1_B", "Q1_b", "Q1_B"},
    {"Q2_A", "Q2_A_Q2_A", "Q2_a", "Q2_A"},
    {"Q2_B", "Q2_B_Q2_B", "Q2_b", "Q2_B"},
    {"Q3_A", "Q3_A1_Q3_A", "Q3_a", "Q3_A"},
    {"Q3_B", "Q3_B_Q3_B", "Q3_b", "Q3_B"},
    {"Q1_OC/Q1_OC03", "Q1OC_03_Q1_OC03", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC02", "Q1OC_02_Q1_OC02", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC01", "Q1OC_01_Q1_OC01", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC04", "Q1OC_04_Q1_OC04", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC05", "Q1OC_05_Q1_OC05", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC06", "Q1_OC06_Q1_OC06", "Q1_a", "Q1_OC"},
    {"Q1_OC/Q1_OC07", "Q1OC_07_Q1_OC07", "Q1_a", "Q1_OC"},
    {"Q2_OC/Q2_OC01", "Q2_OC01_Q2_OC01", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC02", "Q2_OC02_Q2_OC02", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC03", "Q2_OC03_Q2_OC03", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC04", "Q2_OC04_Q2_OC_04", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC05", "Q2_OC05_Q2_OC05", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC06", "Q2_OC06_Q2_OC06", "Q2_a", "Q2_OC"},
    {"Q2_OC/Q2_OC07", "Q2_OC07_Q2_OC07", "Q2_a", "Q2_OC"},
    {"Q3_OC/Q3_OC01", "Q3_OC01_Q3_OC01", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC02", "Q3_OC02_Q3_OC02", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC03", "Q3_OC03_Q3_OC03", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC04", "Q3_OC04_Q3_OC04", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC05", "Q3_OC05_Q3_OC05", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC05", "Q3_OC05_Q3_OC05", "Q3_a", "Q3_OC"},
    {"Q3_OC/Q3_OC05", "Q3_OC05_Q3_OC05", "Q3_a", "Q3_OC"},
};

// The four name tables, built once from the rows above.
struct stCarNames {
    std::string car[CAR_ID_TERMINAL];
    std::string body[CAR_ID_TERMINAL];
    std::string shadow[CAR_ID_TERMINAL];
    // Each car owns TIRE_DETAIL_TERMINAL consecutive entries, at id * TIRE_DETAIL_TERMINAL +
    // detail.
    std::string tire[CAR_ID_TERMINAL * TIRE_DETAIL_TERMINAL];

    // For the first row, car[0] becomes data-kelmor/car_data/Q1_A/Q1_A_Q1_A.lno and its low tyre
    // becomes data-kelmor/car_data2/Q1_A/Q1_A_tire_low/Q1_A_tire_low.lno.
    stCarNames()
    {
        static const char* const detail[TIRE_DETAIL_TERMINAL] = {"low", "mid", "hi"};
        for (int i = 0; i < CAR_ID_TERMINAL; ++i) {
            const stCarFiles& f = l_car_files[i];
            car[i] = std::string("data-kelmor/car_data/") + f.d + "/" + f.s + ".lno";
            body[i] = std::string("data-kelmor/car_data2/") + f.d + "/" + f.s + ".lno";
            shadow[i] = std::string("data-kelmor/car_data2/") + f.h + "_shadow.lno";
            for (int k = 0; k < TIRE_DETAIL_TERMINAL; ++k) {
                // The computer cars have no high-detail tyres.
                if (i > CAR_ID_PLAYER_CAR_END && k == TIRE_DETAIL_HI) {
                    // The skipped entry stays an empty string, and getCarTireFileName turns that
                    // into nullptr.
                    continue;
                }
                std::string u = std::string(f.t) + "_tire_" + detail[k];
                tire[i * TIRE_DETAIL_TERMINAL + k] = std::string("data-kelmor/car_data2/") + f.t + "/" + u + "/" + u + ".lno";
            }
        }
    }
};

const stCarNames& carNames()
{
    // A function-local static is built on the first call, and C++11 makes that initialisation run
    // once. The strings never change afterwards, so the c_str pointers handed out stay valid for
    // the rest of the program.
    static const stCarNames names;
    return names;
}

}  // namespace

// clang-format off
const clGameIo::sStageParam clGameIo::l_stage_param[STAGE_ID_TERMINAL] = {
    {&cgrd_grd_data, &cgrdw_grd_data, &cgrdw_grd_camera_data,
     {290.136f, 0.0f, 1411.6393f, 90.0f},
     {{290.136f, 0.0f, 1411.6393f, 90.0f}, {-5.0f, 0.0f, 50.0f, 0.0f}, {-100.0f, 0.0f, 0.0f, 0.0f}},
     {},
     {{{1242.0f, 1830.0f}, {1242.0f, 990.0f}}},
     1, &jap_grd_data, "GRAND CANYON", STAGE_DIFFICULTY[STAGE_ID_GRAND_CANYON]},
    {&cgrd_jun_data, &cgrdw_jun_data, &cgrdw_jun_camera_data,
     {-1918.5576f, 0.5842f, -660.0f, -180.0f},
     {{-1918.5576f, 0.5842f, -939.9931f, -180.0f}, {-50.1863f, 0.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 160.0f, 0.0f}},
     {},
     {{{-1682.0142f, -661.1549f}, {-2178.386f, -660.3782f}},
      {{1872.6089f, 570.1012f}, {3050.8093f, 342.3562f}}},
     2, &jap_jun_data, "JUNGLE MOUNTAIN", STAGE_DIFFICULTY[STAGE_ID_JUNGLE_MOUNTAIN]},
    {&cgrd_ice_data, &cgrdw_ice_data, &cgrdw_ice_camera_data,
     {1029.9713f, 350.0429f, -2628.1802f, 132.6948f},
     {{1029.9713f, 350.0429f, -2628.1802f, 132.6948f}, {-42.788f, 0.0f, -30.5346f, 0.0f},
      {-82.9431f, 0.0f, 84.9164f, 0.0f}},
     {},
     {{{1202.2863f, -2480.8462f}, {859.8811f, -2845.197f}},
      {{5532.544f, 3160.873f}, {4940.311f, 3603.2676f}},
      {{-5548.569f, 247.63718f}, {-6728.0166f, -143.98314f}}},
     3, &jap_ice_data, "ICE SNOW", STAGE_DIFFICULTY[STAGE_ID_ICE_SNOW]},
    {&cgrd_fac_data, &cgrdw_fac_data, &cgrdw_fac_camera_data,
     {-4421.8174f, 0.0f, -2805.8064f, -135.0f},
     {{-4421.8174f, 0.0f, -2805.8064f, -135.0f}, {86.3676f, 0.0f, -26.3677f, 0.0f},
      {113.0298f, 0.0f, 113.0059f, 0.0f}},
     {},
     {{{-4239.8457f, -3129.4092f}, {-4668.8696f, -2700.0188f}},
      {{-1200.0f, 2484.6077f}, {-1200.0f, 1915.3518f}},
      {{6106.556f, 532.0893f}, {7082.98f, -153.3213f}},
      {{6000.0f, -3600.0f}, {6000.0f, -2800.0f}}},
     4, &jap_fac_data, "FACTORY", STAGE_DIFFICULTY[STAGE_ID_FACTORY]},
};
// clang-format on

clGameIo::clGameIo()
    : m_error(false),
      m_navigator(false),
      m_ending(false),
      m_winner_continue(false),
      m_mirror_mode(false),
      m_mirror_mode_start_flip(false),
      m_game_mode(GAME_MODE_SINGLE),
      m_sub_mode_2p(SUBMODE_2P_NO),
      m_stage_id(STAGE_ID_DEFAULT),
      m_last_stage_id(STAGE_ID_NO),
      m_strwin_count(0),
      m_idRaceWinner(PLAYER_ID_NO),
      m_play_member(1),
      m_main_player(0),
      m_other_car_member(1),
      m_active_machine_id(clSqAppConf::isLive() ? clSqAppConf::getInstance().m_machine_id : PLAYER_ID_1),
      m_difficulty(clBackup::isLive() ? static_cast<emDifficulty>(clBackup::getInstance().getGameIo().m_difficulty)
                                     : DIFFICULTY_NORMAL),
      m_continue_num(0),
      m_raceTimeTable{}
{
    // Each of the four cabinet slots starts with no grid override, the first car, no wins, and a
    // cabinet colour equal to its own index.
    for (int i = 0; i < 4; ++i) {
        m_start_grid[i] = -1;
        m_car_id[i] = CAR_ID_Q1_A;
        m_continued_win_counts[i] = 0;
        m_cabinet_color[i] = static_cast<emCabinetColor>(i);
    }
    clGameIoPort::attach(this);
}

clGameIo::~clGameIo()
{
    clGameIoPort::detach(this);
}

// A second call keeps the existing instance and reports success. An instance that reports m_error
// is destroyed again, so sm_instance is not left holding it.
bool clGameIo::create()
{
    if (sm_instance != nullptr) {
        return true;
    }
    sm_instance = new clGameIo();
    if (sm_instance->m_error) {
        destroy();
        return false;
    }
    return true;
}

// Clears only the per-play fields: difficulty, mirror settings, cabinet colours, the machine id
// and the continue count survive. The 19 other cars match setGameMode(GAME_MODE_SINGLE).
void clGameIo::resetPlay()
{
    m_navigator = false;
    m_ending = false;
    m_game_mode = GAME_MODE_SINGLE;
    m_main_player = 0;
    m_play_member = 1;
    m_stage_id = STAGE_ID_DEFAULT;
    m_last_stage_id = STAGE_ID_NO;
    m_idRaceWinner = PLAYER_ID_NO;
    m_sub_mode_2p = SUBMODE_2P_NO;
    m_strwin_count = 0;
    m_other_car_member = 19;
    for (int i = 0; i < 4; ++i) {
        m_start_grid[i] = -1;
        m_car_id[i] = CAR_ID_Q1_A;
        m_continued_win_counts[i] = 0;
    }
}

// Unlike end, begin also zeroes the continue count, so continues are counted per begin.
bool clGameIo::begin()
{
    resetPlay();
    m_continue_num = 0;
    return true;
}

bool clGameIo::end()
{
    resetPlay();
    return true;
}

void clGameIo::setGameMode(emGameMode hmode)
{
    // Modes not listed keep the previous computer car count.
    m_game_mode = hmode;
    switch (hmode) {
    case GAME_MODE_TIMEATTACK: m_other_car_member = 0; break;
    case GAME_MODE_VERSUS: m_other_car_member = 10; break;
    case GAME_MODE_SINGLE: m_other_car_member = 19; break;
    default: break;
    }
}

void clGameIo::addContinuedWinCount(emPlayerId p)
{
    int& n = m_continued_win_counts[p];
    // The count is clamped to 0..99, so a count already at 99 stays 99. p is not range-checked.
    n = n + 1 > 99 ? 99 : (n + 1 < 0 ? 0 : n + 1);
}

// The same winner again raises the streak, capped at 99; a different winner restarts it at 1. For
// example, P1 winning twice gives 2, and P2 winning next gives 1.
void clGameIo::updateRaceWinner(emPlayerId w)
{
    if (w == m_idRaceWinner) {
        m_strwin_count = m_strwin_count + 1 > 99 ? 99 : m_strwin_count + 1;
    } else {
        m_strwin_count = 1;
    }
    m_idRaceWinner = w;
}

// Time attack uses one fixed start. Otherwise slot n sits at origin + (n % 2) * column step + (n /
// 2) * row step. Cabinet cars are numbered after the computer cars: with 19 other cars, p = 1
// gives n = 20, which is column 0, row 10.
stGridSetting clGameIo::getGridSettingParam(emPlayerId p) const
{
    const sStageParam& s = stage();
    if (m_game_mode == GAME_MODE_TIMEATTACK) {
        return s.m_grid_param;
    }
    const stGridSetting& o = s.m_grid_param2[0];
    const stGridSetting& c = s.m_grid_param2[1];
    const stGridSetting& r = s.m_grid_param2[2];
    bool cabinet = p <= PLAYER_ID_END;
    int n = cabinet ? p + m_other_car_member : p - PLAYER_COM_TOP;
    // A computer id below PLAYER_COM_TOP would give a negative slot; it is clamped to slot 0.
    if (n < 0) {
        n = 0;
    }
    float col = static_cast<float>(n % 2);
    int row = n / 2;
    float rowf = static_cast<float>(row);
    stGridSetting g = {o.m_x + col * c.m_x + rowf * r.m_x, o.m_y + col * c.m_y + rowf * r.m_y,
                       o.m_z + col * c.m_z + rowf * r.m_z, o.m_dir};
    // Odd rows of the cabinet cars sit a little aside, as the course data expects.
    if (cabinet && row % 2 == 1) {
        // With 19 other cars, p = 0 gives n = 19, which is row 9, an odd row, so the car moves by
        // one hundredth of the column step.
        g.m_x += 0.01f * c.m_x;
        g.m_y += 0.01f * c.m_y;
        g.m_z += 0.01f * c.m_z;
    }
    return g;
}

// hstage is not range-checked.
int clGameIo::getCourseLapMax(int hstage) { return numLaps[hstage]; }

float clGameIo::getTimeAttackLimit(emStageId hstage)
{
    const stRaceTimeTableParam& t = timetbl_time_attack[hstage];
    int start = 0;
    int extend = 0;
    // Both maxima start at 0, so negative offsets never shorten the limit. Index 0 holds the
    // largest values of both arrays, so start is 6 and extend is 1.
    for (int d = 0; d <= DIFFICULTY_NORMAL; ++d) {
        start = std::max(start, startTimeAddition[d]);
        extend = std::max(extend, extendTimeAddition[d]);
    }
    int added = 0;
    for (int add : t.m_lap_add_time) {
        // Gates with a 0 entry add nothing and get no extension. For stage 0, the one gate gives
        // 52 + 1 = 53, and over 3 laps added becomes 159.
        added += add > 0 ? add + extend : 0;
    }
    added *= t.m_lap_max;
    // The clock starts a second over its table value.
    return static_cast<float>(t.m_first_time + start + 1 + added) + static_cast<float>(added) / 60.0f;
}

const char* clGameIo::getCarFileName(emCarId id) { return carNames().car[id].c_str(); }

const char* clGameIo::getCarBodyFileName(emCarId id) { return carNames().body[id].c_str(); }

const char* clGameIo::getShadowCarFileName(emCarId id) { return carNames().shadow[id].c_str(); }

const char* clGameIo::getCarTireFileName(emCarId id, emTireDetail d)
{
    const std::string& name = carNames().tire[id * TIRE_DETAIL_TERMINAL + d];
    // Entries skipped at build time, the computer cars' high-detail tyres, come back as nullptr.
    return name.empty() ? nullptr : name.c_str();
}

void clGameIo::updateRaceTimeTable()
{
    const stRaceTimeTableParam* table = nullptr;
    switch (m_game_mode) {
    case GAME_MODE_SINGLE: table = timetbl_single_race; break;
    case GAME_MODE_TIMEATTACK: table = timetbl_time_attack; break;
    case GAME_MODE_VERSUS: table = timetbl_versus; break;
    default: break;
    }
    if (table != nullptr) {
        // A mode not listed leaves the previous table in place, and the difficulty shift below
        // still applies to it.
        m_raceTimeTable = table[m_stage_id];
    }
    // The difficulty comes from the backup image: a damaged value must not
    // index past the tables.
    int top = m_game_mode == GAME_MODE_SINGLE ? DIFFICULTY_VERY_HARD : DIFFICULTY_NORMAL;
    // Single race may use every difficulty up to DIFFICULTY_VERY_HARD, while the other modes are
    // capped at DIFFICULTY_NORMAL's offsets.
    int index = m_difficulty < 0 ? 0 : (m_difficulty > top ? top : m_difficulty);
    // For single race on stage 0 at index 0: 80 + 6 = 86 seconds at the start, the gate becomes 50
    // + 1 = 51, and the zero gates stay 0.
    m_raceTimeTable.m_first_time += startTimeAddition[index];
    for (int& add : m_raceTimeTable.m_lap_add_time) {
        if (add > 0) {
            add += extendTimeAddition[index];
        }
    }
}
