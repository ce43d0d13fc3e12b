// Arbitrary bus replies through the JVS receive path and every decoder.
#include <cstdint>
#include <cstring>

#include "platform/am_jvs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    AM_JVSP_REQUEST r;
    amJvspClearPacket(&r, 1);
    // The first byte picks which requests are queued, so the reply is stored against different
    // request sets.
    switch (data[0] % 4) {
    case 0: amJvspReqIoId(&r); break;
    case 1: amJvspReqNodeInfo(&r); break;
    case 2: {
        AM_JVS_FUNCTION_INFO f{};
        // Switch, coin and analog layouts the input request asks for.
        f.sw_in = {1, 2, 16};
        f.coin_in = {1, 2};
        f.analog_in = {1, 8, 16};
        amJvspReqNodeInput(&r, &f);
        const Uint8 out[] = {0x80, 0x00};
        amJvspReqGeneralOutput1(&r, 2, out);
        amJvspReqCoinDecrement(&r, 1, 1);
        break;
    }
    default:
        amJvspReqIoId(&r);
        amJvspReqNodeInfo(&r);
        break;
    }
    AM_JVSP_ACK a;
    std::memset(&a, 0, sizeof a);
    // The bytes after the first are the reply; if storing it fails, none of the decoders run.
    if (amJvspStoreAcknowledge(&r, &a, data + 1, static_cast<int>(size - 1)) != 0) return 0;
    AM_JVS_NODE_INFO info;
    char text[256];
    Uint8 b[16];
    amJvspAckIoId(&r, &a, text);
    amJvspAckNodeInfo(&r, &a, &info);
    // Player 255 is read alongside players 0 and 1, then coin slots 0 to 3 and analog channels 0
    // to 8.
    for (int p = 0; p < 3; ++p) amJvspAckSwInput(&r, &a, p == 2 ? 255 : p, 16, b);
    for (int s = 0; s <= 3; ++s) amJvspAckCoinInput(&r, &a, s, b);
    for (int c = 0; c <= 8; ++c) amJvspAckAnalogInput(&r, &a, c, b);
    amJvspAckGeneralOutput1(&r, &a);
    return 0;
}
