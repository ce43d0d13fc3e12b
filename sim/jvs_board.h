#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/baseboard/baseboard_standin.h"

// The cabinet's JVS I/O board(s) on the far side of the baseboard: answers
// escaped JVS request frames with escaped acknowledge frames. Tests and the
// development keyboard drive the inputs; lamps and coin counters come out.
// Every call is safe from any thread (one lock for all boards).
class JvsBoard {
public:
    explicit JvsBoard(std::string id = "KELMOR SIM I/O BD;Ver1.00;JPN");

    // Inputs.
    void setSystem(uint8_t bits);
    void setSwitch(int player, int index, uint8_t bits);
    // Changes only the bits in mask: the pad and the seat share switch bytes.
    void setSwitchBits(int player, int index, uint8_t mask, uint8_t bits);
    void setAnalog(int channel, uint16_t value);
    void insertCoin(int slot, int count = 1);
    void setCoinCondition(int slot, int condition);
    // When set, the board stops answering (as if unplugged after addressing).
    void setSilent(bool silent);
    // When set, acknowledges carry a broken checksum.
    void setGarbled(bool garbled);
    // What the feature check reports: switches per player and analog channels.
    void setFeatures(int buttons, int channels);

    // Outputs.
    uint8_t output(int index) const;
    int coinCounter(int slot) const;
    uint8_t address() const { return m_address; }

private:
    friend class JvsBus;
    // The answer to one checked request addressed to this board: status and
    // reports. Reset and set-address are the bus's.
    std::vector<uint8_t> answer(const uint8_t* commands, int length);

    std::string m_id;
    uint8_t m_address = 0;
    uint8_t m_system = 0;
    uint8_t m_switch[2][2] = {};
    uint16_t m_analog[8] = {};
    int m_coin[2] = {};
    int m_coin_condition[2] = {};
    uint8_t m_output[2] = {};
    bool m_silent = false;
    bool m_garbled = false;
    uint8_t m_buttons = 13;
    uint8_t m_channels = 8;
};

class JvsBus : public clBbJvsBus {
public:
    // Boards in chain order: index 0 sits next to the baseboard.
    explicit JvsBus(int boards = 1);

    int boardCount() const { return static_cast<int>(m_boards.size()); }
    JvsBoard& board(int i) { return m_boards[i]; }

    // One escaped request frame in, the escaped acknowledge out (empty when
    // no board answers).
    std::vector<uint8_t> exchange(const uint8_t* frame, int length);
    // The sense line: 1 every board addressed, 2 no board, 3 not all yet.
    int sense() override;
    // The baseboard's side: -1 when no board answers.
    int exchange(const uint8_t* request, int length, uint8_t* reply, int capacity) override;
    // In a development run the first board follows the keyboard pad.
    void setPadFeed(bool on) { m_pad_feed = on; }

private:
    std::vector<uint8_t> handle(const uint8_t* packet, int length);
    std::vector<JvsBoard> m_boards;
    bool m_pad_feed = false;
};

// Frames an unescaped acknowledge body (status and reports) from address 0.
std::vector<uint8_t> jvsFrame(uint8_t address, const std::vector<uint8_t>& data);
// Escapes a whole unescaped frame for the wire.
std::vector<uint8_t> jvsEscape(const std::vector<uint8_t>& frame);
