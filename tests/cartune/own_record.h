#pragma once

#include "kelmor/car/car_data.h"

// A record of its own with its own engine record and curve, like the working
// record a race car owns.
struct OwnRecord {
    explicit OwnRecord(const stCarStatus& from, int points = 7)
    {
        status = from;
        engine = *from.m_engine_status;
        engine.m_list = curve;
        engine.m_member = points;
        for (int i = 0; i < 7; ++i) {
            curve[i] = from.m_engine_status->m_list[i];
        }
        status.m_engine_status = &engine;
    }
    stCarStatus status;
    stEngine1 engine;
    stCurve curve[8] = {};
};

