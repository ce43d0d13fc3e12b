/*
 * Runs three independent parts of the boost HUD: up to three point pop-ups that fade as they play,
 * the hit-combo counter, and the press-boost guide. The combo counter is a numbered state machine.
 * changeBoostComboNum picks a rolling transition from the digit counts of the old and new values,
 * a held state follows while boosting, and when the boost ends a final state holds for
 * COMBO_HOLD_FRAMES, plays out, and the counter hides at -1. update reads the active car's boost
 * flag and combo from the game rule each frame. startPressBoostButton and endPressBoostButton move
 * the guide into its in and out states.
 */
#include "kelmor/console/race_console_boost_point.h"

#include <algorithm>

#include "kelmor/console/console_util.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/sound/race_sound.h"

namespace {

// One row per pop-up width: its animation range, its digit count, and a number whose decimal
// digits pick the NUM_TABLE entries used as slots.
struct stPopRow {
    nsConsoleAnime::emRange m_range;
    int m_digits;
    int m_slot_number;
};
const stPopRow ANIM_DATA[2] = {
    {nsConsoleAnime::RANGE_POINT_ROW_1, 1, 6},
    {nsConsoleAnime::RANGE_POINT_ROW_2, 2, 10},
};
const float BOOST_POSITION_X[2] = {0.0f, 864.0f};
const float BOOST_POSITION_Y[2] = {0.0f, 0.0f};
const float DIAL_SHIFT_X = 880.0f;

// The range of each combo state.
nsConsoleAnime::emRange comboRange(int hstate)
{
    // Relies on the combo ranges being consecutive from RANGE_COMBO_0 in state order.
    return nsConsoleAnime::emRange(nsConsoleAnime::RANGE_COMBO_0 + hstate);
}

// The end-of-boost states: 3, 9 and 16 hold, then 4, 10 and 17 play out.
bool isFinalState(int s)
{
    return s == 3 || s == 4 || s == 9 || s == 10 || s == 16 || s == 17;
}

// Zero counts as one digit, so a roll from 0 to 5 takes the one-to-one path.
int digitCount(int x)
{
    return x < 0 ? 0 : (x <= 9 ? 1 : (x <= 99 ? 2 : 3));
}

}  // namespace

const int clRaceConsoleBoostPoint::NUM_TABLE[10] = {1013, 1014, 1015, 1016, 1009, 1010, 1011, 1012, 1020, 1021};
const int clRaceConsoleBoostPoint::change_image_id_num_list[10] = {345, 597, 1460, 805, 751, 1840, 2043, 702, 109, 540};

clRaceConsoleBoostPoint::clRaceConsoleBoostPoint(clSpriteManager* hsprite_manager)
{
    for (int id : NUM_TABLE) {
        ConsoleImageLoad(id);
    }
    for (int id : change_image_id_num_list) {
        ConsoleImageLoad(id);
    }
    for (sRaceConsoleData& d : _pConsoleData) {
        d.m_anim_obj.reset(new clConsoleAnimObj(hsprite_manager, 25, ANM_FEND));
    }
    _pAnimBoostCombo.reset(new clConsoleAnimObj(hsprite_manager, 222, ANM_ERASE));
    _pAnimBoostCombo->addPosition(DIAL_SHIFT_X, 0.0f);
    m_anim_press_boost.reset(new clConsoleAnimObj(hsprite_manager, 204, ANM_FEND));
    m_anim_press_boost->setPosition(0.0f, 0.0f);
    m_anim_press_boost->replace(687, 1238);
    m_anim_press_boost->replace(1837, 2406);
}

clRaceConsoleBoostPoint::~clRaceConsoleBoostPoint()
{
    for (sRaceConsoleData& d : _pConsoleData) {
        d.m_anim_obj.reset();
    }
    _pAnimBoostCombo.reset();
    for (int id : NUM_TABLE) {
        ConsoleImageFree(id);
    }
    for (int id : change_image_id_num_list) {
        ConsoleImageFree(id);
    }
}

void clRaceConsoleBoostPoint::setBoostPoint(int hpoint)
{
    if (hpoint <= 0) {
        return;
    }
    // Clamped to 1..99. The pop-up starts in the first free slot; if all three are busy, the point
    // is dropped.
    const int p = std::min(hpoint, 99);
    for (sRaceConsoleData& d : _pConsoleData) {
        if (d.m_used) {
            continue;
        }
        const stPopRow& row = ANIM_DATA[p <= 9 ? 0 : 1];
        // For 37 the two-digit row is used: slot NUM_TABLE[0] gets NUM_TABLE[7] and slot
        // NUM_TABLE[1] gets NUM_TABLE[3]. A one-digit point rewrites only slot NUM_TABLE[6].
        d.m_anim_obj->replace(NUM_TABLE[row.m_slot_number % 10], NUM_TABLE[p % 10]);
        if (row.m_digits == 2) {
            d.m_anim_obj->replace(NUM_TABLE[(row.m_slot_number / 10) % 10], NUM_TABLE[(p / 10) % 10]);
        }
        d.m_anim_obj->play(row.m_range);
        // With driver 0 the pop-up sits at 896, -42.
        d.m_anim_obj->setPosition(16.0f + BOOST_POSITION_X[m_driver] + DIAL_SHIFT_X,
                                  BOOST_POSITION_Y[m_driver] - 42.0f);
        d.m_frame_cnt = 0;
        d.m_used = true;
        return;
    }
}

