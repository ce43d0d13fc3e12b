/*
 * Shows the loss-time clock and the name plates of players who reached the goal. Each animation
 * steps by state through its table's rows of {mode, first, end}: start, loop, end, then erase,
 * moving on when its animation reaches its bound. Plates are added only in a race that is not the
 * winner's: startLossTime() records which it is, and addGoalPlayer() does nothing for a winner.
 * The name images of all four plate pairs are held from construction to destruction.
 */
#include "kelmor/console/race_console_loss_time.h"

#include "kelmor/console/console_link_values.h"

// One row per state; the erase row holds frames 0 to 0 in erase mode.
const clRaceConsoleLossTime::stAnimData clRaceConsoleLossTime::GoalAnimData[ANIM_TERM] = {
    {ANM_ERASE, 0, 0}, {ANM_FEND, 1, 40}, {ANM_FLOOP, 41, 100}, {ANM_FEND, 101, 140}};
const clRaceConsoleLossTime::stAnimData clRaceConsoleLossTime::LossTimeAnimData[ANIM_TERM] = {
    {ANM_ERASE, 0, 0}, {ANM_FEND, 1, 100}, {ANM_FLOOP, 101, 130}, {ANM_FEND, 161, 200}};
const int clRaceConsoleLossTime::BaseReplaceID[2] = {709, 711};
// One row per player id from 0 to 3, placed over BaseReplaceID's two images. Row 0 equals the
// base, so player 0 keeps the plate's own images.
const int clRaceConsoleLossTime::ReplaceID[4][2] = {{709, 711}, {1175, 1178}, {1129, 1126}, {374, 2416}};

clRaceConsoleLossTime::clRaceConsoleLossTime(clSpriteManager* hsprite_manager) : m_pimpl(new stPimpl())
{
    m_pimpl->m_time_anm.reset(new clConsoleAnimObj(hsprite_manager, LossTimeAnimeID, ANM_ERASE));
    for (int i = 0; i < InstanceMax; ++i) {
        m_pimpl->m_goal_anm[i].reset(new clConsoleAnimObj(hsprite_manager, GoalAnimeID, ANM_ERASE));
        m_pimpl->m_goal_anm[i]->setPosition(0.0f, OffsetY * float(i));
        m_pimpl->m_goal_state[i] = ANIM_ERASE;
    }
    for (const auto& pair : ReplaceID) {
        ConsoleImageLoad(pair[0]);
        ConsoleImageLoad(pair[1]);
    }
}

clRaceConsoleLossTime::~clRaceConsoleLossTime()
{
    // The name plates' references go with the part, not at the flow's
    // release of every sprite.
    for (const auto& pair : ReplaceID) {
        ConsoleImageFree(pair[0]);
        ConsoleImageFree(pair[1]);
    }
}

void clRaceConsoleLossTime::play_(clConsoleAnimObj& hobj, int hanime, const stAnimData& hrow)
{
    hobj.setAnim(hanime, hrow.start, hrow.end, hrow.anm);
}

void clRaceConsoleLossTime::addPlate_(nsKelmorGameDef::emPlayerId hid)
{
    // Ids outside 0 to 3 have no row in ReplaceID.
    if (hid < 0 || hid > 3) {
        ConsoleReportOnce("goal cabinet", "a goal cabinet outside 0..3 gets no plate", hid);
        return;
    }
    // The first erased plate is taken; with all InstanceMax plates busy the player gets none.
    for (int i = 0; i < InstanceMax; ++i) {
        if (m_pimpl->m_goal_state[i] != ANIM_ERASE) {
            continue;
        }
        clConsoleAnimObj& plate = *m_pimpl->m_goal_anm[i];
        m_pimpl->m_goal_state[i] = ANIM_START;
        play_(plate, GoalAnimeID, GoalAnimData[ANIM_START]);
        plate.replace(BaseReplaceID[0], ReplaceID[hid][0]);
        plate.replace(BaseReplaceID[1], ReplaceID[hid][1]);
        return;
    }
}

void clRaceConsoleLossTime::startLossTime(bool his_winner, nsKelmorGameDef::emPlayerId hid)
{
    m_pimpl->m_is_winner = his_winner;
    if (!his_winner) {
        addPlate_(hid);
    }
    m_pimpl->m_time_state = ANIM_START;
    play_(*m_pimpl->m_time_anm, LossTimeAnimeID, LossTimeAnimData[ANIM_START]);
}

void clRaceConsoleLossTime::addGoalPlayer(nsKelmorGameDef::emPlayerId hid)
{
    if (!m_pimpl->m_is_winner) {
        addPlate_(hid);
    }
}

void clRaceConsoleLossTime::step_(clConsoleAnimObj& hobj, emAnimID& hstate, int hanime, const stAnimData* hrows)
{
    if (hstate != ANIM_ERASE && hobj.isBound()) {
        // Example: a plate in START that reaches frame 40 moves to the loop row, frames 41 to 100.
        // From END it returns to the erase row.
        hstate = hstate == ANIM_END ? ANIM_ERASE : emAnimID(hstate + 1);
        play_(hobj, hanime, hrows[hstate]);
    }
    // Every animation is updated each frame, erased ones included.
    hobj.update();
}

void clRaceConsoleLossTime::update()
{
    for (int i = 0; i < InstanceMax; ++i) {
        step_(*m_pimpl->m_goal_anm[i], m_pimpl->m_goal_state[i], GoalAnimeID, GoalAnimData);
    }
    step_(*m_pimpl->m_time_anm, m_pimpl->m_time_state, LossTimeAnimeID, LossTimeAnimData);
}

void clRaceConsoleLossTime::draw()
{
    for (const auto& plate : m_pimpl->m_goal_anm) {
        plate->draw(1.0f);
    }
    m_pimpl->m_time_anm->draw(1.0f);
}
