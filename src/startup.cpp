/*
 * Builds the game's long-lived singletons in a fixed order, runs the sequence flow, and tears them
 * down again. InitCall1 creates each object in turn and redraws a "PLEASE WAIT" screen between
 * steps; that redraw also polls the test switch. Any failed step goes through fail, then
 * ExitCall1, then shutDown. shutDown destroys only the objects that are live, roughly in reverse
 * order, so start-up can stop at any step. Each object made or destroyed is reported by name, with
 * a "+" or "-" prefix, to the callback set by StartupSetTrace. An exit code of 0 also leaves a
 * test-mode marker file behind.
 */
#include "startup.h"
#include "startup_objects.h"

#include <fenv.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fbo_param_list.h"
#include "flow.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/device/coin.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/car/grd_attr_data.h"
#include "kelmor/device/head_led.h"
#include "kelmor/device/kelmor_device-recovery_motion.h"
#include "kelmor/device/kelmor_device-sheetMDX.h"
#include "kelmor/race/game_io.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/app_system.h"
#include "kernel/custom_draw.h"
#include "kernel/debug_font.h"
#include "kernel/draw_object.h"
#include "kernel/error_disp.h"
#include "kernel/fbo.h"
#include "kernel/file_load_manager.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/input_jvs.h"
#include "kernel/jvs.h"
#include "base/root_path.h"
#include "kernel/shadow_map.h"
#include "kernel/signal_service.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_device_packet.h"
#include "kernel/steer_dual_device.h"
#include "kernel/system_sound.h"
#include "kernel/tallowmir/smputil.h"
#include "kernel/view.h"
#include "base/conf.h"
#include "netbox/network.h"
#include "service/application.h"
#include "service/input_double_core.h"
#include "service/wakeup_init.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"

using namespace nsKelmorGameDef;

// Read throughout start-up and the flow: it selects the test-mode window and font sizes and skips
// the shader build, network, coin, model preloading and drive node lists.
bool l_test_mode = false;

