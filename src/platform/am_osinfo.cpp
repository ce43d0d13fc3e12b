/*
 * Reads the baseboard's serial id and reconfigures the first network interface. The interface's
 * DHCP client is stopped, its routes deleted, the resolver file removed and the address set, and
 * then a default route and name servers are added. Every change goes through the clOsinfoHost from
 * amOsinfoGetHost, which only logs unless a host is set or the build is for a cabinet. The route
 * table, process list and DHCP pid file are read from files under RootPath by the parsers at the
 * end.
 */
#include "platform/am_osinfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/root_path.h"
#include "platform/amLib.h"
#include "platform/bcLib.h"

int amOsinfoDebugLevel = 0;

namespace {

// Interface names by index; modifyAddress accepts only 0 and 1.
const char* const kNic[2] = {"eth0", "eth1"};

// Says what it would do and changes nothing: the default on every machine
// that is not a cabinet.
class clOsinfoLogHost : public clOsinfoHost {
public:
    // Each logging override returns 0, so the set-up runs to its end as if every change had
    // worked.
    int stopDhcpClient(const char* nic) override
    {
        std::fprintf(stderr, "am_osinfo: would run dhcpcd -k %s\n", nic);
        return 0;
    }
    int terminateDhcpClient(int pid, const char* nic) override
    {
        std::fprintf(stderr, "am_osinfo: would stop the DHCP client %d of %s\n", pid, nic);
        return 0;
    }
    int deleteRoute(const char* nic, Uint32, Uint32, Uint32, bool) override
    {
        std::fprintf(stderr, "am_osinfo: would delete a route of %s\n", nic);
        return 0;
    }
    int addDefaultRoute(const char* nic, Uint32 gateway) override
    {
        std::fprintf(stderr, "am_osinfo: would add a default route via %s on %s\n", dotted(gateway).c_str(),
                     nic);
        return 0;
    }
    int setAddress(const char* nic, Uint32 address, Uint32 netmask, Uint32 broadcast) override
    {
        std::fprintf(stderr, "am_osinfo: would set %s to %s netmask %s broadcast %s\n", nic,
                     dotted(address).c_str(), dotted(netmask).c_str(), dotted(broadcast).c_str());
        return 0;
    }
    int removeResolver() override
    {
        std::fprintf(stderr, "am_osinfo: would remove /etc/resolv.conf\n");
        return 0;
    }
    int writeResolver(const std::string& text) override
    {
        std::fprintf(stderr, "am_osinfo: would write /etc/resolv.conf (%zu bytes)\n", text.size());
        return 0;
    }

private:
    // Prints the bytes in memory order, which for a network-order address is the usual dotted
    // form: bytes C0 A8 01 0A print as 192.168.1.10.
    static std::string dotted(Uint32 a)
    {
        const Uint8* b = reinterpret_cast<const Uint8*>(&a);
        char s[16];
        std::snprintf(s, sizeof s, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
        return s;
    }
};

clOsinfoLogHost l_log_host;
clOsinfoHost* l_host = nullptr;

bool readWhole(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool allDigits(const char* s)
{
    if (*s == 0) return false;
    for (; *s; ++s) {
        if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    }
    return true;
}

bool parseHex(const std::string& s, Uint32* v)
{
    // The empty check matters, because strtoul on an empty string leaves end at the terminator,
    // which would pass. Up to eight hex digits fit a Uint32; "0001A8C0" gives 0x0001A8C0.
    if (s.empty() || s.size() > 8) return false;
    char* end = nullptr;
    unsigned long x = std::strtoul(s.c_str(), &end, 16);
    if (*end != 0) return false;
    *v = static_cast<Uint32>(x);
    return true;
}

// Removes every up route of the interface; false when nothing with a netmask
// or gateway was removed.
bool delAllRouteNic(const char* nic)
{
    std::string table;
    if (!readWhole(RootPath("/proc/net/route"), &table)) {
        std::fprintf(stderr, "%s:%s: failed getRoutingTablesString\n", "am_osinfo", "DelAllRouteNic");
        return false;
    }
    bool any = false;
    for (const AM_OSINFO_ROUTE& r : amOsinfoParseRoutes(table, nic)) {
        if (r.bNetwork) {
            std::fprintf(stderr, "%s:%s: destination %08X netmask %08X\n", "am_osinfo", "DelAllRouteNic",
                         r.Destination, r.Netmask);
        } else {
            std::fprintf(stderr, "%s:%s: destination default gateway %08X\n", "am_osinfo", "DelAllRouteNic",
                         r.Gateway);
        }
        // The first failed delete stops the loop, and the routes after it are left in place.
        if (amOsinfoGetHost().deleteRoute(nic, r.Destination, r.Netmask, r.Gateway, r.bNetwork) < 0) {
            break;
        }
        // A default route counts only with a nonzero gateway, and a network route only with a
        // nonzero netmask.
        if ((r.bNetwork ? r.Netmask : r.Gateway) != 0) {
            any = true;
        }
    }
    return any;
}

int modifyAddress(int n, Uint32 address, Uint32 netmask, clClock& clock)
{
    if (n < 0 || n > 1) {
        return -1;
    }
    const char* nic = kNic[n];
    int pid = 0;
    int status = amOsinfoGetDhcpStatus(nic, &pid);
    // Status 0 (pid file present) stops the client by interface name, and -2 (running without one)
    // signals the pid from the process list. -1 means no client runs, and any other value aborts.
    if (status == 0 || status == -2) {
        if (status == 0) {
            amOsinfoGetHost().stopDhcpClient(nic);
        } else {
            amOsinfoGetHost().terminateDhcpClient(pid, nic);
        }
        const int64_t start = clock.monotonicUs();
        // Polls every millisecond for up to 3 s until no client is seen; on timeout it logs and
        // carries on.
        while (amOsinfoGetDhcpStatus(nic, &pid) != -1) {
            if (clock.monotonicUs() - start >= 3000000) {
                std::fprintf(stderr, "%s: DHCP client kill failed\n", nic);
                break;
            }
            clock.sleepUs(1000);
        }
    } else if (status != -1) {
        if (amOsinfoDebugLevel > 0) std::fprintf(stderr, "%s: non-defined status code\n", nic);
        return -1;
    }
    // A failed route clean-up is only logged, and the address is set regardless.
    if (!delAllRouteNic(nic)) {
        std::fprintf(stderr, "%s: delete all route table error.\n", nic);
    }
    if (n == 0) {
        amOsinfoGetHost().removeResolver();
    }
    const Uint32 mask = amOsinfoCalcNetmask(netmask);
    if (amOsinfoGetHost().setAddress(nic, address, mask, address | ~mask) < 0) {
        if (amOsinfoDebugLevel > 0) std::fprintf(stderr, "%s: set ip address error.\n", nic);
        return -1;
    }
    return 0;
}

}  // namespace

int amOsinfoGetBaseBoardSerialId(char* id)
{
    if (id == nullptr) {
        return -2;
    }
    BC_SYSINFO info;
    if (!amLibIsBasebdAvailable() || bcCmdSysInfoGet(&info) != 1) {
        return -1;
    }
    // The field need not end in a NUL: at most 16 characters come out.
    char serial[32] = {};
    std::memcpy(serial, info.Byte + BC_SYSINFO_SERIAL_OFFSET, BC_SYSINFO_SERIAL_LENGTH);
    // id must have room for up to BC_SYSINFO_SERIAL_LENGTH characters plus the terminator.
    const size_t n = strnlen(serial, BC_SYSINFO_SERIAL_LENGTH);
    std::memcpy(id, serial, n);
    id[n] = 0;
    return 0;
}

void amOsinfoSetHost(clOsinfoHost* host) { l_host = host; }
#ifdef KELMOR_CABINET_HARDWARE
clOsinfoHost& amOsinfoNetHost();
// In a cabinet build the fallback is amOsinfoNetHost, the host that acts.
clOsinfoHost& amOsinfoGetHost() { return l_host != nullptr ? *l_host : amOsinfoNetHost(); }
#else
clOsinfoHost& amOsinfoGetHost() { return l_host != nullptr ? *l_host : l_log_host; }
#endif

bool amOsinfoGetField(const std::string& line, int n, std::string* field)
{
    size_t i = 0;
    // Skips spaces and tabs, takes the next run as field k, and stops at field n. A field over 510
    // characters, an n past the last field, or an n below 1 gives false. For the tab-separated
    // line eth0, 0001A8C0, 00000000, field 2 is 0001A8C0.
    for (int k = 1; i < line.size(); ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (k == n) {
            if (j - i > 510) return false;
            *field = line.substr(i, j - i);
            return true;
        }
        i = j;
    }
    return false;
}

std::vector<AM_OSINFO_ROUTE> amOsinfoParseRoutes(const std::string& table, const char* nic)
{
    std::vector<AM_OSINFO_ROUTE> routes;
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        // Lines are chosen by a substring match on nic anywhere in the line.
        if (line.find(nic) == std::string::npos) continue;
        std::string dst, flags, other;
        AM_OSINFO_ROUTE r{};
        Uint32 f = 0;
        if (!amOsinfoGetField(line, 2, &dst) || !amOsinfoGetField(line, 4, &flags) ||
            !parseHex(dst, &r.Destination) || !parseHex(flags, &f) || (f & 1) == 0) {
            continue;
        }
        // Destination 0 is the default route, with its gateway in field 3; any other destination
        // is a network route with its netmask in field 8. A line whose needed field is missing or
        // not hex is skipped.
        r.bNetwork = r.Destination != 0;
        if (r.bNetwork) {
            if (!amOsinfoGetField(line, 8, &other) || !parseHex(other, &r.Netmask)) continue;
        } else {
            if (!amOsinfoGetField(line, 3, &other) || !parseHex(other, &r.Gateway)) continue;
        }
        routes.push_back(r);
    }
    return routes;
}

std::string amOsinfoFindProcess(const char* pattern)
{
    std::string result;
    const std::string proc = RootPath("/proc");
    DIR* dir = opendir(proc.c_str());
    if (dir == nullptr) {
        return result;
    }
    while (dirent* e = readdir(dir)) {
        if (!allDigits(e->d_name)) continue;
        const std::string base = proc + "/" + e->d_name;
        struct stat st;
        if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        FILE* f = std::fopen((base + "/cmdline").c_str(), "rb");
        if (f == nullptr) continue;
        char buf[512];
        // At most 511 bytes are read, and the NUL separators become spaces so pattern can match
        // across arguments.
        size_t n = std::fread(buf, 1, 511, f);
        std::fclose(f);
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == 0) buf[i] = ' ';
        }
        const std::string cmdline(buf, n);
        if (cmdline.find(pattern) == std::string::npos) continue;
        const std::string line = std::string(e->d_name) + " " + cmdline + "\n";
        // A line that would bring the result to 512 bytes or more is dropped, though later,
        // shorter lines may still fit.
        if (result.size() + line.size() < 512) {
            result += line;
        }
    }
    closedir(dir);
    return result;
}

