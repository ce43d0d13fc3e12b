#pragma once

#include <vector>

#include "kelmor/effect/effect_object.h"

class clDrawPrimitive;

// A fixed pool of particles built once: idle ones are taken from the front
// of the idle queue and return to its back, so the oldest idle particle is
// reused first; live ones are kept in order of creation. Nothing allocates
// after construction.
class clEffectPool {
public:
    explicit clEffectPool(int hcapacity = 0);

    int capacity() const { return int(m_obj.size()); }
    int liveNum() const { return m_live_num; }
    int idleNum() const { return capacity() - m_live_num; }

    // The front idle particle, moved to the back of the live list and reset
    // for a new life (setup); null when none is idle.
    clEffectObject* take();
    // Steps every live particle; the dead go to the back of the idle queue.
    void update();
    // Ends at once every live particle that follows a point in [hbegin, hend).
    void releaseTarget(const clVector3* hbegin, const clVector3* hend);
    // Draws the live particles nearer to hcamera than the squared distance
    // hclip2, in list order, between the primitive's begin and end.
    void draw(clDrawPrimitive& hprimitive, const float (&hview)[16], const clVector3& hcamera, float hclip2);

    // The live particles, oldest first.
    template <class F>
    void forEachLive(F hf) const
    {
        for (int i = m_live_head; i >= 0; i = m_next[i]) hf(m_obj[i]);
    }
    // The index order of the idle queue, front first (for tests).
    std::vector<int> idleOrder() const;
    const clEffectObject& at(int hi) const { return m_obj[hi]; }

private:
    void unlink_(int hi);
    void pushIdle_(int hi);

    std::vector<clEffectObject> m_obj;
    std::vector<int> m_next;
    std::vector<int> m_prev;
    int m_live_head = -1;
    int m_live_tail = -1;
    int m_live_num = 0;
    std::vector<int> m_idle;  // ring
    int m_idle_head = 0;
};
