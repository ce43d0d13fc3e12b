#include <cstdio>
#include <string>

#include "fbo_param_list.h"
#include "flow.h"
#include "kelmor/coin.h"
#include "kelmor/bookkeeping.h"
#include "kelmor/game_backup.h"
#include "kelmor/game_records.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/grd_attr_data.h"
#include "kelmor/race/game_io.h"
#include "kelmor/testmode/seq_testmode.h"
#include "kernel/crash_trace.h"
#include "kernel/debug_font.h"
#include "kernel/fader.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/jvs.h"
#include "kernel/signal_service.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/steer_dual_device.h"
#include "kernel/system_sound.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/tallowmir/smputil.h"
#include "service/application.h"
#include "service/input_double_core.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "standin/audio/adx.h"
#ifndef KELMOR_CABINET_HARDWARE
// Off the cabinet, the simulated I/O board answers on the JVS bus.
#include "sim/jvs_board.h"
#include "sim/seat_controller.h"
#include "sim/steer_units.h"
#include "standin/baseboard/baseboard_standin.h"
#endif


// The end of a development run: the service thread stops before the statics
// it reads (the system clock) are destroyed at exit.
static int developmentEnd()
{
    if (clBackup::isLive()) {
        clBackup::getInstance().write();
    }
    RecordsDestroy();
    clSignalService::destroy();
    clHDR::freeClass();
    clFrameBufferObjectManager::destroy();
    return 0;
}

// Until start-up and the attract loop exist, a run opens the game's window
// with the simulated cabinet behind it on the title: a coin and START lead
// through the menus to the race and back; with test_mode it runs the
// operator test mode instead.
static int developmentRun(bool test_mode)
{
#ifndef KELMOR_CABINET_HARDWARE
    JvsBus bus(1);
    bus.setPadFeed(true);
    bbStandinSetJvsBus(&bus);
    // The I/O board's thread keeps polling after the races end: the
    // baseboard lets go of the bus before it goes out of scope.
    struct BusDetach {
        ~BusDetach() { bbStandinSetJvsBus(nullptr); }
    } bus_detach;
    // The steering units and the seat controller answer on their serial lines.
    // The keyboard keeps the wheel channel; the seat drives its switches and volume.
    SimSteerUnits steer_units(2);
    SimSeat seat(&bus.board(0));
    if (steer_units.open("/dev/tts/0")) {
        steer_units.start();
    }
    if (seat.open("/dev/tts/1")) {
        seat.start();
    }
#endif
    clSqAppConf::create();
    const clSqAppConf& conf = clSqAppConf::getInstance();
    if (!clGraphics::create(clGraphicParam(conf.m_screen_xsize, conf.m_screen_ysize, 60, true))) {
        std::fprintf(stderr, "kelmor: no display\n");
        return 1;
    }
    clDebugFont::create(conf.m_font_xsize, conf.m_font_ysize);
    // Start-up's off-screen buffers: the race draws its scene into the main
    // buffers, which the speed blur and the glare read.
    fboParamListSetSize(conf.m_main_screen_xsize, conf.m_main_screen_ysize, conf.m_screen_xsize,
                        conf.m_screen_ysize);
    if (!clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL)) {
        std::fprintf(stderr, "kelmor: the off-screen buffers could not be made; the race draws without them\n");
    }
    // The fader's mask images come from the sprite set of the data tree.
    mmCreateTextureControler();
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    smpPadInit();
    // The sound singletons in start-up's order.
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clSystemSound::create();
    clRaceSoundLoader::create();
    clSignalService::create();
    // Its thread reads the process clock: it is joined before the statics go.
    struct ServiceStop {
        ~ServiceStop() { clSignalService::destroy(); }
    } service_stop;
    if (!clJVS::create(test_mode)) {
        std::fprintf(stderr, "kelmor: the I/O board did not start\n");
    }
    clInputDevice::create(false);
    clInputDoubleCore::create();
    clSteerDualDevice::create();
    clSteerDualDevice::getInstance().setUseFlag(true, true);
    // Settings, play statistics and rankings from the backup memory.
    if (!RecordsCreate()) {
        std::fprintf(stderr, "kelmor: the records could not be made\n");
        RecordsDestroy();
        return 1;
    }
    clGameIo::create();
    // The ground table: tyre grip and the wheel's feel by the ground under each side.
    clGrdAttrData::create();
    clApplication::create();
    if (test_mode) {
        std::printf("kelmor: test mode: A (SERVICE) moves the cursor, F1 (TEST) chooses\n");
        std::fflush(stdout);
        SeqTestMode();
        return developmentEnd();
    }
    std::printf("kelmor: arrows wheel/pedals, Space start, F2 coin, Z view, X boost, F1 test, Escape quits\n");
    std::fflush(stdout);
    // The credit line and the start lamp of the title and the menus.
    clCoin::create();
    const emSeqId id = SeqFlowTitleToRace(0);
    std::printf("kelmor: the game flow ended with sequence id %d\n", static_cast<int>(id));
    std::fflush(stdout);
    clCoin::destroy();
    return developmentEnd();
}

int main(int argc, char** argv)
{
#ifdef KELMOR_DEVELOPMENT
    // A crash in a development run leaves its stack behind for the engineer.
    InstallCrashBacktrace();
#endif
    const char* option = (argc > 1) ? argv[1] : "";
    std::printf("kelmor: option \"%s\"; start-up and the game flow are not built yet\n", option);
    return developmentRun(std::string(option) == "-t");
}
