/*
 * Shared helpers for the result screens. They swap digit, rank, grade and landing images into
 * result animations and pace multi-frame stages. Those step functions return false while their
 * animation runs and true once it ends or a skip arrives. Race data comes through the race
 * service, game io and app config singletons, with fallbacks when those are not live. Points and
 * times become per-slot digit images, and landings from cRaceLandData are summed, counted per side
 * and revealed as icons attached to a panel.
 */
#include "kelmor/console/race_result_common.h"

#include <algorithm>
#include <cmath>

#include "kelmor/console/console_object.h"
#include "kelmor/race/game_io.h"
#include "kelmor/records/race_grade.h"
#include "kelmor/race/race_service.h"
#include "kernel/sq_app_conf.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace nsRaceResult {

const int image_id_result_uni_list[10] = {1761, 1548, 576, 2392, 96, 1762, 2052, 2028, 2517, 738};
const int image_id_rank_tbl[20] = {916, 908, 924, 2658, 2669, 2666, 2673, 956, 982, 973,
                                   939, 940, 937, 938, 943, 944, 941, 942, 819, 821};
const int image_id_change_landing_tex[4] = {1923, 324, 1158, 883};
const int image_id_change_landing_dummy[12] = {931, 1959, 549, 264, 746, 1863, 2092, 1003, 1900, 1631, 2227, 89};
const int image_id_change_landing_dummy_MDX[24] = {931,  1959, 549, 264, 746,  1863, 2092, 1003,
                                                   1900, 1631, 2227, 89, 343,  181,  2146, 282,
                                                   1421, 897,  2502, 800, 1422, 1349, 2122, 2343};
const int point_slot_plain[POINT_DIGITS] = {2028, 2517, 738, 388, 1054, 2727, 2247};
const int point_slot_second[POINT_DIGITS] = {186, 2547, 2408, 2524, 2192, 2307, 2325};
const int time_slot_result[TIME_DIGITS] = {1761, 1548, 576, 2392, 96, 1762, 2052};

const int image_id_change_mycar_takedown[6] = {2277, 998, 720, 319, 2403, 1625};
const int image_id_change_takedown[6] = {801, 781, 1181, 447, 1662, 915};
const int image_id_change_player[4] = {2626, 2064, 2451, 543};

namespace {
const int IMAGE_CPU_TAKEDOWN = 2029;
const int IMAGE_MYCAR_SLOT = 2277;
const int IMAGE_TAKEDOWN_CAR_SLOT = 1181;
const int IMAGE_TAKEDOWN_PLAYER_SLOT = 2064;
const int IMAGE_LANDING_LEVEL_SLOT = 883;
const int IMAGE_GRADE_SLOT = 492;
const int IMAGE_COMMENT_SLOT = 1704;
const int TIME_MS_MAX = 5999999;

// Returns nullptr when the race service is not live; callers test for it.
const clGameRule* rule()
{
    if (!clRaceService::isLive()) {
        return nullptr;
    }
    return clRaceService::getInstance().m_game_rule.get();
}

clRaceSound* sound()
{
    if (!clRaceService::isLive()) {
        return nullptr;
    }
    return clRaceService::getInstance().m_race_sound.get();
}
}  // namespace

// Ids with no region image (mapped to 0) are skipped, so an absent slot leaves the animation
// unchanged.
void replaceImage(clConsoleAnimObj& obj, int src, int dst)
{
    if (GlobalImageIdToRegionImageId(src) != 0) {
        obj.replace(src, dst);
    }
}

void replaceImage(clConsoleAnimObj& obj, int src, clSpriteAnimeReplace* attached)
{
    if (GlobalImageIdToRegionImageId(src) != 0) {
        obj.replace(src, attached);
    }
}

// Clamps to 0..POINT_MAX and counts decimal digits: 12345 gives 5, and 0 gives 0 digits.
int clampPoint(int point, int* digits)
{
    int p = std::min(std::max(point, 0), int(POINT_MAX));
    int n = 0;
    for (int v = p; v > 0; v /= 10) {
        ++n;
    }
    *digits = n;
    return p;
}

