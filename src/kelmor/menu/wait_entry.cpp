/*
 * Runs the entry-waiting screen as a fiber. The pimpl builds the screen's animations, registers
 * itself as the graphics callback, and then run() calls update_0 once per yield until m_phase
 * leaves 0. update_0 drives m_state: 0 waits for the background's intro, 1 counts down while
 * polling coin, start and the network room, 2 and 3 hold a decided or cancelled result for 60
 * frames, and 4 and 6 fade to black. While linked, linkStep_ follows the network's entry timer
 * every frame. The destructor publishes the chosen mode, versus or single, to game IO and the menu
 * core.
 */
#include "kelmor/menu/wait_entry.h"

#include <algorithm>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/device/head_led.h"
#include "kelmor/device/kelmor_device-recovery_motion.h"
#include "kelmor/menu/menu_player_panel.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/menu/menu_wait_entry_back.h"
#include "kelmor/menu/menu_wait_entry_credit.h"
#include "kelmor/menu/menu_wait_entry_time.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/jvs.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "service/input_double_core.h"

#include <GL/gl.h>

using namespace nsMenuSeq;
using namespace nsKelmorGameDef;

namespace {

// Panel centres, one row per machine, picked by m_total_machine in the constructor; all sit at y
// 603, about 236 px apart.
const float PANEL_POS_2[2][2] = {{522, 603}, {758, 603}};
const float PANEL_POS_3[3][2] = {{404, 603}, {639, 603}, {876, 603}};
const float PANEL_POS_4[4][2] = {{286, 603}, {522, 603}, {758, 603}, {994, 603}};
// WINDOW_IMAGE_4 is the image that gets replaced; the 2- and 3-machine ids are what replace it.
const int WINDOW_IMAGE_4 = 842;
const int WINDOW_IMAGE_2 = 2087;
const int WINDOW_IMAGE_3 = 2368;
// Each of these is replaced by image 1 on every frame in which m_can_vs_cancel is false.
const int NO_VS_HINT[] = {843, 1235, 1994, 638, 316, 429, 193, 427, 433, 1731, 431, 2435, 663, 2437, 2433, 2432, 2434};
// Entry 0 is the replaced image; clamp(m_entry_num - 2, 0, 2) picks its replacement, so 2 members
// use entry 0 itself, 3 use entry 1, and 4 or more use entry 2.
const int image_id_change_entry_num[3] = {1304, 858, 1798};
const int VOICE_SINGLE = 12;
const int VOICE_VERSUS = 13;
const tdGOut0 LAMP_START = 0x80;
const tdGOut0 LAMP_VIEW = 0x08;
// Frames the room closing waits for the owner's answer, as the race's syncs do.
const int LINK_WAIT_FRAMES = 300;

// Does nothing when JVS is not live, so the screen also runs without the I/O board.
void setGOut(tdGOut0 hbits, bool hon)
{
    if (clJVS::isLive()) {
        hon ? clJVS::setGOut(hbits) : clJVS::clearGOut(hbits);
    }
}

// Returns null when the coin device is not live; every caller here checks for that.
clCoin* coin() { return clCoin::isLive() ? &clCoin::getInstance() : nullptr; }

}  // namespace

