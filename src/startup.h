#pragma once

#include <functional>

#include "base/seqs.h"

// The process's start and end: the singletons made in a fixed order behind
// "PLEASE WAIT" frames, and torn down in a fixed order with the exit code the
// cabinet's boot loader reads (0: the test mode next, with the marker file;
// 1: start-up failed).

// The one option of the command line, compared whole.
enum emMainOption {
    MAIN_OPTION_NONE,
    MAIN_OPTION_TEST_MODE,      // "-t"
    MAIN_OPTION_TEXTURE_CHECK,  // "-tc"
    MAIN_OPTION_SPRITE_CHECK,   // "-sc"
    MAIN_OPTION_NO_TEST_DRIVE,  // "-im"
    MAIN_OPTION_JUMP_MASTER,    // "-jm"
};
emMainOption MainOptionDecode(int hargc, const char* const* hargv);

// Set by "-t": the operator test mode runs instead of the game.
extern bool l_test_mode;

// True when the game may start, false when the boot asked for the test mode.
// A failed step ends the process through ExitCall1(1).
bool InitCall1(bool htexture_check, bool hsprite_check);
[[noreturn]] void ExitCall1(int hexit_code);
// Escape in a development run: the same shut-down with code 0 but no marker,
// so the launcher stops instead of starting the test mode.
[[noreturn]] void DevelopmentQuit();
// One "PLEASE WAIT" frame; the test switch ends the process with code 0.
void app_initialize_disp();
// After a start-up that let the game start: the option's effect, the start-up
// test drive (htest_drive) and the flow, under a guard that reports what
// escaped them. Returns when the flow has ended.
void MainRunFlow(emMainOption hoption, emSeqId (*htest_drive)());
void lShaderFileInit(bool htexture_check);
void trapfpe();

// The marker that sends the next start into the test mode, made under the
// path root: its folder made, never through a link; an existing file counts.
bool MakeTestModeMarker();

// Test seam: called with the name of each singleton start-up makes
// ("+name") and shut-down destroys ("-name"), in order.
void StartupSetTrace(std::function<void(const char*)> htrace);
