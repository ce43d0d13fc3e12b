/*
 * Runs the stage select screen, where the player picks one of four stages on a camera ring before
 * a countdown runs out. clStageSelect::run drives clPimpl by phase: it sets the camera, calls
 * update_1 every frame, fades to black, then requests the race sequence for the menu mode.
 * update_1 steps a state machine (2 to 11) whose state picks the frame rows of the sprite
 * animations, while clGraphics calls draw through the registered callback. In a linked versus
 * race, the cabinets vote on a stage, the match server draws the stage, grid and mirror and sends
 * them, and the others copy them. The destructor writes the final stage, cars and mirror into
 * clGameIo, so the choice takes effect only when the screen object is destroyed.
 */
#include "kelmor/menu/stage_select.h"

#include <GL/gl.h>

#include <cstdlib>

#include <cmath>

#include "kelmor/records/game_backup.h"
#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_stage_select_decide.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/race/game_io.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "netbox/network.h"
#include "service/input_double_core.h"
#include "sprite/sprite_manager.h"
#include "sprite/sprite_entry.h"

using namespace nsMenuSeq;
using namespace nsKelmorGameDef;

namespace {

// Number of stage slots: the size of STAGE_DATA, the cursor range 0..3 and the number of ring
// positions passed to stepRingCamera.
const int SLOTS = 4;
const int VOICE_OPEN = 23;
// Image shown while mirror is set; it is also loaded and freed with every stage's images.
const int MIRROR_BADGE = 1788;
// Frames the vote and the draw wait for the other cabinets, as the race's syncs do.
const int LINK_WAIT_FRAMES = 300;
// A member still choosing holds that wait back, at most for its own
// 20-second selection and entry beside the wait itself.
const int CHOOSING_WAIT_FRAMES = 1800;

// Per-slot image ids that replaceImages_ puts in place of the animations' placeholders, plus the
// voice played when the cursor settles on the slot; lengthImage_ picks data_meter or data_mile.
struct stStageData {
    int stage_id;
    int cource;
    int image1, image2, image3;
    int data_meter, data_mile;
    int _nImageDifficult;
    int voice_id;
};

// Indexed by slot; valid() treats a row with a negative stage_id as not selectable.
const stStageData STAGE_DATA[SLOTS] = {
    {STAGE_ID_GRAND_CANYON, 1206, 1985, 1987, 1986, 2429, 1035, 5, 19},
    {STAGE_ID_JUNGLE_MOUNTAIN, 2217, 2326, 2327, 2328, 358, 700, 252, 20},
    {STAGE_ID_ICE_SNOW, 522, 1283, 1275, 1279, 1671, 2490, 2439, 21},
    {STAGE_ID_FACTORY, 582, 391, 392, 393, 1896, 444, 253, 22},
};

// group marks which entries draw() flushes together, spr_layer picks the menu core's sprite
// manager, and blend_mode is passed to each draw call.
struct stAnimEntry {
    int group;
    int anim_id;
    clMenuCore::emSpriteLayer spr_layer;
    nsSprite::emBlendMode blend_mode;
};
// Group 0 is a main row with its mask row; group 1 is a single main row.
const stAnimEntry ANIM_SEL[3] = {
    {0, 193, clMenuCore::SPR_LAYER_MAIN, nsSprite::BLEND_MODE_NONE},
    {0, 96, clMenuCore::SPR_LAYER_MASK, nsSprite::BLEND_MODE_ZERO_SRC_ALPHA},
    {1, 168, clMenuCore::SPR_LAYER_MAIN, nsSprite::BLEND_MODE_NONE},
};
const stAnimEntry ANIM_IMG[4] = {
    {0, 67, clMenuCore::SPR_LAYER_MAIN, nsSprite::BLEND_MODE_NONE},
    {1, 67, clMenuCore::SPR_LAYER_MAIN, nsSprite::BLEND_MODE_NONE},
    {1, 145, clMenuCore::SPR_LAYER_MASK, nsSprite::BLEND_MODE_ZERO_SRC_INVERTSRC_ALPHA},
    {2, 233, clMenuCore::SPR_LAYER_MAIN, nsSprite::BLEND_MODE_NONE},
};

// Maps an update_1 state to the frame row of the slot-dependent selector animations. Slot rows are
// 200 apart, so state 4 at slot 2 starts at 521, and state 7 at slot 1 starts at 381. States 5 and
// 6 (cursor moved right or left) read the right or left table instead, so slot 1 gives 481 or 461.
// States 8 to 10 hold a single frame, and any other state (2 being handled, 11 the outro) takes
// the default.
stAnimData animDataSel(int hslot, int hstate)
{
    const int right[SLOTS] = {261, 481, 681, 861};
    const int left[SLOTS] = {261, 461, 661, 861};
    switch (hstate) {
    case 2: return {ANM_FEND, 1, 54};
    case 3: return {ANM_FEND, 56, 25};
    case 4: return {ANM_FLOOP, 121 + 200 * hslot, 59};
    case 5: return {ANM_FEND, right[hslot], 19};
    case 6: return {ANM_FEND, left[hslot], 19};
    case 7: return {ANM_FEND, 181 + 200 * hslot, 25};
    case 8:
    case 9:
    case 10: return {ANM_STOP, 206 + 200 * hslot, 1};
    default: return {ANM_FEND, 207 + 200 * hslot, 42};
    }
}

// The same state-to-row mapping for the image animations, which do not depend on the slot; right
// and left moves share one row.
stAnimData animDataImg(int hstate)
{
    switch (hstate) {
    case 2: return {ANM_FEND, 1, 54};
    case 3: return {ANM_FEND, 56, 25};
    case 4: return {ANM_FLOOP, 121, 119};
    case 5:
    case 6: return {ANM_FEND, 271, 19};
    case 7: return {ANM_FEND, 321, 25};
    case 8:
    case 9:
    case 10: return {ANM_STOP, 346, 1};
    default: return {ANM_FEND, 347, 42};
    }
}

// Gates both the cursor move and the decision: an index outside 0..3 or a row with a negative
// stage id is never selectable.
bool valid(int hslot) { return hslot >= 0 && hslot < SLOTS && STAGE_DATA[hslot].stage_id >= 0; }

}  // namespace

