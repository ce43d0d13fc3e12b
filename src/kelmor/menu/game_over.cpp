/*
 * Plays the game-over screen. The constructor sets up the animation, the belt picture, the
 * volumes, the streams and the head LEDs; run waits until the tune has ended and the cabinet is
 * out of any match room; the destructor tears down the streams, errors, coin display and game IO.
 * clDisconnectNetwork sends a disconnect packet for a set number of frames. The free functions set
 * up the menu input and lamps before a continue screen and free the race's resources after one.
 */
#include "kelmor/menu/game_over.h"

#include <cstdio>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/coin.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/device/head_led.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_scene.h"
#include "kernel/debug_font.h"
#include "kernel/error_disp.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/sq_app_conf.h"
#include "kernel/stream_manager.h"
#include "netbox/network.h"
#include "service/menu_input.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"

using namespace nsMenuSeq;

namespace {

const char* const GAME_OVER_BGM = "data-global/sound/bgm/game_over.adx";
const char* const GAME_OVER_VOICE = "data-global/sound/voice/klrv_116.adx";
const int BGM_GAME_OVER = 16;
const int VOICE_GAME_OVER = 57;
// Frames for which clDisconnectNetwork repeats its disconnect packet.
const int DISCONNECT_FRAMES = 90;

clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

// Null unless the link is on, so the network steps are skipped on a lone cabinet.
clNetwork* network() { return linkOn() ? &clNetwork::getInstance() : nullptr; }

void clearFader()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(1, 1, 0, true);
    }
}

}  // namespace

class clGameOver::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;

    int m_bgm_handle = -1;
    int m_voice_handle = -1;
    clSpriteAnime m_anme;
};

clGameOver::clPimpl::clPimpl()
{
    m_anme.setAnime(nsSpriteId::ANIME_ID_SEL_GO_GAMEOVER, ANM_FEND, 0, 0, 10000);
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    clearFader();

    // The stream master, BGM and voice levels come from the saved volume conf; each handle's level
    // is its conf value times the table's entry for that sound.
    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    const float master = volume[VOLUME_CONF_STREAM], bgm = volume[VOLUME_CONF_BGM], voice = volume[VOLUME_CONF_VOICE];
    if (clStreamManager* st = streams()) {
        const clSoundVolume table;
        st->setMasterVolume(master);
        st->createStreamObj(4);
        m_bgm_handle = st->load(GAME_OVER_BGM, false);
        if (m_bgm_handle >= 0) {
            st->setVolume(m_bgm_handle, bgm * table.getBGMVolume(BGM_GAME_OVER));
        }
        m_voice_handle = st->load(GAME_OVER_VOICE, false);
        if (m_voice_handle >= 0) {
            st->setVolume(m_voice_handle, voice * table.getVoiceVolume(VOICE_GAME_OVER));
        }
    }
    clHeadLed::init(LED_GAME_OVER, 0);

    // The belt picture stays while a belt that was in use is still fastened.
    int mask = 1;
    // Bit 1 goes with main player 0 and bit 2 with the other; two players or a navigator need
    // both, so the mask becomes 3. Without game IO only bit 1 counts.
    if (clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        if (io.getPlayMember() == 2 || io.getNavigator()) {
            mask = 3;
        } else {
            mask = io.getMainPlayer() == 0 ? 1 : 2;
        }
    }
    const int belts = clKelmorSheetDevice::isLive() ? clKelmorSheetDevice::getInstance().getReceiveSeatBeltBit() : 0;
    // When no belt in the mask is reported fastened, or there is no sheet device, variant 1 of the
    // belt image is swapped in.
    if ((belts & mask) == 0) {
        m_anme.setImageReplace(nsSpriteId::IMAGE_ID_SEL_GO_BELT, 1);
    }
    m_anme.loadSprite();
}

clGameOver::clPimpl::~clPimpl()
{
    // Drops every stream, not only the two loaded here, and puts the master volume back to 1.
    if (clStreamManager* st = streams()) {
        st->all_destroy();
        st->destroyStreamObj();
        st->setMasterVolume(1.0f);
    }
    if (clErrorDisp::isLive()) {
        clErrorDisp::getInstance().clearAppear(ERROR_ID_1306);
    }
    if (clNetwork::isLive()) {
        clNetwork::getInstance().clearMatchError();
    }
    if (clCoin::isLive()) {
        // Resets the cost type to 0 and flashes the credit display.
        clCoin::getInstance().setCostType(0);
        clCoin::getInstance().creditFlash();
    }
    clearFader();
    if (clGraphics::isLive()) {
        clGraphics& g = clGraphics::getInstance();
        g.setClearBufferFlag(false);
        if (g.getCallback() == this) {
            g.setCallback(nullptr);
        }
    }
    m_anme.freeSprite();
    // The game IO is ended last, after the screen's own resources are freed.
    if (clGameIo::isLive()) {
        clGameIo::getInstance().end();
    }
}

