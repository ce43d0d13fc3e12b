/*
 * Runs the chemistry result screen as a frame-driven state machine in update. It plays an intro,
 * waits, and then sweeps a circular meter toward the teamwork angle along a randomly chosen
 * script. Stars then fly in and add the last degrees. Finally it reveals the percentage digits, a
 * comment, the rank and voice lines. setChemistry must run first, since it stores the rank and
 * goal flags and derives the target angle and comment from the game rule. _nDispDeg is the shared
 * meter angle: the script and the star phase set it through showAngle_, update turns it into a
 * colour, and draw masks the meter into a frame buffer in that colour. A start press ends each
 * wait, the meter script and the star flight at once.
 */
#include "kelmor/console/race_console_result_chemistry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kelmor/console/console_link_values.h"
#include "kelmor/console/console_util.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/fbo.h"
#include "kernel/input_interface.h"
#include "kernel/sound_manager.h"
#include "sprite/sprite_manager.h"

const int clRaceConsoleResultChemistry::chem_percent_pos[10] = {2283, 2282, 2281, 2280, 2644,
                                                                 2286, 2285, 2284, 2279, 2278};
const int clRaceConsoleResultChemistry::comment_table[24] = {
    1976, 1977, 32,   1975, 2212, 1966, 2157, 712,  639,  1764, 719,  1862,
    1810, 1723, 1604, 1818, 1062, 1514, 2360, 1719, 1277, 1917, 1276, 1277};
const int clRaceConsoleResultChemistry::image_number_id_1[10] = {1390, 1390, 1626, 390, 2722,
                                                                  315,  669,  2120, 928, 58};
const int clRaceConsoleResultChemistry::image_th[5] = {1152, 1274, 1468, 1559, 1152};
const int clRaceConsoleResultChemistry::image_number_id_2[10] = {2088, 2622, 1605, 105,  2685,
                                                                  818,  1821, 1899, 2679, 1771};
const int clRaceConsoleResultChemistry::cn_image_id_list[3] = {701, 326, 748};
const int clRaceConsoleResultChemistry::rank_in_images[4] = {3, 1567, 2430, 1665};

namespace {

const float DEG = 3.14159265f / 180.0f;
const float CENTRE_X = 640.0f;
const float CENTRE_Y = 384.0f;
// From (0, 0) to the centre.
const float STAR_START_LEN = 746.3618f;

// Reflects out-of-range angles back into 0..360: a negative angle is negated, and one above 360
// becomes 720 − d. Example: 400 gives 320 and −30 gives 30. After at most eight folds a clamp
// finishes the job.
int foldAngle(int hdeg)
{
    for (int i = 0; i < 8 && (hdeg < 0 || hdeg > 360); ++i) {
        hdeg = hdeg < 0 ? -hdeg : 720 - hdeg;
    }
    return std::min(std::max(hdeg, 0), 360);
}

// Easing over x in 0..1. Type 1 eases out with a quarter sine, type 3 eases in with x⁴, type 4
// eases out with a square root, and any other type is linear. Example: x 0.5 gives 0.707, 0.0625,
// 0.707 and 0.5 respectively.
float curve(int htype, float x)
{
    switch (htype) {
    case 1:
        return std::sin(90.0f * x * DEG);
    case 3:
        return x * x * x * x;
    case 4:
        return std::sqrt(x);
    default:
        return x;
    }
}

}  // namespace

