#include "kelmor/menu/TimeDist.h"

#include "kernel/graphics.h"
#include "kernel/sq_app_conf.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace {

using namespace nsSpriteId;

// The digit images 0 to 9.
const int drawTbl_time[10] = {
    IMAGE_ID_SEL_COMMON_TIME_0, IMAGE_ID_SEL_COMMON_TIME_1, IMAGE_ID_SEL_COMMON_TIME_2, IMAGE_ID_SEL_COMMON_TIME_3,
    IMAGE_ID_SEL_COMMON_TIME_4, IMAGE_ID_SEL_COMMON_TIME_5, IMAGE_ID_SEL_COMMON_TIME_6, IMAGE_ID_SEL_COMMON_TIME_7,
    IMAGE_ID_SEL_COMMON_TIME_8, IMAGE_ID_SEL_COMMON_TIME_9,
};

// The slots: images of the animation that the digits are shown in.
const int SLOT_TENS = IMAGE_ID_SEL_COMMON_TIME_0;
const int SLOT_TENS_SAME = IMAGE_ID_SEL_COMMON_TIME_6;
const int SLOT_TENS_RED = IMAGE_ID_SEL_COMMON_TIME_1;
const int SLOT_UNITS = IMAGE_ID_SEL_COMMON_TIME_4;
const int SLOT_UNITS_RED = IMAGE_ID_SEL_COMMON_TIME_3;
const int SLOT_UNITS_ROLL = IMAGE_ID_SEL_COMMON_TIME_5;
const int SLOT_TENS_ROLL = IMAGE_ID_SEL_COMMON_TIME_2;

int clampTime(int ht) { return ht < 0 ? 0 : (ht > 99 ? 99 : ht); }

// Roll frames per update: 1 at 60 frames a second, never 0.
int rollStep()
{
    const int fps = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_count : 60;
    const int step = fps > 0 ? 60 / fps : 1;
    return step > 1 ? step : 1;
}

clSpriteManager* sharedManager()
{
    return clGraphics::isLive() ? clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0) : nullptr;
}

}  // namespace

clTimeDist::clTimeDist(int hred_time, int htime, float hx, float hy)
    : m_red_time(hred_time),
      m_now_time(clampTime(htime)),
      m_past_time(clampTime(htime)),
      m_anm(std::make_unique<clSpriteAnime>(sharedManager()))
{
    setPosition(hx, hy);
    m_anm->setAnime(ANIME_ID_SEL_COMMON_PART_TIME, ANM_STOP, 70, 40, 10000);
    // A screen may draw the display before its first update: the slots
    // show the time from the start, not the ten placeholders.
    showDigits_();
}

clTimeDist::~clTimeDist() {}

void clTimeDist::setTime(int ht)
{
    if (ht == m_now_time) {
        return;
    }
    m_past_time = m_now_time;
    m_now_time = clampTime(ht);
    m_frame = 50;
    m_anm->setAnimeParam(ANM_STOP, 50, 60, 10000);
}

void clTimeDist::update()
{
    if (m_now_time != m_past_time) {
        m_frame += rollStep();
        if (m_frame >= 110) {
            m_frame = 50;
            m_past_time = m_now_time;
        }
    }
    showDigits_();
    m_anm->update();
}

void clTimeDist::showDigits_()
{
    for (int image : drawTbl_time) {
        m_anm->setImageReplace(image, IMAGE_ID_HIDE);
    }
    const int t = clampTime(m_now_time);
    const int p = clampTime(m_past_time);
    const int tens = t / 10;
    const int units = t % 10;
    const bool red = m_red_time >= m_now_time;
    const bool tens_rolling = m_frame <= 60 && tens != p / 10;
    // The red tens have no slot of their own for a changed digit that the
    // animation hides while the new one drops in (10 -> 9): it stays empty
    // so the tens show once.
    if (!(red && tens_rolling)) {
        m_anm->setImageReplace(red ? SLOT_TENS_RED : (tens == p / 10 ? SLOT_TENS_SAME : SLOT_TENS),
                               drawTbl_time[tens]);
    }
    m_anm->setImageReplace(red ? SLOT_UNITS_RED : SLOT_UNITS, drawTbl_time[units]);
    // The roll's first part hides the resting units: when only the tens
    // change (15 -> 25) the units drop in with them rather than vanish.
    if (m_frame <= 60 && (units != p % 10 || tens_rolling)) {
        m_anm->setImageReplace(SLOT_UNITS_ROLL, drawTbl_time[units]);
    }
    if (tens_rolling) {
        m_anm->setImageReplace(SLOT_TENS_ROLL, drawTbl_time[tens]);
    }
}

void clTimeDist::draw(nsSprite::emBlendMode hblend, float halpha)
{
    m_anm->setPosition(getPosX(), getPosY());
    m_anm->setScale(getScaleX(), getScaleY());
    m_anm->setColorTransform(getFactorRed(), getFactorGreen(), getFactorBlue(), getFactorAlpha(), getOffsetRed(),
                             getOffsetGreen(), getOffsetBlue(), getOffsetAlpha());
    m_anm->draw(hblend, halpha);
}

int clTimeDist::getSlotDigit(int hslot_image) const
{
    const int shown = m_anm->getImageReplace(hslot_image);
    for (int d = 0; d < 10; ++d) {
        if (shown != 0 && shown == GlobalImageIdToRegionImageId(drawTbl_time[d])) {
            return d;
        }
    }
    return -1;
}

void clTimeDist::loadSprite()
{
    if (!clImageResourceManager::isLive()) {
        return;
    }
    for (int image : drawTbl_time) {
        clImageResourceManager::getInstance().load(GlobalImageIdToRegionImageId(image));
    }
}

void clTimeDist::freeSprite()
{
    if (!clImageResourceManager::isLive()) {
        return;
    }
    for (int image : drawTbl_time) {
        clImageResourceManager::getInstance().free(GlobalImageIdToRegionImageId(image), false);
    }
}
