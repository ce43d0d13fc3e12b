#pragma once

// A development run prints the stack to standard error when the process
// dies of a fatal signal (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort), then dies of it as it would have.
void InstallCrashBacktrace();
