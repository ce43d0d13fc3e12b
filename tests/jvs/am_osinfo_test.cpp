// Network set-up: what it reads from the host (under the path root) and what
// it asks the host to change (recorded, never done).
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/am_osinfo.h"
#include "support/test_support.h"

namespace {

Uint32 ip(const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// Each request to change the host is recorded in calls as a short string, except setAddress and
// writeResolver, which store their arguments in fields. Every method returns 0, so no host change
// ever fails here.
class RecordingHost : public clOsinfoHost {
public:
    std::vector<std::string> calls;
    std::string root;
    // "(none)" shows that writeResolver was never called. An empty string means it was called with
    // empty text.
    std::string resolver = "(none)";
    // While true, stopping or terminating the client deletes root/proc/321, as a client that exits
    // would. While false the directory stays, so the code under test still sees the client
    // running.
    bool clientObeys = true;
    // These start at 1, so a later 0 can only come from a setAddress call.
    Uint32 address = 1, netmask = 1, broadcast = 1;

    int stopDhcpClient(const char* nic) override
    {
        calls.push_back(std::string("stop ") + nic);
        if (clientObeys) std::filesystem::remove_all(root + "/proc/321");
        return 0;
    }
    int terminateDhcpClient(int pid, const char* nic) override
    {
        calls.push_back("term " + std::to_string(pid) + " " + nic);
        if (clientObeys) std::filesystem::remove_all(root + "/proc/321");
        return 0;
    }
    int deleteRoute(const char* nic, Uint32 dst, Uint32 mask, Uint32 gw, bool network) override
    {
        char s[96];
        // Each address is printed as eight hex digits of its stored value, matching the route
        // table lines, and network is printed as 0 or 1.
        snprintf(s, sizeof s, "del %s %08X %08X %08X %d", nic, dst, mask, gw, network);
        calls.push_back(s);
        return 0;
    }
    int addDefaultRoute(const char* nic, Uint32 gw) override
    {
        calls.push_back(std::string("gw ") + nic + " " + std::to_string(gw));
        return 0;
    }
    int setAddress(const char*, Uint32 a, Uint32 m, Uint32 b) override
    {
        address = a;
        netmask = m;
        broadcast = b;
        return 0;
    }
    int removeResolver() override
    {
        calls.push_back("rm resolv");
        return 0;
    }
    int writeResolver(const std::string& text) override
    {
        resolver = text;
        return 0;
    }
};

class JvsOsinfo : public testsupport::RootedTest {
protected:
    void SetUp() override
    {
        RootedTest::SetUp();
        // The host deletes proc entries under the same directory the code under test reads, so a
        // stopped client really disappears from its scan.
        m_host.root = m_dir.path();
        // The host is installed before each test body, and TearDown sets it back to nullptr so no
        // later test reaches this fixture's destroyed host.
        amOsinfoSetHost(&m_host);
        std::filesystem::create_directories(m_dir / "proc/net");
        std::filesystem::create_directories(m_dir / "var/run");
    }
    void TearDown() override
    {
        amOsinfoSetHost(nullptr);
        RootedTest::TearDown();
    }
    void write(const std::string& rel, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir / rel).parent_path());
        std::ofstream(m_dir / rel, std::ios::binary) << text;
    }
    void runDhcpClient()
    {
        // The explicit length of 29 keeps the embedded NULs, giving the NUL-separated argument
        // list that a cmdline file holds: 17 + 3 + 4 + 5 bytes. A plain C string would end after
        // the program name.
        write("proc/321/cmdline", std::string("/sbin/dhcpcd-bin\0-h\0cab\0eth0\0", 29));
        // A process that is not a DHCP client, which the scan must pass over.
        write("proc/77/cmdline", std::string("bash\0", 5));
    }
    RecordingHost m_host;
    testsupport::FakeClock m_clock;
};

}  // namespace

TEST(JvsOsinfoText, NetmaskIsCutAtItsFirstZeroBit)
{
    EXPECT_EQ(amOsinfoCalcNetmask(ip("255.255.0.255")), ip("255.255.0.0"));
    EXPECT_EQ(amOsinfoCalcNetmask(ip("255.255.255.0")), ip("255.255.255.0"));
    EXPECT_EQ(amOsinfoCalcNetmask(ip("255.255.255.255")), ip("255.255.255.255"));
    EXPECT_EQ(amOsinfoCalcNetmask(ip("0.255.255.255")), 0u);
}

TEST(JvsOsinfoText, RouteTableKeepsTheInterfacesUpRoutes)
{
    const std::string table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0\t0000A8C0\t00000000\t0000\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"   // down
        "eth1\t0000010A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"   // other nic
        "eth0\t0000020A\n"                                                 // short
        "eth0\tzz\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";         // not hex
    // Only two of the six data lines survive: eth0 lines whose flags include 0001, with every
    // field present and in hex. The 0000-flag line, the eth1 line, the short line and the "zz"
    // line are dropped, and file order is kept.
    std::vector<AM_OSINFO_ROUTE> r = amOsinfoParseRoutes(table, "eth0");
    ASSERT_EQ(r.size(), 2u);
    // The default route, whose flags 0003 include the gateway bit, comes back with bNetwork false
    // and keeps its gateway.
    EXPECT_FALSE(r[0].bNetwork);
    EXPECT_EQ(r[0].Gateway, 0x0100000Au);
    EXPECT_TRUE(r[1].bNetwork);
    EXPECT_EQ(r[1].Destination, 0x0000000Au);
    EXPECT_EQ(r[1].Netmask, 0x00FFFFFFu);

    std::string field;
    // A 600-character line with no separators makes amOsinfoGetField return false, even when asked
    // for field 1.
    EXPECT_FALSE(amOsinfoGetField(std::string(600, 'x'), 1, &field));
}

