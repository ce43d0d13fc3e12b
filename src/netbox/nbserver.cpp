/*
 * Runs the datagram link between up to four cabinets. The constructor parses each listed address
 * and opens one send socket per member, bound to this cabinet's own address. addReceiveSockets
 * binds only the own address, so every member's mail arrives on one socket and is sorted by source
 * address into per-member receive buffers. Each tick, from the link thread or from tick, reads
 * what arrived, hands it to the owner, flushes the send buffers that queue fills between ticks,
 * sends keep-alives and drops members silent for TIME_OUT ticks. A stopped server cannot be run
 * again.
 */
#include "netbox/nbserver.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace nsFileDescriptorUtil;

clNBServer::clNBServer(clNBServerOwner& receiver, const stNBConfig& config, clClock& clock)
    : m_receiver(receiver), m_config(config), m_clock(clock), m_stranger_log(clock)
{
    for (int m = 0; m < MEMBER; ++m) {
        teNBSocket probe;
        // A member counts as listed only when its text is present and parses as IPv4; its address
        // is stored either way, but memberOf_ only looks at members whose receive socket is in
        // use.
        m_listed[m] = !m_config.m_ip_list[m].empty() && probe.init(m_config.m_ip_list[m].c_str(), m_config.m_port);
        m_member_address[m] = probe.getAddress();
        if (m_listed[m] && m == m_config.m_machine_id) {
            m_own_address = probe.getAddress();
        }
    }
    // This second pass runs only after the first has found m_own_address, because each send socket
    // binds that address as its source.
    for (int m = 0; m < MEMBER; ++m) {
        openSendSocket_(m);
    }
}

clNBServer::~clNBServer() { stop(); }

void clNBServer::openSendSocket_(int member)
{
    stSendSocket& s = m_send_list[member];
    // Closing first lets a time-out reopen the line on a fresh socket; an unlisted member is left
    // closed, and sendStraight_ skips it by its negative descriptor.
    s.m_socket.close();
    if (!m_listed[member]) {
        return;
    }
    s.m_socket.init(m_config.m_ip_list[member].c_str(), m_config.m_port);
    s.m_socket.createSocket();
    // Datagrams leave from the own address, which is how the others tell
    // cabinets apart (on loopback every 127 address would do).
    if (m_own_address.sin_family == AF_INET) {
        // m_own_address is filled only when the own entry parsed; without it the kernel chooses
        // the source address.
        s.m_socket.bindSource(m_own_address);
    }
}

void clNBServer::run()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_closed stays set after stop, so a stopped server never restarts; m_run keeps a second call
    // from starting a second thread.
    if (m_run || m_closed) {
        return;
    }
    m_run = true;
    m_thread = std::thread(&clNBServer::threadMain_, this);
}

bool clNBServer::addReceiveSockets()
{
    bool bound = true;
    for (int m = 0; m < MEMBER; ++m) {
        if (!m_listed[m]) {
            // The first unlisted member ends the loop, so members after it get no receive socket
            // and no inconnect.
            break;
        }
        {
            std::lock_guard<std::mutex> lock(m_recv_mutex);
            stRecvSocket& r = m_recv_list[m];
            // m_used makes the member known to memberOf_ and subject to the time-out in receive_,
            // even though only the own socket is read.
            r.m_used = true;
            r.m_socket.init(m_config.m_ip_list[m].c_str(), m_config.m_port);
            r.m_socket.createSocket();
            // Only the own address is bound: on loopback every listed address
            // could be, and the last bound socket would take the others' mail.
            r.m_bound = m == m_config.m_machine_id && r.m_socket.bind() == 0;
            if (m == m_config.m_machine_id && !r.m_bound) {
                std::fprintf(stderr, "link: cannot bind %s:%d (%s)\n", m_config.m_ip_list[m].c_str(),
                             m_config.m_port, std::strerror(errno));
                bound = false;
            }
        }
        // The owner is told after the receive lock's scope has closed, for every listed member,
        // bound or not.
        m_receiver.inconnect(m);
    }
    return bound;
}

void clNBServer::threadMain_()
{
    // Ticks keep to a fixed schedule and catch up after a late wake-up, so
    // a busy machine does not stretch the two-second time-out; only a stall
    // of more than a quarter second starts the schedule afresh.
    const int64_t period_us = m_config.m_period_ns / 1000;
    // At the default 8333333 ns, period_us is 8333 and 30 periods is about 250 ms; a wake-up 300
    // ms late resets due to now instead of running some 36 catch-up ticks back to back.
    int64_t due = m_clock.monotonicUs() + period_us;
    for (;;) {
        const int64_t now = m_clock.monotonicUs();
        if (due > now) {
            m_clock.sleepUs(due - now);
        } else if (now - due > 30 * period_us) {
            due = now;
        }
        due += period_us;
        // The lock is taken only after the sleep, so stop can take m_mutex and set m_stop while
        // the thread waits.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) {
            break;
        }
        tickLocked_();
    }
}