void clRaceConsoleBoostPoint::slot_(int hslot, int hdigit)
{
    _pAnimBoostCombo->replace(hslot, change_image_id_num_list[hdigit]);
}

void clRaceConsoleBoostPoint::changeBoostComboNum(int pre_num, int now_num)
{
    const int pre = std::min(pre_num, 999);
    const int now = std::min(now_num, 999);
    // Values above 999 are clamped, so 999 to 1000 becomes a three-digit roll with no digit
    // changed (state 12).
    const int dp = digitCount(pre), dn = digitCount(now);
    if (pre < 0 || now < 0) {
        return;
    }
    const int PO = pre % 10, PT = (pre / 10) % 10, PH = (pre / 100) % 10;
    const int NO = now % 10, NT = (now / 10) % 10, NH = (now / 100) % 10;
    // Each case picks a transition state and loads the old digits into outgoing slots and the new
    // digits into incoming ones. For 9 to 10, state 5 puts 9 in slot 1460, 1 in 2043 and 0 in 702.
    // Pairs whose digit count shrinks, such as 10 to 9, match no case and leave the counter as it
    // was.
    if (dp == 1 && dn == 1) {
        setState_(2);
        slot_(1460, PO);
        slot_(1840, NO);
    } else if (dp == 1 && dn == 2) {
        setState_(5);
        slot_(1460, PO);
        slot_(2043, NT);
        slot_(702, NO);
    } else if ((dp == 1 || dp == 2) && dn == 3) {
        setState_(11);
        slot_(2043, PT);
        slot_(702, PO);
        slot_(805, NH);
        slot_(1460, NT);
        slot_(751, NO);
    } else if (dp == 2 && dn == 2) {
        // A tens digit that stays the same keeps its slot (state 7), so 23 to 24 rewrites only the
        // ones.
        setState_(NT == PT ? 7 : 8);
        slot_(2043, PT);
        slot_(702, PO);
        if (NT != PT) {
            slot_(109, NT);
        }
        slot_(540, NO);
    } else if (dp == 3 && dn == 3) {
        // Picks the highest changed digit: 14 if the hundreds change, 13 if only the tens change,
        // otherwise 12.
        setState_(NH != PH ? 14 : (NT != PT ? 13 : 12));
        slot_(805, PH);
        slot_(1460, PT);
        slot_(751, PO);
        if (NH != PH) {
            slot_(1840, NH);
        }
        if (NH != PH || NT != PT) {
            slot_(597, NT);
        }
        slot_(345, NO);
    }
}

void clRaceConsoleBoostPoint::setState_(int hstate)
{
    _nBoostComboState = hstate;
    _pAnimBoostCombo->play(comboRange(hstate));
}

void clRaceConsoleBoostPoint::writeHeldLayout_()
{
    // Writes the shown value into the slots of the held or final state just entered; for 123 in
    // state 15 the slots get 1, 2 and 3.
    const int n = std::min(std::max(_nDispBoostComboNum, 0), 999);
    switch (_nBoostComboState) {
    case 1:
        slot_(1460, n % 10);
        break;
    case 3:
    case 4:
        slot_(1840, n % 10);
        break;
    case 6:
    case 9:
    case 10:
        slot_(2043, (n / 10) % 10);
        slot_(702, n % 10);
        break;
    case 15:
    case 16:
    case 17:
        slot_(805, (n / 100) % 10);
        slot_(1460, (n / 10) % 10);
        slot_(751, n % 10);
        break;
    default:
        break;
    }
}