namespace {

// Resolved through RootPath; MakeTestModeMarker creates this file and its two parent folders.
const char* const TEST_MARKER = "/tmp/orvaboot/test";
// In test mode the seat is used only when this file exists as a regular file.
const char* const MOTION_BOARD_MARKER = "/var/tmp/motion_board_init";
// A relative path, so it is searched under the working directory.
const char* const MODEL_ROOT = "data-kelmor";

// Empty by default, and then trace does nothing.
std::function<void(const char*)> l_trace;

void trace(const char* hname)
{
    if (l_trace) {
        l_trace(hname);
    }
}

// Goes through ExitCall1 so everything created so far is destroyed. Code 1 means no test-mode
// marker is made.
[[noreturn]] void fail(const char* hstep)
{
    std::fprintf(stderr, "start-up: %s failed\n", hstep);
    ExitCall1(1);
}

// Every model of the data tree: each one the game draws has its shaders built
// before the first frame of the flow.
std::vector<std::string> lnoList()
{
    std::vector<std::string> l;
    std::error_code ec;
    // Any filesystem error ends the walk quietly. A missing folder gives an empty list, and so no
    // shaders are built.
    for (std::filesystem::recursive_directory_iterator it(MODEL_ROOT, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".lno") {
            l.push_back(it->path().string());
        }
    }
    // Directory iteration order is unspecified, so sorting keeps the build order, and the progress
    // redraws, the same from run to run.
    std::sort(l.begin(), l.end());
    return l;
}

bool fileExists(const std::string& hpath)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts. Folders and devices do not.
    return ::stat(hpath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder of the marker's path: made when missing; a link is refused.
bool markerDir(const std::string& hpath)
{
    // The mode is reduced by the umask. An existing entry (EEXIST) is accepted here and checked by
    // the lstat that follows.
    if (::mkdir(hpath.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st;
    // lstat does not follow links, so a link to a folder fails this test.
    return ::lstat(hpath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Destroys only live singletons, so shutDown can run from any stage of start-up. It traces "-name"
// only for objects it actually destroyed.
template <class T>
void destroy(const char* hname)
{
    if (T::isLive()) {
        T::destroy();
        std::string n = std::string("-") + hname;
        trace(n.c_str());
    }
}

// An end that bypasses shut-down (a lower library's exit on a missing input
// device or GL entry point): the threads that read the process's statics are
// joined before the statics go.
void lJoinThreadsAtExit()
{
    // Registered with atexit right after the service thread is created. It covers ends that bypass
    // shutDown.
    clFileLoadManager::destroy();
    clNetwork::destroy();
    clSignalService::destroy();
}

}  // namespace

// Pass an empty function to turn tracing off.
void StartupSetTrace(std::function<void(const char*)> htrace) { l_trace = std::move(htrace); }

emMainOption MainOptionDecode(int hargc, const char* const* hargv)
{
    // Only argv[1] is examined, and it must match exactly: "-t" gives the test mode, while "-tx"
    // or a missing argument gives MAIN_OPTION_NONE.
    if (hargc < 2 || hargv[1] == nullptr) {
        return MAIN_OPTION_NONE;
    }
    const std::string o = hargv[1];
    if (o == "-t") return MAIN_OPTION_TEST_MODE;
    if (o == "-tc") return MAIN_OPTION_TEXTURE_CHECK;
    if (o == "-sc") return MAIN_OPTION_SPRITE_CHECK;
    if (o == "-im") return MAIN_OPTION_NO_TEST_DRIVE;
    if (o == "-jm") return MAIN_OPTION_JUMP_MASTER;
    return MAIN_OPTION_NONE;
}

bool MakeTestModeMarker()
{
    // Builds the path one folder at a time so each level can be checked. For example, root "/"
    // gives "/tmp" and then "/tmp/orvaboot", and root "/x" gives "/x/tmp" and then
    // "/x/tmp/orvaboot".
    const std::string root = RootPath("/");
    std::string dir = root;
    for (const char* part : {"tmp", "orvaboot"}) {
        // A slash is added only when dir does not already end in one. An empty root therefore
        // starts with "/tmp".
        dir += (dir.empty() || dir.back() != '/') ? std::string("/") + part : std::string(part);
        if (!markerDir(dir)) {
            std::fprintf(stderr, "start-up: cannot make the folder %s for the test-mode marker\n", dir.c_str());
            return false;
        }
    }
    const std::string path = RootPath(TEST_MARKER);
    // mknod with S_IFREG creates an empty regular file. It fails with EEXIST when any entry is
    // already there.
    if (::mknod(path.c_str(), S_IFREG | 0666, 0) == 0) {
        return true;
    }
    struct stat st;
    // A marker that already exists counts as made only if it is a regular file and not a link.
    if (errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return true;
    }
    std::fprintf(stderr, "start-up: cannot make the test-mode marker %s (%s)\n", path.c_str(), std::strerror(errno));
    return false;
}

void trapfpe()
{
    // Turns invalid operations, division by zero and overflow into SIGFPE traps instead of NaN or
    // infinity results. The line after unmasks the same three in the SSE control register MXCSR.
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    _mm_setcsr(_mm_getcsr() & ~(_MM_MASK_INVALID | _MM_MASK_DIV_ZERO | _MM_MASK_OVERFLOW));
}

// Redraws the progress screen and polls the test switch; it may be called before graphics and the
// font exist.
void app_initialize_disp()
{
    static const char* const s_wait_str[3] = {"PLEASE WAIT .", "PLEASE WAIT ..", "PLEASE WAIT ..."};
    static int sCount = 0;
    if (clGraphics::isLive() && clDebugFont::isLive()) {
        clGraphics& g = clGraphics::getInstance();
        clDebugFont& f = clDebugFont::getInstance();
        g.clearGraphicBuffer();
        f.setFontSize(32, 32);
        // sCount advances on every call, so the dots cycle: calls 0, 1, 2 and 3 show one, two,
        // three and then one dot again.
        f.setStringForce(13, 12, s_wait_str[sCount % 3]);
        g.nnSystem_begin();
        f.draw();
        g.nnSystem_end();
        g.sync();
        // Restores the font size so later debug text is not drawn at 32 x 32.
        f.setDefaultFontSize();
    }
    // Advances even when nothing was drawn, so the cycle counts calls, not frames.
    ++sCount;
    if (clJVS::isLive() && clJVS::checkTestSwitch()) {
        std::printf("start-up: the test switch: the test mode starts next\n");
        std::fflush(stdout);
        // Exit code 0 makes shutDown create the test-mode marker.
        ExitCall1(0);
    }
}

// Builds the shaders of every model found under MODEL_ROOT. With texture check on, each model is
// only loaded and no shaders are built.
void lShaderFileInit(bool htexture_check)
{
    const std::vector<std::string> list = lnoList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Redraws on models 0, 4, 8 and so on, keeping the screen alive during a long build.
        if (i % 4 == 0) {
            app_initialize_disp();
        }
        const char* path = list[i].c_str();
        if (htexture_check) {
            clDrawObject obj;
            if (!obj.load(path, nullptr, nullptr)) {
                std::fprintf(stderr, "start-up: the model %s did not load; skipped\n", path);
            }
            continue;
        }
        // Models are matched by path: the Q3_B model gets profile 15, a car body 14 and a car tire
        // 13. The first match wins, because the later loops stop once profile is set.
        int profile = -1;
        if (list[i].find("Q3_B_Q3_B.lno") != std::string::npos) {
            profile = 15;
        }
        for (int car = 0; car < 6 && profile < 0; ++car) {
            const char* body = clGameIo::getCarBodyFileName(emCarId(car));
            // An empty file name is skipped because find("") matches at position 0 of every path.
            if (body != nullptr && *body != '\0' && list[i].find(body) != std::string::npos) {
                profile = 14;
            }
        }
        // Runs only when no body matched; it tries the low, mid and high tire files of each of the
        // six cars.
        for (int car = 0; car < 6 && profile < 0; ++car) {
            for (emTireDetail d : {TIRE_DETAIL_LOW, TIRE_DETAIL_MID, TIRE_DETAIL_HI}) {
                const char* tire = clGameIo::getCarTireFileName(emCarId(car), d);
                if (tire != nullptr && *tire != '\0' && list[i].find(tire) != std::string::npos) {
                    profile = 13;
                }
            }
        }
        std::unique_ptr<clCustomDraw> custom;
        // A matched model has its shaders built twice: once for its custom draw profile and then,
        // as for every model, without one.
        if (profile >= 0) {
            custom = std::make_unique<clCustomDraw>(unsigned(profile));
            clDrawObject obj;
            obj.compileShader(path, custom.get());
        }
        clDrawObject obj;
        if (!obj.compileShader(path, nullptr)) {
            std::fprintf(stderr, "start-up: the shaders of %s were not built; skipped\n", path);
        }
    }
}

// Returns false only when the boot asks to jump to the test mode. Every failed step ends the
// process through fail, so callers never see a partly built state.
bool InitCall1(bool htexture_check, bool hsprite_check)
{
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    trace("+sound manager");
    clSqAppConf::create();
    trace("+configuration");
    // The configuration must exist before the file load manager, screen sizes and frame rate read
    // it.
    const clSqAppConf& conf = clSqAppConf::getInstance();
    clFileLoadManager::create(3072);
    trace("+file load manager");
    clView::setGlobalAspectScale(conf.m_global_aspect_scale);
    nsConf::SCREEN_XSIZE = conf.m_screen_xsize;
    nsConf::SCREEN_YSIZE = conf.m_screen_ysize;
    conf.setMaster();
    const int frames = conf.m_frame_count;
    // A rate of 60 or more passes a multiple of 60; a lower rate passes a value of zero or less.
    // For example, 120 gives 2, 60 gives 1, 50 gives 1 - 1 = 0, and 30 gives 1 - 2 = -1.
    SpriteAnimeFramerateSet(frames >= 60 ? frames / 60 : 1 - 60 / frames);
    DrawObjectDefaultFramecountSet(float(frames));
    if (!clAppSystem::create()) {
        fail("the application system");
    }
    trace("+application system");
    clAppSystem::getInstance().setMajorVersion(1);
    clAppSystem::getInstance().setMinorVersion(3);
    clSignalService::create();
    trace("+service thread");
    // Registered only once the service thread exists, so that an exit bypassing shutDown still
    // joins it.
    std::atexit(lJoinThreadsAtExit);
    clJVS::create(l_test_mode);
    trace("+JVS");
    // The region code comes from the JVS wakeup context and is set only when JVS is live.
    if (clJVS::isLive()) {
        clAppSystem::getInstance().setRegionCode(emRegionCode(clJVS::getWakeupTimeContext().m_Static.m_Region));
    }
    // The test mode uses its own window size, and also its own font size below.
    const int xsize = l_test_mode ? conf.m_test_mode_xsize : conf.m_screen_xsize;
    const int ysize = l_test_mode ? conf.m_test_mode_ysize : conf.m_screen_ysize;
    if (!clGraphics::create(clGraphicParam(xsize, ysize, 60, true))) {
        fail("the window");
    }
    trace("+graphics");
    // The development keyboard pad reads the window's keys.
    smpPadInit();
#ifdef KELMOR_DEVELOPMENT
    smpPadSetQuitFunc(DevelopmentQuit);
#endif
    if (!clDebugFont::create(l_test_mode ? conf.m_test_mode_font_xsize : conf.m_font_xsize,
                             l_test_mode ? conf.m_test_mode_font_ysize : conf.m_font_ysize)) {
        fail("the debug font");
    }
    trace("+debug font");
    clGraphics::getInstance().setSyncTime(float(frames));
    app_initialize_disp();
    clBackup::create();
    trace("+backup");
    clBackup& backup = clBackup::getInstance();
    // Passes true when JVS is absent or found no node.
    clInputDevice::create(!(clJVS::isLive() && clJVS::foundNode()));
    trace("+input devices");
    if (!clInputDoubleCore::create()) {
        fail("the input core");
    }
    trace("+input core");
    app_initialize_disp();
    if (!clBookkeeping::create(backup.getBookkeeping())) {
        fail("the bookkeeping");
    }
    trace("+bookkeeping");
    // Applies both stored volume settings, indices 0 and 1, as JVS defaults for centre,
    // accelerator and brake.
    for (int i = 0; i < 2; ++i) {
        const stVolumeSetting& v = backup.getVolumeSetting(unsigned(i));
        clInputJVS::setDefaultCenter(i, v.m_center, v.m_width);
        clInputJVS::setDefaultAccel(i, v.m_accel[0], v.m_accel[1]);
        clInputJVS::setDefaultBrake(i, v.m_brake[0], v.m_brake[1]);
    }
    if (!clRankingMemory::create(backup.getRankingMemory())) {
        fail("the ranking memory");
    }
    trace("+ranking memory");
    {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        // tm_year (years since 1900) and tm_mon (0 to 11) are passed as localtime_r gives them.
        clRankingMemory::monthlyReset(backup, clRankingMemory::monthStamp(local.tm_year, local.tm_mon));
    }
    app_initialize_disp();
    // Both grade tables take 20. The || stops early, so the team-work grades are not made when the
    // time-attack grades fail.
    if (!clTimeAttackGrade::create(20) || !clTeamWorkGrade::create(20)) {
        fail("the ranking grades");
    }
    trace("+ranking grades");
    // These settings come from the backup and must be applied before the game state, seat and
    // steering devices are created.
    const stHardSetting& hard = backup.getHardSetting();
    SteerDeviceTrqSet(emSteerDeviceTRQLevel(hard.m_trq_level));
    conf.setMachineId(emPlayerId(hard.m_link_id));
    conf.setTotalMachine(hard.m_total_machine);
    conf.setSheet(hard.m_motion_level != 0);
    app_initialize_disp();
    if (!clGameIo::create()) {
        fail("the game state");
    }
    trace("+game state");
    app_initialize_disp();
    if (!l_test_mode) {
        lShaderFileInit(htexture_check);
    }
    app_initialize_disp();
    // The buffer sizes must be set before the manager below builds the buffers from
    // l_fbo_param_list.
    fboParamListSetSize(conf.m_main_screen_xsize, conf.m_main_screen_ysize, conf.m_screen_xsize, conf.m_screen_ysize);
    app_initialize_disp();
    app_initialize_disp();
    // Not fatal: start-up carries on without these buffers.
    if (!clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL)) {
        std::fprintf(stderr, "start-up: the off-screen buffers could not be made; the race draws without them\n");
    }
    trace("+frame-buffer objects");
    app_initialize_disp();
    if (!clShadowMap::create()) {
        fail("the shadow map");
    }
    trace("+shadow map");
    app_initialize_disp();
    if (!mmCreateTextureControler()) {
        fail("the texture controller");
    }
    trace("+texture controller");
    // Comes after the texture controller, which the sprite check below uses through
    // mm_control_texture.
    if (clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) == nullptr) {
        fail("the image resources");
    }
    trace("+image resources");
    // Sprite check: loads each listed image that exists as a file, then ends with code 1, so no
    // marker is made.
    if (hsprite_check) {
        const clImageResourceManager::stFileData* list = ImageListGet();
        for (int i = 0; i < ImageListMemberGet(); ++i) {
            if (list[i].m_file_name != nullptr && fileExists(list[i].m_file_name)) {
                mm_control_texture->setTexture(list[i].m_file_name, 0, true, false);
            }
        }
        std::printf("start-up: sprite check done\n");
        ExitCall1(1);
    }
    app_initialize_disp();
    clSystemSound::create();
    trace("+system sound");
    clRaceSoundLoader::create();
    trace("+race sound loader");
    app_initialize_disp();
    if (!clApplication::create()) {
        fail("the application");
    }
    trace("+application");
    if (!l_test_mode) {
        clNetwork::create(conf.m_machine_id, hard.m_total_machine);
        trace("+network");
    }
    app_initialize_disp();
    // The seat needs a nonzero motion level and the seat setting. In test mode it also needs the
    // motion-board marker file.
    bool sheet_use = hard.m_motion_level != 0 && conf.m_sheet;
    if (l_test_mode) {
        sheet_use = sheet_use && fileExists(RootPath(MOTION_BOARD_MARKER));
    }
    if (!clKelmorSheetDeviceMDX::create(KSGS_NO, sheet_use)) {
        fail("the seat device");
    }
    trace("+seat device");
    app_initialize_disp();
    clKelmorSheetDevice::getInstance().setCabinetMotionLevel(emKelmorSheetCabinetMotionLevel(hard.m_motion_level));
    const bool jvs_found = clJVS::isLive() && clJVS::foundNode();
    app_initialize_disp();
    // A torque level of 0 sets the handles to 0 before the steering device is created.
    if (hard.m_trq_level == 0) {
        conf.setHandles(0);
    }
    if (!clSteerDualDevice::create()) {
        fail("the steering device");
    }
    trace("+steering device");
    app_initialize_disp();
    if (!l_test_mode) {
        clCoin::create();
        trace("+coin");
    }
    if (!clHeadLed::create()) {
        fail("the head lamps");
    }
    trace("+head lamps");
    clDrawObjectCache::create(1024);
    trace("+draw-object cache");
    app_initialize_disp();
    clCarDispContainer::create();
    if (!clCarDispContainer::isLive()) {
        fail("the car display container");
    }
    trace("+car display container");
    if (!l_test_mode) {
        const std::vector<std::string> objects = StartupObjectList();
        for (size_t i = 0; i < objects.size(); ++i) {
            if (fileExists(objects[i])) {
                clDrawObjectCache::load(objects[i].c_str(), clDrawObjectCache::LOAD_KEY_DEFAULT,
                                        clDrawObjectCache::kLOAD_COMMON);
            } else {
                std::fprintf(stderr, "start-up: the model %s is missing; not preloaded\n", objects[i].c_str());
            }
            // Redraws on objects 0, 40, 80 and so on. A missing model is reported and skipped.
            if (i % 40 == 0) {
                app_initialize_disp();
            }
        }
    }
    clGrdAttrData::create();
    trace("+ground attributes");
    app_initialize_disp();
    clHDR::initClass();
    trace("+HDR");
    {
        std::unique_ptr<clWakeupInit> boot;
        if (l_test_mode) {
            clHeadLed::init(LED_OUT, 0);
            boot = std::make_unique<clWakeupInit>(false, false, false, false, true);
        } else {
            clErrorDisp::create();
            trace("+error display");
            boot = std::make_unique<clWakeupInit>(true, jvs_found, conf.m_network, sheet_use, false);
        }
        boot->run();
        if (boot->isFailed()) {
            // The boot object is released first because std::exit, reached through fail, does not
            // run destructors of local objects.
            boot.reset();
            fail("the boot");
        }
        // Start-up stops here and the caller decides what follows. The objects made so far stay
        // live.
        if (!l_test_mode && boot->jumpTestMode()) {
            return false;
        }
    }
    app_initialize_disp();
    if (!l_test_mode) {
        if (!clDriveLoadNodeList::create()) {
            fail("the drive node lists");
        }
        trace("+drive node lists");
    }
    app_initialize_disp();
    clKelmorDeviceRecoverMotion::create();
    trace("+device-recovery display");
    app_initialize_disp();
    return true;
}

namespace {

// Destroys every live object in a set order and ends the process.
[[noreturn]] void shutDown(int hexit_code, bool hmarker)
{
    // The sequences' fibers first: they unwind while all they use still lives.
    if (clApplication::isLive()) {
        clFiberManager* fibers = clApplication::getInstance().getFiberManager();
        for (int i = 0; i < clFiberManager::FIBER_MAX; ++i) {
            fibers->destructFiber(i);
        }
    }
    ParkSeat();
    // The file load manager goes early, before the backup is written.
    destroy<clFileLoadManager>("file load manager");
    // Run time is added and the backup written only outside the test mode and when both objects
    // are live.
    if (!l_test_mode && clBackup::isLive() && clAppSystem::isLive()) {
        clBackup::getInstance().addRunTime();
        clBackup::getInstance().write();
    }
    clHDR::freeClass();
    trace("-HDR");
    destroy<clGrdAttrData>("ground attributes");
    destroy<clDriveLoadNodeList>("drive node lists");
    destroy<clKelmorDeviceRecoverMotion>("device-recovery display");
    destroy<clErrorDisp>("error display");
    destroy<clCarDispContainer>("car display container");
    destroy<clDrawObjectCache>("draw-object cache");
    destroy<clCoin>("coin");
    destroy<clHeadLed>("head lamps");
    destroy<clRaceSoundLoader>("race sound loader");
    destroy<clSystemSound>("system sound");
    destroy<clSoundManager>("sound manager");
    destroy<clImageResourceManager>("image resources");
    // The texture controller has no isLive, so its global pointer is checked instead.
    if (mm_control_texture != nullptr) {
        mmDestoryTextureControler();
        trace("-texture controller");
    }
    destroy<clGameIo>("game state");
    destroy<clNetwork>("network");
    destroy<clApplication>("application");
    destroy<clShadowMap>("shadow map");
    destroy<clFrameBufferObjectManager>("frame-buffer objects");
    destroy<clInputDevice>("input devices");
    destroy<clInputDoubleCore>("input core");
    destroy<clAppSystem>("application system");
    destroy<clBookkeeping>("bookkeeping");
    destroy<clTeamWorkGrade>("team-work grades");
    destroy<clTimeAttackGrade>("time-attack grades");
    destroy<clRankingMemory>("ranking memory");
    destroy<clBackup>("backup");
    destroy<clKelmorSheetDevice>("seat device");
    destroy<clJVS>("JVS");
    destroy<clSteerDualDevice>("steering device");
    destroy<clDebugFont>("debug font");
    destroy<clGraphics>("graphics");
    destroy<clSignalService>("service thread");
    destroy<clSqAppConf>("configuration");
    clFragileManager::destroy();
    // The marker is made after everything is destroyed. std::exit then runs atexit handlers such
    // as lJoinThreadsAtExit.
    if (hmarker) {
        MakeTestModeMarker();
    }
    std::fflush(stdout);
    std::exit(hexit_code);
}

}  // namespace

// Only exit code 0 makes the test-mode marker. The test switch (code 0) makes one, while fail and
// the sprite check (code 1) do not.
void ExitCall1(int hexit_code) { shutDown(hexit_code, hexit_code == 0); }

void MainRunFlow(emMainOption hoption, emSeqId (*htest_drive)())
{
    // "-jm" flips the stored choice instead of setting it, so giving it twice across runs restores
    // the configured value.
    if (hoption == MAIN_OPTION_JUMP_MASTER) {
        const clSqAppConf& conf = clSqAppConf::getInstance();
        conf.m_jump_to_master = !conf.m_jump_to_master;
    }
    try {
        if (l_test_mode) {
            std::printf("kelmor: test mode: A (SERVICE) moves the cursor, F1 (TEST) chooses\n");
            std::fflush(stdout);
            SeqMain(true);
        } else {
            clGraphics& g = clGraphics::getInstance();
            // Buffer clearing stays off during the test drive and is switched on before the main
            // flow.
            g.setClearBufferFlag(false);
            std::printf("kelmor: arrows wheel/pedals, Space start, F2 coin, Z view, X boost, F1 test, Escape quits\n");
            std::fflush(stdout);
            if (hoption == MAIN_OPTION_NO_TEST_DRIVE) {
                g.setClearBufferFlag(true);
                SeqMain(false);
            } else {
                const emSeqId drive = htest_drive();
                g.setClearBufferFlag(true);
                // When the test drive ends by choosing the test mode, the main flow is not run and
                // this function returns.
                if (drive != SEQ_ID_TEST_MODE) {
                    SeqMain(false);
                }
            }
        }
    } catch (const std::exception& e) {
        // An exception is printed and not rethrown; the function then returns normally.
        std::fprintf(stderr, "=================\n=== Exception ===\n=================\n%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "=================\n=== Exception ===\n=================\napplication external exception\n");
    }
}

// Set as the Escape quit handler in development builds. It closes the GLX window first and exits
// with 0 without making a marker.
void DevelopmentQuit()
{
    UserSmpGlxExit();
    std::printf("kelmor: Escape: the program ends\n");
    shutDown(0, false);
}