// Used with clGameIo::getCourseLapMax; any count outside 1..4 maps to image 1.
int StageSelectLapImage(int hlaps)
{
    switch (hlaps) {
    case 1: return 2697;
    case 2: return 2698;
    case 3: return 2699;
    case 4: return 2700;
    default: return 1;
    }
}

// Holds all screen state; run's fiber calls update_1 and clGraphics calls draw, so both work on
// the same fields frame by frame.
class clStageSelect::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void update_1();
    void replaceImages_();
    void draw() override;
    int getActiveMatchMember();

    // True without a backup or when the speed meter mark is km; this chooses data_meter over
    // data_mile.
    const bool m_is_meter;
    // Each slot's lap count, read once at construction.
    int m_lap_count[SLOTS];
    // Selection countdown, started when state 3 ends; once it reaches zero the current slot is
    // decided as if a button had been pressed.
    clCountDownTimer m_timer{20, 5};
    std::unique_ptr<clTimeDist> m_cmn_time;
    std::unique_ptr<clSpriteAnime> m_anim_sel[3];
    std::unique_ptr<clSpriteAnime> m_anim_img[4];
    std::unique_ptr<clMenuStageSelectDecide> m_anim_decide;
    // 0 places the camera, 1 runs update_1, 2 fades, and 3 or 5 requests the race. draw shows the
    // sprites from phase 1 and the fade overlay from phase 2.
    int m_phase = 0;
    // 2 intro, 3 waiting for the intro and the camera, 4 choosing, 5 and 6 moving right or left, 7
    // decided, 8 voting, 9 drawing the lot, 10 showing the drawn stage, 11 outro.
    int m_state = 2;
    int m_count = 0;
    float m_fade_count = 0.0f;
    int m_cur = 0;
    // The slot before the last move; the selector rows and image row 1 use it so the move
    // animation starts from the old stage.
    int m_cur_pre = 0;
    // Direction added to the slot on each step, or 0 when the cursor did not move.
    int m_mov = 0;
    bool m_decide = false;
    // Follows the VIEW switch while choosing and is frozen at the decision; in a linked draw it is
    // replaced by the network's mirror flag.
    bool m_is_mirror = false;
    // -1 no voice, 0 voice pending, 1 playing, 2 finished; state 7 waits for 2.
    int m_voice = -1;
    // Shared with stepRingCamera. State 3 waits for m_cam_state 1, and a decision is taken only
    // once m_cam_prev and m_cam_next both equal the cursor.
    int m_cam_state = 0;
    float m_cam_count = 0.0f;
    int m_cam_prev = 0;
    int m_cam_next = 0;
    float m_fade_a = 0.0f;
    // -1 until the decision, then counts frames; draw uses it to flash the mirror badge.
    int m_decide_count = -1;
    // Frames spent waiting for the other cabinets' votes and draw, since the
    // last member still choosing was heard, and in all.
    int m_link_wait = 0;
    // Unlike m_link_wait, this is never reset when a member is heard choosing, so it caps the
    // whole wait.
    int m_link_wait_all = 0;
    // Last choosing-packet count seen for each machine, compared by stillChoosing_.
    uint32_t m_choosing_seen[4] = {};
    // Set when the link drops to one member or times out; the destructor then keeps the own stage
    // and cars.
    bool m_gave_up = false;

