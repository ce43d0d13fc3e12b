/*
 * Runs the screen where one or two players are chosen and, for one player, the seat.
 * clPlayersSelect is a fiber whose run drives the pimpl's loop: phase 0 sets the camera, phase 1
 * calls update_1 once a frame to step _kState_mode through intro, choosing, decided and outro, and
 * the next phase requests the following sequence. The pimpl registers itself as the graphics
 * callback to draw, reads credit through the coin object and, in its destructor, reports the
 * player count to game IO and the menu core. Clips are switched through clip_, which records the
 * index so follow-up clips can be chained.
 */
#include "kelmor/menu/players_select.h"

#include <GL/gl.h>

#include "kelmor/device/coin.h"
#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "service/input_double_core.h"

using namespace nsMenuSeq;

namespace {

const int ANIME_SELECT = 33;
const int ANIME_GUIDE = 45;
const int VOICE_RIGHT = 75;
const int VOICE_LEFT = 76;
const int VOICE_TWO = 175;
const tdGOut0 LAMP_START = 0x80;

// One clip of the select animation: play mode, first frame and frame count, handed to
// setAnimeParam by clip_.
struct stClip {
    ANM anm;
    int start;
    int size;
};
// Clips 10 to 27 of the select animation; the others are not played.
const stClip anime_data_list[28] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {ANM_FLOOP, 41, 119}, {ANM_FLOOP, 911, 59}, {ANM_FEND, 971, 19}, {ANM_FEND, 991, 19},
    {ANM_FEND, 161, 49}, {ANM_FEND, 211, 19}, {}, {ANM_FEND, 1031, 19}, {ANM_FEND, 1131, 39},
    {ANM_FLOOP, 541, 119}, {ANM_FLOOP, 301, 119}, {ANM_FEND, 281, 19}, {ANM_FEND, 521, 19},
    {ANM_FEND, 661, 49}, {ANM_FEND, 211, 19}, {ANM_FEND, 421, 49}, {ANM_FEND, 471, 19}, {ANM_FEND, 1211, 39},
};

clCoin* coin() { return clCoin::isLive() ? &clCoin::getInstance() : nullptr; }

void lamp(clMenuLED::emLampId hid, clMenuLED::emLampState hstate)
{
    if (clMenuLED::isLive()) {
        clMenuLED::getInstance().setLampState(hid, hstate, true);
    }
}

}  // namespace

class clPlayersSelect::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void update_1();
    void draw() override;
    void checkCredit();

    // True when there is no coin object or getCostNeed gives index 1 the same cost as index 0;
    // then decide_ takes no credit for two players.
    bool m_no_cost_2play = false;
    clCountDownTimer m_timer{25, 5};
    std::unique_ptr<clTimeDist> m_cmn_time;
    // 0 sets the camera, 1 runs update_1 each frame, anything higher ends run with a sequence
    // request.
    int m_phase = 0;
    int m_cam_state = 0;
    float m_cam_count = 0.0f;
    // 0 means one player, 1 two players; the destructor reports this as the play member.
    int m_cur = 0;
    bool m_enough_2player_cost = false;
    // Step of update_1: 0 intro, 1 choosing, 2 decided, 3 outro; the end of the outro advances
    // m_phase.
    int _kState_mode = 0;
    // 2 when two players are payable, free or by credit, which selects the second set of clips.
    int _kState_select = 1;
    // Index in anime_data_list of the clip now playing, read by update_1 to pick follow-up clips.
    int _kState_2D = 27;
    std::unique_ptr<clSpriteAnime> _pAnimeSelect;
    std::unique_ptr<clSpriteAnime> _pAnimeGuide;

private:
    void clip_(int hclip)
    {
        _kState_2D = hclip;
        const stClip& c = anime_data_list[hclip];
        _pAnimeSelect->setAnimeParam(c.anm, c.start, c.size, 10000);
    }
    void decide_();
    bool twoCostsMore_() const { return !m_no_cost_2play; }
};

