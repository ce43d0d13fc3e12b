/*
 * Renders a whole screen from the demo sprite set the way a sequence does, and compares it with a
 * stored reference picture. A SceneFiber started in a fiber slot loads its entries and an
 * animation, then enters them into the graphics frame's shared batcher on each pass. frame runs
 * the fibers first, then clears, begins, draws and ends the graphics frame. After the comparison
 * the fiber frees its animation and is killed, and the test checks which images the image manager
 * still holds.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "datawriter/sprite_set.h"
#include "kernel/fiber.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "sprite_fixture.h"

namespace {

using namespace nsSpriteId;

// The shot covers the whole 1280 x 768 window.
const int SHOT_W = 1280;
const int SHOT_H = 768;

// A screen as a sequence builds it: its constructor on the fiber loads its
// images and animation, and each frame it enters its sprites into the
// shared batcher and yields.
class SceneFiber : public clFiber {
public:
    explicit SceneFiber(int frames) : m_frames(frames) {}

    void* run(void*) override
    {
        // Sprites go to the graphics frame's shared batcher, not to one owned by the fiber.
        clSpriteManager* shared = clGraphics::getInstance().m_sprite_manager_adrs[clGraphics::SPRITE_PRW_0];
        clSpriteEntry lap(IMAGE_ID_COS_LAP, true), map(IMAGE_ID_COS_MAP, true), spark(IMAGE_ID_SEL_TIPS_SPARK, true);
        clSpriteEntry rock(IMAGE_ID_ATR_ROCK, true);
        clSpriteMatrixEntryUV cell(UV_ID_CONS_PACK_1_A, true);
        lap.setPosition(40, 40, 0);
        lap.setScale(2, 2);
        map.setPosition(40, 140, 0);
        spark.setPosition(340, 140, 0);
        rock.setPosition(620, 40, 0);
        rock.setScale(0.5f, 0.5f);
        // Unit scale, moved to (500, 380).
        const float at[6] = {1, 0, 0, 1, 500, 380};
        cell.setMatrix(at);
        clSpriteAnime notice(nullptr);
        notice.setAnime(ANIME_ID_SEL_ERROR, ANM_FLOOP, 0, 90, 10000);
        notice.setImageReplace(IMAGE_ID_SEL_ERROR_MESSAGE, IMAGE_ID_SEL_RECOVER_STOP);
        notice.loadSprite();
        // The loop runs until the fiber is killed. On pass m_frames it frees the animation's
        // sprites, after which it draws only the plain entries, and it yields once on every pass.
        for (int f = 0;; ++f) {
            if (f == m_frames) {
                notice.freeSprite();
            }
            notice.update();
            for (clSpriteRootEntry* e : {static_cast<clSpriteRootEntry*>(&lap), static_cast<clSpriteRootEntry*>(&map),
                                         static_cast<clSpriteRootEntry*>(&spark), static_cast<clSpriteRootEntry*>(&rock),
                                         static_cast<clSpriteRootEntry*>(&cell)}) {
                shared->entry(*e);
            }
            if (f < m_frames) {
                notice.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
            }
            yield();
        }
    }

private:
    int m_frames;
};

class SpriteScene : public spritetest::SpriteGl {
protected:
    void SetUp() override
    {
        SpriteGl::SetUp();
        useDemoSet(0);
    }
    // One pass of the frame loop's drawing half.
    void frame(clFiberManager& fibers)
    {
        clGraphics& g = clGraphics::getInstance();
        // Fibers run first, so whatever they enter on this pass is in the batcher when the frame
        // draws.
        fibers.run();
        g.clearGraphicBuffer();
        g.begin();
        g.draw();
        g.end();
    }
};

}  // namespace

TEST_F(SpriteScene, AScreenAFiberEntersMatchesItsReferencePicture)
{
    clFiberManager fibers;
    clFiberControl* slot = fibers.searchFiberControlPtr();
    ASSERT_NE(slot, nullptr);
    slot->place<SceneFiber>(3);
    slot->start<SceneFiber>(nullptr);

    // The first frame already shows every sprite: what the fiber loaded was
    // made into textures by the main thread before the pass.
    frame(fibers);
    EXPECT_FALSE(mm_control_texture->hasPending());
    spritetest::Picture shot = spritetest::readBackBuffer(SHOT_W, SHOT_H);
    const std::string reference = std::string(KELMOR_SOURCE_DIR) + "/tests/sprite/reference/sprite_scene.png";
    // With KELMOR_WRITE_REFERENCE set, the shot first becomes the new reference, so the comparison
    // that follows passes.
    if (std::getenv("KELMOR_WRITE_REFERENCE") != nullptr) {
        ASSERT_TRUE(spritetest::writePng(reference, shot));
    }
    spritetest::Picture want;
    ASSERT_TRUE(spritetest::readPng(reference, &want)) << reference;
    ASSERT_EQ(want.w, shot.w);
    ASSERT_EQ(want.h, shot.h);
    size_t off = 0, worst = 0;
    // An entry counts as off when it differs by more than 8, and up to one in a thousand may be
    // off, so 1000 of 1,000,000.
    for (size_t i = 0; i < want.rgb.size(); ++i) {
        size_t d = size_t(std::abs(int(want.rgb[i]) - int(shot.rgb[i])));
        worst = std::max(worst, d);
        off += d > 8;
    }
    EXPECT_LE(off, want.rgb.size() / 1000) << "channels more than 8 off the reference; worst " << worst;
    if (off > want.rgb.size() / 1000) {
        spritetest::writePng(m_dir / "sprite_scene_got.png", shot);
    }

    // The screen drops what its animation took, and its fiber is ended.
    for (int i = 0; i < 3; ++i) {
        frame(fibers);
    }
    fibers.killAll();
    // At most three more passes are given for the killed fiber to end.
    for (int i = 0; i < 3 && fibers.getMember(); ++i) {
        frame(fibers);
    }
    ASSERT_FALSE(fibers.getMember());
    const clImageResourceManager& images = clImageResourceManager::getInstance();
    EXPECT_FALSE(images.isLive(GlobalImageIdToRegionImageId(IMAGE_ID_SEL_RECOVER_STOP)));
    EXPECT_TRUE(images.isLive(GlobalImageIdToRegionImageId(IMAGE_ID_COS_LAP))) << "the batcher's own load stays";
}
