/*
 * Runs the versus continue screen that follows a race: each cabinet's player chooses whether to
 * race again, and when cabinets are linked, the room decides together whether enough of them stay
 * for a rematch. SeqVersusContinue returns early on error 1306 or when exactly one member is still
 * racing. Otherwise it runs clContinueVersus, whose fiber calls clPimpl::frame and yields until
 * the screen has answered, then lets closeContinue free the race. Each frame, clPimpl's update_
 * reads new presses, runs the countdown (locally, or following the link's shared timer), steps the
 * state machine in m_state, and then refreshes the player panels and animations. answer_ turns
 * m_choice_continue and m_no_vs into the sequence id.
 */
#include "kelmor/menu/continue_versus.h"

#include <algorithm>
#include <cstdio>

#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/continue_single.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/menu_continue_msg.h"
#include "kelmor/menu/menu_continue_time.h"
#include "kelmor/menu/menu_player_panel.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_wait_entry_credit.h"
#include "kelmor/race/game_io.h"
#include "kernel/debug_font.h"
#include "kernel/error_disp.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "service/menu_input.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

#include <GL/gl.h>

using namespace nsMenuSeq;
using namespace nsContinue;
using namespace nsKelmorGameDef;

namespace {

const char* const VERSUS_VOICE = "data-global/sound/voice/klrv_243.adx";
// Voice ids passed to playVoice: one for a single-player result, one for a rematch.
const int VOICE_SINGLE = 12;
const int VOICE_REMATCH = 13;
// Panel centres for 2, 3 and 4 cabinets, spread around the screen's middle. For example, two
// panels sit at x 522 and 758.
const float PARTS_POS_2[2][2] = {{522, 623}, {758, 623}};
const float PARTS_POS_3[3][2] = {{404, 623}, {639, 623}, {876, 623}};
const float PARTS_POS_4[4][2] = {{286, 623}, {522, 623}, {758, 623}, {994, 623}};
// The four-cabinet window image is swapped for one of these when there are 3 or 2 cabinets.
const int WINDOW_IMAGE_4 = nsSpriteId::IMAGE_ID_SEL_WAIT_WINDOW2;
const int WINDOW_IMAGE_3 = 2368;
const int WINDOW_IMAGE_2 = 2087;
const int MESSAGE_IMAGE_US = 218;
// The link's timer is clamped to 0..20.9 whenever it is read. Because of this, the COIN_RESET_TIME
// of 21 sent to the owner shows as 20.9.
const float LINK_TIMER_MAX = 20.9f;
const float COIN_RESET_TIME = 21.0f;
// The local countdown used once this cabinet plays on alone.
const float ALONE_TIME = 10.999f;
// A view press takes 28 frames off the countdown.
const float VIEW_CUT_FRAMES = 28.0f;
// Frames a room cancel may wait for the link, as the race's syncs do; a flow
// sync waits as long after the room's countdown has run out, as the others
// may decide until then.
const int LINK_WAIT_FRAMES = 300;

// Null when the link is off; every caller treats null as unlinked play.
clNetwork* network() { return linkOn() ? &clNetwork::getInstance() : nullptr; }

int activeMachine() { return clGameIo::isLive() ? clGameIo::getInstance().getActiveMachineId() : 0; }

}  // namespace

