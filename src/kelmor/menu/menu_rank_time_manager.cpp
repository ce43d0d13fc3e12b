/*
 * Each run steps the shared row, then fills it from the time-attack grade of its stage and rank:
 * one name, six time digits and the shared marks, car, place and plate. Without a live grade, the
 * default param is shown. skipFrame runs whole steps, refresh included.
 */
#include "kelmor/menu/menu_rank_time_manager.h"

#include <algorithm>

#include "kelmor/records/rank_time_attack.h"

using namespace nsKelmorGameDef;

namespace {

const clRankRow::stLook LOOK = {
    131,
    230,
    {1481, 1569, 1570, 1039, 121, 1577, 1579, 229, 231, 230, 233},
    {1852, 1856, 2189, 1569, 1570, 1039, 121, 1577, 1579, 1505, 1503, 1504, 1501},
    {229, 231, 230, 233},
    {1505, 1503, 1504, 1501},
    true,
    0.0f,
};

const int TIME_PLACE[6] = {1569, 1570, 1039, 121, 1577, 1579};
const int LARGE_CAR[6] = {1481, 1483, 902, 1155, 424, 1387};

}  // namespace

clTimeAttack_Rank::clTimeAttack_Rank(emStageId hstage_id, int hrank, bool hrank_flag)
    : m_row(LOOK, hstage_id, hrank, hrank_flag)
{
}

void clTimeAttack_Rank::run()
{
    m_row.step();
    refresh_();
}

void clTimeAttack_Rank::skipFrame(int hn)
{
    for (int i = 0; i < hn; ++i) {
        run();
    }
}

void clTimeAttack_Rank::refresh_()
{
    clTimeAttackParam p;
    if (clTimeAttackGrade::isLive()) {
        p = clTimeAttackGrade::getInstance().getGradeParam(m_row.getStage(), m_row.getRank());
    }
    m_str = p.m_str;
    // The time is read as thousandths of a second, so 599999 caps the display at 9'59"999.
    const int t = std::clamp(p.m_race_time, 0, 599999);
    // For example, 83456 gives 1, (8)%6 = 2, 3, 4, 5 and 6, which shows 1'23"456.
    const int digits[6] = {t / 60000, (t / 10000) % 6, (t / 1000) % 10, (t / 100) % 10, (t / 10) % 10, t % 10};
    for (int i = 0; i < 6; ++i) {
        m_row.showDigit(TIME_PLACE[i], digits[i]);
    }
    m_row.refreshCommon(p.m_motion_stop, 7, 1227, p.m_car_id, 1481, LARGE_CAR);
}

void clTimeAttack_Rank::draw() { m_row.draw(&m_str, 1); }
