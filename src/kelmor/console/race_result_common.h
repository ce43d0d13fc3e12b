#pragma once

#include <memory>

#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/game_rule.h"

class clConsoleAnimObj;
class clSpriteAnimeReplace;
class clSpriteManager;

// What the result screens share: their image tables, the digit displays,
// the count-up, the position display, landing icons and the computer-car
// takedown strip, and their reads of the race state.
namespace nsRaceResult {

typedef clRaceConsoleJumpPop::cRaceLandData cRaceLandData;

enum { IMAGE_BLANK = 1, POINT_MAX = 9999999, POINT_DIGITS = 7, TIME_DIGITS = 7 };

extern const int image_id_result_uni_list[10];
extern const int image_id_rank_tbl[20];
extern const int image_id_change_landing_tex[4];
extern const int image_id_change_landing_dummy[12];
extern const int image_id_change_landing_dummy_MDX[24];
// Point slot groups, millions first.
extern const int point_slot_plain[POINT_DIGITS];
extern const int point_slot_second[POINT_DIGITS];
// Time slots, tens of minutes first: the digit pictures 0 to 6 themselves.
extern const int time_slot_result[TIME_DIGITS];

// Result sounds of the race sound's result list.
enum {
    RESULT_SE_RANK = 0,
    RESULT_SE_TICK = 1,
    RESULT_SE_TA_RANKING = 2,
    RESULT_SE_TA_TOTAL = 3,
    RESULT_SE_LANDING = 8,
    RESULT_SE_GRADE = 9,
    RESULT_SE_WINNER = 10,
    RESULT_SE_TAKEDOWN = 11,
};

// An image replacement, or an attachment of an animation, on an image the
// language of the catalogue has; one it lacks is left alone (asking for it
// would drop every replacement of the animation).
void replaceImage(clConsoleAnimObj& obj, int src, int dst);
void replaceImage(clConsoleAnimObj& obj, int src, clSpriteAnimeReplace* attached);

// Digit-count rule: the points held to 0..9999999 and their decimal digits
// (0 for 0).
int clampPoint(int point, int* digits);
// The seven pictures of a value, millions first: leading zeros blank, the
// units always a digit.
void pointImages(int value, const int* digit_images, int out[POINT_DIGITS]);
void changeTexturePoint(clConsoleAnimObj& obj, int value, const int* slots, int slot_num, const int* digit_images);
// The seven digits of a time (m:ss.mmm with tens of minutes), -1 for the
// blank tens of minutes. A time that is not finite shows 0:00.000.
void timeDigits(float time, int out[TIME_DIGITS]);
void changeTextureTime(clConsoleAnimObj& obj, float time, const int* slots, const int* digit_images);
// Count-up: the lowest n digits final, digit n spinning on the counter w.
int spinValue(int points, int n, int w);

// One frame of a one-member count-up on the step counter w: start frame s,
// d frames a digit, last frame e. Starts the count sound at s (started set
// true) and stops it when the last digit is placed, jumping w to e + 1.
// Returns the value to show.
int countUpFrame(int points, int digits, int& w, int s, int d, int e, bool* started);

// Landings: the count read as 0..32, the level picture (blank outside 1..4)
// and the points a level is worth (0 outside 1..4).
int landingCount(const cRaceLandData* data);
int landingLevelImage(int level);
int landingPoints(int level);
// The first dummy of a centred row of n icons on a one-member panel.
int landingDummyFirst(int n);
// Points of the landings of one member (true: the left member).
int landingPointsOf(const cRaceLandData* data, bool left);
int landingNumOf(const cRaceLandData* data, bool left);
// Landings of member 0 (left) or 1 (right); 0 for any other member.
int memberLandingNum(const cRaceLandData* data, int member);
// 1 when the right member's points and landing points beat the left's.
int winnerOf(int left_points, int right_points, const cRaceLandData* data);

// The dummy of landing i on a two-member panel (the left member's half from
// 12, a member with six or fewer landings from the middle of its half), -1
// when its member already shows twelve. Counts the member's icons.
int memberLandingSlot(const cRaceLandData* data, int i, int& left_num, int& right_num);

// Starts icon k: offset, frames 1 to 34 once (or straight into its loop),
// level picture, placed at the anchor of the panel.
void revealLandingIcon(clConsoleAnimObj& icon, clConsoleAnimObj& panel, int anchor, int level, bool animate);
// Updates n icons; an icon that played its range loops frames first..last.
void updateIcons(const std::unique_ptr<clConsoleAnimObj>* icons, int n, int first, int last);

// One frame of the landing step of a one-member panel: the first
// min(count, 12) landings, one each `every` frames, then `hold` frames. True
// on the frame it leaves (a skip, no record, or the hold over); a skip places
// the rest at once.
bool stepLandingsOneMember(const cRaceLandData* data, const std::unique_ptr<clConsoleAnimObj>* icons,
                           clConsoleAnimObj& panel, int& shown, int& end_frame, int& wait_count, int every, int hold,
                           bool skip);

// Position display ranges by rank; false for rank 100 and above (and below 1).
struct stRankRange {
    int in_start;
    int out_start;
    int hold_start;
    int leave_start;
};
bool rankRange(int rank, stRankRange* r);
// The replacements of the single screens' position animations.
void replaceRankImages(clConsoleAnimObj& obj, int rank);

// The steps the two single screens share. Each returns true on the frame
// the step leaves, having done what leaving does.
// Rank: sound, panel frames 1 to 199, position-in and -out by rank.
void startRankDisplay(clConsoleAnimObj& panel, clConsoleAnimObj& pos_in, clConsoleAnimObj& pos_out, int rank);
// Time: waits for position-in; then the time goes into the panel.
bool stepTime(clConsoleAnimObj& pos_in, clConsoleAnimObj& panel, float time, bool& skip);
// Points, after the count of the frame: position-out holds when it ended;
// leaves when skipped or counted with the panel ended.
bool stepPointsLeave(clConsoleAnimObj& panel, clConsoleAnimObj& pos_out, int rank, bool counted, bool& skip);
// Landings, once they are over: grade letter and comment into the panel.
void leaveLandings(clConsoleAnimObj& panel, int grade, int comment, bool& skip);
// Grade voice (panel already updated): the voice at wait_frame, sound 11
// 30 frames later; leaves when the panel ended.
bool stepGradeVoice(clConsoleAnimObj& panel, int& wait_count, int& wait_frame, int grade, bool& skip);
// Hold, then the panel and position-out leave; the skip stays set.
bool stepHold(clConsoleAnimObj& panel, clConsoleAnimObj& pos_out, int& wait_count, int wait_frame, int rank,
              bool skip);
bool stepLeave(clConsoleAnimObj& panel, bool& skip);

// The versus screens' shared steps.
extern const int image_id_change_mycar_takedown[6];
extern const int image_id_change_takedown[6];
extern const int image_id_change_player[4];
// The images both versus screens hold besides the common ones.
void referenceVersusImages(bool load);
// Rank: sound, panel frames 1 to 199, banner and number by rank, the own car.
void startVersusRank(clConsoleAnimObj& panel, clConsoleAnimObj& banner, clConsoleAnimObj& number, int rank);
// The position voice, 30 frames into the banner.
void positionVoice(int rank, int& sound_frames);
// Banner and position voice; then the time into the panel.
bool stepVersusBanner(clConsoleAnimObj& banner, clConsoleAnimObj& panel, int rank, float time, int& sound_frames,
                      bool& skip);
// The number loops its hold range once it ended (or on a skip).
void holdVersusNumber(clConsoleAnimObj& number, int rank, bool skip);
// After the linked cabinets met: panel and number leave, the skip is set.
void closeVersus(clConsoleAnimObj& panel, clConsoleAnimObj& number, int rank, bool& skip);
// Takedown icon of a taken-down cabinet, placed at the anchor.
void revealTakedownIcon(clConsoleAnimObj& icon, clConsoleAnimObj& panel, int anchor, int victim);

// The strip of computer cars taken down: n icons sliding in, frame c.
void drawCpuTakedownStrip(clSpriteManager* manager, int n, int c);

// One reference more (load) or less on every image of the animations and
// on the images listed.
void referenceAnimes(const int* animes, int n, bool load);
void referenceImages(const int* images, int n, bool load);
// The images every single and versus screen holds: digits, grades, position
// digits and landing levels.
void referenceCommonImages(bool load);
// The grade comments, which the single screens draw.
void referenceCommentImages(bool load);

// Race state reads, safe when the race is not there or an index is out of
// range (a blank record, slot 0, count 0).
const clGameRule::clCarWork::stSoloWork& soloWork(int player, int member);
nsKelmorGameDef::emPlayerId activeMachine();
// Takedowns of a car: computer cars by both members (held to 0..1226, one
// strip icon a pixel at the most), player cars by one member.
int cpuTakedowns(int player);
int playerTakedowns(int player, int member);
// Entry i of a member's takedown log as a cabinet 0..3 (0 outside).
int takedownVictim(int player, int member, int i);
int machineId();
bool isUnison();
// Car id of a cabinet 0..3 (0 outside), held to the six player cars.
int playerCarId(int player);
int continuedWinCount(int machine);
int currentMember();

// Race sound, when a race is running.
void playSE(int id);
void playScoreSE();
void stopScoreSE();
void playVoice(int voice);

}  // namespace nsRaceResult
