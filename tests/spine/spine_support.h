#pragma once

#include <functional>

#include "kernel/error_disp.h"

namespace spinetest {

// Stands in for the error display: counts the frame loop's calls and lets a
// test act from inside a frame (where the real one calls the error stop).
class CountingErrorDisp : public clErrorDisp {
public:
    static CountingErrorDisp* install()
    {
        CountingErrorDisp* d = new CountingErrorDisp();
        clErrorDisp::sm_instance = d;
        return d;
    }
    void draw_() override
    {
        ++m_draws;
        if (m_on_draw) {
            m_on_draw(m_draws);
        }
    }
    void update_() override { ++m_updates; }

    int m_draws = 0;
    int m_updates = 0;
    std::function<void(int)> m_on_draw;
};

}  // namespace spinetest
