/*
 * Builds every menu camera and model motion record in code, once, on the first lookup. Camera
 * records for the common, car select and stage select views sample shot functions frame by frame
 * into linear tracks. Decided-car cameras and each car's pose entries use per-frame cubic tracks.
 * Track arrays live in a list of vectors, so the raw pointers the records hold stay valid for the
 * program's life.
 */
#include "kelmor/menu/motion_data.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "kelmor/menu/select_layout.h"

namespace {

using nsMotionTrack::CUBIC;
using nsMotionTrack::LINEAR;
using nsMotionTrack::NONE;

constexpr float kFov = 61.9275f;
constexpr float kPi = 3.14159265f;

struct stShot {
    float v[7];  // eye x, y, z, interest x, y, z, roll
};

stShot makeShot(const float* heye, const float* hat, float hroll)
{
    return {{heye[0], heye[1], heye[2], hat[0], hat[1], hat[2], hroll}};
}

// Each car is seen as the first car is: from the same offset to its place.
stShot carShot(int hpos)
{
    // Places outside 0 to 5 fall back to a view of the map centre.
    if (hpos < 0 || hpos > 5) {
        const float eye[3] = {SELECT_MAP_CENTER[0] + 60.0f, SELECT_MAP_CENTER[1] + 260.0f,
                              SELECT_MAP_CENTER[2] - 420.0f};
        return makeShot(eye, SELECT_MAP_CENTER, CAR_SHOT_ROLL[0]);
    }
    const stCarData& c = CAR_DATA[hpos];
    const float pos[3] = {c.pos_x, c.pos_y, c.pos_z};
    const stCarData& c0 = CAR_DATA[0];
    const float pos0[3] = {c0.pos_x, c0.pos_y, c0.pos_z};
    float eye[3];
    float at[3];
    for (int i = 0; i < 3; ++i) {
        // A car 100 units from car 0 on x gets its eye and interest moved 100 on x as well.
        eye[i] = pos[i] + (CAR_SHOT_EYE[i] - pos0[i]);
        at[i] = pos[i] + (CAR_SHOT_INTEREST[i] - pos0[i]);
    }
    return makeShot(eye, at, CAR_SHOT_ROLL[hpos]);
}

// A landmark is looked at from the map's middle side, a little above it.
stShot stageShot(int hpos)
{
    if (hpos < 0 || hpos > 3) {
        const float eye[3] = {SELECT_MAP_CENTER[0], SELECT_MAP_CENTER[1] + 700.0f, SELECT_MAP_CENTER[2] - 500.0f};
        return makeShot(eye, SELECT_MAP_CENTER, 0.0f);
    }
    const float* l = STAGE_LANDMARK[hpos];
    const float at[3] = {l[0], l[1] + 20.0f, l[2]};
    float eye[3];
    // Only x and z (i = 0 and 2) move 60 percent of the way from the landmark towards the map
    // centre; the height is set below.
    for (int i = 0; i < 3; i += 2) {
        eye[i] = l[i] + (SELECT_MAP_CENTER[i] - l[i]) * 0.6f;
    }
    eye[1] = l[1] + 90.0f;
    return makeShot(eye, at, 0.0f);
}

// The overview shots circle the map's middle.
stShot commonShot(int hpos)
{
    // Positions step 36 degrees round the centre at radius 450 and height 160. Position 0 puts the
    // eye 450 below the centre on z, and position 5 puts it 450 above.
    const float a = static_cast<float>(hpos) * (2.0f * kPi / 10.0f);
    const float eye[3] = {SELECT_MAP_CENTER[0] + 450.0f * std::sin(a), SELECT_MAP_CENTER[1] + 160.0f,
                          SELECT_MAP_CENTER[2] - 450.0f * std::cos(a)};
    return makeShot(eye, SELECT_MAP_CENTER, 0.0f);
}

// Smoothstep: 0, 0.5 and 1 map to themselves, and the slope is zero at both ends, so each move
// starts and stops gently.
float ease(float t) { return t * t * (3.0f - 2.0f * t); }

// The camera on a track at a frame: moving within a record, else holding
// the position the last finished move reached (the first record's start
// before any).
stShot shotAt(const stCameraMotionParam* hparam, stShot (*hshot)(int), float hframe)
{
    // Records end at a = -1. Until some record has finished, the first record's start position
    // holds.
    int held = hparam[0].a;
    for (const stCameraMotionParam* p = hparam; p->a != -1; ++p) {
        // The first record containing the frame wins; at its midpoint ease gives 0.5, halfway
        // between its two shots.
        if (hframe >= p->frame_a && hframe <= p->frame_b) {
            const stShot a = hshot(p->a);
            const stShot b = hshot(p->b);
            const float t = ease((hframe - p->frame_a) / (p->frame_b - p->frame_a));
            stShot s;
            for (int i = 0; i < 7; ++i) {
                s.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
            }
            return s;
        }
        // The last finished record in table order sets the held position.
        if (p->frame_b <= hframe) {
            held = p->b;
        }
    }
    return hshot(held);
}

class clTables {
public:
    clTables()
    {
        // Zeroes entry 0, which lookups with a bad id return.
        camera[0] = {};
        buildCameraTrack(camera[CAMERA_MOTION_DATA_MENU_COMMON], 250, CAMERA_MOTION_POS_COMMON, commonShot, false);
        buildCameraTrack(camera[CAMERA_MOTION_DATA_MENU_CAR_SELECT], 1230, CAMERA_MOTION_POS_CAR_SELECT, carShot,
                         true);
        buildCameraTrack(camera[CAMERA_MOTION_DATA_MENU_STAGE_SELECT], 420, CAMERA_MOTION_POS_STAGE_SELECT, stageShot,
                         false);
        // Each car takes six consecutive model entries (root, centre and four tyres) and one
        // decide camera entry, counted from Q1A.
        for (int car = 0; car < 6; ++car) {
            buildDecideTrack(camera[CAMERA_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q1A + car], car);
            buildCarPose(&model[car * 6], car);
        }
        // The second car of the second pair shares its front tyres' tracks.
        model[MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2B_T_FR] = model[MODEL_MOTION_DATA_MENU_CAR_SELECT_DECIDE_Q2B_T_FL];
    }