clRaceConsoleResultChemistry::clRaceConsoleResultChemistry(clSpriteManager* hsprite_manager)
    : m_meta_mask(330, true)
{
    for (auto& m : m_mete_mask_sprite_manager) {
        m.reset(new clSpriteManager(20));
    }
    // Of the three managers, only manager 1 is used by the meter objects and by draw.
    clSpriteManager* meter = m_mete_mask_sprite_manager[1].get();
    m_chem_obj.reset(new clConsoleAnimObj(hsprite_manager, 252, false, ANM_ERASE));
    m_chem_rank.reset(new clConsoleAnimObj(hsprite_manager, 128, false, ANM_ERASE));
    m_chem_graph_r_obj.reset(new clConsoleAnimObj(meter, 56, false, ANM_ERASE));
    m_chem_graph_r_mask_obj.reset(new clConsoleAnimObj(meter, 120, false, ANM_ERASE));
    m_chem_scale_obj.reset(new clConsoleAnimObj(hsprite_manager, 35, false, ANM_ERASE));
    m_chem_graph_r_obj->setPosition(CENTRE_X, CENTRE_Y);
    m_chem_graph_r_mask_obj->setPosition(CENTRE_X, CENTRE_Y);
    m_chem_scale_obj->setPosition(CENTRE_X, CENTRE_Y);
    m_chem_obj->setAnimeParam(1, 80, ANM_FEND);
    m_chem_graph_r_obj->setAnimeParam(0, 1, ANM_FEND);
    m_chem_graph_r_mask_obj->setAnimeParam(0, 1, ANM_FEND);
    m_meta_mask.setPosition(130.0f, -130.0f, 0.0f);
    m_meta_mask.setScale(1.0f, 1.0f);
    m_meta_mask.setBlendMode(nsSprite::BLEND_MODE_ZERO_SRC_ALPHA);
    for (sMeterStarStruct& s : _MeterStarArray) {
        s._pAnimeStar.reset(new clConsoleAnimObj(hsprite_manager, 4, false, ANM_ERASE));
    }
}

clRaceConsoleResultChemistry::~clRaceConsoleResultChemistry()
{
    stopSound_();
}

void clRaceConsoleResultChemistry::setChemistry(bool, nsKelmorGameDef::emStageId, float, bool bGoalFlag,
                                                int nPlayerRank, const clRaceConsoleJumpPop::cRaceLandData*,
                                                int rankin_rank)
{
    _nPlayerRank = nPlayerRank;
    _nPlayerRankingRank = rankin_rank;
    _bGoal = bGoalFlag;
    clGameRule* rule = ConsoleGameRule();
    const int p = rule != nullptr ? rule->getTeamworkPercentage() : 0;
    // 3.6 degrees per percent, so 100 % makes a full 360 and anything above it saturates. Example:
    // 45 % gives 162.
    _nPlayerDeg = ConsoleSaturate(float(p) * 3.6f, 0, 360);
    _nChemistryVal = p;
    // Bands step by 3, so each band owns three comments and rand picks one of them. Example: 85 %
    // falls in band 6 and gives comment 6, 7 or 8; below 20 % gives 21..23.
    const int band = p >= 100 ? 0 : p >= 90 ? 3 : p >= 80 ? 6 : p >= 70 ? 9 : p >= 60 ? 12 : p >= 50 ? 15 : p >= 20 ? 18 : 21;
    _nComment = band + std::rand() % 3;
}

// Counts frames and returns true once hframes have passed, then resets the counter. A start press
// fills the counter so the wait ends this frame. Callers zero _nWaitTimer before starting a new
// wait.
bool clRaceConsoleResultChemistry::wait_(int hframes, bool hstart)
{
    ++_nWaitTimer;
    if (hstart) {
        _nWaitTimer = hframes;
    }
    if (_nWaitTimer < hframes) {
        return false;
    }
    _nWaitTimer = 0;
    return true;
}

void clRaceConsoleResultChemistry::panel_(int hfirst, int hframes, ANM hmode)
{
    m_chem_obj->setAnimeParam(hfirst, hfirst + hframes, hmode);
}

