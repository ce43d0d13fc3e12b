/*
 * Builds the tuning of every car slot for one race from a parameter table chosen by mode and team
 * size. For each slot the constructor first fills the record through makeDefault_, then overwrites
 * the listed fields from that slot's column for the stage, each only when its cell lies within
 * bounds. The loader maps stage and slot to a column through player_id_to_row and forwards to
 * clRaceParamCsv's readers. Engine records are allocated per slot, kept in m_engines and freed by
 * the destructor.
 */
#include "kelmor/race/race_enemycar_status_manager.h"

#include <cmath>
#include <cstdio>

using namespace nsKelmorGameDef;

namespace {

// Indexed as tableFile chooses: 0 for single play with one member, 1 for single play with two, 2
// for versus.
const char* const ecar_param_csv_file[3] = {
    "data-kelmor/config/ecar_parameter_single_1p.csv",
    "data-kelmor/config/ecar_parameter_single_2p.csv",
    "data-kelmor/config/ecar_parameter_versus.csv",
};

// Exactly KEY_NUM strings, matched against the table's line keys; Stage_ID and ecar_ID are listed
// but never read here.
const char* const l_status_key_str[clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::KEY_NUM] = {
    "Stage_ID", "ecar_ID", "base_root_ID", "SPIN_ENABLE", "JUMP_ACCEL_LIMIT_ANGLE", "MODEL_SCALE_X",
    "MODEL_SCALE_Y", "MODEL_SCALE_Z", "STEER_SCALE", "SPEED_KM_01", "SPEED_KM_02", "SPEED_KM_03",
    "SPEED_KM_04", "SPEED_KM_05", "SPEED_KM_06", "SPEED_KM_SCALE", "RESIST_RPM", "FRONT_FORCE_MUE",
    "MUE_MAX", "MUE_MIN", "SIDE_FORCE", "W", "SKID_LIMIT", "G_CENTER", "G_LIMIT", "G_SCALE",
    "INVERSE_FORCE_MUE", "W_K",
};

// Seven curve points per engine; the table can set points 1 to 6 only, and point 0 keeps its
// default.
const int ENGINE_POINTS = 7;

}  // namespace

// Each run gives 24 columns, 25s + 2 to 25s + 25, so stage 1 slot 0 reads column 27 and stage 0
// slot 23 reads column 25.
#define ROW4(s)                                                                                          \
    25 * (s) + 2, 25 * (s) + 3, 25 * (s) + 4, 25 * (s) + 5, 25 * (s) + 6, 25 * (s) + 7, 25 * (s) + 8,    \
        25 * (s) + 9, 25 * (s) + 10, 25 * (s) + 11, 25 * (s) + 12, 25 * (s) + 13, 25 * (s) + 14,        \
        25 * (s) + 15, 25 * (s) + 16, 25 * (s) + 17, 25 * (s) + 18, 25 * (s) + 19, 25 * (s) + 20,        \
        25 * (s) + 21, 25 * (s) + 22, 25 * (s) + 23, 25 * (s) + 24, 25 * (s) + 25
const int clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::player_id_to_row[STAGE_ID_TERMINAL * 24] = {
    ROW4(0), ROW4(1), ROW4(2), ROW4(3)};
#undef ROW4

clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::clEnemyCarStatusCsvLoader(const char* hfile)
    : clRaceParamCsv(hfile, l_status_key_str, KEY_NUM)
{
}

int clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::field_(emStageId hstage, emPlayerId hid) const
{
    // Out-of-range stages and slots give -1, which is passed on to the readers as the field.
    if (hstage < 0 || hstage >= STAGE_ID_TERMINAL || hid < 0 || hid >= PLAYER_ALL_ID_TERMINAL) {
        return -1;
    }
    return player_id_to_row[hstage * 24 + hid];
}

float clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::getDataFloat(emStageId hstage, emPlayerId hid,
                                                                           const char* hkey) const
{
    return readFloat(keyLine(hkey), field_(hstage, hid), hkey, hid);
}

bool clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::getDataFloatIn(emStageId hstage, emPlayerId hid,
                                                                            const char* hkey, float hlo, float hhi,
                                                                            float* hout) const
{
    return readFloatIn(keyLine(hkey), field_(hstage, hid), hkey, hid, hlo, hhi, hout);
}

int clRaceEnamyCarStatusManager::clEnemyCarStatusCsvLoader::getDataInt(emStageId hstage, emPlayerId hid,
                                                                       const char* hkey) const
{
    return readInt(keyLine(hkey), field_(hstage, hid), hkey, hid);
}

// Any mode other than versus, and single play with a team size other than 2, gets the one-player
// table.
const char* clRaceEnamyCarStatusManager::tableFile(emGameMode hmode, int hplay_member)
{
    if (hmode == GAME_MODE_VERSUS) {
        return ecar_param_csv_file[2];
    }
    if (hmode == GAME_MODE_SINGLE && hplay_member == 2) {
        return ecar_param_csv_file[1];
    }
    return ecar_param_csv_file[0];
}

// The engine is pushed onto m_engines so the destructor frees it along with its curve array.
void clRaceEnamyCarStatusManager::makeDefault_(stEnemyCarStatus* hstatus)
{
    stEngine1* engine = new stEngine1();
    engine->m_list = new stCurve[ENGINE_POINTS]();
    engine->m_member = ENGINE_POINTS;
    m_engines.push_back(engine);
    hstatus->m_engine_status = engine;
    copyEnemyCarStatus(nsEnemyCarData::CarStatusCarDataDefualt, hstatus);
}

