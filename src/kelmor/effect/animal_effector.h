#pragma once

#include <vector>

#include "base/game_def-kelmor.h"

class clDrawObject;

// The herd that runs beside the ice stage's course: its animals raise snow
// dust every frame and tell the race sound where they are. Nothing happens
// on any other stage.
class clAnimalEffector {
public:
    static constexpr int AREA_NUM = 11;
    static constexpr int NODE_NUM = 55;

    clAnimalEffector() {}
    ~clAnimalEffector() {}
    clAnimalEffector(const clAnimalEffector&) = delete;
    clAnimalEffector& operator=(const clAnimalEffector&) = delete;

    // The first ice stage model counts; the model stays the stage's.
    void setup(nsKelmorGameDef::emStageId hstage, clDrawObject* hmodel);
    void Create();
    bool isUse() const { return m_use_flag; }
    // Areas whose five nodes the model carries; the others stay silent.
    bool isAreaLive(int harea) const { return m_area_live[harea]; }

private:
    clDrawObject* m_object = nullptr;
    bool m_use_flag = false;
    bool m_cache = false;
    std::vector<int> m_vecMufflerIndex;  // five a live area, in area order
    bool m_area_live[AREA_NUM] = {};
};
