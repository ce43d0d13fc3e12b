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
    // Read by the race: the cabinets entered in the match, and the members of
    // this cabinet's match (-1 in none).
    bool m_match_entry_member[4] = {};
    int m_match_member = -1;
    int getMatchMember() { return m_match_member; }
};