void clGameOver::clPimpl::run(clFiber& hfiber)
{
    if (clStreamManager* st = streams()) {
        st->play(m_bgm_handle);
        st->play(m_voice_handle);
    }
    for (;;) {
        bool out = true;
        // On a link, each frame sends the game-over menu packet and calls matchingFinish again
        // while a room id is still held.
        if (clNetwork* net = network()) {
            if (clNBGameNet* gn = net->getGameNet()) {
                clNBGPGNMenu p;
                p.set(GNF_GAME_OVER, nsKelmorGameDef::STAGE_ID_NO, nsKelmorGameDef::emCarId(0), false);
                gn->sendAllways(p);
            }
            const bool in_room = net->getClientReceiver().getMatchRoomId() >= 0;
            if (in_room) {
                net->matchingFinish();
            }
            // The cabinet counts as out when it holds no room or the network shows an error; with
            // no link it is always out.
            out = !in_room || net->isDispError();
        }
        // The title loop flag follows out on every frame.
        clApplication::getInstance().setTitleLoopFlag(out);
        const clStreamManager* st = streams();
        // A BGM that failed to load counts as finished, so then only the room state can hold the
        // screen.
        const bool tune_on = st != nullptr && m_bgm_handle >= 0 && st->isPlay(m_bgm_handle);
        // Leaving needs both the tune over and the cabinet out of the room; the bookkeeping ends
        // the play only here.
        if (!tune_on && out) {
            if (clBookkeeping::isLive()) {
                clBookkeeping::getInstance().endPlay();
            }
            requestSeq(SEQ_ID_EXIT);
            if (clGraphics::isLive()) {
                clGraphics::getInstance().setClearBufferFlag(false);
            }
            return;
        }
        m_anme.update();
        hfiber.yield();
    }
}

void clGameOver::clPimpl::draw()
{
    m_anme.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    DebugString(3, 3, "GAME OVER");
}

clGameOver::clGameOver() : m_pimpl(std::make_unique<clPimpl>()) {}

clGameOver::~clGameOver() = default;

void* clGameOver::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

void* clDisconnectNetwork::run(void*)
{
    if (clNetwork* net = network()) {
        if (clNBGameNet* gn = net->getGameNet()) {
            // One packet per frame; with no link or no game net the screen exits at once.
            for (int i = 0; i < DISCONNECT_FRAMES; ++i) {
                clNBGPDisconnect p;
                p.set();
                gn->sendAllways(p);
                yield();
            }
        }
    }
    requestSeq(SEQ_ID_EXIT);
    kill();
    return nullptr;
}

emSeqId SeqGameOver() { return runScreen<clGameOver>("game over"); }

emSeqId SeqDisconnectNetwork() { return runScreen<clDisconnectNetwork>("disconnect"); }

void initSeq()
{
    clMenuInput* in = menuInput(0);
    if (in != nullptr) {
        in->setEnable(true);
    }
    // alone means game IO is live with one member; left means main player 0, or no game IO.
    const bool alone = clGameIo::isLive() && clGameIo::getInstance().getPlayMember() == 1;
    const bool left = !clGameIo::isLive() || clGameIo::getInstance().getMainPlayer() == 0;
    if (clMenuLED::isLive()) {
        clMenuLED& led = clMenuLED::getInstance();
        const auto on = clMenuLED::LAMP_STATE_BLINK_LOW;
        const auto off = clMenuLED::LAMP_STATE_OFF;
        // Two players light both driver lamps and one player lights only that side: for example,
        // alone with main player 1 blinks the right lamp and turns the left one off.
        led.setLampState(clMenuLED::LAMP_ID_DRIVER_LEFT, !alone || left ? on : off, false);
        led.setLampState(clMenuLED::LAMP_ID_DRIVER_RIGHT, !alone || !left ? on : off, false);
    }
    if (in != nullptr) {
        // The menu input follows the same rule: every device for two players, otherwise only the
        // main player's side.
        in->setMainDevice(!alone ? clMenuInput::MAIN_DEVICE_ALL
                                 : left ? clMenuInput::MAIN_DEVICE_LEFT : clMenuInput::MAIN_DEVICE_RIGHT);
    }
    clHeadLed::init(LED_MENU, 0);
}

void fragileDestroy()
{
    if (clFragileManager::isLive()) {
        clFragileManager::destroy();
    }
}

void racedestroy()
{
    // Order: breakable objects, then sprite images, then the race draw objects, then the car
    // models.
    fragileDestroy();
    if (clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().freeAll(false);
    }
    if (clDrawObjectCache::isLive()) {
        clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
    }
    // What the tips screen made in start-up's place.
    nsRaceScene::endCarModels();
}
