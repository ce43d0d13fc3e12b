#pragma once

#include <cstdint>
#include <mutex>

#include "base/game_def-kelmor.h"
#include "kernel/rate_log.h"
#include "base/playercar_packet.h"
#include "netbox/match_room.h"
#include "netbox/nbgamenet_client.h"
#include "netbox/nbgp_packet.h"

class clNBGameNet;

// One sample of a linked car.
struct sPostureBuffer {
    float m_steer = 0.0f;
    float m_accel = 0.0f;
    float m_brake = 0.0f;
    bool m_boost = false;
    float m_boostPower = 0.0f;
    float m_pos[3] = {};
    float m_rot[3] = {};
    float m_force[3] = {};
    float m_mileage = 0.0f;
    float m_time = 0.0f;
    float m_loss_time = 0.0f;
    float m_add_time = 0.0f;
    nsKelmorGameDef::emRaceStatus m_race_status = nsKelmorGameDef::RACE_STATUS_RUNNING;
    float m_real_time = 0.0f;
    stPlayerCarPacket m_car_data;
};

// Everything this cabinet knows of the linked cabinets. The link thread
// writes it one packet at a time; the network object reads and changes it on
// the main thread. Every access takes m_mutex, and nothing is sent under it.
class clClientReceiver : public clNBPacketSink {
public:
    static constexpr int MEMBER = 4;
    static constexpr int ENEMY_BUFFER_SIZE = clNBGPGNClientRaceData::ENEMY_BUFFER_SIZE;

    struct sApplicationInfo {
        int m_region = 0;
        int m_version = 0;
        int m_server_id = -1;
        int m_total_machine = 0;
        int m_cabinet_color = 2;
        int m_difficulty = 5;
        bool m_winner_continue = true;
    };

    struct sEntryList {
        int m_stage_id = nsKelmorGameDef::STAGE_ID_NO;
        int m_car_id = 0;
        emGNFlowStatus m_flow = GNF_NO;
        // Menu packets received while the member was still choosing: a
        // member whose count moves is alive and has not voted yet.
        uint32_t m_choosing_packets = 0;
        bool m_ack = false;
        bool m_is_sync = false;
        int m_howto_index = 0;
        int m_posture_count = 0;
        float m_diff_ave = 0.0f;
        float m_offset = 0.0f;
        bool m_goal = false;
        bool m_time_out = false;
        float m_players_power_level[4] = {};
        int m_ranks[4] = {-1, -1, -1, -1};
        float m_vel1[3] = {}, m_vel0[3] = {}, m_acc[3] = {};
        float m_omg1[3] = {}, m_omg0[3] = {}, m_alp[3] = {};
        float m_diff1 = 0.0f;
        float m_diff0 = 0.0f;
        sPostureBuffer m_posture_buffer[3];
        float m_receive_game_time = 99.0f;
        float m_receive_game_loss_time = 10.0f;
        uint16_t m_frame = 0;
        // No race data since initPlayInfo: the next frame number is taken as it is.
        bool m_frame_unset = true;
        uint32_t m_score = 0;
        float m_mileage = 0.0f;
        int m_check_point_member = 0;
        float m_check_points[clNBGPGNRaceResult::CHECK_POINT_MAX] = {};
        sApplicationInfo m_application_info;
    };

    clClientReceiver(nsKelmorGameDef::emPlayerId machine_id, int total_machine);

    // The game net whose server id tells which cabinet is the server.
    void setGameNet(clNBGameNet* net) { m_game_net = net; }

    // clNBPacketSink (link thread).
    void receive(int member, const char* data, int size) override;
    bool takeAppInfoRequest(int member) override;

    bool checkSync(int room, emGNFlowStatus flow);
    bool checkSyncTitle(int room, emGNFlowStatus flow);
    int lotStageId();
    bool getPlayInfoFromRealTime(int member, sPostureBuffer& out, float now);
    const char* getEnemyPacket();

    void requestIn(int member);
    void requestMatch(int member);
    void requestCancel(int member);
    void requestFinish(int member);
    void fixMatchRoom(int member) { requestCancel(member); }
    void disconnectMatchRoom(int member) { requestFinish(member); }