// Fills one image per digit from the most significant digit. Leading zeros become IMAGE_BLANK
// while the last digit always shows, so 4050 ends in the images for 4, 0, 5, 0 after blanks and 0
// shows a single zero.
void pointImages(int value, const int* digit_images, int out[POINT_DIGITS])
{
    int v = std::min(std::max(value, 0), int(POINT_MAX));
    int div = 1000000;
    bool shown = false;
    for (int i = 0; i < POINT_DIGITS; ++i, div /= 10) {
        int d = (v / div) % 10;
        shown = shown || d != 0 || i == POINT_DIGITS - 1;
        out[i] = shown ? digit_images[d] : int(IMAGE_BLANK);
    }
}

// Writes at most POINT_DIGITS slots; a shorter slots list takes only the leading digit images.
void changeTexturePoint(clConsoleAnimObj& obj, int value, const int* slots, int slot_num, const int* digit_images)
{
    int images[POINT_DIGITS];
    pointImages(value, digit_images, images);
    for (int i = 0; i < std::min(slot_num, int(POINT_DIGITS)); ++i) {
        replaceImage(obj, slots[i], images[i]);
    }
}

void timeDigits(float time, int out[TIME_DIGITS])
{
    // A time that is not finite is never turned into an integer.
    int t = 0;
    if (std::isfinite(time)) {
        float ms = 1000.0f * time;
        // Clamped to 0..5999999 ms, the most the seven digits can hold (99:59.999); fractions of a
        // millisecond are cut off.
        t = ms <= 0.0f ? 0 : (ms >= float(TIME_MS_MAX) ? TIME_MS_MAX : int(ms));
    }
    // 83.456 s gives 83456 ms and digits -1, 1, 2, 3, 4, 5, 6: a blank tens-of-minutes, 1 minute,
    // 23 seconds and 456 ms. -1 marks that blank leading digit.
    out[0] = t / 600000 == 0 ? -1 : t / 600000;
    out[1] = (t % 600000) / 60000;
    out[2] = (t % 60000) / 10000;
    out[3] = (t % 10000) / 1000;
    out[4] = (t % 1000) / 100;
    out[5] = (t % 100) / 10;
    out[6] = t % 10;
}

// digit_images needs ten entries, one per decimal digit, and slots needs TIME_DIGITS; a -1 digit
// becomes IMAGE_BLANK.
void changeTextureTime(clConsoleAnimObj& obj, float time, const int* slots, const int* digit_images)
{
    int d[TIME_DIGITS];
    timeDigits(time, d);
    for (int i = 0; i < TIME_DIGITS; ++i) {
        replaceImage(obj, slots[i], d[i] < 0 ? int(IMAGE_BLANK) : digit_images[d[i]]);
    }
}

// Keeps the low n digits of points and puts a cycling digit 1..9, taken from w, just above them:
// points 4567, n 2 and w 13 give 67 + 5 x 100 = 567.
int spinValue(int points, int n, int w)
{
    int pow10 = 1;
    for (int i = 0; i < n && i < POINT_DIGITS; ++i) {
        pow10 *= 10;
    }
    return points % pow10 + (w % 9 + 1) * pow10;
}

// w is the frame counter, s the first frame, d the frames per settled digit and e the last frame.
// It returns 0 before s and points after e. In between, one more low digit settles every d frames
// (s 10, d 5, w 22 gives two). Once all digits settle, w jumps past e and the score sound stops;
// *started is true only on the frame the sound starts.
int countUpFrame(int points, int digits, int& w, int s, int d, int e, bool* started)
{
    *started = false;
    if (w < s) {
        return 0;
    }
    if (w > e) {
        return points;
    }
    if (w == s && points > 0) {
        playScoreSE();
        *started = true;
    }
    const int n = (w - s) / d;
    if (n >= digits) {
        w = e + 1;
        stopScoreSE();
        return points;
    }
    return spinValue(points, n, w);
}

