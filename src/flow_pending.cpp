// STAND-INS, to be deleted when the real screens land: each returns at once
// with the id its screen ends with when nobody touches anything.
#include "flow_pending.h"

#include <cstdio>

namespace {

emSeqId pending(const char* hname, emSeqId hid)
{
    std::printf("flow: %s is not built yet; it ends with sequence id %d\n", hname, static_cast<int>(hid));
    std::fflush(stdout);
    return hid;
}

}  // namespace

// The player select leads here only when a navigator rides along.
emSeqId SeqNavigatorSelect() { return pending("the navigator select", SEQ_ID_MODE_SELECT); }