// Deriving from the graphics callback lets graphics call draw() for as long as this object stays
// registered.
class clWaitEntry::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void setEnterGame(bool hb);
    void run(clFiber& hfiber);
    void update_0();
    void draw() override;
    void checkMachine();
    int checkEntryNum();
    void checkCredit();
    bool checkEnterGame();

    // Bounds every per-machine loop; m_anim_prt has only four slots.
    const int m_total_machine;
    // Drives the shown countdown; while linked, linkStep_ overwrites it from the network's entry
    // timer.
    clCountDownTimer m_timer;
    std::unique_ptr<clMenuWaitEntryBack> m_anim_back;
    std::unique_ptr<clMenuWaitEntryTime> m_anim_tim;
    std::unique_ptr<clMenuWaitEntryPart> m_anim_prt[4];
    std::unique_ptr<clMenuWaitEntryCredit> m_anim_cresit;
    // run() loops while this is 0; states 4 and 6 raise it once their fade is complete.
    int m_phase = 0;
    // 0 intro, 1 countdown, 2 mode decided, 3 single play chosen, 4 fade after a decision, 6 fade
    // when an unentered player runs out of time or room.
    int m_state = 0;
    // Counts frames up to 60 in states 2 and 3; serves as the fade alpha from 0 to 1 in states 4
    // and 6.
    float m_count = 0.0f;
    // Per-machine code from checkMachine: 0 absent, 1 present, 2 entered, 3 racing outside this
    // match.
    int m_machine[4] = {};
    // The network's match member count, or -1 when there is no network.
    int m_entry_num = -1;
    // Set on entry; cleared for good once two or more members have matched.
    bool m_can_vs_cancel = false;
    bool m_no_vs = false;
    bool m_enter_game = false;
    // Sticky: checkCredit only ever sets it.
    bool m_use_continue = false;
    bool m_other_entry_disp = false;
    // Armed to 10 on a coin change; linkStep_ sends one timer request per frame until it reaches
    // 0.
    int m_in_coin_count = 0;
    // Stays GAME_MODE_NO until state 1 decides; the destructor maps every value other than versus
    // to single.
    emGameMode m_mode = GAME_MODE_NO;
    int m_window_image = WINDOW_IMAGE_4;
    // Frames the closing or the refusal has waited for the room to be matched.
    int m_link_wait = 0;

private:
    void state1_();
    // The owner's room answer, or true once it has been waited for too long
    // (the play then goes on alone).
    bool roomAnswered_(bool hmatched);
    void linkStep_();
    int activeMachine_() const
    {
        return clGameIo::isLive() ? clGameIo::getInstance().getActiveMachineId() : 0;
    }
};

// checkCredit runs before the panels are made, so an already playable credit switches the
// background to ST_READY in place of ST_IN.
clWaitEntry::clPimpl::clPimpl() : m_total_machine(totalMachine("wait entry")), m_timer(20, 5)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    m_anim_back = std::make_unique<clMenuWaitEntryBack>();
    m_anim_tim = std::make_unique<clMenuWaitEntryTime>(20);
    m_anim_back->setState(clMenuWaitEntryBack::ST_IN);
    m_anim_tim->setState(clMenuWaitEntryTime::ST_IN);
    checkCredit();
    if (m_use_continue) {
        m_anim_back->setState(clMenuWaitEntryBack::ST_READY);
    }
    const int own = activeMachine_();
    for (int j = 0; j < m_total_machine; ++j) {
        // Marks the panel of the active machine as the player's own.
        m_anim_prt[j] = std::make_unique<clMenuWaitEntryPart>(clMenuPlayerPanel::emNumber(j), j == own);
    }
    // A count other than 2, 3 or 4 leaves the panels at their default positions and keeps the
    // 4-machine window image.
    const float(*pos)[2] = nullptr;
    if (m_total_machine == 2) {
        pos = PANEL_POS_2;
        m_window_image = WINDOW_IMAGE_2;
    } else if (m_total_machine == 3) {
        pos = PANEL_POS_3;
        m_window_image = WINDOW_IMAGE_3;
    } else if (m_total_machine == 4) {
        pos = PANEL_POS_4;
    }
    if (pos != nullptr) {
        for (int j = 0; j < m_total_machine; ++j) {
            m_anim_prt[j]->setPosition(pos[j][0], pos[j][1]);
        }
    }
    m_anim_back->getAnim()->setImageReplace(WINDOW_IMAGE_4, m_window_image);
    clCoin::setDispAdFlag(false);
    // The credit display starts from the needed credit, clamped to at least 0, or from 0 without a
    // coin device.
    m_anim_cresit =
        std::make_unique<clMenuWaitEntryCredit>(std::max(coin() != nullptr ? coin()->getNeedCredit() : 0, 0), nullptr, false);
    if (clNetwork::isLive()) {
        clNetwork::getInstance().initEntry();
    }
}

