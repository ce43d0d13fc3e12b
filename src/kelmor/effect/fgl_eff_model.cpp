/*
 * Loads every animated model and billboard the break effects use, one per enum value below the
 * TERMINATE entry, into two maps keyed by name. The maps own the objects, and the destructor frees
 * them. create makes the singleton once, and the getters look entries up by name.
 */
#include "kelmor/effect/fgl_eff_model.h"

#include "kernel/draw_object.h"
#include "kernel/draw_primitive.h"

using namespace nsFglEffName;

namespace {

// Indexed by emObjectName, so the order must match that enum.
const char* const OBJECT_FILE_NAME[OBJ_NAME_TERMINATE] = {
    "data-kelmor/effect/ef_exp01.lno",
    "data-kelmor/effect/ef_smoke01.lno",
    "data-kelmor/effect/fgl_snow/ef_snow_smoke01.lno",
    "data-kelmor/effect/fgl_ice/ef_ice_smoke01.lno",
};

// Indexed by emPrimitiveName, so the order must match that enum.
const char* const PRIMITIVE_FILE_NAME[PRIM_NAME_TERMINATE] = {
    "data-kelmor/effect/ef_exp_fire210.lno",  "data-kelmor/effect/ef_smk_black.lno",
    "data-kelmor/effect/ef_smk_gray.lno",     "data-kelmor/effect/ef_exp_fire200.lno",
    "data-kelmor/effect/ef_exp_flare300.lno", "data-kelmor/effect/ef_smk_red.lno",
};

}  // namespace

void clFglEffModelList::create()
{
    // Calling create again keeps the existing instance.
    if (sm_instance == nullptr) {
        sm_instance = new clFglEffModelList();
    }
}

clFglEffModelList::clFglEffModelList()
{
    // A file that fails to load is listed all the same (its loader says so):
    // the effects then draw nothing for it.
    for (int i = 0; i < OBJ_NAME_TERMINATE; ++i) {
        m_draw_object_list[emObjectName(i)] = new clDrawObject(OBJECT_FILE_NAME[i], nullptr, nullptr);
    }
    for (int i = 0; i < PRIM_NAME_TERMINATE; ++i) {
        m_draw_primitive_list[emPrimitiveName(i)] = new clDrawPrimitive(PRIMITIVE_FILE_NAME[i]);
    }
}

clFglEffModelList::~clFglEffModelList()
{
    // Each map entry owns its object.
    for (auto& e : m_draw_object_list) delete e.second;
    m_draw_object_list.clear();
    for (auto& e : m_draw_primitive_list) delete e.second;
    m_draw_primitive_list.clear();
}

// map::at throws std::out_of_range for a name with no entry, such as OBJ_NAME_TERMINATE.
clDrawObject& clFglEffModelList::getDrawObject(emObjectName hname) { return *m_draw_object_list.at(hname); }

clDrawPrimitive& clFglEffModelList::getDrawPrimitive(emPrimitiveName hname)
{
    return *m_draw_primitive_list.at(hname);
}
