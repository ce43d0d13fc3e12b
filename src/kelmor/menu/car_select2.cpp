/*
 * Runs the car select screen: six slots, each with a part animation, a 3D car posed from motion
 * data, an icon and a place in the camera ring, plus one big panel animation whose placeholder
 * images are swapped for the current car's names and specs. cCarSelect_ holds all state and is the
 * draw callback; clCarSelect2's fiber sets the camera on its first step, then calls update_1 each
 * frame until m_phase reaches 2, and then asks for stage select. update_1 is a state machine on
 * _kState: opening (0), parts settling (1), choosing (2), cursor moving (3 right, 4 left), decide
 * motion (5) and ending (6); after the switch it advances icons, cursor, timer display, voices and
 * the ring camera. The destructor writes the cursor's car and steering torque out.
 * clCarSelect2Bench drives the same body from the decide without a fiber.
 */
#include "kelmor/menu/car_select2.h"

#include <GL/gl.h>

#include <cstdlib>

#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_car_select_part.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/menu/motion_car.h"
#include "kelmor/race/game_io.h"
#include "kernel/debug_font.h"
#include "kernel/draw_object.h"
#include "kernel/graphics.h"
#include "kernel/steer_device_packet.h"
#include "netbox/network.h"
#include "service/input_double_core.h"

using namespace nsMenuSeq;
using namespace nsKelmorGameDef;

namespace {

const int ANIME_SEL = 138;
const int ANIME_ICON = 223;
const int ANIME_CUR = 235;
const int VOICE_OPEN = 11;
const int SLOTS = 6;

struct stCarData {
    int car_id;
    emModelMotionData root, center, tire[4];  // tyres: RR, FR, FL, RL
    clMenuCore::emMotion cam_motion;
    int vo_id_main, vo_id_sub;
    int name_s, name_l, _nDummyIcon, _nSpec, _nSpec2, _nSpec3, _nBase;
};

// Expands to the root and center motion ids built from Q and a braced tyre quartet built from T in
// RR, FR, FL, RL order, so a row can take its tyre motions from another car.
#define MOTION_ROW(Q, T)                                                                                              \
    MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##Q##_ROOT, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##Q##_CENTER,          \
    {                                                                                                                 \
        MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##T##_T_RR, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##T##_T_FR,     \
            MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##T##_T_FL, MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_##T##_T_RL \
    }

// Each row's last seven numbers are image ids in stCarData order: name_s, name_l, _nDummyIcon,
// _nSpec, _nSpec2, _nSpec3, _nBase; rows in the same pair share their spec and base images.
const stCarData CarData[SLOTS] = {
    {CAR_ID_Q1_A, MOTION_ROW(Q1A, Q1A), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q1A, 0, 6, 2549, 1692, 670, 479, 502, 202, 245},
    {CAR_ID_Q1_B, MOTION_ROW(Q1B, Q1B), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q1B, 0, 4, 199, 2065, 917, 479, 502, 1861, 245},
    {CAR_ID_Q2_A, MOTION_ROW(Q2A, Q2A), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q2A, 1, 6, 2557, 2446, 2592, 901, 2207, 2346, 349},
    {CAR_ID_Q2_B, MOTION_ROW(Q2B, Q2B), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q2B, 1, 5, 2486, 2585, 237, 901, 2207, 577, 349},
    {CAR_ID_Q3_A, MOTION_ROW(Q3A, Q2A), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q3A, 2, 6, 2323, 2455, 1269, 2305, 1970, 2388, 518},
    {CAR_ID_Q3_B, MOTION_ROW(Q3B, Q3B), clMenuCore::MOTION_CAR_SELECT_DECIDE_Q3B, 2, 3, 2117, 1827, 1453, 2305, 1970, 2010, 518},
};
#undef MOTION_ROW


// Panel rows as {mode, start, size}, indexed by the number passed to row_, which matches _kState
// for states 0 to 5; row 2, the choosing state, is the only looping one.
const stAnimData AnimData[6] = {
    {ANM_FEND, 1, 54}, {ANM_FEND, 56, 64}, {ANM_FLOOP, 121, 119},
    {ANM_FEND, 241, 19}, {ANM_FEND, 271, 19}, {ANM_FEND, 301, 39},
};

// Cursor x for each slot, 110 apart from 640; the cursor's y is always CUR_Y.
const float CarCurPositionXList[SLOTS] = {640.0f, 750.0f, 860.0f, 970.0f, 1080.0f, 1190.0f};
const float CUR_Y = 74.0f;
// Panel images for the two arrows; setArrows_ maps each to itself when that side has a valid slot
// and to image 1 otherwise.
const int ARROW_LEFT[6] = {2520, 2398, 1182, 1185, 2407, 1187};
const int ARROW_RIGHT[6] = {2522, 86, 389, 387, 85, 394};

bool valid(int hslot) { return hslot >= 0 && hslot < SLOTS && CarData[hslot].car_id != -1; }

}  // namespace