    emGNFlowStatus getFlow(int member);
    uint32_t getChoosingPackets(int member);
    int getCarId(int member);
    int getLotStageId();
    int getGrid(int member);
    bool isMirrorMode();
    float getEntryTimer();
    void setEntryTimer(float seconds);
    float getContinueTimer();
    void resetContinue();
    int getHowtoIndex();
    void setHowtoIndex(int index);
    int getMatchRoomId();
    uint32_t getMatchRoomBits();
    int getMatchRoom(int member);
    int getMatchRoomMember(int room);
    bool isMatchRoomMember(int room, int member);
    bool isMatchingRoom(int room);
    bool isWaitingRoom(int room);
    int getMatchRoomServer(int room);
    int getServerId(int member);
    bool getApplicationInfo(int member, int* region, int* version, int* server_id, int* total_machine,
                            int* cabinet_color, int* difficulty, bool* winner_continue);
    // Main thread: the orange cabinet's newest difficulty and winner-continue
    // setting, when one arrived since the last call, go to the game state.
    void applyLinkedSettings();
    bool getPowerLevel(int member, float levels[4]);
    bool getRanks(int member, int ranks[4]);
    bool getResultData(int member, uint32_t* score, float* mileage, int* count);
    bool getCheckPoint(int member, int index, float* time);
    bool isGoal(int member);
    bool isTimeOut(int member);
    void getServerData(clNBGPGNServerData& packet);
    void initPlayInfo();
    void initEntry();

    // The network object's per-frame and sync bookkeeping, under the mutex.
    void setConnect(int member, bool connect);
    bool isOwnSyncOn(emGNFlowStatus flow);
    bool takeSyncId(emGNFlowStatus flow);
    int getSyncCount();
    void setSyncCount(int count);
    void countSyncDown();
    // A race sync on a new flow state starts its frame count again.
    void beginSyncRace(emGNFlowStatus flow);
    int countSyncTimer();
    // The server cabinet's entry timer, one frame on: it runs while a room
    // waits for entries (a skip request takes 28 frames more, once) and is
    // 20 s otherwise.
    void updateEntryTimer(float frame_per);
    int getOwnHowtoIndex();
    bool isConnectEntry(int member);

    nsKelmorGameDef::emPlayerId getMachineId() const { return m_machine_id; }
    int getTotalMachine() const { return m_total_machine; }

private:
    bool isServer_() const;
    bool fromOwnRoom_(int member, const char* what) const;
    bool checkSync_(int room, emGNFlowStatus flow);
    bool checkSyncTitle_(int room, emGNFlowStatus flow);
    void setFlow_(int member, emGNFlowStatus flow);
    void setRoomSync_(int room, bool agreed);
    void takeRaceData_(int member, const clNBGPGNClientRaceData& data);
    void takeServerData_(int member, const clNBGPGNServerData& data);
    void receive_(int member, const char* data, int size);
    void reject_(int member, int id, const char* why) const;

    std::mutex m_mutex;
    // Packets dropped at a peer's rate, told at most once a second.
    mutable clRateLog m_drop_log;
    clNBGameNet* m_game_net = nullptr;
    bool m_wait_entry_skipped = false;
    bool m_is_connect[MEMBER] = {};
    bool m_is_mirror_mode = false;
    const nsKelmorGameDef::emPlayerId m_machine_id;
    const int m_total_machine;
    int m_starting_grid[MEMBER] = {-1, -1, -1, -1};
    int m_lot_stage_id = nsKelmorGameDef::STAGE_ID_NO;
    clNBMatchRoom m_match_room;
    int m_match_room_id = -1;
    float m_continue_timer = 20.0f;
    float m_entry_timer = 20.0f;
    int m_sync_count = 0;
    // Requests by member, each kept until the link thread answers it.
    bool m_recv_app_info_request[MEMBER] = {};
    emGNFlowStatus m_sync_id = GNF_NO;
    emGNFlowStatus m_sync_id_prev = GNF_NO;
    int m_sync_timer = 0;
    int m_howto_index = 0;
    char m_enemy_packet_buffer[ENEMY_BUFFER_SIZE] = {};
    char m_enemy_packet_buffer2[ENEMY_BUFFER_SIZE] = {};
    int m_enemy_packet_size = 0;
    sEntryList m_list[MEMBER];
    bool m_orange_pending = false;
    bool m_orange_winner_continue = false;
    int m_orange_difficulty = 0;
};
