#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// One player or two on this cabinet, and for one player the seat.
class clPlayersSelect : public clFiber {
public:
    class clPimpl;
    clPlayersSelect();
    ~clPlayersSelect() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

emSeqId SeqPlayersSelect();
void LoadSpritePlayersSelect();
void FreeSpritePlayersSelect();
