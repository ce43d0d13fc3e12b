/*
 * Runs a whole versus match in one process. Each cabinet gets a clNetwork on loopback addresses,
 * switched to stepped running and ticked by hand. The own cabinet's link is installed as the
 * process singleton and the rest live in m_cabs. An optional Tap sits between the own cabinet and
 * one peer, forwarding datagrams both ways and counting by id the game packets the own cabinet
 * sends that peer. form drives the matching handshake through frames.
 */
#include "support/versus_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "netbox/link_rig.h"

using namespace nsKelmorGameDef;

namespace versuslink {

namespace {

// The process's link object, made on a loopback list instead of the site's.
struct OwnLink : clNetwork {
    // Derives only to reach the singleton pointer: any existing link is destroyed first, then hnet
    // becomes the instance.
    static void install(clNetwork* hnet)
    {
        clNetwork::destroy();
        sm_instance = hnet;
    }
};

const int PEER_SYNC_LIMIT = 1000000;

// A socket bound to haddress:10001, non-blocking; -1 when it cannot be.
int bindFace(const std::string& haddress)
{
    // Non-blocking, so passOn's recv loop gets -1 once no datagram is left instead of waiting.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(10001);
    inet_pton(AF_INET, haddress.c_str(), &a.sin_addr);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

// Hands on every datagram waiting at hfrom through hvia to haddress:10001;
// hcount, when given, gets the game packets of each of them by id.
void passOn(int hfrom, int hvia, const std::string& haddress, int* hcount, int* hdoubled)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(10001);
    inet_pton(AF_INET, haddress.c_str(), &to.sin_addr);
    unsigned char buffer[2048];
    for (;;) {
        const ssize_t n = recv(hfrom, buffer, sizeof buffer, 0);
        if (n < 0) {
            return;
        }
        sendto(hvia, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (hcount == nullptr) {
            continue;
        }
        // Packets back to back: {id, server id, length high, length low}.
        int in_this[256] = {};
        for (ssize_t at = 0; at + 4 <= n;) {
            const int length = (buffer[at + 2] << 8) | buffer[at + 3];
            ++in_this[buffer[at]];
            // A length under 4 could not move past the header, so parsing stops there; that packet
            // has already been counted.
            if (length < 4) {
                break;
            }
            at += length;
        }
        for (int id = 0; id < 256; ++id) {
            hcount[id] += in_this[id];
            hdoubled[id] += in_this[id] > 1 ? 1 : 0;
        }
    }
}

}  // namespace

Tap::Tap(int hnet, int hown, int hpeer) : m_net(hnet), m_own(hown), m_peer(hpeer)
{
    // The tap's faces take host index 11 plus the cabinet index, apart from the cabinets' own
    // addresses at index plus 1 that pump forwards to.
    m_to_peer = bindFace(peerFace(hnet, hpeer));
    m_to_own = bindFace(ownFace(hnet, hown));
}

Tap::~Tap()
{
    for (int fd : {m_to_peer, m_to_own}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string Tap::peerFace(int hnet, int hpeer) { return linkrig::host(hnet, 11 + hpeer); }

std::string Tap::ownFace(int hnet, int hown) { return linkrig::host(hnet, 11 + hown); }

void Tap::pump()
{
    if (!ok()) {
        return;
    }
    passOn(m_to_peer, m_to_own, linkrig::host(m_net, m_peer + 1), m_count, m_doubled);
    passOn(m_to_own, m_to_peer, linkrig::host(m_net, m_own + 1), nullptr, nullptr);
}

int Tap::take(int hid)
{
    if (hid < 0 || hid >= 256) {
        return 0;
    }
    // take reads and clears, so each call returns only what arrived since the last; ids outside 0
    // to 255 give 0.
    const int n = m_count[hid];
    m_count[hid] = 0;
    return n;
}

Match::Match(int hnet, int hmembers, int hown, int htap) : m_members(hmembers), m_own(hown), m_cabs(hmembers)
{
    // A tap on the own cabinet or outside the match is ignored, and the match runs untapped.
    if (htap >= 0 && htap < hmembers && htap != hown) {
        m_tap = std::make_unique<Tap>(hnet, hown, htap);
    }
    for (int i = 0; i < hmembers; ++i) {
        stNBConfig c = linkrig::config(hnet, i, hmembers);
        // Only the two tapped cabinets list the tap's faces, so just their traffic to each other
        // goes through it.
        if (m_tap && i == hown) {
            c.m_ip_list[size_t(htap)] = Tap::peerFace(hnet, htap);
        } else if (m_tap && i == htap) {
            c.m_ip_list[size_t(hown)] = Tap::ownFace(hnet, hown);
        }
        auto net = std::make_unique<clNetwork>(static_cast<emPlayerId>(i), hmembers, &c);
        net->getGameNet()->runStepped();
        if (i == hown) {
            // The own link goes to the singleton and its m_cabs slot stays empty, which frame and
            // tickAll_ skip.
            OwnLink::install(net.release());
        } else {
            m_cabs[i] = std::move(net);
        }
    }
}

Match::~Match() { clNetwork::destroy(); }

// Own net, tap, peers, tap again: a datagram sent in either half is handed on within the same
// call.
void Match::tickAll_()
{
    if (clNetwork::isLive() && own().getGameNet() != nullptr) {
        own().getGameNet()->tick();
    }
    if (m_tap) m_tap->pump();
    for (auto& c : m_cabs) {
        if (c) c->getGameNet()->tick();
    }
    if (m_tap) m_tap->pump();
}

void Match::frame(bool hown_upkeep)
{
    tickAll_();
    tickAll_();
    if (hown_upkeep && clNetwork::isLive()) {
        own().update();
    }
    for (int i = 0; i < m_members; ++i) {
        clNetwork* p = m_cabs[i].get();
        if (p == nullptr) continue;
        p->update();
        if (follow_flow && clNetwork::isLive()) {
            const emGNFlowStatus f = p->getFlow(m_own);
            // A peer follows the own cabinet's flow only from GNF_BEFORE_RACE onward in the enum's
            // order.
            if (f >= GNF_BEFORE_RACE) {
                p->syncRace(f, PEER_SYNC_LIMIT);
            }
        }
        if (script) script(i, *p);
    }
}

void Match::frames(int hn, bool hown_upkeep)
{
    for (int i = 0; i < hn; ++i) frame(hown_upkeep);
}

bool Match::form(int hserver)
{
    std::vector<clNetwork*> all;
    for (int i = 0; i < m_members; ++i) {
        all.push_back(i == m_own ? &own() : m_cabs[i].get());
    }
    for (clNetwork* n : all) n->setServerId(hserver);
    // Peers do not chase the flow while matching; the caller's setting comes back at the end.
    const bool keep = follow_flow;
    follow_flow = false;
    frames(35, true);  // every line has carried a keep-alive
    bool in = false;
    // Each pass checks every cabinet's count and then runs a frame; after 60 passes without
    // agreement, form fails.
    for (int f = 0; f < 60 && !in; ++f) {
        in = true;
        for (clNetwork* n : all) in = n->matchingIn() == m_members && in;
        frame(true);
    }
    bool matched = false;
    for (int f = 0; f < 60 && in && !matched; ++f) {
        matched = true;
        for (clNetwork* n : all) matched = n->matching() && matched;
        frame(true);
    }
    frames(3, true);
    for (clNetwork* n : all) n->setupEntryMatchMember();
    follow_flow = keep;
    // Both stages must have converged and the own cabinet must count every member, e.g. 3 in a
    // three-cabinet match.
    return in && matched && own().getEntryMatchMember() == m_members;
}

}  // namespace versuslink