// The versus screen built on clScreen's batch, countdown and message animations. It adds the
// player panels, the result message, the darkening mask and the room's link bookkeeping.
class clContinueVersus::clPimpl : public clScreen {
public:
    clPimpl();

private:
    void draw() override;
    void update_() override;
    // Declining gives NO. Continuing alone (m_no_vs) enters a single game. Continuing with the
    // room gives the versus rematch.
    emSeqId answer_() const override
    {
        return !m_choice_continue ? SEQ_ID_CONTINUE_NO
               : m_no_vs          ? SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME
                                  : SEQ_ID_CONTINUE_VERSUS_GAME_YES;
    }
    // hview: VIEW is pressed this frame.
    void updateTimer_(bool hview);
    void updateState_(bool hstart);
    void updateMachine_();
    void checkCredit_();
    // The link's owner names itself as the owner: false once it is lost.
    bool ownerAgreed_() const;
    // A member connected to this cabinet and to the owner, in its match room.
    bool inRoom_(int hmember) const;
    // Members of the room waiting to continue; hentry: only those enabled
    // for entry.
    int countWaiting_(bool hentry) const;
    // The flow sync of the waiting room; true once done or given up.
    bool syncWait_();
    // The room entry cancelled; true once done or given up.
    bool cancelRoom_();
    // A negative hmember sends the timer to every member; otherwise it goes only to that member.
    void sendTimer_(int hmember, float htime);
    void startAlone_();
    // Grows the darkening; true once it is at its full 0.5.
    bool darken_();
    // A negative hvoice shows the message without a voice.
    void showResult_(clMenuContinueMsg::emMsg hmsg, int hvoice);

    // Bounds every panel loop; it is taken once from totalMachine.
    const int m_total_machine;
    std::unique_ptr<clMenuContinuePart> m_anim_part[4];
    std::unique_ptr<clMenuContinueMsg> m_anim_msg;
    // Set by startAlone_. From then on the countdown runs here instead of following the link.
    bool _bUseLocalTimer = false;
    // Recounted each frame by updateMachine_: panels waiting to continue, and panels in the room
    // still deciding.
    int m_entry_number = 0;
    int m_no_entry_number = 0;
    // Raised by updateMachine_ and consumed at the start of the next update_, where it starts the
    // COIN_PACKET_COUNT resends.
    bool m_reset_timer = false;
    bool m_no_vs = false;
    bool m_isWinnerContinueFree = false;
    bool m_winner_continue = false;
    // Per cabinet: 0 not in the room, 1 in the room but not yet waiting to continue, 2 waiting to
    // continue.
    int m_machine[4] = {};
    // Frames spent in state 16 or 9. The screen closes only after 60 of them and once the message
    // animation has ended.
    float m_count = 0.0f;
    // Alpha of the black mask, from 0 to 0.5. It is drawn over the panels and digits but under the
    // result message.
    float m_mask = 0.0f;
    // Frames spent on a sync or a cancel the link has not yet carried out.
    int m_link_wait = 0;
    // Once m_synced is set, syncWait_ stays true without syncing again. m_gave_up makes the room
    // count as nobody waiting.
    bool m_synced = false;
    bool m_gave_up = false;
};

