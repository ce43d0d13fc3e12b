#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "base/clock.h"
#include "kernel/rate_log.h"
#include "netbox/nbgp_packet.h"
#include "netbox/nbsocket.h"

// Where the link is: the four cabinets' addresses by machine id (an empty one
// ends the list), this cabinet's machine id, the port and the tick period.
struct stNBConfig {
    std::array<std::string, 4> m_ip_list;
    int m_machine_id = 0;
    int m_total_machine = 1;
    int m_port = 10001;
    int64_t m_period_ns = 8333333;
};

// What the link server needs of the game net that owns it (link thread).
class clNBServerOwner {
public:
    virtual ~clNBServerOwner() {}
    virtual int getServerId() const = 0;
    virtual bool isConnect(int member) = 0;
    virtual void connect(int member) = 0;
    virtual void inconnect(int member) = 0;
    virtual void disconnect(int member) = 0;
    // After a member is lost: the server moves to the highest other member
    // that is still connected (it stays when there is none).
    virtual void moveServerFrom(int member) = 0;
    // A member's received bytes, to be cut into packets.
    virtual void receive(int member, const char* data, int size) = 0;
    virtual bool takeAppInfoRequest(int member) = 0;
    // This cabinet's application info, as the reply to a request carries it.
    virtual void makeAppInfo(clNBGPGNAppInfo& info) const = 0;
};

// The link server: one send and one receive socket per member, a send buffer
// per member filled between ticks, and the link thread that every tick reads
// what arrived, flushes the buffers, sends keep-alives on quiet lines and
// drops members that stay silent.
//
// Threads: a tick (the link thread's, or a test's) runs under m_mutex, which
// also guards the run and stop flags and the frame count. The send sockets
// and buffers are under m_send_mutex, the receive sockets and the stranger
// log under m_recv_mutex; code that needs both takes the receive lock first.
// The configuration, the member addresses and the listed flags are set in the
// constructor, before any thread; m_thread belongs to the owner (run, stop).
class clNBServer {
public:
    static constexpr int MEMBER = 4;
    static constexpr int TIME_OUT = 240;
    static constexpr int ALIVE_COUNT = 60;
    static constexpr int SEND_BUFFER_SIZE = 1500;
    static constexpr int RECV_BUFFER_SIZE = 1503;
    // Datagrams read from one socket in one tick; the members send a few.
    static constexpr int READS_PER_TICK = 64;

    enum emSocketStatus { SS_NO, SS_CONNECT_REQUEST, SS_CONNECT_WAIT, SS_OK, SS_TERMINAL };

    clNBServer(clNBServerOwner& receiver, const stNBConfig& config, clClock& clock);
    ~clNBServer();
    clNBServer(const clNBServer&) = delete;
    clNBServer& operator=(const clNBServer&) = delete;

    // Starts the link thread (120 ticks a second on the clock).
    void run();
    // Opens and binds the receive sockets; false when the own address's port
    // cannot be bound (taken, or not this host's).
    bool addReceiveSockets();
    // One tick of the link thread; tests step it by hand.
    void tick();
    // Ends the link thread (when it runs) and closes the line.
    void stop();

    // Appends a written packet to a member's buffer; a full buffer first
    // sends every buffer. False when the packet could never fit.
    bool queue(int member, const char* data, int length);
    void sendBuffer();
    emSocketStatus getStatus(int member);
    int64_t getFrameCount();
    // Datagrams skipped because their sender is not in the address list.
    int64_t getStrangerCount();

private:
    struct stSendSocket {
        emSocketStatus m_status = SS_CONNECT_REQUEST;
        teNBUDP m_socket;
        char m_buffer[SEND_BUFFER_SIZE];
        int m_size = 0;
        int m_alive_count = ALIVE_COUNT;
    };
    struct stRecvSocket {
        bool m_used = false;
        // Only the own member's socket is bound; the others never have mail.
        bool m_bound = false;
        teNBUDP m_socket;
        char m_buffer[RECV_BUFFER_SIZE];
        int m_size = 0;
        int m_count = 0;
        int m_time_out_count = TIME_OUT;
    };

    void threadMain_();
    void tickLocked_();
    void receive_();
    void openSendSocket_(int member);
    void sendAll_();
    void send_(int member);
    void sendStraight_(int member, const char* data, int length);
    void dropMember_(int member);
    void answerInfoRequests_();
    int memberOf_(const sockaddr_in& address) const;

    clNBServerOwner& m_receiver;
    stNBConfig m_config;
    sockaddr_in m_own_address{};
    std::array<bool, MEMBER> m_listed{};
    std::array<sockaddr_in, MEMBER> m_member_address{};
    clClock& m_clock;
    clRateLog m_stranger_log;
    bool m_stop = false;
    bool m_run = false;
    bool m_closed = false;
    int64_t m_frame_count = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::mutex m_send_mutex;
    std::mutex m_recv_mutex;
    std::array<stSendSocket, MEMBER> m_send_list;
    std::array<stRecvSocket, MEMBER> m_recv_list;
};
