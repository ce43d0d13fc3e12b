/*
 * Checks two edge cases of the smpbin set-up functions: a model file whose data area ends right
 * after the end chunk's four-byte id, and a camera whose type no view or projection builder
 * recognises. get32 and set32 read and patch 32-bit fields of a written image in host byte order,
 * so a test can shorten the file and its recorded data-area end together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/tallowmir/smpbin.h"
#include "nn/model_fixture.h"
#include "nn/nncamera.h"
#include "nn/nnmath.h"

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

}  // namespace

TEST(NnModelSetUp, EndChunkNeedsOnlyItsId)
{
    // The data area ends four bytes into "NEND": the walk stops there all the same.
    std::vector<uint8_t> img = demodata::writeModelFile(fixtureModel());
    // Offset 20 holds the end of the data area; the end chunk's id sits 16 bytes before it.
    uint32_t nof0 = get32(img, 20);
    ASSERT_EQ(get32(img, nof0 - 16), demodata::nlChunkId("NEND"));
    // Dropping the 12 bytes before the end leaves only the id: with nof0 = 200 the id is bytes
    // 184..187, bytes 188..199 go and the recorded end becomes 188.
    img.erase(img.begin() + (nof0 - 12), img.begin() + nof0);
    set32(img, 20, nof0 - 12);
    NNS_OBJECT* obj = nullptr;
    NNS_TEXFILELIST* tex = nullptr;
    smpBinSetUpObject(&obj, &tex, img.data(), Uint32(img.size()), "short.lno");
    ASSERT_NE(obj, nullptr) << smpBinLastError();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(obj->nSubobj, 2);
    smpBinReleaseSetUp(img.data());

    // Cut two more bytes and the end chunk's id is gone: refused.
    img.erase(img.begin() + (nof0 - 14), img.begin() + (nof0 - 12));
    set32(img, 20, nof0 - 14);
    obj = nullptr;
    smpBinSetUpObject(&obj, nullptr, img.data(), Uint32(img.size()), "short.lno");
    EXPECT_EQ(obj, nullptr);
}

TEST(NnModelSetUp, CameraOfAnUnknownTypeIsKeptAndMakesNoMatrix)
{
    demodata::ModelCamera c = fixtureCamera();
    c.type = 0x3;
    std::vector<uint8_t> img = demodata::writeCameraFile(c);
    NNS_CAMERAPTR* cam = nullptr;
    smpBinSetUpCameraPtr(&cam, img.data(), Uint32(img.size()), "odd.cam");
    ASSERT_NE(cam, nullptr) << smpBinLastError();
    EXPECT_EQ(cam->fType, 0x3u);
    NNS_MATRIX view;
    NNS_MATRIX44 proj;
    for (int i = 0; i < 16; ++i) {
        // The marker value 5 shows that neither builder writes anything for this type.
        view.M[i] = proj.M[i] = 5.0f;
    }
    nnMakeCameraPointerViewMatrix(&view, cam);
    nnMakeCameraPointerPerspectiveMatrix(&proj, cam);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(view.M[i], 5.0f) << i;
        EXPECT_EQ(proj.M[i], 5.0f) << i;
    }
    smpBinReleaseSetUp(img.data());
}