TEST_F(JvsOsinfo, NoClientNoRoutesStillSetsTheAddress)
{
    // There is no route file and no client process here, so the only recorded request is the
    // resolver removal. The broadcast is the address ORed with the inverted mask: 0 | 0 = 0.
    EXPECT_EQ(amOsinfoModifyNetworkAdr(ip("0.0.0.0"), ip("255.255.255.255"), m_clock), 0);
    EXPECT_EQ(m_host.address, 0u);
    EXPECT_EQ(m_host.netmask, ip("255.255.255.255"));
    EXPECT_EQ(m_host.broadcast, 0u);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"rm resolv"}));
}

TEST_F(JvsOsinfo, PropertySetUpOfTheFirstInterface)
{
    write("proc/net/route",
          "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "eth0\t0000000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
          "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    AM_OSINFO_NETWORK_PROPERTY p{1, ip("192.168.7.3"), ip("255.255.0.255"), 0, 0, 0};
    EXPECT_EQ(amOsinfoModifyNetworkProperty(&p, m_clock), 0);
    EXPECT_EQ(m_host.netmask, ip("255.255.0.0"));
    EXPECT_EQ(m_host.broadcast, ip("192.168.255.255"));
    // Each up route of eth0 is deleted in file order, before the resolver is removed.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"del eth0 0000000A 00FFFFFF 00000000 1",
                                                      "del eth0 00000000 00000000 0100000A 0", "rm resolv"}));
    EXPECT_EQ(m_host.resolver, "");  // created, empty

    m_host.calls.clear();
    // With a gateway and a primary DNS, a default route is added last and the resolver holds one
    // nameserver line.
    p = {1, ip("10.0.0.1"), ip("255.255.255.0"), ip("10.0.0.254"), ip("10.0.0.53"), 0};
    EXPECT_EQ(amOsinfoModifyNetworkProperty(&p, m_clock), 0);
    EXPECT_EQ(m_host.calls.back(), "gw eth0 " + std::to_string(ip("10.0.0.254")));
    EXPECT_EQ(m_host.resolver, "nameserver 10.0.0.53\n");
    // A null property is rejected with -2 before anything is read or changed.
    EXPECT_EQ(amOsinfoModifyNetworkProperty(nullptr), -2);
}

TEST_F(JvsOsinfo, DhcpClientIsStoppedByItsPidFileOrSignal)
{
    int pid = 0;
    // -1: no client for the interface. -2: a client process was found but there is no pid file, so
    // the pid comes from the process directory. 0: the pid file exists, and the pid is read from
    // it.
    EXPECT_EQ(amOsinfoGetDhcpStatus("eth0", &pid), -1);
    runDhcpClient();
    EXPECT_EQ(amOsinfoGetDhcpStatus("eth0", &pid), -2);
    EXPECT_EQ(pid, 321);
    // The only client's arguments name eth0, so eth1 has no client.
    EXPECT_EQ(amOsinfoGetDhcpStatus("eth1", &pid), -1);
    write("var/run/dhcpcd-eth0.pid", "322\n");
    EXPECT_EQ(amOsinfoGetDhcpStatus("eth0", &pid), 0);
    EXPECT_EQ(pid, 322);

    // With the pid file present, the client is stopped by interface name. It exits at once, so the
    // fake clock records well under 10 ms of sleep.
    amOsinfoModifyNetworkAdr(ip("10.0.0.1"), ip("255.255.255.0"), m_clock);
    EXPECT_EQ(m_host.calls.front(), "stop eth0");
    EXPECT_LT(m_clock.slept(), 10000);

    std::filesystem::remove(m_dir / "var/run/dhcpcd-eth0.pid");
    runDhcpClient();
    m_host.calls.clear();
    // Without the pid file, the pid found in proc/321 is signalled directly.
    amOsinfoModifyNetworkAdr(ip("10.0.0.1"), ip("255.255.255.0"), m_clock);
    EXPECT_EQ(m_host.calls.front(), "term 321 eth0");
}

// A busy host: each 1 ms sleep lasts 100 ms, so the 3 s wait takes 30
// polls instead of 3000 scans of the process table.
class OversleepingClock : public testsupport::FakeClock {
public:
    // Each request is logged, then the clock is moved 100 ms regardless of the amount asked for.
    void sleepUs(int64_t us) override
    {
        asked.push_back(us);
        advance(100000);
    }
    std::vector<int64_t> asked;
};

TEST_F(JvsOsinfo, ClientThatIgnoresTheSignalIsGivenThreeSeconds)
{
    // A client that ignores the signal keeps proc/321, so the wait runs to its limit. 30 polls of
    // 100 ms reach 3,000,000 µs, and a 31st would make 3,100,000, which the upper bound rules out.
    // The address is still set afterwards.
    runDhcpClient();
    m_host.clientObeys = false;
    OversleepingClock clock;
    const int64_t start = clock.monotonicUs();
    EXPECT_EQ(amOsinfoModifyNetworkAdr(ip("10.0.0.1"), ip("255.255.255.0"), clock), 0);
    EXPECT_GE(clock.monotonicUs() - start, 3000000);
    EXPECT_LT(clock.monotonicUs() - start, 3100000);
    EXPECT_EQ(clock.asked, std::vector<int64_t>(30, 1000));  // polled every millisecond
    EXPECT_EQ(m_host.calls.front(), "term 321 eth0");
    EXPECT_EQ(m_host.address, ip("10.0.0.1"));
}