clContinueVersus::clPimpl::clPimpl() : m_total_machine(totalMachine("versus continue"))
{
    clGameIo* io = clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
    const int own = activeMachine();
    if (clCoin* c = coin()) {
        // The play member count picks the cost type: 3 when it is 2, otherwise 2.
        c->setCostType(io != nullptr && io->getPlayMember() == 2 ? 3 : 2);
        c->creditFlash();
    }
    _bDispCreditMessage = true;
    m_isWinnerContinueFree = io != nullptr && io->isWinnerFreeContinue();
    // The race winner with a free continue starts at state 14. No price is asked, so the credit
    // message and start lamp stay off.
    if (m_isWinnerContinueFree && io->getRaceWinner() == own) {
        m_winner_continue = true;
        m_state = 14;
        m_cursor = 1;
        _bDispCreditMessage = false;
        if (clCoin* c = coin()) {
            c->setStartLed(false);
            c->setDispFlag(false, false);
        }
    } else if (clCoin* c = coin()) {
        // Any other player sees the start lamp lit only under free play.
        c->setStartLed(isFreePlay());
        c->setDispFlag(false, true);
    }
    setViewLamp(true);
    // Credit is checked before the message is built, so coins already inserted count. With enough
    // credit the prompt opens at 21 instead of 17. The winner is excluded because checkCredit_
    // grants it freely and it must stay at 14.
    checkCredit_();
    makeCreditMessage_();
    if (m_use_continue && !m_winner_continue) {
        m_state = 21;
        m_cursor = 1;
    }
    const int language = clBackup::isLive() ? clBackup::getInstance().getGameIo().m_language_mode : LANGUAGE_MODE_JP;
    m_anim[1] = std::make_unique<clSpriteAnime>(m_spr_mng.get());
    // The message row comes from ANIM_DATA[m_state], so m_state must already be final here.
    m_anim[1]->setAnime(nsSpriteId::ANIME_ID_SEL_CONTINUE_CUS, ANIM_DATA[m_state].anm, ANIM_DATA[m_state].start,
                        ANIM_DATA[m_state].size, 10000);
    // The message image follows the language; any language other than JP, CN or US keeps MES_A.
    if (language == LANGUAGE_MODE_JP || language == LANGUAGE_MODE_CN) {
        m_anim[1]->setImageReplace(nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_A, nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_B);
    } else if (language == LANGUAGE_MODE_US) {
        m_anim[1]->setImageReplace(nsSpriteId::IMAGE_ID_SEL_CONTINUE_MES_A, MESSAGE_IMAGE_US);
    }
    // The four-cabinet layout is the default for every total except 3 and 2.
    const float(*pos)[2] = PARTS_POS_4;
    if (m_total_machine == 3) {
        pos = PARTS_POS_3;
        m_anim[1]->setImageReplace(WINDOW_IMAGE_4, WINDOW_IMAGE_3);
    } else if (m_total_machine == 2) {
        pos = PARTS_POS_2;
        m_anim[1]->setImageReplace(WINDOW_IMAGE_4, WINDOW_IMAGE_2);
    }
    m_anim[1]->loadSprite();
    makeBackground_();
    m_anim_msg = std::make_unique<clMenuContinueMsg>(m_spr_mng.get());
    const int winner = io != nullptr ? io->getRaceWinner() : -1;
    for (int j = 0; j < m_total_machine; ++j) {
        // Only the winner's panel shows the straight-win count; the panel of this cabinet is
        // flagged as its own.
        const int wins = j == winner ? io->getCurrentStraightWinCount() : 0;
        m_anim_part[j] = std::make_unique<clMenuContinuePart>(clMenuPlayerPanel::emNumber(j), wins, j == own,
                                                              m_spr_mng.get());
        m_anim_part[j]->setPosition(pos[j][0], pos[j][1]);
    }
    if (clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        net.resetContinue();
        // The link's continue state is reset, and the countdown starts from the room's timer,
        // clamped.
        m_timer.setFloat(std::clamp(net.getContinueTimer(), 0.0f, LINK_TIMER_MAX));
    }
    // Menu input stays off until startCountdown_.
    setMenuInputs(false);
    m_voice = startVoice(VERSUS_VOICE);
}

void clContinueVersus::clPimpl::checkCredit_()
{
    // When the base reports a coin since the last frame, the reset time is resent to the owner for
    // the next 10 frames.
    if (clScreen::checkCredit_(m_winner_continue)) {
        m_in_coin_count = COIN_PACKET_COUNT;
    }
}

// Without a link there is no owner to lose, so the result is true. A false result therefore always
// means the link is on.
bool clContinueVersus::clPimpl::ownerAgreed_() const
{
    clNetwork* net = network();
    if (net == nullptr) {
        return true;
    }
    const int server = net->getGameNetServerId();
    return server >= 0 && net->isConnect(server) && net->isSameServer(server, server);
}

bool clContinueVersus::clPimpl::inRoom_(int hmember) const
{
    clNetwork& net = clNetwork::getInstance();
    // All four checks must hold: connected, entered, on the same server as the owner, and a match
    // member.
    return net.isConnect(hmember) && net.getClientReceiver().isConnectEntry(hmember) &&
           net.isSameServer(hmember, net.getGameNetServerId()) && net.isMatchMember(hmember);
}