private:
    void moveCursor_();
    void vote_();
    bool draw_lot_();
    bool stillChoosing_();
    void createGrid_();
    void voiceStep_();
    int lengthImage_(int hslot) const { return m_is_meter ? STAGE_DATA[hslot].data_meter : STAGE_DATA[hslot].data_mile; }
    bool versus_() const { return clMenuCore::isLive() && clMenuCore::getInstance().getMode() == GAME_MODE_VERSUS; }
    bool linked_() const { return versus_() && clNetwork::isLive(); }
    // Falls back to machine 0 without game I/O.
    int ownMachine_() const { return clGameIo::isLive() ? clGameIo::getInstance().getActiveMachineId() : 0; }
    emCarId ownCar_() const
    {
        return clGameIo::isLive() ? clGameIo::getInstance().getCarId(clGameIo::getInstance().getActiveMachineId())
                                  : CAR_ID_Q1_A;
    }
};

// The mirror flags are cleared at once and set only by the destructor from the decision, so a
// previous race's mirror does not show here.
clStageSelect::clPimpl::clPimpl()
    : m_is_meter(!clBackup::isLive() || clBackup::getInstance().getGameIo().m_speed_meter_mark == SPEED_METER_MARK_KM)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    for (int i = 0; i < SLOTS; ++i) {
        m_lap_count[i] = clGameIo::getCourseLapMax(i);
    }
    m_cmn_time = std::make_unique<clTimeDist>(9, m_timer.time(), 1000.0f, 100.0f);
    m_cmn_time->addPosition(-820.0f, 610.0f);
    if (clGameIo::isLive()) {
        clGameIo& io = clGameIo::getInstance();
        io.setMirrorMode(false);
        io.setMirrorModeStartFlip(false);
        // Reopens on the last played stage: stage ids 1..3 are used directly as the slot and
        // anything else becomes slot 0. For last stage 2, the cursor is slot 2 and the camera
        // comes from slot 1. m_cam_state 1 marks the camera as already in place.
        if (io.getLastStageId() != STAGE_ID_NO) {
            const int s = io.getLastStageId();
            const int a = s >= 1 && s <= 3 ? s : 0;
            m_cur = m_cur_pre = a;
            m_cam_next = a;
            m_cam_prev = a == 0 ? 3 : a - 1;
            setMotionCamera(clMenuCore::MOTION_STAGE_SELECT, a, clMenuCore::MOTION_STAGE_SELECT, a, 0.0f);
            m_cam_count = 0.0f;
            m_cam_state = 1;
        }
    }
    clMenuCore* core = clMenuCore::isLive() ? &clMenuCore::getInstance() : nullptr;
    // Every row starts at state 2 for the current slot.
    for (int i = 0; i < 3; ++i) {
        m_anim_sel[i] = std::make_unique<clSpriteAnime>(core != nullptr ? core->getSpriteManager(ANIM_SEL[i].spr_layer) : nullptr);
        startAnimRow(*m_anim_sel[i], ANIM_SEL[i].anim_id, animDataSel(m_cur, m_state));
    }
    for (int i = 0; i < 4; ++i) {
        m_anim_img[i] = std::make_unique<clSpriteAnime>(core != nullptr ? core->getSpriteManager(ANIM_IMG[i].spr_layer) : nullptr);
        startAnimRow(*m_anim_img[i], ANIM_IMG[i].anim_id, animDataImg(m_state));
    }
    m_anim_sel[2]->setImageReplace(2352, 1);
    replaceImages_();
    m_anim_decide = std::make_unique<clMenuStageSelectDecide>();
    // Input stays disabled until state 3 ends and calls setEnable(true).
    if (clMenuInput* in = menuInput(0)) {
        in->waitMode();
    }
}

