#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "base/singleton.h"
#include "netbox/nbgamenet_client.h"
#include "netbox/nbgp_packet.h"
#include "netbox/nbserver.h"

// The game net: the link server, one client per member and the current
// server cabinet. All operations are called from the main thread; the link
// thread reaches the clients and the receiver through the server.
//
// Threads: m_config and the client objects are set before the link thread
// starts and never replaced; the clients lock their own state. The server id
// is atomic. The link thread answers info requests from m_app_info, a copy of
// the cabinet's settings that the main thread refreshes (refreshAppInfo) under
// m_app_info_mutex: it never reads the backup, which the test mode writes.
class clNBGameNet : public teSingleton<clNBGameNet>, public clNBServerOwner {
public:
    static constexpr int MEMBER = clNBServer::MEMBER;

    clNBGameNet(const stNBConfig& config, clNBPacketSink* receiver, clClock& clock = clClock::system());
    ~clNBGameNet() override;

    // The process-wide game net (the network object creates it).
    static clNBGameNet* create(const stNBConfig& config, clNBPacketSink* receiver);
    // Makes an object its owner keeps the process-wide one.
    static void setInstance(clNBGameNet* net) { sm_instance = net; }

    // Starts the link thread, then opens the receive sockets; false when
    // this cabinet's own port cannot be bound.
    bool run();
    // Opens the receive sockets without a thread; tests then call tick().
    void runStepped()
    {
        refreshAppInfo();
        m_server.addReceiveSockets();
    }
    void tick() { m_server.tick(); }
    void stop() { m_server.stop(); }

    bool send(int member, clNBGPHeader& packet);
    bool sendServer(clNBGPHeader& packet);
    int sendAllways(clNBGPHeader& packet);
    int sendOther(int member, clNBGPHeader& packet);
    void sendBuffer() { m_server.sendBuffer(); }

    bool isConnect(int member) override;
    bool isEntryEnable(int member);
    void setEntryEnable(int member, bool flag);
    int getGroupId(int member);
    void connect(int member) override;
    void inconnect(int member) override;
    void disconnect(int member) override;

    int getServerId() const override { return m_server_id.load(); }
    void setServerId(int id) { m_server_id.store(id); }
    int getMachineId() const { return m_config.m_machine_id; }
    const stNBConfig& getConfig() const { return m_config; }
    clNBServer& getServer() { return m_server; }

    // Copies the settings an info reply carries (region, version, cabinet
    // colour, difficulty, winner continue) for the link thread; main thread,
    // once a frame and before the link starts.
    void refreshAppInfo();

    // The link thread's side.
    void receive(int member, const char* data, int size) override { m_clients[member]->feed(data, size); }
    bool takeAppInfoRequest(int member) override;
    void makeAppInfo(clNBGPGNAppInfo& info) const override;
    void moveServerFrom(int member) override;

private:
    bool queue_(int member, const std::vector<char>& bytes);
    std::vector<char> write_(clNBGPHeader& packet);

    stNBConfig m_config;
    clNBPacketSink* m_receiver;
    std::array<std::unique_ptr<clNBGameNetClient>, MEMBER> m_clients;
    std::atomic<int> m_server_id{-1};
    struct stAppInfo {
        int m_region = 0;
        int m_version = 0;
        int m_color = 2;
        int m_difficulty = 2;
        bool m_winner_continue = true;
    };
    mutable std::mutex m_app_info_mutex;
    stAppInfo m_app_info;
    clNBServer m_server;
};

using clGameNetManager = clNBGameNet;