// Animations are released first; the callback is cleared only if it is still this object, so a
// later screen's callback is left alone.
clWaitEntry::clPimpl::~clPimpl()
{
    m_anim_cresit.reset();
    for (auto& p : m_anim_prt) {
        p.reset();
    }
    m_anim_tim.reset();
    m_anim_back.reset();
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    const emGameMode mode = m_mode == GAME_MODE_VERSUS ? GAME_MODE_VERSUS : GAME_MODE_SINGLE;
    if (clGameIo::isLive()) {
        clGameIo::getInstance().setGameMode(mode);
    }
    if (clMenuCore::isLive()) {
        clMenuCore::getInstance().setMode(mode);
    }
    // Only an entered player gets the insert position, start LED, view lamp and head LED reset.
    if (m_enter_game) {
        if (clCoin* c = coin()) {
            c->setInsertPosition(0.0f, 0.0f);
            c->setStartLed(false);
        }
        setGOut(LAMP_VIEW, false);
        clHeadLed::init(LED_MENU, 0);
    }
}

// true shows the entry loop, lights both lamps, turns the start LED off and allows the versus
// cancel; false shows the coin display and lights the start LED so the player can press start.
void clWaitEntry::clPimpl::setEnterGame(bool hb)
{
    m_enter_game = hb;
    clCoin* c = coin();
    if (hb) {
        m_anim_back->setState(clMenuWaitEntryBack::ST_ENTRY_LOOP);
        m_other_entry_disp = true;
        setGOut(LAMP_VIEW, true);
        if (c != nullptr) {
            c->setDispFlag(false, true);
            c->setInsertPosition(0.0f, 0.0f);
            c->setStartLed(false);
        }
        setGOut(LAMP_START, true);
        m_can_vs_cancel = true;
    } else if (c != nullptr) {
        c->setDispFlag(true, true);
        c->setInsertPosition(0.0f, 0.0f);
        c->setLogoFlag(false);
        c->setStartLed(true);
    }
}

// Once the loop ends, an entered player goes to member select with every device as main and player
// 0 as main player; everyone else goes back to the title.
void clWaitEntry::clPimpl::run(clFiber& hfiber)
{
    while (m_phase == 0) {
        update_0();
        hfiber.yield();
    }
    if (m_enter_game) {
        if (clMenuInput* in = menuInput(0)) {
            in->setMainDevice(clMenuInput::MAIN_DEVICE_ALL);
        }
        if (clGameIo::isLive()) {
            clGameIo::getInstance().setMainPlayer(0);
        }
        requestSeq(SEQ_ID_PLAYER_MEMBER_SELECT);
    } else {
        requestSeq(SEQ_ID_TITLE);
    }
}

