/*
 * Builds the shared test environment. A graphics context is made once per process over a fake
 * clock. A demo data folder is written once under a file lock and reused while the test binary's
 * modification time matches its stamp. SetUp creates the per-test singletons (car effect models,
 * boost bonus manager, a fragile stage, textures and an image manager in a language), and TearDown
 * destroys them. Helpers read a slot's replacement back into a global id or UV(id) and turn digit
 * tables into numbers.
 */
#include "console_fixture.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "datawriter/demo_tree.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/effect/car_eff_model_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/game_backup.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/fragile_stage.h"
#include "support/gl_window.h"
#include "support/race_harness.h"
#include "support/test_support.h"

namespace {

testsupport::FakeClock* l_clock = nullptr;
testsupport::TempDir* l_data = nullptr;
std::string l_old_cwd;
std::unique_ptr<testsupport::FragileStage> l_fragile;

// Exists to reach the protected instance pointer. install destroys the current backup first, then
// puts in one whose language mode is set.
class TestBackup : public clBackup {
public:
    static void install(int hlanguage)
    {
        clBackup::destroy();
        TestBackup* b = new TestBackup();
        b->m_data.m_game_io.m_language_mode = hlanguage;
        clBackup::sm_instance = b;
    }
};

}  // namespace

// Every test runs in a process of its own: the data is written once into the
// build folder, under a lock, and only read afterwards.
const std::string& consoleDataDir()
{
    // Cached after the first call, so later calls skip the lock and the stamp check.
    static std::string dir;
    if (!dir.empty()) {
        return dir;
    }
    const std::string base = std::string(KELMOR_BINARY_DIR) + "/console-test-data";
    const std::string done = base + "/.written";
    // The lock file beside the folder keeps parallel test processes from writing it at once. If it
    // cannot be opened, the code goes on unlocked.
    int lock = open((base + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) {
        flock(lock, LOCK_EX);
    }
    // Written by this very test program, or written anew.
    struct stat exe {};
    // The key is the binary's modification time plus a newline. fgets keeps the newline, so a
    // matching stamp compares equal and any rebuild forces a rewrite.
    stat("/proc/self/exe", &exe);
    const std::string key = std::to_string(exe.st_mtime) + "\n";
    std::string stamp;
    if (FILE* f = std::fopen(done.c_str(), "r")) {
        char buf[64] = {};
        stamp = std::fgets(buf, sizeof buf, f) != nullptr ? buf : "";
        std::fclose(f);
    }
    // The new tree is written in a temporary folder and then swapped in. The old folder is moved
    // aside, the new one renamed into place, and the old one removed.
    if (stamp != key) {
        l_data = new testsupport::TempDir();
        std::string error;
        // The whole demo tree: whole races are drawn too. A copy of the
        // build's, so that what the tests leave never reaches other programs.
        bool ok = testsupport::copyDemoTree(l_data->path(), &error) &&
                  demodata::writeFile(l_data->path() + "/.written", key, &error);
        EXPECT_TRUE(ok) << error;
        std::string old = base + ".old";
        std::rename(base.c_str(), old.c_str());
        EXPECT_EQ(std::rename(l_data->path().c_str(), base.c_str()), 0) << base;
        std::filesystem::remove_all(old);
        // The rename moved the temporary folder away, so an empty one is made at its path for
        // TempDir to remove.
        mkdir(l_data->path().c_str(), 0755);  // the temporary folder removes itself
    }
    if (lock >= 0) {
        flock(lock, LOCK_UN);
        close(lock);
    }
    dir = base;
    return dir;
}

void ConsoleTest::SetUp()
{
    // Graphics are created only once per process. Stderr is captured and thrown away during
    // creation.
    if (!clGraphics::isLive()) {
        ASSERT_TRUE(testsupport::keepDisplayServer()) << "needs an X display (scripts/with-display)";
        l_clock = new testsupport::FakeClock();
        testing::internal::CaptureStderr();
        bool made = clGraphics::create(clGraphicParam(1280, 768, 60, true), *l_clock);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The old directory is saved for TearDown, and relative data paths then resolve inside the
    // data folder.
    l_old_cwd = cwd;
    ASSERT_EQ(chdir(consoleDataDir().c_str()), 0);
    clCarEffModelList::create();
    clBoostBonusManager::create();
    l_fragile = std::make_unique<testsupport::FragileStage>();
    useLanguage(nsKelmorGameDef::LANGUAGE_MODE_JP);
}

void ConsoleTest::useLanguage(int hlanguage)
{
    // Order matters: the image manager and textures go first, the language latch is released, the
    // backup with the new language is installed, and then both are rebuilt to read it.
    m_language = hlanguage;
    clImageResourceManager::destroy();
    mmDestoryTextureControler();
    SpriteLanguageUnlatch();
    TestBackup::install(hlanguage);
    ASSERT_TRUE(mmCreateTextureControler());
    ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
}

void ConsoleTest::TearDown()
{
    // The race service goes first; the backup, image manager and singletons follow.
    clRaceService::destroy();
    // Start-up's route node list, made by the first race where no start-up
    // ran: the next test may read another folder.
    clDriveLoadNodeList::destroy();
    clGameIo::destroy();
    clImageResourceManager::destroy();
    mmDestoryTextureControler();
    SpriteLanguageUnlatch();
    clBackup::destroy();
    clBookkeeping::destroy();
    clBoostBonusManager::destroy();
    clCarEffModelList::destroy();
    l_fragile.reset();
    EXPECT_EQ(chdir(l_old_cwd.c_str()), 0);
    // Drains pending GL errors so the next test starts with none.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void ConsoleTest::startRace(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage, int hmembers,
                            nsKelmorGameDef::emSubMode2P hsub)
{
    // A fresh game of this mode, stage and member count; the own player is made the active machine
    // before the service is created.
    clGameIo& io = raceharness::freshGame(hmode, hstage, hmembers);
    io.setTwoPlayerSubMode(hsub);
    io.setActiveMachineId(own());
    testsupport::openPlay(hmode, hstage);
    ASSERT_TRUE(clRaceService::create(true));
}

clGameRule& ConsoleTest::rule()
{
    return clRaceService::getInstance().getGameRule();
}

clRaceSound& ConsoleTest::sound()
{
    return clRaceService::getInstance().getRaceSound();
}

long ConsoleTest::referenceTotal()
{
    const clImageResourceManager& m = clImageResourceManager::getInstance();
    long n = 0;
    // Rows 0 and 1 are skipped, matching referencesOf, which gives -1 for them.
    for (int r = 2; r < m.getFileListSize(); ++r) {
        n += m.getFileCtrl(r).m_reference_count;
    }
    return n;
}

int ConsoleTest::referencesOf(int hglobal_image)
{
    int r = GlobalImageIdToRegionImageId(hglobal_image);
    return r >= 2 ? clImageResourceManager::getInstance().getFileCtrl(r).m_reference_count : -1;
}

// 0 means not replaced, and a negative value is a UV record mapped to UV(id). A positive region id
// is found by searching the current language's table, giving -1 if no global id maps to it.
int ConsoleTest::shown(const clConsoleAnimObj& hobj, int hslot)
{
    const int v = hobj.anime().getImageReplace(hslot);
    if (v == 0) {
        return 0;
    }
    if (v < 0) {
        // Back from the region UV record to the global one (the same numbers).
        return UV(-v);
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(SpriteLanguageLatch());
    for (int g = 0; g < nsSpriteData::IMAGE_GLOBAL_MAX; ++g) {
        if (t.m_trans_sprite[g] == v) {
            return g;
        }
    }
    return -1;
}

// For each of the six slots, finds the digit whose table entry (or UV of it) matches; the last
// match wins, and -1 means none.
std::vector<int> ConsoleTest::clock(const clConsoleAnimObj& o, const int* slots, const int* table, bool uv)
{
    std::vector<int> out;
    for (int i = 0; i < 6; ++i) {
        int v = shown(o, slots[i]);
        int d = -1;
        for (int k = 0; k < 10; ++k) {
            if (v == (uv ? UV(table[k]) : table[k])) d = k;
        }
        out.push_back(d);
    }
    return out;
}

// A slot showing UV record 1 counts as hidden (-1), and -2 marks a picture that is no digit.
std::vector<int> ConsoleTest::timeDigits(const clRaceConsoleTime& t)
{
    std::vector<int> out;
    for (int slot : {clRaceConsoleTime::SLOT_HUNDREDS, clRaceConsoleTime::SLOT_TENS, clRaceConsoleTime::SLOT_ONES}) {
        int v = shown(t.anim(), slot);
        int d = -2;
        for (int i = 0; i < 10; ++i) {
            if (v == UV(clRaceConsoleTime::timeTbl_Sec_uv[i])) d = i;
        }
        out.push_back(v == 1 ? -1 : d);
    }
    // The red look's frames draw no hundreds place.
    if (t.isRedLine()) {
        out[0] = -1;
    }
    return out;
}

void ConsoleTest::step(clConsoleAnimObj& hobj, int n)
{
    for (int i = 0; i < n; ++i) {
        hobj.update();
    }
}
