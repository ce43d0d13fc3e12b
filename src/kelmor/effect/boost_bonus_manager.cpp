/*
 * Runs the boost gauge's reward orbs, up to 25 at once, each a head effect object followed by a
 * tail of trailing copies. An orb starts at a world point. Its first setupDrawMatrix projects that
 * point to window coordinates and fixes the start and control points of a quadratic curve. Each
 * update then moves the head along that curve towards the needle tip given by target, while the
 * tail shifts back one slot. Each draw turns the window points back into world matrices with
 * gluUnProject, and the manager's update collects the boost fractions of finished orbs into the
 * finish list.
 */
#include "kelmor/effect/boost_bonus_manager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/race/game_io.h"
#include "kernel/draw_primitive.h"
#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"

namespace {

// Index 0 is drawn for each orb's head, index 1 for its tail copies.
const char* const ModelName[2] = {"data-kelmor/console/boost_bonus/ef_hikari_red.lno",
                                  "data-kelmor/console/boost_bonus/ef_hikariato_red.lno"};

// One size step by boost fraction: the lowest fraction for the step, the head's scale and the tail
// length.
struct stBoostPer {
    float m_per;
    float m_scal;
    int m_tail;
};
const stBoostPer BoostPerList[5] = {
    {0.0f, 0.2f, 3}, {0.03f, 0.3f, 6}, {0.07f, 0.6f, 8}, {0.1f, 0.9f, 11}, {0.4f, 1.4f, 15},
};

const clVector3 TargetPosCenter(180.0f, 65.0f, 0.4f);
const float TargetOffsetX = 880.0f;
const float GageRadius = 150.0f;
const float GageRotStart = -10.0f;
const float GageRotEnd = 150.0f;
const float GageMaxRot = 130.0f;
const float GageRot90Upper = 10.0f;
const float UpperMoveY = 360.0f;
const float MoveRate = 1.0f / 20.0f;
// The curve parameter, in twentieths, at which states 1 to 4 begin. Each state's per-frame rate
// lands exactly on the next entry: state 1 runs frames 6 to 18 at 0.5 a frame, and 6 + 12 × 0.5 =
// 12.
const float StartRate[5] = {0.0f, 6.0f, 12.0f, 18.0f, 18.0f};
const float PI_F = 3.14159265f;

// Quadratic Bézier from a through control b to c: r = 0 gives a, r = 1 gives c, and r = 0.5 gives
// 0.25a + 0.5b + 0.25c.
float bezier(float a, float b, float c, float r) { return (1.0f - r) * (1.0f - r) * a + 2.0f * r * (1.0f - r) * b + r * r * c; }

}  // namespace

// Draw matrices start as identity (e % 5 == 0 picks 0, 5, 10 and 15) and points far off, so a slot
// read before it is set gives an identity matrix.
clBoostBonusManager::clObject::clObject()
{
    for (int i = 0; i < POINT_NUM; ++i) {
        for (int e = 0; e < 16; ++e) m_draw_matrix[i][e] = e % 5 == 0 ? 1.0f : 0.0f;
        m_pos[i].init(100000.0f, 100000.0f, 100000.0f);
    }
}

void clBoostBonusManager::clObject::target(float hboost_per, float* htx, float* hty)
{
    // Maps the fraction linearly from -10 to 150 degrees, capped at 130. For 0.5 the angle is 70
    // degrees, so tx = 1060 + 150·cos 70 ≈ 1111 and ty = 65 + 150·sin 70 ≈ 206. From 90 degrees
    // on, ty grows by 10 more.
    float th = hboost_per * (GageRotEnd - GageRotStart) + GageRotStart;
    if (th > GageMaxRot) th = GageMaxRot;
    const float rad = th * PI_F / 180.0f;
    float tx = TargetPosCenter.x + TargetOffsetX + GageRadius * std::cos(rad);
    float ty = TargetPosCenter.y + GageRadius * std::sin(rad);
    if (th >= 90.0f) ty += GageRot90Upper;
    // In mirror mode x is reflected across the screen width, using the live width or else the
    // default.
    if (clGameIo::isLive() && clGameIo::getInstance().isMirrorMode()) {
        const int w = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_screen_xsize
                                            : clSqAppConf::DEFAULT_SCREEN_XSIZE;
        tx = float(w) - tx;
    }
    *htx = tx;
    *hty = ty;
}

