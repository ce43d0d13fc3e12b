/*
 * Runs the time-attack result screen as a per-frame step machine held in stPimpl::work_id.
 * SetTAGoalData stores the total time, lap times, points, ranks and landing history, and starts
 * the panel at step 1. After that, each update advances TaGoalProc through these steps: the panel
 * intro, the lap rows one by one, the point count-up, and the landings. Next come the ranking with
 * its voice, only when the goal was reached with a rank, then a hold, and an exit animation that
 * leaves work_id at 7. SetCloseTAGoal sets a skip flag that the waiting steps use to jump ahead.
 * The image and animation references taken in the constructor are held until the destructor gives
 * them back.
 */
#include "kelmor/console/ta_race_result.h"

#include <algorithm>

#include "kelmor/console/race_result_common.h"
#include "kelmor/console/ta_race_result_pimpl.h"
#include "kelmor/records/game_backup.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"

using namespace nsRaceResult;

namespace {
const int image_id_number_n_list[10] = {2561, 724, 613, 2245, 1760, 327, 408, 978, 865, 1488};
const int image_id_change_lap_num[4] = {715, 1668, 2542, 645};
const int image_id_change_lap_time_num[10] = {2726, 95, 723, 1924, 2555, 877, 281, 2705, 981, 1751};
const int image_id_change_ranking_number[10] = {1095, 1096, 1093, 1094, 1099, 1681, 1097, 1098, 1101, 1102};
const int image_id_change_cup_tex[3] = {2291, 2272, 2686};
const int image_id_change_cup_tex_add[3] = {1373, 1162, 1124};
const int IMAGE_LAP_NUM_SLOT = 1668;
const int IMAGE_RANK_TENS_SLOT = 1096;
const int IMAGE_RANK_UNITS_SLOT = 1093;
const int IMAGE_ORDINAL_SLOT = 204;
const int IMAGE_ORDINAL_TH00 = 1424;  // CN only
const int IMAGE_CUP_GLOW_SLOT = 1973;
const int l_ordinals[3] = {47, 1362, 2527};
const char* const RANKING_VOICE = "data-global/sound/voice/klrv_118.adx";

// The panel animation and the lap row animation built in the constructor; referenceTA references
// them together with the tables.
const int l_animes[] = {117, 244};
// What the screen enters by replacement; it holds these (and the panel's
// and rows' own images) while it lives, so drawing takes no references.
const int* const l_tables[] = {image_id_number_n_list,      image_id_change_lap_num,        image_id_change_lap_time_num,
                               image_id_result_uni_list,    image_id_change_landing_tex,    image_id_change_ranking_number,
                               image_id_change_cup_tex,     image_id_change_cup_tex_add,    l_ordinals};
// Holds the element count of each entry in l_tables, index by index. referenceTA walks the two
// arrays together, so they must keep the same length and order.
const int l_table_sizes[] = {10, 4, 10, 10, 4, 10, 3, 3, 3};
// The CN-only ordinal image, referenced on its own so that it is held in every language.
const int l_ordinal_th00[] = {IMAGE_ORDINAL_TH00};

// With load true this takes a reference on each animation and image the screen swaps in; with
// false it gives them back. The constructor and destructor call it as a pair.
void referenceTA(bool load)
{
    referenceAnimes(l_animes, 2, load);
    for (size_t i = 0; i < sizeof l_table_sizes / sizeof l_table_sizes[0]; ++i) {
        referenceImages(l_tables[i], l_table_sizes[i], load);
    }
    referenceImages(l_ordinal_th00, 1, load);
}

// False when no backup is live, so the ranking then keeps its normal ordinal images.
bool isCN()
{
    return clBackup::isLive() && clBackup::getInstance().m_data.m_game_io.m_language_mode ==
                                     nsKelmorGameDef::LANGUAGE_MODE_CN;
}
}  // namespace

clTARaceResult::clTARaceResult(clSpriteManager* hsprite_manager, nsKelmorGameDef::emStageId)
    : m_pPimpl(new stPimpl)
{
    stPimpl& p = *m_pPimpl;
    p.m_sprite_manager = hsprite_manager;
    // References are taken before any object that draws with these images is built.
    referenceTA(true);
    p.m_lap_window_obj.reset(new clConsoleAnimObj(hsprite_manager, 117, false, ANM_ERASE));
    for (auto& row : p.m_lap_timelist_obj) {
        row.reset(new clConsoleAnimObj(hsprite_manager, 244, false, ANM_ERASE));
    }
    for (auto& icon : p._pRaceRaceLandingCus) {
        icon.reset(new clConsoleAnimObj(hsprite_manager, 236, ANM_FEND));
    }
    // Blanks the panel's landing placeholders, because the landing icons are drawn as their own
    // objects in TaGoalDraw.
    for (int dummy : image_id_change_landing_dummy) {
        replaceImage(*p.m_lap_window_obj, dummy, IMAGE_BLANK);
    }
}

