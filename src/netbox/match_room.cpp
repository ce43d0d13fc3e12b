/*
 * Tracks which member sits in which room and whether it is ready, as two-bit cells, and moves a
 * member between rooms when it joins, readies, cancels or finishes. The queries scan the grid,
 * each request changes only the asking member's cells, and getBits/setBits pack the grid into one
 * 32-bit word and back.
 */
#include "netbox/match_room.h"

namespace {
bool valid(int member) { return member >= 0 && member < clNBMatchRoom::MEMBER; }
}  // namespace

int clNBMatchRoom::searchRoom(int member) const
{
    if (!valid(member)) {
        return -1;
    }
    for (int r = 0; r < ROOM; ++r) {
        if (m_cell[r][member] & ENTERED) {
            return r;
        }
    }
    return -1;
}

int clNBMatchRoom::getMember(int room) const
{
    int n = 0;
    if (room >= 0 && room < ROOM) {
        for (int m = 0; m < MEMBER; ++m) {
            n += (m_cell[room][m] & ENTERED) != 0;
        }
    }
    return n;
}

bool clNBMatchRoom::isWaiting(int room) const
{
    // An out-of-range or empty room reports not waiting, so isMatching calls it matching.
    if (room < 0 || room >= ROOM) {
        return false;
    }
    for (int m = 0; m < MEMBER; ++m) {
        if ((m_cell[room][m] & ENTERED) && !(m_cell[room][m] & READY)) {
            return true;
        }
    }
    return false;
}

uint32_t clNBMatchRoom::getBits() const
{
    uint32_t bits = 0;
    for (int r = 0; r < ROOM; ++r) {
        for (int m = 0; m < MEMBER; ++m) {
            // Only the two low bits of each cell are kept; e.g. room 1, member 2 entered and ready
            // (3) lands at bit 8*1+2*2 = 12, giving 0x3000.
            bits |= static_cast<uint32_t>(m_cell[r][m] & 3) << (8 * r + 2 * m);
        }
    }
    return bits;
}

void clNBMatchRoom::setBits(uint32_t bits)
{
    for (int r = 0; r < ROOM; ++r) {
        for (int m = 0; m < MEMBER; ++m) {
            m_cell[r][m] = static_cast<uint8_t>(bits >> (8 * r + 2 * m) & 3);
        }
    }
}

int clNBMatchRoom::lowestEmptyRoom_() const
{
    for (int r = 0; r < ROOM; ++r) {
        if (getMember(r) == 0) {
            return r;
        }
    }
    return -1;
}

void clNBMatchRoom::requestIn(int member)
{
    if (!valid(member) || searchRoom(member) >= 0) {
        return;
    }
    // The lowest waiting room wins; failing that the highest-numbered empty room; with neither,
    // the member stays out.
    int target = -1;
    for (int r = 0; r < ROOM && target < 0; ++r) {
        if (isWaiting(r)) {
            target = r;
        }
    }
    for (int r = ROOM - 1; r >= 0 && target < 0; --r) {
        if (getMember(r) == 0) {
            target = r;
        }
    }
    if (target >= 0) {
        // Assigning rather than OR-ing clears any stale READY bit.
        m_cell[target][member] = ENTERED;
    }
}

void clNBMatchRoom::requestMatch(int member)
{
    const int r = searchRoom(member);
    if (r >= 0) {
        m_cell[r][member] |= READY;
    }
}

void clNBMatchRoom::requestCancel(int member)
{
    if (!valid(member)) {
        return;
    }
    const int r = searchRoom(member);
    int target;
    if (r >= 0) {
        m_cell[r][member] = 0;
        // The member re-enters alone and ready: it stays if it was the last one there, else takes
        // the lowest empty room, else falls back to its old room.
        target = getMember(r) == 0 ? r : lowestEmptyRoom_();
        if (target < 0) {
            target = r;
        }
    } else {
        target = lowestEmptyRoom_();
    }
    if (target >= 0) {
        m_cell[target][member] = ENTERED | READY;
    }
}

void clNBMatchRoom::requestFinish(int member)
{
    const int r = searchRoom(member);
    if (r >= 0) {
        m_cell[r][member] = 0;
    }
}
