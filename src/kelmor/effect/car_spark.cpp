/*
 * Runs sparks from two fixed block pools: initClass builds the pools, the class-specific new and
 * delete draw sparks and quads from them, and finishClass destroys them. A streak spark builds
 * three quads trailing from its point along the force; a point spark builds one square. update
 * fades each quad through alphaAttenuation, then from the second call on moves the spark under its
 * force, which gains 0.5 in y each call, and rebuilds the quads. calcMatrixLong turns and chains
 * the streak quads, and draw adds the car's current position before drawing.
 */
#include "kelmor/effect/car_spark.h"

#include <cmath>
#include <memory>

#include "kelmor/effect/effect_object.h"
#include "kernel/fixed_stack.h"
#include "kernel/graphics.h"
#include "nn/nnmath.h"

// The pools are built with these block sizes, so placing an object into a block needs these checks
// to hold.
static_assert(sizeof(clCarSpark::stSparkData) <= clCarSpark::SPARK_DATA_BLOCK, "a quad fits its block");
static_assert(sizeof(clCarSpark) <= clCarSpark::CAR_SPARK_BLOCK, "a spark fits its block");
static_assert(alignof(clCarSpark) <= alignof(std::max_align_t), "blocks are aligned for sparks");

namespace {

// Null before initClass and after finishClass; every user here checks that first.
std::unique_ptr<teFixedStack<clCarSpark::SPARK_DATA_BLOCK>> spark_data_stack;
std::unique_ptr<teFixedStack<clCarSpark::CAR_SPARK_BLOCK>> car_spark_stack;

// Texture coordinates for quad corners 0 to 3, one row per use: streak quads use rows 0 to 2,
// point quads use row 6.
const float l_SparkUV[7][8][2] = {
    {{0.05f, 0.85f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.95f, 0.85f}},
    {{0.05f, 0.05f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.95f, 0.05f}},
    {{0.95f, 0.95f}, {0.95f, 0.05f}, {0.05f, 0.05f}, {0.05f, 0.95f}},
    {{0.5f, 0.3f}, {0.5f, 0.45f}, {1.0f, 0.45f}, {1.0f, 0.3f}},
    {{0.0f, 0.55f}, {0.0f, 0.7f}, {0.5f, 0.7f}, {0.5f, 0.55f}},
    {{0.5f, 0.55f}, {0.5f, 0.7f}, {1.0f, 0.7f}, {1.0f, 0.55f}},
    {{0.05f, 0.1f}, {0.05f, 0.95f}, {0.95f, 0.95f}, {0.95f, 0.1f}},
};

// Squared force lengths below this count as no force at all.
const float FLT_EPS = 1.1920929e-7f;

void setCorners(clCarSpark::stSparkData& q, const clVector3 (&p)[4])
{
    // Corners 0 and 2 repeat as vertices 4 and 5, forming the second triangle.
    static const int corner[6] = {0, 1, 2, 3, 0, 2};
    for (int v = 0; v < 6; ++v) {
        const clVector3& c = p[corner[v]];
        q.m_primitive_data[v].Pos = {c.x, c.y, c.z};
    }
}

void setUv(clCarSpark::stSparkData& q, int hrow)
{
    static const int corner[6] = {0, 1, 2, 3, 0, 2};
    for (int v = 0; v < 6; ++v) {
        q.m_primitive_data[v].Tex = {l_SparkUV[hrow][corner[v]][0], l_SparkUV[hrow][corner[v]][1]};
        // Opaque white; alphaAttenuation later rewrites only the low byte.
        q.m_primitive_data[v].Col = 0xFFFFFFFFu;
    }
}

// Returns a*ka + b*kb; a zero weight drops a term.
clVector3 lin(const clVector3& a, float ka, const clVector3& b, float kb)
{
    return clVector3(a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb);
}

// The two corners of an edge turned a quarter turn about world Z around the
// edge's midpoint.
void turnEdge(NNS_PRIM3D_PCT& a, NNS_PRIM3D_PCT& b)
{
    // Example: corners (0, 0) and (2, 0) turn about (1, 0) to (1, -1) and (1, 1). z is left alone.
    const float ang = 1.5707964f;
    const float c = std::cos(ang), s = std::sin(ang);
    const float mx = (a.Pos.x + b.Pos.x) * 0.5f, my = (a.Pos.y + b.Pos.y) * 0.5f;
    for (NNS_PRIM3D_PCT* p : {&a, &b}) {
        const float x = p->Pos.x - mx, y = p->Pos.y - my;
        p->Pos.x = mx + (x * c - y * s);
        p->Pos.y = my + (x * s + y * c);
    }
}

}  // namespace