clTARaceResult::~clTARaceResult()
{
    stPimpl& p = *m_pPimpl;
    // A voice stream exists only after showRanking loaded one, and the sound manager may already
    // be gone at shutdown.
    if (p.m_voice_stream >= 0 && clSoundManager::isLive()) {
        clSoundManager::getInstance().getStreamManager().destroy(p.m_voice_stream);
    }
    // The objects are destroyed here, while referenceTA still holds the references their images
    // use.
    m_pPimpl.reset();
    referenceTA(false);
}

void clTARaceResult::SetTAGoalData(nsKelmorGameDef::emStageId, int lap_num, int lap_max, int, float lap_total_time,
                                   const float* time, int total_rank, int dayry_rank, int point, const void* land_data)
{
    stPimpl& p = *m_pPimpl;
    // Step 1 starts the sequence, and the lap hold stays unarmed until the rows are shown.
    p.work_id = 1;
    p._nLapDispWaitCount = -1;
    p._fPlayerTime = lap_total_time;
    p._nPoint = point;
    // Rows for at most nine laps; a negative count is none.
    p.lap_num = std::min(std::max(lap_num, 0), int(LAP_ROW_MAX));
    for (int i = 0; i < p.lap_num; ++i) {
        // A null time array gives every lap a time of zero.
        p._afLapTime[i] = time != nullptr ? time[i] : 0.0f;
    }
    p._pLandingData = static_cast<const clRaceConsoleJumpPop::cRaceLandData*>(land_data);
    // clampPoint returns the point to show and fills _nPlayerPointClumn, which the count-up in
    // step 3 reads.
    p._nPoint = clampPoint(p._nPoint, &p._nPlayerPointClumn);
    // The goal test uses the raw lap count, so a lap_num of 12 that matches a lap_max of 12 counts
    // as a goal even though only 9 rows show.
    p._bGoalFlag = lap_num == lap_max;
    // An unfinished run shows a total time of zero and never reaches the ranking in step 4.
    if (!p._bGoalFlag) {
        p._fPlayerTime = 0.0f;
    }
    p.m_lap_window_obj->setAnimeParam(1, 135, ANM_FEND);
    changeTextureTime(*p.m_lap_window_obj, p._fPlayerTime, image_id_number_n_list, image_id_number_n_list);
    p.m_dayer_rank = dayry_rank;
    p.m_total_rank = total_rank;
    playSE(RESULT_SE_TA_TOTAL);
}

void clTARaceResult::update()
{
    if (m_pPimpl->proc_id == 0) {
        TaGoalProc();
    }
}

// Returns the current step: 0 before SetTAGoalData, 1 to 6 while the screen runs, and 7 once the
// exit animation has started.
int clTARaceResult::GetRaceStatus() const
{
    return m_pPimpl->work_id;
}

// Steps 2, 3, 5 and 6 clear the flag when they act on it, so one call skips at most one of those
// steps.
void clTARaceResult::SetCloseTAGoal()
{
    m_pPimpl->_bSkipFlag = true;
}

void clTARaceResult::changeTexture_point(int disp_point)
{
    changeTexturePoint(*m_pPimpl->m_lap_window_obj, disp_point, point_slot_plain, POINT_DIGITS,
                       image_id_result_uni_list);
}

