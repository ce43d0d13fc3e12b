#pragma once

#include <memory>

#include "kelmor/menu/menu_util.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "service/seqs.h"

class clCoin;
class clMenuWaitEntryCredit;

// What the continue screens share: the countdown and the message
// animation's rows by screen state.
namespace nsContinue {
const int TIME_COUNT = 20;
const int COIN_PACKET_COUNT = 10;
const int ANIM_ROWS = 28;
extern const stAnimData ANIM_DATA[ANIM_ROWS];

// The coin mechanism, or null without one.
clCoin* coin();
bool isFreePlay();
void setMenuInputs(bool hon);
void setViewLamp(bool hon);
// The screen's voice, on a stream object of its own, at volume 0.8.
void startVoice(const char* hfile);
// What a continue screen undoes when it goes: the view lamp, its draw
// callback, its streams.
void endScreen(clGraphics::clCallback* hscreen);
// After a continue screen: the continue counted when hcontinued, then the
// race's resources freed (only its breakable objects after the ending's no).
void closeContinue(emSeqId hid, bool hcontinued);
// Takes the coins back from the continue price when a screen ends.
void resetCoins();
// The credit message: hidden, press start, or insert (more) coins.
void updateCreditMessage(clMenuWaitEntryCredit& hmsg, bool hdisp);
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
