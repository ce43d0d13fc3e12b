// Arbitrary datagrams from the four members through reassembly and the
// client receiver. Input: a byte choosing this cabinet and its server, then
// chunks {member, length, bytes}.
#include <cstdint>
#include <memory>

#include "netbox/client_receiver.h"
#include "netbox/nbgamenet.h"

namespace {

stNBConfig fuzzConfig()
{
    stNBConfig c;
    c.m_ip_list = {"127.39.90.1", "127.39.90.2", "127.39.90.3", "127.39.90.4"};
    return c;
}

clNBGameNet& gameNet()
{
    // Never run: only its server id is read.
    static clNBGameNet net(fuzzConfig(), nullptr);
    return net;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int machine = data[0] & 3;
    int server = ((data[0] >> 2) & 7) - 1;
    gameNet().setServerId(server > 3 ? -1 : server);
    clClientReceiver receiver(static_cast<nsKelmorGameDef::emPlayerId>(machine), 1 + (data[0] >> 5) % 4);
    receiver.setGameNet(&gameNet());
    std::unique_ptr<clNBGameNetClient> clients[4];
    for (int m = 0; m < 4; ++m) {
        clients[m] = std::make_unique<clNBGameNetClient>(m, &receiver);
        receiver.setConnect(m, true);
    }
    size_t at = 1;
    while (at + 2 <= size) {
        const int member = data[at] & 3;
        size_t length = data[at + 1] * 8u;
        at += 2;
        if (length > size - at) length = size - at;
        clients[member]->feed(reinterpret_cast<const char*>(data + at), static_cast<int>(length));
        at += length;
    }
    sPostureBuffer out;
    for (int m = 0; m < 4; ++m) {
        receiver.getPlayInfoFromRealTime(m, out, 1.0f);
        receiver.takeAppInfoRequest(m);
    }
    receiver.getEnemyPacket();
    receiver.lotStageId();
    return 0;
}
