/*
 * Runs the single-player continue prompt and holds the nsContinue helpers around it. clScreen owns
 * a sprite manager, the background and prompt animations, a countdown display, the credit message
 * and a voice; its frame() runs update_() in phase 0, fades to black over 30 frames in phase 1,
 * then in phase 2 asks for answer_() and resets the coin state. clContinueSingle's body moves
 * through states 17 to 24, which also index ANIM_DATA: an opening, the countdown, a start press
 * that spends credit, and the yes and no endings. SeqContinue clears the mirror modes, runs the
 * screen and closes the race according to the answer.
 */
#include "kelmor/menu/continue_single.h"

#include <algorithm>

#include "kelmor/device/coin.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/menu_continue_time.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_wait_entry_credit.h"
#include "kelmor/race/game_io.h"
#include "kernel/debug_font.h"
#include "kernel/error_disp.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "service/menu_input.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

using namespace nsMenuSeq;
using namespace nsContinue;

// Prompt rows as {mode, start, size}, indexed by m_state; updateAnimations_ restarts the row
// whenever the state changes.
const stAnimData nsContinue::ANIM_DATA[ANIM_ROWS] = {
    {ANM_FEND, 1, 39},    {ANM_FLOOP, 41, 58},  {ANM_FEND, 100, 50},  {ANM_FEND, 201, 39},  {ANM_FLOOP, 241, 59},
    {ANM_FEND, 301, 49},  {ANM_FEND, 371, 19},  {ANM_FEND, 391, 18},  {ANM_STOP, 150, 1},   {ANM_STOP, 792, 1},
    {ANM_STOP, 431, 29},  {ANM_STOP, 792, 1},   {ANM_STOP, 350, 1},   {ANM_STOP, 431, 29},  {ANM_FEND, 411, 19},
    {ANM_FLOOP, 431, 29}, {ANM_FEND, 461, 19},  {ANM_FEND, 481, 39},  {ANM_FLOOP, 521, 59}, {ANM_FEND, 595, 25},
    {ANM_FEND, 621, 49},  {ANM_FEND, 671, 39},  {ANM_FLOOP, 711, 59}, {ANM_FEND, 771, 22},  {ANM_FEND, 795, 49},
    {ANM_FEND, 845, 9},   {ANM_FLOOP, 855, 9},  {ANM_FEND, 865, 19},
};

namespace nsContinue {

clCoin* coin() { return clCoin::isLive() ? &clCoin::getInstance() : nullptr; }

// A coin data type of 3 is treated as free play; no coin device means not free.
bool isFreePlay()
{
    const clCoin* c = coin();
    return c != nullptr && c->getDataType() == 3;
}

void setMenuInputs(bool hon)
{
    for (unsigned i = 0; i < 2; ++i) {
        if (clMenuInput* in = menuInput(i)) {
            in->setEnable(hon);
        }
    }
}

void setViewLamp(bool hon)
{
    if (clJVS::isLive()) {
        hon ? clJVS::setGOut(GOUT0_BIT_VIEW_LAMP) : clJVS::clearGOut(GOUT0_BIT_VIEW_LAMP);
    }
}

// A one-object stream set is made only when the play list is empty, recorded in own_set so
// endScreen destroys only what was made here; a failed load leaves id negative and nothing plays.
stVoice startVoice(const char* hfile)
{
    stVoice v;
    if (!clSoundManager::isLive()) {
        return v;
    }
    clStreamManager& st = clSoundManager::getInstance().getStreamManager();
    if (st.plylist.empty()) {
        st.createStreamObj(1);
        v.own_set = true;
    }
    v.id = st.load(hfile, false);
    if (v.id >= 0) {
        st.setVolume(v.id, 0.8);
        st.play(v.id);
    }
    return v;
}

int newPresses()
{
    const clMenuInput* in = menuInput(0);
    return in != nullptr ? in->getButton() : clMenuInput::NOP;
}

// The voice is stopped only when it loaded, and the callback is cleared only if it still belongs
// to this screen.
void endScreen(clGraphics::clCallback* hscreen, const stVoice& hvoice)
{
    setViewLamp(false);
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == hscreen) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    if (clSoundManager::isLive()) {
        clStreamManager& st = clSoundManager::getInstance().getStreamManager();
        if (hvoice.id >= 0) {
            st.stop(hvoice.id);
            st.destroy(hvoice.id);
        }
        if (hvoice.own_set) {
            st.destroyStreamObj();
        }
    }
}

