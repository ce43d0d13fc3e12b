#pragma once

#include "kernel/singleton.h"

// Declaration the frame loop needs until the cabinet link is built.
class clNetwork : public teSingleton<clNetwork> {
public:
    void update() {}
    bool isWaitEntry(int) { return false; }
    bool isEnterEntry(int) { return false; }
    int getRoomMemberCount(int) { return 0; }
    int getServerId(int) { return -1; }
    bool isConnect(int) { return false; }
    bool getMatchEntryMember(int) { return false; }
    void setEntryMatchMember(int, bool) {}
    void leaveMatchRoom(int) {}
    // The game net's current server (m_server_id) and its setter.
    int getGameNetServerId() { return 0; }
    void setServerId(int) {}
};
