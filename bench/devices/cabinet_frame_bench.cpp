// One frame of the cabinet's watchers over live devices: the error check, the
// coin display's update, the seat lamp and the race lamps, with the I/O board
// simulated behind the baseboard stand-in.
#include <benchmark/benchmark.h>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "kernel/error_disp.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "sim/jvs_board.h"
#include "standin/baseboard/baseboard_standin.h"
#include "bench_folder.h"

namespace {

void BM_CabinetWatchersFrame(benchmark::State& state)
{
    BenchRoot root(state);
    if (!root.ok()) {
        return;
    }
    {
        JvsBus bus(1);
        bbStandinSetJvsBus(&bus);
        clJVS::create(false);
        clInputDevice::create(false);
        clBackup::create();
        clKelmorSheetDevice::create(KSGS_NO, true);
        clErrorDisp::create();
        clErrorDisp::getInstance().setUpdateFlag(true);
        clCoin::create();
        clCoin::getInstance().setStartLed(true);
        clHeadLed::create();
        clHeadLed::init(LED_DEMO, 0);
        clgameLED race_led;
        for (auto _ : state) {
            clErrorDisp::getInstance().update();
            clCoin::getInstance().update();
            clHeadLed::getInstance().run();
            race_led.run(nsKelmorGameDef::PLAYER_ID_1, false);
            race_led.run(nsKelmorGameDef::PLAYER_ID_1, true);
        }
        clHeadLed::destroy();
        clCoin::destroy();
        clErrorDisp::destroy();
        clKelmorSheetDevice::destroy();
        clBackup::destroy();
        clInputDevice::destroy();
        clJVS::destroy();
        bbStandinSetJvsBus(nullptr);
    }
}
BENCHMARK(BM_CabinetWatchersFrame);

}  // namespace
