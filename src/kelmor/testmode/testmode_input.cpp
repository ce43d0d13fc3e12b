#include "kelmor/testmode/testmode_input.h"

#include <cstring>
#include <memory>

#include "kernel/jvs.h"

using namespace nsTestModeSwitch;

const ARCADE_CONTEXT* TestModeSnapshot()
{
    if (!clJVS::isLive()) {
        return nullptr;
    }
    // The copy is large; the pages run one at a time, on the test-mode fiber
    // or in its drawing, so one buffer serves them all.
    static const std::unique_ptr<ARCADE_CONTEXT> l_copy = std::make_unique<ARCADE_CONTEXT>();
    *l_copy = clJVS::getContext();
    return l_copy.get();
}

bool TestModeReadInput(stTestModeInput* in)
{
    const ARCADE_CONTEXT* snapshot = TestModeSnapshot();
    if (in == nullptr || snapshot == nullptr) {
        return false;
    }
    const ARCADE_CONTEXT& c = *snapshot;
    if (c.m_JvsNodeCount < 1) {
        in->m_sw_result = -1;
        return true;
    }
    const JVS_NODE& n0 = c.m_JvsNode[0];
    // Decoded into scratch first: a read may clear its buffer before failing.
    for (Uint8 player = 0; player < 2; ++player) {
        Uint8 sw[8] = {};
        const int rc = amJvspAckSwInput(&n0.Req, &n0.Ack, player, 8, sw);
        if (rc >= 0) {
            std::memcpy(in->m_sw[player], sw, sizeof sw);
        }
        if (player == 0) {
            in->m_sw_result = rc;
        }
    }
    for (Uint8 ch = 0; ch < 8; ++ch) {
        Uint8 value[2] = {};
        if (amJvspAckAnalogInput(&n0.Req, &n0.Ack, ch, value) >= 0) {
            std::memcpy(in->m_analog[ch], value, sizeof value);
        }
    }
    const JVS_NODE& n1 = c.m_JvsNode[1];
    const bool second = c.m_JvsNodeCount >= 2;
    in->m_test = (c.m_PushswData.Now & PUSHSW_TEST) || (n0.System.Now & JVS_TEST) ||
                 (second && (n1.System.Now & JVS_TEST));
    in->m_service = (c.m_PushswData.Now & PUSHSW_SERVICE) || (n0.Digital[0][0].Now & JVS_SERVICE) ||
                    (second && (n1.Digital[0][0].Now & JVS_SERVICE));
    return true;
}
