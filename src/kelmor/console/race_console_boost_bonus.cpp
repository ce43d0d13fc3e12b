/*
 * Tracks the boost fraction through charge, full and use, and hands it to the boost bonus manager
 * each frame. It then turns new breakable-object hit records into bonuses at their positions; the
 * hit-check counter keeps each record from being used twice.
 */
#include "kelmor/console/race_console_boost_bonus.h"

#include "kelmor/car/car_effects.h"

clRaceConsoleBoostBonus::clRaceConsoleBoostBonus(clSpriteManager*)
{
    // Hits recorded before this console was made are not its race's.
    if (clFragileManager::isLive()) {
        m_hit_check_seen = clFragileManager::getInstance().getHitCheckCount();
    }
}

void clRaceConsoleBoostBonus::setBoostPer(float hper)
{
    m_fBoostPer = hper;
    switch (m_State) {
    case STATE_CHARGE:
        // Example: 1.0 moves charge to full, then 0.95 moves full to use, and 0.05 brings use back
        // to charge. Between 0.1 and 1, use stays put.
        if (hper >= 1.0f) {
            m_State = STATE_FULL;
        }
        break;
    case STATE_FULL:
        if (hper < 1.0f) {
            m_State = STATE_USE;
        }
        break;
    case STATE_USE:
        if (hper < 0.1f) {
            m_State = STATE_CHARGE;
        }
        break;
    default:
        break;
    }
}

void clRaceConsoleBoostBonus::update()
{
    if (!clBoostBonusManager::isLive()) {
        return;
    }
    clBoostBonusManager& bonus = clBoostBonusManager::getInstance();
    bonus.setBoostPer(m_fBoostPer, m_State == STATE_USE);
    if (!clFragileManager::isLive()) {
        return;
    }
    const clFragileManager& fragile = clFragileManager::getInstance();
    if (fragile.getHitCheckCount() == m_hit_check_seen) {
        return;
    }
    m_hit_check_seen = fragile.getHitCheckCount();
    const _stFragileParams& hits = fragile.getHitFragileParam();
    // Takes the smaller of the reported count and the stored records, so it never reads past the
    // vector.
    const int n = hits._nNum < int(hits._vParam.size()) ? hits._nNum : int(hits._vParam.size());
    for (int i = 0; i < n; ++i) {
        bonus.createBonus(hits._vParam[size_t(i)].m_position, hits._vParam[size_t(i)].m_add_boost_per);
    }
}