clRaceEnamyCarStatusManager::clRaceEnamyCarStatusManager(emStageId hstage, emGameMode hmode, int hplay_member)
    : m_status_list(PLAYER_ALL_ID_TERMINAL)
{
    const char* file = tableFile(hmode, hplay_member);
    clEnemyCarStatusCsvLoader csv(file);
    // On a failed load every slot still gets the default tuning and engine, and m_initialized
    // stays false.
    if (!csv.isLoaded()) {
        // The cars still need an engine each to build their physics.
        std::fprintf(stderr, "computer cars: cannot read %s; every car keeps the built-in tuning\n", file);
        for (stEnemyCarStatus& s : m_status_list) {
            makeDefault_(&s);
        }
        return;
    }
    for (int i = 0; i < PLAYER_ALL_ID_TERMINAL; ++i) {
        emPlayerId p = static_cast<emPlayerId>(i);
        stEnemyCarStatus& s = m_status_list[static_cast<size_t>(i)];
        makeDefault_(&s);
        s.m_base_root_id = csv.getDataInt(hstage, p, "base_root_ID");
        s.m_spin_enable = csv.getDataInt(hstage, p, "SPIN_ENABLE") != 0;
        // Bounds wide enough for any tuning that drives; a cell outside them
        // is a typing slip that would throw the truck off the course.
        const struct {
            const char* key;
            float* field;
            float lo, hi;
        } floats[] = {
            {"JUMP_ACCEL_LIMIT_ANGLE", &s.m_jump_accel_limit_angle, 0.0f, 180.0f},
            {"MODEL_SCALE_X", &s.m_model_scale.x, 0.0f, 10.0f},
            {"MODEL_SCALE_Y", &s.m_model_scale.y, 0.0f, 10.0f},
            {"MODEL_SCALE_Z", &s.m_model_scale.z, 0.0f, 10.0f},
            {"STEER_SCALE", &s.m_steer_per, 0.0f, 10.0f},
            {"FRONT_FORCE_MUE", &s.m_front_force_mue, 0.0f, 10.0f},
            {"MUE_MAX", &s.m_mue, 0.0f, 10.0f},
            {"MUE_MIN", &s.m_min_grip, 0.0f, 10.0f},
            {"SIDE_FORCE", &s.m_side_force_resist, 0.0f, 10.0f},
            {"W", &s.m_w, 0.0f, 100.0f},
            {"SKID_LIMIT", &s.m_skid_limit, 0.0f, 1000.0f},
            {"G_CENTER", &s.m_g_center, 0.0f, 10.0f},
            {"G_LIMIT", &s.m_g_limit, 0.0f, 10.0f},
            {"G_SCALE", &s.m_g_scale, -100.0f, 100.0f},
            {"INVERSE_FORCE_MUE", &s.m_inverse_force_mue, 0.0f, 100.0f},
            {"W_K", &s.m_kk, 0.0f, 100.0f},
        };
        // The result is not needed: a refused cell has already been reported and the default kept.
        for (const auto& f : floats) {
            csv.getDataFloatIn(hstage, p, f.key, f.lo, f.hi, f.field);
        }

        // A refused scale or speed keeps the truck's built-in curve point.
        float scale = 0.0f;
        // Example: a scale of 1.0 gives f = 0.2777778, so a 180 cell becomes about 50. A zero
        // scale gives f = 0 and is replaced by 1.
        bool scale_ok = csv.getDataFloatIn(hstage, p, "SPEED_KM_SCALE", 0.0f, 10.0f, &scale);
        float f = scale * 0.2777778f;
        if (f == 0.0f || std::isnan(f)) {
            f = 1.0f;
        }
        static const char* const speed_key[6] = {"SPEED_KM_01", "SPEED_KM_02", "SPEED_KM_03",
                                                 "SPEED_KM_04", "SPEED_KM_05", "SPEED_KM_06"};
        for (int n = 1; n <= 6; ++n) {
            float km = 0.0f;
            // A speed is written only when both its own cell and the scale were accepted; the
            // speed cell is still read and reported first.
            if (csv.getDataFloatIn(hstage, p, speed_key[n - 1], 0.0f, 1000.0f, &km) && scale_ok) {
                s.m_engine_status->m_list[n].value = km * f;
            }
        }
        csv.getDataFloatIn(hstage, p, "RESIST_RPM", 0.0f, 100.0f, &s.m_engine_status->m_resist_force);
    }
    // Set only after a table was read; the default-only path returns before this.
    m_initialized = true;
}

clRaceEnamyCarStatusManager::~clRaceEnamyCarStatusManager()
{
    // Frees each curve array and its engine, which were allocated together in makeDefault_.
    for (stEngine1* e : m_engines) {
        delete[] e->m_list;
        delete e;
    }
}

const stEnemyCarStatus& clRaceEnamyCarStatusManager::getStatus(emPlayerId hid) const
{
    // Clamps rather than refuses, so any id gives a valid record.
    int i = hid < 0 ? 0 : (hid > PLAYER_ALL_ID_END ? PLAYER_ALL_ID_END : hid);
    return m_status_list[static_cast<size_t>(i)];
}