int amOsinfoGetDhcpStatus(const char* nic, int* pid)
{
    int found = 0;
    std::istringstream in(amOsinfoFindProcess(nic));
    std::string line;
    bool runs = false;
    while (std::getline(in, line)) {
        // Among the processes that mention nic, the first whose line holds "dhcpcd-bin" is the
        // client, and its pid is the leading number of that line.
        if (line.find("dhcpcd-bin") != std::string::npos) {
            runs = true;
            found = std::atoi(line.c_str());
            break;
        }
    }
    if (!runs) {
        return -1;
    }
    std::string text;
    // With a pid file, the pid comes from the file and the status is 0; otherwise the pid from the
    // process list comes with -2. pid may be null.
    if (readWhole(RootPath(std::string("/var/run/dhcpcd-") + nic + ".pid"), &text)) {
        if (pid != nullptr) *pid = std::atoi(text.c_str());
        return 0;
    }
    if (pid != nullptr) *pid = found;
    return -2;
}

Uint32 amOsinfoCalcNetmask(Uint32 netmask)
{
    const Uint32 host = ntohl(netmask);
    Uint32 mask = 0;
    for (int bit = 31; bit >= 0 && (host & (1u << bit)) != 0; --bit) {
        mask |= 1u << bit;
    }
    if (amOsinfoDebugLevel > 0) std::fprintf(stderr, "CalcNetmask Netmask: %08X\n", mask);
    return htonl(mask);
}

