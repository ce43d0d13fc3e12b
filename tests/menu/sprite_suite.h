#pragma once

#include <gtest/gtest.h>

#include "graphics/held_window.h"

namespace menutest {

// The held frame and the demo sprite set (the working folder) for a whole
// test suite.
class SpriteSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(graphicstest::holdWindow());
        s_sprites = new graphicstest::DemoSprites();
    }
    static void TearDownTestSuite()
    {
        delete s_sprites;
        s_sprites = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_sprites != nullptr && s_sprites->ok()); }

    static inline graphicstest::DemoSprites* s_sprites = nullptr;
};

}  // namespace menutest
