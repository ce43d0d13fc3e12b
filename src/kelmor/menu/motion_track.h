#pragma once

#include "nn/nntypes.h"

// Keyframe tracks of the menu scenes. A linear track is {frame, value} pairs,
// a cubic track {frame, value, in_dx, in_dy, out_dx, out_dy} keys; a key with
// a negative frame ends either. Evaluation reads the track in place.
float GetLinearValue(float hframe, const float* hvalues);
float GetCubicValue(float hframe, const float* hvalues);

namespace nsMotionTrack {
// Kind of one channel of a motion record.
enum emType {
    NONE = 0,
    LINEAR = 1,
    CUBIC = 2,
};
}  // namespace nsMotionTrack

struct stCameraMotionData {
    using emType = nsMotionTrack::emType;
    enum emMember {
        POSITION_X = 0,
        POSITION_Y = 1,
        POSITION_Z = 2,
        INTEREST_X = 3,
        INTEREST_Y = 4,
        INTEREST_Z = 5,
        ROLL = 6,
        FOV = 7,
        MEMBER_NUM = 8,
    };

    float getValue(emMember hmember, float hframe) const;

    float frames;
    float def[MEMBER_NUM];
    emType type[MEMBER_NUM];
    const float* list[MEMBER_NUM];
};

struct stModelMotionData {
    using emType = nsMotionTrack::emType;
    enum emMember {
        SCALING_X = 0,
        SCALING_Y = 1,
        SCALING_Z = 2,
        ROTATION_X = 3,
        ROTATION_Y = 4,
        ROTATION_Z = 5,
        TRANSLATION_X = 6,
        TRANSLATION_Y = 7,
        TRANSLATION_Z = 8,
        MEMBER_NUM = 9,
    };

    float getValue(emMember hmember, float hframe) const;
    void makeMatrix(float hframe, NNS_MATRIX* hout) const;
    void makeRotateMatrix(float hframe, NNS_MATRIX* hout) const;

    float def[MEMBER_NUM];
    emType type[MEMBER_NUM];
    const float* list[MEMBER_NUM];
};
