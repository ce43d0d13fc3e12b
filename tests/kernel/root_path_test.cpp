/*
 * Checks that RootPath prefixes only absolute paths with the root, which comes from SetRootPath or
 * else from KELMOR_ROOT, and that a root of "/" or no root leaves paths unchanged.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/root_path.h"
#include "support/test_support.h"

TEST(Kernel, RootPathPrefixesAbsolutePaths)
{
    SetRootPath("/srv/cab/");
    EXPECT_EQ(RootPath("/tmp/orvaboot/test"), "/srv/cab/tmp/orvaboot/test");
    EXPECT_EQ(RootPath("data-kelmor/config/kernel.nut"), "data-kelmor/config/kernel.nut");
    SetRootPath("");
    setenv("KELMOR_ROOT", "/x", 1);
    EXPECT_EQ(RootPath("/dev/tts/0"), "/x/dev/tts/0");
    setenv("KELMOR_ROOT", "/", 1);
    EXPECT_EQ(RootPath("/dev/tts/0"), "/dev/tts/0");
    unsetenv("KELMOR_ROOT");
    EXPECT_EQ(RootPath("/dev/tts/0"), "/dev/tts/0");
}