// Gives each landing a slot in a 24-entry layout: right-side landings from 0 and left-side from
// 12, each side capped at 12 via the caller's counters. A side with six or fewer landings shifts 6
// along, so the first left landing of a 4-landing left side gets 12 + 0 + 6 = 18.
int memberLandingSlot(const cRaceLandData* data, int i, int& left_num, int& right_num)
{
    const bool left = data->getIsLeftPlayer(i);
    int& placed = left ? left_num : right_num;
    if (placed >= 12) {
        return -1;
    }
    int slot = (left ? 12 : 0) + placed++;
    if (landingNumOf(data, left) <= 6) {
        slot += 6;
    }
    return std::min(std::max(slot, 0), 23);
}

// Null data counts as 0 landings, and the count is kept within HISTORY_MAX.
int landingCount(const cRaceLandData* data)
{
    if (data == nullptr) {
        return 0;
    }
    return std::min(std::max(data->getNum(), 0), int(cRaceLandData::HISTORY_MAX));
}

int landingLevelImage(int level)
{
    return level >= 1 && level <= 4 ? image_id_change_landing_tex[level - 1] : int(IMAGE_BLANK);
}

// Levels 1..4 are the good, excellent, fantastic and amazing grades that cRaceLandData records;
// anything else scores 0.
int landingPoints(int level)
{
    static const int points[4] = {10000, 15000, 20000, 30000};
    return level >= 1 && level <= 4 ? points[level - 1] : 0;
}

// Start offset into the 12-entry dummy table that keeps first + shown below 12: 4 landings use
// entries 3..6, 10 use 2..11, and 11 or 12 start at 0.
int landingDummyFirst(int n)
{
    return n <= 4 ? 3 : (n <= 10 ? 2 : 0);
}

int landingPointsOf(const cRaceLandData* data, bool left)
{
    int sum = 0;
    for (int i = 0; i < landingCount(data); ++i) {
        if (data->getIsLeftPlayer(i) == left) {
            sum += landingPoints(data->getHistory(i));
        }
    }
    return sum;
}

int landingNumOf(const cRaceLandData* data, bool left)
{
    int n = 0;
    for (int i = 0; i < landingCount(data); ++i) {
        n += data->getIsLeftPlayer(i) == left ? 1 : 0;
    }
    return n;
}

int memberLandingNum(const cRaceLandData* data, int member)
{
    // Member 0 is the left side and 1 the right; any other member has no landings.
    return member == 0 || member == 1 ? landingNumOf(data, member == 0) : 0;
}

// Sums in 64 bits so large point totals cannot overflow. It returns 1 only when the right side is
// strictly ahead, so a tie goes to the left (0).
int winnerOf(int left_points, int right_points, const cRaceLandData* data)
{
    const long long left = (long long)left_points + landingPointsOf(data, true);
    const long long right = (long long)right_points + landingPointsOf(data, false);
    return left < right ? 1 : 0;
}

// With animate, the icon plays entry frames 1..35 with the landing sound; otherwise it jumps
// straight into its loop, as when a skip reveals the rest.
void revealLandingIcon(clConsoleAnimObj& icon, clConsoleAnimObj& panel, int anchor, int level, bool animate)
{
    icon.setOffsetPosY(-6.0f);
    if (animate) {
        icon.setAnimeParam(1, 35, ANM_FEND);
    } else {
        icon.setAnimeParam(27, 50, ANM_FLOOP);
    }
    replaceImage(icon, IMAGE_LANDING_LEVEL_SLOT, landingLevelImage(level));
    replaceImage(panel, anchor, &icon.anime());
    if (animate) {
        playSE(RESULT_SE_LANDING);
    }
}

// Each icon whose play-once row ends starts looping from first, with last + 1 passed as the end
// frame.
void updateIcons(const std::unique_ptr<clConsoleAnimObj>* icons, int n, int first, int last)
{
    for (int i = 0; i < n; ++i) {
        icons[i]->update();
        if (icons[i]->isBound()) {
            icons[i]->setAnimeParam(first, last + 1, ANM_FLOOP);
        }
    }
}

