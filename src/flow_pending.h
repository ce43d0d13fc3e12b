#pragma once

#include "base/seqs.h"

// Screens of the flow that are not built yet; flow_pending.cpp holds a
// stand-in for each, to be deleted when the real screen lands.
emSeqId SeqNavigatorSelect();