// The stage defaults to the cursor's slot. It is replaced by the network's drawn stage only in
// versus without a give-up, with at least two members and a non-negative lot id.
clStageSelect::clPimpl::~clPimpl()
{
    emStageId stage = emStageId(STAGE_DATA[m_cur].stage_id);
    const bool drawn = versus_() && !m_gave_up && getActiveMatchMember() >= 2;
    if (drawn && clNetwork::getInstance().getLotStageId() >= 0) {
        stage = emStageId(clNetwork::getInstance().getLotStageId());
    }
    if (clMenuCore::isLive()) {
        clMenuCore::getInstance().setStage(stage);
    }
    if (clGameIo::isLive()) {
        clGameIo& io = clGameIo::getInstance();
        io.setStageId(stage);
        // After a draw, every other machine's car is copied from the network when it lies in 0..5;
        // the own car is left unchanged.
        if (drawn) {
            for (int i = 0; i < 4; ++i) {
                if (i != io.getActiveMachineId()) {
                    const int car = clNetwork::getInstance().getCarId(i);
                    if (car >= 0 && car < 6) {
                        io.setCarId(emPlayerId(i), emCarId(car));
                    }
                }
            }
        }
        io.setMirrorMode(m_is_mirror);
        io.setMirrorModeStartFlip(m_is_mirror);
    }
    for (auto& a : m_anim_sel) {
        a.reset();
    }
    for (auto& a : m_anim_img) {
        a.reset();
    }
    m_anim_decide.reset();
    m_cmn_time.reset();
    // Clears the callback only if it still points here, so a callback registered by a later screen
    // is left alone.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

// Counts the own machine plus every machine in the same match room on the same game-net server,
// and gives 1 without a network or a room. For example, the own cabinet and two room members on
// the same server give 3.
int clStageSelect::clPimpl::getActiveMatchMember()
{
    if (!clNetwork::isLive()) {
        return 1;
    }
    clNetwork& net = clNetwork::getInstance();
    clClientReceiver& rx = net.getClientReceiver();
    const int own_room = rx.getMatchRoomId();
    if (own_room < 0) {
        return 1;
    }
    const int server = net.getGameNetServerId();
    int n = 0;
    for (int m = 0; m < 4; ++m) {
        if (m == ownMachine_() || (rx.getMatchRoom(m) == own_room && net.getServerId(m) == server)) {
            ++n;
        }
    }
    return n;
}

// m_cur_pre is taken before any move, so after a step it holds the old slot. With no input and a
// valid slot, nothing happens. On an invalid slot, the cursor keeps going in the last direction,
// or +1 if there was none. Slots do not wrap: from slot 3 moving +1, the next slot is 4, so m_mov
// becomes 0 and the cursor stays.
void clStageSelect::clPimpl::moveCursor_()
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
    int next = m_cur + m_mov;
    // Skips over unselectable slots in the same direction.
    while (next >= 0 && next < SLOTS && !valid(next)) {
        next += m_mov;
    }
    if (next < 0 || next >= SLOTS) {
        m_mov = 0;
        return;
    }
    m_cur = next;
    m_state = m_mov > 0 ? 5 : 6;
    playSE(clMenuCore::SE_MOVE_CURSOR);
}

// Sent every frame of state 8: the course-select flow with the own stage, car and mirror goes to
// the members and, when a game net exists, to the server.
void clStageSelect::clPimpl::vote_()
{
    clNetwork& net = clNetwork::getInstance();
    clNBGPGNMenu p;
    p.set(GNF_MENU_COURSE_SELECT, emStageId(STAGE_DATA[m_cur].stage_id), ownCar_(), m_is_mirror);
    net.sendMember(p);
    if (net.getGameNet() != nullptr) {
        net.getGameNet()->sendServer(p);
    }
}

// Moves every machine that is not an entry-match member to the last place (3) and pulls up each
// machine ranked behind it. With ranks {0,1,2,3} and machine 1 absent, machines 2 and 3 move up to
// 1 and 2 and machine 1 becomes 3, giving {0,3,1,2}. This keeps the ranks distinct only if the
// table starts as an order of 0..3.
void clStageSelect::clPimpl::createGrid_()
{
    clGameIo& io = clGameIo::getInstance();
    int rank[4];
    for (int i = 0; i < 4; ++i) {
        rank[i] = io.getStartingGridTable(i);
    }
    for (int k = 0; k < 4; ++k) {
        if (clNetwork::getInstance().isEntryMatchMember(k) || rank[k] == 3) {
            continue;
        }
        const int r = rank[k];
        for (int j = 0; j < 4; ++j) {
            if (j != k && rank[j] > r) {
                --rank[j];
            }
        }
        rank[k] = 3;
    }
    for (int i = 0; i < 4; ++i) {
        io.setStartingGridTable(i, rank[i]);
    }
}

