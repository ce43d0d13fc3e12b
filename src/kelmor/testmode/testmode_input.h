#pragma once

#include "platform/arcade/tcl_type.h"

// What the test pages read of I/O node 0, decoded from one copy of the JVS
// state taken under the JVS lock. A read that fails leaves its bytes as they
// were, so a page keeps what it showed last.
// Switch bits the test mode reads: the push switches, and a JVS node's
// system byte and player 0's first switch byte.
namespace nsTestModeSwitch {
const Uint8 PUSHSW_TEST = 0x01;
const Uint8 PUSHSW_SERVICE = 0x02;
const Uint8 JVS_TEST = 0x80;     // system byte
const Uint8 JVS_START = 0x80;    // player 0, first byte
const Uint8 JVS_SERVICE = 0x40;  // player 0, first byte
const Uint8 JVS_DOWN = 0x10;     // player 0, first byte
}  // namespace nsTestModeSwitch

struct stTestModeInput {
    int m_sw_result = -1;          // player 0's switch read: 0 or more when it succeeded
    Uint8 m_sw[2][8] = {};         // switch bytes of players 0 and 1
    Uint8 m_analog[8][2] = {};     // channels 0 to 7, most significant byte first
    bool m_test = false;           // TEST: push switch 0 or the TEST bit of node 0 or 1
    bool m_service = false;        // SERVICE: push switch 1 or the SERVICE bit of node 0 or 1
};

struct ARCADE_CONTEXT;

// A copy of the JVS manager's state taken now under its lock; null without
// the manager. It stays valid until the next call.
const ARCADE_CONTEXT* TestModeSnapshot();

// Refreshes in from a new copy; false without the manager.
bool TestModeReadInput(stTestModeInput* in);