void clRaceConsoleBoostPoint::update()
{
    for (sRaceConsoleData& d : _pConsoleData) {
        if (!d.m_used) {
            continue;
        }
        d.m_anim_obj->update();
        ++d.m_frame_cnt;
        // A pop-up frees its slot once its animation reaches its end.
        if (d.m_anim_obj->isBound()) {
            d.m_used = false;
            d.m_frame_cnt = 0;
        }
    }

    bool boost_now = false;
    int c = 0;
    clGameRule* rule = ConsoleGameRule();
    clGameIo* io = ConsoleGameIo();
    // Without a rule or game I/O, boost reads as off and the combo as 0.
    if (rule != nullptr && io != nullptr) {
        const clGameRule::clCarWork& car = rule->mimp_car_list[io->getActiveMachineId()];
        boost_now = car.m_boost_now;
        c = car.m_boost_hit_combo;
    }
    if (_BoostComboTimer > 0) {
        --_BoostComboTimer;
    }

    if (_nBoostComboState == -1) {
        // The counter appears only during a boost with at least two hits, rolling from c - 1 to c;
        // a combo of 2 goes through state 2.
        if (boost_now && c > 1) {
            changeBoostComboNum(c - 1, c);
            _nDispBoostComboNum = c;
        }
    } else {
        // Rolls straight from the shown value to the new one, so several hits in one frame make a
        // single roll. A final state freezes the value.
        if (c > _nDispBoostComboNum && !isFinalState(_nBoostComboState)) {
            changeBoostComboNum(_nDispBoostComboNum, c);
            _nDispBoostComboNum = c;
        }
        // The end of a boost picks the final state from the combo's digit count and starts the
        // hold timer. This runs before the bound check, so the same frame cannot advance past the
        // hold.
        if (!boost_now && !isFinalState(_nBoostComboState)) {
            setState_(c <= 9 ? 3 : (c <= 99 ? 9 : 16));
            _BoostComboTimer = COMBO_HOLD_FRAMES;
            writeHeldLayout_();
            const bool driver_change =
                io != nullptr && io->getTwoPlayerSubMode() == nsKelmorGameDef::SUBMODE_2P_DRIVER_CHANGE;
            // The nice-combo voice needs more than 14 hits and stays silent in the driver-change
            // two-player sub-mode.
            if (c > 14 && !driver_change) {
                if (clRaceSound* sound = ConsoleRaceSound()) {
                    sound->playNiceCombo();
                }
            }
        }
        // States advance only after the current combo animation reaches its end. Rolls settle into
        // held states 1, 6 or 15 while boosting, holds move to the next final state once the timer
        // runs out, and the last final states hide the counter.
        if (_pAnimBoostCombo->isBound()) {
            switch (_nBoostComboState) {
            case 2:
                if (boost_now) {
                    setState_(1);
                    writeHeldLayout_();
                }
                break;
            case 5:
            case 7:
            case 8:
                if (boost_now) {
                    setState_(6);
                    writeHeldLayout_();
                }
                break;
            case 11:
            case 12:
            case 13:
            case 14:
                if (boost_now) {
                    setState_(15);
                    writeHeldLayout_();
                }
                break;
            case 3:
            case 9:
            case 16:
                if (_BoostComboTimer <= 0) {
                    setState_(_nBoostComboState + 1);
                    writeHeldLayout_();
                }
                break;
            case 4:
            case 10:
            case 17:
                _nBoostComboState = -1;
                break;
            default:
                break;
            }
        }
        _pAnimBoostCombo->update();
        // Hiding resets the shown value and timer so the next boost counts from scratch.
        if (_nBoostComboState == -1) {
            _nDispBoostComboNum = 0;
            _BoostComboTimer = 0;
        }
    }

    // Guide states: -2 hidden, 0 playing in, 1 looping, 2 playing out. Only 0 to 2 are updated and
    // drawn.
    switch (_nPressBoostButtonState) {
    case 0:
        m_anim_press_boost->update();
        if (m_anim_press_boost->isBound()) {
            _nPressBoostButtonState = 1;
            m_anim_press_boost->play(nsConsoleAnime::RANGE_PRESS_BOOST_LOOP);
            clRaceSound* sound = ConsoleRaceSound();
            // The end of the in animation plays the one-shot unless the race is at the goal.
            if (sound != nullptr && !sound->isGoal()) {
                sound->playOneShot(110, 1);
            }
        }
        break;
    case 1:
        m_anim_press_boost->update();
        break;
    case 2:
        m_anim_press_boost->update();
        if (m_anim_press_boost->isBound()) {
            _nPressBoostButtonState = -2;
        }
        break;
    default:
        break;
    }
}

void clRaceConsoleBoostPoint::draw()
{
    for (sRaceConsoleData& d : _pConsoleData) {
        if (d.m_used) {
            // Fades out over 30 frames: frame 15 draws at 0.5, and from frame 30 on it draws at 0.
            float a = 1.0f - float(d.m_frame_cnt) / 30.0f;
            d.m_anim_obj->draw(std::min(std::max(a, 0.0f), 1.0f));
        }
    }
    if (_nBoostComboState != -1) {
        _pAnimBoostCombo->draw(1.0f);
    }
    if (_nPressBoostButtonState >= 0 && _nPressBoostButtonState <= 2) {
        m_anim_press_boost->draw(1.0f);
    }
}

void clRaceConsoleBoostPoint::startPressBoostButton()
{
    _nPressBoostButtonState = 0;
    m_anim_press_boost->play(nsConsoleAnime::RANGE_PRESS_BOOST_IN);
}

void clRaceConsoleBoostPoint::endPressBoostButton()
{
    _nPressBoostButtonState = 2;
    m_anim_press_boost->play(nsConsoleAnime::RANGE_PRESS_BOOST_OUT);
}