namespace {

// Shows the next lap row. r is the row index before the increment, so row 0 holds lap 1; the
// 30-frame hold is armed once the last row is out.
void showLapRow(clTARaceResult::stPimpl& p, bool sound)
{
    static const int slots[TIME_DIGITS] = {2726, 95, 723, 1924, 2555, 877, 281};
    const int r = p._nDispLapnum++;
    clConsoleAnimObj& row = *p.m_lap_timelist_obj[r];
    if (sound) {
        playSE(RESULT_SE_TICK);
    }
    row.setAnimeParam(1, 82, ANM_FEND);
    // Lap numbers above 4 have no picture.
    replaceImage(row, IMAGE_LAP_NUM_SLOT, r < 4 ? image_id_change_lap_num[r] : int(IMAGE_BLANK));
    changeTextureTime(row, p._afLapTime[r], slots, image_id_change_lap_time_num);
    // Each row is offset by 50 per index, so the fourth row (r 3) moves by 150.
    row.addPosition(0.0f, 50.0f * float(r));
    if (p._nDispLapnum == p.lap_num) {
        p._nLapDispWaitCount = 30;
    }
}

void updateRows(clTARaceResult::stPimpl& p)
{
    updateIcons(p.m_lap_timelist_obj, p._nDispLapnum, 91, 99);
}

// Plays the ranking sound, then restarts the voice stream by destroying any earlier one before
// loading it again. It then writes the rank digits, ordinal and cup into the panel. Its only
// caller reaches it with m_total_rank of 1 or more.
void showRanking(clTARaceResult::stPimpl& p)
{
    const int r = p.m_total_rank;
    clConsoleAnimObj& panel = *p.m_lap_window_obj;
    playSE(RESULT_SE_TA_RANKING);
    if (clSoundManager::isLive()) {
        clStreamManager& streams = clSoundManager::getInstance().getStreamManager();
        if (p.m_voice_stream >= 0) {
            streams.destroy(p.m_voice_stream);
        }
        p.m_voice_stream = streams.load(RANKING_VOICE, false);
        if (p.m_voice_stream >= 0) {
            streams.play(p.m_voice_stream);
        }
    }
    panel.setAnimeParam(259, 404, ANM_FEND);
    // Ranks from 10 use two digits: rank 12 puts digit 1 in the tens place and 2 in the units
    // place. Above 99 only the last two digits show, so 123 shows as 23.
    if (r >= 10) {
        replaceImage(panel, IMAGE_RANK_TENS_SLOT, image_id_change_ranking_number[(r / 10) % 10]);
        replaceImage(panel, IMAGE_RANK_UNITS_SLOT, image_id_change_ranking_number[r % 10]);
    } else {
        replaceImage(panel, IMAGE_RANK_TENS_SLOT, IMAGE_BLANK);
        replaceImage(panel, IMAGE_RANK_UNITS_SLOT, image_id_change_ranking_number[r]);
        // Only ranks 1 to 3 get an ordinal image from l_ordinals.
        if (r <= 3) {
            replaceImage(panel, IMAGE_ORDINAL_SLOT, l_ordinals[r - 1]);
        }
    }
    if (isCN()) {
        // In CN mode the ordinal slot shows its own image for ranks up to 9, which overrides any
        // ordinal set above. From rank 10 on it shows IMAGE_ORDINAL_TH00.
        replaceImage(panel, IMAGE_ORDINAL_SLOT, r <= 9 ? IMAGE_ORDINAL_SLOT : IMAGE_ORDINAL_TH00);
    }
    // Only the top three get the cup images; any other rank blanks both cup parts and the glow.
    if (r >= 1 && r <= 3) {
        replaceImage(panel, 2291, image_id_change_cup_tex[r - 1]);
        replaceImage(panel, 1373, image_id_change_cup_tex_add[r - 1]);
    } else {
        replaceImage(panel, 2291, IMAGE_BLANK);
        replaceImage(panel, 1373, IMAGE_BLANK);
        replaceImage(panel, IMAGE_CUP_GLOW_SLOT, IMAGE_BLANK);
    }
}

}  // namespace

