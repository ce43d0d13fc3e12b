/*
 * Loads a stage's ground-bump script and turns a wheel's ground attribute into a small random bump
 * value each step. GroundBumpInitialize runs the script and copies each surface's interval, power
 * and smoothing into s_rows, along with the player and enemy adjustments. Each clGroundBump swaps
 * its own random state into the one shared generator for a call and then restores it. Init must
 * follow GroundBumpInitialize, because Init reads the car's adjustment at that moment.
 */
#include "kelmor/car/GroundBumpGenerator.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "carcore/grdcoll_def.h"
#include "kernel/sq_object.h"

namespace nsGameRace {

const char NUT_FILE_NAME_LIST[enGROUND_ATTRIBUTE_STAGE_TERM][256] = {
    "data-kelmor/ground_bump/ground_bump_stage_1.nut",
    "data-kelmor/ground_bump/ground_bump_stage_2.nut",
    "data-kelmor/ground_bump/ground_bump_stage_3.nut",
    "data-kelmor/ground_bump/ground_bump_stage_4.nut",
};

// Stringizes a surface name into its row: BUMP_ROW(GRDATR_ICE1) gives the key
// "GRDATR_ICE1_BUMP_POWER" and its two siblings. Rows must stay in EnGROUND_ATTRIBUTE order
// because readRows indexes them by that enum.
#define BUMP_ROW(name) \
    { #name, #name "_BUMP_POWER", #name "_SAMPLING_FRAME", #name "_INTERPOLATION" }

const sGroundBumpData s_stGroundBumpDataTbl[enGROUND_ATTRIBUTE_TERM + 1] = {
    BUMP_ROW(GRDATR_DART1),       BUMP_ROW(GRDATR_DART2),        BUMP_ROW(GRDATR_MUD1),
    BUMP_ROW(GRDATR_WIRENETTING1), BUMP_ROW(GRDATR_GRASS1),      BUMP_ROW(GRDATR_PUDDLE1),
    BUMP_ROW(GRDATR_RIVER1),      BUMP_ROW(GRDATR_WOOD1),        BUMP_ROW(GRDATR_SNOW1),
    BUMP_ROW(GRDATR_SNOWPOWDER1), BUMP_ROW(GRDATR_HEAVYSNOW1),   BUMP_ROW(GRDATR_ICE1),
    BUMP_ROW(GRDATR_ASPHALT1),    BUMP_ROW(GRDATR_IRONPLATE1),   BUMP_ROW(GRDATR_RUBBLE1),
    BUMP_ROW(GRDATR_ROCK),        BUMP_ROW(GRDATR_STONE_FLOOR),  BUMP_ROW(GRDATR_SOIL),
    BUMP_ROW(GRDATR_ICE2),        BUMP_ROW(GRDATR_OIL),          BUMP_ROW(TERM),
};

#undef BUMP_ROW

namespace {

clSQObject* s_pcSQ = nullptr;
const char* s_pFileName = nullptr;
float s_fDataScale = 1.0f;

const uint32_t s_rand_seed = 0x15A4E36;
const uint32_t s_rand_A = 0x15A4E35;
const uint32_t s_rand_C = 1;
uint32_t s_rand_X = s_rand_seed;

// The loaded script's values, read once at load: wheels look them up every
// step, and nothing changes a script's slots after it has run.
struct stBumpRow {
    int frames;
    float power;
    float interpolation;
};
stBumpRow s_rows[enGROUND_ATTRIBUTE_TERM];
float s_player_adjustment = 0.0f;
float s_enemy_adjustment = 0.0f;

void readRows()
{
    for (int i = 0; i < enGROUND_ATTRIBUTE_TERM; ++i) {
        const sGroundBumpData& keys = s_stGroundBumpDataTbl[i];
        s_rows[i].frames = s_pcSQ->get<int>(keys.pKeyString_SamplingFrame, nullptr);
        s_rows[i].power = s_pcSQ->get<float>(keys.pKeyString_BumpPower, nullptr);
        s_rows[i].interpolation = s_pcSQ->get<float>(keys.pKeyString_Interpolation, nullptr);
    }
    s_player_adjustment = s_pcSQ->get<float>("PLAYERCAR_BUMP_ADJUSTMENT", nullptr);
    s_enemy_adjustment = s_pcSQ->get<float>("ENEMYCAR_BUMP_ADJUSTMENT", nullptr);
}

bool fileExists(const char* name)
{
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

unsigned int s_rand()
{
    // Linear congruential step on 32 bits, wrapping on overflow; the result is bits 16 to 30 of
    // the new state, so 0 to 32767.
    s_rand_X = s_rand_X * s_rand_A + s_rand_C;
    return (s_rand_X >> 16) & 0x7FFF;
}

void s_srand(unsigned long s)
{
    // Truncated to 32 bits and then advanced once, so the state after s_srand is one step past the
    // seed.
    s_rand_X = static_cast<uint32_t>(s);
    s_rand();
}

float s_randf()
{
    // Steps of 0.001 from 0 to 1: a draw of 16383 gives 16383000 / 32767 = 499, so 0.499, and
    // 32767 gives exactly 1.0.
    return static_cast<float>(static_cast<int>(s_rand() * 1000 / 32767)) * 0.001f;
}

unsigned long s_rand_state()
{
    return s_rand_X;
}

EnGROUND_ATTRIBUTE lChangeGroundAttribute2GroundId(unsigned long attr)
{
    // Jump ramps, wall triangles and the spare bit never shake.
    if (attr & 0x40018000UL) {
        return enGROUND_ATTRIBUTE_TERM;
    }
    // The slope bit is cleared first, so a sloped surface uses the same row as its flat one; any
    // other combination falls to default.
    switch (attr & ~static_cast<unsigned long>(SLOPE)) {
    case DART1: return enGROUND_ATTRIBUTE_GRDATR_DART1;
    case DART2: return enGROUND_ATTRIBUTE_GRDATR_DART2;
    case MUD1: return enGROUND_ATTRIBUTE_GRDATR_MUD1;
    case WIRENETTING1: return enGROUND_ATTRIBUTE_GRDATR_WIRENETTING1;
    case GRASS1: return enGROUND_ATTRIBUTE_GRDATR_GRASS1;
    case PUDDLE1: return enGROUND_ATTRIBUTE_GRDATR_PUDDLE1;
    case RIVER1: return enGROUND_ATTRIBUTE_GRDATR_RIVER1;
    case WOOD1: return enGROUND_ATTRIBUTE_GRDATR_WOOD1;
    case SNOW1: return enGROUND_ATTRIBUTE_GRDATR_SNOW1;
    case SNOWPOWDER1: return enGROUND_ATTRIBUTE_GRDATR_SNOWPOWDER1;
    case HEAVYSNOW1: return enGROUND_ATTRIBUTE_GRDATR_HEAVYSNOW1;
    case ICE1: return enGROUND_ATTRIBUTE_GRDATR_ICE1;
    case ASPHALT1: return enGROUND_ATTRIBUTE_GRDATR_ASPHALT1;
    case IRONPLATE1: return enGROUND_ATTRIBUTE_GRDATR_IRONPLATE1;
    case RUBBLE1: return enGROUND_ATTRIBUTE_GRDATR_RUBBLE1;
    case ROCK: return enGROUND_ATTRIBUTE_GRDATR_ROCK;
    case STONE_FLOOR: return enGROUND_ATTRIBUTE_GRDATR_STONE_FLOOR;
    case SOIL: return enGROUND_ATTRIBUTE_GRDATR_SOIL;
    case ICE2: return enGROUND_ATTRIBUTE_GRDATR_ICE2;
    case OIL: return enGROUND_ATTRIBUTE_GRDATR_OIL;
    default: return enGROUND_ATTRIBUTE_TERM;
    }
}

void GroundBumpInitialize(EnGROUND_ATTRIBUTE_STAGE_ID eStage)
{
    // An out-of-range stage changes nothing, not even the scale or the shared generator.
    if (eStage < enGROUND_ATTRIBUTE_STAGE_TOP || eStage >= enGROUND_ATTRIBUTE_STAGE_TERM) {
        return;
    }
    s_fDataScale = 1.0f;
    s_rand_X = 1;
    const char* name = NUT_FILE_NAME_LIST[eStage];
    // Pointer comparison against the table entry: asking again for the loaded stage keeps its
    // rows, but the scale and generator above have still been reset.
    if (name == s_pFileName) {
        return;
    }
    // A missing file leaves any previously loaded script and its rows in place.
    if (!fileExists(name)) {
        std::fprintf(stderr, "ground bumps: %s cannot be read; the ground does not shake\n", name);
        return;
    }
    if (s_pcSQ == nullptr) {
        s_pcSQ = new clSQObject(1024);
    }
    // A script object runs one file only: a second stage without a finalize
    // in between keeps the first stage's values.
    if (s_pcSQ->load(name)) {
        s_pFileName = name;
        readRows();
    }
}

void GroundBumpFinalize()
{
    if (s_pcSQ != nullptr) {
        delete s_pcSQ;
        s_pcSQ = nullptr;
        s_pFileName = nullptr;
        s_fDataScale = 1.0f;
    }
}

void GroundBumpDataScaler(float fScale)
{
    s_fDataScale = fScale;
}

int GroundBumpSamplingFrame(unsigned long attr)
{
    EnGROUND_ATTRIBUTE id = lChangeGroundAttribute2GroundId(attr);
    if (s_pcSQ == nullptr || id == enGROUND_ATTRIBUTE_TERM) {
        return 0;
    }
    return s_rows[id].frames;
}

float GroundBumpGenerator(unsigned long attr)
{
    if (s_pcSQ == nullptr) {
        return 0.0f;
    }
    EnGROUND_ATTRIBUTE id = lChangeGroundAttribute2GroundId(attr);
    float power = 0.0f;
    if (id != enGROUND_ATTRIBUTE_TERM) {
        power = s_rows[id].power;
    }
    return s_randf() * s_fDataScale * power;
}

float GroundBumpInterpolation(unsigned long attr)
{
    if (s_pcSQ == nullptr) {
        return 0.0f;
    }
    EnGROUND_ATTRIBUTE id = lChangeGroundAttribute2GroundId(attr);
    if (id == enGROUND_ATTRIBUTE_TERM) {
        // With a script loaded, an unknown surface draws 0 on every step (interval 0, power 0), so
        // at 0.5 the wheel's smoothed value halves toward 0 each step.
        return 0.5f;
    }
    return s_rows[id].interpolation;
}

float GroundBumpAdustment(EnTARGET_CAR eTargetCar)
{
    if (s_pcSQ == nullptr) {
        return 0.0f;
    }
    switch (eTargetCar) {
    case enTARGET_CAR_PLAYER: return s_player_adjustment;
    case enTARGET_CAR_ENEMY: return s_enemy_adjustment;
    default: return 0.0f;
    }
}

clGroundBump::clGroundBump()
    : m_eTargetCar(enTARGET_CAR_NONE),
      m_fBumpAdjustment(0.0f),
      m_fBumpValue(0.0f),
      m_fBumpValue2(0.0f),
      m_iBumpSamplingFrame(0),
      m_lRandomSeed(0)
{
    // Every default-built wheel seeds with 0, so all of them share the same counter and state
    // until Init gives each its own seed; the counter is 0 to 9999.
    uint32_t keep = s_rand_X;
    s_srand(0);
    m_iBumpSamplingFrame = static_cast<int>(s_rand() % 10000);
    m_lRandomSeed = s_rand_X;
    s_srand(keep);
}

void clGroundBump::Init(EnTARGET_CAR eTargetCar, unsigned long ulRandSeed)
{
    m_lRandomSeed = ulRandSeed;
    m_eTargetCar = eTargetCar;
    // Read once here, not per step: before a script is loaded this is 0, and every bump of the
    // wheel stays 0.
    m_fBumpAdjustment = GroundBumpAdustment(eTargetCar);
    m_fBumpValue = 0.0f;
    m_fBumpValue2 = 0.0f;

    uint32_t keep = s_rand_X;
    s_srand(m_lRandomSeed);
    m_iBumpSamplingFrame = static_cast<int>(s_rand() % 10000);
    m_lRandomSeed = s_rand_X;
    s_srand(keep);
}

void clGroundBump::Update(unsigned long attr)
{
    // The shared state only carries this wheel's own sequence for the step.
    uint32_t keep = s_rand_X;
    s_srand(m_lRandomSeed);
    int interval = GroundBumpSamplingFrame(attr);
    // Counts up to the interval and then draws, so an interval of 3 gives a new bump every 4th
    // step: 0, 1, 2, 3, then draw and reset.
    if (m_iBumpSamplingFrame >= interval) {
        m_fBumpValue = GroundBumpGenerator(attr) * m_fBumpAdjustment;
        m_iBumpSamplingFrame = 0;
    } else {
        m_iBumpSamplingFrame += 1;
    }
    // Eases toward the latest draw: with factor 0.5 and a draw of 1.0 from 0, the value goes 0.5,
    // 0.75, 0.875. With no script loaded the factor is 0 and the value stays put.
    m_fBumpValue2 += (m_fBumpValue - m_fBumpValue2) * GroundBumpInterpolation(attr);
    m_lRandomSeed = s_rand_X;
    s_srand(keep);
}

}  // namespace nsGameRace
