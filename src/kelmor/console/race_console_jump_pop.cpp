/*
 * Grades the player's special jumps from the game rule's per-frame status. update() compares the
 * new status with the one kept from the previous frame. Leaving the jump into NO counts a bad
 * landing. Leaving it into one of four success statuses plays that grade's result animation, voice
 * and score and records the grade. Entering a jump shouts and, after bad landings with no success
 * between them, starts the guide. The guide ends on a success, when the jump ends or when the
 * accelerator falls below 0.2; m_navi_state steps START, LOOP, END, NONE as its animations finish.
 */
#include "kelmor/console/race_console_jump_pop.h"

#include <cstdio>

#include "kelmor/console/console_util.h"
#include "kelmor/race/race_service.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/input_device.h"

namespace {

// One landing grade: the status that names it, its result animation range and its voice number.
struct stGrade {
    emSpecialJumpStatus m_status;
    nsConsoleAnime::emRange m_range;
    int m_voice;
};
// The index is the grade used by gradeBoost() and by the counter switch in update(): 0 good, 1
// excellent, 2 fantastic, 3 amazing.
const stGrade l_grade[4] = {
    {SPECIAL_JUMP_STATUS_SUCCESS_LV1, nsConsoleAnime::RANGE_LANDING_GOOD, 161},
    {SPECIAL_JUMP_STATUS_SUCCESS_LV2, nsConsoleAnime::RANGE_LANDING_EXCELLENT, 162},
    {SPECIAL_JUMP_STATUS_SUCCESS_LV3, nsConsoleAnime::RANGE_LANDING_FANTASTIC, 164},
    {SPECIAL_JUMP_STATUS_SUCCESS_LV4, nsConsoleAnime::RANGE_LANDING_AMAZING, 163},
};

// The boost of a grade from the race configuration, or 0 without a race service or configuration.
// hgrade must be 0 to 3, which update() keeps.
float gradeBoost(int hgrade)
{
    if (!clRaceService::isLive() || clRaceService::getInstance().m_race_conf == nullptr) {
        return 0.0f;
    }
    const clSqRaceConf& conf = clRaceService::getInstance().getRaceConf();
    const float boost[4] = {conf.m_game_rule_landing_1_boost, conf.m_game_rule_landing_2_boost,
                            conf.m_game_rule_landing_3_boost, conf.m_game_rule_landing_4_boost};
    return boost[hgrade];
}

// The accelerator of input device 0; 0 with one message when there is none.
float accelerator()
{
    clInputInterface* dev = clInputDevice::isLive() ? clInputDevice::get(0) : nullptr;
    if (dev == nullptr) {
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "jump guide: no input device 0, the accelerator reads 0\n");
        }
        return 0.0f;
    }
    return dev->getAnalogR();
}

}  // namespace

const int clRaceConsoleJumpPop::image_id_change_num[10] = {1281, 784, 476, 2493, 2334, 2725, 919, 1667, 926, 1926};
const int clRaceConsoleJumpPop::image_id_change_num_a[10] = {1758, 428, 475, 875, 586, 848, 266, 525, 2420, 1280};

clRaceConsoleJumpPop::clRaceConsoleJumpPop(clSpriteManager* hsprite_manager, nsKelmorGameDef::emPlayerId hplayer_id)
    : m_player_id(hplayer_id), m_anim_landing_result(new clConsoleAnimObj(hsprite_manager, 88, ANM_ERASE)),
      m_anim_landing_score(new clConsoleAnimObj(hsprite_manager, 75, ANM_ERASE)),
      m_anim_navi(new clConsoleAnimObj(hsprite_manager, 148, ANM_ERASE))
{
    m_anim_landing_result->setPosition(0.0f, 0.0f);
    m_anim_landing_score->setPosition(0.0f, 0.0f);
    m_anim_navi->setPosition(80.0f, -112.0f);
}

clRaceConsoleJumpPop::~clRaceConsoleJumpPop() {}

void clRaceConsoleJumpPop::setNavi_(_emNaviAnim hstate)
{
    m_navi_state = hstate;
    switch (hstate) {
    case NAVI_ANIM_START:
        m_anim_navi->play(nsConsoleAnime::RANGE_JUMP_GUIDE_START);
        break;
    case NAVI_ANIM_LOOP:
        m_anim_navi->play(nsConsoleAnime::RANGE_JUMP_GUIDE_LOOP);
        break;
    case NAVI_ANIM_END:
        m_anim_navi->play(nsConsoleAnime::RANGE_JUMP_GUIDE_END);
        break;
    default:
        break;
    }
}

