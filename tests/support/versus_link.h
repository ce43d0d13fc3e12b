#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "netbox/network.h"

// The cabinets of one versus match on loopback UDP: this process's link (the
// link singleton) in one slot and scripted peers in the others, each a whole
// link object of its own, in one match room, link ticks stepped by hand.
namespace versuslink {

class Match {
public:
    // hmembers cabinets in slots 0..hmembers-1, the process's own in hown;
    // each test its own loopback network hnet.
    Match(int hnet, int hmembers, int hown);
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

private:
    void tickAll_();

    int m_members;
    int m_own;
    std::vector<std::unique_ptr<clNetwork>> m_cabs;
};

}  // namespace versuslink