void clWaitEntry::clPimpl::update_0()
{
    clInputInterface* dev0 = inputDevice(0);
    clInputInterface* dev1 = inputDevice(1);
    // The timer advances every frame, before the state logic reads it.
    m_timer.update();
    switch (m_state) {
    case 0:
        // The start button is already polled while the intro plays.
        if (!m_enter_game) {
            checkEnterGame();
        }
        m_anim_tim->setTime(m_timer.time());
        if (m_anim_back->isBound()) {
            // Entering re-applies ENTRY_LOOP, because the intro may have changed the background's
            // state.
            m_timer.start();
            m_state = 1;
            m_count = 0.0f;
            if (m_enter_game) {
                m_anim_back->setState(clMenuWaitEntryBack::ST_ENTRY_LOOP);
            }
        }
        checkMachine();
        break;
    case 1: {
        m_anim_tim->setTime(m_timer.time());
        m_entry_num = clNetwork::isLive() ? clNetwork::getInstance().getMatchMember() : -1;
        // Two matched members end the chance to choose single play.
        if (m_can_vs_cancel && m_entry_num >= 2) {
            m_can_vs_cancel = false;
        }
        const int free_member = clNetwork::isLive() ? clNetwork::getInstance().getFreeMember() : 0;
        // Every condition must hold. Example: 4 machines, 2 matched, 5 s left and 1 free member
        // keep waiting; when the time reaches 0 the room closes.
        const bool keep_waiting = m_enter_game && m_timer.time() > 0 && !m_no_vs &&
                                  m_entry_num < m_total_machine && free_member > 0;
        bool closing = false;
        if (m_enter_game && !keep_waiting) {
            // The mode is decided only once: versus needs no single choice and at least two
            // connected same-server match members.
            if (m_mode == GAME_MODE_NO) {
                m_mode = !m_no_vs && checkEntryNum() >= 2 ? GAME_MODE_VERSUS : GAME_MODE_SINGLE;
            }
            closing = true;
        } else if (m_mode != GAME_MODE_NO) {
            closing = true;
        } else {
            if (m_enter_game && linkOn()) {
                clNetwork::getInstance().matchingIn();
                m_entry_num = clNetwork::getInstance().getMatchMember();
            }
            const clMenuWaitEntryBack::emState bs = m_anim_back->getState();
            // Moves the background from any of its idle loops to the entry animation.
            if (m_enter_game && (bs == clMenuWaitEntryBack::ST_LOOP || bs == clMenuWaitEntryBack::ST_READY ||
                                 bs == clMenuWaitEntryBack::ST_READY_LOOP)) {
                m_anim_back->setState(clMenuWaitEntryBack::ST_ENTRY);
            }
            // Single play is chosen with the view switch on device 0 and the left analog of device
            // 0 or device 1 above 0.7, while the cancel is still allowed.
            if (m_enter_game && m_can_vs_cancel && dev0 != nullptr && dev0->chkOnSW(SW_VIEW) &&
                (dev0->getAnalogL() > 0.7f || (dev1 != nullptr && dev1->getAnalogL() > 0.7f))) {
                m_no_vs = true;
                m_timer.stop();
                playVoice(VOICE_SINGLE);
                m_anim_tim->setState(clMenuWaitEntryTime::ST_OUT);
                m_anim_back->setState(clMenuWaitEntryBack::ST_CANCEL);
                m_state = 3;
                playSE(clMenuCore::SE_CHOICE1);
            }
            // The countdown is started on each frame the wait goes on, unless single play was
            // chosen.
            if (!m_no_vs) {
                m_timer.start();
            }
        }
        if (closing) {
            state1_();
        }
        // A player not yet entered stays in state 1 only while time is left and the room waits,
        // and keeps polling start; otherwise state 6 fades back to the title.
        if (m_state == 1) {
            const bool room_waits = clNetwork::isLive() && clNetwork::getInstance().isEnterEntry();
            if (!m_enter_game) {
                if (m_timer.time() > 0 && room_waits) {
                    if (m_mode == GAME_MODE_NO) {
                        checkEnterGame();
                    }
                } else {
                    m_state = 6;
                }
            }
        }
        // Switches the background to READY only on the frame the credit first becomes enough, and
        // only for a player not yet entered.
        const bool was_ready = m_use_continue;
        checkCredit();
        if (!was_ready && m_use_continue && !m_enter_game) {
            m_anim_back->setState(clMenuWaitEntryBack::ST_READY);
        }
        checkMachine();
        break;
    }
    case 2:
        // The versus menu flag is set on each of the 60 frames.
        clApplication::getInstance().setVersusMenuFlag(true);
        if (++m_count >= 60.0f) {
            m_count = 0.0f;
            m_state = 4;
        }
        break;
    case 3:
        // Without a link the 60-frame count starts at once; with a link it starts only after the
        // room cancel is answered or has timed out.
        if (!linkOn() || roomAnswered_(clNetwork::getInstance().matchingCancel())) {
            if (++m_count >= 60.0f) {
                m_count = 0.0f;
                m_state = 4;
            }
        }
        break;
    case 4:
    case 6:
        // State 4 reaches full black in 15 frames and state 6 in 30; then m_phase rises and
        // run()'s loop ends.
        m_count += m_state == 4 ? 1.0f / 15.0f : 1.0f / 30.0f;
        if (m_count >= 1.0f) {
            m_count = 1.0f;
            ++m_phase;
        }
        break;
    default:
        break;
    }
    // Runs in every state, including during the fades.
    if (linkOn()) {
        linkStep_();
    }
    if (!m_can_vs_cancel) {
        for (int image : NO_VS_HINT) {
            m_anim_back->getAnim()->setImageReplace(image, 1);
        }
    }
    // The player box and window image are re-applied every frame, since animation states can
    // change them.
    m_anim_back->setOtherPlayerBox(m_other_entry_disp);
    if (m_other_entry_disp) {
        m_anim_back->getAnim()->setImageReplace(WINDOW_IMAGE_4, m_window_image);
    }
    m_anim_back->update();
    m_anim_tim->update();
    // Slots beyond m_total_machine are null and skipped.
    for (auto& p : m_anim_prt) {
        if (p != nullptr) {
            p->update();
        }
    }
    m_anim_cresit->update();
}

