// The process's start and end without a window: the option, the test-mode
// marker, and shut-down's order and exit codes (in a child process, since
// shut-down ends the process).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kelmor/bookkeeping.h"
#include "kelmor/game_backup.h"
#include "kelmor/ranking_memory.h"
#include "kernel/app_system.h"
#include "kernel/root_path.h"
#include "kernel/signal_service.h"
#include "kernel/sq_app_conf.h"
#include "startup.h"
#include "startup_objects.h"
#include "support/test_support.h"

namespace {

class Startup : public ::testing::Test {
protected:
    void SetUp() override { SetRootPath(m_dir.path()); }
    void TearDown() override { SetRootPath(""); }
    std::string Marker() const { return m_dir.path() + "/tmp/orvaboot/test"; }
    testsupport::TempDir m_dir;
};

}  // namespace

TEST(StartupOption, OnlyTheFirstArgumentCountsAndOnlyWhole)
{
    struct Case {
        std::vector<const char*> argv;
        emMainOption want;
    };
    const Case cases[] = {
        {{"kelmor"}, MAIN_OPTION_NONE},
        {{"kelmor", "-t"}, MAIN_OPTION_TEST_MODE},
        {{"kelmor", "-tc"}, MAIN_OPTION_TEXTURE_CHECK},
        {{"kelmor", "-sc"}, MAIN_OPTION_SPRITE_CHECK},
        {{"kelmor", "-im"}, MAIN_OPTION_NO_TEST_DRIVE},
        {{"kelmor", "-jm"}, MAIN_OPTION_JUMP_MASTER},
        {{"kelmor", "-t "}, MAIN_OPTION_NONE},
        {{"kelmor", "-tx"}, MAIN_OPTION_NONE},
        {{"kelmor", "-"}, MAIN_OPTION_NONE},
        {{"kelmor", ""}, MAIN_OPTION_NONE},
        {{"kelmor", "-x", "-t"}, MAIN_OPTION_NONE},
        {{"kelmor", "-im", "-t"}, MAIN_OPTION_NO_TEST_DRIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
        EXPECT_EQ(MainOptionDecode(int(c.argv.size()), c.argv.data()), c.want);
    }
}

TEST_F(Startup, MarkerMakesItsFolderCountsAnExistingFileAndNeverFollowsALink)
{
    ASSERT_TRUE(MakeTestModeMarker());
    struct stat st;
    ASSERT_EQ(::lstat(Marker().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    // Left from an earlier end: the same meaning.
    EXPECT_TRUE(MakeTestModeMarker());

    // The marker's folder as a link to elsewhere: nothing is made there.
    std::filesystem::remove_all(m_dir.path() + "/tmp/orvaboot");
    std::filesystem::create_directories(m_dir.path() + "/elsewhere");
    std::filesystem::create_directory_symlink(m_dir.path() + "/elsewhere", m_dir.path() + "/tmp/orvaboot");
    EXPECT_FALSE(MakeTestModeMarker());
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() + "/elsewhere/test"));
}

TEST_F(Startup, ShutDownEndsWithItsCodeTheMarkerOnlyOnZeroAndTearsDownInOrder)
{
    // What a start-up that got as far as the records leaves; the run time is
    // added to the backup on the way out.
    auto runShutDown = [](int hcode) {
        StartupSetTrace([](const char* hname) { std::fprintf(stderr, "%s ", hname); });
        clSqAppConf::create();
        clAppSystem::create();
        clSignalService::create();
        clBackup::create();
        clBookkeeping::create(clBackup::getInstance().getBookkeeping());
        clRankingMemory::create(clBackup::getInstance().getRankingMemory());
        ExitCall1(hcode);
    };
    EXPECT_EXIT(runShutDown(1), ::testing::ExitedWithCode(1),
                "-application system -bookkeeping -ranking memory -backup -service thread -configuration");
    EXPECT_FALSE(std::filesystem::exists(Marker())) << "code 1 leaves no marker";
    EXPECT_EXIT(runShutDown(0), ::testing::ExitedWithCode(0), "-backup -service thread -configuration");
    EXPECT_TRUE(std::filesystem::exists(Marker()));
}

// Every model start-up preloads is in the demo tree; the test names the ones
// that are not.
TEST(StartupObjects, EveryPreloadedModelIsInTheDemoTree)
{
    const std::vector<std::string> objects = StartupObjectList();
    ASSERT_EQ(objects.size(), 284u);
    EXPECT_EQ(objects[31], "data-kelmor/menu/map/selectmap2.lno");
    EXPECT_EQ(objects[32], "./data-kelmor/fragile/g_01/g_01_col01_root.lno");
    EXPECT_EQ(objects[33], "./data-kelmor/fragile/g_01/g_01_col01_root_bk.lno");
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(dir.path(), &error)) << error;
    std::string missing;
    for (const std::string& path : objects) {
        if (!std::filesystem::is_regular_file(dir.path() + "/" + path)) {
            missing += path + "\n";
        }
    }
    EXPECT_EQ(missing, "") << "models start-up preloads that the demo tree lacks";
}