// For example, with three cabinets of which two wait at GNF_CONTINUE_WAIT and one of those two has
// entry disabled, the result is 2 with hentry false and 1 with hentry true.
int clContinueVersus::clPimpl::countWaiting_(bool hentry) const
{
    clNetwork& net = clNetwork::getInstance();
    int n = 0;
    for (int j = 0; j < m_total_machine; ++j) {
        if (inRoom_(j) && (!hentry || net.isEntryEnable(j)) && net.getFlow(j) == GNF_CONTINUE_WAIT) {
            ++n;
        }
    }
    return n;
}

bool clContinueVersus::clPimpl::syncWait_()
{
    if (m_synced) {
        return true;
    }
    if (clNetwork::getInstance().sync(GNF_CONTINUE_WAIT, false)) {
        m_synced = true;
        m_link_wait = 0;
    } else if (m_timer.getFloat() <= 0.0f && ++m_link_wait >= LINK_WAIT_FRAMES) {
        // A room that never agrees is no room to wait in.
        std::fprintf(stderr, "versus continue: the room did not meet at the continue in %d frames\n",
                     LINK_WAIT_FRAMES);
        clNetwork::getInstance().raiseMatchError();
        m_synced = true;
        m_gave_up = true;
        m_link_wait = 0;
    }
    return m_synced;
}

// Called every frame until it returns true. After 300 frames without the cancel being carried out,
// it raises a match error and reports done anyway.
bool clContinueVersus::clPimpl::cancelRoom_()
{
    if (clNetwork::getInstance().matchingCancel()) {
        m_link_wait = 0;
        return true;
    }
    if (++m_link_wait >= LINK_WAIT_FRAMES) {
        std::fprintf(stderr, "versus continue: the room cancel was not carried out in %d frames\n", LINK_WAIT_FRAMES);
        clNetwork::getInstance().raiseMatchError();
        m_link_wait = 0;
        return true;
    }
    return false;
}

void clContinueVersus::clPimpl::sendTimer_(int hmember, float htime)
{
    clNetwork& net = clNetwork::getInstance();
    clNBGPGNContinueTimer p;
    p.setTimer(htime);
    if (hmember >= 0) {
        // A single member is reached only through the game net; without one, nothing is sent.
        if (clNBGameNet* gn = net.getGameNet()) {
            gn->send(hmember, p);
        }
    } else {
        net.sendMember(p);
    }
}

// Switches to a local 10.999-second countdown and state 25. It is reached only from state 15,
// after state 14 set m_choice_continue, so a START in state 26 answers ENTER_SINGLE_GAME.
void clContinueVersus::clPimpl::startAlone_()
{
    playSE(clMenuCore::SE_CHOICE1);
    m_no_vs = true;
    _bUseLocalTimer = true;
    m_timer.setFloat(ALONE_TIME);
    m_timer.start();
    if (clCoin* c = coin()) {
        c->setStartLed(true);
    }
    // START from here on is read as a new press.
    if (clMenuInput* in = menuInput(0)) {
        in->setEnable(true);
    }
    m_state = 25;
}

bool clContinueVersus::clPimpl::darken_()
{
    // Grows by 1/15 each call: after 7 calls it is about 0.467, and the 8th call clamps it to 0.5
    // and returns true.
    m_mask = std::min(m_mask + 1.0f / 15.0f, 0.5f);
    return m_mask >= 0.5f;
}

void clContinueVersus::clPimpl::showResult_(clMenuContinueMsg::emMsg hmsg, int hvoice)
{
    m_anim_msg->start(hmsg);
    if (hvoice >= 0) {
        playVoice(hvoice);
    }
    playSE(clMenuCore::SE_CHOICE1);
}