// Closing the room: the mode is decided or nothing more is waited for.
void clWaitEntry::clPimpl::state1_()
{
    // Starts as true, so without a link, or for an unentered player, the closing only waits for
    // the time animation.
    bool result = true;
    if (linkOn() && m_enter_game) {
        clNetwork& net = clNetwork::getInstance();
        // Example: 3 matched with 3 counted gives matching(); 3 matched with only 2 connected
        // gives matchingCancel().
        const bool vs_possible = m_entry_num >= 2 && checkEntryNum() == m_entry_num;
        result = !m_no_vs && vs_possible ? net.matching() : net.matchingCancel();
        // A displayed network error counts as an answer, so the screen does not stall on it.
        if (!result && net.isDispError()) {
            result = true;
        }
        // Each failed try counts toward LINK_WAIT_FRAMES; once that is reached the play goes on
        // alone in single mode.
        result = roomAnswered_(result);
    }
    // Nothing is decided until the time animation is bound; then state 2 holds the result.
    if (m_anim_tim->isBound() && result) {
        if (m_mode == GAME_MODE_VERSUS) {
            playVoice(VOICE_VERSUS);
            m_anim_back->setState(clMenuWaitEntryBack::ST_DECIDE_VS);
            m_anim_back->getAnim()->setImageReplace(image_id_change_entry_num[0],
                                                    image_id_change_entry_num[std::clamp(m_entry_num - 2, 0, 2)]);
        } else {
            playVoice(VOICE_SINGLE);
            m_anim_back->setState(clMenuWaitEntryBack::ST_CANCEL);
        }
        m_anim_tim->setState(clMenuWaitEntryTime::ST_OUT);
        m_state = 2;
        playSE(clMenuCore::SE_CHOICE1);
        if (clNetwork::isLive()) {
            clNetwork::getInstance().setupEntryMatchMember();
        }
    }
    // Stops the timer on every call, even while the answer is still pending.
    m_timer.stop();
}

bool clWaitEntry::clPimpl::roomAnswered_(bool hmatched)
{
    if (hmatched) {
        return true;
    }
    // The counter is shared by state1_ and state 3 and is never reset here. Example: the first 299
    // failures return false, and the 300th logs and returns true.
    if (++m_link_wait < LINK_WAIT_FRAMES) {
        return false;
    }
    // Logs only when the count equals the limit, so the message appears once.
    if (m_link_wait == LINK_WAIT_FRAMES) {
        std::fprintf(stderr, "wait entry: the owner did not answer the room request in %d frames; the play goes on alone\n",
                     LINK_WAIT_FRAMES);
    }
    // Without a matched room there is no versus.
    m_mode = GAME_MODE_SINGLE;
    return true;
}

