#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The stage select: one of four stages, mirrored while VIEW is held at the
// decision; linked cabinets vote and the lowest machine id draws.
class clStageSelect : public clFiber {
public:
    class clPimpl;
    clStageSelect();
    ~clStageSelect() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

emSeqId SeqStageSelect();
void LoadSpriteStageSelect();
void FreeSpriteStageSelect();
// The lap image of a stage's lap count.
int StageSelectLapImage(int hlaps);
