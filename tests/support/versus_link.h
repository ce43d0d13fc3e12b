#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netbox/network.h"

// The cabinets of one versus match on loopback UDP: this process's link (the
// link singleton) in one slot and scripted peers in the others, each a whole
// link object of its own, in one match room, link ticks stepped by hand.
namespace versuslink {

// Two bare UDP sockets between the own cabinet and one peer, standing in for
// their line: each names itself to one side as the other, passes each
// datagram on when pumped and counts the game packets of each kind the own
// cabinet sent, read off the wire with no code of the link's.
class Tap {
public:
    Tap(int hnet, int hown, int hpeer);
    ~Tap();
    Tap(const Tap&) = delete;
    Tap& operator=(const Tap&) = delete;

    // False when a socket could not be bound.
    bool ok() const { return m_to_peer >= 0 && m_to_own >= 0; }
    // Where the own cabinet sees the peer, and the peer the own cabinet.
    static std::string peerFace(int hnet, int hpeer);
    static std::string ownFace(int hnet, int hown);
    // Passes on what has arrived either way.
    void pump();
    // Packets of id hid the own cabinet sent since the last take.
    int take(int hid);
    // Datagrams from the own cabinet that carried more than one packet of hid.
    int doubled(int hid) const { return hid >= 0 && hid < 256 ? m_doubled[hid] : 0; }

private:
    int m_net, m_own, m_peer;
    int m_to_peer = -1;  // bound where the own cabinet sends the peer's mail
    int m_to_own = -1;   // bound where the peer sends the own cabinet's mail
    int m_count[256] = {};
    int m_doubled[256] = {};
};

class Match {
public:
    // hmembers cabinets in slots 0..hmembers-1, the process's own in hown;
    // each test its own loopback network hnet. With htap, the own cabinet's
    // line to the peer in slot htap runs through a Tap.
    Match(int hnet, int hmembers, int hown, int htap = -1);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Elects the game server and puts every cabinet into one matched room,
    // each then taking the room's members as the match's entries. False when
    // the room did not form.
    bool form(int hserver = 0);

    // One frame of the link: two ticks of every link, then the peers' upkeep
    // and each peer's script. The own cabinet's upkeep is left to the frame
    // loop unless hown_upkeep.
    void frame(bool hown_upkeep = false);
    void frames(int hn, bool hown_upkeep = false);

    clNetwork& own() { return clNetwork::getInstance(); }
    // A peer's link; null for the own slot or a peer that was dropped.
    clNetwork* peer(int hslot) { return m_cabs[hslot].get(); }
    // Ends a peer: it stops answering, as a cabinet switched off.
    void drop(int hslot) { m_cabs[hslot].reset(); }
    // Runs each frame for every live peer after its upkeep.
    std::function<void(int hslot, clNetwork& hpeer)> script;
    // Peers follow the flow syncs the own cabinet asks for (the flow the
    // server reports for it), so the race's syncs pass.
    bool follow_flow = true;

    int members() const { return m_members; }
    int ownSlot() const { return m_own; }
    // The tap on the own cabinet's line, or null.
    Tap* tap() { return m_tap.get(); }

private:
    void tickAll_();

    int m_members;
    int m_own;
    std::unique_ptr<Tap> m_tap;
    std::vector<std::unique_ptr<clNetwork>> m_cabs;
};

}  // namespace versuslink
