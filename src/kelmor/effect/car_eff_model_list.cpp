/*
 * Keeps one shared instance that loads each draw object or primitive the first time its file name
 * is asked for and returns the same pointer for every later request of that name. The instance
 * owns all of them and deletes them when it is destroyed.
 */
#include "kelmor/effect/car_eff_model_list.h"

#include "kernel/draw_object.h"
#include "kernel/draw_primitive.h"

void clCarEffModelList::create()
{
    // A second call keeps the existing instance and the models it has already loaded.
    if (sm_instance == nullptr) {
        sm_instance = new clCarEffModelList();
    }
}

clCarEffModelList::~clCarEffModelList()
{
    for (auto& e : m_draw_object_list) {
        delete e.second;
    }
    m_draw_object_list.clear();
    for (auto& e : m_draw_primitive_list) {
        delete e.second;
    }
    m_draw_primitive_list.clear();
}

clDrawObject* clCarEffModelList::createObject(const char* hname)
{
    auto it = m_draw_object_list.find(hname);
    if (it != m_draw_object_list.end()) {
        return it->second;
    }
    // A file that fails to load is listed all the same, so it is tried once.
    clDrawObject* o = new clDrawObject(hname, nullptr, nullptr);
    m_draw_object_list.emplace(hname, o);
    return o;
}

clDrawPrimitive* clCarEffModelList::createPrimitive(const char* hname)
{
    auto it = m_draw_primitive_list.find(hname);
    if (it != m_draw_primitive_list.end()) {
        return it->second;
    }
    clDrawPrimitive* p = new clDrawPrimitive(hname);
    m_draw_primitive_list.emplace(hname, p);
    return p;
}
