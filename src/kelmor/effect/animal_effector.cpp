/*
 * Raises dust and reports a position for the herd that runs beside the ice course. setup, given
 * the stage model once, resolves five named nodes per area and marks which areas have all five.
 * Create, called per frame, reads each live area's recorded motion at the model's current frame,
 * places two puffs from the herd and smoke node translations, hands both to the smoke manager and
 * sends the first to the race sound.
 */
#include "kelmor/effect/animal_effector.h"

#include <cstdio>

#include "kelmor/coll/herd_def.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/race/race_service.h"
#include "kernel/draw_object.h"

using namespace nsKelmorGameDef;

namespace {

// Per area: the area node, herd node A, smoke node A, herd node B, smoke node B.
const char* const CaribouNull[clAnimalEffector::NODE_NUM] = {
    "c_area3_a1", "c_21b14", "smoke_1",  "c_21a14", "smoke_2",  "c_area3_b1", "c_21a15", "smoke_3",  "c_21b15",
    "smoke_4",    "c_area3_c1", "c_21a16", "smoke_5",  "c_21b16", "smoke_6",  "c_area4_a5", "c_21a17", "smoke_7",
    "c_21b17",    "smoke_8",  "c_area4_a6", "c_21a18", "smoke_9",  "c_21b18", "smoke_10", "c_area4_a7", "c_21a21",
    "smoke_11",   "c_21b21",  "smoke_12", "c_area4_a8", "c_21a22", "smoke_13", "c_21b22", "smoke_14", "c_area4_b5",
    "c_21a19",    "smoke_15", "c_21b19",  "smoke_16", "c_area4_b6", "c_21a20", "smoke_17", "c_21b20", "smoke_18",
    "c_area4_b7", "c_21a23",  "smoke_19", "c_21b23",  "smoke_20", "c_area4_b8", "c_21a24", "smoke_21", "c_21b24",
    "smoke_22",
};

// Per area, the extra rotation in degrees for puff A then puff B; rows not written here are zero,
// so those areas take no extra turn.
const float smoke_pos_rote[clAnimalEffector::AREA_NUM][6] = {
    {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0.39f, 89.0f, 0, 0, 150.47f, 0},
};
// Per area, the fixed offsets added to each puff's scaled smoke offset, for puff A then puff B;
// unwritten rows are zero.
const float smoke_pos_set[clAnimalEffector::AREA_NUM][6] = {
    {0, -10.0f, 0, 0, 0, 0}, {0, -10.0f, 0, 0, 0, 0}, {30.0f, -15.0f, 0, 10.0f, 0, -75.0f},
};

const float DEG = 3.14159265358979323846f / 180.0f;

// One puff: the area's motion at the key, turned by its extra rotation,
// carrying the smoke node's offset, then the herd node's translation.
clVector3 puff(const clVector3& hrot, const clVector3& hmove, const float* hrote, const clVector3& hsmoke,
               const float* hset, float hscale, const clVector3& hherd)
{
    clMatrix m;
    m.identity();
    // The area's rotation plus the extra turn, applied about x, then y, then z, with the area's
    // move as the translation.
    m.rotateAX((hrot.x + hrote[0]) * DEG);
    m.rotateAY((hrot.y + hrote[1]) * DEG);
    m.rotateAZ((hrot.z + hrote[2]) * DEG);
    m.setTrans(hmove.x, hmove.y, hmove.z);
    clVector3 r;
    // The smoke offset is scaled before the fixed offset is added, and the sum is transformed by
    // the matrix; the herd translation is added afterwards, untransformed.
    m.calcVector(&r, hscale * hsmoke.x + hset[0], hscale * hsmoke.y + hset[1], hscale * hsmoke.z + hset[2]);
    r.add(&hherd);
    return r;
}

}  // namespace

void clAnimalEffector::setup(emStageId hstage, clDrawObject* hmodel)
{
    // Once a model is taken, later calls change nothing, even with another model.
    if (m_use_flag || hstage != STAGE_ID_ICE_SNOW || hmodel == nullptr) {
        return;
    }
    m_use_flag = true;
    m_cache = true;
    m_object = hmodel;
    // A model lacking a node of an area silences that area alone, rather
    // than shifting the later ones.
    m_vecMufflerIndex.assign(size_t(NODE_NUM), -1);
    int missing = 0;
    for (int a = 0; a < AREA_NUM; ++a) {
        bool live = true;
        for (int k = 0; k < 5; ++k) {
            // Area a owns entries 5a to 5a + 4, so area 2 uses entries 10 to 14; a negative index
            // means the node is absent and silences the area.
            const int i = hmodel->getNodeIndex(CaribouNull[5 * a + k]);
            m_vecMufflerIndex[size_t(5 * a + k)] = i;
            live = live && i >= 0;
        }
        m_area_live[a] = live;
        missing += live ? 0 : 1;
    }
    if (missing > 0) {
        std::fprintf(stderr, "herd dust: the stage model lacks herd nodes; %d of %d areas stay silent\n", missing,
                     AREA_NUM);
    }
}

void clAnimalEffector::Create()
{
    if (!m_use_flag || m_object == nullptr) {
        return;
    }
    // Past the recorded 0 to 1200 the motion repeats every 600 frames.
    int f = int(m_object->getObjectFrame());
    // The double modulo maps negative frames too: -5 becomes 595 and 1300 becomes 100.
    if (f < 0 || f >= HERD_KEY_NUM) {
        f = ((f % 600) + 600) % 600;
    }
    // The sound is used only while the race service exists and holds a sound object.
    clRaceSound* sound = clRaceService::isLive() && clRaceService::getInstance().m_race_sound
                             ? &clRaceService::getInstance().getRaceSound()
                             : nullptr;
    for (int a = 0; a < AREA_NUM; ++a) {
        if (!m_area_live[a]) {
            continue;
        }
        const tdHerdMotion& mo = *fr_date_list[a];
        // Channels 0 to 2 give rotation and 3 to 5 translation, each taken at frame f from the
        // second value of its key.
        const clVector3 rot(mo[0][f][1], mo[1][f][1], mo[2][f][1]);
        const clVector3 move(mo[3][f][1], mo[4][f][1], mo[5][f][1]);
        auto T = [&](int k) {
            const NNS_VECTOR* t = m_object->getNodeTranslation(m_vecMufflerIndex[size_t(5 * a + k)]);
            // A node with no translation counts as the origin.
            return t != nullptr ? clVector3(t->x, t->y, t->z) : clVector3(0.0f, 0.0f, 0.0f);
        };
        // Puff A uses the first three rotation and offset values and a scale of 1.25; puff B uses
        // the last three and a scale of 1.
        const clVector3 pa = puff(rot, move, &smoke_pos_rote[a][0], T(2), &smoke_pos_set[a][0], 1.25f, T(1));
        const clVector3 pb = puff(rot, move, &smoke_pos_rote[a][3], T(4), &smoke_pos_set[a][3], 1.0f, T(3));
        if (clCarSmokeManager::isLive()) {
            clCarSmokeManager::getInstance().createCaribouSmoke(&pa);
        }
        if (sound != nullptr) {
            // Only puff A is reported, with its x and z exchanged.
            sound->setCarivouPosition(clVector3(pa.z, pa.y, pa.x));
        }
        if (clCarSmokeManager::isLive()) {
            clCarSmokeManager::getInstance().createCaribouSmoke(&pb);
        }
    }
}
