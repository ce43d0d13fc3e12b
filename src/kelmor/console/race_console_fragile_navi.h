#pragma once

#include <memory>

#include "carcore/mmath.h"
#include "kelmor/car/car_effects.h"
#include "kernel/draw_def.h"
#include "nn/nntypes.h"

class clDrawObject;
class clSpriteManager;

// Marks the stage's breakable objects: one model drawn at every place of
// the breakable-object manager's icon list, facing the camera and growing
// with its distance from the own car, each at its own animation frame.
class clRaceConsoleFragileNavi {
public:
    static const char* const ModelFile;
    static const char* const ModelFile_CN;

    explicit clRaceConsoleFragileNavi(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleFragileNavi();
    clRaceConsoleFragileNavi(const clRaceConsoleFragileNavi&) = delete;
    clRaceConsoleFragileNavi& operator=(const clRaceConsoleFragileNavi&) = delete;

    void setPlayerPosition(const clVector3& hpos) { m_player_pos = hpos; }
    // Points at the list of the breakable-object manager now alive.
    void update();
    void setIconList(const stFragileIconPositions* hlist) { m_fragile_pos = hlist; }
    void draw();

    // The posture and draw mode of one icon under a camera matrix.
    void iconPosture(const NNS_MATRIX& hcamera, const _stFragileIconPosition& hicon, bool hmirrored,
                     NNS_MATRIX* hposture, emDrawMode* hmode) const;
    bool isModelLoaded() const;

private:
    clVector3 m_player_pos;
    const stFragileIconPositions* m_fragile_pos = nullptr;
    std::unique_ptr<clDrawObject> m_model;
};
