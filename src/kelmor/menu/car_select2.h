#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

class cCarSelect_;

// The car select: six cars on the select map, the camera going from car to
// car with the cursor; the chosen car rocks on its springs.
class clCarSelect2 : public clFiber {
public:
    clCarSelect2();
    ~clCarSelect2() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<cCarSelect_> m_body;
};

// The bench's seam: the screen's body outside its fiber, deciding on the car
// at hslot with the camera standing there and no voices; frame() is one
// frame of it (updated, its sprites entered) without the GL of the draw.
class clCarSelect2Bench {
public:
    explicit clCarSelect2Bench(int hslot);
    ~clCarSelect2Bench();
    void frame();

private:
    std::unique_ptr<cCarSelect_> m_body;
};

emSeqId SeqCarSelect2();
void LoadSpriteCarSelect2();
void FreeSpriteCarSelect2();
// The wheel's torque ratio for a car: heavier trucks steer lighter.
float CarSelectTorqueRatio(int hcar_id);
