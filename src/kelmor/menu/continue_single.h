#pragma once

#include <memory>

#include "kelmor/menu/menu_util.h"
#include "kernel/fiber.h"
#include "service/seqs.h"

// What the continue screens share: the countdown and the message
// animation's rows by screen state.
namespace nsContinue {
const int TIME_COUNT = 20;
const int COIN_PACKET_COUNT = 10;
const int ANIM_ROWS = 28;
extern const stAnimData ANIM_DATA[ANIM_ROWS];
}  // namespace nsContinue

// The single player's continue: 20 seconds to press start (or to pay first).
class clContinueSingle : public clFiber {
public:
    class clPimpl;
    clContinueSingle();
    ~clContinueSingle() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// SEQ_ID_CONTINUE_SINGLE_GAME_YES or SEQ_ID_CONTINUE_NO, or an id another
// part asked for first. Frees the race's resources before it returns.
emSeqId SeqContinue();
