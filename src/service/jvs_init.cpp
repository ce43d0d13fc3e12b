/*
 * Judges the board once, when built; exec only cycles a counter through 0 to 31.
 */
#include "service/jvs_init.h"

#include "kernel/jvs.h"

clJvsInit::clJvsInit() : m_error(!clJVS::isLive() || clJVS::isError()) {}
