#include <cstdio>
#include <string>

#include "kernel/debug_font.h"
#include "kernel/fader.h"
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

namespace {

std::string names(tdSwitch s)
{
    static const struct {
        tdSwitch bit;
        const char* name;
    } kNames[] = {
        {SW_VIEW, "SW_VIEW"},       {SW_LEFT, "SW_LEFT"},       {SW_RIGHT, "SW_RIGHT"},
        {SW_BOOST, "SW_BOOST"},     {SW_ACCEL, "SW_ACCEL"},     {SW_BRAKE, "SW_BRAKE"},
        {SW_START, "SW_START"},     {SW_SERVICE, "SW_SERVICE"}, {SW_TEST, "SW_TEST"},
        {SW_MOTION_STOP, "SW_MOTION_STOP"},
    };
    std::string out;
    for (const auto& n : kNames) {
        if (s & n.bit) out += std::string(out.empty() ? "" : " ") + n.name;
    }
    return out.empty() ? "(none)" : out;
}

}  // namespace

// Until start-up and the game flow exist, a run opens the game's window,
// fades in from black and shows each switch of input device 0 as the game
// sees it, in debug text and on standard output, so a person at the
// keyboard can check the whole input chain.
static int inputEchoRun()
{
#ifndef KELMOR_CABINET_HARDWARE
    JvsBus bus(1);
    bus.setPadFeed(true);
    bbStandinSetJvsBus(&bus);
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
    clGraphics& graphics = clGraphics::getInstance();
    clDebugFont::create(conf.m_font_xsize, conf.m_font_ysize);
    // The fader's mask images come from the sprite set of the data tree.
    mmCreateTextureControler();
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    graphics.getFader().setFade(0.0f, 1.0f, 1.0f, true);
    smpPadInit();
    // The sound singletons in start-up's order, so a coin is heard.
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clSystemSound::create();
    clRaceSoundLoader::create();
    clSignalService::create();
    if (!clJVS::create(false)) {
        std::fprintf(stderr, "kelmor: the I/O board did not start\n");
    }
    clInputDevice::create(false);
    clSteerDualDevice::create();
    clSteerDualDevice& steer = clSteerDualDevice::getInstance();
    steer.setUseFlag(true, true);
    emSteerDeviceResultCode steer_result = SDRC_TERMINAL;
    std::printf("kelmor: arrows wheel/pedals, Space start, Z view, X boost, A service, S motion stop, "
                "F1 test, F2 coin\n");
    tdSwitch last = 0;
    int credit = -1;
    const char* steer_text = "waiting";
    for (;;) {
        smpGlxMainExe();
        smpPadCheck();
        clJVS::idle();
        clJVS::update();
        clInputDevice::getInstance().exec();
        clInputInterface* d = clInputDevice::get(0);
        const tdSwitch now = d->getOnSW(~0u);
        if (now != last) {
            std::printf("switches: %s  wheel %.2f accel %.2f brake %.2f\n", names(now).c_str(), d->getAnalogAX(),
                        d->getAnalogR(), d->getAnalogL());
            std::fflush(stdout);
            last = now;
        }
        const int c = clJVS::getContext().m_Backup.m_CreditData.Player[0].Credit;
        if (c != credit) {
            std::printf("credits: %d\n", c);
            std::fflush(stdout);
            credit = c;
        }
        clSoundManager::getInstance().getSEManager().update();
        ADXM_ExecMain();
        const emSteerDeviceResultCode r = steer.isError() ? SDRC_NG : steer.wait();
        if (r != steer_result && r != SDRC_WAIT) {
            steer_text = r == SDRC_OK ? "answering" : "not answering";
            std::printf("steering units: %s\n", steer_text);
            std::fflush(stdout);
            steer_result = r;
        }
        DebugString(2, 2, "INPUT CHECK");
        DebugString(2, 4, "switches: %s", names(now).c_str());
        DebugString(2, 5, "wheel %.2f  accel %.2f  brake %.2f", d->getAnalogAX(), d->getAnalogR(), d->getAnalogL());
        DebugString(2, 6, "credits: %d", c);
        DebugString(2, 7, "steering units: %s", steer_text);
        graphics.clearGraphicBuffer();
        graphics.begin();
        graphics.draw();
        graphics.end();
        graphics.sync();
    }
}

int main(int argc, char** argv)
{
    const char* option = (argc > 1) ? argv[1] : "";
    std::printf("kelmor: option \"%s\"; start-up and the game flow are not built yet\n", option);
    return inputEchoRun();
}
