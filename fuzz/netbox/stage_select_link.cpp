// A versus stage select in the frame loop (no window) while arbitrary menu,
// stage-draw, room and server packets from the other members reach the
// link's receive path, some every frame. Whatever arrives, the cabinet leaves
// with a stage 0-3, every car 0-5 and a start grid that is an order of the
// four cabinets.
//
// Input: a byte choosing this cabinet, the server and the room's members,
// then chunks {member and kind, length, bytes}, one chunk a frame.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/race/game_io.h"
#include "kernel/error_disp.h"
#include "kernel/input_device.h"
#include "base/root_path.h"
#include "kernel/sq_app_conf.h"
#include "netbox/match_room.h"
#include "netbox/nbgp_packet.h"
#include "netbox/network.h"
#include "service/application.h"
#include "service/input_double_core.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"

using namespace nsKelmorGameDef;

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t u8() { return n > 0 ? (--n, *p++) : 0; }
};

Input l_in{nullptr, 0};
int l_frames = 0;
// The server of this run and its room table, sent every frame as a server
// does (the link's upkeep forgets the rooms of members it cannot reach).
int l_server = 0;
uint32_t l_room_bits = 0;

// The link object of this run, made on addresses nobody answers: nothing is
// sent, packets arrive only through the receive path below.
struct Link : clNetwork {
    using clNetwork::clNetwork;
    static void install(clNetwork* hnet)
    {
        clNetwork::destroy();
        sm_instance = hnet;
    }
};

void receive(int hmember, const std::vector<char>& hbytes)
{
    clNetwork::getInstance().getClientReceiver().receive(hmember, hbytes.data(), int(hbytes.size()));
}

// One chunk of the input as a packet from a member: a menu vote, a stage
// draw, a room request or server data, its header's id and server id as the
// kind says and its user part the chunk's bytes.
void feedChunk()
{
    if (l_in.n < 2) {
        return;
    }
    const uint8_t head = l_in.u8();
    const size_t length = l_in.u8() % 24;
    static const int IDS[8] = {NBGP_ID_MENU,         NBGP_ID_MENU,          NBGP_ID_STAGE_LOT, NBGP_ID_STAGE_LOT,
                               NBGP_ID_REQUEST_ROOM, NBGP_ID_SERVER_DATA, NBGP_ID_FLOW_STATUS, NBGP_ID_MENU};
    const int member = head & 3;
    const int id = IDS[(head >> 2) & 7];
    const int server = (head >> 5) - 1;  // -1 .. 6
    std::vector<char> bytes(nsNBGP::HEADER_SIZE + length);
    bytes[0] = char(id);
    bytes[1] = char(server);
    bytes[2] = char(bytes.size() >> 8);
    bytes[3] = char(bytes.size() & 0xFF);
    for (size_t i = 0; i < length; ++i) {
        bytes[nsNBGP::HEADER_SIZE + i] = char(l_in.u8());
    }
    receive(member, bytes);
}

std::vector<char> serverData(int hserver, uint32_t hroom_bits)
{
    clNBGPGNServerData p;
    p.setData(hroom_bits, 20.0f);
    p.setServerId(hserver);
    return p.toBytes();
}

// The frame loop's end: the server's room table, one chunk of the input, and
// a bound on the frames a run may take.
class FrameHook : public clErrorDisp {
public:
    static void install() { sm_instance = new FrameHook(); }
    void update_() override {}
    void draw_() override
    {
        receive(l_server, serverData(l_server, l_room_bits));
        feedChunk();
        if (++l_frames > 20000) {
            std::fprintf(stderr, "stage select fuzz: the screen did not end in 20000 frames\n");
            std::abort();
        }
    }
};

void setUpOnce()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    char dir[] = "/tmp/kelmor-fuzz-XXXXXX";
    std::string error;
    if (mkdtemp(dir) == nullptr || !demodata::writeDemoTree(dir, &error) || chdir(dir) != 0) {
        std::fprintf(stderr, "stage select fuzz: no demo data: %s\n", error.c_str());
        std::abort();
    }
    SetRootPath(dir);
    clSqAppConf::create();
    clSqAppConf::getInstance().m_network = true;
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    clInputDevice::create(false);
    clInputDoubleCore::create();
    clGameIo::create();
    clApplication::create();
    clApplication::getInstance().setMemoryCollect(false);
    FrameHook::install();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    l_in = {data, size};
    l_frames = 0;
    const uint8_t setup = l_in.u8();
    const int own = setup & 3;
    const int server = (setup >> 2) & 3;
    l_server = server;
    // Members of the room besides this cabinet: bits 4..7 for cabinets 0..3.
    clNBMatchRoom room;
    room.requestIn(own);
    for (int m = 0; m < 4; ++m) {
        if (m != own && (setup >> (4 + m) & 1) != 0) {
            room.requestIn(m);
        }
    }
    for (int m = 0; m < 4; ++m) {
        room.requestMatch(m);
    }

    stNBConfig config;
    for (int m = 0; m < 4; ++m) {
        config.m_ip_list[m] = "127.39.91." + std::to_string(m + 1);
    }
    l_room_bits = room.getBits();
    Link::install(new Link(emPlayerId(own), 4, &config));
    clNetwork& net = clNetwork::getInstance();
    net.setServerId(server);
    // The server's room table, then a word from each member naming its server.
    receive(server, serverData(server, l_room_bits));
    for (int m = 0; m < 4; ++m) {
        clNBGPGNFlowStatus p;
        p.set(GNF_NO, false);
        p.setServerId(server);
        receive(m, p.toBytes());
    }

    clGameIo& io = clGameIo::getInstance();
    io.begin();
    io.setActiveMachineId(emPlayerId(own));
    io.setGameMode(GAME_MODE_VERSUS);
    clMenuCore::create();
    clMenuCore::getInstance().setMode(GAME_MODE_VERSUS);
    SeqStageSelect();
    clMenuCore::destroy();

    bool ok = io.getStageId() >= 0 && io.getStageId() <= 3;
    bool seen[4] = {};
    for (int i = 0; i < 4; ++i) {
        ok = ok && io.getCarId(emPlayerId(i)) >= 0 && io.getCarId(emPlayerId(i)) <= 5;
        const int r = io.getStartingGridTable(i);
        ok = ok && r >= 0 && r <= 3 && !seen[r];
        if (r >= 0 && r <= 3) {
            seen[r] = true;
        }
    }
    if (!ok) {
        std::fprintf(stderr, "stage select fuzz: left with stage %d, cars %d %d %d %d, grid %d %d %d %d\n",
                     int(io.getStageId()), int(io.getCarId(PLAYER_ID_1)), int(io.getCarId(PLAYER_ID_2)),
                     int(io.getCarId(PLAYER_ID_3)), int(io.getCarId(PLAYER_ID_4)), io.getStartingGridTable(0),
                     io.getStartingGridTable(1), io.getStartingGridTable(2), io.getStartingGridTable(3));
        std::abort();
    }
    clNetwork::destroy();
    return 0;
}
