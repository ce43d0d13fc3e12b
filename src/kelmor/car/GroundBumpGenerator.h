#pragma once

// Per-wheel ground bumps: every few steps on a surface a wheel draws a random
// bump height and glides toward it. Strength, interval and smoothing come from
// the stage's bump script, per surface and per kind of car.
namespace nsGameRace {

enum EnGROUND_ATTRIBUTE_STAGE_ID {
    enGROUND_ATTRIBUTE_STAGE_TOP = 0,
    enGROUND_ATTRIBUTE_STAGE_1 = 0,
    enGROUND_ATTRIBUTE_STAGE_2 = 1,
    enGROUND_ATTRIBUTE_STAGE_3 = 2,
    enGROUND_ATTRIBUTE_STAGE_4 = 3,
    enGROUND_ATTRIBUTE_STAGE_TERM = 4,
};

// Surface rows of the bump table (ICE2 and OIL last; jumps and slopes have none).
enum EnGROUND_ATTRIBUTE {
    enGROUND_ATTRIBUTE_GRDATR_DART1 = 0,
    enGROUND_ATTRIBUTE_GRDATR_DART2,
    enGROUND_ATTRIBUTE_GRDATR_MUD1,
    enGROUND_ATTRIBUTE_GRDATR_WIRENETTING1,
    enGROUND_ATTRIBUTE_GRDATR_GRASS1,
    enGROUND_ATTRIBUTE_GRDATR_PUDDLE1,
    enGROUND_ATTRIBUTE_GRDATR_RIVER1,
    enGROUND_ATTRIBUTE_GRDATR_WOOD1,
    enGROUND_ATTRIBUTE_GRDATR_SNOW1,
    enGROUND_ATTRIBUTE_GRDATR_SNOWPOWDER1,
    enGROUND_ATTRIBUTE_GRDATR_HEAVYSNOW1,
    enGROUND_ATTRIBUTE_GRDATR_ICE1,
    enGROUND_ATTRIBUTE_GRDATR_ASPHALT1,
    enGROUND_ATTRIBUTE_GRDATR_IRONPLATE1,
    enGROUND_ATTRIBUTE_GRDATR_RUBBLE1,
    enGROUND_ATTRIBUTE_GRDATR_ROCK,
    enGROUND_ATTRIBUTE_GRDATR_STONE_FLOOR,
    enGROUND_ATTRIBUTE_GRDATR_SOIL,
    enGROUND_ATTRIBUTE_GRDATR_ICE2,
    enGROUND_ATTRIBUTE_GRDATR_OIL,
    enGROUND_ATTRIBUTE_TERM,
};

enum EnTARGET_CAR {
    enTARGET_CAR_NONE = 0,
    enTARGET_CAR_PLAYER = 1,
    enTARGET_CAR_ENEMY = 2,
    enTARGET_CAR_TERM = 3,
};

struct sGroundBumpData {
    const char* pDebugString;
    const char* pKeyString_BumpPower;
    const char* pKeyString_SamplingFrame;
    const char* pKeyString_Interpolation;
};

extern const char NUT_FILE_NAME_LIST[enGROUND_ATTRIBUTE_STAGE_TERM][256];
extern const sGroundBumpData s_stGroundBumpDataTbl[enGROUND_ATTRIBUTE_TERM + 1];

void GroundBumpInitialize(EnGROUND_ATTRIBUTE_STAGE_ID eStage);
void GroundBumpFinalize();
void GroundBumpDataScaler(float fScale);

int GroundBumpSamplingFrame(unsigned long attr);
float GroundBumpGenerator(unsigned long attr);
float GroundBumpInterpolation(unsigned long attr);
float GroundBumpAdustment(EnTARGET_CAR eTargetCar);

// Row of the bump table for a ground attribute; enGROUND_ATTRIBUTE_TERM for none.
EnGROUND_ATTRIBUTE lChangeGroundAttribute2GroundId(unsigned long attr);

// The shared generator every wheel swaps its own state into.
unsigned int s_rand();
void s_srand(unsigned long s);
float s_randf();
unsigned long s_rand_state();

class clGroundBump {
public:
    clGroundBump();
    ~clGroundBump() {}

    void Init(EnTARGET_CAR eTargetCar, unsigned long ulRandSeed);
    void Update(unsigned long attr);

    EnTARGET_CAR m_eTargetCar;
    float m_fBumpAdjustment;
    float m_fBumpValue;
    float m_fBumpValue2;
    int m_iBumpSamplingFrame;
    unsigned long m_lRandomSeed;
};

}  // namespace nsGameRace
