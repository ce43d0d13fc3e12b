// The process's start and end without a window: the option, the test-mode
// marker, and shut-down's order and exit codes (in a child process, since
// shut-down ends the process).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "flow.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/ranking_memory.h"
#include "kernel/app_system.h"
#include "kernel/fiber.h"
#include "kernel/file_load_manager.h"
#include "kernel/graphics.h"
#include "base/root_path.h"
#include "kernel/signal_service.h"
#include "kernel/sq_app_conf.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/tallowmir/smputil.h"
#include "service/application.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "startup.h"
#include "startup_objects.h"
#include "support/gl_window.h"
#include "support/test_support.h"

namespace {

std::string& StartupTracePath()
{
    static std::string s_path;
    return s_path;
}

void StartupTraceLine(const char* hname)
{
    if (FILE* f = std::fopen(StartupTracePath().c_str(), "a")) {
        std::fprintf(f, "%s\n", hname);
        std::fclose(f);
    }
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override { SetRootPath(m_dir.path()); }
    void TearDown() override { SetRootPath(""); }
    std::string Marker() const { return m_dir.path() + "/tmp/orvaboot/test"; }
    std::string TracePath() const { return m_dir.path() + "/trace"; }
    // In the child: each name start-up makes or shut-down destroys, a line
    // each, in a file the parent reads once the child has ended.
    static void TraceTo(const std::string& hpath)
    {
        StartupTracePath() = hpath;
        StartupSetTrace(StartupTraceLine);
    }
    std::vector<std::string> Trace() const
    {
        std::vector<std::string> names;
        std::ifstream in(TracePath());
        for (std::string line; std::getline(in, line);) {
            names.push_back(line);
        }
        return names;
    }
    // A small window on the kept display server, its messages swallowed.
    bool MakeWindow()
    {
        if (!testsupport::keepDisplayServer()) {
            return false;
        }
        testing::internal::CaptureStderr();
        const bool made = clGraphics::create(clGraphicParam(64, 64, 60, true), m_clock);
        testing::internal::GetCapturedStderr();
        return made;
    }
    testsupport::TempDir m_dir;
    testsupport::FakeClock m_clock;
};

std::string StartupJoin(const std::vector<std::string>& hnames)
{
    std::string s;
    for (const std::string& n : hnames) {
        s += n + "\n";
    }
    return s;
}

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

// A failed start-up step or the sprite check ends with code 1 and no marker,
// the test switch on "PLEASE WAIT" with code 0 and the marker; each having
// made what came before in order and destroyed it in shut-down's order. The
// test mode's start-up, in the child: no shader build, network, coin or
// preload.
TEST_F(Startup, AnEndDuringStartUpTearsDownInOrderWithItsCode)
{
    ASSERT_TRUE(testsupport::keepDisplayServer());
    testsupport::TempDir tree;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(tree.path(), &error)) << error;
    const std::vector<std::string> made_to_window = {
        "+sound manager", "+configuration", "+file load manager", "+application system", "+service thread", "+JVS",
    };
    std::vector<std::string> made_to_font = made_to_window;
    made_to_font.push_back("+graphics");
    made_to_font.push_back("+debug font");
    std::vector<std::string> made_to_shadow = made_to_font;
    for (const char* n : {"+backup", "+input devices", "+input core", "+bookkeeping",
                          "+ranking memory", "+ranking grades", "+game state", "+frame-buffer objects"}) {
        made_to_shadow.push_back(n);
    }
    std::vector<std::string> made_to_images = made_to_shadow;
    for (const char* n : {"+shadow map", "+texture controller", "+image resources"}) {
        made_to_images.push_back(n);
    }
    struct Case {
        const char* name;
        const char* display;  // null: none
        const char* remove;   // a data file taken away first
        bool sprite_check;
        bool test_switch;  // held on the I/O board from the start
        int code;
        std::vector<std::string> made;
        std::vector<std::string> torn_down;
    };
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    const Case cases[] = {
        {"no window", nullptr, nullptr, false, false, 1, made_to_window,
         {"-file load manager", "-HDR", "-sound manager", "-application system", "-JVS", "-service thread",
          "-configuration"}},
        {"no blur programs for the shadow map", display, "data-global/shader/gauss_x.frag", false, false, 1,
         made_to_shadow,
         {"-file load manager", "-HDR", "-sound manager", "-game state", "-frame-buffer objects", "-input devices",
          "-input core", "-application system", "-bookkeeping", "-team-work grades", "-time-attack grades",
          "-ranking memory", "-backup", "-JVS", "-debug font", "-graphics", "-service thread", "-configuration"}},
        {"the sprite check", display, nullptr, true, false, 1, made_to_images,
         {"-file load manager", "-HDR", "-sound manager", "-image resources", "-texture controller", "-game state",
          "-shadow map", "-frame-buffer objects", "-input devices", "-input core", "-application system",
          "-bookkeeping", "-team-work grades", "-time-attack grades", "-ranking memory", "-backup", "-JVS",
          "-debug font", "-graphics", "-service thread", "-configuration"}},
        {"the test switch on the first PLEASE WAIT", display, nullptr, false, true, 0, made_to_font,
         {"-file load manager", "-HDR", "-sound manager", "-application system", "-JVS", "-debug font", "-graphics",
          "-service thread", "-configuration"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TracePath());
        std::filesystem::remove(Marker());
        testsupport::TempDir data;
        std::filesystem::copy(tree.path(), data.path(), std::filesystem::copy_options::recursive);
        if (c.remove != nullptr) {
            ASSERT_TRUE(std::filesystem::remove(data.path() + "/" + c.remove));
        }
        auto start = [&] {
            TraceTo(TracePath());
            if (c.display == nullptr) {
                unsetenv("DISPLAY");
            }
            if (chdir(data.path().c_str()) != 0) {
                std::_Exit(3);
            }
            if (c.test_switch) {
                static JvsBus* s_bus = new JvsBus(1);
                s_bus->board(0).setSystem(0x80);
                bbStandinSetJvsBus(s_bus);
            }
            l_test_mode = true;
            InitCall1(false, c.sprite_check);
            std::_Exit(4);  // start-up went on
        };
        EXPECT_EXIT(start(), ::testing::ExitedWithCode(c.code), "");
        std::vector<std::string> want = c.made;
        want.insert(want.end(), c.torn_down.begin(), c.torn_down.end());
        EXPECT_EQ(StartupJoin(Trace()), StartupJoin(want));
        EXPECT_EQ(std::filesystem::exists(Marker()), c.code == 0) << "the marker goes with code 0 only";
    }
}

// The game's start-up makes its objects in the cabinet's order, with the
// network, the coin and the error display the test mode goes without; the
// test switch pressed during the boot then ends it with code 0 and the marker.
TEST_F(Startup, TheGameMakesItsObjectsInOrderUpToTheBoot)
{
    ASSERT_TRUE(testsupport::keepDisplayServer());
    testsupport::TempDir data;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(data.path(), &error)) << error;
    auto start = [&] {
        static JvsBus* s_bus = new JvsBus(1);
        StartupTracePath() = TracePath();
        // The switch goes down once every object before the boot is made.
        StartupSetTrace([](const char* hname) {
            StartupTraceLine(hname);
            if (std::string(hname) == "+error display") {
                s_bus->board(0).setSystem(0x80);
            }
        });
        if (chdir(data.path().c_str()) != 0) {
            std::_Exit(3);
        }
        bbStandinSetJvsBus(s_bus);
        l_test_mode = false;
        if (!InitCall1(false, false)) {
            ExitCall1(0);
        }
        std::_Exit(4);  // the boot went through
    };
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(0), "");
    std::vector<std::string> made;
    for (const std::string& n : Trace()) {
        if (n[0] == '+') {
            made.push_back(n);
        }
    }
    const std::vector<std::string> want = {
        "+sound manager", "+configuration", "+file load manager", "+application system", "+service thread", "+JVS",
        "+graphics", "+debug font", "+backup", "+input devices", "+input core", "+bookkeeping", "+ranking memory",
        "+ranking grades", "+game state", "+frame-buffer objects", "+shadow map", "+texture controller",
        "+image resources", "+system sound", "+race sound loader", "+application", "+network", "+seat device",
        "+steering device", "+coin", "+head lamps", "+draw-object cache", "+car display container",
        "+ground attributes", "+HDR", "+error display",
    };
    EXPECT_EQ(StartupJoin(made), StartupJoin(want));
    EXPECT_TRUE(std::filesystem::exists(Marker()));
}