void clContinueVersus::clPimpl::updateTimer_(bool hview)
{
    // VIEW's 28-frame cut, in seconds. At a 1/60 period this is about 0.467.
    const float cut = VIEW_CUT_FRAMES * menuFramePeriod();
    clNetwork* net = network();
    if (net == nullptr || _bUseLocalTimer) {
        m_timer.update();
        const float t = m_timer.getFloat() - cut;
        // The local countdown is cut only while the result stays within 0..7 s. For example, 6.0
        // becomes about 5.53, while 10.0 is left alone.
        if (hview && t > 0.0f && t <= 7.0f) {
            m_timer.setFloat(t);
        }
    } else {
        // Linked, the countdown follows the room's timer each frame. Only the match server
        // broadcasts its own timer; the others send requests to it.
        m_timer.setFloat(std::clamp(net->getContinueTimer(), 0.0f, LINK_TIMER_MAX));
        m_timer.update();
        const int owner = net->getMatchServer();
        if (owner == activeMachine()) {
            sendTimer_(-1, m_timer.getFloat());
        }
        // A coin or a new decision pushes the room's timer back up for 10 frames. VIEW requests a
        // cut only while the result stays within 0..17 s.
        if (m_in_coin_count != 0) {
            sendTimer_(owner, COIN_RESET_TIME);
            --m_in_coin_count;
        } else if (hview) {
            const float t = m_timer.getFloat() - cut;
            if (t > 0.0f && t <= 17.0f) {
                sendTimer_(owner, t);
            }
        }
    }
    // The digits are redrawn from the countdown, whichever source set it.
    m_anim_time->setTime(m_timer.time());
}