// Returns the quad's block to its pool; once the pool is gone, the block is not kept anywhere.
void clCarSpark::stSparkData::operator delete(void* hblock) noexcept
{
    if (spark_data_stack) {
        spark_data_stack->push(hblock);
    }
}

void clCarSpark::initClass()
{
    // Must run before any spark is created, since without pools new yields null.
    spark_data_stack.reset(new teFixedStack<SPARK_DATA_BLOCK>(SPARK_DATA_MAX));
    car_spark_stack.reset(new teFixedStack<CAR_SPARK_BLOCK>(CAR_SPARK_MAX));
}

void clCarSpark::finishClass()
{
    spark_data_stack.reset();
    car_spark_stack.reset();
}

// True when either pool is missing or has no free block, so a caller can skip creating sparks.
bool clCarSpark::isEmpty()
{
    return !spark_data_stack || !car_spark_stack || spark_data_stack->getIndex() < 1 ||
           car_spark_stack->getIndex() < 1;
}

int clCarSpark::freeQuads() { return spark_data_stack ? spark_data_stack->getIndex() : 0; }
int clCarSpark::freeSparks() { return car_spark_stack ? car_spark_stack->getIndex() : 0; }

// Because this is noexcept, a null result makes the new-expression yield null without running the
// constructor.
void* clCarSpark::operator new(size_t) noexcept { return car_spark_stack ? car_spark_stack->pop() : nullptr; }

void clCarSpark::operator delete(void* hblock) noexcept
{
    if (hblock != nullptr && car_spark_stack) {
        car_spark_stack->push(hblock);
    }
}

clCarSpark::clCarSpark(const clMatrix& hposture, const clVector3* hpos, const clVector3& hforce, clVector3* hlocalpos,
                       int hcreate_id)
    : m_create_id(hcreate_id), m_force(0.0f, 0.0f, 0.0f), m_posture(0.0f, 0.0f, 0.0f)
{
    for (clVector3& f : m_beforforce) f.zero();
    // Ids other than 0 become point sparks. Id 1 gets sizes 0.1 to 0.3 and other ids 0.05 to 0.1,
    // then the id is stored as 1.
    if (hcreate_id == 0) {
        m_length_comp = getRandomf(0.3f, 1.0f);
        m_effect_size = getRandomf(0.1f, 0.5f);
        m_alpha_down = 0.05f;
    } else {
        m_length_comp = getRandomf(1.2f, 1.5f);
        m_effect_size = hcreate_id == 1 ? getRandomf(0.1f, 0.3f) : getRandomf(0.05f, 0.1f);
        m_alpha_down = 0.1f;
        m_create_id = 1;
    }
    const clVector3& pos = *hpos;
    const float e = m_effect_size;
    if (m_create_id == 0) {
        void* blocks[3] = {nullptr, nullptr, nullptr};
        // All three blocks are taken before any is used. On a shortage the blocks already taken go
        // back to the pool, and the caller must check isError.
        for (int k = 0; k < 3; ++k) {
            blocks[k] = spark_data_stack ? spark_data_stack->pop() : nullptr;
            if (blocks[k] == nullptr) {
                for (int j = k - 1; j >= 0; --j) spark_data_stack->push(blocks[j]);
                m_error = true;
                return;
            }
        }
        // f is minus one sixth of the force.
        const clVector3 f = lin(hforce, -1.0f / 6.0f, hforce, 0.0f);
        clVector3 d(hposture.list[0], hposture.list[1], hposture.list[2]);
        d.normalize();
        // Quad n spans from 3-n to 2-n steps of f from the point and is 2e wide along the
        // posture's first row; for example, quad 0 runs from 3f to 2f. The quad alphas are 0.9,
        // 0.95 and 1.0 for quads 0, 1 and 2.
        for (int k = 2, n = 0; k >= 0; --k, ++n) {
            stSparkData* q = new (blocks[n]) stSparkData;
            const clVector3 lo = lin(pos, 1.0f, d, -e), hi = lin(pos, 1.0f, d, e);
            const clVector3 p[4] = {lin(lo, 1.0f, f, float(k + 1)), lin(lo, 1.0f, f, float(k)),
                                    lin(hi, 1.0f, f, float(k)), lin(hi, 1.0f, f, float(k + 1))};
            setCorners(*q, p);
            setUv(*q, k == 2 ? 1 : (k == 1 ? 0 : 2));
            q->m_alpha = 1.0f - 0.05f * float(k);
            // Every history slot gets f, so the chain in update reaches all three quads until a
            // zero velocity enters.
            m_beforforce[2 - k] = f;
            m_quads[m_quad_num++] = q;
        }
    } else {
        void* block = spark_data_stack ? spark_data_stack->pop() : nullptr;
        if (block == nullptr) {
            m_error = true;
            return;
        }
        stSparkData* q = new (block) stSparkData;
        // A square of side 2e in the xy plane, centred on the point.
        const clVector3 p[4] = {clVector3(pos.x - e, pos.y - e, pos.z), clVector3(pos.x - e, pos.y + e, pos.z),
                                clVector3(pos.x + e, pos.y + e, pos.z), clVector3(pos.x + e, pos.y - e, pos.z)};
        setCorners(*q, p);
        setUv(*q, 6);
        q->m_alpha = 1.0f;
        m_quads[m_quad_num++] = q;
    }
    m_init_after_run_flg = false;
    m_posture = pos;
    m_force = hforce;
    m_old_posture = hposture;
    m_localCenter = hlocalpos;
    // Overall alpha, lowered by the step on each update; it reaches 0 after about 18 calls for
    // streaks and 9 for points.
    m_Alpha = 0.9f;
    m_error = false;
}