// Ids 2 and 3 give 0.9, ids 4 and 5 give 0.8, and every other id, including a negative one, gives
// 1.0.
float CarSelectTorqueRatio(int hcar_id)
{
    switch (hcar_id) {
    case 2:
    case 3: return 0.9f;
    case 4:
    case 5: return 0.8f;
    default: return 1.0f;
    }
}

class cCarSelect_ : public clGraphics::clCallback {
public:
    cCarSelect_();
    ~cCarSelect_() override;
    void update_1();
    // The cursor, big panel and icons entered into the menu core's layers.
    void enterSprites(clMenuCore& hcore);
    void draw() override;

    std::unique_ptr<clSpriteAnime> pSprAnime_Sel;
    std::unique_ptr<clSpriteAnime> pSprAnime_Icon[SLOTS];
    // Per-slot icon state: 0 idle loop, 1 switching on, 2 on loop, 3 switching off, 4 decided; the
    // end of update_1 moves 1 to 2 and 3 to 0 once the one-shot row ends.
    int _anIconState[SLOTS] = {};
    std::unique_ptr<clSpriteAnime> pSprAnime_Cur;
    // 0 initial, 1 moving left, 2 moving right, 3 decided, 4 stopped; states 0 to 2 fall to 4 at
    // the new slot's x when their row ends.
    int _nCurState = 0;
    clCountDownTimer _cCountDownTimer{25, 5};
    std::unique_ptr<clTimeDist> m_cmn_time;
    std::unique_ptr<clMenuCarSelectPart> m_anim_part[SLOTS];
    std::unique_ptr<clMotionCar> m_motion[SLOTS];
    float m_motion_frame = 0.0f;
    // 0 before the camera is set, 1 running update_1, 2 finished; sprites are drawn only once it
    // is above 0.
    int m_phase = 0;
    int _kState = 0;
    float m_count = 0.0f;
    int m_cur = 0;
    int m_cur_pre = 0;
    // The last move's direction, reused when the cursor lands on an invalid slot so it keeps going
    // the same way.
    int m_mov = 0;
    bool m_dicide = false;
    // -1 idle, 0 start the main voice, 1 main playing, 2 sub playing, 3 both done; state 5 cannot
    // leave until this reaches 3.
    int m_voice = -1;
    // These four are passed by reference to stepRingCamera each frame; state 2 waits while m_cur
    // differs from m_cam_prev and decides only when m_cur also equals m_cam_next.
    int m_cam_state = 0;
    float m_cam_count = 0.0f;
    int m_cam_prev = 0;
    int m_cam_next = 0;

private:
    void setArrows_();
    void showPanelImages_();
    void poseCar_(int hslot);
    void moveCursor_();
    void voiceStep_();
    void row_(int hstate) { startAnimRow(*pSprAnime_Sel, ANIME_SEL, AnimData[hstate]); }
    bool versus_() const
    {
        return clMenuCore::isLive() && clMenuCore::getInstance().getMode() == GAME_MODE_VERSUS;
    }
};