int amOsinfoModifyNetworkAdr(Uint32 address, Uint32 netmask, clClock& clock)
{
    modifyAddress(0, address, netmask, clock);
    return 0;
}

int amOsinfoModifyNetworkProperty(const AM_OSINFO_NETWORK_PROPERTY* property, clClock& clock)
{
    if (property == nullptr) {
        return -2;
    }
    // The address is set first because modifyAddress deletes the interface's routes and removes
    // the resolver file; the default route and name servers are added after it.
    modifyAddress(0, property->IpAddress, property->SubnetMask, clock);
    if (property->Gateway != 0) {
        amOsinfoGetHost().addDefaultRoute(kNic[0], property->Gateway);
    }
    std::string text;
    // Each nonzero DNS address becomes one nameserver line. When both are zero, the resolver file
    // is still written, empty.
    for (Uint32 dns : {property->PrimaryDns, property->SecondaryDns}) {
        if (dns != 0) {
            const Uint8* b = reinterpret_cast<const Uint8*>(&dns);
            char line[40];
            std::snprintf(line, sizeof line, "nameserver %d.%d.%d.%d\n", b[0], b[1], b[2], b[3]);
            text += line;
        }
    }
    if (amOsinfoGetHost().writeResolver(text) < 0) {
        std::fprintf(stderr, "%s: fopen failed. (fpConf)\n", "am_osinfo");
        return -1;
    }
    return 0;
}