// Reveals one landing icon every `every` frames, up to 12, then waits hold frames after the last;
// every must be positive because it divides wait_count. It returns false while that runs. On skip,
// once the hold passes, or with null data, it reveals any remaining icons in their loop without
// sound and returns true. An end_frame of 0 means the hold is not yet scheduled.
bool stepLandingsOneMember(const cRaceLandData* data, const std::unique_ptr<clConsoleAnimObj>* icons,
                           clConsoleAnimObj& panel, int& shown, int& end_frame, int& wait_count, int every, int hold,
                           bool skip)
{
    const int n = std::min(landingCount(data), 12);
    const int first = landingDummyFirst(n);
    if (data != nullptr) {
        if (shown < n && wait_count % every == 0) {
            revealLandingIcon(*icons[shown], panel, image_id_change_landing_dummy[first + shown],
                              data->getHistory(shown), true);
            ++shown;
        }
        if (shown >= n && end_frame == 0) {
            end_frame = wait_count + hold;
        }
        ++wait_count;
    }
    updateIcons(icons, shown, 27, 49);
    if (!skip && data != nullptr && !(end_frame >= 1 && wait_count > end_frame)) {
        return false;
    }
    for (; data != nullptr && shown < n; ++shown) {
        revealLandingIcon(*icons[shown], panel, image_id_change_landing_dummy[first + shown], data->getHistory(shown),
                          false);
    }
    return true;
}

bool rankRange(int rank, stRankRange* r)
{
    if (rank == 1) {
        *r = {321, 141, 175, 181};
    } else if (rank == 2) {
        *r = {161, 71, 105, 111};
    } else if (rank == 3) {
        *r = {641, 211, 245, 251};
    } else if (rank >= 4 && rank <= 9) {
        *r = {1, 1, 35, 41};
    } else if (rank >= 10 && rank <= 99) {
        *r = {481, 281, 315, 321};
    } else {
        return false;
    }
    return true;
}

// Ranks 1 and 2 keep the images the animation already has. For 10..99 the tens and ones digits
// each pick from entries 10 onward of image_id_rank_tbl, so rank 27 uses entries 12 and 17.
void replaceRankImages(clConsoleAnimObj& obj, int rank)
{
    if (rank == 3) {
        replaceImage(obj, 924, 2658);
        replaceImage(obj, 2004, 198);
        replaceImage(obj, 1133, 1132);
        replaceImage(obj, 833, 18);
        replaceImage(obj, 2544, 2194);
    } else if (rank >= 4 && rank <= 9) {
        replaceImage(obj, 982, image_id_rank_tbl[rank]);
        replaceImage(obj, 725, IMAGE_BLANK);
    } else if (rank >= 10 && rank <= 99) {
        replaceImage(obj, 937, image_id_rank_tbl[10 + rank / 10]);
        replaceImage(obj, 939, image_id_rank_tbl[10 + rank % 10]);
    }
}

// The position animations change only for ranks that rankRange accepts, but the rank images are
// swapped for any rank.
void startRankDisplay(clConsoleAnimObj& panel, clConsoleAnimObj& pos_in, clConsoleAnimObj& pos_out, int rank)
{
    playSE(RESULT_SE_RANK);
    panel.setAnimeParam(1, 200, ANM_FEND);
    stRankRange r;
    if (rankRange(rank, &r)) {
        pos_in.setAnimeParam(r.in_start, r.in_start + 159, ANM_FEND);
        pos_out.setAnimeParam(r.out_start, r.out_start + 33, ANM_FEND);
    }
    replaceRankImages(pos_in, rank);
    replaceRankImages(pos_out, rank);
}

bool stepTime(clConsoleAnimObj& pos_in, clConsoleAnimObj& panel, float time, bool& skip)
{
    pos_in.update();
    // Waits for pos_in's row to end unless skipped, then clears the skip so it ends only this
    // stage.
    if (!skip && !pos_in.isBound()) {
        return false;
    }
    skip = false;
    changeTextureTime(panel, time, time_slot_result, image_id_result_uni_list);
    return true;
}

bool stepPointsLeave(clConsoleAnimObj& panel, clConsoleAnimObj& pos_out, int rank, bool counted, bool& skip)
{
    stRankRange r;
    // pos_out settles into a short loop once its entry ends or on a skip.
    if ((skip || pos_out.isBound()) && rankRange(rank, &r)) {
        pos_out.setAnimeParam(r.hold_start, r.hold_start + 5, ANM_FLOOP);
    }
    // Completes only when the count-up is done and the panel's row has ended, or on a skip.
    if (!skip && !(counted && panel.isBound())) {
        return false;
    }
    skip = false;
    panel.setAnimeParam(201, 202, ANM_FLOOP);
    stopScoreSE();
    return true;
}

