#include "kelmor/car/car_disp_container.h"

#include <cstdio>

#include "kelmor/car/car_disp.h"
#include "kernel/app_system.h"

namespace {

// Displays hold GL models: a call off the main thread is refused.
bool onMainThread(const char* hwhat)
{
    if (clAppSystem::onMainThread()) {
        return true;
    }
    std::fprintf(stderr, "car displays: %s is refused off the main thread\n", hwhat);
    return false;
}

}  // namespace

void clCarDispContainer::create()
{
    if (sm_instance == nullptr && onMainThread("creating the container")) {
        sm_instance = new clCarDispContainer();
    }
}

clCarDispContainer::~clCarDispContainer()
{
    // Said, not refused: each model hands its GL release to the main thread.
    onMainThread("destroying the container");
    for (clCarDisp* d : m_refused) {
        delete d;
    }
    while (!m_car_disp_object.empty()) {
        delete m_car_disp_object.back().m_car_disp;
        m_car_disp_object.pop_back();
    }
}

clCarDispContainer::stCarDispObject* clCarDispContainer::find_(const clCarObjectParam& hparam)
{
    for (stCarDispObject& o : m_car_disp_object) {
        if (o.m_player_id == hparam.m_player_id && o.m_car_id == hparam.m_car_id &&
            o.m_car_color == hparam.m_color) {
            return &o;
        }
    }
    return nullptr;
}

void clCarDispContainer::create_(const clCarObjectParam& hparam)
{
    if (onMainThread("preparing a display") && find_(hparam) == nullptr) {
        m_car_disp_object.push_back({hparam.m_player_id, hparam.m_car_id, hparam.m_color, new clCarDisp(hparam), 0});
    }
}

clCarDisp* clCarDispContainer::get_(const clCarObjectParam& hparam)
{
    if (!onMainThread("taking a display")) {
        // The caller needs a display; one of its own, never shared and with
        // models that refuse to load here, kept until the container ends.
        m_refused.push_back(new clCarDisp(hparam));
        return m_refused.back();
    }
    if (stCarDispObject* o = find_(hparam)) {
        ++o->m_ref_count;
        return o->m_car_disp;
    }
    m_car_disp_object.push_back({hparam.m_player_id, hparam.m_car_id, hparam.m_color, new clCarDisp(hparam), 1});
    return m_car_disp_object.back().m_car_disp;
}

void clCarDispContainer::release_(const clCarObjectParam& hparam)
{
    if (!onMainThread("releasing a display")) {
        return;
    }
    for (auto it = m_car_disp_object.begin(); it != m_car_disp_object.end(); ++it) {
        if (it->m_player_id == hparam.m_player_id && it->m_car_id == hparam.m_car_id &&
            it->m_car_color == hparam.m_color) {
            if (--it->m_ref_count <= 0) {
                delete it->m_car_disp;
                m_car_disp_object.erase(it);
            }
            return;
        }
    }
}
