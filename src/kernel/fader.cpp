#include "kernel/fader.h"

#include <cfloat>
#include <cmath>

#include "kernel/graphics.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

clFader::clFader(clSpriteManager* sprman)
    : sprman_(sprman != nullptr ? *sprman
                                : *clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0))
{
}

void clFader::setFade(float from, float to, float time, bool black)
{
    target_ = to;
    current_ = from;
    // A negative or endless time would step away from the target or never
    // reach it, and a sequence waiting for the fade would hang: those land
    // at once, like a time of zero.
    const float speed = std::fabs(to - from) / (time * 60.0f);
    if (std::isfinite(time) && time >= FLT_EPSILON && speed > 0.0f) {
        speed_ = speed;
    } else {
        current_ = to;
    }
    black_ = black;
}

void clFader::update()
{
    if (target_ == current_) {
        return;
    }
    const float d = target_ - current_ > 0.0f ? 1.0f : -1.0f;
    current_ += d * speed_;
    // A step past the target lands on it.
    if ((target_ - current_ > 0.0f ? 1.0f : -1.0f) != d) {
        current_ = target_;
    }
}

void clFader::draw()
{
    if (current_ >= 1.0f) {
        return;
    }
    clSpriteEntry sprite(GlobalImageIdToRegionImageId(black_ ? IMAGE_ID_BLACK_MASK : IMAGE_ID_WHITE_MASK), false);
    sprite.setUV(clRect2f{{0.0f, 0.0f}, {1.0f, 1.0f}});
    sprite.setModulateColor(1.0f, 1.0f, 1.0f, 1.0f - std::fmax(current_, 0.0f));
    sprite.setOffsetColor(0.0f, 0.0f, 0.0f, 0.0f);
    sprite.setBlendMode(nsSprite::BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA);
    sprite.setPosition(0.0f, 0.0f, 0.0f);
    sprite.setScale(20.0f, 12.0f);
    sprite.setCenter(0.0f, 0.0f);
    sprite.m_rot = 0.0f;
    sprman_.entry(sprite);
}
