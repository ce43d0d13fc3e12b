/*
 * Runs the seat's motion-stop notice. create makes the single instance and publishes it through
 * exchange_ under the seat's slot lock. The constructor registers it for the frame loop and as the
 * motion alert port. Each frame, run reads the switch from the seat: while not stopped, a press
 * raises the stop alert, shows the stop image, sets the seat's stop status and counts the stop.
 * The next frame that reads the switch on shows the resume image and sets the recover status. The
 * seat's service step clears the alert mode through reset, so that field is atomic. draw renders
 * the notice while a stop or an alert is in effect.
 */
#include "kelmor/device/kelmor_device-motion_stop.h"

#include <atomic>

#include "kelmor/records/bookkeeping.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/sq_app_conf.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace {

// The images that belong to the race notices (frames 100 to 189 of the
// notice animation); any other image takes the place of the message box.
const int race_images[8] = {1541, 2534, 2535, 1525, 1528, 2530, 2531, 2528};

bool isRaceImage(int i)
{
    for (int r : race_images) {
        if (r == i) {
            return true;
        }
    }
    return false;
}

bool seatConfigured()
{
    return clSqAppConf::getInstance().m_sheet;
}

}  // namespace

class clMotionControlAlert::clPimpl {
public:
    // m_sprite_manager is declared before m_anim, so it is built first and the animation can take
    // its address.
    clPimpl(bool hleft, bool hright) : m_sprite_manager(32), m_anim(&m_sprite_manager)
    {
        m_players[0] = hleft;
        m_players[1] = hright;
        m_anim.setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 0, 90, 10000);
    }

    void replaceImage(int i)
    {
        // Asking for the same image again leaves the running animation alone instead of restarting
        // it.
        if (i == m_img_now) {
            return;
        }
        // Race images start at frame 100 and replace image 1541; any other image starts at frame 0
        // and replaces 765.
        if (isRaceImage(i)) {
            m_anim.setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 100, 90, 10000);
            m_anim.setImageReplace(1541, i);
        } else {
            m_anim.setAnime(nsSpriteId::ANIME_ID_SEL_ERROR, ANM_FLOOP, 0, 90, 10000);
            m_anim.setImageReplace(765, i);
        }
        m_img_now = i;
    }

    bool m_enable = true;
    clSpriteManager m_sprite_manager;
    // Written by the seat's service step through reset().
    std::atomic<emMotionControlAlertMode> m_alert_mode{MOTION_CONTROL_ALERT_MODE_NOTHING};
    clSpriteAnime m_anim;
    // -1 until the first replaceImage, which no image id equals, so the first call always sets the
    // animation.
    int m_img_now = -1;
    // True from the stopping press until the resuming one.
    bool m_motion_stop = false;
    bool m_draw_flag = true;
    bool m_players[2] = {false, false};
};

bool clMotionControlAlert::create(bool hleft, bool hright)
{
    if (sm_instance == nullptr) {
        // Whole before the seat's service step can see it.
        exchange_(new clMotionControlAlert(hleft, hright));
    }
    return true;
}

void clMotionControlAlert::destroy()
{
    // The instance leaves the singleton under the lock before it is deleted, so the service step
    // cannot reach it during destruction.
    delete exchange_(nullptr);
}

clMotionControlAlert* clMotionControlAlert::exchange_(clMotionControlAlert* a)
{
    clKelmorSheetDevice* seat = clKelmorSheetDevice::isLive() ? &clKelmorSheetDevice::getInstance() : nullptr;
    if (seat != nullptr) {
        seat->lockSlot();
    }
    clMotionControlAlert* old = sm_instance;
    sm_instance = a;
    if (seat != nullptr) {
        seat->unlockSlot();
    }
    return old;
}

clMotionControlAlert::clMotionControlAlert(bool hleft, bool hright)
    : m_pimpl(std::make_unique<clPimpl>(hleft, hright))
{
    clFrameDevice::attach(SLOT_MOTION_ALERT, this);
    clMotionAlertPort::attach(this);
}

clMotionControlAlert::~clMotionControlAlert()
{
    clMotionAlertPort::detach(this);
    clFrameDevice::detach(SLOT_MOTION_ALERT, this);
}

bool clMotionControlAlert::run()
{
    clPimpl& p = *m_pimpl;
    // Nothing happens without a configured seat, after disable, or without a live seat device.
    if (!seatConfigured() || !p.m_enable || !clKelmorSheetDevice::isLive()) {
        return true;
    }
    clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
    // The seat reports the switch as on only during a started race in KSGS_PLAY.
    if (!seat.getReceiveData().m_motion_stop) {
        return true;
    }
    if (p.m_motion_stop) {
        p.m_motion_stop = false;
        p.replaceImage(1528);
        seat.setGameStatus(KSGS_MOTION_STOP_SW_WITH_NEUTRAL_POSITION, true);
        seat.transData();
        if (clBookkeeping::isLive()) {
            clBookkeeping::getInstance().addMotionStopResumeCount();
        }
    } else if (p.m_alert_mode != MOTION_CONTROL_ALERT_MODE_STOP) {
        p.m_motion_stop = true;
        p.m_alert_mode = MOTION_CONTROL_ALERT_MODE_STOP;
        p.replaceImage(1541);
        seat.setGameStatus(KSGS_SAFETY_CHECK_MOTION_STOP, true);
        seat.transData();
        if (clBookkeeping::isLive()) {
            clBookkeeping::getInstance().addMotionStopCount();
        }
    }
    return true;
}

void clMotionControlAlert::draw()
{
    clPimpl& p = *m_pimpl;
    // Hidden while the mode is NOTHING and no stop is pending.
    if (!seatConfigured() || !p.m_enable ||
        (p.m_alert_mode == MOTION_CONTROL_ALERT_MODE_NOTHING && !p.m_motion_stop)) {
        return;
    }
    p.m_sprite_manager.begin();
    p.m_anim.update();
    p.m_anim.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    p.m_sprite_manager.end();
    p.m_sprite_manager.draw();
}

emMotionControlAlertMode clMotionControlAlert::getAlertMode() const
{
    return m_pimpl->m_alert_mode;
}

void clMotionControlAlert::reset()
{
    m_pimpl->m_alert_mode = MOTION_CONTROL_ALERT_MODE_NOTHING;
}

void clMotionControlAlert::disable()
{
    m_pimpl->m_enable = false;
}

void clMotionControlAlert::setDrawFlag(bool on)
{
    m_pimpl->m_draw_flag = on;
}

int clMotionControlAlert::getImage() const
{
    return m_pimpl->m_img_now;
}
