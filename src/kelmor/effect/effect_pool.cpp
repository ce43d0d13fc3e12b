/*
 * Keeps particles in fixed vectors indexed by slot. m_next and m_prev link the live list in
 * creation order. m_idle is a ring whose first capacity minus live entries from m_idle_head are
 * the idle slots. take moves a slot from the ring's front to the live tail, and update and
 * releaseTarget unlink ended slots and append them to the ring's back.
 */
#include "kelmor/effect/effect_pool.h"

#include "kernel/draw_primitive.h"

clEffectPool::clEffectPool(int hcapacity)
    : m_obj(size_t(hcapacity)), m_next(size_t(hcapacity), -1), m_prev(size_t(hcapacity), -1), m_idle(size_t(hcapacity))
{
    for (int i = 0; i < hcapacity; ++i) {
        m_idle[size_t(i)] = i;
    }
}

clEffectObject* clEffectPool::take()
{
    const int n = capacity();
    // A zero-capacity pool returns here, before the modulo by n.
    if (m_live_num >= n) {
        return nullptr;
    }
    const int i = m_idle[size_t(m_idle_head)];
    m_idle_head = (m_idle_head + 1) % n;
    m_prev[size_t(i)] = m_live_tail;
    m_next[size_t(i)] = -1;
    if (m_live_tail >= 0) {
        m_next[size_t(m_live_tail)] = i;
    } else {
        m_live_head = i;
    }
    m_live_tail = i;
    ++m_live_num;
    clEffectObject& o = m_obj[size_t(i)];
    o.setup();
    return &o;
}

void clEffectPool::unlink_(int hi)
{
    const int p = m_prev[size_t(hi)], n = m_next[size_t(hi)];
    if (p >= 0) {
        m_next[size_t(p)] = n;
    } else {
        m_live_head = n;
    }
    if (n >= 0) {
        m_prev[size_t(n)] = p;
    } else {
        m_live_tail = p;
    }
    --m_live_num;
}

void clEffectPool::pushIdle_(int hi)
{
    // The idle queue holds capacity - live entries from its head.
    const int n = capacity();
    // Must follow unlink_, whose decrement makes n - live - 1 the count of idle entries ahead of
    // this one. Example: capacity 4, head 2 and slots 0 and 1 live. Slot 0 dies, live becomes 1,
    // and at = (2 + 2) % 4 = 0, so the queue reads 2, 3, 0.
    const int at = (m_idle_head + (n - m_live_num - 1)) % n;
    m_idle[size_t(at)] = hi;
}

void clEffectPool::update()
{
    for (int i = m_live_head; i >= 0;) {
        // The next link is read first because unlinking a dead slot changes it.
        const int next = m_next[size_t(i)];
        if (!m_obj[size_t(i)].update()) {
            unlink_(i);
            pushIdle_(i);
        }
        i = next;
    }
}

void clEffectPool::releaseTarget(const clVector3* hbegin, const clVector3* hend)
{
    for (int i = m_live_head; i >= 0;) {
        const int next = m_next[size_t(i)];
        clEffectObject& o = m_obj[size_t(i)];
        if (o.m_pTargetTrans != nullptr && o.m_pTargetTrans >= hbegin && o.m_pTargetTrans < hend) {
            o.m_bUse = false;
            o.m_pTargetTrans = nullptr;
            unlink_(i);
            pushIdle_(i);
        }
        i = next;
    }
}

void clEffectPool::draw(clDrawPrimitive& hprimitive, const float (&hview)[16], const clVector3& hcamera, float hclip2)
{
    if (m_live_num == 0) {
        return;
    }
    hprimitive.begin();
    for (int i = m_live_head; i >= 0; i = m_next[size_t(i)]) {
        clEffectObject& o = m_obj[size_t(i)];
        clVector3 d = o.getWorldTrans();
        d.sub(&hcamera);
        // hclip2 is a squared radius, and the matrix is built only for particles that are drawn.
        if (d.calcLength2() >= hclip2) {
            continue;
        }
        o.calcMatrix(hview);
        o.draw(hprimitive);
    }
    hprimitive.end();
}

std::vector<int> clEffectPool::idleOrder() const
{
    std::vector<int> r;
    const int n = capacity();
    for (int k = 0; k < n - m_live_num; ++k) {
        r.push_back(m_idle[size_t((m_idle_head + k) % n)]);
    }
    return r;
}