// Returns RGBA packed high byte first, chosen by angle. Below 72 it is blue, fading to green by
// 108. It stays green to 162, fades to red by 198, stays red to 252, and fades to yellow by 288.
// Example: 90 gives a = 0.5, so green and blue are both 127.
unsigned clRaceConsoleResultChemistry::meterColor(int d)
{
    auto rgba = [](float r, float g, float b) {
        return (unsigned(r) << 24) | (unsigned(g) << 16) | (unsigned(b) << 8) | 0xFFu;
    };
    if (d < 72) {
        return 0x0000FFFFu;
    }
    if (d < 108) {
        const float a = float(108 - d) / 36.0f;
        return rgba(0.0f, (1.0f - a) * 255.0f, a * 255.0f);
    }
    if (d < 162) {
        return 0x00FF00FFu;
    }
    if (d < 198) {
        const float m = float(198 - d) / 36.0f;
        return rgba((1.0f - m) * 255.0f, m * 255.0f, 0.0f);
    }
    if (d < 252) {
        return 0xFF0000FFu;
    }
    if (d < 288) {
        const float a = float(288 - d) / 36.0f;
        return rgba(255.0f, (1.0f - a) * 255.0f, 0.0f);
    }
    return 0xFFFF00FFu;
}

void clRaceConsoleResultChemistry::showAngle_(int hdeg)
{
    _nDispDeg = hdeg;
    // Frame numbers equal degrees. Each object holds the single frame for the angle, and frame 0
    // is never used.
    const int frame = std::max(hdeg, 1);
    for (clConsoleAnimObj* a : {m_chem_graph_r_obj.get(), m_chem_graph_r_mask_obj.get(), m_chem_scale_obj.get()}) {
        a->setAnimeParam(frame, frame + 1, ANM_FBEGIN);
    }
}

void clRaceConsoleResultChemistry::countSound_()
{
    clRaceSound* sound = ConsoleRaceSound();
    // The score sound starts when the angle changes and stops on the first frame it holds still.
    // _bPlayMeterSE keeps the sound from restarting every frame.
    if (_nDispDeg != _nOldDispDeg && !_bPlayMeterSE) {
        _bPlayMeterSE = true;
        if (sound != nullptr) sound->playResultScoreSE();
    } else if (_nDispDeg == _nOldDispDeg && _bPlayMeterSE) {
        stopSound_();
    }
}

void clRaceConsoleResultChemistry::stopSound_()
{
    if (_bPlayMeterSE) {
        _bPlayMeterSE = false;
        if (clRaceSound* sound = ConsoleRaceSound()) {
            sound->stopResultScoreSE();
        }
    }
}

void clRaceConsoleResultChemistry::makeMeterScript_()
{
    // The script aims at the player angle minus the star count, which leaves the last _nStarNum
    // degrees to the star phase. Gp keeps frame counts non-negative.
    const int G = _nPlayerDeg - _nStarNum;
    const int Gp = std::max(G, 0);
    int n = 0;
    // Appends one move. Moves beyond MOVE_MAX are dropped, and _nMoveEndID is set from the number
    // actually kept.
    auto move = [&](int frames, int type, int from, int to) {
        if (n < MOVE_MAX) {
            _MeterMoveArray[n] = sMeterMoveStruct{0, frames, type, from, to};
            ++n;
        }
    };
    // There are six outcomes, so cases 0 and 1 make the plain ease-in twice as likely as the rest.
    // Example: G 160 in case 0 takes 80 frames to go from 0 to 160.
    switch (std::rand() % 6) {
    case 0:
    case 1:
        move(Gp / 2, 3, 0, G);
        break;
    case 2: {
        const int r1 = std::rand() % 55 + 10;
        // Overshoots or undershoots G by 10..64 degrees, switching direction if the target would
        // leave 0..360. It then holds and settles on G.
        int T = std::rand() % 64 <= 29 ? G + r1 : G - r1;
        if (T >= 360) T = G - r1;
        if (T <= 0) T = G + r1;
        move(35, 3, 0, T);
        move(30, 1, T, T);
        move(15, 1, T, G);
        break;
    }
    case 3: {
        const int R = std::rand() % 61 + 300;
        move(45, 1, 0, R);
        move(15, 0, R, R);
        // Climbs to 300..360 and holds. The return takes 10 frames plus one frame per 5 degrees of
        // distance.
        move(std::abs(Gp - R) / 5 + 10, 1, R, G);
        break;
    }
    case 4: {
        const int r = std::rand() % 110;
        int A = r + 30, B = 2 * A;
        // When B would lie within 9 degrees of G, both pauses move up, A by 10 and B by 20.
        if (std::abs(B - G) <= 9) {
            A = r + 40;
            B = 2 * A;
        }
        move(13, 0, 0, A);
        move(30, 0, A, A);
        move(13, 0, A, B);
        move(30, 0, B, B);
        move(45, 1, B, G);
        break;
    }
    default: {
        const int k = std::rand() % 4;
        // Spins one full circle, then k more spins, each faster. Example: with k 2 the spins take
        // 60, 40 and 30 frames.
        move(60, 0, 0, 360);
        for (int j = k - 1; j >= 0; --j) {
            move(50 - int((1.0f - float(j) / float(k)) * 20.0f), 0, 0, 360);
        }
        // One frame per 12 degrees of the goal. Example: G 240 takes 20 frames.
        move(int(float(Gp) * 0.083333336f), 4, 0, G);
        break;
    }
    }
    _nMoveEndID = n - 1;
}

