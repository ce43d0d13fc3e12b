// Team play in the cabinet's car: the two members' agreement, the driver
// change and the teamwork grade.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/sq_race_conf.h"
#include "kelmor/records/race_grade.h"
#include "kernel/sq_app_conf.h"
#include "kernel/sq_object.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

namespace {

// The apply wait counts down first and the driver swap happens when it reaches zero; the rest wait
// only starts falling after that. With these values a change swaps after 3 units of framePeriod
// and then rests 2 more.
const float CHANGE_APPLY_WAIT = 3.0f;
const float CHANGE_AFTER_WAIT = 2.0f;
const char* const TEAMWORK_TABLE = "data-kelmor/config/teamwork_table.nut";
// Indexed by a letter from 0 to 5. Both branches of calcTeamworkPercentage keep the letter in that
// range before using it.
const char* const LETTERS[6] = {"SS", "S", "A", "B", "C", "D"};
// Indexed by the 0-based rank; a rank outside 0 to 3 writes "?" into the key instead.
const char* const POSITIONS[4] = {"1ST", "2ND", "3RD", "4TH"};

}  // namespace

void clGameRule::setUnisonPlayerInput(float hst0, float hst1, float, float, float, float)
{
    float apart = std::min(1.0f, std::max(0.0f, std::fabs(hst0 - hst1) - 0.03f));
    float agree = 1.0f - apart;
    m_unison_ratio_total += agree * agree * agree;
    ++m_frame_num;
}

float clGameRule::getUnisonRatio(bool) const
{
    // The mean per frame times 100, so the result lies between 0 and 100. With no frames counted
    // it returns 0 instead of dividing by zero.
    return m_frame_num == 0 ? 0.0f : m_unison_ratio_total / static_cast<float>(m_frame_num) * 100.0f;
}

emDriverChangeStatus clGameRule::getDriverChangeState() const
{
    // The checks run in order of priority: a solo or finished race never changes drivers, and a
    // pending swap outranks the rest. Only IDLE lets a hit, a boost ending or the timer start a
    // new change.
    if (m_play_member <= 1 || m_race_status == RACE_STATUS_TIME_OUT || m_race_status == RACE_STATUS_GOAL) {
        return DRIVER_CHANGE_STATUS_NO;
    }
    if (m_driver_change_apply_wait > 0.0f) {
        return DRIVER_CHANGE_STATUS_WAIT;
    }
    if (m_driver_change_after_wait > 0.0f) {
        return DRIVER_CHANGE_STATUS_AFTER_WAIT;
    }
    return DRIVER_CHANGE_STATUS_IDLE;
}

void clGameRule::initDriverChange(emDriverChangeFactor hfactor)
{
    m_bDriverChangeFrame = true;
    m_driver_change_apply_wait = CHANGE_APPLY_WAIT;
    m_driver_change_after_wait = CHANGE_AFTER_WAIT;
    m_driver_change_auto_timer = m_conf->m_game_rule_driver_change_time;
    m_driver_change_factor = hfactor;
}

void clGameRule::cancelDriverChange_()
{
    // Going through initDriverChange restarts the auto timer and sets the rest wait. Zeroing the
    // apply wait afterwards skips the swap, so the state goes straight to AFTER_WAIT.
    initDriverChange(DRIVER_CHANGE_FACTOR_NO);
    m_driver_change_apply_wait = 0.0f;
}

// A car or wall hit of the own car starts a change unless the constant is
// negative; the constant is then the rest after the swap.
void clGameRule::hitChange_(emPlayerId id, float hafter, emDriverChangeFactor hfactor)
{
    if (id == ownId() && !car(id).m_boost_now && hafter >= 0.0f &&
        getDriverChangeState() == DRIVER_CHANGE_STATUS_IDLE) {
        initDriverChange(hfactor);
        m_driver_change_after_wait = hafter;
    }
}

void clGameRule::hitCar(emPlayerId id)
{
    hitChange_(id, m_conf->m_game_rule_driver_change_hit_car, DRIVER_CHANGE_FACTOR_HIT_CAR);
}

void clGameRule::hitWall(emPlayerId id)
{
    hitChange_(id, m_conf->m_game_rule_driver_change_hit_wall, DRIVER_CHANGE_FACTOR_HIT_WALL);
}

void clGameRule::updateDriverChange_()
{
    bool boosting = car(ownId()).m_boost_now;
    // A change starts on the frame a boost ends. The flag from the last frame is compared here
    // before it is overwritten below.
    if (m_befor_boost_now && !boosting && getDriverChangeState() == DRIVER_CHANGE_STATUS_IDLE) {
        initDriverChange(DRIVER_CHANGE_FACTOR_BOOST_USE);
    }
    m_befor_boost_now = boosting;

    // The timer keeps falling even while a change is under way. Once below zero, it fires on the
    // first idle frame without boost, and initDriverChange then reloads it.
    m_driver_change_auto_timer -= framePeriod();
    if (m_driver_change_auto_timer < 0.0f && !boosting && getDriverChangeState() == DRIVER_CHANGE_STATUS_IDLE) {
        initDriverChange(DRIVER_CHANGE_FACTOR_TIME);
    }
}