clPlayersSelect::clPimpl::clPimpl()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    clCoin* c = coin();
    m_no_cost_2play = c == nullptr || c->getCostNeed(1) == c->getCostNeed(0);
    if (c != nullptr) {
        c->setDispFlag(false, true);
        if (!m_no_cost_2play) {
            c->setCostType(4);
        }
    }
    m_cmn_time = std::make_unique<clTimeDist>(9, m_timer.time(), 1000.0f, 100.0f);
    m_cmn_time->addPosition(-820.0f, 610.0f);
    // When two players cost more and the coin data type is not 3, credit already present
    // preselects two players.
    if (!m_no_cost_2play && !(c != nullptr && c->getDataType() == 3)) {
        checkCredit();
        if (m_enough_2player_cost) {
            m_cur = 1;
        }
    }
    if (clMenuInput* in = menuInput(0)) {
        in->waitMode();
        in->setMainDevice(clMenuInput::MAIN_DEVICE_ALL);
    }
    if (clMenuFFB::isLive()) {
        clMenuFFB::getInstance().onPower(true, true);
    }
    lamp(clMenuLED::LAMP_ID_DRIVER_LEFT, clMenuLED::LAMP_STATE_BLINK_LOW);
    lamp(clMenuLED::LAMP_ID_DRIVER_RIGHT, clMenuLED::LAMP_STATE_BLINK_LOW);
    // Intro clip 18 for the two-player-ready layout, 27 otherwise.
    if (m_no_cost_2play || m_enough_2player_cost) {
        _kState_select = 2;
        _kState_2D = 18;
    } else {
        _kState_select = 1;
        _kState_2D = 27;
    }
    clSpriteManager* main = menuMainLayer();
    _pAnimeSelect = std::make_unique<clSpriteAnime>(main);
    const stClip& intro = anime_data_list[_kState_2D];
    _pAnimeSelect->setAnime(ANIME_SELECT, intro.anm, intro.start, intro.size, 10000);
    _pAnimeGuide = std::make_unique<clSpriteAnime>(main);
    _pAnimeGuide->setAnime(ANIME_GUIDE, ANM_FEND, 1, 39, 10000);
}

