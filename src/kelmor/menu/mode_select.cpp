/*
 * Runs the mode select as a fiber. The pimpl steps one frame per yield through camera setup, the
 * choice, and then a request for the car select, while clGraphics calls its draw() as the
 * registered callback. During the choice, m_state drives the logic and also indexes AnimData, so
 * each state change restarts the main animation on that state's row. The chosen option is written
 * to the game settings only when the pimpl is destroyed.
 */
#include "kelmor/menu/mode_select.h"

#include <GL/gl.h>

#include "kelmor/device/coin.h"
#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "service/input_double_core.h"

using namespace nsMenuSeq;
using namespace nsKelmorGameDef;

namespace {

const int ANIME_MODE = 112;
const int ANIME_MODE_SUB = 147;
const int ANIME_MODE_MASK = 108;
const int ANIME_MODE_2P = 150;
const int VOICE_OPEN = 78;
const int VOICE_UNISON = 185;
const int VOICE_DRIVER_CHANGE = 191;

// Rows by m_state: 0 intro, 1 idle, 2 and 5 the looping choices, 4 and 7 the moves between them, 3
// and 6 the decisions, 8 and 9 the exits.
const stAnimData AnimData[10] = {
    {ANM_FEND, 1, 54},   {ANM_FEND, 56, 64},   {ANM_FLOOP, 121, 119}, {ANM_FEND, 241, 49}, {ANM_FEND, 291, 19},
    {ANM_FLOOP, 311, 119}, {ANM_FEND, 431, 49}, {ANM_FEND, 481, 19},   {ANM_FEND, 501, 18}, {ANM_FEND, 520, 19},
};

}  // namespace

class clModeSelectBase::clPimpl : public clGraphics::clCallback {
public:
    explicit clPimpl(bool htwo_players);
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void update_1();
    void draw() override;

    const bool m_two;
    // Counts 15 seconds with the alarm from second 5 down; it starts only when the choice opens.
    clCountDownTimer m_timer{15, 5};
    std::unique_ptr<clTimeDist> m_cmn_time;
    // Slot 0 holds the main animation; slots 1 and 2, the sub animation and the mask on the mask
    // layer, exist only for one player.
    std::unique_ptr<clSpriteAnime> m_anim[3];
    int m_anim_id[3] = {0, 0, 0};
    // Phase 0 sets the camera, phase 1 runs update_1, and any higher phase ends the screen.
    int m_phase = 0;
    int m_state = 0;
    int m_count = 0;
    int m_cam_state = 0;
    float m_cam_count = 0.0f;
    // 0 is the first option (single or unison) and 1 the second (time attack or driver change).
    int m_cur = 0;
};

clModeSelectBase::clPimpl::clPimpl(bool htwo_players) : m_two(htwo_players)
{
    if (clGraphics::isLive()) {
        // Once registered, clGraphics calls draw(); the destructor unregisters only if the
        // callback is still this one.
        clGraphics::getInstance().setCallback(this);
    }
    m_cmn_time = std::make_unique<clTimeDist>(9, m_timer.time(), 1000.0f, 100.0f);
    m_cmn_time->addPosition(-820.0f, 610.0f);
    if (clCoin::isLive()) {
        clCoin::getInstance().setDispFlag(false, false);
    }
    clSpriteManager* main = menuMainLayer();
    clSpriteManager* mask = clMenuCore::isLive() ? clMenuCore::getInstance().getSpriteManager(clMenuCore::SPR_LAYER_MASK) : nullptr;
    if (m_two) {
        m_anim_id[0] = ANIME_MODE_2P;
    } else {
        m_anim_id[0] = ANIME_MODE;
        m_anim_id[1] = ANIME_MODE_SUB;
        m_anim_id[2] = ANIME_MODE_MASK;
    }
    for (int i = 0; i < 3; ++i) {
        if (m_anim_id[i] != 0) {
            m_anim[i] = std::make_unique<clSpriteAnime>(i == 2 ? mask : main);
            startAnimRow(*m_anim[i], m_anim_id[i], AnimData[0]);
        }
    }
    m_anim[0]->setImageReplace(1710, 1);
    if (clMenuInput* in = menuInput(0)) {
        in->waitMode();
    }
    // Force feedback is powered for the main player only, and only with one player; without game
    // IO, player 0 counts as main.
    if (!m_two && clMenuFFB::isLive()) {
        const int main_player = clGameIo::isLive() ? clGameIo::getInstance().getMainPlayer() : 0;
        clMenuFFB::getInstance().onPower(main_player == 0, main_player == 1);
    }
}