void clTARaceResult::TaGoalProc()
{
    stPimpl& p = *m_pPimpl;
    clConsoleAnimObj& panel = *p.m_lap_window_obj;
    switch (p.work_id) {
    case 1:
        panel.update();
        // Waits for the intro that SetTAGoalData started to end, then loops the idle frames and
        // resets the counters the row step uses.
        if (panel.isBound()) {
            panel.setAnimeParam(136, 144, ANM_FLOOP);
            p._nWaitCount = 0;
            p._nDispLapnum = 0;
            p._nLapDispWaitCount = -1;
            p.work_id = 2;
        }
        break;
    case 2:
        // Rows appear every 25 frames from count 37. With three laps they appear at 37, 62 and 87,
        // and the 30-frame hold then ends the step near count 116. With no laps the hold is set to
        // 1 at count 37 and runs out in the same frame.
        if (p._nWaitCount > 36) {
            if (p._nDispLapnum < p.lap_num && (p._nWaitCount - 37) % 25 == 0) {
                showLapRow(p, true);
            } else if (p._nDispLapnum >= p.lap_num && p._nLapDispWaitCount < 0) {
                p._nLapDispWaitCount = 1;
            }
        }
        ++p._nWaitCount;
        panel.update();
        updateRows(p);
        if (p._nLapDispWaitCount > 0) {
            --p._nLapDispWaitCount;
        }
        // A skip shows all missing rows at once without their ticks, then plays a single tick for
        // them all.
        if (p._bSkipFlag || p._nLapDispWaitCount == 0) {
            p._bSkipFlag = false;
            while (p._nDispLapnum < p.lap_num) {
                showLapRow(p, false);
            }
            playSE(RESULT_SE_TICK);
            panel.setAnimeParam(145, 253, ANM_FEND);
            p._nSoundFrameCount = 0;
            p._nWaitCount = 0;
            p.work_id = 3;
        }
        break;
    case 3: {
        // _nSoundFrameCount was reset on entry and is raised at the end of every call, so this
        // tick plays on the 30th call of step 3.
        if (p._nSoundFrameCount == 30) {
            playSE(RESULT_SE_TICK);
        }
        bool started = false;
        const bool counting = p._nWaitCount >= 10 && p._nWaitCount <= 44;
        // The step cannot leave in any frame where countUpFrame reports started.
        p._nPlayerPointDisp = countUpFrame(p._nPoint, p._nPlayerPointClumn, p._nWaitCount, 10, 5, 44, &started);
        if (started) {
            p._bPlayerPointSE = 1;
        } else if (counting && p._nWaitCount == 45) {
            p._bPlayerPointSE = 0;
        }
        changeTexture_point(p._nPlayerPointDisp);
        ++p._nWaitCount;
        panel.update();
        updateRows(p);
        // On leaving, the step writes the full point value and stops the score sound if the
        // count-up had started it.
        if (!started && (p._bSkipFlag || panel.isBound())) {
            p._bSkipFlag = false;
            p._nPlayerPointDisp = p._nPoint;
            changeTexture_point(p._nPlayerPointDisp);
            panel.setAnimeParam(255, 256, ANM_FEND);
            if (p._bPlayerPointSE != 0) {
                stopScoreSE();
                p._bPlayerPointSE = 0;
            }
            p._nWaitCount = 0;
            p.work_id = 4;
        }
        break;
    }
    case 4: {
        // stepLandingsOneMember places the landing icons from the history and reports when this
        // step may leave.
        const bool leave = stepLandingsOneMember(p._pLandingData, p._pRaceRaceLandingCus, panel, p._nLandingIconDispNum,
                                                 p._nLandingEndFrame, p._nWaitCount, 8, 60, p._bSkipFlag);
        panel.update();
        updateRows(p);
        if (leave) {
            p._nWaitCount = 0;
            // The ranking appears only for a finished run with a rank of 1 or more; otherwise the
            // screen goes straight to the hold.
            if (p._bGoalFlag && p.m_total_rank >= 1) {
                showRanking(p);
                p.work_id = 5;
            } else {
                p.work_id = 6;
            }
        }
        break;
    }
    case 5:
        panel.update();
        updateRows(p);
        updateIcons(p._pRaceRaceLandingCus, p._nLandingIconDispNum, 27, 49);
        if (p._bSkipFlag || panel.isBound()) {
            p._bSkipFlag = false;
            panel.setAnimeParam(405, 430, ANM_FLOOP);
            p._nWaitCount = 0;
            p.work_id = 6;
        }
        break;
    case 6:
        panel.update();
        updateRows(p);
        updateIcons(p._pRaceRaceLandingCus, p._nLandingIconDispNum, 27, 49);
        ++p._nWaitCount;
        // Holds for about 90 frames unless skipped. The exit animation follows the same condition
        // as step 4, so it matches whether the ranking was shown.
        if (p._bSkipFlag || p._nWaitCount > 90) {
            p._bSkipFlag = false;
            if (p._bGoalFlag && p.m_total_rank >= 1) {
                panel.setAnimeParam(431, 450, ANM_FEND);
            } else {
                panel.setAnimeParam(451, 470, ANM_FEND);
            }
            // Step 7 has no case, so TaGoalProc does nothing there and TaGoalDraw draws nothing.
            p.work_id = 7;
        }
        break;
    default:
        break;
    }
    // Counted on every call, in every step.
    ++p._nSoundFrameCount;
}

void clTARaceResult::draw()
{
    if (m_pPimpl->proc_id == 0) {
        TaGoalDraw();
    }
}

void clTARaceResult::TaGoalDraw()
{
    stPimpl& p = *m_pPimpl;
    // Nothing is drawn before SetTAGoalData or after step 6.
    if (p.work_id < 1 || p.work_id > 6) {
        return;
    }
    p.m_lap_window_obj->draw(1.0f);
    if (p.work_id >= 2) {
        for (int i = 0; i < p._nDispLapnum; ++i) {
            p.m_lap_timelist_obj[i]->draw(1.0f);
        }
    }
    // Landing icons appear from step 4 on, and only when a landing history was given.
    if (p.work_id >= 4 && p._pLandingData != nullptr) {
        for (int i = 0; i < p._nLandingIconDispNum; ++i) {
            p._pRaceRaceLandingCus[i]->draw(1.0f);
        }
    }
}
