/*
 * Tests the console's sprite and animation objects. They check that a sprite object steps through
 * its image table at a fractional rate and wraps, and that both kinds give back the image
 * references they took. They also check that setAnim restarts or loads a file and binds at the end
 * of a range, and how UV and image replacements override each other.
 */
#include <memory>

#include "console_fixture.h"
#include "kelmor/console/console_object.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_manager.h"

namespace {

class ConsoleObject : public ConsoleTest {};

TEST_F(ConsoleObject, SprObjShowsEachImageForItsStepAndWraps)
{
    static const int table[3] = {1013, 1014, 1015};
    // A batcher whose packets record which image each draw used.
    clSpriteManager batcher(16);
    const int before = referencesOf(1014);
    {
        clConsoleSprObj obj(table, 3);
        EXPECT_EQ(referencesOf(1014), before + 1);
        // A step of 0.5 shows each image for two draws. The sixth draw is flagged final, and the
        // seventh wraps to the first with the counter at 0.5.
        obj.setFrmStep(0.5f);
        obj.setPosition(100, 200);
        const int expected_image[] = {1013, 1013, 1014, 1014, 1015, 1015, 1013};
        const bool expected_final[] = {false, false, false, false, false, true, false};
        batcher.begin();
        for (int i = 0; i < 7; ++i) {
            obj.draw(batcher);
            EXPECT_EQ(batcher.getPacket(i).m_file_id, GlobalImageIdToRegionImageId(expected_image[i])) << i;
            EXPECT_EQ(obj.isFinalFrame(), expected_final[i]) << i;
        }
        EXPECT_FLOAT_EQ(obj.getFrmCounter(), 0.5f);
        batcher.end();
    }
    EXPECT_EQ(referencesOf(1014), before);
}

TEST_F(ConsoleObject, AnimObjGivesBackTheReferencesItTook)
{
    const long before = referenceTotal();
    {
        clConsoleAnimObj obj(nullptr, 206, ANM_FEND);
        EXPECT_GT(referenceTotal(), before);
        // Replacements made since do not change what is given back.
        obj.replaceUV(1722, 105);
        obj.replace(1724, 1);
    }
    EXPECT_EQ(referenceTotal(), before);
    {
        // Passing false defers loading, so no references are taken at all.
        clConsoleAnimObj lazy(nullptr, 206, false, ANM_FEND);
        EXPECT_EQ(referenceTotal(), before);
    }
    EXPECT_EQ(referenceTotal(), before);
}

TEST_F(ConsoleObject, SetAnimRestartsTheSameFileAndReadsAnother)
{
    clConsoleAnimObj obj(nullptr, 206, ANM_ERASE);
    obj.setAnim(206, 101, 160, ANM_FEND);
    EXPECT_EQ(obj.anime().getFrame(), 101);
    EXPECT_EQ(obj.getAnimId(), 206);
    obj.setAnim(245, 0, 160, ANM_FEND);
    EXPECT_EQ(obj.getAnimId(), 245);
    EXPECT_EQ(obj.anime().getAnimeID(), 245);
    EXPECT_EQ(obj.anime().getFlag() & (clSpriteAnime::FLAG_LOAD_ERROR | clSpriteAnime::FLAG_RANGE_ERROR), 0);
    // The range ends on its last frame and binds.
    obj.setAnimeParam(10, 12, ANM_FEND);
    step(obj, 1);
    EXPECT_FALSE(obj.isBound());
    step(obj, 1);
    EXPECT_TRUE(obj.isBound());
}

TEST_F(ConsoleObject, UvRecordOneHidesAnImageAndARealRecordBringsItBack)
{
    clConsoleAnimObj obj(nullptr, 206, ANM_FEND);
    // UV record 1 hides the slot; a later real record or image replacement overrides it.
    obj.replaceUV(1722, 1);
    EXPECT_EQ(shown(obj, 1722), UV(1));
    obj.replaceUV(1722, 105);
    EXPECT_EQ(shown(obj, 1722), UV(105));
    obj.replace(1722, 1722);
    EXPECT_EQ(shown(obj, 1722), 1722);
}

}  // namespace