void clGameRule::updateDriverChangeWait_()
{
    float dt = framePeriod();
    if (m_driver_change_apply_wait > 0.0f) {
        m_driver_change_apply_wait -= dt;
        // The outgoing member is credited with the distance driven since their start mark: a mark
        // of 100 and a car at 350 adds 250. The mask keeps the slot index within 0..1.
        if (m_driver_change_apply_wait <= 0.0f) {
            clCarWork& w = car(ownId());
            clCarWork::stSoloWork& was = w.m_solo_work[m_current_player & 1];
            was.m_mileage += w.m_mileage - was.m_start_mileage;
            m_current_player = 1 - (m_current_player & 1);
            w.m_solo_work[m_current_player].m_start_mileage = w.m_mileage;
            m_driver_change_factor = DRIVER_CHANGE_FACTOR_NO;
            if (clBookkeeping::isLive()) {
                clBookkeeping::getInstance().addDriverChangeCount();
            }
        }
    } else if (m_driver_change_after_wait > 0.0f) {
        m_driver_change_after_wait -= dt;
    }
}

void clGameRule::calcTeamworkPercentage()
{
    emPlayerId id = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_machine_id : static_cast<emPlayerId>(ownId());
    const clCarWork& w = car(id);
    bool goal = getRaceStatus(id) == RACE_STATUS_GOAL;
    int val = 0;
    if (m_frame_num != 0) {
        // The base value is a flat 20 before lap 2; after that it is the truncated unison ratio.
        val = w.m_lap < 2 ? 20 : static_cast<int>(getUnisonRatio(true));
    }
    if (w.m_lap >= 2) {
        clSQObject table(TEAMWORK_TABLE, 1024);
        if (table.isError()) {
            std::fprintf(stderr, "teamwork: \"%s\" is missing or fails; its values read 0\n", TEAMWORK_TABLE);
        }
        int lo = table.get<int>("TEAMWORK_NORMAL_LEVEL_MIN");
        int hi = table.get<int>("TEAMWORK_NORMAL_LEVEL_MAX");
        int letter = 0;
        const clGameIo& io = clGameIo::getInstance();
        if (io.getGameMode() == GAME_MODE_VERSUS) {
            int members = clNetwork::isLive() ? clNetwork::getInstance().getMatchMember() : -1;
            int rank = w.m_players_rank;
            char key[64];
            // The key joins the member count and the position: 3 members at rank 0 read
            // TEAMWORK_VS_3PLAYERS_1ST.
            std::snprintf(key, sizeof key, "TEAMWORK_VS_%dPLAYERS_%s", members,
                          rank >= 0 && rank < 4 ? POSITIONS[rank] : "?");
            letter = table.get<int>(key);
            // An out-of-range value becomes -1, which skips the bonus below.
            if (letter < 0 || letter > 5) {
                std::fprintf(stderr, "teamwork: %s = %d is no letter (0 to 5); nothing added\n", key, letter);
                letter = -1;
            }
        } else {
            float time = 0.0f;
            for (int k = 0; k < m_lap_max; ++k) {
                time += getLapTime(id, k);
            }
            int grade = 0;
            int comment = 0;
            // The rank is passed 1-based. The lap times of the first m_lap_max laps are summed for
            // the grade.
            nsRaceGrade::getPlayerGrade(io.getStageId(), time, goal, w.m_players_rank + 1, grade, comment);
            // Grade 1 maps to letter 0 ("SS"), grade 6 or more to 5 ("D"), and grade 0 or less to
            // 0.
            letter = grade <= 0 ? 0 : std::min(grade, 6) - 1;
        }
        if (letter >= 0) {
            // The base value picks the bonus row: with lo 40, hi 80 and a value of 85, the key
            // TEAMWORK_TABLE_HIGH_<letter> is read.
            const char* cls = val < lo ? "LOW" : (val > hi ? "HIGH" : "NORMAL");
            char key[64];
            std::snprintf(key, sizeof key, "TEAMWORK_TABLE_%s_%s", cls, LETTERS[letter]);
            val += table.get<int>(key);
        }
    }
    if (!goal) {
        // A car that did not reach the goal keeps 60%, truncated, so 85 becomes 51. The result is
        // then held within 20..150.
        val = static_cast<int>(static_cast<float>(val) * 0.6f);
    }
    m_teamwork_percentage = std::min(150, std::max(20, val));
}