void clWaitEntry::clPimpl::linkStep_()
{
    clNetwork& net = clNetwork::getInstance();
    // The local countdown follows the network's only while the room is not full, single play is
    // not chosen, and time is left. The network value is clamped to 0–20.9 s, and a value of 0 or
    // less clears the timer.
    if (m_entry_num < m_total_machine && !m_no_vs) {
        const float t = net.getEntryTimer();
        if (m_timer.getFloat() > 0.0f) {
            if (t > 0.0f) {
                m_timer.setFloat(std::clamp(t, 0.0f, 20.9f));
            } else {
                m_timer.clear();
            }
            m_timer.update();
        }
    }
    clNBGameNet* gn = net.getGameNet();
    if (gn == nullptr) {
        return;
    }
    // One 21 s timer request goes out per frame for each pending coin insert.
    if (m_in_coin_count > 0) {
        clNBGPGNRequestTimer p;
        p.setTimer(21.0f);
        gn->sendServer(p);
        --m_in_coin_count;
    }
    clNBGPGNFlowStatus p;
    // Status goes to the server every frame: an entered player's view switch state, or GNF_NO.
    if (m_enter_game) {
        clInputInterface* dev = inputDevice(0);
        p.set(GNF_ENTRY, dev != nullptr && dev->chkSW(SW_VIEW));
    } else {
        p.set(GNF_NO, false);
    }
    gn->sendServer(p);
}

bool clWaitEntry::clPimpl::checkEnterGame()
{
    clCoin* c = coin();
    // A coin change arms the timer requests even after the player has entered.
    if (c != nullptr && c->isCoinChange()) {
        m_in_coin_count = 10;
    }
    if (m_enter_game) {
        return true;
    }
    clInputInterface* dev = inputDevice(0);
    if (dev != nullptr && dev->chkSW(SW_START)) {
        // Credit is spent only when a board is found; a free start without a board spends nothing.
        if (freeStartWithoutBoard() || (boardFound() && c != nullptr && c->spendCredit())) {
            clHeadLed::init(LED_MENU, 0);
            if (c != nullptr) {
                c->setDispFlag(false, true);
                c->setStart();
            }
            if (clBookkeeping::isLive()) {
                clBookkeeping::getInstance().startPlay(false);
            }
            if (clGameIo::isLive()) {
                clGameIo::getInstance().begin();
            }
            if (c != nullptr) {
                c->setStartLed(false);
            }
            setGOut(LAMP_VIEW, true);
            m_enter_game = true;
            m_anim_cresit->setState(clMenuWaitEntryCredit::ST_NONE);
            m_other_entry_disp = true;
        }
    } else if (c != nullptr) {
        // A data type of 3 is treated like enough credit. ST_INS_MORE_COIN is never replaced by
        // ST_INS_COIN, only by press start.
        if (c->getDataType() == 3 || c->getCredit() >= c->getNeedCredit()) {
            m_anim_cresit->setState(clMenuWaitEntryCredit::ST_PRESS_START);
        } else if (m_anim_cresit->getState() != clMenuWaitEntryCredit::ST_INS_MORE_COIN) {
            m_anim_cresit->setState(c->getCredit() != 0 || c->getRemain() != 0 ? clMenuWaitEntryCredit::ST_INS_MORE_COIN
                                                                             : clMenuWaitEntryCredit::ST_INS_COIN);
        }
    }
    return m_enter_game;
}

void clWaitEntry::clPimpl::checkCredit()
{
    clCoin* c = coin();
    // Data type 3, free start, or enough credit on a found board makes m_use_continue true.
    if ((c != nullptr && c->getDataType() == 3) || freeStartWithoutBoard() ||
        (boardFound() && c != nullptr && c->isEnoughCredit())) {
        m_use_continue = true;
    }
}