// Advances the current move by one frame per call. When a move's count reaches its length, the
// angle snaps to its goal and the next move begins. A start press jumps straight to the final
// angle. On finishing, it stops the sound, resets the flash counter and timer, and passes to
// sub-mode 3.
void clRaceConsoleResultChemistry::meterScript_(bool hstart)
{
    int deg = _nDispDeg;
    bool done = false;
    if (hstart) {
        deg = _nPlayerDeg - _nStarNum;
        done = true;
    } else if (_nMoveID <= _nMoveEndID) {
        sMeterMoveStruct& m = _MeterMoveArray[_nMoveID];
        ++m._nCount;
        // A move of no frames ends at its goal.
        if (m._nCount >= m._nCountMax) {
            deg = m._nGoalDeg;
            ++_nMoveID;
        } else {
            const float x = float(m._nCount) / float(m._nCountMax);
            deg = m._nStartDeg + int(curve(m._nType, x) * float(m._nGoalDeg - m._nStartDeg));
        }
        done = _nMoveID > _nMoveEndID;
    } else {
        done = true;
    }
    // Overshoots and spins can leave 0..360, so the angle is folded back before display.
    showAngle_(foldAngle(deg));
    _nMeterColor = meterColor(_nDispDeg);
    countSound_();
    if (done) {
        stopSound_();
        _nMeterFlushCount = 0;
        _nWaitTimer = 0;
        _kSubMode = 3;
    }
}

void clRaceConsoleResultChemistry::startStars_()
{
    _nStartStarDeg = _nDispDeg;
    for (sMeterStarStruct& s : _MeterStarArray) {
        s._bUse = false;
    }
    // Without any stars the array stays empty, and starFlight_ ends the phase on its first call.
    const int N = std::min(_nStarNum, STAR_MAX);
    if (N <= 0) {
        return;
    }
    // Stars are split into 2..5 groups by how far the meter reached. Within a group of k stars, c
    // staggers each star's lifetime and spin. Example: 20 stars at 200 degrees gives 4 groups and
    // k 5; star 3 gets c 0.6, lives 24 + 15 = 39 frames and turns 3.38° per frame.
    _nStarLineNum = _nPlayerDeg <= 89 ? 2 : _nPlayerDeg <= 179 ? 3 : _nPlayerDeg <= 269 ? 4 : 5;
    const int k = std::max(N / _nStarLineNum, 1);
    const int F = std::min(2 * N, 40);
    for (int i = 0; i < N; ++i) {
        sMeterStarStruct& s = _MeterStarArray[i];
        const float c = float(i % k) / float(k);
        s._bUse = true;
        s._nAnimeFrame = int(c * float(F)) + 15;
        s._nFrame = 0;
        s._fStartLen = s._fLen = STAR_START_LEN;
        // Stars start evenly spaced around the circle.
        s._fRot = float(i) * 360.0f / float(N) * DEG;
        s._fRotSpeed = ((1.0f - c) * 7.7f + 0.3f) * DEG;
        s._pAnimeStar->setAnimeParam(25, 36, ANM_FLOOP);
        // Each star is parked off screen until starFlight_ first places it.
        s._pAnimeStar->setPosition(-100.0f, -100.0f);
        s._fX = s._fY = 0.0f;
    }
}