void leaveLandings(clConsoleAnimObj& panel, int grade, int comment, bool& skip)
{
    skip = false;
    panel.setAnimeParam(203, 358, ANM_FEND);
    // grade indexes the grade tables directly, so it must be below GRADE_MAX.
    replaceImage(panel, IMAGE_GRADE_SLOT, nsRaceGrade::image_id_race_rank_list[grade]);
    replaceImage(panel, IMAGE_COMMENT_SLOT, comment);
    playSE(RESULT_SE_GRADE);
}

bool stepGradeVoice(clConsoleAnimObj& panel, int& wait_count, int& wait_frame, int grade, bool& skip)
{
    ++wait_count;
    // The grade voice plays when wait_count reaches wait_frame, and the takedown sound plays 30
    // frames later.
    if (wait_count == wait_frame) {
        playVoice(nsRaceGrade::result_rank_voice_id[grade]);
    }
    if (wait_count == wait_frame + 30) {
        playSE(RESULT_SE_TAKEDOWN);
    }
    if (!skip && !panel.isBound()) {
        return false;
    }
    skip = false;
    panel.setAnimeParam(359, 370, ANM_FLOOP);
    // Sets up the 90-frame hold that stepHold counts.
    wait_frame = 90;
    wait_count = 0;
    return true;
}

bool stepHold(clConsoleAnimObj& panel, clConsoleAnimObj& pos_out, int& wait_count, int wait_frame, int rank,
              bool skip)
{
    ++wait_count;
    // Holds until wait_frame frames have passed or a skip arrives, then starts the exit rows of
    // the panel and, for accepted ranks, pos_out.
    if (!skip && wait_count < wait_frame) {
        return false;
    }
    panel.setAnimeParam(371, 390, ANM_FEND);
    stRankRange r;
    if (rankRange(rank, &r)) {
        pos_out.setAnimeParam(r.leave_start, r.leave_start + 19, ANM_FEND);
    }
    return true;
}

bool stepLeave(clConsoleAnimObj& panel, bool& skip)
{
    if (!skip && !panel.isBound()) {
        return false;
    }
    // Leaves skip set when the panel's exit has ended, unlike the earlier stages, which clear it.
    skip = true;
    return true;
}

void referenceVersusImages(bool load)
{
    static const int strip[] = {IMAGE_CPU_TAKEDOWN};
    referenceImages(image_id_change_player, 4, load);
    referenceImages(image_id_change_takedown, 6, load);
    referenceImages(image_id_change_mycar_takedown, 6, load);
    referenceImages(strip, 1, load);
}

void startVersusRank(clConsoleAnimObj& panel, clConsoleAnimObj& banner, clConsoleAnimObj& number, int rank)
{
    playSE(RESULT_SE_RANK);
    panel.setAnimeParam(1, 200, ANM_FEND);
    static const int banner_start[5] = {1, 321, 161, 641, 1};
    static const int number_start[5] = {1, 141, 71, 211, 1};
    // Ranks outside 1..4 use entry 0, whose starts match the rank 4 entry.
    const int k = rank >= 1 && rank <= 4 ? rank : 0;
    banner.setAnimeParam(banner_start[k], banner_start[k] + 159, ANM_FEND);
    number.setAnimeParam(number_start[k], number_start[k] + 33, ANM_FEND);
    if (rank == 1) {
        replaceImage(banner, 908, 908);
        replaceImage(number, 908, image_id_rank_tbl[1]);
    } else if (rank == 2) {
        replaceImage(banner, 924, 924);
        replaceImage(banner, 2004, 2004);
        replaceImage(number, 924, image_id_rank_tbl[2]);
        replaceImage(number, 2004, 2004);
    } else if (rank == 3) {
        replaceRankImages(banner, 3);
        replaceRankImages(number, 3);
    } else if (rank == 4) {
        replaceImage(banner, 982, 2669);
        replaceImage(banner, 725, IMAGE_BLANK);
        replaceImage(number, 982, image_id_rank_tbl[4]);
        replaceImage(number, 725, IMAGE_BLANK);
    }
    // The panel shows the car of this cabinet's active machine.
    replaceImage(panel, IMAGE_MYCAR_SLOT, image_id_change_mycar_takedown[playerCarId(activeMachine())]);
}

