#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The versus continue: the cabinets of a match room decide within one shared
// countdown whether to play on, and those that do meet again for a rematch.
class clContinueVersus : public clFiber {
public:
    class clPimpl;
    clContinueVersus();
    ~clContinueVersus() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// SEQ_ID_CONTINUE_VERSUS_GAME_YES (a rematch), _ENTER_SINGLE_GAME (this
// cabinet plays on alone) or SEQ_ID_CONTINUE_NO, or an id another part asked
// for first. Frees the race's resources before it returns.
emSeqId SeqVersusContinue();