void clNBServer::tick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_closed) {
        tickLocked_();
    }
}

void clNBServer::tickLocked_()
{
    receive_();
    {
        std::lock_guard<std::mutex> lock(m_send_mutex);
        // Flushing before the keep-alive check lets a buffer sent this tick reset the counter and
        // spare a needless keep-alive.
        sendAll_();
        // A four-byte keep-alive carrying the current server id. The counter falls by one each
        // tick and any datagram sent to the member resets it to ALIVE_COUNT, so a quiet line gets
        // one every 61 ticks, about half a second at 120 ticks a second.
        char alive[4] = {0, static_cast<char>(m_receiver.getServerId()), 0, 4};
        for (int m = 0; m < MEMBER; ++m) {
            if (--m_send_list[m].m_alive_count < 0) {
                sendStraight_(m, alive, 4);
                m_send_list[m].m_alive_count = ALIVE_COUNT;
            }
        }
    }
    answerInfoRequests_();
    ++m_frame_count;
}

int clNBServer::memberOf_(const sockaddr_in& address) const
{
    for (int m = 0; m < MEMBER; ++m) {
        // Matching uses the IPv4 address only, not the port, since each member sends from a port
        // its kernel chose.
        if (m_recv_list[m].m_used && teNBSocket::compareIPAddress(m_member_address[m], address)) {
            return m;
        }
    }
    return -1;
}

void clNBServer::receive_()
{
    std::lock_guard<std::mutex> lock(m_recv_mutex);
    bool heard[MEMBER] = {};
    char datagram[RECV_BUFFER_SIZE];
    // Only the own member's socket is bound, so one socket carries every member's datagrams, and
    // the source address routes each one to its sender's buffer.
    for (int s = 0; s < MEMBER; ++s) {
        stRecvSocket& sock = m_recv_list[s];
        if (!sock.m_used || !sock.m_bound) {
            continue;
        }
        // Bounded, so a flood cannot hold the link thread in one tick.
        for (int reads = 0; reads < READS_PER_TICK && lCheckRead(sock.m_socket.getFd()); ++reads) {
            sockaddr_in from{};
            socklen_t from_length = 0;
            const int n = sock.m_socket.read(&from, &from_length, datagram, RECV_BUFFER_SIZE);
            // A read error or an unexpected source length ends this socket's reads for the tick.
            if (n <= 0 || from_length != sizeof(sockaddr_in)) {
                break;
            }
            const int k = memberOf_(from);
            if (k < 0) {
                // A stranger is skipped; the members' mail behind it is still read.
                char address[INET_ADDRSTRLEN] = "?";
                inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
                m_stranger_log.say("link: datagram from %s:%d, not a listed cabinet, skipped", address,
                                   ntohs(from.sin_port));
                continue;
            }
            stRecvSocket& dest = m_recv_list[k];
            // For example, 1000 bytes held and a 600-byte datagram give 1600 > 1503, so the 1000
            // go to the owner and the buffer starts again with the 600.
            if (dest.m_size + n > RECV_BUFFER_SIZE) {
                // A late tick finds several datagrams waiting: what the buffer
                // holds is handed on first rather than the newest dropped.
                m_receiver.receive(k, dest.m_buffer, dest.m_size);
                dest.m_size = 0;
            }
            std::memcpy(dest.m_buffer + dest.m_size, datagram, static_cast<size_t>(n));
            dest.m_size += n;
            // Any datagram from the member restarts its time-out.
            dest.m_time_out_count = TIME_OUT;
            heard[k] = true;
        }
    }
    for (int m = 0; m < MEMBER; ++m) {
        stRecvSocket& r = m_recv_list[m];
        if (heard[m]) {
            std::lock_guard<std::mutex> send_lock(m_send_mutex);
            // Receive lock then send lock, the order the class keeps. A member heard while not
            // SS_OK, whether for the first time or after a drop, is reported with inconnect and
            // then connect.
            if (m_send_list[m].m_status != SS_OK) {
                m_send_list[m].m_status = SS_OK;
                m_receiver.inconnect(m);
                m_receiver.connect(m);
            }
        } else if (r.m_used) {
            // A datagram sets the count to 240 and each silent tick takes one, so it reaches 0
            // after 240 silent ticks and the 241st drops the member, about two seconds. The drop
            // clears its bytes, reopens its send socket and sets SS_CONNECT_REQUEST, so the next
            // datagram heard reconnects it.
            if (r.m_time_out_count < 1) {
                std::lock_guard<std::mutex> send_lock(m_send_mutex);
                r.m_size = 0;
                r.m_time_out_count = TIME_OUT;
                openSendSocket_(m);
                m_send_list[m].m_status = SS_CONNECT_REQUEST;
                dropMember_(m);
            }
            if (r.m_time_out_count > 0) {
                --r.m_time_out_count;
            }
        }
        // What was gathered this tick for a member reaches the owner in one receive call, after
        // the time-out check.
        if (r.m_used && r.m_size > 0) {
            m_receiver.receive(m, r.m_buffer, r.m_size);
            r.m_size = 0;
            r.m_count = 1;
        }
    }
}

