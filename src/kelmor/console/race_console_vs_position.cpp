/*
 * Builds one versus plate per match member and, each frame, moves the plate to its rank's row and
 * steps its animations. The constructor makes four anim objects per plate: base, car, goal and
 * position. It attaches the other three to the base through replace, so moving the base moves the
 * whole plate. update reads each player's car work and passes the rank to setDispPosition and the
 * boost, crash and goal flags to setDispCarInfo and setDispGoal. stepRows_ then chains any
 * finished play-once row before the objects update. Each object's state is an index into its
 * sAnimeTable_ row table, played through play_.
 */
#include "kelmor/console/race_console_vs_position.h"

#include <cmath>

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_object.h"
#include "kelmor/console/console_util.h"
#include "kelmor/race/game_io.h"
#include "netbox/network.h"

// Base rows indexed by _nStateBase, each a first frame, an end frame and a play mode. ANM_FEND
// rows play once and ANM_FLOOP rows loop, and stepRows_ chains to the next row when a play-once
// row ends.
const clRaceConsoleVSPosition::sRow clRaceConsoleVSPosition::sAnimeTable_Base[10] = {
    {1, 60, ANM_FEND},    {61, 70, ANM_FLOOP},  {71, 84, ANM_FEND},   {85, 102, ANM_FEND},  {103, 112, ANM_FEND},
    {121, 134, ANM_FEND}, {141, 152, ANM_FEND}, {153, 162, ANM_FEND}, {171, 206, ANM_FEND}, {207, 210, ANM_FLOOP}};
// Position rows: 0 and 1 loop for local and remote plates, and 2 and 3 play once during a rank
// change for the same two.
const clRaceConsoleVSPosition::sRow clRaceConsoleVSPosition::sAnimeTable_Pos[4] = {
    {1, 4, ANM_FLOOP}, {5, 10, ANM_FLOOP}, {11, 16, ANM_FEND}, {21, 26, ANM_FEND}};
// Car rows: 0 is the idle loop, 1 then loop 2 are boost, 3 leaves boost, 4 then loop 5 are crash,
// and 6 leaves crash.
const clRaceConsoleVSPosition::sRow clRaceConsoleVSPosition::sAnimeTable_Car[7] = {
    {1, 4, ANM_FLOOP},  {5, 14, ANM_FEND},  {15, 24, ANM_FLOOP}, {41, 48, ANM_FEND},
    {55, 64, ANM_FEND}, {65, 74, ANM_FLOOP}, {95, 102, ANM_FEND}};
const int clRaceConsoleVSPosition::image_id_change_rank_number[4] = {1555, 779, 467, 649};
const int clRaceConsoleVSPosition::image_id_change_player_number[4] = {1327, 1177, 259, 847};
const int clRaceConsoleVSPosition::image_id_change_car[6] = {918, 2193, 1841, 1991, 900, 1352};

namespace {

const int ANIME_BASE = 174;
const int ANIME_CAR = 121;
const int ANIME_GOAL = 113;
const int ANIME_POS = 62;

int rankImage(int hrank)
{
    // Clamps the rank into 0..3 so the four-entry lookup stays in bounds.
    return clRaceConsoleVSPosition::image_id_change_rank_number[hrank < 0 ? 0 : (hrank > 3 ? 3 : hrank)];
}

}  // namespace

clRaceConsoleVSPosition::clRaceConsoleVSPosition(clSpriteManager* hsprite_manager)
{
    clGameIo* io = ConsoleGameIo();
    // Without a game io, player 0's plate is treated as the local one.
    const int local = io != nullptr ? int(io->m_active_machine_id) : 0;
    for (int i = 0; i < 4; ++i) {
        // Only live match entries get a plate, packed from slot 0, so a slot index need not equal
        // the player id; _nPlayNum counts the plates made.
        if (!clNetwork::isLive() || !clNetwork::getInstance().isEntryMatchMember(i)) {
            continue;
        }
        sVSPositionAnime& p = _aAnimObj[_nPlayNum++];
        p._pBase = new clConsoleAnimObj(hsprite_manager, ANIME_BASE, ANM_FEND);
        p._pCar = new clConsoleAnimObj(hsprite_manager, ANIME_CAR, ANM_FEND);
        p._pGoal = new clConsoleAnimObj(hsprite_manager, ANIME_GOAL, ANM_FEND);
        p._pPos = new clConsoleAnimObj(hsprite_manager, ANIME_POS, ANM_FEND);
        // Parked off screen until the first setDispPosition call places it.
        p._pBase->setPosition(-128.0f, -128.0f);
        p._pCar->setOffsetPos(50.0f, 32.0f);
        p._pPos->setOffsetPos(48.0f, 36.0f);
        p._nPlayerID = nsKelmorGameDef::emPlayerId(i);
        p._bLocalPlayer = i == local;
        // Remote plates are drawn smaller, and the car offset is scaled with them (50 x 0.85 =
        // 42.5, 32 x 0.75 = 24).
        if (!p._bLocalPlayer) {
            p._pBase->replace(2681, 1);
            for (clConsoleAnimObj* a : {p._pBase, p._pCar, p._pGoal, p._pPos}) {
                a->setScale(0.85f, 0.75f);
            }
            p._pCar->setOffsetPos(42.5f, 24.0f);
            p._pPos->setOffsetPos(40.8f, 28.5f);
        }
        p._pBase->replace(259, image_id_change_player_number[i]);
        // Binding the position, car and goal animations into the base's image slots makes them
        // ride along when only the base is moved.
        p._pBase->replace(1555, &p._pPos->anime());
        p._pBase->replace(1841, &p._pCar->anime());
        p._pBase->replace(1151, &p._pGoal->anime());
        p._pCar->replace(1841, image_id_change_car[ConsoleCarIndex(i)]);
        p._fDispX = p._fStartX = p._fGoalX = PLATE_X;
        p._fDispY = p._fStartY = p._fGoalY = PLATE_Y;
        // A rank of -1 means no rank yet, so the first setDispPosition sets the rank image without
        // sliding; a frame of -1 means no slide is running.
        p._nNowRank = -1;
        p._nFrame = -1;
        p._bChangeRankUp = false;
        p._nStateBase = 0;
        play_(*p._pBase, sAnimeTable_Base[0]);
        p._nStatePos = p._bLocalPlayer ? 0 : 1;
        play_(*p._pPos, sAnimeTable_Pos[p._nStatePos]);
        p._nStateCar = 0;
        play_(*p._pCar, sAnimeTable_Car[0]);
        // The goal stays at -1 until setDispGoal sees the car finish; update and draw skip it
        // until then.
        p._nStateGoal = -1;
    }
}