// True once the stage is known.
// A member of the room that sent a menu packet of its selection since the
// last frame has not voted yet but is there.
bool clStageSelect::clPimpl::stillChoosing_()
{
    clNetwork& net = clNetwork::getInstance();
    clClientReceiver& rx = net.getClientReceiver();
    const int room = rx.getMatchRoomId();
    const int own = clGameIo::getInstance().getActiveMachineId();
    bool heard = false;
    for (int j = 0; j < 4; ++j) {
        // The count is recorded for every machine, including the own, so the next call compares
        // against this frame only.
        const uint32_t n = net.getChoosingPackets(j);
        if (j != own && rx.isMatchRoomMember(room, j) && n != m_choosing_seen[j]) {
            heard = true;
        }
        m_choosing_seen[j] = n;
    }
    return heard;
}

bool clStageSelect::clPimpl::draw_lot_()
{
    clNetwork& net = clNetwork::getInstance();
    clGameIo& io = clGameIo::getInstance();
    // The match server's cabinet resends the grid, stage and mirror every frame of state 9, which
    // also covers members that miss a packet.
    const bool drawer = io.getActiveMachineId() == net.getMatchServer();
    if (drawer) {
        createGrid_();
        net.lotStageId();
        m_is_mirror = net.isMirrorMode();
        clNBGPGNStageLot p;
        p.set(emStageId(net.getLotStageId()), m_is_mirror, io.getStartingGridTable(0), io.getStartingGridTable(1),
              io.getStartingGridTable(2), io.getStartingGridTable(3));
        net.sendOtherMember(p);
    }
    // False while no stage has been drawn, so state 9 keeps waiting.
    if (net.getLotStageId() == -1) {
        return false;
    }
    if (!drawer) {
        // A received grid is used only if it is an order of 0..3. For example, {0,2,2,1} fails at
        // the second 2 and the own grid is kept.
        int grid[4];
        bool seen[4] = {};
        bool ok = true;
        for (int i = 0; i < 4; ++i) {
            grid[i] = net.getGrid(i);
            ok = ok && grid[i] >= 0 && grid[i] < 4 && !seen[grid[i]];
            if (ok) {
                seen[grid[i]] = true;
            }
        }
        if (ok) {
            for (int i = 0; i < 4; ++i) {
                io.setStartingGridTable(i, grid[i]);
            }
        } else {
            std::fprintf(stderr, "stage select: the drawn grid %d %d %d %d is no order of the four cabinets; the own grid stays\n",
                         grid[0], grid[1], grid[2], grid[3]);
        }
        m_is_mirror = net.isMirrorMode();
    }
    return true;
}

// States 3 and 5/6 set m_voice to 0 on their way to state 4, so the slot's voice plays each time
// the cursor settles.
void clStageSelect::clPimpl::voiceStep_()
{
    if (m_voice == 0) {
        playVoice(STAGE_DATA[m_cur].voice_id);
        m_voice = 1;
    } else if (m_voice == 1 && !isPlayVoice()) {
        m_voice = 2;
    }
}


// The stages' own images in place of the animations' placeholders (the
// jungle's pictures, four laps): also before the first frame is drawn.
void clStageSelect::clPimpl::replaceImages_()
{
    const stStageData& c = STAGE_DATA[m_cur];
    const stStageData& p = STAGE_DATA[m_cur_pre];
    // Row 0 shows the current slot's pictures and row 1 the previous slot's, so a move animates
    // from one to the other.
    const int img0[3][2] = {{2326, c.image1}, {2327, c.image2}, {2328, c.image3}};
    const int img1[3][2] = {{2326, p.image1}, {2327, p.image2}, {2328, p.image3}};
    for (int k = 0; k < 3; ++k) {
        m_anim_img[0]->setImageReplace(img0[k][0], img0[k][1]);
        m_anim_img[1]->setImageReplace(img1[k][0], img1[k][1]);
    }
    // Each pair maps a placeholder id in row 3 to an image: one stage's ids stand for the previous
    // slot's values and another stage's for the current slot's.
    const int img3[][2] = {
        {1985, c.image1},
        {252, p._nImageDifficult},
        {5, c._nImageDifficult},
        {358, lengthImage_(m_cur_pre)},
        {2429, lengthImage_(m_cur)},
        {2699, StageSelectLapImage(m_lap_count[m_cur_pre])},
        {2700, StageSelectLapImage(m_lap_count[m_cur])},
        {2217, p.cource},
        {1206, c.cource},
    };
    for (const auto& r : img3) {
        m_anim_img[3]->setImageReplace(r[0], r[1]);
    }
}

