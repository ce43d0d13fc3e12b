/*
 * Keeps one linked member's connection state and rebuilds that member's packets from its received
 * byte stream. The link thread calls connect, inconnect and disconnect, and it feeds bytes. feed
 * copies the bytes into a fixed buffer, and cut_ slices off each whole packet: it keeps group-id
 * packets, drops disconnect packets and hands the rest to the sink. Every method takes the
 * client's mutex, so the main thread's reads see a consistent state.
 */
#include "netbox/nbgamenet_client.h"

#include <cstdio>
#include <cstring>

#include "netbox/nbgp_packet.h"

bool clNBGameNetClient::isConnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A member counts as linked only after both connect and inconnect; either one alone reads
    // false.
    return m_connect && m_in_connect;
}

bool clNBGameNetClient::isEntryEnable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entry_enable;
}

void clNBGameNetClient::setEntryEnable(bool flag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entry_enable = flag;
}

int clNBGameNetClient::getGroupId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_group_id;
}

void clNBGameNetClient::connect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connect = true;
    m_group_id = -1;
}

void clNBGameNetClient::inconnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_in_connect = true;
    m_group_id = -1;
}

void clNBGameNetClient::disconnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_group_id = -1;
    m_connect = false;
    m_in_connect = false;
    m_entry_enable = false;
    // Clearing m_index drops any half-received packet, so a reconnect starts on a packet boundary.
    m_index = 0;
}

void clNBGameNetClient::feed(const char* data, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    while (size > 0) {
        // Copies at most the free room and then cuts; e.g. 12000 bytes into an empty buffer go in
        // as 10240, and the rest follows once cut_ has freed room.
        const int piece = size < BUFFER_SIZE - m_index ? size : BUFFER_SIZE - m_index;
        std::memcpy(m_buffer + m_index, data, static_cast<size_t>(piece));
        m_index += piece;
        data += piece;
        size -= piece;
        cut_();
        if (m_index < 0) {
            // The stream lost its packet boundaries: drop what is left of it.
            m_index = 0;
            return;
        }
    }
}

void clNBGameNetClient::cut_()
{
    int at = 0;
    while (m_index - at >= nsNBGP::HEADER_SIZE) {
        const char* p = m_buffer + at;
        const int length = clNBGPHeader::peekLength(p);
        // Every accepted length is at most BUFFER_SIZE, so a full buffer always holds a whole
        // packet and each pass of feed frees room; a length below 4 could never advance at, so it
        // is refused.
        if (length < nsNBGP::HEADER_SIZE || length > BUFFER_SIZE) {
            std::fprintf(stderr, "link: member %d sent a packet length of %d; its stream is dropped\n", m_id, length);
            m_index = -1;
            return;
        }
        if (m_index - at < length) {
            break;
        }
        const int id = clNBGPHeader::peekId(p);
        if (id == NBGP_ID_GROUP_ID) {
            clNBGPGroupId group;
            group.set(-1);
            if (group.realize(p, length) > 0) {
                m_group_id = group.get();
            }
        } else if (id != NBGP_ID_DISCONNECT && m_client_receiver != nullptr) {
            // The sink runs with this client's mutex held, so it must not call this client's
            // locking methods.
            m_client_receiver->receive(m_id, p, length);
        }
        at += length;
    }
    // Slides the unread tail to the front; e.g. m_index 30 with two 10-byte packets cut leaves 10
    // bytes at offset 0.
    std::memmove(m_buffer, m_buffer + at, static_cast<size_t>(m_index - at));
    m_index -= at;
}
