/*
 * Runs the loading screen as a fiber. SeqLoading hides the coin and motion-alert overlays, puts
 * the seat into its safety-check status and runs clLoading through runScreen. clLoading::run calls
 * the pimpl's frame once per yield until it returns false. The pimpl plays the message animation
 * for ANIME_FRAMES frames, with the safety voice only on a cabinet with motion, and then waits for
 * the linked cabinets before it requests SEQ_ID_EXIT. Drawing is done by the graphics callback,
 * which the pimpl registers in its constructor and removes in its destructor.
 */
#include "kelmor/menu/seq_loading.h"

#include <GL/gl.h>

#include <cstdio>

#include "kelmor/device/coin.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/stream_manager.h"
#include "netbox/network.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

using namespace nsMenuSeq;

namespace {

const int ANIME_FRAMES = 211;
const int VOICE_FRAME = 10;
// Frames the linked cabinets may take to meet; then the match goes on
// without them, with the match error.
const int SYNC_LIMIT = 300;
const char* const SAFETY_VOICE = "data-global/sound/voice/klrv_300a.adx";

// True only when the sheet device is live and reports a motion level other than KSCML_NO, so a
// missing device counts as a cabinet without motion.
bool withMotion()
{
    return clKelmorSheetDevice::isLive() && clKelmorSheetDevice::getInstance().getCabinetMotionLevel() != KSCML_NO;
}

}  // namespace

class clLoading::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    // False once the screen is done.
    bool frame();
    void draw() override;

private:
    clSpriteManager m_spr_mng{100};
    clSpriteAnime m_anim{&m_spr_mng};
    clSpriteEntry m_no_motion{nsSpriteId::IMAGE_ID_SEL_CAUTION_1021, true};
    // 0 while the animation plays, 1 while the screen waits for the network sync.
    int m_phase = 0;
    // Stays -1 until the voice loads; a negative load result means the voice is neither given a
    // volume nor played.
    int m_handle = -1;
    int m_count = 0;
    int m_sync_count = 0;
    // Read once at construction, so the voice, the hidden seat message and the caution image agree
    // for the whole screen.
    bool m_motion;
};

clLoading::clPimpl::clPimpl() : m_motion(withMotion())
{
    m_anim.setAnime(nsSpriteId::ANIME_ID_SEL_PL_MESSAGE_CUS, ANM_FLOOP, 0, 0, 10000);
    m_anim.loadSprite();
    int width = clSqAppConf::DEFAULT_MAIN_SCREEN_XSIZE;
    if (clSqAppConf::isLive()) {
        width = clSqAppConf::getInstance().m_main_screen_xsize;
    }
    m_no_motion.setCenter(0.5f, 0.0f);
    m_no_motion.setPosition(float(width) * 0.5f, 130.0f, 0.0f);
    // Without live graphics, draw is never called and the screen only counts frames.
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
}

clLoading::clPimpl::~clPimpl()
{
    // Clears the callback only if it still points here, so a callback set by another screen stays
    // in place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    m_anim.freeSprite();
}

bool clLoading::clPimpl::frame()
{
    if (m_phase == 0) {
        // The count reaches 211 on the 211th frame, is reset to 0 and switches the phase, so the
        // animation phase lasts ANIME_FRAMES frames and the voice fires once, on frame 10.
        if (++m_count > ANIME_FRAMES - 1) {
            m_count = 0;
            m_phase = 1;
        }
        if (m_count == VOICE_FRAME && m_motion && clSoundManager::isLive()) {
            clStreamManager& st = clSoundManager::getInstance().getStreamManager();
            m_handle = st.load(SAFETY_VOICE, false);
            if (m_handle >= 0) {
                st.setVolume(m_handle, 0.8);
                st.play(m_handle);
            }
        }
        if (!m_motion) {
            m_anim.setImageReplace(nsSpriteId::IMAGE_ID_SEL_PL_MESSAGE_SEAT, nsSpriteId::IMAGE_ID_HIDE);
        }
        m_anim.update();
        return true;
    }
    // With no live network the screen exits at once. Otherwise it keeps returning true while sync
    // fails, for counts 1 to 299, and on the 300th failure it reports the match error and exits
    // anyway.
    if (clNetwork::isLive() && !clNetwork::getInstance().sync(GNF_LOADING_END, false)) {
        if (++m_sync_count < SYNC_LIMIT) {
            return true;
        }
        std::fprintf(stderr, "loading: the linked cabinets did not meet in %d frames\n", SYNC_LIMIT);
        clNetwork::getInstance().raiseMatchError();
    }
    requestSeq(SEQ_ID_EXIT);
    return false;
}

void clLoading::clPimpl::draw()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Clears through GL and then fills with black again, so the caution image and the animation
    // land on an opaque black screen.
    fillScreen(0.0f, 0.0f, 0.0f, 1.0f);
    m_spr_mng.begin();
    m_anim.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_spr_mng.end();
    m_spr_mng.draw();
    if (!m_motion && clGraphics::isLive()) {
        // Only queued into the shared PRW_0 batcher here; that batcher draws it later.
        clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)->entry(m_no_motion);
    }
}

clLoading::clLoading() : m_pimpl(std::make_unique<clPimpl>()) {}

clLoading::~clLoading() = default;

void* clLoading::run(void*)
{
    while (m_pimpl->frame()) {
        yield();
    }
    // Ends the fiber after the last frame, once the exit sequence has been requested.
    kill();
    return nullptr;
}

emSeqId SeqLoading()
{
    if (clKelmorSheetDevice::isLive()) {
        // Sets the safety-check status and sends it to the device at once, before the animation
        // starts.
        clKelmorSheetDevice::getInstance().setGameStatus(KSGS_SAFETY_CHECK, true);
        clKelmorSheetDevice::getInstance().transData();
    }
    if (clCoin::isLive()) {
        clCoin::getInstance().setDispFlag(false, false);
    }
    clCoin::setDispAdFlag(false);
    // Remembers whether the alert was live, so its drawing is turned back on only if this screen
    // turned it off.
    const bool alert = clMotionControlAlert::isLive();
    if (alert) {
        clMotionControlAlert::getInstance().setDrawFlag(false);
    }
    const emSeqId id = runScreen<clLoading>("loading");
    if (alert && clMotionControlAlert::isLive()) {
        clMotionControlAlert::getInstance().setDrawFlag(true);
    }
    return id;
}
