/*
 * Runs the title screen, which loops frame by frame until a start is accepted or the idle wait
 * runs out. An accepted start, from a START press or an inserted coin, spends a credit (or needs
 * no board in free start) and requests SEQ_ID_ENTER_GAME. When the wait runs out, the cabinet
 * exits alone without linked members, or first synchronises the title flow with them in two steps,
 * falling back to SEQ_ID_EXIT_NO_SYNC on a timeout. The screen owns its own sprite manager and
 * stream objects, and clGraphics calls draw through the callback. SeqTitle sets the in-coin and
 * after-attract flags before the loop runs.
 */
#include "kelmor/menu/title.h"

#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/coin.h"
#include "kelmor/console/console_object.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/device/head_led.h"
#include "kelmor/device/kelmor_device-recovery_motion.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/se_manager.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "kernel/system_sound.h"
#include "netbox/network.h"
#include "sprite/sprite_manager.h"

using namespace nsMenuSeq;

namespace {

const char* const JINGLE = "data-global/sound/bgm/Advertise_SE.adx";
const char* const TITLE_VOICE = "data-global/sound/voice/klrv_202.adx";
const char* const SEAT_VOICE = "data-global/sound/voice/klrv_300.adx";
const int ANIME_TITLE = 55;

// Null without a sound manager; every stream call checks it.
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

// The advertising sound setting gates the jingle and both voices.
bool advSound() { return clBackup::isLive() && clBackup::getInstance().getGameIo().m_adv_sound != 0; }

}  // namespace

class clTitle::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;

    int m_srm_id0 = -1;
    // One stream id reused for both voices; playStream_ destroys the previous voice before loading
    // the next.
    int m_srm_id1 = -1;
    // Frames before the title stops on its own. The count keeps falling below zero and serves as
    // the sync timeout clock.
    int m_next_seq_wait = 300;
    // Frame count that times the voices at frames 50 and 240.
    int m_frame = 0;
    std::unique_ptr<clSpriteManager> m_sprite_manager;
    std::unique_ptr<clConsoleAnimObj> atr_title_bg;
    bool m_push_flag = false;
    // Treated as a held START on every frame until a start is accepted.
    bool m_in_coin = false;
    // Chooses which pair of title flow statuses the sync uses.
    bool m_is_after_attract = false;
    bool m_is_sheet_move = false;

private:
    // False once the screen has asked for its next id.
    bool frame_(int& hsync_step);
    void playStream_(int& hid, const char* hname);
};

clTitle::clPimpl::clPimpl()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    m_sprite_manager = std::make_unique<clSpriteManager>(100);
    atr_title_bg = std::make_unique<clConsoleAnimObj>(m_sprite_manager.get(), ANIME_TITLE, ANM_FEND);
    atr_title_bg->setAnimeParam(1, 293, ANM_FEND);
    if (clCoin::isLive()) {
        clCoin& coin = clCoin::getInstance();
        coin.setDispFlag(true, true);
        clCoin::setDispAdFlag(false);
        coin.setStartLed(true);
        coin.setLogoFlag(false);
    }
    if (clSoundManager::isLive()) {
        clSoundManager::getInstance().getSEManager().createSEHandle(8, false);
    }
    if (clStreamManager* st = streams()) {
        st->createStreamObj(4);
        // The jingle is loaded here but played only in run, and only when advertising sound is on.
        m_srm_id0 = st->load(JINGLE, false);
    }
    clHeadLed::init(LED_TITLE, 0);
    // Seat motion needs both a motion level and the advertising motion setting; it lengthens the
    // wait to 390 frames so the seat voice at frame 240 fits.
    if (clBackup::isLive() && clBackup::getInstance().getHardSetting().m_motion_level != 0 &&
        clBackup::getInstance().getGameIo().m_adv_motion != 0) {
        m_is_sheet_move = true;
        if (clKelmorSheetDevice::isLive()) {
            clKelmorSheetDevice::getInstance().setGameStatus(KSGS_ADVERTISE_TITLE_CALL, true);
        }
        m_next_seq_wait = 390;
    }
}

// All streams are destroyed, including a voice still playing.
clTitle::clPimpl::~clPimpl()
{
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    atr_title_bg.reset();
    m_sprite_manager.reset();
    if (clStreamManager* st = streams()) {
        st->all_destroy();
        st->destroyStreamObj();
    }
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(true);
    }
}

// A failed load leaves hid negative and plays nothing.
void clTitle::clPimpl::playStream_(int& hid, const char* hname)
{
    clStreamManager* st = streams();
    if (st == nullptr) {
        return;
    }
    if (hid >= 0) {
        st->destroy(hid);
    }
    hid = st->load(hname, false);
    if (hid >= 0) {
        st->setVolume(hid, 0.8);
        st->play(hid);
    }
}

void clTitle::clPimpl::run(clFiber& hfiber)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(true);
    }
    if (advSound() && m_srm_id0 >= 0) {
        clStreamManager* st = streams();
        st->setVolume(m_srm_id0, 0.7);
        st->play(m_srm_id0);
    }
    // Local to this loop, so the sync step carries over from frame to frame.
    int sync_step = 0;
    while (frame_(sync_step)) {
        hfiber.yield();
    }
}

