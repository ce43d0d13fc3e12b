#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>

// A UDP relay between linked cabinets on one machine, standing in for the
// cabinets' Ethernet so that tests can lose, cut and split it (this kernel has
// no netem). Cabinet v lives on 127.<second>.<base+v>.0/24: its own address is host
// v+1 and hosts m+1 (m != v) are the relay's faces for the other cabinets. A
// datagram v sends to its face for m leaves m's face for v towards m, so each
// cabinet sees the others at the addresses its list names.
class clLinkRelay {
public:
    static constexpr int CABINET = 4;

    clLinkRelay(int second, int base, uint32_t seed, int port = 10001);
    ~clLinkRelay();

    // The address list of cabinet v.
    static std::array<std::string, CABINET> listFor(int second, int base, int v);

    // Binds the faces and starts forwarding; false when a face cannot be bound.
    bool start();
    void stop();

    // Drops this share (0 to 1) of the datagrams each way, drawn from the seed
    // on a stream of each direction's own, so what one direction loses does not
    // hang on how the others' traffic interleaves. No direction loses more than
    // max_run datagrams in a row: between two quiet cabinets only keep-alives
    // flow, and three of them lost in a row are two seconds of silence, which
    // the link rightly takes for a lost cabinet.
    void setLoss(double share, int max_run = 2);
    // Bursts, as a switch that stalls: each datagram starts, with this chance
    // (drawn on its direction's stream), a stall of that direction for 1 to
    // max_ms milliseconds in which everything is lost. Stalls stay well under
    // the link's two-second time-out so that a link that copes loses nobody.
    void setBurstLoss(double chance, int max_ms);
    // A cut cabinet neither sends nor hears anything.
    void cut(int cabinet, bool cut);
    // Cabinets whose bit is set hear only each other, and likewise the rest.
    void split(unsigned group_mask);
    void heal() { split(0); }

    uint64_t getForwarded() const { return m_forwarded.load(); }
    uint64_t getDropped() const { return m_dropped.load(); }
    // The most datagrams one direction lost in a row.
    int getLongestLoss();

private:
    void run_();
    bool passes_(int from, int to);
    bool stalled_(int from, int to);
    bool lost_(int from, int to);

    int m_second;
    int m_base;
    int m_port;
    int m_face[CABINET][CABINET];  // [viewer][member], -1 where viewer == member
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::mt19937 m_random[CABINET][CABINET];  // [from][to]
    int m_run[CABINET][CABINET] = {};          // datagrams lost in a row
    double m_loss = 0.0;
    int m_max_run = 2;
    double m_burst_chance = 0.0;
    int m_burst_max_ms = 0;
    int64_t m_burst_until_us[CABINET][CABINET] = {};
    int m_streak[CABINET][CABINET] = {};  // lost in a row, by either kind
    int m_longest = 0;
    bool m_cut[CABINET] = {};
    unsigned m_split = 0;
    std::atomic<uint64_t> m_forwarded{0};
    std::atomic<uint64_t> m_dropped{0};
};
