#include "support/versus_link.h"

#include <gtest/gtest.h>

#include "netbox/link_rig.h"

using namespace nsKelmorGameDef;

namespace versuslink {

namespace {

// The process's link object, made on a loopback list instead of the site's.
struct OwnLink : clNetwork {
    static void install(clNetwork* hnet)
    {
        clNetwork::destroy();
        sm_instance = hnet;
    }
};

const int PEER_SYNC_LIMIT = 1000000;

}  // namespace

Match::Match(int hnet, int hmembers, int hown) : m_members(hmembers), m_own(hown), m_cabs(hmembers)
{
    for (int i = 0; i < hmembers; ++i) {
        stNBConfig c = linkrig::config(hnet, i, hmembers);
        auto net = std::make_unique<clNetwork>(static_cast<emPlayerId>(i), hmembers, &c);
        net->getGameNet()->runStepped();
        if (i == hown) {
            OwnLink::install(net.release());
        } else {
            m_cabs[i] = std::move(net);
        }
    }
}

Match::~Match() { clNetwork::destroy(); }

void Match::tickAll_()
{
    if (clNetwork::isLive() && own().getGameNet() != nullptr) {
        own().getGameNet()->tick();
    }
    for (auto& c : m_cabs) {
        if (c) c->getGameNet()->tick();
    }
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
    const bool keep = follow_flow;
    follow_flow = false;
    frames(35, true);  // every line has carried a keep-alive
    bool in = false;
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
    return in && matched && own().getEntryMatchMember() == m_members;
}

}  // namespace versuslink