void clBoostBonusManager::clObject::setup(const clVector3& hpos, float hboost_per, int hcamera_mode)
{
    // m_first makes the next setupDrawMatrix project hpos and fix the curve. The head keeps its
    // scale and alpha until state 2 ends.
    m_first = true;
    m_finish = false;
    m_state = 0;
    m_boost_per = hboost_per;
    m_camera_mode = hcamera_mode;
    clEffectObject& h = m_object[0];
    h.setup();
    h.m_Trans = hpos;
    h.m_Rot.zero();
    h.m_fAlpha = 1.0f;
    h.m_TransVec.zero();
    h.m_RotVec.zero();
    h.m_fScaleVec = 0.0f;
    h.m_fAlphaVec = 0.0f;
    h.m_pTargetTrans = nullptr;
    int row = 0;
    // Rows are searched from the top down.
    for (int r = 4; r >= 0; --r) {
        if (hboost_per >= BoostPerList[r].m_per) {
            row = r;
            break;
        }
    }
    h.m_fScale = BoostPerList[row].m_scal;
    m_tail_num = BoostPerList[row].m_tail;
    // Tail copies start invisible and gain alpha only as update copies it back from the head.
    for (int i = 1; i < POINT_NUM; ++i) {
        m_object[i].m_fAlpha = 0.0f;
    }
}

void clBoostBonusManager::clObject::update(float hboost_per, bool)
{
    // The second argument is not read. hboost_per is the gauge's current fraction, which picks the
    // target and whether the orb ends in state 3 or 4.
    m_finish = false;
    clEffectObject& h = m_object[0];
    if (!h.isUse()) {
        return;
    }
    h.update();
    // Finish is raised only in the one update where the head stops being used while in state 3; an
    // orb that left through state 4 is never reported.
    if (!h.isUse() && m_state == 3) {
        m_finish = true;
    }
    // The head's frame count drives the states: state 0 until frame 6, state 1 until 18, state 2
    // until 23, then state 3 or 4.
    const int n = h.getFrame();
    const float fn = float(n);
    float r = 0.0f, dx = 0.0f, dy = 0.0f;
    switch (m_state) {
    case 0:
        r = fn * MoveRate;
        if (n == 6) m_state = 1;
        break;
    case 1:
        r = (StartRate[1] + (fn - 6.0f) * 0.5f) * MoveRate;
        if (n == 18) m_state = 2;
        break;
    case 2:
        r = (StartRate[2] + (fn - 18.0f) * 1.2f) * MoveRate;
        if (n == 23) {
            // From frame 23 the head fades by 0.1 and shrinks by 0.02 per frame. With a full
            // gauge, state 4 instead holds r at 0.9 and drifts the orb by -10 in x and +10 in y
            // per frame.
            m_state = hboost_per < 1.0f ? 3 : 4;
            h.m_fAlphaVec = -0.1f;
            h.m_fScaleVec = -0.02f;
        }
        break;
    case 3:
        r = (StartRate[3] + (fn - 23.0f) * 0.2f) * MoveRate;
        break;
    default:
        r = StartRate[4] * MoveRate;
        dx = -10.0f * (fn - 23.0f);
        dy = 10.0f * (fn - 23.0f);
        break;
    }
    float tx, ty;
    target(hboost_per, &tx, &ty);
    clVector3& p = m_pos[0];
    p.x = bezier(m_start.x, m_point1.x, tx, r) + dx;
    p.y = bezier(m_start.y, m_point1.y, ty, r) + dy;
    // In camera mode 0 the depth creeps towards the target depth by at most 0.0005 per frame; in
    // other modes it follows the curve.
    if (m_camera_mode == 0) {
        const float d = TargetPosCenter.z - p.z;
        p.z += d > 0.0005f ? 0.0005f : (d < -0.0005f ? -0.0005f : d);
    } else {
        p.z = bezier(m_start.z, m_point1.z, TargetPosCenter.z, r);
    }
    // Walking from the back lets each slot take its neighbour's previous value, except slot 1,
    // which takes the head's new position. Scale and alpha become the one ahead times
    // cos(i/tail·90°), with a further 0.7 at i = 0. For a tail of 3, copy 1 is 0.7 of the head and
    // copy 2 is 0.866 of copy 1.
    for (int i = m_tail_num - 2; i >= 0; --i) {
        float w = std::cos(float(i) / float(m_tail_num) * 1.570796f);
        if (i == 0) w *= 0.7f;
        m_pos[i + 1] = m_pos[i];
        clEffectObject& to = m_object[i + 1];
        const clEffectObject& from = m_object[i];
        to.m_Trans = from.m_Trans;
        to.m_Rot = from.m_Rot;
        to.m_fScale = w * from.m_fScale;
        to.m_fAlpha = w * from.m_fAlpha;
    }
}

