#pragma once

#include <cstdint>

// The match-room table: 4 rooms x 4 members, one cell per pair with bit 0
// entered and bit 1 ready.
class clNBMatchRoom {
public:
    static constexpr int ROOM = 4;
    static constexpr int MEMBER = 4;
    static constexpr uint8_t ENTERED = 1;
    static constexpr uint8_t READY = 2;

    // The lowest room whose cell for member is entered, else -1.
    int searchRoom(int member) const;
    // Entered members of a room.
    int getMember(int room) const;
    // Some entered member of the room is not ready.
    bool isWaiting(int room) const;
    bool isMatching(int room) const { return !isWaiting(room); }
    uint8_t getCell(int room, int member) const { return m_cell[room][member]; }

    // Cell (r, m) at bits 8r+2m and 8r+2m+1.
    uint32_t getBits() const;
    void setBits(uint32_t bits);

    void requestIn(int member);
    void requestMatch(int member);
    void requestCancel(int member);
    void requestFinish(int member);
    // Clears the member's cell in its room.
    void leave(int member) { requestFinish(member); }

private:
    int lowestEmptyRoom_() const;

    uint8_t m_cell[ROOM][MEMBER] = {};
};
