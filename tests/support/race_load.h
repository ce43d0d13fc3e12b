#pragma once

#include "kernel/input_interface.h"
#include "base/seqs.h"

// What a played race finds loaded: the tips screen runs before it as the
// flow runs it (stage models, the region's sprites, the player cars'
// displays, the breakable objects, the ground bumps) on a cabinet without a
// motion seat, the start switch down as soon as the screen listens; the race
// uses what it loaded.
// Dropping it frees that as the continue screen does, and the effect
// manager when the loading made it. Single and time-attack races only: a
// versus screen waits for its pages and the linked cabinets.
namespace testsupport {

class RaceLoad {
public:
    RaceLoad();
    ~RaceLoad();
    RaceLoad(const RaceLoad&) = delete;
    RaceLoad& operator=(const RaceLoad&) = delete;

    // What the tips screen returned.
    emSeqId id() const { return m_id; }

private:
    emSeqId m_id = SEQ_ID_NOTHING;
    bool m_made_effects = false;
};

}  // namespace testsupport