void positionVoice(int rank, int& sound_frames)
{
    static const int voices[4] = {60, 65, 66, 67};
    // The position voice plays on the 30th call after sound_frames was reset, for ranks 1..4 only;
    // stepVersusBanner resets the count when the banner ends.
    if (++sound_frames == 30 && rank >= 1 && rank <= 4) {
        playVoice(voices[rank - 1]);
    }
}

bool stepVersusBanner(clConsoleAnimObj& banner, clConsoleAnimObj& panel, int rank, float time, int& sound_frames,
                      bool& skip)
{
    banner.update();
    positionVoice(rank, sound_frames);
    if (!skip && !banner.isBound()) {
        return false;
    }
    skip = false;
    changeTextureTime(panel, time, time_slot_result, image_id_result_uni_list);
    sound_frames = 0;
    return true;
}

void holdVersusNumber(clConsoleAnimObj& number, int rank, bool skip)
{
    stRankRange r;
    if ((skip || number.isBound()) && rankRange(rank, &r)) {
        number.setAnimeParam(r.hold_start, r.hold_start + 5, ANM_FLOOP);
    }
}

void closeVersus(clConsoleAnimObj& panel, clConsoleAnimObj& number, int rank, bool& skip)
{
    panel.setAnimeParam(371, 390, ANM_FEND);
    stRankRange r;
    if (rankRange(rank, &r)) {
        number.setAnimeParam(r.leave_start, r.leave_start + 19, ANM_FEND);
    }
    skip = true;
}

// victim selects both the car image and the player image; takedownVictim keeps it within 0..3 for
// the four-entry player table.
void revealTakedownIcon(clConsoleAnimObj& icon, clConsoleAnimObj& panel, int anchor, int victim)
{
    icon.setAnimeParam(1, 35, ANM_FEND);
    replaceImage(icon, IMAGE_TAKEDOWN_CAR_SLOT, image_id_change_takedown[playerCarId(victim)]);
    replaceImage(icon, IMAGE_TAKEDOWN_PLAYER_SLOT, image_id_change_player[victim]);
    replaceImage(panel, anchor, &icon.anime());
}

void drawCpuTakedownStrip(clSpriteManager* manager, int n, int c)
{
    if (n <= 0 || manager == nullptr) {
        return;
    }
    const float gap = std::min(1226.0f / float(n), 44.0f);
    const float x0 = float(std::min(12 * c, 1226));
    const int file = GlobalImageIdToRegionImageId(IMAGE_CPU_TAKEDOWN);
    for (int i = 0; i < n; ++i) {
        clSpriteEntry e(file, false);
        e.setPosition(x0 - float(i) * gap, float(732 + (i + c) % 2), 0.0f);
        manager->entry(e);
    }
}

void referenceAnimes(const int* animes, int n, bool load)
{
    for (int i = 0; i < n; ++i) {
        // A throwaway anime with no sprite manager is set to each id only so that its sprites can
        // be loaded or freed.
        clSpriteAnime anm(nullptr);
        anm.setAnime(animes[i], ANM_FLOOP, 0, 0, 10000);
        if (load) {
            anm.loadSprite();
        } else {
            anm.freeSprite();
        }
    }
}

void referenceImages(const int* images, int n, bool load)
{
    if (!clImageResourceManager::isLive()) {
        return;
    }
    clImageResourceManager& m = clImageResourceManager::getInstance();
    for (int i = 0; i < n; ++i) {
        int id = GlobalImageIdToRegionImageId(images[i]);
        // Ids that do not map to a file in the image manager are skipped.
        if (!m.isFileId(id)) {
            continue;
        }
        if (load) {
            m.load(id);
        } else {
            m.free(id, true);
        }
    }
}