clRaceConsoleVSPosition::~clRaceConsoleVSPosition()
{
    // All four slots are walked; unused ones still hold nullptr, which delete ignores.
    for (sVSPositionAnime& p : _aAnimObj) {
        delete p._pBase;
        delete p._pCar;
        delete p._pGoal;
        delete p._pPos;
    }
}

void clRaceConsoleVSPosition::play_(clConsoleAnimObj& hobj, const sRow& hrow)
{
    hobj.setAnimeParam(hrow.first, hrow.end, ANM(hrow.mode));
}

// Sets the plate's goal row from hrank and, on a rank change, starts an 11-frame slide with the
// rank-change rows. Rows at or below the local car's rank sit 20 px lower. With local rank 2, rank
// 1 goes to 224, rank 2 to 304 and rank 3 to 364.
void clRaceConsoleVSPosition::setDispPosition(sVSPositionAnime* p, nsKelmorGameDef::emPlayerId hid, int hrank)
{
    const clGameRule::clCarWork* own = nullptr;
    if (clGameIo* io = ConsoleGameIo()) {
        own = ConsoleCarWork(io->m_active_machine_id);
    }
    (void)hid;
    // a is the local car's own rank; it is 0 when unknown, and then every rank uses r x 60 +
    // PLATE_Y.
    const int a = own != nullptr ? own->m_players_rank : 0;
    const int r = hrank;
    p->_fGoalX = PLATE_X;
    if (r == 0) {
        p->_fGoalY = PLATE_Y;
    } else if (a != 0 && r >= a) {
        p->_fGoalY = float(r - 1) * 60.0f + 244.0f;
    } else {
        p->_fGoalY = float(r) * 60.0f + PLATE_Y;
    }
    if (p->_nNowRank == -1) {
        p->_pPos->replace(1555, rankImage(r));
        p->_nNowRank = r;
    } else if (r != p->_nNowRank) {
        p->_fStartX = p->_fDispX;
        p->_fStartY = p->_fDispY;
        p->_nFrame = 10;
        p->_nStatePos = p->_bLocalPlayer ? 2 : 3;
        play_(*p->_pPos, sAnimeTable_Pos[p->_nStatePos]);
        // While the rank-change row plays, slot 1555 shows the old rank and slot 779 the new one;
        // stepRows_ moves the new rank into 1555 once the row ends.
        p->_pPos->replace(1555, rankImage(p->_nNowRank));
        p->_pPos->replace(779, rankImage(r));
        // A lower index is a better position, so a falling r means moving up. This picks base row
        // 2 or 5 and the direction of the arc below.
        p->_bChangeRankUp = r < p->_nNowRank;
        p->_nStateBase = p->_bChangeRankUp ? 2 : 5;
        play_(*p->_pBase, sAnimeTable_Base[p->_nStateBase]);
        p->_nNowRank = r;
    }
    if (p->_nFrame >= 0) {
        // d runs 0, 0.1, ... 1 as _nFrame counts from 10 down to 0, so the first step sits at the
        // start and the last at the goal. e = sin(pi d) peaks at 1 when d = 0.5, so at mid-slide a
        // rising plate is 64 px lower on both axes and a falling one is 32 px higher.
        const float d = 1.0f - 0.1f * float(p->_nFrame);
        const float e = std::sin(d * 3.14159265f);
        p->_fDispX = p->_fStartX + d * (p->_fGoalX - p->_fStartX);
        p->_fDispY = p->_fStartY + d * (p->_fGoalY - p->_fStartY);
        if (p->_bChangeRankUp) {
            p->_fDispX -= 64.0f * e;
            p->_fDispY -= 64.0f * e;
        } else {
            p->_fDispX += 32.0f * e;
            p->_fDispY += 32.0f * e;
        }
        --p->_nFrame;
    } else {
        // With no slide running, the plate follows its goal directly.
        p->_fDispX = p->_fGoalX;
        p->_fDispY = p->_fGoalY;
    }
    p->_pBase->setPosition(p->_fDispX, p->_fDispY);
}

