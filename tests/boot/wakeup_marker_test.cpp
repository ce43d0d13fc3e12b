// The boot's marker files under the path root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/root_path.h"
#include "service/wakeup_marker.h"
#include "support/test_support.h"

namespace {

class BootMarker : public testsupport::RootedTest {};

}  // namespace

TEST_F(BootMarker, MadeEmptyForEveryoneAndNeverThroughALink)
{
    const std::string path = RootPath("/var/tmp/steer_init");
    // No folder yet: it is made, the file empty and readable by every user.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(WakeupMarkerCreate("/var/tmp/steer_init"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    EXPECT_EQ(st.st_size, 0);
    // One left by an earlier boot counts, and is kept as it is.
    std::ofstream(path) << "kept";
    EXPECT_TRUE(WakeupMarkerCreate("/var/tmp/steer_init"));
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
    // A link at the path is refused and its target left untouched.
    const std::string target = m_dir / "elsewhere";
    std::ofstream(target) << "target";
    const std::string link = RootPath("/var/tmp/motion_board_init");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(WakeupMarkerCreate("/var/tmp/motion_board_init"));
    EXPECT_EQ(std::filesystem::file_size(target), 6u);
    // A folder where the file should be: refused, said, not fatal.
    std::filesystem::create_directories(RootPath("/var/tmp/dir_marker"));
    EXPECT_FALSE(WakeupMarkerCreate("/var/tmp/dir_marker"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("motion_board_init"), std::string::npos) << said;
    EXPECT_NE(said.find("dir_marker"), std::string::npos) << said;
}
