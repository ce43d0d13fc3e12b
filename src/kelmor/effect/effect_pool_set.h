#pragma once

#include <vector>

#include "kelmor/effect/effect_pool.h"

class clDrawPrimitive;

// Pools of particles, each drawn with one primitive of the car effect model
// list: what the tyre smoke and the debris share.
class clEffectPoolSet {
public:
    // One pool a file (under hdir), of the given capacity.
    clEffectPoolSet(const char* hdir, const char* const* hfiles, const int* hcapacity, int hnum);

    void update();
    // Draws every live particle nearer than 2000 units to the current camera.
    void draw();
    // Particles that follow a point in [hbegin, hend) end now: their owner goes.
    void releaseTarget(const clVector3* hbegin, const clVector3* hend);

    const clEffectPool& pool(int hi) const { return m_pool[size_t(hi)]; }
    int poolNum() const { return int(m_pool.size()); }
    // Test seam: every idle particle of every pool made live, at rest and
    // never fading, so that the pools stay full.
    void fillForTest();

protected:
    clEffectPool& pool_(int hi) { return m_pool[size_t(hi)]; }

private:
    std::vector<clDrawPrimitive*> m_vecPrimitive;
    std::vector<clEffectPool> m_pool;
};

// The side vector of a tyre: the horizontal part of the car's X axis,
// negated for the right tyres (1, 3), normalised; zero when it has no length.
clVector3 EffectTireSide(const clMatrix& hposture, int hid);
// The current view's camera matrix and camera position.
void EffectCurrentCamera(float (&hview)[16], clVector3* hcamera);