clCarSpark::~clCarSpark()
{
    // Each delete hands the block back through stSparkData's operator delete.
    for (int i = 0; i < m_quad_num; ++i) {
        delete m_quads[i];
        m_quads[i] = nullptr;
    }
    m_quad_num = 0;
}

void clCarSpark::removeQuad_(int hi)
{
    delete m_quads[hi];
    // Shifting keeps the front-first order.
    for (int j = hi; j + 1 < m_quad_num; ++j) m_quads[j] = m_quads[j + 1];
    m_quads[--m_quad_num] = nullptr;
}

void clCarSpark::alphaAttenuation()
{
    const float s = m_force.calcLength2();
    if (m_quad_num == 0) {
        m_Alpha = 0.0f;
    }
    for (int i = 0; i < m_quad_num;) {
        stSparkData& q = *m_quads[i];
        // With no force, every quad drops to zero alpha and is removed in this same call.
        if (std::fabs(s) >= FLT_EPS) {
            q.m_alpha -= m_alpha_down;
        } else {
            q.m_alpha = 0.0f;
        }
        if (q.m_alpha > 0.0f) {
            // Example: alpha 0.9 gives 229, which is written to the low byte of every vertex
            // colour.
            const uint32_t a = uint32_t(int(q.m_alpha * 255.0f)) & 0xFFu;
            for (NNS_PRIM3D_PCT& v : q.m_primitive_data) v.Col = (v.Col & 0xFFFFFF00u) | a;
            ++i;
        } else {
            removeQuad_(i);
        }
    }
}