void clStageSelect::clPimpl::update_1()
{
    // Kept so the animation rows restart only on frames where the state changed.
    const int entry_state = m_state;
    clMenuInput* in = menuInput(0);
    m_timer.update();
    // The first selector row's isBound gates every state change that waits for the current row.
    const bool ended = m_anim_sel[0]->isBound();
    switch (m_state) {
    case 2:
        if (m_count == 0) {
            playVoice(VOICE_OPEN);
            m_count = 1;
        }
        if (ended) {
            m_state = 3;
            m_count = 0;
        }
        break;
    case 3:
        if (m_cam_state == 1 && ended) {
            m_timer.start();
            if (in != nullptr) {
                in->setEnable(true);
            }
            m_state = 4;
            m_count = 0;
            m_voice = 0;
        }
        break;
    case 4: {
        // While the camera still lags the cursor, input is ignored.
        if (m_cur != m_cam_prev) {
            break;
        }
        clInputInterface* dev = inputDevice(0);
        m_is_mirror = dev != nullptr && dev->chkOnSW(SW_VIEW);
        const int button = in != nullptr ? in->getButton() : 0;
        if ((button & (clMenuInput::CHOICE_A | clMenuInput::CHOICE_S)) != 0 && valid(m_cur)) {
            m_decide = true;
        }
        // After a press, m_decide stays set and the timer stays stopped until the camera settles
        // on the slot; only then does the screen enter state 7.
        if (valid(m_cur) && (m_decide || m_timer.time() <= 0)) {
            m_timer.stop();
            if (in != nullptr) {
                in->setEnable(false);
            }
            if (m_cam_next == m_cur && m_cur == m_cam_prev) {
                m_decide_count = 1;
                m_state = 7;
                playSE(clMenuCore::SE_CHOICE1);
            }
        } else {
            moveCursor_();
        }
        break;
    }
    case 5:
    case 6:
        if (ended) {
            m_cur_pre = m_cur;
            m_state = 4;
            m_voice = 0;
        }
        break;
    case 7:
        // Waits for the slot's voice to finish. A linked versus with at least two members goes on
        // to vote; otherwise the screen goes straight to the outro.
        if (m_voice == 2 && ended) {
            m_count = 0;
            if (linked_() && getActiveMatchMember() >= 2) {
                m_anim_decide->start();
                m_state = 8;
            } else {
                m_state = 11;
            }
        }
        break;
    case 8:
    case 9: {
        clNetwork& net = clNetwork::getInstance();
        if (m_state == 8) {
            vote_();
            clClientReceiver& rx = net.getClientReceiver();
            const int room = rx.getMatchRoomId();
            int voted = 0;
            // A room member counts once its flow is course select. The total is compared with
            // getActiveMatchMember, which always includes the own machine.
            for (int j = 0; j < 4; ++j) {
                if (rx.isMatchRoomMember(room, j) && net.getFlow(j) == GNF_MENU_COURSE_SELECT) {
                    ++voted;
                }
            }
            if (voted == getActiveMatchMember()) {
                m_count = 0;
                m_state = 9;
            }
        } else if (draw_lot_()) {
            m_count = 0;
            m_state = 10;
        }
        // Hearing a member still choosing restarts only the short wait.
        if (m_state < 10 && stillChoosing_()) {
            m_link_wait = 0;
        }
        // Losing every other member ends the wait without raising a match error.
        if (getActiveMatchMember() <= 1) {
            m_state = 11;
            m_gave_up = true;
        } else if (m_state < 10 && (++m_link_wait >= LINK_WAIT_FRAMES || ++m_link_wait_all >= CHOOSING_WAIT_FRAMES)) {
            std::fprintf(stderr, "stage select: the other cabinets did not vote or draw in %d frames; the own stage stays\n",
                         LINK_WAIT_FRAMES);
            net.raiseMatchError();
            m_gave_up = true;
            m_state = 11;
        }
        break;
    }
    case 10:
        // The drawn stage is handed to the decide animation once that animation is ready. Fifteen
        // frames later the decide sound and the drawn stage's voice play, and after 75 frames the
        // screen moves on.
        if (m_count == 0) {
            if (m_anim_decide->isBound()) {
                m_anim_decide->decide(emStageId(clNetwork::getInstance().getLotStageId()));
                m_count = 1;
            }
        } else {
            ++m_count;
            if (m_count == 15) {
                playSE(clMenuCore::SE_CHOICE1);
                for (const stStageData& s : STAGE_DATA) {
                    if (s.stage_id == clNetwork::getInstance().getLotStageId()) {
                        playVoice(s.voice_id);
                    }
                }
            }
            if (m_count > 75 && m_anim_decide->isBound()) {
                m_anim_decide->end();
                m_count = 0;
                m_state = 11;
            }
        }
        break;
    case 11:
        // The fade starts only when both the selector and the decide animation are done.
        if (ended && m_anim_decide->isBound()) {
            m_count = 0;
            m_phase = 2;
        }
        break;
    default:
        break;
    }
    if (m_decide_count >= 0) {
        ++m_decide_count;
    }
    // Selector rows restart from m_cur_pre, so a move plays the old slot's right or left row.
    // During moves, image row 1 keeps its running row instead of restarting.
    if (m_state != entry_state) {
        for (int i = 0; i < 3; ++i) {
            startAnimRow(*m_anim_sel[i], ANIM_SEL[i].anim_id, animDataSel(m_cur_pre, m_state));
        }
        for (int i = 0; i < 4; ++i) {
            if (i != 1 || (m_state != 5 && m_state != 6)) {
                startAnimRow(*m_anim_img[i], ANIM_IMG[i].anim_id, animDataImg(m_state));
            }
        }
    }
    replaceImages_();
    for (auto& a : m_anim_sel) {
        a->update();
    }
    for (auto& a : m_anim_img) {
        a->update();
    }
    m_cmn_time->setTime(m_timer.time());
    m_cmn_time->update();
    m_anim_decide->update();
    voiceStep_();
    stepRingCamera(clMenuCore::MOTION_STAGE_SELECT, SLOTS, m_cur, m_cam_state, m_cam_count, m_cam_prev, m_cam_next);
    // The current choice goes to the other members every frame up to the decision and stops once
    // voting starts.
    if (linked_() && m_state <= 7) {
        clNBGPGNMenu pk;
        pk.set(GNF_NO, emStageId(STAGE_DATA[m_cur].stage_id), ownCar_(), false);
        clNetwork::getInstance().sendOtherMember(pk);
    }
}

