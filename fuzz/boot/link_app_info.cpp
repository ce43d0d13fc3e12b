// The boot's link stage taking over what the cabinets announced. Input:
// records of 10 bytes, {member, region, version, total, server id, colour,
// difficulty, flow, winner-continue, damage}, each sent as one
// application-information datagram from that member, any field out of
// range, some damaged on the way. Whatever arrived before (the link object
// lives for the whole run), what reaches the game and the link's server
// must be in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kelmor/race/game_io.h"
#include "netbox/nbgamenet_client.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/net_init.h"

using namespace nsKelmorGameDef;

namespace {

// The process's link object on addresses nothing else uses; never run.
class FuzzNetwork : public clNetwork {
public:
    static void install()
    {
        stNBConfig c;
        c.m_ip_list = {"127.39.91.1", "127.39.91.2", "127.39.91.3", "127.39.91.4"};
        sm_instance = new FuzzNetwork(c);
    }

private:
    explicit FuzzNetwork(const stNBConfig& c) : clNetwork(PLAYER_ID_1, 4, &c) {}
};

int value(const uint8_t* p)
{
    return int8_t(p[0]);  // small values either side of every range
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool made = [] {
        FuzzNetwork::install();
        clGameIo::create();
        return true;
    }();
    (void)made;
    static std::unique_ptr<clNBGameNetClient> clients[4];
    for (int m = 0; m < 4; ++m) {
        if (!clients[m]) {
            clients[m] = std::make_unique<clNBGameNetClient>(m, &clNetwork::getInstance().getClientReceiver());
        }
    }
    for (size_t at = 0; at + 10 <= size; at += 10) {
        const uint8_t* r = data + at;
        clNBGPGNAppInfo info;
        info.setInfo(value(r + 1), value(r + 2), value(r + 3), value(r + 4), value(r + 5), value(r + 6), r[8] & 1,
                     static_cast<emGNFlowStatus>(value(r + 7)));
        std::vector<char> bytes = info.toBytes();
        if (r[9] != 0) {
            bytes[r[9] % bytes.size()] ^= char(r[8] | 1);
        }
        clients[r[0] & 3]->feed(bytes.data(), static_cast<int>(bytes.size()));
    }
    clNetInit net_init;
    if (net_init.takeOver()) {
        const clGameIo& game = clGameIo::getInstance();
        for (int l = 0; l < 4; ++l) {
            const int colour = game.getCabinetColor(emPlayerId(l));
            if (colour < CABINET_COLOR_ORANGE || colour >= CABINET_COLOR_TERMINAL) std::abort();
        }
        if (game.getDifficulty() < DIFFICULTY_VERY_EASY || game.getDifficulty() >= DIFFICULTY_TERMINAL) {
            std::abort();
        }
        const int server = clNetwork::getInstance().getGameNetServerId();
        if (server < 0 || server > 3) std::abort();
    }
    return 0;
}