// Every live star spirals in: its radius shrinks linearly from the start length to 0 over its
// lifetime while it turns. n counts the stars that were live at the start of the frame. The meter
// shows the start angle plus the stars no longer in flight, so it climbs one degree per landed
// star.
void clRaceConsoleResultChemistry::starFlight_(bool hstart)
{
    int n = 0;
    for (sMeterStarStruct& s : _MeterStarArray) {
        if (!s._bUse) {
            continue;
        }
        ++n;
        ++s._nFrame;
        if (s._nFrame >= s._nAnimeFrame) {
            s._bUse = false;
            continue;
        }
        s._fRot += s._fRotSpeed;
        s._fLen = (1.0f - float(s._nFrame) / float(s._nAnimeFrame)) * s._fStartLen;
        s._fX = CENTRE_X + std::sin(s._fRot) * s._fLen;
        s._fY = CENTRE_Y - std::cos(s._fRot) * s._fLen;
        s._pAnimeStar->setPosition(s._fX, s._fY);
        s._pAnimeStar->update();
    }
    // The phase ends on the first frame that finds no live star, or at once on start, which also
    // counts every star as landed.
    const bool none = n == 0;
    if (hstart) {
        n = 0;
    }
    showAngle_(foldAngle(_nStartStarDeg + _nStarNum - n));
    countSound_();
    if (none || hstart) {
        for (sMeterStarStruct& s : _MeterStarArray) {
            s._bUse = false;
        }
        stopSound_();
        showAngle_(_nPlayerDeg);
        _nWaitTimer = 0;
        _kSubMode = 5;
    }
}

void clRaceConsoleResultChemistry::setRank_()
{
    const int r = _nPlayerRank;
    clConsoleAnimObj& k = *m_chem_rank;
    // Ranks up to 3 use the large digit with a suffix, and negative ranks count as 0. Ranks 4..9
    // use the large digit alone. Ranks of 10 and above use two small digits. Example: 12 puts 1
    // and 2 into the two small slots.
    if (r <= 3) {
        const int i = std::max(r, 0);
        k.setAnimeParam(95, 154, ANM_FLOOP);
        k.replace(1390, image_number_id_1[i]);
        k.replace(1274, image_th[i]);
        if (ConsoleLanguage() == nsKelmorGameDef::LANGUAGE_MODE_CN) {
            // The Chinese suffix list has entries for ranks 1..3, and rank 0 reuses the first
            // entry.
            k.replace(701, cn_image_id_list[std::max(i - 1, 0)]);
        }
    } else if (r <= 9) {
        k.setAnimeParam(181, 200, ANM_FLOOP);
        k.replace(58, image_number_id_1[r]);
    } else {
        k.setAnimeParam(31, 50, ANM_FLOOP);
        k.replace(2622, image_number_id_2[(r / 10) % 10]);
        k.replace(2679, image_number_id_2[r % 10]);
    }
}

void clRaceConsoleResultChemistry::setDigits_()
{
    // Capped at 199 so the hundreds digit is 0 or 1. A negative value leaves the tens and hundreds
    // empty and puts the table's first image in the units. Example: 87 fills tens 8 and units 7
    // and leaves the hundreds empty.
    const int v = std::min(_nChemistryVal, 199);
    int digits[3] = {1, 1, chem_percent_pos[0]};  // hundreds, tens, units; 1 is empty
    if (v >= 0) {
        digits[2] = chem_percent_pos[v % 10];
        if (v >= 10) digits[1] = chem_percent_pos[(v / 10) % 10];
        if (v >= 100) digits[0] = chem_percent_pos[v / 100];
    }
    m_chem_obj->replace(2282, digits[0]);
    m_chem_obj->replace(2281, digits[1]);
    m_chem_obj->replace(2280, digits[2]);
}

