/*
 * Each run advances the shared row one step and then rebuilds its data from the team-work grade
 * for the row's stage and rank. refresh_ writes both names, the team-work value's three digit
 * places, and the marks, car, place and plate shared through refreshCommon. It then sets two fixed
 * replacements on the back animation. Without a live grade, the default-constructed param fills
 * the row. skipFrame repeats whole runs, so skipped frames also refresh.
 */
#include "kelmor/menu/menu_rank_team_manager.h"

#include "kelmor/records/rank_team_work.h"

using namespace nsKelmorGameDef;

namespace {

const clRankRow::stLook LOOK = {
    228,
    149,
    {1018, 1570, 1039, 121, 229, 231, 230, 233, 232, 235, 234, 236},
    {2189, 1570, 1039, 121, 1505, 1503, 1504, 1501, 1502, 1022, 1500, 1497, 1852, 1856},
    {229, 231, 230, 233, 232, 235, 234, 236},
    {1505, 1503, 1504, 1501, 1502, 1022, 1500, 1497},
    false,
    8.0f,
};

const int LARGE_CAR[6] = {1018, 1246, 1192, 2256, 1449, 1212};
const int PLACE_HUNDREDS = 1570;
const int PLACE_TENS = 1039;
const int PLACE_UNITS = 121;

}  // namespace

clTeamWork_Rank::clTeamWork_Rank(emStageId hstage_id, int hrank, bool hrank_flag)
    : m_row(LOOK, hstage_id, hrank, hrank_flag)
{
}

void clTeamWork_Rank::run()
{
    m_row.step();
    refresh_();
}

void clTeamWork_Rank::skipFrame(int hn)
{
    for (int i = 0; i < hn; ++i) {
        run();
    }
}

void clTeamWork_Rank::refresh_()
{
    clTeamWorkParam p;
    if (clTeamWorkGrade::isLive()) {
        p = clTeamWorkGrade::getInstance().getGradeParam(m_row.getStage(), m_row.getRank());
    }
    m_str[0] = p.m_str;
    m_str[1] = p.m_str_2;
    // A negative value from a damaged row shows 0; leading zeros stay hidden.
    const int v = p.m_team_work < 0 ? 0 : p.m_team_work;
    clSpriteAnime& a = m_row.single();
    // Only the last three digits can show. For example, 1234 gives hundreds (1234/100)%10 = 2,
    // tens 3 and units 4. A value of 7 replaces both upper places with image 1 and shows only the
    // units.
    if (v > 99) {
        m_row.showDigit(PLACE_HUNDREDS, (v / 100) % 10);
    } else {
        a.setImageReplace(PLACE_HUNDREDS, 1);
    }
    if (v > 9) {
        m_row.showDigit(PLACE_TENS, (v / 10) % 10);
    } else {
        a.setImageReplace(PLACE_TENS, 1);
    }
    m_row.showDigit(PLACE_UNITS, v % 10);
    // Placed after the digits, so the shared refresh runs last on the same single animation.
    m_row.refreshCommon(p.m_motion_stop, 7, 1227, p.m_car_id, 1018, LARGE_CAR);
    m_row.back().setImageReplace(99, 1321);
    m_row.back().setImageReplace(21, 1797);
}

void clTeamWork_Rank::draw() { m_row.draw(m_str, 2); }