clModeSelectBase::clPimpl::~clPimpl()
{
    // The choice is committed here, so the option highlighted at timeout is the one taken.
    if (m_two) {
        if (clGameIo::isLive()) {
            clGameIo::getInstance().setTwoPlayerSubMode(m_cur == 0 ? SUBMODE_2P_UNISON_MODE : SUBMODE_2P_DRIVER_CHANGE);
        }
    } else {
        const emGameMode mode = m_cur == 0 ? GAME_MODE_SINGLE : GAME_MODE_TIMEATTACK;
        if (clGameIo::isLive()) {
            clGameIo::getInstance().setGameMode(mode);
        }
        if (clMenuCore::isLive()) {
            clMenuCore::getInstance().setMode(mode);
        }
    }
    for (auto& a : m_anim) {
        a.reset();
    }
    m_cmn_time.reset();
    // The check keeps a callback set by a later screen in place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

void clModeSelectBase::clPimpl::run(clFiber& hfiber)
{
    for (;;) {
        if (m_phase == 0) {
            setMotionCamera(clMenuCore::MOTION_COMMON, 6, clMenuCore::MOTION_COMMON, 7, 0.0f);
            m_phase = 1;
        } else if (m_phase == 1) {
            update_1();
        } else {
            // After phase 1 the car select is requested and run() returns, after which the fiber
            // kills itself.
            requestSeq(SEQ_ID_CAR_SELECT);
            return;
        }
        hfiber.yield();
    }
}

void clModeSelectBase::clPimpl::update_1()
{
    // Saved so that the main animation restarts only when this frame changes the state.
    const int entry_state = m_state;
    clMenuInput* in = menuInput(0);
    m_timer.update();
    const bool ended = m_anim[0]->isBound();
    switch (m_state) {
    case 0:
        // m_count flags that the opening voice has played.
        if (m_count == 0) {
            playVoice(VOICE_OPEN);
            m_count = 1;
        }
        if (ended) {
            m_state = 1;
            m_count = 0;
        }
        break;
    case 1:
        // Waits for both the common camera, stepped below, and the intro animation; the choice
        // then opens on the option in m_cur.
        if (m_cam_state == 1 && ended) {
            m_timer.start();
            if (in != nullptr) {
                in->setEnable(true);
            }
            m_state = m_cur == 0 ? 2 : 5;
            m_count = 0;
        }
        break;
    case 2:
    case 5: {
        const int move = in != nullptr ? in->getMoveCursor() : 0;
        const int button = in != nullptr ? in->getButton() : 0;
        // Reaching 0 seconds decides just like a press of A or S, taking the highlighted option.
        if (m_timer.time() <= 0 || (button & (clMenuInput::CHOICE_A | clMenuInput::CHOICE_S)) != 0) {
            m_state = m_cur == 0 ? 3 : 6;
            if (m_two) {
                playVoice(m_cur == 0 ? VOICE_UNISON : VOICE_DRIVER_CHANGE);
            }
            m_timer.stop();
            if (in != nullptr) {
                in->setEnable(false);
            }
            playSE(clMenuCore::SE_CHOICE1);
        } else if (move > 0 && m_cur == 0) {
            m_cur = 1;
            m_state = 4;
            playSE(clMenuCore::SE_MOVE_CURSOR);
        } else if (move < 0 && m_cur == 1) {
            m_cur = 0;
            m_state = 7;
            playSE(clMenuCore::SE_MOVE_CURSOR);
        }
        break;
    }
    case 4:
    case 7:
        if (ended) {
            m_state = m_state == 4 ? 5 : 2;
        }
        break;
    case 3:
    case 6:
        // With two players, the option's voice must also finish.
        if (ended && (!m_two || !isPlayVoice())) {
            m_state = m_state == 3 ? 8 : 9;
        }
        break;
    case 8:
    case 9:
        if (ended) {
            // Ending the phase makes run() request the car select on its next pass.
            ++m_phase;
        }
        break;
    default:
        break;
    }
    stepCommonCamera(6, 7, m_cam_state, m_cam_count);
    if (m_state != entry_state) {
        startAnimRow(*m_anim[0], m_anim_id[0], AnimData[m_state]);
    }
    for (auto& a : m_anim) {
        if (a != nullptr) {
            a->update();
        }
    }
    // The display follows the timer every frame, including while the timer is stopped.
    m_cmn_time->setTime(m_timer.time());
    m_cmn_time->update();
}

void clModeSelectBase::clPimpl::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    core.drawModel();
    // The main animation shows only from phase 1; the sub and mask animations share one batch, the
    // mask with its own blend mode.
    if (m_phase >= 1) {
        core.beginSprite();
        m_anim[0]->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        core.endSprite();
        core.drawSprite(false, false);
    }
    if (!m_two) {
        core.beginSprite();
        m_anim[1]->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        m_anim[2]->draw(nsSprite::BLEND_MODE_ZERO_SRC_ALPHA, 1.0f);
        core.endSprite();
        core.drawSprite(true, false);
    }
    m_cmn_time->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
}

clModeSelectBase::clModeSelectBase(bool htwo_players) : m_pimpl(std::make_unique<clPimpl>(htwo_players)) {}

clModeSelectBase::~clModeSelectBase() = default;

void* clModeSelectBase::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqModeSelect() { return runScreen<clModeSelect>("mode select"); }

emSeqId SeqModeSelect2P() { return runScreen<clModeSelect2P>("2P mode select"); }

void LoadSpriteModeSelect()
{
    for (int id : {ANIME_MODE, ANIME_MODE_SUB, ANIME_MODE_MASK}) {
        loadAnimeSprites(id);
    }
}

void FreeSpriteModeSelect()
{
    for (int id : {ANIME_MODE, ANIME_MODE_SUB, ANIME_MODE_MASK}) {
        freeAnimeSprites(id);
    }
}

void LoadSpriteModeSelect2P() { loadAnimeSprites(ANIME_MODE_2P); }

void FreeSpriteModeSelect2P() { freeAnimeSprites(ANIME_MODE_2P); }
