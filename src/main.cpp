#include "kelmor/test_drive.h"
#include "kernel/crash_trace.h"
#include "soak_report.h"
#include "startup.h"

#include <cstdio>
#ifndef KELMOR_CABINET_HARDWARE
// Off the cabinet, the simulated I/O board answers on the JVS bus and the
// simulated wheels and seat on their serial lines.
#include "sim/sim_cabinet.h"
#endif

int main(int hargc, char** hargv)
{
    // Whole lines into a cabinet's log file as they happen, not a block later.
    setvbuf(stdout, nullptr, _IOLBF, 0);
#ifdef KELMOR_DEVELOPMENT
    // A crash in a development run leaves its stack behind for the engineer.
    InstallCrashBacktrace();
#endif
    const emMainOption option = MainOptionDecode(hargc, hargv);
    l_test_mode = option == MAIN_OPTION_TEST_MODE;
#ifndef KELMOR_CABINET_HARDWARE
    SimCabinetStart(true);
#endif
    SoakReportStart();
    if (!InitCall1(option == MAIN_OPTION_TEXTURE_CHECK, option == MAIN_OPTION_SPRITE_CHECK)) {
        ExitCall1(0);
    }
    MainRunFlow(option, AllTestDrive);
    ExitCall1(0);
}