// A "no" while the game is ending uses fragileDestroy; every other answer uses racedestroy.
void closeContinue(emSeqId hid, bool hcontinued)
{
    clGameIo* io = clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
    if (io != nullptr && hcontinued) {
        io->incContinueCount();
    }
    if (io != nullptr && io->isEnding() && hid == SEQ_ID_CONTINUE_NO) {
        fragileDestroy();
    } else {
        racedestroy();
    }
}

void resetCoins()
{
    if (clCoin* c = coin()) {
        c->setCostType(0);
        c->creditFlash();
        c->setDispFlag(false, false);
        c->setStartLed(false);
    }
}

// Enough credit or free play shows press start; once the message is in INS_MORE_COIN it stays
// there, otherwise any credit or remainder picks INS_MORE_COIN and none picks INS_COIN, e.g. 1
// credit of 2 needed gives INS_MORE_COIN.
void updateCreditMessage(clMenuWaitEntryCredit& hmsg, bool hdisp)
{
    clCoin* c = coin();
    if (c == nullptr) {
        return;
    }
    hmsg.setNeedCredit(c->getNeedCredit());
    if (!hdisp) {
        hmsg.setState(clMenuWaitEntryCredit::ST_NONE);
    } else if (isFreePlay() || c->getCredit() >= c->getNeedCredit()) {
        hmsg.setState(clMenuWaitEntryCredit::ST_PRESS_START);
    } else if (hmsg.getState() != clMenuWaitEntryCredit::ST_INS_MORE_COIN) {
        hmsg.setState(c->getCredit() != 0 || c->getRemain() != 0 ? clMenuWaitEntryCredit::ST_INS_MORE_COIN
                                                              : clMenuWaitEntryCredit::ST_INS_COIN);
    }
}

clScreen::clScreen() : m_spr_mng(std::make_unique<clSpriteManager>(100))
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(1, 1, 0, true);
        clGraphics::getInstance().setCallback(this);
    }
}

clScreen::~clScreen()
{
    endScreen(this, m_voice);
    for (auto& a : m_anim) {
        a->freeSprite();
    }
}

// The return says whether coins changed this frame; m_use_continue is only ever set here, never
// cleared.
bool clScreen::checkCredit_(bool hfree)
{
    clCoin* c = coin();
    const bool coin_in = c != nullptr && c->isCoinChange();
    if (hfree || isFreePlay()) {
        m_use_continue = true;
    } else if (freeStartWithoutBoard() || (boardFound() && c != nullptr && c->isEnoughCredit())) {
        m_use_continue = true;
        if (c != nullptr) {
            c->setStartLed(true);
        }
    }
    return coin_in;
}

void clScreen::makeCreditMessage_()
{
    // The needed credit is clamped at 0, and 0 is used with no coin device.
    m_anim_cresit = std::make_unique<clMenuWaitEntryCredit>(std::max(coin() != nullptr ? coin()->getNeedCredit() : 0, 0),
                                                             m_spr_mng.get(), true);
}

void clScreen::makeBackground_()
{
    m_anim[0] = std::make_unique<clSpriteAnime>(m_spr_mng.get());
    m_anim[0]->setAnime(nsSpriteId::ANIME_ID_SEL_CONTINUE_BG_CUS, ANM_FLOOP, 1, 1, 10000);
    m_anim[0]->loadSprite();
    m_anim_time = std::make_unique<clMenuContinueTime>(m_timer.time(), m_spr_mng.get());
    m_anim_time->setState(clMenuContinueTime::ST_IN);
}