// Digits fill the places from the first, and places left over take image 1. Example: a boost of
// 1.25 gives point 125, so h 1, t 2 and o 5 fill all three places of both digit sets. A boost of
// 0.5 gives 50 and takes the two-digit branch, writing 5 and 0 and putting 1 in the third place.
void clRaceConsoleJumpPop::showScore_(float hboost)
{
    const int point = ConsoleSaturate(hboost * 100.0f, 0, 999);
    m_anim_landing_score->play(nsConsoleAnime::RANGE_LANDING_SCORE);
    const int o = point % 10, t = (point / 10) % 10, h = (point / 100) % 10;
    const int* first = image_id_change_num;
    const int* second = image_id_change_num_a;
    clConsoleAnimObj& s = *m_anim_landing_score;
    if (point <= 9) {
        s.replace(784, first[o]);
        s.replace(476, 1);
        s.replace(2493, 1);
        s.replace(428, second[o]);
        s.replace(475, 1);
        s.replace(875, 1);
    } else if (point <= 99) {
        s.replace(784, first[t]);
        s.replace(476, first[o]);
        s.replace(2493, 1);
        s.replace(428, second[t]);
        s.replace(475, second[o]);
        s.replace(875, 1);
    } else {
        s.replace(784, first[h]);
        s.replace(476, first[t]);
        s.replace(2493, first[o]);
        s.replace(428, second[h]);
        s.replace(475, second[t]);
        s.replace(875, second[o]);
    }
}

void clRaceConsoleJumpPop::update()
{
    // Cleared each frame so isSuccessLanding() is true only for the update in which a graded
    // landing arrives.
    _bSuccessLanding = false;
    emSpecialJumpStatus s = SPECIAL_JUMP_STATUS_NOTHING;
    int current_player = 0;
    // Without a game rule the status reads NOTHING and the current player reads 0.
    if (clGameRule* rule = ConsoleGameRule()) {
        s = rule->getSpecialJumpStatus(m_player_id);
        current_player = rule->m_current_player;
    }
    // A bad landing is the status going from NOW last frame to NO now. It lengthens the run of
    // consecutive bad landings that starts the guide.
    if (s == SPECIAL_JUMP_STATUS_NO && m_jump_state == SPECIAL_JUMP_STATUS_NOW) {
        ++m_catena_bad;
        ++m_race_land_status.bad;
    } else if (m_jump_state == SPECIAL_JUMP_STATUS_NOW) {
        // Any other status after NOW is looked up among the four grades; a status that matches
        // none of them changes nothing.
        for (int g = 0; g < 4; ++g) {
            if (l_grade[g].m_status != s) {
                continue;
            }
            m_anim_landing_result->play(l_grade[g].m_range);
            if (clRaceSound* sound = ConsoleRaceSound()) {
                sound->playStreamVoice_Global(l_grade[g].m_voice, 1.0f);
            }
            // The history is told whether the rule's current player is 0.
            const bool left = current_player == 0;
            switch (g) {
            case 0:
                ++m_race_land_status.good;
                m_race_land_history.addGood(left);
                break;
            case 1:
                ++m_race_land_status.excellent;
                m_race_land_history.addExcellent(left);
                break;
            case 2:
                ++m_race_land_status.fantastic;
                m_race_land_history.addFantastic(left);
                break;
            default:
                ++m_race_land_status.amazing;
                m_race_land_history.addAmazing(left);
                break;
            }
            _bSuccessLanding = true;
            if (m_navi_state != NAVI_ANIM_NONE) {
                setNavi_(NAVI_ANIM_END);
            }
            // A graded landing ends the bad run, so the next jump gets no guide.
            m_catena_bad = 0;
            showScore_(gradeBoost(g));
            break;
        }
    }
    // Tested every frame the guide is starting or looping. Because of the order of the tests, the
    // accelerator is read only then, so the missing-device message can appear only while a guide
    // shows.
    if (m_navi_state != NAVI_ANIM_NONE && m_navi_state != NAVI_ANIM_END && accelerator() < 0.2f) {
        setNavi_(NAVI_ANIM_END);
    }
    if (s == SPECIAL_JUMP_STATUS_NOW) {
        // Only the first frame of a jump shouts and may start the guide, and the guide needs at
        // least one bad landing since the last success.
        if (m_jump_state != SPECIAL_JUMP_STATUS_NOW) {
            if (m_catena_bad > 0) {
                setNavi_(NAVI_ANIM_START);
            }
            if (clRaceSound* sound = ConsoleRaceSound()) {
                sound->playJumpShout();
            }
        }
    } else if (m_navi_state != NAVI_ANIM_NONE && m_navi_state != NAVI_ANIM_END) {
        // Any frame outside a jump ends a guide that is still starting or looping.
        setNavi_(NAVI_ANIM_END);
    }
    // Stored after every comparison, since each test above needs the previous frame's status.
    m_jump_state = s;
    m_anim_landing_result->update();
    m_anim_landing_score->update();
    if (m_navi_state != NAVI_ANIM_NONE) {
        m_anim_navi->update();
        // START moves to LOOP and END moves to NONE once their animations reach their bounds. A
        // guide in NONE is neither updated nor drawn.
        if (m_navi_state == NAVI_ANIM_START && m_anim_navi->isBound()) {
            setNavi_(NAVI_ANIM_LOOP);
        } else if (m_navi_state == NAVI_ANIM_END && m_anim_navi->isBound()) {
            m_navi_state = NAVI_ANIM_NONE;
        }
    }
}

void clRaceConsoleJumpPop::draw() const
{
    m_anim_landing_result->draw(1.0f);
    m_anim_landing_score->draw(1.0f);
    if (m_navi_state != NAVI_ANIM_NONE) {
        m_anim_navi->draw(1.0f);
    }
}
