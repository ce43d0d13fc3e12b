/*
 * Drives the boost dial. The caller passes the boost fraction and flag to setBoostGauge and the
 * speed to setSpeedMeter, then calls update and draw each frame. setBoostGauge runs the gauge
 * state machine and turns the fraction into a ring angle, which update turns into the rotation of
 * the second mask. draw uses the same state to pick which meter layer to show. The two gauge
 * animations live on the caller's sprite manager; the meter layers and masks use a sprite manager
 * this object owns, drawn into the console frame-buffer layer when the frame-buffer manager
 * exists.
 */
#include "kelmor/console/race_console_boost.h"

#include <cmath>

#include "kelmor/car/car_effects.h"
#include "kelmor/console/console_util.h"
#include "base/game_def-kelmor.h"
#include "kelmor/sound/race_sound.h"
#include "kelmor/records/game_backup.h"
#include "kernel/fbo.h"
#include "sprite/sprite_manager.h"

namespace {

const int MaskSprite[1] = {920};
struct stMask {
    float m_scale_x, m_scale_y, m_x, m_y;
};
// Scale and position of each flat mask sprite before the driver offset and dial shift are added.
// For driver 0, mask 0 ends up centred at 250 + 0 + 880 = 1130, 423.
const stMask MASK_DATA[clRaceConsoleBoost::MASK_NUM] = {
    {9.0f, 4.0f, 250.0f, 423.0f},
    {9.0f, 1.0f, 250.0f, 750.0f},
    {4.0f, 5.0f, 448.0f, 600.0f},
    {3.0f, 6.0f, -80.0f, 600.0f},
};
// Per-driver offset indexed by m_driver, so only 0 and 1 are valid indexes.
const float BOOST_POSITION_X[2] = {0.0f, 864.0f};
const float BOOST_POSITION_Y[2] = {0.0f, 0.0f};
// The whole dial sits this far right of its file position.
const float DIAL_SHIFT_X = 880.0f;
const int IMAGE_SPEED_MP = 2499;

// Returns the mile factor only when the backup is live and its speed meter mark is miles; with no
// backup the dial shows km/h.
float speedFactor()
{
    if (clBackup::isLive() &&
        clBackup::getInstance().m_data.m_game_io.m_speed_meter_mark == nsKelmorGameDef::SPEED_METER_MARK_MILE) {
        return clRaceConsoleBoost::SPEED_METER_MILE;
    }
    return clRaceConsoleBoost::SPEED_METER_KM;
}

}  // namespace

const float clRaceConsoleBoost::SPEED_METER_KM = 1.0f;
const float clRaceConsoleBoost::SPEED_METER_MILE = 0.6214f;
const int clRaceConsoleBoost::l_number_sprite[10] = {814, 1103, 1904, 648, 20, 1750, 912, 838, 804, 1742};
const int clRaceConsoleBoost::SLOT_SPEED[3] = {814, 1103, 1904};