bool clTitle::clPimpl::frame_(int& hsync_step)
{
    ++m_frame;
    clInputInterface* dev = inputDevice(0);
    if (!m_push_flag && ((dev != nullptr && dev->chkSW(SW_START)) || m_in_coin)) {
        // When the credit cannot be spent, the start is not accepted; with m_in_coin set, it is
        // tried again every frame.
        if (freeStartWithoutBoard() || (boardFound() && clCoin::isLive() && clCoin::getInstance().spendCredit())) {
            if (clCoin::isLive()) {
                clCoin::getInstance().setStart();
            }
            if (clBookkeeping::isLive()) {
                clBookkeeping::getInstance().startPlay(false);
            }
            if (clSystemSound::isLive()) {
                clSystemSound::getInstance().play(clSystemSound::SYS_GAME_START);
            }
            m_push_flag = true;
            if (clKelmorDeviceRecoverMotion::isLive()) {
                clKelmorDeviceRecoverMotion::getInstance().setFlag(false);
            }
            if (m_is_sheet_move && clKelmorSheetDevice::isLive()) {
                clKelmorSheetDevice::getInstance().setGameStatus(KSGS_ADVERTISE_TITLE_CALL_CANCEL, true);
            }
        }
    }
    if (m_push_flag) {
        clApplication::getInstance().setTitleLoopFlag(false);
        if (clCoin::isLive()) {
            clCoin::getInstance().setDispFlag(false, true);
            clCoin::getInstance().setStartLed(false);
        }
        if (clGameIo::isLive()) {
            clGameIo::getInstance().begin();
        }
        requestSeq(SEQ_ID_ENTER_GAME);
        return false;
    }
    const emGNFlowStatus status = m_is_after_attract ? GNF_TITLE_AFTER_ATR : GNF_TITLE;
    const emGNFlowStatus wait_status = m_is_after_attract ? GNF_TITLE_AFTER_ATR_WAIT : GNF_TITLE_WAIT;
    clNetwork* net = clNetwork::isLive() ? &clNetwork::getInstance() : nullptr;
    // While the wait is not negative, a neutral flow status goes to the server each frame.
    // Afterwards, step 0 syncs the title status: success resets the count to 0 and moves to step
    // 1, and 900 frames without success exit unsynced. Step 1 syncs the wait status; success sets
    // step 2, which exits on the next frame, and after about 90 frames it exits unsynced. With the
    // default 300, syncing starts on frame 301.
    --m_next_seq_wait;
    if (m_next_seq_wait >= 0) {
        if (net != nullptr && net->getGameNet() != nullptr) {
            clNBGPGNFlowStatus p;
            p.set(GNF_NO, false);
            net->getGameNet()->sendServer(p);
        }
    } else {
        if (net == nullptr || net->getFreeMember() <= 1 || hsync_step == 2) {
            requestSeq(SEQ_ID_EXIT);
            return false;
        }
        if (hsync_step == 0) {
            if (net->syncTitle(status)) {
                m_next_seq_wait = 0;
                hsync_step = 1;
            } else if (m_next_seq_wait < -900) {
                requestSeq(SEQ_ID_EXIT_NO_SYNC);
                return false;
            }
        } else {
            if (net->syncTitle(wait_status)) {
                hsync_step = 2;
            }
            if (m_next_seq_wait < -90) {
                requestSeq(SEQ_ID_EXIT_NO_SYNC);
                return false;
            }
        }
    }
    // The background and voices advance only on frames where the screen stays.
    atr_title_bg->update();
    if (advSound()) {
        if (m_frame == 50) {
            playStream_(m_srm_id1, TITLE_VOICE);
        }
        if (m_is_sheet_move && m_frame == 240) {
            playStream_(m_srm_id1, SEAT_VOICE);
        }
    }
    return true;
}

void clTitle::clPimpl::draw()
{
    m_sprite_manager->begin();
    atr_title_bg->draw(1.0f);
    m_sprite_manager->end();
    m_sprite_manager->draw();
}

clTitle::clTitle() : m_pimpl(std::make_unique<clPimpl>()) {}

clTitle::~clTitle() = default;

void* clTitle::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

// With enough credit, the drawing callback is removed at once.
void clTitle::setInCoin()
{
    if (clCoin::isLive() && clCoin::getInstance().isEnoughCredit() && clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    m_pimpl->m_in_coin = true;
}

void clTitle::setAfterAttract(bool hflag) { m_pimpl->m_is_after_attract = hflag; }

// The in-coin start applies only to SEQ_ID_TITLE_INCOIN; the after-attract flag is always passed
// on.
emSeqId SeqTitle(emSeqId hseq_id, bool his_after_attract)
{
    return runScreen<clTitle>("title", [&](clTitle& t) {
        if (hseq_id == SEQ_ID_TITLE_INCOIN) {
            t.setInCoin();
        }
        t.setAfterAttract(his_after_attract);
    });
}
