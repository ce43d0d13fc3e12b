/*
 * Keeps one heap-allocated car display for each distinct player id, car id and colour, with a
 * reference count. get_ returns the matching display and raises its count, or adds a new one with
 * count 1. create_ adds an entry with count 0 only when none matches. release_ lowers the count
 * and deletes the entry at zero or below, and the destructor deletes whatever remains. create
 * makes the single instance once.
 */
#include "kelmor/car_disp_container.h"

#include <cassert>

#include "kelmor/car_disp.h"
#include "kernel/app_system.h"

namespace {

// Only the asserts call this, so it is unused when they compile out. It also passes when no app
// system exists.
[[maybe_unused]] bool onMainThread()
{
    return !clAppSystem::isLive() || clAppSystem::getInstance().isMainThread();
}

}  // namespace

void clCarDispContainer::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clCarDispContainer();
    }
}

clCarDispContainer::~clCarDispContainer()
{
    assert(onMainThread());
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
    assert(onMainThread());
    if (find_(hparam) == nullptr) {
        // Count 0 here: a later get_ raises it to 1, and a single release_ then deletes it.
        m_car_disp_object.push_back({hparam.m_player_id, hparam.m_car_id, hparam.m_color, new clCarDisp(hparam), 0});
    }
}

clCarDisp* clCarDispContainer::get_(const clCarObjectParam& hparam)
{
    assert(onMainThread());
    if (stCarDispObject* o = find_(hparam)) {
        ++o->m_ref_count;
        return o->m_car_disp;
    }
    m_car_disp_object.push_back({hparam.m_player_id, hparam.m_car_id, hparam.m_color, new clCarDisp(hparam), 1});
    return m_car_disp_object.back().m_car_disp;
}

void clCarDispContainer::release_(const clCarObjectParam& hparam)
{
    assert(onMainThread());
    for (auto it = m_car_disp_object.begin(); it != m_car_disp_object.end(); ++it) {
        if (it->m_player_id == hparam.m_player_id && it->m_car_id == hparam.m_car_id &&
            it->m_car_color == hparam.m_color) {
            // A release_ straight after create_ takes the count from 0 to -1, which still deletes
            // the entry. A parameter that matches nothing is ignored.
            if (--it->m_ref_count <= 0) {
                delete it->m_car_disp;
                m_car_disp_object.erase(it);
            }
            return;
        }
    }
}
