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