void clRaceConsoleVSPosition::setDispCarInfo(sVSPositionAnime* p)
{
    // A missing car work reads as no boost and no crash, so a plate in a boost or crash loop plays
    // its leaving row.
    const clGameRule::clCarWork* w = ConsoleCarWork(p->_nPlayerID);
    const bool boost = w != nullptr && w->m_boost_now;
    const bool crash = w != nullptr && w->m_crash;
    int next = -1;
    switch (p->_nStateCar) {
    case 0:
        // Crash wins over boost when both are set. States 3 and 6 are play-once rows that take no
        // new input until stepRows_ returns them to 0.
        next = crash ? 4 : (boost ? 1 : -1);
        break;
    case 1:
    case 2:
        next = boost ? -1 : 3;
        break;
    case 4:
    case 5:
        next = crash ? -1 : 6;
        break;
    default:
        break;
    }
    if (next >= 0) {
        p->_nStateCar = next;
        play_(*p->_pCar, sAnimeTable_Car[next]);
    }
}

void clRaceConsoleVSPosition::setDispGoal(sVSPositionAnime* p)
{
    const clGameRule::clCarWork* w = ConsoleCarWork(p->_nPlayerID);
    // Starts once: _nStateGoal leaves -1 here and nothing in this class sets it back.
    if (p->_nStateGoal == -1 && w != nullptr && w->m_race_status == nsKelmorGameDef::RACE_STATUS_GOAL) {
        p->_nStateGoal = 0;
        p->_pGoal->setAnimeParam(1, 36, ANM_FEND);
    }
}

// Runs before the objects' own update, so isBound reports a row that ended on the previous frame.
void clRaceConsoleVSPosition::stepRows_(sVSPositionAnime& p)
{
    if (p._pBase->isBound()) {
        // Next base row after each row ends. 0 goes to loop 1; the rise 2, 3, 4 and the fall 5, 6,
        // 7 each end back in 1; 8 leads to loop 9; -1 leaves looping rows as they are.
        static const int next[10] = {1, -1, 3, 4, 1, 6, 7, 1, 9, -1};
        if (next[p._nStateBase] >= 0) {
            p._nStateBase = next[p._nStateBase];
            play_(*p._pBase, sAnimeTable_Base[p._nStateBase]);
        }
    }
    // A finished rank-change row 2 or 3 drops back to its loop row 0 or 1.
    if (p._pPos->isBound() && (p._nStatePos == 2 || p._nStatePos == 3)) {
        p._nStatePos -= 2;
        play_(*p._pPos, sAnimeTable_Pos[p._nStatePos]);
        p._pPos->replace(1555, rankImage(p._nNowRank));
    }
    if (p._pCar->isBound()) {
        // Boost row 1 settles in loop 2 and crash row 4 in loop 5, while the leaving rows 3 and 6
        // return to idle 0.
        static const int next[7] = {-1, 2, -1, 0, 5, -1, 0};
        if (next[p._nStateCar] >= 0) {
            p._nStateCar = next[p._nStateCar];
            play_(*p._pCar, sAnimeTable_Car[p._nStateCar]);
        }
    }
    // The goal's entry, frames 1..36, hands over to a loop on 37..46.
    if (p._nStateGoal == 0 && p._pGoal->isBound()) {
        p._nStateGoal = 1;
        p._pGoal->setAnimeParam(37, 46, ANM_FLOOP);
    }
}

void clRaceConsoleVSPosition::update()
{
    for (int i = 0; i < _nPlayNum; ++i) {
        sVSPositionAnime& p = _aAnimObj[i];
        const clGameRule::clCarWork* w = ConsoleCarWork(p._nPlayerID);
        const int r = w != nullptr ? w->m_players_rank : 0;
        if (r >= 0 && r <= 3) {
            setDispPosition(&p, p._nPlayerID, r);
        } else {
            // A rank from a damaged link leaves the plate where it stands.
            ConsoleReportOnce("vs rank", "a player rank outside 0..3 changes no plate", r);
        }
        setDispCarInfo(&p);
        setDispGoal(&p);
        stepRows_(p);
        p._pBase->update();
        p._pCar->update();
        if (p._nStateGoal != -1) {
            p._pGoal->update();
        }
        p._pPos->update();
    }
}

void clRaceConsoleVSPosition::draw()
{
    for (int i = 0; i < _nPlayNum; ++i) {
        sVSPositionAnime& p = _aAnimObj[i];
        // Each plate draws base, car, goal and position in that order before the next plate.
        p._pBase->draw(1.0f);
        p._pCar->draw(1.0f);
        if (p._nStateGoal != -1) {
            p._pGoal->draw(1.0f);
        }
        p._pPos->draw(1.0f);
    }
}