void clNBServer::dropMember_(int member)
{
    // When the lost member is this link's server, the owner moves the server before the member is
    // marked disconnected.
    if (m_receiver.isConnect(member) && m_receiver.getServerId() == member) {
        m_receiver.moveServerFrom(member);
    }
    m_receiver.disconnect(member);
}

void clNBServer::answerInfoRequests_()
{
    for (int m = 0; m < MEMBER; ++m) {
        if (!m_receiver.takeAppInfoRequest(m)) {
            continue;
        }
        clNBGPGNAppInfo info;
        m_receiver.makeAppInfo(info);
        info.setServerId(-1);
        std::vector<char> bytes = info.toBytes();
        if (!bytes.empty()) {
            std::lock_guard<std::mutex> lock(m_send_mutex);
            sendStraight_(m, bytes.data(), static_cast<int>(bytes.size()));
            // The reply counts as traffic, so no keep-alive follows it at once.
            m_send_list[m].m_alive_count = ALIVE_COUNT;
        }
    }
}

void clNBServer::sendStraight_(int member, const char* data, int length)
{
    teNBUDP& s = m_send_list[member].m_socket;
    // A closed descriptor, or one not writable at once, means the bytes are not sent; nothing
    // waits and nothing is reported.
    if (s.getFd() >= 0 && lCheckWrite(s.getFd())) {
        s.write(data, length);
    }
}

void clNBServer::send_(int member)
{
    stSendSocket& s = m_send_list[member];
    if (s.m_size > 0) {
        sendStraight_(member, s.m_buffer, s.m_size);
        // The buffer is emptied whether or not the write went out.
        s.m_size = 0;
        s.m_alive_count = ALIVE_COUNT;
    }
}

void clNBServer::sendAll_()
{
    for (int m = 0; m < MEMBER; ++m) {
        send_(m);
    }
}

bool clNBServer::queue(int member, const char* data, int length)
{
    // Only a packet longer than the whole buffer is refused; any shorter one fits once the buffers
    // are flushed.
    if (member < 0 || member >= MEMBER || length > SEND_BUFFER_SIZE) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_send_mutex);
    stSendSocket& s = m_send_list[member];
    // For example, 1200 bytes queued and a 400-byte packet leave 300 free, so every member's
    // buffer is sent and this one restarts holding the 400.
    if (SEND_BUFFER_SIZE - s.m_size < length) {
        sendAll_();
    }
    std::memcpy(s.m_buffer + s.m_size, data, static_cast<size_t>(length));
    s.m_size += length;
    return true;
}

void clNBServer::sendBuffer()
{
    std::lock_guard<std::mutex> lock(m_send_mutex);
    sendAll_();
}

clNBServer::emSocketStatus clNBServer::getStatus(int member)
{
    std::lock_guard<std::mutex> lock(m_send_mutex);
    return m_send_list[member].m_status;
}

int64_t clNBServer::getFrameCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frame_count;
}

int64_t clNBServer::getStrangerCount()
{
    std::lock_guard<std::mutex> lock(m_recv_mutex);
    // The receive lock is taken because receive_ writes the stranger log under it.
    return m_stranger_log.count();
}

void clNBServer::stop()
{
    {
        // The flags are set under m_mutex, but the join happens outside it, since the link thread
        // needs m_mutex to see m_stop.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed) {
            return;
        }
        m_stop = true;
        m_closed = true;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Members still SS_OK are dropped so the owner hears of each loss; after that every socket is
    // closed and every status reset.
    std::lock_guard<std::mutex> recv_lock(m_recv_mutex);
    std::lock_guard<std::mutex> send_lock(m_send_mutex);
    for (int m = 0; m < MEMBER; ++m) {
        if (m_send_list[m].m_status == SS_OK) {
            dropMember_(m);
        }
    }
    for (int m = 0; m < MEMBER; ++m) {
        m_send_list[m].m_status = SS_CONNECT_REQUEST;
        m_send_list[m].m_socket.close();
        m_recv_list[m].m_used = false;
        m_recv_list[m].m_bound = false;
        m_recv_list[m].m_socket.close();
    }
}
