#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "base/game_def-kelmor.h"
#include "base/clock.h"
#include "base/singleton.h"
#include "netbox/client_receiver.h"
#include "netbox/nbgamenet.h"

// The cabinet link as sequences, the race and the frame loop use it: the
// cabinet's address, the game net, the received state, the per-frame upkeep
// and the flow syncs and match rooms by which linked cabinets step through
// the game together. Every call runs on the main thread.
class clNetwork : public teSingleton<clNetwork> {
public:
    static constexpr int SYNC_COUNT = 20;
    static constexpr int MEMBER = 4;
    // The site's list of the four cabinets' addresses, one a line.
    static constexpr const char* IP_LIST_FILE = "/etc/kelmor/link_ip_list";
    // Seconds the address-conflict checker may run.
    static constexpr int CHECK_IP_SECONDS = 10;

    // The process-wide object, on the site's address list.
    static clNetwork* create(nsKelmorGameDef::emPlayerId machine_id, int total);

    // config null: the site's address list. A missing or bad list leaves the
    // cabinet without a link, and m_disp_error set when total is above 1.
    clNetwork(nsKelmorGameDef::emPlayerId machine_id, int total, const stNBConfig* config,
              clClock& clock = clClock::system());
    ~clNetwork() override;

    // Reads the address list: four IPv4 addresses, hosts 1 to 4 of one /24.
    static bool readIpList(const std::string& path, std::array<std::string, 4>* list);

    // Starts the link; false without one, or when the own port is taken.
    bool run();
    enum emIPCheck { IP_CHECK_RUNNING, IP_CHECK_FREE, IP_CHECK_CONFLICT };
    // The address-conflict check, polled once a frame: starts the checker on
    // the own address when none runs and answers what it has said, never
    // waiting for it. Any status but 0, or no answer within CHECK_IP_SECONDS
    // on clock, is a conflict.
    emIPCheck checkIPConflict(clClock& clock = clClock::system());
    // Ends a check nobody waits for any more.
    void cancelIPCheck();
    void setCheckProgram(const std::string& program) { m_check_program = program; }
    void setIPConflict() { m_conflict = true; }
    bool isIPConflict() const { return m_conflict; }

    void update();

    bool sync(emGNFlowStatus flow, bool skip);
    bool syncRace(emGNFlowStatus flow, int timeout);
    bool syncTitle(emGNFlowStatus flow);
    bool syncWakeup(clNBGPGNAppInfo& info);
    bool getAppInfo(int member);

    int matchingIn();
    bool matching();
    bool matchingCancel();
    void matchingFinish();
    void requestMatchCancel() { m_match_cancel = true; }
    void leaveMatchRoom(int member) { m_client_receiver.fixMatchRoom(member); }
    void setupEntryMatchMember();
    int getEntryMatchMember() const;
    void setEntryMatchMember(int member, bool flag);
    bool isEntryMatchMember(int member) const;
    int getMatchMember();
    int getMatchServer();
    bool isMatchMember(int member);
    bool isEnterEntry();
    bool isWaitEntry(int member);
    bool isRace(int member);
    int getFreeMember();
    bool isFreeMember(int member);
    bool isSameServer(int member, int server) { return getServerId(member) == server; }
    int getServerId(int member) { return m_client_receiver.getServerId(member); }

    void sendMember(clNBGPHeader& packet);
    void sendOtherMember(clNBGPHeader& packet);

    emGNFlowStatus getFlow(int member) { return m_client_receiver.getFlow(member); }
    uint32_t getChoosingPackets(int member) { return m_client_receiver.getChoosingPackets(member); }
    int getCarId(int member) { return m_client_receiver.getCarId(member); }
    int getLotStageId() { return m_client_receiver.getLotStageId(); }
    int lotStageId() { return m_client_receiver.lotStageId(); }
    bool isMirrorMode() { return m_client_receiver.isMirrorMode(); }
    int getGrid(int member) { return m_client_receiver.getGrid(member); }
    float getEntryTimer() { return m_client_receiver.getEntryTimer(); }
    float getContinueTimer();
    void resetContinue() { m_client_receiver.resetContinue(); }
    int getHowtoIndex() { return m_client_receiver.getHowtoIndex(); }
    void setHowtoIndex(int index) { m_client_receiver.setHowtoIndex(index); }
    bool isGoal(int member) { return m_client_receiver.isGoal(member); }
    bool isTimeOut(int member) { return m_client_receiver.isTimeOut(member); }
    bool getPowerLevel(int member, float levels[4]) { return m_client_receiver.getPowerLevel(member, levels); }
    bool getRanks(int member, int ranks[4]) { return m_client_receiver.getRanks(member, ranks); }
    bool getPlayInfoFromRealTime(int member, sPostureBuffer& out, float now)
    {
        return m_client_receiver.getPlayInfoFromRealTime(member, out, now);
    }
    const char* getEnemyPacket() { return m_client_receiver.getEnemyPacket(); }
    bool getResultData(int member, uint32_t* score, float* mileage, int* count)
    {
        return m_client_receiver.getResultData(member, score, mileage, count);
    }
    bool getCheckPointTime(int member, int index, float* time)
    {
        return m_client_receiver.getCheckPoint(member, index, time);
    }
    bool getApplicationInfo(int member, int* region, int* version, int* server_id, int* total_machine,
                            int* cabinet_color, int* difficulty, bool* winner_continue)
    {
        return m_client_receiver.getApplicationInfo(member, region, version, server_id, total_machine,
                                                    cabinet_color, difficulty, winner_continue);
    }
    void initEntry();
    void initPlayInfo() { m_client_receiver.initPlayInfo(); }
    bool isConnect(int member) { return m_game_net != nullptr && m_game_net->isConnect(member); }
    bool isEntryEnable(int member) { return m_game_net != nullptr && m_game_net->isEntryEnable(member); }
    void setEntryEnable(int member, bool flag)
    {
        if (m_game_net != nullptr) m_game_net->setEntryEnable(member, flag);
    }

    bool isDispError() const { return m_disp_error; }
    bool isMatchError() const { return m_match_error; }
    void raiseMatchError() { m_match_error = true; }
    void clearMatchError() { m_match_error = false; }

    // The game net's current server (the frame loop elects it).
    int getGameNetServerId() const { return m_game_net != nullptr ? m_game_net->getServerId() : -1; }
    void setServerId(int id)
    {
        if (m_game_net != nullptr) m_game_net->setServerId(id);
    }
    nsKelmorGameDef::emPlayerId getMachineId() const { return m_machine_id; }
    clNBGameNet* getGameNet() { return m_game_net.get(); }
    clClientReceiver& getClientReceiver() { return m_client_receiver; }
    const char* getCheckConflictCommand() const { return m_check_conflict_ip; }

private:
    // Says why the link is missing; a fault only where cabinets are linked.
    void noLink_(const char* what);
    bool sendRoomRequest_(emNBGPROOMId request);
    bool sendFlow_(emGNFlowStatus flow, bool skip);
    float framePeriod_() const;

    const nsKelmorGameDef::emPlayerId m_machine_id;
    const int m_total_machine;
    clClientReceiver m_client_receiver;
    clClock& m_clock;
    std::unique_ptr<clNBGameNet> m_game_net;
    std::string m_own_address;
    bool m_match_cancel = false;
    bool m_disp_error = false;
    bool m_match_error = false;
    bool m_conflict = false;
    bool m_match_entry_member[MEMBER] = {};
    char m_check_conflict_ip[256] = {};
    std::string m_check_program = "./check_ip.sh";
    pid_t m_check_pid = -1;
    int64_t m_check_deadline_us = 0;
};
