#pragma once

// Xlib defines Bool and Status as macros; the platform library uses both names.
#pragma push_macro("Bool")
#pragma push_macro("Status")
#undef Bool
#undef Status

#include "platform/am_type.h"

// One JVS feature of a node, as its feature check reports it.
struct AM_JVS_FUNCTION_INFO {
    struct { Bool bAvailable; Uint8 Player, Button; } sw_in;
    struct { Bool bAvailable; Uint8 Slot; } coin_in;
    struct { Bool bAvailable; Uint8 Channel, Bit; } analog_in;
    struct { Bool bAvailable; Uint8 Channel; } rotary_in;
    struct { Bool bAvailable; } keycode_in;
    struct { Bool bAvailable; Uint8 Xbit, Ybit, Channel; } disp_pos_in;
    struct { Bool bAvailable; Uint8 SWupper, SWlower; } general_sw_in;
    struct { Bool bAvailable; Uint8 Slot; } card_sys;
    struct { Bool bAvailable; Uint8 Channel; } medal_hop;
    struct { Bool bAvailable; Uint8 Slot; } general_driver;
    struct { Bool bAvailable; Uint8 Channel; } analog_out;
    struct { Bool bAvailable; Uint8 Character, Line, Code; } character_out;
    struct { Bool bAvailable; } backup;
};

struct AM_JVS_NODE_INFO {
    char IoId[256];
    Uint8 CommandRevision;
    Uint8 JvRevision;
    Uint8 TransVersion;
    AM_JVS_FUNCTION_INFO NodeFunctionInfo;
};

// A request under construction; Packet is unescaped, sync and checksum included.
struct AM_JVSP_REQUEST {
    Uint8 Node;
    Uint8 PacketLen;
    Uint8 Packet[256];
    Uint8 CommandIndex[256];
    Uint8 ReportLen[256];
};

// An acknowledge as received, unescaped.
struct AM_JVSP_ACK {
    Uint8 Status;
    Uint8 ReportIndex[256];
    Uint8 PacketLen;
    Uint8 Packet[256];
};

enum {
    AM_JVS_SYNC = 0xE0,
    AM_JVS_MARK = 0xD0,
    AM_JVS_BROADCAST = 0xFF,
    AM_JVS_MAX_NODES = 31,
    AM_JVS_SLOTS = 64,
};

// Bus start and stop.
int amJvsInit();
int amJvsExit();
int amJvsCheckInit();
int amJvsGetNodes();
int amJvsGetSense(int* value);

// Packet building.
int amJvspClearPacket(AM_JVSP_REQUEST* request, Uint8 address);
int amJvspAddCommand(AM_JVSP_REQUEST* request, const Uint8* bytes, int length);
int amJvspReqReset(AM_JVSP_REQUEST* request);
int amJvspReqAddressSet(AM_JVSP_REQUEST* request, Uint8 address);
int amJvspReqIoId(AM_JVSP_REQUEST* request);
int amJvspReqCommandRevision(AM_JVSP_REQUEST* request);
int amJvspReqJvRevision(AM_JVSP_REQUEST* request);
int amJvspReqTransVersion(AM_JVSP_REQUEST* request);
int amJvspReqNodeFunctionInfo(AM_JVSP_REQUEST* request);
int amJvspReqSwInput(AM_JVSP_REQUEST* request, Uint8 players, Uint8 bytes);
int amJvspReqCoinInput(AM_JVSP_REQUEST* request, Uint8 slots);
int amJvspReqAnalogInput(AM_JVSP_REQUEST* request, Uint8 channels);
int amJvspReqRotaryInput(AM_JVSP_REQUEST* request, Uint8 channels);
int amJvspReqKeyCodeInput(AM_JVSP_REQUEST* request);
int amJvspReqCoinDecrement(AM_JVSP_REQUEST* request, Uint8 slot, Uint16 count);
int amJvspReqGeneralOutput1(AM_JVSP_REQUEST* request, Uint8 count, const Uint8* bytes);
int amJvspReqNodeInfo(AM_JVSP_REQUEST* request);
int amJvspReqNodeInput(AM_JVSP_REQUEST* request, const AM_JVS_FUNCTION_INFO* info);

// Exchange with the baseboard.
int amJvsSendRequest(AM_JVSP_REQUEST* request);
int amJvsRecvAcknowledge(AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack);

// Wire form. Escape writes at most 2 * length - 1 bytes; both return the new
// length, unescape -3 for a packet that is not a whole frame.
int amJvspEscape(const Uint8* packet, int length, Uint8* out, int out_size);
int amJvspUnescape(Uint8* packet, int length);
// Checks an unescaped acknowledge already in ack->Packet against the request
// and indexes its reports: 0, or -3 / -13.
int amJvspParseAcknowledge(const AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack);
// The receive path after the transfer: the escaped reply as it came off the
// bus is stored, unescaped and parsed. 0, or -3 / -13.
int amJvspStoreAcknowledge(const AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack, const Uint8* wire, int length);

// Decoding.
int amJvspCheckCommand(const AM_JVSP_REQUEST* request, Uint8 code);
int amJvspCheckAcknowledge(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 code,
                           int* index, int* position);
int amJvspAckIoId(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, char* text);
int amJvspAckNodeInfo(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, AM_JVS_NODE_INFO* info);
int amJvspAckSwInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 player,
                     Uint8 count, Uint8* out);
int amJvspAckCoinInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 slot, Uint8* out);
int amJvspAckAnalogInput(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack, Uint8 channel,
                         Uint8* out);
int amJvspAckGeneralOutput1(const AM_JVSP_REQUEST* request, const AM_JVSP_ACK* ack);

extern int amJvsDebugLevel;

#pragma pop_macro("Status")
#pragma pop_macro("Bool")