void clScreen::startCountdown_()
{
    m_timer.start();
    if (clMenuInput* in = menuInput(0)) {
        in->setEnable(true);
    }
    // Called only from 17, which counts down in 18, and 21, which counts down in 22.
    m_state = m_state == 17 ? 18 : 22;
}

void clScreen::closePrompt_(int hstate)
{
    setMenuInputs(false);
    _bDispCreditMessage = false;
    if (clCoin* c = coin()) {
        c->setStartLed(false);
    }
    m_state = hstate;
}

void clScreen::updateAnimations_(int hprev)
{
    // Only a change of state restarts the row, so looping rows run on undisturbed.
    if (m_state != hprev) {
        m_anim[1]->setAnimeParam(ANIM_DATA[m_state].anm, ANIM_DATA[m_state].start, ANIM_DATA[m_state].size, 10000);
    }
    updateCreditMessage(*m_anim_cresit, _bDispCreditMessage);
    m_anim[0]->update();
    m_anim[1]->update();
}

bool clScreen::frame()
{
    if (m_phase == 0) {
        update_();
    } else if (m_phase == 1) {
        // 1/30 per frame reaches 1.0 after 30 frames, then the answer is requested on the next
        // frame.
        m_fade += 1.0f / 30.0f;
        if (m_fade >= 1.0f) {
            m_fade = 1.0f;
            m_phase = 2;
        }
    } else {
        requestSeq(answer_());
        resetCoins();
        return false;
    }
    return true;
}

void clScreen::drawBack_()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fillScreen(0.0f, 0.0f, 0.0f, 1.0f);
    m_spr_mng->begin();
    m_anim[0]->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_anim[1]->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    if (_bDispCreditMessage) {
        m_anim_cresit->draw();
    }
    m_spr_mng->end();
    m_spr_mng->draw();
}

void clScreen::drawFront_()
{
    // The fade overlay is drawn last so it covers everything else.
    if (m_phase >= 1) {
        fillScreen(0.0f, 0.0f, 0.0f, m_fade);
    }
    DebugString(3, 3, "CONTINUE (%d:%d, %d, %d)", m_phase, m_state, m_cursor, m_timer.time());
}

}  // namespace nsContinue

namespace {

const char* const CONTINUE_VOICE = "data-global/sound/voice/klrv_244.adx";

}  // namespace

class clContinueSingle::clPimpl : public clScreen {
public:
    clPimpl();

private:
    void update_() override;
    emSeqId answer_() const override
    {
        return m_choice_continue ? SEQ_ID_CONTINUE_SINGLE_GAME_YES : SEQ_ID_CONTINUE_NO;
    }
    void checkCredit_();
    // A view press takes the time to the end of the second before.
    void speedUp_(bool hview);
    void draw() override;
};

clContinueSingle::clPimpl::clPimpl()
{
    if (clCoin* c = coin()) {
        // Two players set cost type 3, one player 2.
        const bool two = clGameIo::isLive() && clGameIo::getInstance().getPlayMember() == 2;
        c->setCostType(two ? 3 : 2);
        c->creditFlash();
        c->setDispFlag(false, true);
        c->setStartLed(isFreePlay());
    }
    setViewLamp(true);
    checkCredit_();
    makeCreditMessage_();
    _bDispCreditMessage = true;
    // A player who can already continue skips to state 21 with the cursor on 1.
    if (m_use_continue) {
        m_state = 21;
        m_cursor = 1;
    }
    m_anim[1] = std::make_unique<clSpriteAnime>(m_spr_mng.get());
    m_anim[1]->setAnime(nsSpriteId::ANIME_ID_SEL_CONTINUE_CUS, ANIM_DATA[m_state].anm, ANIM_DATA[m_state].start,
                        ANIM_DATA[m_state].size, 10000);
    m_anim[1]->setImageReplace(nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_A, nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_B);
    m_anim[1]->setImageReplace(842, 1);
    m_anim[1]->setImageReplace(nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_C, 1);
    m_anim[1]->setPosition(0.0f, 20.0f);
    m_anim[1]->loadSprite();
    makeBackground_();
    m_anim_time->setPosition(0.0f, 50.0f);
    // Inputs stay off until the opening row ends and startCountdown_ enables them.
    setMenuInputs(false);
    m_voice = startVoice(CONTINUE_VOICE);
}

