#pragma once

#include "base/game_def-kelmor.h"

class clRaceEvent;
struct sParallelLight;
struct stVector3;

// Puts the graphics library's two parallel lights for a race scene from the
// stage's default lights, and a second arrangement tied to the camera's
// direction for the breakable objects. Main thread, drawing only.
class clRaceLight {
public:
    explicit clRaceLight(nsKelmorGameDef::emStageId hstage_id) : m_stage_id(hstage_id) {}

    void putLight();
    // Type 0 programs light 0 from the first default light; any other type
    // programs light clamp(type, 0, 1) from the second.
    void setParallelLight(int type);
    // hv: the camera's view direction (the negated third row of its matrix).
    void putFragileLight(const stVector3& hv);
    void update() {}
    void setupFragileLight(const stVector3&) {}

    nsKelmorGameDef::emStageId m_stage_id;

private:
    static const clRaceEvent* raceEvent_();
};