void clStageSelect::clPimpl::draw()
{
    // The screen is cleared even when no menu core exists.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore& core = clMenuCore::getInstance();
    core.drawModel();
    if (m_phase > 0) {
        // Flushes after each draw group: sel 0 (mask), sel 1, img 0, img 1 (mask), img 2.
        struct stItem {
            clSpriteAnime* anim;
            const stAnimEntry* entry;
            bool last_of_table;
        };
        const stItem items[7] = {
            {m_anim_sel[0].get(), &ANIM_SEL[0], false}, {m_anim_sel[1].get(), &ANIM_SEL[1], false},
            {m_anim_sel[2].get(), &ANIM_SEL[2], true},  {m_anim_img[0].get(), &ANIM_IMG[0], false},
            {m_anim_img[1].get(), &ANIM_IMG[1], false}, {m_anim_img[2].get(), &ANIM_IMG[2], false},
            {m_anim_img[3].get(), &ANIM_IMG[3], true},
        };
        core.beginSprite();
        bool mask = false;
        for (int i = 0; i < 7; ++i) {
            const stItem& it = items[i];
            it.anim->draw(it.entry->blend_mode, 1.0f);
            mask = mask || it.entry->spr_layer == clMenuCore::SPR_LAYER_MASK;
            // items[i + 1] is read only when the entry is not the last of its table, so the last
            // item never reads past the array.
            const bool group_ends = it.last_of_table || items[i + 1].entry->group != it.entry->group;
            if (!group_ends) {
                continue;
            }
            // The mirror badge joins the last group. For the first 30 of every 60 frames after the
            // decision, its vertices are pushed apart horizontally by 256·sin(6°·n), where n is
            // the frame within the cycle; the push peaks at 256 when n is 15.
            if (i == 6 && m_is_mirror) {
                float a = 0.0f;
                if (m_decide_count > 0 && m_decide_count % 60 < 30) {
                    a = 256.0f * std::sin(6.0f * float(m_decide_count % 60) * 3.14159265f / 180.0f);
                }
                clSpriteEntry badge(MIRROR_BADGE, true);
                badge.setPosition(584.0f, 570.0f, 0.0f);
                badge.setScale(1.0f, 1.0f);
                badge.setCenter(0.0f, 0.0f);
                badge.m_rot = 0.0f;
                const clPoint2f off[4] = {{a, 0.0f}, {-a, 0.0f}, {-a, 0.0f}, {a, 0.0f}};
                badge.setOffsetVertex(off);
                badge.setBlendMode(nsSprite::BLEND_MODE_NONE);
                core.getSpriteManager(clMenuCore::SPR_LAYER_MAIN)->entry(badge);
            }
            core.endSprite();
            // The mask flag is set when any entry of the flushed group is on the mask layer.
            core.drawSprite(mask, false);
            core.beginSprite();
            mask = false;
        }
        core.endSprite();
        // The countdown display is hidden once voting starts.
        if (m_state < 8) {
            m_cmn_time->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
        }
        m_anim_decide->draw();
    }
    if (m_phase > 1) {
        fillScreen(0.0f, 0.0f, 0.0f, m_fade_a);
    }
    DebugString(3, 3, "STAGE SELECT (%d, %d, %d)", m_state, m_cur, m_timer.time());
}

