// The link's per-tick and per-frame costs, on loopback.
#include <benchmark/benchmark.h>

#include <cstring>

#include <memory>
#include <vector>

#include "netbox/link_rig.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// A datagram of about 1500 bytes as a member sends it in a race frame: race
// data with a block of computer cars, then flow states to fill it.
std::vector<char> fullDatagram()
{
    std::vector<char> block(8 + 44 * 20, 0);
    const int32_t size = static_cast<int32_t>(block.size());
    const int32_t records = 20;
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &records, 4);
    clNBGPGNClientRaceData d;
    const float power[4] = {};
    d.setPlayInfo(1.0f, 0.0f, RACE_STATUS_RUNNING, 1, power, stPlayInfo(), 1.0f);
    d.setEnemyPacket(block.data());
    d.setServerId(0);
    std::vector<char> bytes = d.toBytes();
    clNBGPGNFlowStatus f;
    f.set(GNF_PLAY_RACE, false);
    f.setServerId(0);
    const std::vector<char> flow = f.toBytes();
    while (bytes.size() + flow.size() <= 1500) {
        bytes.insert(bytes.end(), flow.begin(), flow.end());
    }
    return bytes;
}

}  // namespace

// One link tick that reads a full datagram from each of four members and
// hands every packet to the receiver.
static void BM_LinkTickReceivesFourFullBuffers(benchmark::State& state)
{
    clClientReceiver receiver(PLAYER_ID_1, 4);
    clNBGameNet net(linkrig::config(80, 0), &receiver);
    receiver.setGameNet(&net);
    net.setServerId(0);
    net.runStepped();
    for (int m = 0; m < 4; ++m) {
        receiver.requestIn(m);
    }
    std::vector<std::unique_ptr<linkrig::RawPeer>> peers;
    for (int m = 1; m < 4; ++m) {
        peers.push_back(std::make_unique<linkrig::RawPeer>(linkrig::host(80, m + 1)));
    }
    linkrig::RawPeer own(linkrig::host(80, 1));
    const std::vector<char> datagram = fullDatagram();
    for (auto _ : state) {
        state.PauseTiming();
        own.send(linkrig::host(80, 1), datagram);
        for (auto& p : peers) {
            p->send(linkrig::host(80, 1), datagram);
        }
        state.ResumeTiming();
        net.tick();
    }
}
BENCHMARK(BM_LinkTickReceivesFourFullBuffers)->Unit(benchmark::kMicrosecond);

// The server cabinet's frame upkeep with three members to broadcast to.
static void BM_ServerUpdateWithItsSends(benchmark::State& state)
{
    std::vector<std::unique_ptr<clNetwork>> cabs;
    for (int i = 0; i < 4; ++i) {
        stNBConfig c = linkrig::config(81, i, 4);
        cabs.push_back(std::make_unique<clNetwork>(static_cast<emPlayerId>(i), 4, &c));
        cabs.back()->setServerId(0);
        cabs.back()->getGameNet()->runStepped();
    }
    for (int t = 0; t < 64; ++t) {
        for (auto& c : cabs) {
            c->getGameNet()->tick();
        }
    }
    clNetwork& server = *cabs[0];
    for (auto _ : state) {
        server.update();
        state.PauseTiming();
        for (auto& c : cabs) {
            c->getGameNet()->tick();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ServerUpdateWithItsSends)->Unit(benchmark::kMicrosecond);
