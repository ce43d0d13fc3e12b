#pragma once

#include <map>

#include "base/singleton.h"

class clDrawObject;
class clDrawPrimitive;

namespace nsFglEffName {

// The kinds of break effect, one bit each, so a breakable object's
// configuration can ask for several at once.
enum _emFglEffType {
    FGLEFF_TYPE_NONE = 0,
    FGLEFF_TYPE_HITMARK = 1,
    FGLEFF_TYPE_SMOKE = 2,
    FGLEFF_TYPE_GLASS = 4,
    FGLEFF_TYPE_EXPLOSION = 8,
    FGLEFF_TYPE_FIRE = 16,
    FGLEFF_TYPE_SPARK_R = 32,
    FGLEFF_TYPE_SPARK_S = 64,
    FGLEFF_TYPE_STEAM = 128,
    FGLEFF_TYPE_SNOW = 256,
    FGLEFF_TYPE_SPRAY = 512,
    FGLEFF_TYPE_WATER = 1024,
    FGLEFF_TYPE_ICE = 2048,
};
typedef _emFglEffType emFglEffType;
const int FGLEFF_TYPE_NUM = 12;

// The animated models of the break effects.
enum _emObjectName {
    OBJ_NAME_EXPLOSION = 0,
    OBJ_NAME_SMOKE,
    OBJ_NAME_SNOW,
    OBJ_NAME_ICE,
    OBJ_NAME_TERMINATE,
};
typedef _emObjectName emObjectName;

// The billboards of the break effects; three are loaded for no effect.
enum _emPrimitiveName {
    PRIM_NAME_FIRE = 0,
    PRIM_NAME_SMOKE_BLACK,
    PRIM_NAME_SMOKE_GRAY,
    PRIM_NAME_EXOLOSION_FIRE,
    PRIM_NAME_EXPLOSION_FLASH,
    PRIM_NAME_SMOKE_RED,
    PRIM_NAME_TERMINATE,
};
typedef _emPrimitiveName emPrimitiveName;

}  // namespace nsFglEffName

// The break effects' models and billboards, loaded once (on the main thread)
// and kept while the effect manager lives. The effects look them up each
// time they draw and keep no pointer.
class clFglEffModelList : public teSingleton<clFglEffModelList> {
public:
    static void create();

    clFglEffModelList();
    ~clFglEffModelList() override;

    clDrawObject& getDrawObject(nsFglEffName::emObjectName hname);
    clDrawPrimitive& getDrawPrimitive(nsFglEffName::emPrimitiveName hname);

private:
    std::map<nsFglEffName::emObjectName, clDrawObject*> m_draw_object_list;
    std::map<nsFglEffName::emPrimitiveName, clDrawPrimitive*> m_draw_primitive_list;
};