// A sequence's fiber, still running when Escape comes.
class StartupEscapeFiber : public clFiber {
public:
    ~StartupEscapeFiber() override { StartupTraceLine("fiber unwound"); }
    void* run(void*) override
    {
        for (;;) {
            yield();
        }
    }
};

// Escape in a development run goes through the ordinary shut-down: the
// sequences' fibers end first, the threads' owners are destroyed in order,
// and the code is 0 without the marker, so the launcher stops.
TEST_F(Startup, EscapeEndsThroughShutDownWithCodeZeroAndNoMarker)
{
    ASSERT_TRUE(testsupport::keepDisplayServer());
    auto run = [this] {
        TraceTo(TracePath());
        clSqAppConf::create();
        clSignalService::create();
        clFileLoadManager::create(64);
        if (!clGraphics::create(clGraphicParam(160, 120, 60, true)) || !clApplication::create()) {
            std::_Exit(3);
        }
        smpPadInit();
        smpPadSetQuitFunc(DevelopmentQuit);
        clFiberManager& fibers = *clApplication::getInstance().getFiberManager();
        clFiberControl* slot = fibers.searchFiberControlPtr();
        slot->place<StartupEscapeFiber>();
        slot->start<StartupEscapeFiber>(nullptr);
        fibers.run();
        clGraphics& g = clGraphics::getInstance();
        g.sync();  // the window now takes key presses
        Display* dpy = smpGlxSys.Display;
        XKeyEvent e{};
        e.type = KeyPress;
        e.display = dpy;
        e.window = smpGlxSys.CurrentWindow->Win;
        e.root = DefaultRootWindow(dpy);
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(dpy, XK_Escape);
        XSendEvent(dpy, e.window, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
        XFlush(dpy);
        for (int i = 0; i < 300; ++i) {
            fibers.run();
            g.sync();
        }
        std::_Exit(4);  // Escape was not seen
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(StartupJoin(Trace()), StartupJoin({"fiber unwound", "-file load manager", "-HDR", "-application", "-graphics",
                                                 "-service thread", "-configuration"}));
    EXPECT_FALSE(std::filesystem::exists(Marker())) << "Escape leaves no marker";
}

namespace {

std::string l_startup_calls;
bool l_startup_clear_in_drive = true;
emSeqId l_startup_drive_result = SEQ_ID_EXIT;
enum { STARTUP_FLOW_RETURNS, STARTUP_FLOW_THROWS_STD, STARTUP_FLOW_THROWS_OTHER } l_startup_flow_end;

emSeqId StartupDrive()
{
    l_startup_calls += "drive ";
    l_startup_clear_in_drive = clGraphics::getInstance().getClearBufferFlag();
    return l_startup_drive_result;
}

emSeqId StartupFlowFirst()
{
    l_startup_calls += clGraphics::getInstance().getClearBufferFlag() ? "flow(clear) " : "flow ";
    if (l_startup_flow_end == STARTUP_FLOW_THROWS_STD) {
        throw std::runtime_error("a stand-in screen failed");
    }
    if (l_startup_flow_end == STARTUP_FLOW_THROWS_OTHER) {
        throw 7;
    }
    return SEQ_ID_TEST_MODE;
}

emSeqId StartupTestModeMenu()
{
    l_startup_calls += "test mode ";
    return SEQ_ID_EXIT;
}

emSeqId StartupDisconnect() { return SEQ_ID_EXIT; }

}  // namespace

// What main runs once start-up let the game start: the start-up test drive
// with the clear flag off, then the flow unless the drive asked for the test
// mode; "-im" skips the drive, "-t" runs the test mode, "-jm" leaves the
// master jump off; an exception that escapes is reported and the run ends.
TEST_F(Startup, TheFlowFollowsTheTestDriveUnlessItAskedForTheTestModeAndEscapesAreReported)
{
    ASSERT_TRUE(MakeWindow());
    clSqAppConf::create();
    stFlowSequences seqs = FlowGameSequences();
    seqs.warning = StartupFlowFirst;  // the flow's first screen in Japan, the region without an application system
    seqs.test_mode = StartupTestModeMenu;
    seqs.disconnect_network = StartupDisconnect;
    FlowSetSequences(&seqs);

    const char* banner = "=================\n=== Exception ===\n=================\n";
    struct Case {
        const char* name;
        emMainOption option;
        emSeqId drive;
        decltype(l_startup_flow_end) flow_end;
        const char* calls;
        std::string err;
    };
    const Case cases[] = {
        {"the drive, then the flow", MAIN_OPTION_NONE, SEQ_ID_EXIT, STARTUP_FLOW_RETURNS, "drive flow(clear) ", ""},
        {"the drive asks for the test mode", MAIN_OPTION_NONE, SEQ_ID_TEST_MODE, STARTUP_FLOW_RETURNS, "drive ", ""},
        {"-im", MAIN_OPTION_NO_TEST_DRIVE, SEQ_ID_TEST_MODE, STARTUP_FLOW_RETURNS, "flow(clear) ", ""},
        {"-t", MAIN_OPTION_TEST_MODE, SEQ_ID_EXIT, STARTUP_FLOW_RETURNS, "test mode ", ""},
        {"an exception", MAIN_OPTION_NO_TEST_DRIVE, SEQ_ID_EXIT, STARTUP_FLOW_THROWS_STD, "flow(clear) ",
         std::string(banner) + "a stand-in screen failed\n"},
        {"something else thrown", MAIN_OPTION_NO_TEST_DRIVE, SEQ_ID_EXIT, STARTUP_FLOW_THROWS_OTHER, "flow(clear) ",
         std::string(banner) + "application external exception\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l_startup_calls.clear();
        l_startup_clear_in_drive = true;
        l_startup_drive_result = c.drive;
        l_startup_flow_end = c.flow_end;
        l_test_mode = c.option == MAIN_OPTION_TEST_MODE;
        testing::internal::CaptureStderr();
        MainRunFlow(c.option, StartupDrive);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(l_startup_calls, c.calls);
        if (std::string(c.calls).find("drive") != std::string::npos) {
            EXPECT_FALSE(l_startup_clear_in_drive) << "the drive runs with the clear flag off";
        }
        if (c.err.empty()) {
            EXPECT_EQ(err.find("Exception"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
        }
    }
    l_test_mode = false;

    // "-jm" inverts the master jump that start-up has just set.
    for (bool before : {true, false}) {
        clSqAppConf::getInstance().m_jump_to_master = before;
        l_startup_flow_end = STARTUP_FLOW_RETURNS;
        MainRunFlow(MAIN_OPTION_JUMP_MASTER, StartupDrive);
        EXPECT_EQ(clSqAppConf::getInstance().m_jump_to_master, !before);
    }
    FlowSetSequences(nullptr);
    clSqAppConf::destroy();
    clGraphics::destroy();
}

// A damaged model in the data tree is named and skipped; the models after it
// still get their shaders (or, with the texture check, are still loaded).
TEST_F(Startup, ShaderBuildNamesAndSkipsADamagedModel)
{
    ASSERT_TRUE(MakeWindow());
    testsupport::TempDir tree;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoTree(tree.path(), &error)) << error;
    // Only three models: two damaged ones sorted ahead of a good one.
    const std::string good = tree.path() + "/data-kelmor/menu/map/selectmap2.lno";
    const std::string kept = tree.path() + "/kept.lno";
    std::filesystem::rename(good, kept);
    for (auto it = std::filesystem::recursive_directory_iterator(tree.path() + "/data-kelmor");
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->path().extension() == ".lno") {
            std::filesystem::remove(it->path());
        }
    }
    std::filesystem::rename(kept, good);
    std::filesystem::create_directories(tree.path() + "/data-kelmor/a");
    std::ofstream(tree.path() + "/data-kelmor/a/garbage.lno") << "not a model at all";
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(tree.path() + "/data-kelmor/a/truncated.lno", std::ios::binary) << bytes.substr(0, 64);
    }

    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(tree.path());
    for (bool texture_check : {false, true}) {
        SCOPED_TRACE(texture_check ? "texture check" : "shader build");
        orvaglSetCounting(true);
        orvaglResetCounts();
        testing::internal::CaptureStderr();
        lShaderFileInit(texture_check);
        const std::string err = testing::internal::GetCapturedStderr();
        const OrvaglCounts counts = orvaglTotalCounts();
        orvaglSetCounting(false);
        EXPECT_NE(err.find("data-kelmor/a/garbage.lno"), std::string::npos) << err;
        EXPECT_NE(err.find("data-kelmor/a/truncated.lno"), std::string::npos) << err;
        EXPECT_EQ(err.find("selectmap2.lno"), std::string::npos) << err;
        // The good model, after the damaged ones, still reached the GL.
        EXPECT_GT(counts.made[ORVAGL_PROGRAM] + counts.made[ORVAGL_TEXTURE], 0u);
    }
    std::filesystem::current_path(here);
    clGraphics::destroy();
}