void clWaitEntry::clPimpl::checkMachine()
{
    clNetwork* net = clNetwork::isLive() ? &clNetwork::getInstance() : nullptr;
    const int own = activeMachine_();
    const int server = net != nullptr ? net->getGameNetServerId() : -1;
    // Without a network, every other machine gets code 0; choosing single play also hides the
    // others.
    for (int j = 0; j < m_total_machine; ++j) {
        int e = 0;
        if (j == own) {
            e = m_enter_game ? 2 : 1;
        } else if (net != nullptr && net->isSameServer(j, server)) {
            if (m_no_vs || !net->isConnect(j)) {
                e = 0;
            } else if (net->isWaitEntry(j)) {
                e = 2;
            } else if (net->isRace(j)) {
                e = net->isMatchMember(j) ? 2 : 3;
            } else {
                e = 1;
            }
        }
        m_machine[j] = e;
        clMenuWaitEntryPart& p = *m_anim_prt[j];
        using P = clMenuPlayerPanel;
        const P::emState s = p.getState();
        // A panel still in its intro is left to finish before its code is applied.
        if (s == P::ST_IN) {
            continue;
        }
        // Absent machines slide out; a gone panel of a present machine comes back in; the rest
        // switch only when their state differs.
        const bool gone = s == P::ST_NONE || s == P::ST_OUT;
        if (e == 0) {
            if (!gone) {
                p.setState(P::ST_OUT);
            }
        } else if (gone) {
            p.setState(P::ST_IN);
        } else if (e == 1 && s != P::ST_LOOP) {
            p.setState(P::ST_LOOP);
        } else if (e == 2 && s != P::ST_ENTRY && s != P::ST_ENTRY_LOOP) {
            p.setState(P::ST_ENTRY);
        } else if (e == 3 && s != P::ST_PLAYING) {
            p.setState(P::ST_PLAYING);
        }
    }
}

// Counts machines below m_total_machine that are match members, connected and on the same server;
// 0 without a network.
int clWaitEntry::clPimpl::checkEntryNum()
{
    if (!clNetwork::isLive()) {
        return 0;
    }
    clNetwork& net = clNetwork::getInstance();
    const int server = net.getGameNetServerId();
    int n = 0;
    for (int i = 0; i < m_total_machine; ++i) {
        if (net.isMatchMember(i) && net.isConnect(i) && net.isSameServer(i, server)) {
            ++n;
        }
    }
    return n;
}

void clWaitEntry::clPimpl::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fillScreen(0.0f, 0.0f, 0.0f, 1.0f);
    // The background is drawn through the menu core's sprite batch, so it appears only while the
    // menu core is live.
    if (clMenuCore::isLive()) {
        clMenuCore& core = clMenuCore::getInstance();
        core.beginSprite();
        m_anim_back->draw();
        core.endSprite();
        core.drawSprite(false, false);
    }
    m_anim_tim->draw();
    if (m_other_entry_disp) {
        for (auto& p : m_anim_prt) {
            if (p != nullptr) {
                p->draw();
            }
        }
    }
    m_anim_cresit->draw();
    // Black is drawn over everything with m_count as the alpha.
    if (m_state == 4 || m_state == 6) {
        fillScreen(0.0f, 0.0f, 0.0f, m_count);
    }
}

clWaitEntry::clWaitEntry() : m_pimpl(std::make_unique<clPimpl>()) {}

clWaitEntry::~clWaitEntry() = default;

// After the pimpl's loop ends and the next sequence is requested, the fiber kills itself.
void* clWaitEntry::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

void clWaitEntry::setEnterGame(bool hflag) { m_pimpl->setEnterGame(hflag); }

emSeqId SeqWaitEntry(bool henter_game)
{
    // The recovery-motion flag is cleared only when the sheet setting is on.
    if (clSqAppConf::isLive() && clSqAppConf::getInstance().m_sheet && clKelmorDeviceRecoverMotion::isLive()) {
        clKelmorDeviceRecoverMotion::getInstance().setFlag(false);
    }
    return runScreen<clWaitEntry>("wait entry", [&](clWaitEntry& w) { w.setEnterGame(henter_game); });
}