cCarSelect_::cCarSelect_()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    // In versus mode force feedback is powered only on the main player's side.
    if (versus_() && clMenuFFB::isLive()) {
        const int main_player = clGameIo::isLive() ? clGameIo::getInstance().getMainPlayer() : 0;
        clMenuFFB::getInstance().onPower(main_player == 0, main_player == 1);
    }
    // The display starts at the timer's time and turns red at 9 and below; the move below puts it
    // at 180, 710.
    m_cmn_time = std::make_unique<clTimeDist>(9, _cCountDownTimer.time(), 1000.0f, 100.0f);
    m_cmn_time->addPosition(-820.0f, 610.0f);
    clSpriteManager* main = menuMainLayer();
    pSprAnime_Sel = std::make_unique<clSpriteAnime>(main);
    row_(0);
    for (int i = 0; i < SLOTS; ++i) {
        pSprAnime_Icon[i] = std::make_unique<clSpriteAnime>(main);
        pSprAnime_Icon[i]->setAnime(ANIME_ICON, ANM_FLOOP, 1, 9, 10000);
        pSprAnime_Icon[i]->setImageReplace(1689, CarData[i].name_s);
        // Each slot's dummy icon image in the panel is replaced by that slot's icon animation, so
        // the panel draws the live icons in place.
        pSprAnime_Sel->setImageReplace(CarData[i]._nDummyIcon, pSprAnime_Icon[i].get());
    }
    pSprAnime_Cur = std::make_unique<clSpriteAnime>(main);
    pSprAnime_Cur->setAnime(ANIME_CUR, ANM_FEND, 1, 119, 10000);
    pSprAnime_Cur->setPosition(CarCurPositionXList[m_cur], CUR_Y);
    for (int j = 0; j < SLOTS; ++j) {
        m_anim_part[j] = std::make_unique<clMenuCarSelectPart>();
        m_anim_part[j]->setImageReplace(2118, CarData[j].name_s);
        m_anim_part[j]->setState(clMenuCarSelectPart::ST_IN);
        const clMotionCar::stInitParam p = {0.0f, CarData[j].root, CarData[j].center,
                                            {CarData[j].tire[0], CarData[j].tire[1], CarData[j].tire[2], CarData[j].tire[3]}};
        m_motion[j] = std::make_unique<clMotionCar>(p);
        // Every car is posed at frame 0 before any decide motion runs.
        m_motion[j]->update(0.0f, false);
        poseCar_(j);
    }
    // The part under the cursor is hidden while the panel shows that car; moveCursor_ shows it
    // again when the cursor leaves.
    m_anim_part[m_cur]->setShow(false);
    // The panel's placeholders are slot 0's and slot 1's images: from its
    // first frame it shows the car under the cursor.
    showPanelImages_();
    setArrows_();
    if (clMenuInput* in = menuInput(0)) {
        // Input waits until state 1 ends and enables it.
        in->waitMode();
    }
}

