#include <gtest/gtest.h>

#include <sys/stat.h>

#include "datawriter/demo_tree.h"
#include "support/test_support.h"

TEST(Tools, DemoTreeHasItsFolders)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::writeDemoTree(dir.path(), &error)) << error;
    struct stat st;
    EXPECT_EQ(stat((dir / "data-kelmor/config").c_str(), &st), 0);
    EXPECT_EQ(stat((dir / "data-global").c_str(), &st), 0);
}

TEST(Tools, WriteFileReportsFailure)
{
    std::string error;
    EXPECT_FALSE(demodata::writeFile("/proc/no/such/place/file", "x", &error));
    EXPECT_FALSE(error.empty());
}
