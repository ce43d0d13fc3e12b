/*
 * Throws tyre debris from twelve fixed pools: 0 to 5 for soil and dirt ground, 6 and 7 for snow
 * and ice, 8 and 9 for mud on the Grand Canyon stage, and 10 and 11 for mud on the factory stage.
 * createRunSmoke picks a pool per piece, takes an idle object and sets its motion. Each frame the
 * update procedures then shape that motion: drift decays for non-mud pieces, while mud splashes
 * fall and vanish. The stage is read once, in the constructor.
 */
#include "kelmor/effect/car_broken_piece_manager.h"

#include <cstdlib>
#include <string>

#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"

using namespace nsKelmorGameDef;

namespace {

// Entries are indexed by pool number, two per model, and choosePool_'s ranges rely on this order.
const char* const MODEL_FILE_NAME[clCarBrokenPieceManager::POOL_NUM] = {
    "broken_piece/ef_E/ef_b_col01.lno", "broken_piece/ef_E/ef_b_col01.lno", "broken_piece/ef_E/ef_b_col02.lno",
    "broken_piece/ef_E/ef_b_col02.lno", "broken_piece/ef_E/ef_b_col03.lno", "broken_piece/ef_E/ef_b_col03.lno",
    "broken_piece/ef_E/ef_b_col04.lno", "broken_piece/ef_E/ef_b_col04.lno", "ef_ch_gc_dorohane_a.lno",
    "ef_ch_gc_dorohane_b.lno",          "ef_ch_fc_dorohane_a.lno",          "ef_ch_fc_dorohane_b.lno",
};
const char* const MODEL_DIR = "data-kelmor/effect/";
// Each pool holds 600, matching ARRAY_MAX.
const int POOL_ARRAY_MAX[clCarBrokenPieceManager::POOL_NUM] = {600, 600, 600, 600, 600, 600,
                                                             600, 600, 600, 600, 600, 600};

}  // namespace

// Velocity keeps 0.81 of itself per call: 10 becomes 8.1, then about 6.56.
void UpdateBrokenPiece(clEffectObject& o)
{
    const float k = 0.9f * 0.9f;
    o.m_TransVec.x *= k;
    o.m_TransVec.y *= k;
    o.m_TransVec.z *= k;
}

// Vertical velocity drops by 1.5 each frame, and after frame 19 the splash is made fully
// transparent.
void UpdateDorohane(clEffectObject& o)
{
    o.m_TransVec.y -= 1.5f;
    if (o.m_Frame > 19) {
        o.m_fAlpha = 0.0f;
    }
}

void UpdateCloudDust(clEffectObject&) {}

void clCarBrokenPieceManager::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clCarBrokenPieceManager();
    }
}

clCarBrokenPieceManager::clCarBrokenPieceManager()
    : clEffectPoolSet(MODEL_DIR, MODEL_FILE_NAME, POOL_ARRAY_MAX, POOL_NUM), m_pos(0.0f, 0.0f, 0.0f)
{
    // When the game IO is not live the stage falls back to Grand Canyon; a later stage change is
    // not seen by this instance.
    m_stage_id = clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_GRAND_CANYON;
}

clCarBrokenPieceManager::~clCarBrokenPieceManager() {}

// The pool of one piece, drawn afresh for each; -1 for ground that throws
// nothing.
int clCarBrokenPieceManager::choosePool_(tdGroundAttribute Ground) const
{
    // When several bits are set, soil or dirt wins over snow or ice, which wins over mud.
    if (Ground & (SOIL | DART1 | DART2)) {
        return std::rand() % 6;
    }
    if (Ground & (SNOW1 | ICE1)) {
        return 6 + std::rand() % 2;
    }
    if (Ground & MUD1) {
        if (m_stage_id == STAGE_ID_GRAND_CANYON) {
            return 8 + std::rand() % 2;
        }
        if (m_stage_id == STAGE_ID_FACTORY) {
            return 10 + std::rand() % 2;
        }
    }
    return -1;
}

