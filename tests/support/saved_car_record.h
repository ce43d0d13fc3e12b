#pragma once

#include <algorithm>
#include <vector>

#include "kelmor/car/car_data.h"

namespace testsupport {

// Every car actor reads the car scripts into the program-wide records; the
// other tests of this program expect the compiled-in values back.
class SavedCarRecord {
public:
    explicit SavedCarRecord(stCarStatus& hrec)
        : m_rec(hrec), m_saved(hrec), m_engine(*hrec.m_engine_status),
          m_curve(hrec.m_engine_status->m_list, hrec.m_engine_status->m_list + hrec.m_engine_status->m_member)
    {
    }
    ~SavedCarRecord()
    {
        stEngine1* engine = m_rec.m_engine_status;
        m_rec = m_saved;
        m_rec.m_engine_status = engine;
        stCurve* list = engine->m_list;
        *engine = m_engine;
        engine->m_list = list;
        std::copy(m_curve.begin(), m_curve.end(), list);
    }

private:
    stCarStatus& m_rec;
    stCarStatus m_saved;
    stEngine1 m_engine;
    std::vector<stCurve> m_curve;
};

}  // namespace testsupport