void clContinueVersus::clPimpl::updateState_(bool hstart)
{
    // True once the message animation's current row has ended; most states wait for it before
    // moving on.
    const bool at_end = m_anim[1]->isBound();
    clNetwork* net = network();
    switch (m_state) {
    // The winner's intro: once it ends, the countdown starts, the continue is chosen, and the
    // background moves to its ending row.
    case 14:
        if (at_end) {
            m_timer.start();
            m_choice_continue = true;
            m_anim[0]->setAnime(nsSpriteId::ANIME_ID_SEL_CONTINUE_BG_CUS, ANM_FEND, 521, 28, 10000);
            m_state = 15;
        }
        break;
    case 15:
        // Unlinked, the winner continues alone once the mask is dark.
        if (net == nullptr) {
            m_timer.stop();
            if (darken_()) {
                showResult_(clMenuContinueMsg::MSG_NONE, VOICE_SINGLE);
                m_state = 16;
            }
        } else if (!ownerAgreed_()) {
            net->matchingCancel();
            startAlone_();
        } else if (syncWait_()) {
            m_timer.stop();
            net->setupEntryMatchMember();
            // Only entry-enabled members count here. n is capped at 4 for the message, so n of 3
            // shows MSG_REMATCH_2 + 1.
            const int n = m_gave_up ? 0 : countWaiting_(true);
            if (n >= 2) {
                if (darken_()) {
                    showResult_(clMenuContinueMsg::emMsg(clMenuContinueMsg::MSG_REMATCH_2 + std::min(n, 4) - 2),
                                VOICE_REMATCH);
                    m_state = 16;
                }
            } else if (cancelRoom_()) {
                startAlone_();
            }
        }
        break;
    // State 16 ends the screen. State 9 also raises the versus menu flag every frame, then passes
    // through 11 to end one frame later.
    case 16:
    case 9:
        if (m_state == 9 && clApplication::isLive()) {
            clApplication::getInstance().setVersusMenuFlag(true);
        }
        m_count += 1.0f;
        if (m_count >= 60.0f && m_anim_msg->isBound()) {
            if (m_state == 16) {
                m_phase = 1;
            } else {
                m_state = 11;
            }
        }
        break;
    case 11: m_phase = 1; break;
    // Intro rows; their end starts the countdown, which opens state 18 or 22.
    case 17:
    case 21:
        if (at_end) {
            startCountdown_();
        }
        break;
    // Waiting for enough credit. Losing the owner or the timeout closes the screen as a no.
    case 18:
        checkCredit_();
        if (m_use_continue) {
            m_state = 19;
        } else if (!ownerAgreed_()) {
            // net is non-null here, because ownerAgreed_ is false only when linked.
            net->raiseMatchError();
            setMenuInputs(false);
            m_state = 20;
        } else if (m_timer.isTimeout()) {
            setMenuInputs(false);
            m_state = 20;
        }
        break;
    case 19:
        if (at_end) {
            m_state = 22;
        }
        break;
    // The closing row has ended: the answer is NO.
    case 20:
    case 24:
        if (at_end) {
            m_choice_continue = false;
            m_no_vs = false;
            m_phase = 1;
        }
        break;
    // The START prompt; its timeout or a lost owner both close into 24, which answers NO.
    case 22:
        checkCredit_();
        if (!ownerAgreed_()) {
            m_no_vs = true;
            net->raiseMatchError();
            closePrompt_(24);
        } else if (m_timer.isTimeout()) {
            closePrompt_(24);
        } else if (hstart) {
            // A price that cannot be taken keeps the prompt up.
            clCoin* c = coin();
            // Under free play spendCredit is never reached; otherwise START succeeds only if the
            // credit can be spent.
            if (isFreePlay() || freeStartWithoutBoard() || (c != nullptr && c->spendCredit())) {
                closePrompt_(23);
                m_choice_continue = true;
                if (c != nullptr) {
                    c->setDispFlag(false, false);
                }
            } else {
                playSE(clMenuCore::SE_MISS_CHOICE);
            }
        }
        break;
    // After START: unlinked play shows the single result directly.
    case 23:
        if (net == nullptr) {
            m_timer.stop();
            if (darken_()) {
                showResult_(clMenuContinueMsg::MSG_SINGLE, VOICE_SINGLE);
                m_state = 9;
            }
        } else if (!ownerAgreed_() || syncWait_()) {
            m_timer.stop();
            if (!darken_()) {
                break;
            }
            int n = 0;
            if (ownerAgreed_() && !m_gave_up) {
                net->setupEntryMatchMember();
                n = countWaiting_(false);
            }
            if (n >= 2) {
                showResult_(clMenuContinueMsg::emMsg(clMenuContinueMsg::MSG_REMATCH_2 + std::min(n, 4) - 2),
                            VOICE_REMATCH);
                m_state = 9;
            } else if (cancelRoom_()) {
                showResult_(clMenuContinueMsg::MSG_SINGLE, VOICE_SINGLE);
                m_no_vs = true;
                m_state = 9;
            }
        }
        break;
    case 25:
        if (at_end) {
            m_state = 26;
        }
        break;
    // Playing alone: START here takes no credit.
    case 26:
        if (m_timer.isTimeout()) {
            setMenuInputs(false);
            m_choice_continue = false;
            m_no_vs = false;
            m_phase = 1;
        } else if (hstart) {
            setMenuInputs(false);
            playVoice(VOICE_SINGLE);
            m_timer.stop();
            m_state = 27;
        }
        break;
    case 27:
        if (at_end) {
            m_phase = 1;
        }
        break;
    default: break;
    }
}

void clContinueVersus::clPimpl::updateMachine_()
{
    // Each frame rebuilds both counts and every panel's state from the link; unlinked, every
    // cabinet reads 0.
    const int entry_before = m_entry_number;
    m_entry_number = 0;
    m_no_entry_number = 0;
    clNetwork* net = network();
    using P = clMenuPlayerPanel;
    for (int j = 0; j < m_total_machine; ++j) {
        m_machine[j] = 0;
        if (net != nullptr && inRoom_(j)) {
            m_machine[j] = net->getFlow(j) == GNF_CONTINUE_WAIT ? 2 : 1;
        }
        P& p = *m_anim_part[j];
        const P::emState s = p.getState();
        // A panel still sliding in is left to finish.
        if (s == P::ST_IN) {
            continue;
        }
        const bool gone = s == P::ST_NONE || s == P::ST_OUT;
        if (m_machine[j] == 0) {
            // A cabinet that leaves the room takes its panel out, but only from a looping state.
            if (s >= P::ST_LOOP && s <= P::ST_ENTRY_LOOP) {
                p.setState(P::ST_OUT);
            }
        } else if (m_machine[j] == 1) {
            if (gone) {
                p.setState(P::ST_IN);
            } else if (s != P::ST_LOOP) {
                p.setState(P::ST_LOOP);
            }
            ++m_no_entry_number;
        } else {
            if (gone) {
                p.setState(P::ST_IN);
            } else if (s != P::ST_ENTRY && s != P::ST_ENTRY_LOOP) {
                p.setState(P::ST_ENTRY);
            }
            ++m_entry_number;
        }
    }
    // Every new decision restarts the countdown for those still deciding.
    if (m_entry_number > entry_before && m_no_entry_number > (m_isWinnerContinueFree ? 1 : 0)) {
        m_reset_timer = true;
    }
}

