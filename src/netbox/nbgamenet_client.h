#pragma once

#include <mutex>

// What the link hands received packets to: the client receiver, or a test's
// recorder. Both calls come from the link thread.
class clNBPacketSink {
public:
    virtual ~clNBPacketSink() {}
    // One complete packet of size bytes (header included) from member.
    virtual void receive(int member, const char* data, int size) = 0;
    // Takes (and clears) a pending application-info request by member.
    virtual bool takeAppInfoRequest(int member) = 0;
};

// One linked cabinet as the link sees it: its connection flags and the
// reassembly buffer that cuts its byte stream into packets.
//
// Threads: the link thread feeds it and sets the connection flags, the main
// thread reads them and the entry flag; every field but the id and the sink
// (fixed at construction) is read and written under m_mutex.
class clNBGameNetClient {
public:
    static constexpr int BUFFER_SIZE = 10240;

    clNBGameNetClient(int id, clNBPacketSink* receiver) : m_id(id), m_client_receiver(receiver) {}

    bool isConnect();
    bool isEntryEnable();
    void setEntryEnable(bool flag);
    int getGroupId();
    void connect();
    void inconnect();
    void disconnect();

    // Appends received bytes and hands every whole packet on (link thread).
    void feed(const char* data, int size);

private:
    void cut_();

    const int m_id;
    std::mutex m_mutex;
    clNBPacketSink* m_client_receiver;
    bool m_connect = false;
    bool m_in_connect = false;
    bool m_entry_enable = false;
    int m_group_id = -1;
    char m_buffer[BUFFER_SIZE];
    int m_index = 0;
};
