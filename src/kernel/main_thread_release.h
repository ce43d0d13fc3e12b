#pragma once

#include <functional>

// Releases that must run on the main thread (GL objects), handed over by
// other threads. The graphics frame runs them at its next begin.
void MainThreadReleaseLater(std::function<void()> release);
// Runs, on the main thread, every release handed over so far.
void MainThreadReleasePending();
