// The network set-up that acts on the host: only in a cabinet build.
#ifdef KELMOR_CABINET_HARDWARE

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/root_path.h"
#include "platform/am_osinfo.h"

namespace {

// Fills a sockaddr in place as an IPv4 address: zeroed, family AF_INET, and the address stored
// unchanged, so callers pass it already in network byte order. It returns the same pointer so it
// can be used inline.
sockaddr* inet(sockaddr* sa, Uint32 address)
{
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(sa);
    std::memset(in, 0, sizeof *in);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = address;
    return sa;
}

// Runs one interface ioctl on a fresh UDP socket and then closes it. errno is saved across close()
// so the caller, and report(), still see the ioctl's own error. Returns -1 when no socket can be
// made.
int withSocket(unsigned long request, void* arg)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    int r = ioctl(fd, request, arg);
    int e = errno;
    close(fd);
    errno = e;
    return r;
}

class clOsinfoNetHost : public clOsinfoHost {
public:
    int stopDhcpClient(const char* nic) override
    {
        // A fixed program and argument vector: no shell.
        pid_t pid = fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            char* const argv[] = {const_cast<char*>("dhcpcd"), const_cast<char*>("-k"), const_cast<char*>(nic),
                                  nullptr};
            execvp("dhcpcd", argv);
            // 127 is the child's exit code when exec fails, and the parent's status check turns it
            // into -1.
            _exit(127);
        }
        int status = 0;
        // dhcpcd -k returns at once; the caller polls until the client is gone.
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
    }

    int terminateDhcpClient(int pid, const char* nic) override
    {
        // Zero and negative pids are refused, because kill() would then reach a process group or
        // every process; pid 1 is refused as well.
        if (pid <= 1) return -1;
        // Signal only a process that is this interface's DHCP client right now.
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (char& c : cmdline) {
            // The arguments in cmdline are separated by NUL bytes; turning them into blanks lets
            // the two searches below scan the whole command line. An unreadable file leaves the
            // string empty, which fails both searches.
            if (c == 0) c = ' ';
        }
        if (cmdline.find("dhcpcd-bin") == std::string::npos || cmdline.find(nic) == std::string::npos) {
            return -1;
        }
        return kill(pid, SIGTERM);
    }

    // The fourth argument is not used. When network is false, rt_genmask stays all-zero from rt{}.
    int deleteRoute(const char* nic, Uint32 destination, Uint32 netmask, Uint32, bool network) override
    {
        rtentry rt{};
        rt.rt_flags = RTF_UP;
        rt.rt_dev = const_cast<char*>(nic);
        inet(&rt.rt_dst, destination);
        if (network) inet(&rt.rt_genmask, netmask);
        return withSocket(SIOCDELRT, &rt);
    }

    int addDefaultRoute(const char* nic, Uint32 gateway) override
    {
        rtentry rt{};
        rt.rt_flags = RTF_UP | RTF_GATEWAY;
        rt.rt_dev = const_cast<char*>(nic);
        // A zero destination and a zero mask make this the default route through gateway.
        inet(&rt.rt_dst, 0);
        inet(&rt.rt_genmask, 0);
        inet(&rt.rt_gateway, gateway);
        return withSocket(SIOCADDRT, &rt);
    }

    // Takes the interface down, sets address, netmask and broadcast, then brings it back up with
    // IFF_UP and IFF_RUNNING. Every failed step except the broadcast one returns -1 at once.
    int setAddress(const char* nic, Uint32 address, Uint32 netmask, Uint32 broadcast) override
    {
        ifreq r{};
        std::snprintf(r.ifr_name, IFNAMSIZ, "%s", nic);
        if (withSocket(SIOCGIFFLAGS, &r) < 0) return report(nic, "getflags");
        r.ifr_flags &= ~IFF_UP;
        if (withSocket(SIOCSIFFLAGS, &r) < 0) return report(nic, "setflags");
        inet(&r.ifr_addr, address);
        if (withSocket(SIOCSIFADDR, &r) < 0) return report(nic, "set ip");
        inet(&r.ifr_netmask, netmask);
        if (withSocket(SIOCSIFNETMASK, &r) < 0) return report(nic, "set netmask");
        inet(&r.ifr_broadaddr, broadcast);
        withSocket(SIOCSIFBRDADDR, &r);
        // The flags are read again because ifr_flags and the address fields share one union in
        // ifreq, so the address writes overwrote the flags read earlier.
        if (withSocket(SIOCGIFFLAGS, &r) < 0) return report(nic, "getflags");
        r.ifr_flags |= IFF_UP | IFF_RUNNING;
        if (withSocket(SIOCSIFFLAGS, &r) < 0) return report(nic, "setflags");
        return 0;
    }

    int removeResolver() override
    {
        // The result of remove() is ignored, so a missing file still gives 0.
        std::remove(RootPath("/etc/resolv.conf").c_str());
        return 0;
    }

    int writeResolver(const std::string& text) override
    {
        FILE* f = std::fopen(RootPath("/etc/resolv.conf").c_str(), "w");
        if (f == nullptr) return -1;
        std::fputs(text.c_str(), f);
        // The file is truncated when opened, and only the result of fclose() decides success.
        return std::fclose(f) == 0 ? 0 : -1;
    }

private:
    static int report(const char* nic, const char* what)
    {
        if (amOsinfoDebugLevel > 0) {
            std::fprintf(stderr, "%s:%s: failed ioctl(%s) errno %d\n", "am_osinfo", nic, what, errno);
        }
        return -1;
    }
};

}  // namespace

// A function-local static: one host object for the process, made on the first call.
clOsinfoHost& amOsinfoNetHost()
{
    static clOsinfoNetHost host;
    return host;
}

#endif