// The car under the cursor is written to the active machine whether or not it was decided, and the
// wheel's torque is set for it.
cCarSelect_::~cCarSelect_()
{
    const int car = CarData[m_cur].car_id;
    if (clGameIo::isLive() && car >= 0) {
        clGameIo& io = clGameIo::getInstance();
        io.setCarId(io.getActiveMachineId(), emCarId(car));
    }
    SteerDeviceTrqRatioSet(CarSelectTorqueRatio(car));
    pSprAnime_Sel.reset();
    for (auto& a : pSprAnime_Icon) {
        a.reset();
    }
    pSprAnime_Cur.reset();
    for (auto& p : m_anim_part) {
        p.reset();
    }
    m_cmn_time.reset();
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

// A slot whose model is missing is not posed.
void cCarSelect_::poseCar_(int hslot)
{
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    if (clDrawObject* body = core.getCarBodyDrawObject(hslot)) {
        body->setPostureMatrix(m_motion[hslot]->getBodyMatrix());
    }
    if (clDrawObject* tire = core.getCarTireDrawObject(hslot)) {
        m_motion[hslot]->setupTirePosture(*tire);
    }
}

// Left is on when any valid slot lies before the cursor and right when any lies after; at slot 0
// the left arrow is off.
void cCarSelect_::setArrows_()
{
    bool left = false, right = false;
    for (int i = 0; i < SLOTS; ++i) {
        if (valid(i)) {
            left = left || i < m_cur;
            right = right || i > m_cur;
        }
    }
    for (int image : ARROW_LEFT) {
        pSprAnime_Sel->setImageReplace(image, left ? image : 1);
    }
    for (int image : ARROW_RIGHT) {
        pSprAnime_Sel->setImageReplace(image, right ? image : 1);
    }
}

// The "out" placeholders get the previous slot's images and the "in" placeholders the current
// slot's; these placeholder ids are slot 0's and slot 1's own ids, e.g. moving from 2 to 3 gives
// 1692 slot 2's long name and 2065 slot 3's.
void cCarSelect_::showPanelImages_()
{
    const stCarData& o = CarData[m_cur_pre];
    const stCarData& n = CarData[m_cur];
    const int out[5][2] = {{1692, o.name_l}, {479, o._nSpec}, {502, o._nSpec2}, {202, o._nSpec3}, {245, o._nBase}};
    const int in[5][2] = {{2065, n.name_l}, {901, n._nSpec}, {2207, n._nSpec2}, {1861, n._nSpec3}, {349, n._nBase}};
    for (const auto& r : out) {
        pSprAnime_Sel->setImageReplace(r[0], r[1]);
    }
    for (const auto& r : in) {
        pSprAnime_Sel->setImageReplace(r[0], r[1]);
    }
}

// With no input and a valid cursor nothing changes. Moves are clamped to 0..5 with m_mov zeroed,
// so pressing right at slot 5 gives 6, clamps back to 5, matches m_cur_pre and returns with no
// animation or sound.
void cCarSelect_::moveCursor_()
{
    clMenuInput* in = menuInput(0);
    m_cur_pre = m_cur;
    const int last_mov = m_mov;
    m_mov = in != nullptr ? in->getMoveCursor() : 0;
    if (m_mov == 0) {
        if (valid(m_cur)) {
            return;
        }
        m_mov = last_mov != 0 ? last_mov : 1;
    }
    m_cur += m_mov;
    if (m_cur < 0) {
        m_cur = 0;
        m_mov = 0;
    } else if (m_cur > SLOTS - 1) {
        m_cur = SLOTS - 1;
        m_mov = 0;
    }
    if (m_cur == m_cur_pre) {
        return;
    }
    // The previous part is shown again, since it was hidden while under the cursor.
    m_anim_part[m_cur_pre]->setShow(true);
    if (valid(m_cur_pre)) {
        m_anim_part[m_cur_pre]->setState(clMenuCarSelectPart::ST_SWITCH_ON_OFF);
    }
    if (valid(m_cur)) {
        m_anim_part[m_cur]->setState(clMenuCarSelectPart::ST_SWITCH_OFF_ON);
    }
    showPanelImages_();
    pSprAnime_Icon[m_cur_pre]->setAnimeParam(ANM_FEND, 21, 3, 10000);
    _anIconState[m_cur_pre] = 3;
    pSprAnime_Icon[m_cur]->setAnimeParam(ANM_FEND, 11, 3, 10000);
    _anIconState[m_cur] = 1;
    // A left or zero move plays the left cursor row and enters state 4, a right move state 3; row_
    // then plays the panel row with the same number.
    if (m_mov <= 0) {
        pSprAnime_Cur->setAnimeParam(ANM_FEND, 121, 19, 10000);
        _nCurState = 1;
        _kState = 4;
    } else {
        pSprAnime_Cur->setAnimeParam(ANM_FEND, 141, 19, 10000);
        _nCurState = 2;
        _kState = 3;
    }
    row_(_kState);
    playSE(clMenuCore::SE_MOVE_CURSOR);
}

// Called every frame; states 1, 3 and 4 set m_voice to 0, so the main voice and then the sub voice
// play each time the cursor settles.
void cCarSelect_::voiceStep_()
{
    switch (m_voice) {
    case 0:
        playVoice(CarData[m_cur].vo_id_main);
        m_voice = 1;
        break;
    case 1:
        if (!isPlayVoice()) {
            playVoice(CarData[m_cur].vo_id_sub);
            m_voice = 2;
        }
        break;
    case 2:
        if (!isPlayVoice()) {
            m_voice = 3;
        }
        break;
    default:
        break;
    }
}


void cCarSelect_::update_1()
{
    clMenuInput* in = menuInput(0);
    _cCountDownTimer.update();
    // Read before the switch, so a state that restarts the panel row this frame does not see the
    // new row as ended.
    const bool sel_ended = pSprAnime_Sel->isBound();
    switch (_kState) {
    case 0:
        // m_count doubles as a flag so the opening voice plays once.
        if (m_count == 0.0f) {
            playVoice(VOICE_OPEN);
            m_count = 1.0f;
        }
        if (sel_ended) {
            m_anim_part[m_cur]->setState(clMenuCarSelectPart::ST_SWITCH_OFF_ON);
            pSprAnime_Icon[m_cur]->setAnimeParam(ANM_FEND, 11, 3, 10000);
            _anIconState[m_cur] = 1;
            row_(1);
            _kState = 1;
            m_count = 0.0f;
        }
        break;
    case 1: {
        bool parts_ready = true;
        for (auto& p : m_anim_part) {
            // A part counts as ready when it is in ST_NOT_DICIDE or its one-shot has ended; all
            // six must be ready, together with the panel row and camera state 1.
            parts_ready = parts_ready && (p->getState() == clMenuCarSelectPart::ST_NOT_DICIDE || p->isBound());
        }
        if (m_cam_state == 1 && sel_ended && parts_ready) {
            for (int j = 0; j < SLOTS; ++j) {
                m_anim_part[j]->setState(j == m_cur ? clMenuCarSelectPart::ST_LOOP_ON : clMenuCarSelectPart::ST_LOOP_OFF);
            }
            _cCountDownTimer.start();
            if (in != nullptr) {
                in->setEnable(true);
            }
            row_(2);
            _kState = 2;
            m_count = 0.0f;
            m_voice = 0;
        }
        break;
    }
    case 2: {
        // Nothing is read while the camera's previous slot lags the cursor.
        if (m_cur != m_cam_prev) {
            break;
        }
        const int button = in != nullptr ? in->getButton() : 0;
        // A decide press is latched in m_dicide and takes effect once m_cur also equals
        // m_cam_next.
        if ((button & (clMenuInput::CHOICE_A | clMenuInput::CHOICE_S)) != 0 && valid(m_cur)) {
            m_dicide = true;
        }
        // A timeout decides too: at 0 the car under the cursor is taken if its slot is valid.
        if (m_cur == m_cam_next && valid(m_cur) && (m_dicide || _cCountDownTimer.time() <= 0)) {
            pSprAnime_Icon[m_cur]->setAnimeParam(ANM_FEND, 41, 39, 10000);
            _anIconState[m_cur] = 4;
            pSprAnime_Cur->setAnimeParam(ANM_FEND, 161, 39, 10000);
            _nCurState = 3;
            row_(5);
            _cCountDownTimer.stop();
            if (in != nullptr) {
                in->setEnable(false);
            }
            for (int j = 0; j < SLOTS; ++j) {
                m_anim_part[j]->setState(j == m_cur ? clMenuCarSelectPart::ST_DICIDE : clMenuCarSelectPart::ST_DICIDE_OTHER);
            }
            _kState = 5;
            playSE(clMenuCore::SE_CHOICE1);
        } else {
            moveCursor_();
        }
        break;
    }
    case 3:
    case 4:
        // When the move row ends, the new part is hidden, the parts loop, and m_cur_pre catches up
        // so the panel's out and in images both show the current car.
        if (sel_ended) {
            m_anim_part[m_cur]->setShow(false);
            if (valid(m_cur_pre)) {
                m_anim_part[m_cur_pre]->setState(clMenuCarSelectPart::ST_LOOP_OFF);
            }
            if (valid(m_cur)) {
                m_anim_part[m_cur]->setState(clMenuCarSelectPart::ST_LOOP_ON);
            }
            setArrows_();
            m_cur_pre = m_cur;
            showPanelImages_();
            row_(2);
            _kState = 2;
            m_voice = 0;
        }
        break;
    case 5:
        // The decide motion advances two frames per update; the move to state 6 needs both voices
        // done and at least 20 frames played.
        m_motion_frame += 2.0f;
        m_motion[m_cur]->update(m_motion_frame, false);
        // The car is posed only once the menu core reports its graphics loaded.
        if (clMenuCore::isLive() && clMenuCore::getInstance().isLoadGraphic()) {
            poseCar_(m_cur);
        }
        setFrameCamera(CarData[m_cur].cam_motion, m_motion_frame);
        if (m_voice == 3 && m_motion_frame >= 20.0f) {
            m_count = 0.0f;
            _kState = 6;
        }
        break;
    case 6:
        if (sel_ended) {
            m_count = 0.0f;
            m_phase = 2;
        }
        break;
    default:
        break;
    }
    for (int i = 0; i < SLOTS; ++i) {
        if (_anIconState[i] == 1 && pSprAnime_Icon[i]->isBound()) {
            pSprAnime_Icon[i]->setAnimeParam(ANM_FLOOP, 15, 5, 10000);
            _anIconState[i] = 2;
        } else if (_anIconState[i] == 3 && pSprAnime_Icon[i]->isBound()) {
            pSprAnime_Icon[i]->setAnimeParam(ANM_FLOOP, 1, 9, 10000);
            _anIconState[i] = 0;
        }
    }
    if (_nCurState <= 2 && pSprAnime_Cur->isBound()) {
        pSprAnime_Cur->setAnimeParam(ANM_STOP, 120, 1, 10000);
        pSprAnime_Cur->setPosition(CarCurPositionXList[m_cur], CUR_Y);
        _nCurState = 4;
    }
    pSprAnime_Sel->update();
    for (auto& a : pSprAnime_Icon) {
        a->update();
    }
    pSprAnime_Cur->update();
    for (auto& p : m_anim_part) {
        p->update();
    }
    // The countdown display is fed the timer's value every frame.
    m_cmn_time->setTime(_cCountDownTimer.time());
    m_cmn_time->update();
    voiceStep_();
    stepRingCamera(clMenuCore::MOTION_CAR_SELECT, SLOTS, m_cur, m_cam_state, m_cam_count, m_cam_prev, m_cam_next);
    // In versus mode, until the ending state, the stage and car under the cursor go to the other
    // members every frame.
    if (versus_() && _kState < 6 && clNetwork::isLive()) {
        clNBGPGNMenu p;
        const emStageId stage = clGameIo::isLive() ? clGameIo::getInstance().getStageId() : STAGE_ID_NO;
        p.set(GNF_NO, stage, emCarId(CarData[m_cur].car_id), false);
        clNetwork::getInstance().sendOtherMember(p);
    }
}

void cCarSelect_::enterSprites(clMenuCore& hcore)
{
    hcore.beginSprite();
    pSprAnime_Cur->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    pSprAnime_Sel->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    for (auto& a : pSprAnime_Icon) {
        a->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    hcore.endSprite();
}

// The model is drawn every frame; the sprites, parts and time only after the first phase.
void cCarSelect_::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    core.drawModel();
    if (m_phase > 0) {
        enterSprites(core);
        core.drawSprite(false, false);
        for (auto& p : m_anim_part) {
            p->draw();
        }
        m_cmn_time->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    DebugString(3, 3, "CAR SELECT (%d, %d, %d)", _kState, m_cur, _cCountDownTimer.time());
}

clCarSelect2::clCarSelect2() : m_body(std::make_unique<cCarSelect_>()) {}

clCarSelect2::~clCarSelect2() = default;

void* clCarSelect2::run(void*)
{
    for (;;) {
        if (m_body->m_phase == 0) {
            setMotionCamera(clMenuCore::MOTION_CAR_SELECT, 9, clMenuCore::MOTION_CAR_SELECT, 0, 0.0f);
            m_body->m_phase = 1;
        } else if (m_body->m_phase == 1) {
            m_body->update_1();
        } else {
            requestSeq(SEQ_ID_STAGE_SELECT);
            break;
        }
        yield();
    }
    kill();
    return nullptr;
}

clCarSelect2Bench::clCarSelect2Bench(int hslot) : m_body(std::make_unique<cCarSelect_>())
{
    cCarSelect_& b = *m_body;
    b.m_phase = 1;
    // hslot is clamped to 0..5 and the camera fields are put on it, with the decision latched in
    // state 2, so the update below takes the decide branch and enters state 5.
    b.m_cur = b.m_cur_pre = b.m_cam_prev = b.m_cam_next = hslot < 0 ? 0 : (hslot >= SLOTS ? SLOTS - 1 : hslot);
    b.m_cam_state = 1;
    b._kState = 2;
    b.m_dicide = true;
    b.update_1();
    // Without its voices the screen stays deciding.
    b.m_voice = -1;
}

clCarSelect2Bench::~clCarSelect2Bench() = default;

void clCarSelect2Bench::frame()
{
    cCarSelect_& b = *m_body;
    // The decide motion's last keys, over and over.
    if (b.m_motion_frame >= 298.0f) {
        // Once the motion reaches 298 it jumps back to 200, e.g. 296 → 298 → 200 → 202.
        b.m_motion_frame = 200.0f;
    }
    b.update_1();
    if (clMenuCore::isLive()) {
        b.enterSprites(clMenuCore::getInstance());
    }
}

emSeqId SeqCarSelect2() { return runScreen<clCarSelect2>("car select"); }

// Slots that share image ids load them again.
void LoadSpriteCarSelect2()
{
    clMenuCarSelectPart::loadSprite();
    for (int id : {ANIME_SEL, ANIME_ICON, ANIME_CUR}) {
        loadAnimeSprites(id);
    }
    for (const stCarData& c : CarData) {
        for (int image : {c.name_s, c.name_l, c._nDummyIcon, c._nSpec, c._nSpec2, c._nSpec3, c._nBase}) {
            loadImageSprite(image);
        }
    }
}

// Names and dummy icons are freed with one flag value, spec and base images with the other.
void FreeSpriteCarSelect2()
{
    clMenuCarSelectPart::freeSprite();
    for (int id : {ANIME_SEL, ANIME_ICON, ANIME_CUR}) {
        freeAnimeSprites(id);
    }
    for (const stCarData& c : CarData) {
        for (int image : {c.name_s, c.name_l, c._nDummyIcon}) {
            freeImageSprite(image, true);
        }
        for (int image : {c._nSpec, c._nSpec2, c._nSpec3, c._nBase}) {
            freeImageSprite(image, false);
        }
    }
}