void referenceCommonImages(bool load)
{
    referenceImages(image_id_result_uni_list, 10, load);
    referenceImages(nsRaceGrade::image_id_race_rank_list, nsRaceGrade::GRADE_MAX, load);
    referenceImages(image_id_rank_tbl, 20, load);
    referenceImages(image_id_change_landing_tex, 4, load);
}

void referenceCommentImages(bool load)
{
    for (const nsRaceGrade::stCommentSet& set : nsRaceGrade::s_comment_texture_table) {
        referenceImages(set.m_list, set.m_num, load);
    }
}

const clGameRule::clCarWork::stSoloWork& soloWork(int player, int member)
{
    // An invalid player or member, or a missing rule, yields this default-constructed record
    // instead of an out-of-range entry.
    static const clGameRule::clCarWork::stSoloWork blank;
    const clGameRule* r = rule();
    if (r == nullptr || player < 0 || player >= nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL || member < 0 ||
        member > 1) {
        return blank;
    }
    return r->mimp_car_list[player].m_solo_work[member];
}

int cpuTakedowns(int player)
{
    // Both members' counts are summed in 64 bits, with negatives read as 0, and capped at 1226,
    // which keeps drawCpuTakedownStrip's spacing at 1 px or more.
    long long n = 0;
    for (int m = 0; m < 2; ++m) {
        n += std::max(soloWork(player, m).m_num_othercar_takedown, 0);
    }
    return int(std::min(n, 1226LL));
}

int playerTakedowns(int player, int member)
{
    return std::max(soloWork(player, member).m_num_playercar_takedown, 0);
}

int takedownVictim(int player, int member, int i)
{
    if (i < 0 || i >= clGameRule::TAKEDOWN_LOG_MAX) {
        return 0;
    }
    int p = soloWork(player, member).m_takedown_log[i];
    // An out-of-range index or log entry reads as player 0.
    return p >= 0 && p <= 3 ? p : 0;
}

nsKelmorGameDef::emPlayerId activeMachine()
{
    if (!clGameIo::isLive()) {
        // Falls back to PLAYER_ID_1 when game io is not live.
        return nsKelmorGameDef::PLAYER_ID_1;
    }
    return clGameIo::getInstance().getActiveMachineId();
}

int machineId()
{
    return clSqAppConf::isLive() ? int(clSqAppConf::getInstance().m_machine_id) : 0;
}

bool isUnison()
{
    return clGameIo::isLive() &&
           clGameIo::getInstance().getTwoPlayerSubMode() == nsKelmorGameDef::SUBMODE_2P_UNISON_MODE;
}

int playerCarId(int player)
{
    if (!clGameIo::isLive() || player < 0 || player > 3) {
        return 0;
    }
    int car = clGameIo::getInstance().getCarId(nsKelmorGameDef::emPlayerId(player));
    // Car ids outside the player car range read as 0.
    return car >= 0 && car < nsKelmorGameDef::CAR_ID_PLAYER_CAR_MEMBER ? car : 0;
}

int continuedWinCount(int machine)
{
    if (!clGameIo::isLive() || machine < 0 || machine > 3) {
        return 0;
    }
    return clGameIo::getInstance().getContinuedWinCount(nsKelmorGameDef::emPlayerId(machine));
}

int currentMember()
{
    const clGameRule* r = rule();
    // Clamped to member 0 or 1, the only members soloWork accepts.
    return r == nullptr ? 0 : std::min(std::max(r->getCurrentPlayer(), 0), 1);
}

void playSE(int id)
{
    // Each sound helper does nothing when the race service or its sound object is missing.
    if (clRaceSound* s = sound()) {
        s->playResultOneShotSE(id);
    }
}

void playScoreSE()
{
    if (clRaceSound* s = sound()) {
        s->playResultScoreSE();
    }
}

void stopScoreSE()
{
    if (clRaceSound* s = sound()) {
        s->stopResultScoreSE();
    }
}

void playVoice(int voice)
{
    if (clRaceSound* s = sound()) {
        s->playStreamVoice_Global(voice, 1.0f);
    }
}

}  // namespace nsRaceResult