void clContinueVersus::clPimpl::update_()
{
    // Read once per frame and shared by the state machine.
    const int presses = newPresses();
    if (m_reset_timer) {
        m_reset_timer = false;
        m_in_coin_count = COIN_PACKET_COUNT;
    }
    m_anim_cresit->update();
    // VIEW shortens the shared countdown in every state, also for a player
    // who has decided and waits with the menu input off: new presses of the
    // switch, read from the device the menu input reads it from.
    const clInputInterface* dev = inputDevice(0);
    updateTimer_(dev != nullptr && dev->chkSW(SW_VIEW));
    // The state before this frame, so updateAnimations_ sees a change made by updateState_.
    const int prev = m_state;
    // The CHOICE_S bit is START.
    updateState_((presses & clMenuInput::CHOICE_S) != 0);
    updateMachine_();
    updateAnimations_(prev);
    for (int j = 0; j < m_total_machine; ++j) {
        m_anim_part[j]->update();
    }
    m_anim_time->update();
    m_anim_msg->update();
}

void clContinueVersus::clPimpl::draw()
{
    // The order sets the layers: background, panels and digits, then the mask, then the result
    // message over the mask, then the fade.
    drawBack_();
    for (int j = 0; j < m_total_machine; ++j) {
        m_anim_part[j]->draw();
    }
    m_anim_time->draw();
    if (m_mask > 0.0f) {
        fillScreen(0.0f, 0.0f, 0.0f, m_mask);
    }
    m_anim_msg->draw();
    drawFront_();
}

clContinueVersus::clContinueVersus() : m_pimpl(std::make_unique<clPimpl>()) {}

clContinueVersus::~clContinueVersus() = default;

// Steps one frame per fiber turn until the screen has answered, then ends the fiber.
void* clContinueVersus::run(void*)
{
    while (m_pimpl->frame()) {
        yield();
    }
    kill();
    return nullptr;
}

emSeqId SeqVersusContinue()
{
    clGameIo* io = clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
    if (io != nullptr) {
        // Mirror mode is turned off before any early return.
        io->setMirrorMode(false);
    }
    // With error 1306 shown, the race's resources are freed and the answer is NO without any
    // screen.
    if (clErrorDisp::isLive() && clErrorDisp::getInstance().isAppear(ERROR_ID_1306)) {
        fragileDestroy();
        return SEQ_ID_CONTINUE_NO;
    }
    if (clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        net.setupEntryMatchMember();
        // Counts members still racing among at most four cabinets. Zero racing still runs the
        // screen; only exactly one skips it.
        const int total = std::min(totalMachine("versus continue"), 4);
        int racing = 0;
        for (int j = 0; j < total; ++j) {
            racing += net.isConnect(j) && net.getClientReceiver().isConnectEntry(j) && net.isMatchMember(j) &&
                      net.isRace(j);
        }
        // Alone in the room: nobody to continue against.
        if (racing == 1) {
            fragileDestroy();
            return SEQ_ID_CONTINUE_NO;
        }
    }
    initSeq();
    const emSeqId id = runScreen<clContinueVersus>("versus continue");
    // A continue interrupted by test mode or an error is no continue.
    closeContinue(id, id == SEQ_ID_CONTINUE_VERSUS_GAME_YES || id == SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME);
    return id;
}