void clCarSpark::update()
{
    alphaAttenuation();
    m_Alpha -= m_alpha_down;
    // The first call only fades; motion begins on the second call.
    if (!m_init_after_run_flg) {
        m_init_after_run_flg = true;
        return;
    }
    clVector3 v;
    if (m_create_id == 0) {
        m_force.y += 0.5f;
        const float c = m_length_comp;
        v = lin(m_force, -(c * 1.2f), m_force, 0.0f);
        // The head moves by minus 1.56 times the force whatever c is, since -1.2c times 1.3/c is
        // -1.56. The tail T then lies at plus 1.2c² times the force from the head.
        m_posture = lin(m_posture, 1.0f, v, 1.3f / c);
        const clVector3 T = lin(m_posture, 1.0f, v, -c);
        if (m_quad_num > 0) {
            const float e = m_effect_size;
            const float m1 = m_old_posture.list[1], m2 = m_old_posture.list[2];
            const float a = std::asin(m1 < -1.0f ? -1.0f : (m1 > 1.0f ? 1.0f : m1));
            // The width comes from the posture kept at construction: its second and third entries,
            // with the second clamped to [-1, 1] for asin.
            const clVector3 W(e * c * std::cos(a), e * std::sin(a), e * m2);
            clVector3 p[4] = {lin(m_posture, 1.0f, W, -1.0f), lin(T, 1.0f, W, -1.0f), lin(T, 1.0f, W, 1.0f),
                              lin(m_posture, 1.0f, W, 1.0f)};
            setCorners(*m_quads[0], p);
            // Each later quad hangs from the previous quad's far edge, stretched back along an
            // older velocity; a zero velocity stops the chain.
            for (int i = 1; i < m_quad_num; ++i) {
                const clVector3 head0 = p[1], head3 = p[2];
                const clVector3& bf = m_beforforce[i - 1];
                if (bf.x == 0.0f && bf.y == 0.0f && bf.z == 0.0f) {
                    break;
                }
                const clVector3 mid = lin(head0, 0.5f, head3, 0.5f);
                const clVector3 t2 = lin(mid, 1.0f, bf, -c);
                p[0] = head0;
                p[3] = head3;
                p[1] = lin(t2, 1.0f, W, -1.0f);
                p[2] = lin(t2, 1.0f, W, 1.0f);
                setCorners(*m_quads[i], p);
            }
        }
    } else {
        // Points grow by 0.01 to 0.05 per call and move by minus the force over the length factor.
        m_effect_size += 0.01f + getRandomf(0.0f, 0.04f);
        m_force.y += 0.5f;
        v = lin(m_force, -1.0f, m_force, 0.0f);
        m_posture = lin(m_posture, 1.0f, v, 1.0f / m_length_comp);
        const float x = m_posture.x, y = m_posture.y, z = m_posture.z, e = m_effect_size;
        const clVector3 p[4] = {clVector3(x - e, y + e, z), clVector3(x - e, y - e, z), clVector3(x + e, y - e, z),
                                clVector3(x + e, y + e, z)};
        for (int i = 0; i < m_quad_num; ++i) setCorners(*m_quads[i], p);
    }
    if (m_quad_num > 0) {
        // Velocity history, newest first, read by the chain above on the next call.
        m_beforforce[2] = m_beforforce[1];
        m_beforforce[1] = m_beforforce[0];
        m_beforforce[0] = v;
    }
}

// Turns both long edges of each quad a quarter turn about z, then copies vertices 4 and 5 again
// from the turned 0 and 2.
void clCarSpark::calcMatrixLong(const float (&)[16])
{
    for (int i = 0; i < m_quad_num; ++i) {
        NNS_PRIM3D_PCT* d = m_quads[i]->m_primitive_data;
        turnEdge(d[0], d[3]);
        turnEdge(d[1], d[2]);
        d[4].Pos = d[0].Pos;
        d[5].Pos = d[2].Pos;
    }
    // Each later quad continues from the one before it; the front quad keeps
    // its own head edge, so all three show.
    for (int i = 1; i < m_quad_num; ++i) {
        const NNS_PRIM3D_PCT* prev = m_quads[i - 1]->m_primitive_data;
        NNS_PRIM3D_PCT* d = m_quads[i]->m_primitive_data;
        d[0].Pos = prev[1].Pos;
        d[4].Pos = prev[1].Pos;
        d[3].Pos = prev[2].Pos;
    }
}

void clCarSpark::draw()
{
    if (!clGraphics::isLive()) {
        return;
    }
    const NNS_MATRIX& cam = clGraphics::getInstance().getView().getCameraMatrix();
    for (int i = 0; i < m_quad_num; ++i) {
        // The camera matrix is set before each quad is drawn.
        nnChangePrimitive3DMatrix(&cam);
        NNS_PRIM3D_PCT v[6];
        for (int k = 0; k < 6; ++k) {
            v[k] = m_quads[i]->m_primitive_data[k];
            // Adds the car's position at draw time to a copy, so the stored corners stay relative
            // to the car.
            if (m_localCenter != nullptr) {
                v[k].Pos.x += m_localCenter->x;
                v[k].Pos.y += m_localCenter->y;
                v[k].Pos.z += m_localCenter->z;
            }
        }
        nnDrawPrimitive3D(NNE_PRIM_TRIANGLE_LIST, v, 6);
    }
}
