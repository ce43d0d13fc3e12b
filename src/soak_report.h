#pragma once

// Resource figures for long runs of the attract loop. With KELMOR_SOAK_REPORT
// set in the environment, the GL loader counts objects from start-up on and
// the attract loop writes one line to standard output at each cycle's start:
//   soak: cycle N rss_kb R textures T buffers B programs P framebuffers F
//         fibers I fds D threads H
// (one line; GL objects are those made and not yet deleted). Off, a cycle
// costs one flag test.

// Reads the environment; before the graphics start, so every GL object made
// is counted.
void SoakReportStart();
// At the start of each attract cycle.
void SoakReportCycle();
