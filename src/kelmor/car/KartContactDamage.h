#pragma once

#include "carcore/mmath.h"

// Accumulated car-to-car push of one physics car, kept within m_limit.
class clKartContactDamage {
public:
    clKartContactDamage() : m_limit(3.0f), m_resist(0.95f) { m_move.zero(); }

    void init() { m_move.zero(); }
    void add(const clVector3* hv)
    {
        m_move.add(hv);
        float len = m_move.length();
        if (len > m_limit) {
            m_move *= m_limit / len;
        }
    }

    clVector3 m_move;
    float m_limit;
    float m_resist;
};