void clContinueSingle::clPimpl::checkCredit_()
{
    if (clScreen::checkCredit_(false)) {
        ++m_in_coin_count;
    }
}

void clContinueSingle::clPimpl::speedUp_(bool hview)
{
    // Only at 17 or below: e.g. at 12 the timer is set to 11.999, ending the current second at
    // once.
    if (hview && m_timer.time() <= 17) {
        m_timer.setFloat(float(m_timer.time() - 1) + 0.999f);
    }
}

void clContinueSingle::clPimpl::update_()
{
    const int presses = newPresses();
    const bool view = (presses & clMenuInput::VIEW_CHANGE) != 0;
    // Each coin counted by checkCredit_ resets the timer to TIME_COUNT, one reset per frame until
    // the count is used up.
    if (m_in_coin_count != 0) {
        --m_in_coin_count;
        m_timer.reset(TIME_COUNT);
    }
    m_timer.update();
    m_anim_cresit->update();
    const int prev = m_state;
    // Read before the switch, so a state entered this frame does not see its new row as ended.
    const bool at_end = m_anim[1]->isBound();
    switch (m_state) {
    case 17:
    case 21:
        if (at_end) {
            startCountdown_();
        }
        break;
    case 18:
        checkCredit_();
        speedUp_(view);
        m_anim_time->setTime(m_timer.time());
        // Becoming able to pay during the countdown goes to 19 and then to 22; running out goes to
        // 20, a "no".
        if (m_use_continue) {
            m_state = 19;
        } else if (m_timer.isTimeout()) {
            setMenuInputs(false);
            m_state = 20;
        }
        break;
    case 19:
        m_anim_time->setTime(m_timer.time());
        if (at_end) {
            m_state = 22;
        }
        break;
    case 20:
    case 24:
        if (at_end) {
            m_choice_continue = false;
            m_phase = 1;
        }
        break;
    case 22:
        checkCredit_();
        speedUp_(view);
        m_anim_time->setTime(m_timer.time());
        if (m_timer.isTimeout()) {
            // Timeout closes as a "no" through 24; a paid start press closes as a "yes" through
            // 23.
            closePrompt_(24);
        } else if (presses & clMenuInput::CHOICE_S) {
            // A price that cannot be taken keeps the prompt up.
            clCoin* c = coin();
            if (isFreePlay() || freeStartWithoutBoard() || (c != nullptr && c->spendCredit())) {
                closePrompt_(23);
            } else {
                playSE(clMenuCore::SE_MISS_CHOICE);
            }
        }
        break;
    case 23:
        if (at_end) {
            m_choice_continue = true;
            m_phase = 1;
        }
        break;
    default: break;
    }
    updateAnimations_(prev);
    m_anim_time->update();
}

void clContinueSingle::clPimpl::draw()
{
    drawBack_();
    m_anim_time->draw();
    drawFront_();
}

clContinueSingle::clContinueSingle() : m_pimpl(std::make_unique<clPimpl>()) {}

clContinueSingle::~clContinueSingle() = default;

void* clContinueSingle::run(void*)
{
    while (m_pimpl->frame()) {
        yield();
    }
    kill();
    return nullptr;
}

emSeqId SeqContinue()
{
    clGameIo* io = clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
    if (io != nullptr) {
        io->setMirrorMode(false);
        io->setMirrorModeStartFlip(false);
    }
    // While this error is shown the screen is skipped and the race is torn down as a "no".
    if (clErrorDisp::isLive() && clErrorDisp::getInstance().isAppear(ERROR_ID_1306)) {
        fragileDestroy();
        return SEQ_ID_CONTINUE_NO;
    }
    initSeq();
    const emSeqId id = runScreen<clContinueSingle>("continue");
    // A continue is counted only for a "yes".
    closeContinue(id, id == SEQ_ID_CONTINUE_SINGLE_GAME_YES);
    return id;
}