void clBoostBonusManager::clObject::setupDrawMatrix(const float (&hview_mat)[16], const float (&hproj_mat)[16],
                                                    const int* hviewport)
{
    // GLU takes doubles.
    double model[16], proj[16];
    for (int i = 0; i < 16; ++i) {
        model[i] = hview_mat[i];
        proj[i] = hproj_mat[i];
    }
    // The flight's window coordinates are the screen's, where the gauge is;
    // the scene may be drawn smaller and scaled up to the screen, so points
    // are scaled between the view and the screen.
    float sw = float(clSqAppConf::DEFAULT_SCREEN_XSIZE), sh = float(clSqAppConf::DEFAULT_SCREEN_YSIZE);
    if (clSqAppConf::isLive()) {
        sw = float(clSqAppConf::getInstance().m_screen_xsize);
        sh = float(clSqAppConf::getInstance().m_screen_ysize);
    }
    // The gauge uses screen coordinates while the viewport may be smaller: a 1280-wide screen over
    // a 640-wide viewport gives kx = 2. A zero viewport size falls back to 1.
    const double kx = hviewport[2] > 0 ? double(sw) / hviewport[2] : 1.0;
    const double ky = hviewport[3] > 0 ? double(sh) / hviewport[3] : 1.0;
    // Runs once per setup. The start is the projected head, and the control point sits UpperMoveY
    // = 360 higher in y, which bows the flight before it turns to the needle.
    if (m_first) {
        clEffectObject& h = m_object[0];
        double wx = 0.0, wy = 0.0, wz = 0.0;
        gluProject(h.m_Trans.x, h.m_Trans.y, h.m_Trans.z, model, proj, hviewport, &wx, &wy, &wz);
        clVector3& p = m_pos[0];
        p.init(float(wx * kx), float(wy * ky), float(wz));
        // Outside camera mode 0 the start is held 100 units inside the screen edges and raised a
        // further 100. The head is also shrunk to 35%, and its depth is kept at 0.45 or more.
        if (m_camera_mode != 0) {
            const float w = sw, ht = sh;
            p.x = p.x < 100.0f ? 100.0f : (p.x > w - 100.0f ? w - 100.0f : p.x);
            p.y = p.y < 100.0f ? 100.0f : (p.y > ht - 100.0f ? ht - 100.0f : p.y);
            p.y += 100.0f;
            h.m_fScale *= 0.35f;
            if (p.z < 0.45f) p.z = 0.45f;
        }
        p.y += 100.0f;
        m_start = p;
        m_point1 = p;
        m_point1.y += UpperMoveY;
        m_first = false;
        if (m_camera_mode != 0) {
            m_start.z += 0.02f;
        }
    }
    // Slots without positive alpha, NaN included, keep an earlier frame's matrix; draw's tail pass
    // skips them.
    for (int i = 0; i < m_tail_num && i < POINT_NUM; ++i) {
        clEffectObject& o = m_object[i];
        if (!(o.m_fAlpha > 0.0f)) {
            continue;
        }
        double ox = 0.0, oy = 0.0, oz = 0.0;
        // Undoes the screen scaling before unprojecting, so the world position lands where the
        // window point shows.
        gluUnProject(m_pos[i].x / kx, m_pos[i].y / ky, m_pos[i].z, model, proj, hviewport, &ox, &oy, &oz);
        o.m_Trans.init(float(ox), float(oy), float(oz));
        o.m_pTargetTrans = nullptr;
        o.calcMatrix(hview_mat);
        std::memcpy(m_draw_matrix[i], o.getMatrix().list, sizeof(m_draw_matrix[i]));
    }
}