void clRaceConsoleResultChemistry::playVoice_(const char* hname)
{
    if (!clSoundManager::isLive()) {
        return;
    }
    clStreamManager& s = clSoundManager::getInstance().getStreamManager();
    const int id = s.load(hname, false);
    // A voice that does not load is not played.
    if (id < 0) {
        return;
    }
    s.setVolume(id, 0.8);
    s.play(id);
}

void clRaceConsoleResultChemistry::update()
{
    clInputInterface* pad = ConsoleInput(0);
    const bool start = pad != nullptr && pad->chkSW(SW_START);
    clRaceSound* sound = ConsoleRaceSound();
    switch (_kSubMode) {
    // Plays the intro sound and voice once, then moves straight on to the 90-frame wait.
    case 0:
        if (sound != nullptr) {
            sound->playResultOneShotSE(6);
            sound->playStreamVoice_Global(58, 1.0f);
        }
        _nWaitTimer = 0;
        _kSubMode = 1;
        break;
    case 1:
        if (wait_(90, start)) {
            clGameRule* rule = ConsoleGameRule();
            // The star count grows with the square of the unison count: 64 × (n × 0.005)².
            // Example: n 100 gives 16 stars, capped at STAR_MAX.
            const float s = float(rule != nullptr ? rule->m_unison_star_num : 0) * 0.005f;
            _nStarNum = ConsoleSaturate(64.0f * (s * s), 0, STAR_MAX);
            panel_(81, 9, ANM_FLOOP);
            // Without a ranking place on a finished race, the rank-in images are emptied.
            if (!(_nPlayerRankingRank > 0 && _bGoal)) {
                for (int id : rank_in_images) m_chem_obj->replace(id, 1);
            }
            _nDispDeg = 0;
            // With a zero angle the meter keeps its constructor setup, and draw skips the
            // frame-buffer pass.
            if (_nPlayerDeg > 0) {
                m_chem_graph_r_obj->setAnimeParam(1, 1 + _nPlayerDeg, ANM_FEND);
                m_chem_scale_obj->setAnimeParam(1, 1 + _nPlayerDeg, ANM_FEND);
                m_chem_graph_r_mask_obj->setAnimeParam(0, _nPlayerDeg + 1, ANM_FEND);
                // Writing a slot with its own id restores that slot's own image.
                m_chem_graph_r_obj->replace(2496, 2496);
                m_chem_graph_r_obj->replace(2494, 2494);
                m_chem_graph_r_mask_obj->replace(1597, 1597);
            }
            setRank_();
            _nMoveID = 0;
            makeMeterScript_();
            _kSubMode = 2;
        }
        break;
    case 2:
        meterScript_(start);
        break;
    case 3:
        if (wait_(30, start)) {
            startStars_();
            _kSubMode = 4;
        }
        break;
    case 4:
        starFlight_(start);
        break;
    case 5:
        if (wait_(20, start)) {
            if (_nPlayerRankingRank > 0 && _bGoal) {
                playVoice_("data-global/sound/voice/klrv_118.adx");
            }
            panel_(261, 17, ANM_FEND);
            if (sound != nullptr) sound->playResultOneShotSE(8);
            m_chem_obj->replace(739, comment_table[std::min(std::max(_nComment, 0), 23)]);
            setDigits_();
            _kSubMode = 6;
        }
        break;
    case 6:
        if (m_chem_obj->isBound()) {
            // Once the reveal reaches its bound, the panel switches to its loop while the 45-frame
            // wait keeps running.
            panel_(331, 9, ANM_FLOOP);
        }
        if (wait_(45, start)) {
            const int v = _nChemistryVal;
            playVoice_(v <= 25   ? "data-global/sound/voice/klrv_325.adx"
                       : v <= 50 ? "data-global/sound/voice/klrv_329.adx"
                       : v <= 75 ? "data-global/sound/voice/klrv_331.adx"
                       : v <= 90 ? "data-global/sound/voice/klrv_333.adx"
                       : v <= 99 ? "data-global/sound/voice/klrv_335.adx"
                                 : "data-global/sound/voice/klrv_337b.adx");
            const int d = _nPlayerDeg;
            // The loop segment depends on how far the meter reached: under 90 degrees from 431,
            // under 180 from 401, under 270 from 371, and otherwise from 341.
            panel_(d < 90 ? 431 : d < 180 ? 401 : d < 270 ? 371 : 341, 21, ANM_FLOOP);
            _kSubMode = 7;
        }
        break;
    case 7:
        if (wait_(150, start)) {
            if (sound != nullptr) sound->playResultOneShotSE(11);
            panel_(461, 29, ANM_FEND);
            _kSubMode = 8;
        }
        break;
    case 8:
        if (m_chem_obj->isBound()) {
            panel_(491, 9, ANM_FLOOP);
        }
        if (wait_(210, start)) {
            panel_(491, 9, ANM_FLOOP);
            // Nothing later in update changes _bEnd, and sub-mode 9 only runs the object updates
            // below.
            _bEnd = true;
            _kSubMode = 9;
        }
        break;
    default:
        break;
    }
    // From sub-mode 3 onward, a full 360 meter flashes. Three waves with periods of 25, 35 and 45
    // frames cycle the red, green and blue channels between 1 and 255. Otherwise the colour
    // follows the angle.
    if (_kSubMode >= 3 && _kSubMode <= 8) {
        if (_nDispDeg >= 360) {
            const int c = ++_nMeterFlushCount;
            const unsigned r = unsigned(std::cos(float(c % 25) * 14.4f * DEG) * 127.0f + 128.0f);
            const unsigned g = unsigned(std::cos(float(c % 35) * 10.285714f * DEG) * 127.0f + 128.0f);
            const unsigned b = unsigned(std::sin(float(c % 45) * 8.0f * DEG) * 127.0f + 128.0f);
            _nMeterColor = (r << 24) | (g << 16) | (b << 8) | 0xFFu;
        } else {
            _nMeterColor = meterColor(_nDispDeg);
        }
    }
    // Stored after the sub-mode step, so the next frame's countSound_ compares against this
    // frame's angle.
    _nOldDispDeg = _nDispDeg;
    m_chem_obj->update();
    m_chem_graph_r_obj->update();
    m_chem_graph_r_mask_obj->update();
    m_chem_scale_obj->update();
}

