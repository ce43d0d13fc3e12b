#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/am_jvs.h"

// Operating-system side of the platform library: the baseboard's serial id
// and the set-up of the first network interface.

struct AM_OSINFO_NETWORK_PROPERTY {
    Uint32 Flag;
    Uint32 IpAddress;  // IPv4 addresses in network byte order
    Uint32 SubnetMask;
    Uint32 Gateway;
    Uint32 PrimaryDns;
    Uint32 SecondaryDns;
};

int amOsinfoGetBaseBoardSerialId(char* id);
// Both block on clock for up to 3 s while a running DHCP client stops.
int amOsinfoModifyNetworkProperty(const AM_OSINFO_NETWORK_PROPERTY* property,
                                  clClock& clock = clClock::system());
int amOsinfoModifyNetworkAdr(Uint32 address, Uint32 netmask, clClock& clock = clClock::system());

// Everything the set-up changes on the host goes through here. The default
// only logs what it would do; the one that acts exists only in a cabinet
// build. Addresses are in network byte order.
class clOsinfoHost {
public:
    virtual ~clOsinfoHost() {}
    // Asks the interface's DHCP client to stop ("dhcpcd -k <nic>").
    virtual int stopDhcpClient(const char* nic) = 0;
    // Sends SIGTERM to pid once it is seen to be the interface's DHCP client.
    virtual int terminateDhcpClient(int pid, const char* nic) = 0;
    // gateway is used for the default route, netmask for a network route.
    virtual int deleteRoute(const char* nic, Uint32 destination, Uint32 netmask, Uint32 gateway,
                            bool network) = 0;
    virtual int addDefaultRoute(const char* nic, Uint32 gateway) = 0;
    // Down, address, netmask, broadcast, then up and running.
    virtual int setAddress(const char* nic, Uint32 address, Uint32 netmask, Uint32 broadcast) = 0;
    virtual int removeResolver() = 0;
    // Creates "/etc/resolv.conf" anew with text; -1 when it cannot.
    virtual int writeResolver(const std::string& text) = 0;
};

// The host in use (the logging one unless set); null goes back to it.
void amOsinfoSetHost(clOsinfoHost* host);
clOsinfoHost& amOsinfoGetHost();

// Reading the host: all under the path root, changing nothing.
struct AM_OSINFO_ROUTE {
    Uint32 Destination;
    Uint32 Gateway;
    Uint32 Netmask;
    bool bNetwork;
};
// The up routes of nic in a route table text as "/proc/net/route" has it.
std::vector<AM_OSINFO_ROUTE> amOsinfoParseRoutes(const std::string& table, const char* nic);
// Lines "pid cmdline" of the processes whose command line holds pattern, at
// most 512 bytes; empty when none.
std::string amOsinfoFindProcess(const char* pattern);
// 0: the client runs and has a pid file; -2: it runs without one; -1: none.
int amOsinfoGetDhcpStatus(const char* nic, int* pid);
// The leading one bits of a network-order mask.
Uint32 amOsinfoCalcNetmask(Uint32 netmask);
// Field n (from 1) of a line: its n-th run of non-blank characters.
bool amOsinfoGetField(const std::string& line, int n, std::string* field);

extern int amOsinfoDebugLevel;