void clBoostBonusManager::create()
{
    // Later calls keep the existing instance.
    if (sm_instance == nullptr) {
        sm_instance = new clBoostBonusManager();
    }
}

// The finish list is sized for every orb finishing in the same frame. Primitives are stored in
// ModelName order and may be null, which draw checks.
clBoostBonusManager::clBoostBonusManager() : m_finish_list(OBJECT_NUM, 0.0f)
{
    for (const char* f : ModelName) {
        m_primitive.push_back(clCarEffModelList::getInstance().createPrimitive(f));
    }
}

clBoostBonusManager::~clBoostBonusManager() {}

void clBoostBonusManager::createBonus(const clVector3& hpos, float hadd_boost_per)
{
    // The first idle slot wins; with all 25 busy the request is dropped. The camera mode used is
    // the one from the last update.
    for (clObject& o : m_object) {
        if (!o.isUse()) {
            o.setup(hpos, hadd_boost_per, m_camera_mode);
            return;
        }
    }
}

void clBoostBonusManager::update(int hcamera_mode)
{
    m_camera_mode = hcamera_mode;
    // Finished fractions are packed from the front and the rest zeroed, so the list always has
    // OBJECT_NUM entries and no value outlives the frame that reported it.
    size_t n = 0;
    for (clObject& o : m_object) {
        o.update(m_boost_per, m_use_boost);
        if (o.isFinish()) {
            m_finish_list[n++] = o.getBoostPer();
        }
    }
    for (; n < m_finish_list.size(); ++n) {
        m_finish_list[n] = 0.0f;
    }
}

void clBoostBonusManager::draw()
{
    if (!clGraphics::isLive()) {
        return;
    }
    const clView& v = clGraphics::getInstance().getView();
    // Follows GLU's x, y, width, height order.
    const int viewport[4] = {v.m_left, v.m_top, v.m_width, v.m_height};
    float view[16], proj[16];
    std::memcpy(view, v.getCameraMatrix().M, sizeof(view));
    std::memcpy(proj, v.getProjectionMatrix().M, sizeof(proj));
    auto drawWith = [](clDrawPrimitive& p, const float (&m)[16], float a) {
        NNS_MATRIX nm;
        std::memcpy(nm.M, m, sizeof(nm.M));
        p.draw(nm, a);
    };
    // The head pass also computes every orb's matrices, so the tail pass below depends on it
    // running first in the same frame.
    if (m_primitive[0] != nullptr) {
        m_primitive[0]->begin();
        for (clObject& o : m_object) {
            if (o.isUse()) {
                o.setupDrawMatrix(view, proj, viewport);
                drawWith(*m_primitive[0], o.getMatrix(0), o.getAlpha(0));
            }
        }
        m_primitive[0]->end();
    }
    if (m_primitive[1] != nullptr) {
        m_primitive[1]->begin();
        for (const clObject& o : m_object) {
            if (!o.isUse() || o.getNum() <= 1) {
                continue;
            }
            // Each visible tail copy is drawn twice. The first draw uses the element-wise average
            // of its matrix and the one ahead, with averaged alpha, to fill the gap; the second
            // uses its own matrix.
            for (int k = 1; k < o.getNum(); ++k) {
                const float a = o.getAlpha(k);
                if (!(a > 0.0f)) {
                    continue;
                }
                float mid[16];
                for (int e = 0; e < 16; ++e) mid[e] = (o.getMatrix(k - 1)[e] + o.getMatrix(k)[e]) * 0.5f;
                drawWith(*m_primitive[1], mid, (o.getAlpha(k - 1) + a) * 0.5f);
                drawWith(*m_primitive[1], o.getMatrix(k), a);
            }
        }
        m_primitive[1]->end();
    }
}