clRaceConsoleBoost::clRaceConsoleBoost(clSpriteManager* hsprite_manager)
    : m_speed_meter(speedFactor()), m_parent_sprite_manager(hsprite_manager),
      m_sprite_manager(new clSpriteManager(100))
{
    clSpriteManager* own = m_sprite_manager.get();
    // Both gauge animations are created on the caller's sprite manager; the meter layers below are
    // created on the owned one.
    m_anim_boost_gauge.reset(new clConsoleAnimObj(hsprite_manager, 192, ANM_FEND));
    m_anim_boost_gauge->play(nsConsoleAnime::RANGE_GAUGE_OPEN);
    m_anim_boost_gauge2.reset(new clConsoleAnimObj(hsprite_manager, 237, ANM_FEND));
    m_anim_boost_gauge2->play(nsConsoleAnime::RANGE_GAUGE2_OPEN);
    m_anim_boost_gauge2->replaceUV(2049, 251);
    m_anim_boost_gauge2->replaceUV(1749, 272);
    // The exact float comparison holds because m_speed_meter is copied straight from one of the
    // two constants.
    if (m_speed_meter == SPEED_METER_MILE) {
        m_anim_boost_gauge2->replace(2624, 1914);
    }
    m_anim_boost_meter_normal.reset(new clConsoleAnimObj(own, 162, ANM_FEND));
    m_anim_boost_meter_normal->setPosition(168.0f, 687.0f);
    m_anim_boost_meter_normal->play(nsConsoleAnime::RANGE_METER_NORMAL);
    m_anim_boost_meter_wheel.reset(new clConsoleAnimObj(own, 104, ANM_FEND));
    m_anim_boost_meter_wheel->setPosition(-50.0f, 0.0f);
    m_anim_boost_meter_wheel->play(nsConsoleAnime::RANGE_METER_WHEEL);
    m_anim_boost_meter_full.reset(new clConsoleAnimObj(own, 178, ANM_FEND));
    m_anim_boost_meter_full->setPosition(168.0f, 687.0f);
    m_anim_boost_meter_full->play(nsConsoleAnime::RANGE_METER_FULL);
    m_anim_boost_meter_mask.reset(new clConsoleAnimObj(own, 162, ANM_FEND));
    m_anim_boost_meter_mask->setPosition(168.0f, 687.0f);
    m_anim_boost_meter_mask->play(nsConsoleAnime::RANGE_METER_MASK);
    m_anim_boost_meter_mask->setBlend(nsSprite::BLEND_MODE_ZERO_SRC_ALPHA);
    m_anim_boost_meter_mask2.reset(new clConsoleAnimObj(own, 185, ANM_FEND));
    m_anim_boost_meter_mask2->setPosition(168.0f, 687.0f);
    for (int i = 0; i < MASK_NUM; ++i) {
        m_spr_boost_meter_mask3[i].reset(new clConsoleSprObj(MaskSprite, 1));
        m_spr_boost_meter_mask3[i]->setCenter();
        m_spr_boost_meter_mask3[i]->setScale(MASK_DATA[i].m_scale_x, MASK_DATA[i].m_scale_y);
        m_spr_boost_meter_mask3[i]->setPosition(MASK_DATA[i].m_x + BOOST_POSITION_X[m_driver],
                                                MASK_DATA[i].m_y + BOOST_POSITION_Y[m_driver]);
        m_spr_boost_meter_mask3[i]->addPosition(DIAL_SHIFT_X, 0.0f);
    }
    // Every animation gets the same shift as the masks, so the whole dial keeps its layout
    // relative to the file positions.
    for (clConsoleAnimObj* a : {m_anim_boost_gauge.get(), m_anim_boost_gauge2.get(), m_anim_boost_meter_normal.get(),
                                m_anim_boost_meter_wheel.get(), m_anim_boost_meter_full.get(),
                                m_anim_boost_meter_mask.get(), m_anim_boost_meter_mask2.get()}) {
        a->addPosition(DIAL_SHIFT_X, 0.0f);
    }
    // Each digit image and the speed image loaded here is freed in the destructor, so the two
    // lists must stay in step.
    for (int id : l_number_sprite) {
        ConsoleImageLoad(id);
    }
    ConsoleImageLoad(IMAGE_SPEED_MP);
}

clRaceConsoleBoost::~clRaceConsoleBoost()
{
    // The owned sprite manager is released before the images are freed.
    m_sprite_manager.reset();
    for (int id : l_number_sprite) {
        ConsoleImageFree(id);
    }
    ConsoleImageFree(IMAGE_SPEED_MP);
}

void clRaceConsoleBoost::playBoth_(nsConsoleAnime::emRange hrange1, nsConsoleAnime::emRange hrange2)
{
    m_anim_boost_gauge->play(hrange1);
    m_anim_boost_gauge2->play(hrange2);
}

void clRaceConsoleBoost::setBoostGauge(float hboost_per, bool hboost_flag)
{
    // Clamps into 0..1. A NaN fails the first test and becomes 0, which keeps the acos below
    // inside its domain.
    float p = hboost_per;
    if (!(p > 0.0f)) {
        p = 0.0f;  // also not a number
    } else if (p > 1.0f) {
        p = 1.0f;
    }
    // Each call takes at most one step: charging until full, full until either gauge animation
    // reaches its end, keep until the fraction drops below 1, and on until the boost flag clears,
    // which returns to charging. Any other state never moves here.
    switch (m_boost_state) {
    case ANM_ST_CHAGE:
        if (p >= 1.0f) {
            m_boost_state = ANM_ST_BOOST_FULL;
            playBoth_(nsConsoleAnime::RANGE_GAUGE_FULL, nsConsoleAnime::RANGE_GAUGE2_FULL);
            clRaceSound* sound = ConsoleRaceSound();
            // The one-shot is skipped when sound is turned off, when there is no race sound, or
            // when the race is already at the goal.
            if (m_play_sound && sound != nullptr && !sound->isGoal()) {
                sound->playOneShot(110, 1);
            }
        }
        break;
    case ANM_ST_BOOST_FULL:
        if (m_anim_boost_gauge->isBound() || m_anim_boost_gauge2->isBound()) {
            m_boost_state = ANM_ST_BOOST_KEEP;
            playBoth_(nsConsoleAnime::RANGE_GAUGE_KEEP, nsConsoleAnime::RANGE_GAUGE2_KEEP);
        }
        break;
    case ANM_ST_BOOST_KEEP:
        if (p < 1.0f) {
            m_boost_state = ANM_ST_BOOST_ON;
            playBoth_(nsConsoleAnime::RANGE_GAUGE_ON, nsConsoleAnime::RANGE_GAUGE2_ON);
        }
        break;
    case ANM_ST_BOOST_ON:
        if (!hboost_flag) {
            m_boost_state = ANM_ST_CHAGE;
            playBoth_(nsConsoleAnime::RANGE_GAUGE_END, nsConsoleAnime::RANGE_GAUGE2_CHAGE);
        }
        break;
    default:
        break;
    }
    // Maps the fraction to degrees through acos: 0 gives 180, 0.5 gives 90 and 1 gives 0.
    m_gage_rotation = std::acos(2.0f * p - 1.0f) * 57.29578f;
}