void clCarBrokenPieceManager::createRunSmoke(const clVector3* hpos, const clMatrix& hposture, const clVector3& hforce,
                                             int hid, bool bActive, tdGroundAttribute Ground)
{
    if (m_no_create_flg) {
        return;
    }
    // Mirrors every ground case choosePool_ accepts, so inside the loop it never returns -1 and
    // pool_ never gets a negative index; the two must change together.
    const bool known = (Ground & (SOIL | DART1 | DART2 | SNOW1 | ICE1)) != 0 ||
                       ((Ground & MUD1) != 0 && (m_stage_id == STAGE_ID_GRAND_CANYON || m_stage_id == STAGE_ID_FACTORY));
    if (!known) {
        return;
    }
    m_pos = *hpos;
    const clVector3 side = EffectTireSide(hposture, hid);
    const clVector3& P = *hpos;
    const clVector3& F = hforce;
    // B lies two side vectors out from the tyre, and s scales every velocity of this call.
    const clVector3 B(P.x + 2.0f * side.x, P.y + 2.0f * side.y, P.z + 2.0f * side.z);
    const float s = getRandomf(0.01f, 0.02f);
    // Tyres 0 and 1 count as front, and 0 and 2 as left. perp is the force turned a quarter turn
    // in the horizontal plane, with its sign swapped between sides.
    const bool front = hid == 0 || hid == 1;
    const clVector3 near = front ? side : clVector3(0.0f, 0.0f, 0.0f);
    const bool left = hid == 0 || hid == 2;
    const clVector3 perp = left ? clVector3(F.z, 0.0f, -F.x) : clVector3(-F.z, 0.0f, F.x);
    // With bActive false, rear tyres skip every iteration, so only front tyres throw pieces, at
    // most three each. A pool with nothing idle also skips a piece, so fewer pieces can appear.
    const int repeat = bActive ? 7 : 3;
    for (int k = 0; k < repeat; ++k) {
        const int pool = choosePool_(Ground);
        clEffectPool& ep = pool_(pool);
        if (ep.idleNum() == 0) {
            continue;
        }
        if (!bActive && !front) {
            continue;
        }
        const bool mud = pool >= 8;
        const bool fc = pool >= 10;
        clEffectObject* o = ep.take();
        const float rx = getRandomf(-3.0f, 3.0f);
        const float ry = getRandomf(0.0f, 1.0f);
        const float rz = getRandomf(-3.0f, 3.0f);
        // Without bActive the piece is placed in world space with no target. With it, the position
        // is an offset, and m_pTargetTrans holds hpos itself, not a copy.
        if (!bActive) {
            const float bx = B.x + near.x + s * F.x + rx;
            const float bz = B.z + near.z + s * F.z + rz;
            if (mud) {
                o->m_Trans.init(bx, P.y + (fc ? 3.0f : 4.0f) + ry, bz);
                const float rp = getRandomf(0.0f, 7.0f);
                float vy = getRandomf(5.5f, 6.0f);
                if (fc) vy *= 0.5f;
                o->m_TransVec.init(s * (7.0f * F.x + rp * perp.x), vy, s * (7.0f * F.z + rp * perp.z));
                o->m_fScale = getRandomf(0.7f, 1.0f);
            } else {
                o->m_Trans.init(bx, P.y + 1.0f + ry, bz);
                // Non-mud pieces fly against the force at 3·s; with bActive they go at 14·s in x
                // and z.
                o->m_TransVec.init(-3.0f * s * F.x, -3.0f * s * F.y, -3.0f * s * F.z);
            }
            o->m_pTargetTrans = nullptr;
        } else {
            if (mud) {
                o->m_Trans.init(rx, (fc ? 3.0f : 4.0f) + ry, rz);
                const float rp = getRandomf(0.0f, 4.0f);
                float vy = getRandomf(5.5f, 6.0f);
                if (fc) vy *= 0.5f;
                o->m_TransVec.init(s * (-12.0f * F.x + rp * perp.x), vy, s * (-12.0f * F.z + rp * perp.z));
                o->m_fScale = getRandomf(0.3f, 0.6f);
            } else {
                o->m_Trans.init(rx, 1.0f + ry, rz);
                o->m_TransVec.init(-14.0f * s * F.x, -3.0f * s * F.y, -14.0f * s * F.z);
            }
            o->m_pTargetTrans = hpos;
        }
        // Mud splashes get a flat random roll and grow each frame at full alpha until
        // UpdateDorohane hides them. Other pieces spin about x at a fixed rate and fade by 0.07 to
        // 0.1 per frame.
        if (mud) {
            o->m_Rot.init(0.0f, 0.0f, getRandomf(0.0f, 360.0f));
            o->m_RotVec.zero();
            o->m_fScaleVec = getRandomf(0.01f, 0.02f);
            o->m_fAlpha = 1.0f;
            o->m_fAlphaVec = 0.0f;
            o->m_pUpdateProc = UpdateDorohane;
        } else {
            const float ax = getRandomf(0.0f, 360.0f);
            const float ay = getRandomf(0.0f, 360.0f);
            const float az = getRandomf(0.0f, 360.0f);
            o->m_Rot.init(ax, ay, az);
            o->m_RotVec.init(80.0f, 0.0f, 0.0f);
            o->m_fScale = getRandomf(0.4f, 1.0f);
            o->m_fScaleVec = 0.0f;
            o->m_fAlpha = 1.0f;
            o->m_fAlphaVec = -getRandomf(0.07f, 0.1f);
            o->m_pUpdateProc = UpdateBrokenPiece;
        }
        o->m_fEndAlpha = 0.0f;
    }
}

bool clCarBrokenPieceManager::create_clip_check(clVector3* hpos, float hclip_len_sq) const
{
    float view[16];
    clVector3 camera;
    EffectCurrentCamera(view, &camera);
    // Comparing squared lengths needs no square root: a clip distance of 100 means passing 10000.
    clVector3 d = *hpos;
    d.sub(&camera);
    return d.calcLength2() < hclip_len_sq;
}