clStageSelect::clStageSelect() : m_pimpl(std::make_unique<clPimpl>()) {}

clStageSelect::~clStageSelect() = default;

void* clStageSelect::run(void*)
{
    clPimpl& p = *m_pimpl;
    for (;;) {
        if (p.m_phase == 0) {
            setMotionCamera(clMenuCore::MOTION_STAGE_SELECT, 9, clMenuCore::MOTION_STAGE_SELECT, 0, 0.0f);
            p.m_phase = 1;
        } else if (p.m_phase == 1) {
            p.update_1();
        } else if (p.m_phase == 2) {
            // The fade takes 8 frames: after 7 steps the count is about 0.93, and the 8th step
            // passes 1.
            p.m_fade_count += 0.13333334f;
            if (p.m_fade_count < 1.0f) {
                p.m_fade_a = p.m_fade_count;
            } else {
                p.m_fade_a = 1.0f;
                p.m_fade_count = 0.0f;
                p.m_phase = clMenuCore::isLive() && clMenuCore::getInstance().getMode() == GAME_MODE_VERSUS ? 3 : 5;
            }
        } else {
            // Phases 3 and 5 both end here. Single, versus and time attack request their race; any
            // other mode requests nothing before the fiber is killed.
            switch (clMenuCore::isLive() ? clMenuCore::getInstance().getMode() : GAME_MODE_NO) {
            case GAME_MODE_SINGLE: requestSeq(SEQ_ID_SINGLE_RACE); break;
            case GAME_MODE_VERSUS: requestSeq(SEQ_ID_VERSUS_RACE); break;
            case GAME_MODE_TIMEATTACK: requestSeq(SEQ_ID_TIMEATTACK_RACE); break;
            default: break;
            }
            break;
        }
        yield();
    }
    kill();
    return nullptr;
}

emSeqId SeqStageSelect() { return runScreen<clStageSelect>("stage select"); }

// Loads the decide animation, every animation row and each stage's images with the badge.
// FreeSpriteStageSelect frees the same list, so the two must be kept equal.
void LoadSpriteStageSelect()
{
    clMenuStageSelectDecide::loadSprite();
    for (const stAnimEntry& e : ANIM_SEL) {
        loadAnimeSprites(e.anim_id);
    }
    for (const stAnimEntry& e : ANIM_IMG) {
        loadAnimeSprites(e.anim_id);
    }
    for (const stStageData& s : STAGE_DATA) {
        for (int image : {s.cource, s.image1, s.image2, s.image3, s.data_meter, s.data_mile, s._nImageDifficult,
                          MIRROR_BADGE}) {
            loadImageSprite(image);
        }
    }
}

void FreeSpriteStageSelect()
{
    clMenuStageSelectDecide::freeSprite();
    for (const stAnimEntry& e : ANIM_SEL) {
        freeAnimeSprites(e.anim_id);
    }
    for (const stAnimEntry& e : ANIM_IMG) {
        freeAnimeSprites(e.anim_id);
    }
    for (const stStageData& s : STAGE_DATA) {
        for (int image : {s.cource, s.image1, s.image2, s.image3, s.data_meter, s.data_mile, s._nImageDifficult,
                          MIRROR_BADGE}) {
            freeImageSprite(image, true);
        }
    }
}