clPlayersSelect::clPimpl::~clPimpl()
{
    if (clGameIo::isLive()) {
        clGameIo& io = clGameIo::getInstance();
        io.setNavigator(false);
        io.setPlayMember(m_cur == 1 ? 2 : 1);
    }
    if (clMenuCore::isLive()) {
        clMenuCore::getInstance().setPlayMember(m_cur == 1 ? clBookkeeping::PLAY_STYLE_TWO_PLAYER
                                                           : clBookkeeping::PLAY_STYLE_ONE_PLAYER_ONLY);
    }
    if (clCoin* c = coin()) {
        c->setCostType(0);
        c->setDispFlag(false, false);
    }
    _pAnimeSelect.reset();
    _pAnimeGuide.reset();
    m_cmn_time.reset();
    // Unregisters only if no other object has replaced the callback meanwhile.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

void clPlayersSelect::clPimpl::checkCredit()
{
    clCoin* c = coin();
    // Each coin change while two players are not yet payable restarts the countdown at 25.
    if (!m_enough_2player_cost && c != nullptr && c->isCoinChange()) {
        m_timer.reset(25);
    }
    // Once set, m_enough_2player_cost is never cleared here.
    if ((boardFound() && c != nullptr && c->isEnoughCredit()) || freeStartWithoutBoard()) {
        m_enough_2player_cost = true;
    }
}

void clPlayersSelect::clPimpl::run(clFiber& hfiber)
{
    for (;;) {
        if (m_phase == 0) {
            setMotionCamera(clMenuCore::MOTION_COMMON, 2, clMenuCore::MOTION_COMMON, 3, 0.0f);
            m_phase = 1;
        } else if (m_phase == 1) {
            update_1();
        } else {
            // Two players go to the two-player mode select; one player in versus mode goes
            // straight to car select.
            if (m_cur == 1) {
                requestSeq(SEQ_ID_MODE_SELECT_2P);
            } else if (clMenuCore::isLive() && clMenuCore::getInstance().getMode() == nsKelmorGameDef::GAME_MODE_VERSUS) {
                requestSeq(SEQ_ID_CAR_SELECT);
            } else {
                requestSeq(SEQ_ID_MODE_SELECT);
            }
            return;
        }
        hfiber.yield();
    }
}

void clPlayersSelect::clPimpl::decide_()
{
    clMenuInput* in = menuInput(0);
    int choice = in != nullptr ? in->getChoiceId() : 0;
    // For two players that cost more, setStart is called and credit is spent unless
    // freeStartWithoutBoard holds. With no credit and time left the choice is refused and mode 1
    // goes on; with the time out it falls back to one player on the left seat.
    if (m_cur == 1 && twoCostsMore_()) {
        clCoin* c = coin();
        if (c != nullptr) {
            c->setStart();
        }
        if (freeStartWithoutBoard() || (c != nullptr && c->spendCredit())) {
            playVoice(VOICE_TWO);
        } else if (!(m_timer.time() <= 0)) {
            playSE(clMenuCore::SE_MISS_CHOICE);
            return;
        } else {
            m_cur = 0;
            choice = 0;
            if (clGameIo::isLive()) {
                clGameIo::getInstance().setMainPlayer(0);
            }
        }
    }
    // One player: choice 0 is the left seat, which gets the blinking lamp, the left voice and an
    // image swap; the other seat's lamp goes off.
    if (m_cur == 0) {
        if (clGameIo::isLive()) {
            clGameIo::getInstance().setMainPlayer(choice);
        }
        const bool left = choice == 0;
        if (in != nullptr) {
            in->setMainDevice(left ? clMenuInput::MAIN_DEVICE_LEFT : clMenuInput::MAIN_DEVICE_RIGHT);
        }
        lamp(clMenuLED::LAMP_ID_DRIVER_LEFT, left ? clMenuLED::LAMP_STATE_BLINK_LOW : clMenuLED::LAMP_STATE_OFF);
        lamp(clMenuLED::LAMP_ID_DRIVER_RIGHT, left ? clMenuLED::LAMP_STATE_OFF : clMenuLED::LAMP_STATE_BLINK_LOW);
        playVoice(left ? VOICE_LEFT : VOICE_RIGHT);
        if (clMenuFFB::isLive()) {
            clMenuFFB::getInstance().offPower();
        }
        if (left) {
            _pAnimeSelect->setImageReplace(1335, 477);
        }
    }
    _kState_mode = 2;
    // Decided clip: 23 for one player or 25 for two on the two-player layout, 14 on the one-player
    // layout; mode 2 picks the outro from it.
    clip_(_kState_select == 2 ? (m_cur == 0 ? 23 : 25) : 14);
    _pAnimeGuide->setAnimeParam(ANM_FEND, 61, 12, 10000);
    m_timer.stop();
    if (in != nullptr) {
        in->setEnable(false);
    }
    playSE(clMenuCore::SE_CHOICE1);
}

void clPlayersSelect::clPimpl::update_1()
{
    clMenuInput* in = menuInput(0);
    m_timer.update();
    // Sampled before any clip_ call of this frame, so a clip set below is judged on the next
    // frame.
    const bool ended = _pAnimeSelect->isBound();
    if (_kState_mode == 0) {
        // The timer starts and input is enabled only once the camera state is 1 and the intro clip
        // has ended.
        if (m_cam_state == 1 && ended) {
            m_timer.start();
            if (in != nullptr) {
                in->setEnable(true);
            }
            if (_kState_select == 2) {
                clip_(20);
                m_cur = 1;
            } else {
                clip_(10);
                m_cur = 0;
            }
            _pAnimeGuide->setAnimeParam(ANM_FLOOP, 41, 19, 10000);
            _kState_mode = 1;
        }
    } else if (_kState_mode == 1) {
        int move = in != nullptr ? in->getMoveCursor() : 0;
        if (twoCostsMore_()) {
            const bool before = m_enough_2player_cost;
            checkCredit();
            // Credit arriving while the one-player layout shows switches to the two-player layout;
            // a cursor on one player is moved to two players by the move branch below.
            if (!before && m_enough_2player_cost && _kState_select == 1) {
                _kState_select = 2;
                if (m_cur == 0) {
                    move = 1;
                } else {
                    clip_(17);
                }
            }
        }
        const bool choice = in != nullptr && (in->getButton() & clMenuInput::CHOICE_A) != 0;
        // Time out or button A decides, ahead of any cursor move in the same frame.
        if ((m_timer.time() <= 0) || choice) {
            decide_();
        } else if (move > 0 && m_cur == 0) {
            m_cur = 1;
            clip_(_kState_select == 2 ? 21 : 12);
            playSE(clMenuCore::SE_MOVE_CURSOR);
        } else if (move < 0 && m_cur == 1) {
            m_cur = 0;
            clip_(_kState_select == 2 ? 22 : 13);
            playSE(clMenuCore::SE_MOVE_CURSOR);
        }
    } else if (_kState_mode == 2) {
        if (ended && !isPlayVoice()) {
            // Outro clip 24 follows 23, 26 follows 25, and 15 follows anything else.
            clip_(_kState_2D == 23 ? 24 : (_kState_2D == 25 ? 26 : 15));
            _kState_mode = 3;
        }
    } else if (_kState_mode == 3) {
        if (ended) {
            ++m_phase;
        }
    }
    stepCommonCamera(2, 3, m_cam_state, m_cam_count);
    // Ended transition clips hand over to looping clips: 12 to 11, 13 to 10, 17 and 21 to 20, 22
    // to 19.
    if (_pAnimeSelect->isBound()) {
        switch (_kState_2D) {
        case 12: clip_(11); break;
        case 13: clip_(10); break;
        case 17:
        case 21: clip_(20); break;
        case 22: clip_(19); break;
        default: break;
        }
    }
    _pAnimeSelect->update();
    _pAnimeGuide->update();
    m_cmn_time->setTime(m_timer.time());
    m_cmn_time->update();
}

void clPlayersSelect::clPimpl::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    core.drawModel();
    // Sprites and the countdown appear only after phase 0 has set the camera.
    if (m_phase >= 1) {
        core.beginSprite();
        _pAnimeSelect->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        _pAnimeGuide->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        core.endSprite();
        core.drawSprite(false, false);
        m_cmn_time->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
}

clPlayersSelect::clPlayersSelect() : m_pimpl(std::make_unique<clPimpl>()) {}

clPlayersSelect::~clPlayersSelect()
{
    // The pimpl goes first, so its destructor reports the players before the start lamp output is
    // set again.
    m_pimpl.reset();
    if (clJVS::isLive()) {
        clJVS::setGOut(LAMP_START);
    }
}

void* clPlayersSelect::run(void*)
{
    // The fiber itself is handed in so the pimpl loop can yield once a frame.
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqPlayersSelect()
{
    // The start lamp output is cleared through the runScreen callback and set again by the
    // destructor.
    return runScreen<clPlayersSelect>("players select", [](clPlayersSelect&) {
        if (clJVS::isLive()) {
            clJVS::clearGOut(LAMP_START);
        }
    });
}

void LoadSpritePlayersSelect() { loadAnimeSprites(ANIME_SELECT); }

void FreeSpritePlayersSelect() { freeAnimeSprites(ANIME_SELECT); }
