/*
 * Declares the versus loss-time display: a banner animation and up to InstanceMax (four) goal
 * plates, each a clConsoleAnimObj that moves through the emAnimID states ERASE, START, LOOP and
 * END. The two stAnimData tables hold one row per state below ANIM_TERM, and each row gives an ANM
 * mode and a frame range. play_ applies a single row to an object. step_ takes an object, its
 * state by reference and a whole table. All mutable state lives in the stPimpl behind m_pimpl, and
 * the test accessors read it directly.
 */
#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "base/game_def-kelmor.h"

class clSpriteManager;

// Versus loss time: once the first car is home a banner plays, and every
// car that reaches the goal gets a plate with its cabinet's name, up to four
// at a time.
class clRaceConsoleLossTime {
public:
    enum emAnimID { ANIM_ERASE = 0, ANIM_START = 1, ANIM_LOOP = 2, ANIM_END = 3, ANIM_TERM = 4 };
    struct stAnimData {
        ANM anm;
        int start;
        int end;
    };
    static constexpr int GoalAnimeID = 94;
    static constexpr int LossTimeAnimeID = 64;
    static constexpr int InstanceMax = 4;
    static constexpr float OffsetY = 80.0f;
    // Indexed by emAnimID. ANIM_TERM is the row count, so it has no row of its own.
    static const stAnimData GoalAnimData[ANIM_TERM];
    static const stAnimData LossTimeAnimData[ANIM_TERM];
    static const int BaseReplaceID[2];
    static const int ReplaceID[4][2];

    explicit clRaceConsoleLossTime(clSpriteManager* hsprite_manager);
    ~clRaceConsoleLossTime();
    clRaceConsoleLossTime(const clRaceConsoleLossTime&) = delete;
    clRaceConsoleLossTime& operator=(const clRaceConsoleLossTime&) = delete;

    void startLossTime(bool his_winner, nsKelmorGameDef::emPlayerId hid);
    void addGoalPlayer(nsKelmorGameDef::emPlayerId hid);
    void update();
    void draw();

    // Read by tests.
    emAnimID goalState(int hplate) const { return m_pimpl->m_goal_state[hplate]; }
    emAnimID timeState() const { return m_pimpl->m_time_state; }
    // hplate must be below InstanceMax. These accessors dereference m_pimpl and the stored pointer
    // without checking either.
    const clConsoleAnimObj& goalAnime(int hplate) const { return *m_pimpl->m_goal_anm[hplate]; }
    const clConsoleAnimObj& timeAnime() const { return *m_pimpl->m_time_anm; }

private:
    struct stPimpl {
        std::unique_ptr<clConsoleAnimObj> m_goal_anm[InstanceMax];
        std::unique_ptr<clConsoleAnimObj> m_time_anm;
        emAnimID m_goal_state[InstanceMax];
        emAnimID m_time_state = ANIM_ERASE;
        bool m_is_winner = false;
    };
    void addPlate_(nsKelmorGameDef::emPlayerId hid);
    static void play_(clConsoleAnimObj& hobj, int hanime, const stAnimData& hrow);
    static void step_(clConsoleAnimObj& hobj, emAnimID& hstate, int hanime, const stAnimData* hrows);

    std::unique_ptr<stPimpl> m_pimpl;
};
