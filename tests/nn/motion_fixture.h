/*
 * Turns writer models and motions into set-up objects by way of their serialised file images. It
 * also supplies helpers for motion channels, a matrix stack and matrix comparison. LoadedObject
 * and LoadedMotion own the image that obj or mot points into, so the image must outlive every use
 * of those pointers; each destructor releases the set-up before the vector frees the image.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "datawriter/model_writer.h"
#include "kernel/tallowmir/smpbin.h"
#include "nn/nnmath.h"
#include "nn/nnnode.h"

// Writer-made models and motions, set up from their file images.

struct LoadedObject {
    // bytes is declared first, so it is filled before the body sets the object up from it.
    explicit LoadedObject(const demodata::Model& m) : bytes(demodata::writeModelFile(m))
    {
        smpBinSetUpObject(&obj, nullptr, bytes.data(), Uint32(bytes.size()), "fixture.lno");
        EXPECT_NE(obj, nullptr) << smpBinLastError();
    }
    ~LoadedObject() { smpBinReleaseSetUp(bytes.data()); }
    LoadedObject(const LoadedObject&) = delete;
    LoadedObject& operator=(const LoadedObject&) = delete;
    std::vector<uint8_t> bytes;
    NNS_OBJECT* obj = nullptr;
};

struct LoadedMotion {
    explicit LoadedMotion(const demodata::ModelMotion& m) : bytes(demodata::writeMotionFile(m))
    {
        smpBinSetUpMotion(&mot, bytes.data(), Uint32(bytes.size()), "fixture.lnm");
        EXPECT_NE(mot, nullptr) << smpBinLastError();
    }
    ~LoadedMotion() { smpBinReleaseSetUp(bytes.data()); }
    LoadedMotion(const LoadedMotion&) = delete;
    LoadedMotion& operator=(const LoadedMotion&) = delete;
    // Needs a loaded mot and an i below its submotion count.
    const NNS_SUBMOTION* sub(int i = 0) const { return &mot->pSubmotion[i]; }
    std::vector<uint8_t> bytes;
    NNS_MOTION* mot = nullptr;
};

// A node motion of the given channels, active over [0, end].
inline demodata::ModelMotion nodeMotion(std::vector<demodata::ModelSubmotion> subs, float end = 30,
                                        uint32_t type = 0x20001)
{
    demodata::ModelMotion mo;
    mo.type = type;
    mo.endFrame = end;
    mo.submotions = std::move(subs);
    return mo;
}

// A channel over [start, end]; clamped to its key range unless ipType
// carries a frame rule.
inline demodata::ModelSubmotion channel(uint32_t type, uint32_t ipType, int32_t id, float start = 0,
                                        float end = 30)
{
    demodata::ModelSubmotion s;
    s.type = type;
    // An ipType with none of the 0x1F0040 bits gets 0x20000 added; one with any of those bits is
    // kept as given.
    s.ipType = (ipType & 0x1F0040) ? ipType : ipType | 0x20000;
    s.id = id;
    s.startFrame = start;
    s.endFrame = end;
    s.keys.clear();
    s.nKey = 0;
    return s;
}

// A matrix stack of 64 entries.
struct Stack {
    Stack() { nnSetUpMatrixStack(&mstk, buf, 64); }
    NNS_MATRIX buf[64];
    NNS_MATRIXSTACK mstk;
};

inline void expectMatrixNear(const NNS_MATRIX& a, const NNS_MATRIX& b, float tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.M[i], b.M[i], tol) << "element " << i;
    }
}