void clRaceConsoleResultChemistry::draw()
{
    // The meter is composed in manager 1 onto console layer 2. The mask goes first, then
    // m_meta_mask with its zero-source-alpha blend. The graph follows, drawn twice with blend
    // modes 7 and 10 and tinted by _nMeterColor.
    if (_kSubMode >= 2 && _nPlayerDeg > 0 && clFrameBufferObjectManager::isLive()) {
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        clSpriteManager& meter = *m_mete_mask_sprite_manager[1];
        fbo.bind(DRAW_BUFFER_ID_CONSOLE_LAYER_2);
        meter.begin();
        m_chem_graph_r_mask_obj->draw(1.0f);
        meter.entry(m_meta_mask);
        const unsigned c = _nMeterColor;
        // _nMeterColor is packed high byte first, and each channel is split back out here.
        m_chem_graph_r_obj->setColorTransform(int(c >> 24), int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF),
                                              0, 0, 0, 0);
        m_chem_graph_r_obj->setBlend(nsSprite::emBlendMode(7));
        m_chem_graph_r_obj->draw(1.0f);
        m_chem_graph_r_obj->setBlend(nsSprite::emBlendMode(10));
        m_chem_graph_r_obj->draw(1.0f);
        meter.end();
        meter.draw();
        fbo.unbind();
    }
    m_chem_scale_obj->draw(1.0f);
    m_chem_obj->draw(1.0f);
    m_chem_rank->draw(1.0f);
    for (sMeterStarStruct& s : _MeterStarArray) {
        if (s._bUse) {
            s._pAnimeStar->draw(1.0f);
        }
    }
}
