#pragma once

#include "kernel/tallowmir/ORVAGL/orvaglprocs_org.h"

extern int WarningEnable;

// Fills every entry-point pointer by asking GLX for it by name. Needs a
// current GL context.
void orvaglInitProcAddress(int warningEnable);

// Ends the process with exit code 1 and a message naming what is missing
// when the current context lacks a GL version, an extension or an entry point
// the program calls.
void orvaglRequireProcs();
// The first family the program uses that a context with this GL_VERSION and
// GL_EXTENSIONS lacks, or null.
const char* orvaglFindMissingFamily(const char* version, const char* extensions);
// The first entry point the program calls that is missing, or null; its
// family through hfamily.
const char* orvaglFindMissingProc(const char** hfamily);

// Where names are looked up (glXGetProcAddressARB unless replaced; tests
// stand in a driver that lacks some). Returns the previous one.
typedef void* (*ORVAGL_RESOLVER)(const char* procName);
ORVAGL_RESOLVER orvaglSetResolver(ORVAGL_RESOLVER resolver);

// GL work counted, for benches, tests and soak runs. Off unless asked: then
// every entry point is the driver's own and the loader adds nothing. Counts
// are kept on the main thread, where all GL work runs.
enum OrvaglObjectKind { ORVAGL_TEXTURE, ORVAGL_BUFFER, ORVAGL_PROGRAM, ORVAGL_FRAMEBUFFER, ORVAGL_OBJECT_KINDS };

struct OrvaglCounts {
    unsigned long long calls = 0;  // every counted call, vertices included
    unsigned long long draws = 0;  // glDrawArrays, glDrawElements, glMultiDrawElements, glBegin..glEnd
    unsigned long long primitives = 0;
    unsigned long long clears = 0;
    unsigned long long textureBinds = 0;
    unsigned long long bufferBinds = 0;
    unsigned long long programChanges = 0;
    unsigned long long framebufferBinds = 0;
    unsigned long long stateChanges = 0;  // everything else that sets state, colour sets included
    unsigned long long colourSets = 0;    // glColor outside glBegin..glEnd
    unsigned long long uploads = 0;
    unsigned long long uploadBytes = 0;  // a mapped buffer's bytes are not known
    unsigned long long mipmapBuilds = 0;
    unsigned long long made[ORVAGL_OBJECT_KINDS] = {};
    unsigned long long deleted[ORVAGL_OBJECT_KINDS] = {};

    OrvaglCounts operator-(const OrvaglCounts& earlier) const;
};

void orvaglSetCounting(bool on);
bool orvaglCounting();
// Zeroes the totals and starts a new frame.
void orvaglResetCounts();
// Since the last reset.
OrvaglCounts orvaglTotalCounts();
// Since the current frame began.
OrvaglCounts orvaglFrameCounts();
// The last frame that ended.
OrvaglCounts orvaglLastFrameCounts();
// Ends a frame; the buffer swap calls it.
void orvaglEndFrame();
