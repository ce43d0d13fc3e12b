#pragma once

#include <memory>

#include "kelmor/menu/menu_util.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "base/seqs.h"

class clCoin;
class clMenuContinueTime;
class clMenuWaitEntryCredit;
class clSpriteManager;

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
// The buttons newly pressed on menu input 0 this frame (clMenuInput::emButton
// bits): a button already held when the input was enabled is no press.
int newPresses();
void setViewLamp(bool hon);
// A screen's voice: its stream, and whether the screen made the stream
// objects it plays on.
struct stVoice {
    int id = -1;
    bool own_set = false;
};
// The voice at volume 0.8 on a free stream object of the menu core's set, or
// on a set of its own when there is none.
stVoice startVoice(const char* hfile);
// What a continue screen undoes when it goes: the view lamp, its draw
// callback, its voice; the menu core's music plays on.
void endScreen(clGraphics::clCallback* hscreen, const stVoice& hvoice);
// After a continue screen: the continue counted when hcontinued, then the
// race's resources freed (only its breakable objects after the ending's no).
void closeContinue(emSeqId hid, bool hcontinued);
// Takes the coins back from the continue price when a screen ends.
void resetCoins();
// The credit message: hidden, press start, or insert (more) coins.
void updateCreditMessage(clMenuWaitEntryCredit& hmsg, bool hdisp);

// What both continue screens are made of: the batch, the countdown, the
// background and message animations, the digits and the credit message,
// and the phases of an answer (running, the closing fade, answered).
class clScreen : public clGraphics::clCallback {
public:
    // False once the screen has answered.
    bool frame();

protected:
    // The screen fader cleared and the screen the draw callback.
    clScreen();
    ~clScreen() override;

    virtual void update_() = 0;
    virtual emSeqId answer_() const = 0;

    // A coin seen since the last frame; the continue granted under free play
    // (or hfree), or with enough credit (the start lamp then blinking).
    bool checkCredit_(bool hfree);
    // The credit message with the price still needed, in its continue form.
    void makeCreditMessage_();
    void makeBackground_();
    // The intro's end: the countdown starts with menu input 0, state 18 or 22.
    void startCountdown_();
    // The prompt closes into hstate: the inputs, the credit message and the
    // start lamp off.
    void closePrompt_(int hstate);
    // A state changed since hprev takes its row; the credit message and the
    // two animations follow.
    void updateAnimations_(int hprev);
    // Clear, black, the background, the message and the credit message.
    void drawBack_();
    // The closing fade and the debug text.
    void drawFront_();

    std::unique_ptr<clSpriteManager> m_spr_mng;
    clCountDownTimer m_timer{TIME_COUNT, 5};
    std::unique_ptr<clSpriteAnime> m_anim[2];
    std::unique_ptr<clMenuContinueTime> m_anim_time;
    std::unique_ptr<clMenuWaitEntryCredit> m_anim_cresit;
    bool _bDispCreditMessage = false;
    bool m_use_continue = false;
    bool m_choice_continue = false;
    int m_phase = 0;
    int m_state = 17;
    float m_fade = 0.0f;
    int m_cursor = 0;
    int m_in_coin_count = 0;
    stVoice m_voice;
};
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