    stCameraMotionData camera[CAMERA_MOTION_DATA_TERMINATE];
    stModelMotionData model[MODEL_MOTION_DATA_TERMINATE];

private:
    // Stores a {frame, value} pair for frames 0 to n-1 plus a {-1, 0} end pair, so {5, 7} gives
    // 0,5, 1,7, -1,0. The exact reserve keeps data() valid once returned.
    const float* addLinear(const std::vector<float>& hvalues)
    {
        std::vector<float>& t = m_tracks.emplace_back();
        t.reserve(hvalues.size() * 2 + 2);
        for (size_t f = 0; f < hvalues.size(); ++f) {
            t.push_back(static_cast<float>(f));
            t.push_back(hvalues[f]);
        }
        t.push_back(-1.0f);
        t.push_back(0.0f);
        return t.data();
    }

    // Keys {frame, value}; handles reach a third of the way to the
    // neighbouring keys, flat, so the curve eases through each key.
    const float* addCubic(const std::vector<std::pair<float, float>>& hkeys)
    {
        std::vector<float>& t = m_tracks.emplace_back();
        t.reserve(hkeys.size() * 6 + 6);
        for (size_t i = 0; i < hkeys.size(); ++i) {
            const float f = hkeys[i].first;
            // Keys at frames 0 and 30 get handles -1/3 and 10 for the first key, and -10 and 1/3
            // for the second; the outer ends reach a third of a frame.
            const float in = i > 0 ? (hkeys[i - 1].first - f) / 3.0f : -1.0f / 3.0f;
            const float out = i + 1 < hkeys.size() ? (hkeys[i + 1].first - f) / 3.0f : 1.0f / 3.0f;
            t.insert(t.end(), {f, hkeys[i].second, in, 0.0f, out, 0.0f});
        }
        t.insert(t.end(), {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        return t.data();
    }

    const float* addCubicPerFrame(const std::vector<float>& hvalues)
    {
        std::vector<std::pair<float, float>> keys;
        for (size_t f = 0; f < hvalues.size(); ++f) {
            keys.emplace_back(static_cast<float>(f), hvalues[f]);
        }
        return addCubic(keys);
    }

    void buildCameraTrack(stCameraMotionData& hrec, int hframes, const stCameraMotionParam* hparam,
                          stShot (*hshot)(int), bool hroll_track)
    {
        hrec.frames = static_cast<float>(hframes);
        std::vector<float> values[6];
        // The range is inclusive: 250 frames give 251 samples (frames 0 to 250), for eye and
        // interest only.
        for (int f = 0; f <= hframes; ++f) {
            const stShot s = shotAt(hparam, hshot, static_cast<float>(f));
            for (int i = 0; i < 6; ++i) {
                values[i].push_back(s.v[i]);
            }
        }
        for (int i = 0; i < 6; ++i) {
            hrec.def[i] = values[i][0];
            hrec.type[i] = LINEAR;
            hrec.list[i] = addLinear(values[i]);
        }
        // Roll is a constant taken from frame 0 unless a roll track is asked for.
        hrec.def[stCameraMotionData::ROLL] = shotAt(hparam, hshot, 0.0f).v[6];
        hrec.type[stCameraMotionData::ROLL] = NONE;
        hrec.list[stCameraMotionData::ROLL] = nullptr;
        if (hroll_track) {
            // A key where each move starts and ends, and in a few holds.
            std::vector<float> frames = {70.0f, 170.0f, 270.0f, 370.0f, 470.0f};
            for (const stCameraMotionParam* p = hparam; p->a != -1; ++p) {
                frames.push_back(p->frame_a);
                // A record from CAMERA_POS_ENTRY to position 0 contributes only its start frame as
                // a key.
                if (p->b != 0 || p->a != CAMERA_POS_ENTRY) {
                    frames.push_back(p->frame_b);
                }
            }
            // std::unique drops only adjacent repeats, so sorting first removes them all.
            std::sort(frames.begin(), frames.end());
            frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
            std::vector<std::pair<float, float>> keys;
            for (float f : frames) {
                keys.emplace_back(f, shotAt(hparam, hshot, f).v[6]);
            }
            hrec.type[stCameraMotionData::ROLL] = CUBIC;
            hrec.list[stCameraMotionData::ROLL] = addCubic(keys);
        }
        hrec.def[stCameraMotionData::FOV] = kFov;
        hrec.type[stCameraMotionData::FOV] = NONE;
        hrec.list[stCameraMotionData::FOV] = nullptr;
    }

    // The decided car's shot closes in on it over 20 frames.
    void buildDecideTrack(stCameraMotionData& hrec, int hcar)
    {
        hrec.frames = 20.0f;
        const stShot s = carShot(hcar);
        std::vector<float> values[6];
        for (int f = 0; f <= 20; ++f) {
            const float t = ease(static_cast<float>(f) / 20.0f);
            for (int i = 0; i < 3; ++i) {
                // close lies on the line from interest to eye, at 55 percent of the eye's
                // distance. The eye eases there over frames 0 to 20 while the interest stays put.
                const float close = s.v[i + 3] + (s.v[i] - s.v[i + 3]) * 0.55f;
                values[i].push_back(s.v[i] + (close - s.v[i]) * t);
                values[i + 3].push_back(s.v[i + 3]);
            }
        }
        for (int i = 0; i < 6; ++i) {
            hrec.def[i] = values[i][0];
            hrec.type[i] = CUBIC;
            hrec.list[i] = addCubicPerFrame(values[i]);
        }
        hrec.def[stCameraMotionData::ROLL] = s.v[6];
        hrec.type[stCameraMotionData::ROLL] = CUBIC;
        // Roll and field of view get single-key tracks: the shot's roll, and 90 for the field of
        // view while its default stays kFov.
        hrec.list[stCameraMotionData::ROLL] = addCubic({{0.0f, s.v[6]}});
        hrec.def[stCameraMotionData::FOV] = kFov;
        hrec.type[stCameraMotionData::FOV] = CUBIC;
        hrec.list[stCameraMotionData::FOV] = addCubic({{0.0f, 90.0f}});
    }

    void setEntry(stModelMotionData& hrec, float hscale, const float hvalues[6][301])
    {
        // The first three channels hold hscale with no track; channels 3 to 8 get a cubic track of
        // 301 keys, for frames 0 to 300.
        for (int i = 0; i < 3; ++i) {
            hrec.def[i] = hscale;
            hrec.type[i] = NONE;
            hrec.list[i] = nullptr;
        }
        for (int i = 0; i < 6; ++i) {
            hrec.def[3 + i] = hvalues[i][0];
            hrec.type[3 + i] = CUBIC;
            hrec.list[3 + i] = addCubicPerFrame(std::vector<float>(hvalues[i], hvalues[i] + 301));
        }
    }

    // Root, centre and tyres of one car: the root stands where the car
    // stands, the centre pitches and bounces on the springs, dying away.
    void buildCarPose(stModelMotionData* hout, int hcar)
    {
        float v[6][301];
        const stCarData& c = CAR_DATA[hcar];
        // The root holds the car's rotation (converted from degrees to radians) and its position,
        // unchanged over all 301 frames, with scale 10.
        const float root[6] = {c.rot_x * kPi / 180.0f, c.rot_y * kPi / 180.0f, c.rot_z * kPi / 180.0f,
                               c.pos_x, c.pos_y, c.pos_z};
        for (int i = 0; i < 6; ++i) {
            std::fill(v[i], v[i] + 301, root[i]);
        }
        setEntry(hout[0], 10.0f, v);

        // Each car rests 0.002 higher than the car before it.
        const float rest = 0.51265f + 0.002f * static_cast<float>(hcar);
        for (int f = 0; f <= 300; ++f) {
            // The oscillation has a 36-frame period and falls by a factor of e every 90 frames. At
            // frame 9, a quarter period in, channel 0 is -0.00075 + 0.01215 * 0.905 = 0.0102 and
            // channel 4 is back at rest.
            const float decay = std::exp(-static_cast<float>(f) / 90.0f);
            const float w = 2.0f * kPi * static_cast<float>(f) / 36.0f;
            v[0][f] = -0.00075f + 0.01215f * decay * std::sin(w);
            v[1][f] = 0.0f;
            v[2][f] = 0.0f;
            v[3][f] = 0.0f;
            v[4][f] = rest + 0.01945f * decay * std::cos(w);
            v[5][f] = 0.0f;
        }
        setEntry(hout[1], 1.0f, v);

        // Tyres in the entry order front left, front right, rear left, rear right.
        const float tyre[4][3] = {{0.82f, 0.36f, 1.31f}, {-0.82f, 0.36f, 1.31f}, {0.84f, 0.37f, -1.22f},
                                  {-0.84f, 0.37f, -1.22f}};
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 3; ++i) {
                std::fill(v[i], v[i] + 301, 0.0f);
                // Each tyre entry has channels 0 to 2 at zero and channels 3 to 5 fixed at that
                // tyre's row.
                std::fill(v[3 + i], v[3 + i] + 301, tyre[k][i]);
            }
            setEntry(hout[2 + k], 1.0f, v);
        }
    }

    std::list<std::vector<float>> m_tracks;  // every track; elements never move
};

const clTables& tables()
{
    // Built on the first call only; C++ runs a local static's initialisation once, even with
    // concurrent callers.
    static const clTables t;
    return t;
}

}  // namespace

const stCameraMotionData& CAMERA_MOTION_DATA(emCameraMotionData hid)
{
    const clTables& t = tables();
    // Negative ids, and ids from the terminator on, give entry 0.
    return hid >= 0 && hid < CAMERA_MOTION_DATA_TERMINATE ? t.camera[hid] : t.camera[0];
}

const stModelMotionData& MODEL_MOTION_DATA(emModelMotionData hid)
{
    const clTables& t = tables();
    return hid >= 0 && hid < MODEL_MOTION_DATA_TERMINATE ? t.model[hid] : t.model[0];
}
