#pragma once

#include "kernel/singleton.h"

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

}  // namespace nsFglEffName

// The break effects' models, loaded once while the effect manager lives.
// They come with the breakable objects; until then the list holds none.
class clFglEffModelList : public teSingleton<clFglEffModelList> {
public:
    static void create()
    {
        if (sm_instance == nullptr) {
            sm_instance = new clFglEffModelList();
        }
    }
};