void clRaceConsoleBoost::setSpeedMeter(int hspeed)
{
    // Scales to the chosen unit and saturates to three digits. At 200 in km mode v is 200, so the
    // hundreds, tens and ones slots get the images for 2, 0 and 0.
    const int v = ConsoleSaturate(float(hspeed) * m_speed_meter, 0, 999);
    m_anim_boost_gauge2->replace(SLOT_SPEED[0], l_number_sprite[(v / 100) % 10]);
    m_anim_boost_gauge2->replace(SLOT_SPEED[1], l_number_sprite[(v / 10) % 10]);
    m_anim_boost_gauge2->replace(SLOT_SPEED[2], l_number_sprite[v % 10]);
}

void clRaceConsoleBoost::update()
{
    m_anim_boost_gauge->update();
    m_anim_boost_gauge2->update();
    m_anim_boost_meter_normal->update();
    m_anim_boost_meter_wheel->update();
    m_anim_boost_meter_full->update();
    m_anim_boost_meter_mask->update();
    // Turns the ring angle into the mask rotation. An empty gauge (180) gives (94 - 180 + 75) *
    // 0.94 + 180 = 169.66, and a full one (0) gives 338.86.
    m_anim_boost_meter_mask2->setRotate(float(((94.0f - m_gage_rotation + 75.0f) * 0.94f + 180.0f)));
    m_anim_boost_meter_mask2->update();
    // The bonus flash is checked only while charging and only when the bonus manager exists.
    if (m_boost_state != ANM_ST_CHAGE || !clBoostBonusManager::isLive()) {
        return;
    }
    float sum = 0.0f;
    // The finish list is summed up to its first zero. A nonzero total asks both gauges to play the
    // fourth action ranges, and m_boost_state is left unchanged.
    for (float f : clBoostBonusManager::getInstance().getFinishList()) {
        if (f == 0.0f) {
            break;
        }
        sum += f;
    }
    if (sum != 0.0f) {
        playBoth_(nsConsoleAnime::RANGE_GAUGE_ACTION4, nsConsoleAnime::RANGE_GAUGE2_ACTION4);
    }
}

void clRaceConsoleBoost::draw()
{
    clFrameBufferObjectManager* fbo =
        clFrameBufferObjectManager::isLive() ? &clFrameBufferObjectManager::getInstance() : nullptr;
    if (fbo != nullptr) {
        fbo->bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
    }
    m_sprite_manager->begin();
    m_anim_boost_gauge->draw(1.0f);
    m_anim_boost_gauge2->draw(1.0f);
    const int s = m_boost_state;
    // States 1 to 5 (charging and the four actions) show the normal meter, 6 and 7 (full, keep)
    // show the wheel, and 8 (boost on) shows the full meter. The second mask is hidden while full
    // or keep.
    if (s >= 1 && s <= 5) {
        m_anim_boost_meter_normal->draw(1.0f);
    }
    if (s == 6 || s == 7) {
        m_anim_boost_meter_wheel->draw(1.0f);
    }
    if (s == 8) {
        m_anim_boost_meter_full->draw(1.0f);
    }
    if (s != 6 && s != 7) {
        m_anim_boost_meter_mask2->draw(1.0f);
    }
    m_anim_boost_meter_mask->draw(1.0f);
    for (auto& mask : m_spr_boost_meter_mask3) {
        mask->draw(*m_sprite_manager);
    }
    // end closes the batch before draw renders it, and the frame buffer is unbound only after
    // that.
    m_sprite_manager->end();
    m_sprite_manager->draw();
    if (fbo != nullptr) {
        fbo->unbind();
    }
}
