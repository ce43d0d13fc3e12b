/*
 * Runs the smptex texture loader against a live GL context: DDS parsing and upload for every
 * accepted layout, level counts and the level limit, refused headers, texture lists with their
 * load hooks, replacement and composition lists, filter codes, the smpBin and smpTex path and size
 * rules, reads served by clFileLoadManager's cache, and DXT files built byte by byte. The
 * NnTexture fixture opens a 16 by 16 window, binds a fresh texture and points the smpTex path at a
 * temporary directory. TearDown puts the level limit and path back, so a test that changes them
 * does not affect the next. Callbacks, bias and lists are process-wide, so each test that installs
 * them clears them before it ends.
 */
#include <gtest/gtest.h>

#include <GL/glx.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "datawriter/dds_writer.h"
#include "datawriter/demo_tree.h"
#include "kernel/file_load_manager.h"
#include "kernel/tallowmir/smptex.h"
#include "support/gl_window.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using demodata::DdsFormat;

// glGetCompressedTexImage is fetched at run time through glXGetProcAddressARB rather than called
// directly.
typedef void (*GetCompressedTexImage)(GLenum, GLint, void*);

// A linear congruential step per byte, keeping bits 16..23 of the state, so a seed always gives
// the same bytes; seed 0 becomes 12345 and yields a first byte of 0.
std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 16);
    }
    return v;
}

// A level that was never uploaded reports width 0, which the tests use to prove where the loader
// stopped.
GLint texLevelWidth(int level)
{
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    return w;
}

// The tests expect the loader to set this to the index of the last level it uploaded.
GLint maxLevel()
{
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &v);
    return v;
}

class NnTexture : public ::testing::Test {
protected:
    // Pack alignment 1 makes glGetTexImage write rows with no padding, which the byte-wide 3 by 5
    // read-back relies on.
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.open(16, 16)) << "no GL context on $DISPLAY";
        glGenTextures(1, &m_tex);
        glBindTexture(GL_TEXTURE_2D, m_tex);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The trailing slash matters because bare names such as "a.dds" are expected to be found
        // inside m_dir.
        smpTexSetFilePath((m_dir.path() + "/").c_str());
    }
    void TearDown() override
    {
        glDeleteTextures(1, &m_tex);
        // 1000 is the limit the tests find in force before they change it (see
        // smpTexMaxMipmapLevelSet(1) returning 1000).
        smpTexMaxMipmapLevelSet(1000);
        smpTexSetFilePath("");
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string err;
        ASSERT_TRUE(demodata::writeFile(m_dir / name, bytes, &err)) << err;
    }
    // The colour of texel (x, y) of a bound RGBA texture's level 0.
    uint32_t texel(int x, int y, int width)
    {
        std::vector<uint32_t> px(size_t(width) * size_t(texLevelWidth(0) ? width : 1) * 4);
        GLint h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        // The buffer holds exactly width by the level's height texels, so width must be level 0's
        // real width.
        px.resize(size_t(width) * size_t(h));
        // BGRA with 8_8_8_8_REV puts blue in the low byte and alpha in the high byte, so each
        // texel reads as 0xAARRGGBB.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px.data());
        return px[size_t(y) * size_t(width) + size_t(x)];
    }

    // Owns the GL context every fixture test draws on.
    testsupport::GlWindow m_gl;
    testsupport::TempDir m_dir;
    // Texture bound for the whole test unless a test binds another.
    GLuint m_tex = 0;
};

// Writes each texel as the four bytes of bgra, low byte first, so 0xFF102030 is stored as 30 20 10
// FF and texel() reads it back as 0xFF102030.
std::vector<uint8_t> solid(uint32_t w, uint32_t h, uint32_t bgra)
{
    std::vector<uint8_t> level;
    for (uint32_t i = 0; i < w * h; ++i) {
        for (int k = 0; k < 4; ++k) {
            level.push_back(uint8_t(bgra >> (8 * k)));
        }
    }
    return demodata::writeDds(w, h, DdsFormat(), {level});
}

}  // namespace

TEST_F(NnTexture, EveryAcceptedLayoutReadsBackAsWritten)
{
    struct Case {
        const char* name;
        DdsFormat f;
        GLenum format, type;
        // Only these cases get bytes forced to all zeros or all ones before writing.
        bool extremesOnly;  // stored in fewer bits than written
    };
    const Case uncompressed[] = {
        {"332", demodata::ddsMasks(8, 0, 0xE0, 0x1C, 0x03), GL_RGB, GL_UNSIGNED_BYTE_3_3_2, false},
        {"A8", demodata::ddsMasks(8, 0xFF, 0, 0, 0), GL_ALPHA, GL_UNSIGNED_BYTE, false},
        {"565", demodata::ddsMasks(16, 0, 0xF800, 0x07E0, 0x001F), GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false},
        {"X1555", demodata::ddsMasks(16, 0, 0x7C00, 0x03E0, 0x001F), GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false},
        {"1555", demodata::ddsMasks(16, 0x8000, 0x7C00, 0x03E0, 0x001F), GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false},
        {"4444", demodata::ddsMasks(16, 0xF000, 0x0F00, 0x00F0, 0x000F), GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false},
        {"X444", demodata::ddsMasks(16, 0, 0x0F00, 0x00F0, 0x000F), GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false},
        {"8888", demodata::ddsMasks(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false},
        {"X888", demodata::ddsMasks(32, 0, 0xFF0000, 0xFF00, 0xFF), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false},
        {"2101010", demodata::ddsMasks(32, 0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF), GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, true},
        {"L8", demodata::ddsMasks(8, 0, 0xFF, 0, 0), GL_LUMINANCE, GL_UNSIGNED_BYTE, false},
        {"L8A8", demodata::ddsMasks(16, 0xFF00, 0xFF, 0, 0), GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false},
    };
    const uint32_t w = 8, h = 4;
    for (const Case& c : uncompressed) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> levels;
        for (int k = 0; k < 4; ++k) {
            // Each level gets its own seed, so a level uploaded from the wrong offset would not
            // match.
            std::vector<uint8_t> l = pattern(demodata::ddsLevelBytes(c.f, w, h, k), 7 + k);
            if (c.extremesOnly) {
                for (uint8_t& b : l) {
                    b = (b & 1) ? 0xFF : 0x00;
                }
            }
            levels.push_back(l);
        }
        // Four levels of 8 by 4: 8x4, 4x2, 2x1 and 1x1, hence the expected maximum level 3.
        std::vector<uint8_t> file = demodata::writeDds(w, h, c.f, levels);
        ASSERT_EQ(smpTexLoadDDSTexImage2D(file.data(), Uint32(file.size())), 1);
        EXPECT_EQ(maxLevel(), 3);
        uint32_t bytesPerPixel = c.f.bitCount / 8;
        // Bits no mask covers, cut to the texel's width: X888 leaves 0xFF000000, X1555 leaves
        // 0x8000 and 565 leaves nothing.
        uint32_t unused = ~(c.f.r | c.f.g | c.f.b | c.f.a);
        // The guard avoids shifting a 32-bit value by 32, which C++ leaves undefined.
        if (bytesPerPixel < 4) {
            unused &= (1u << (8 * bytesPerPixel)) - 1;
        }
        for (int k = 0; k < 4; ++k) {
            uint32_t lw = std::max(1u, w >> k), lh = std::max(1u, h >> k);
            // 0xCD marks bytes GL did not write.
            std::vector<uint8_t> got(lw * lh * bytesPerPixel, 0xCD);
            glGetTexImage(GL_TEXTURE_2D, k, c.format, c.type, got.data());
            for (size_t p = 0; p < lw * lh; ++p) {
                uint32_t want = 0, have = 0;
                std::memcpy(&want, &levels[size_t(k)][p * bytesPerPixel], bytesPerPixel);
                std::memcpy(&have, &got[p * bytesPerPixel], bytesPerPixel);
                // Bits no mask names read back as ones (opaque alpha of an RGB texture).
                want |= unused;
                ASSERT_EQ(have, want) << "level " << k << " texel " << p;
            }
        }
    }

    auto getCompressed = reinterpret_cast<GetCompressedTexImage>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetCompressedTexImage")));
    ASSERT_NE(getCompressed, nullptr);
    for (const char* cc : {"DXT1", "DXT3", "DXT5"}) {
        SCOPED_TRACE(cc);
        DdsFormat f = demodata::ddsCompressed(cc);
        std::vector<std::vector<uint8_t>> levels;
        // Five levels run from 16x8 through 8x4, 4x2 and 2x1 to 1x1, but the loader is expected to
        // take only the first two.
        for (int k = 0; k < 5; ++k) {  // 16 by 8 down to 1 by 1
            levels.push_back(pattern(demodata::ddsLevelBytes(f, 16, 8, k), 99 + k));
        }
        std::vector<uint8_t> file = demodata::writeDds(16, 8, f, levels);
        ASSERT_EQ(smpTexLoadDDSTexImage2D(file.data(), Uint32(file.size())), 1);
        EXPECT_EQ(maxLevel(), 1) << "8 by 4 is the last level of at least 4 by 4";
        for (int k = 0; k < 2; ++k) {
            GLint size = 0;
            // Matching size and bytes show each block reaches GL unchanged.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, k, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
            ASSERT_EQ(size_t(size), levels[size_t(k)].size());
            std::vector<uint8_t> got(static_cast<size_t>(size));
            getCompressed(GL_TEXTURE_2D, k, got.data());
            EXPECT_EQ(got, levels[size_t(k)]) << "level " << k;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NnTexture, LevelCountsAndTheLevelLimit)
{
    DdsFormat dxt1 = demodata::ddsCompressed("DXT1");
    std::vector<std::vector<uint8_t>> levels;
    // DXT1 at 256 by 256 has nine levels; the last kept is level 6, 4 by 4, and level 7 at 2 by 2
    // is dropped.
    for (int k = 0; k < 9; ++k) {
        levels.push_back(std::vector<uint8_t>(demodata::ddsLevelBytes(dxt1, 256, 256, k), 0x55));
    }
    std::vector<uint8_t> big = demodata::writeDds(256, 256, dxt1, levels);
    ASSERT_EQ(smpTexLoadDDSTexImage2D(big.data(), Uint32(big.size())), 1);
    EXPECT_EQ(maxLevel(), 6);
    EXPECT_EQ(texLevelWidth(6), 4);
    EXPECT_EQ(texLevelWidth(7), 0);

    // One 8-byte block: a top level below 4 by 4 is still uploaded on its own.
    std::vector<uint8_t> tiny = demodata::writeDds(2, 2, dxt1, {std::vector<uint8_t>(8, 0)});
    ASSERT_EQ(smpTexLoadDDSTexImage2D(tiny.data(), Uint32(tiny.size())), 1);
    EXPECT_EQ(maxLevel(), 0);
    EXPECT_EQ(texLevelWidth(0), 2);

    // The setter returns the previous limit; with a limit of 1 the test expects only level 0 to be
    // uploaded.
    EXPECT_EQ(smpTexMaxMipmapLevelSet(1), 1000);
    // A fresh texture is needed because m_tex still holds levels 1..6 from the earlier upload,
    // which would hide whether level 1 was written.
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    ASSERT_EQ(smpTexLoadDDSTexImage2D(big.data(), Uint32(big.size())), 1);
    EXPECT_EQ(maxLevel(), 0);
    EXPECT_EQ(texLevelWidth(1), 0);
    glDeleteTextures(1, &t);

    // 3 by 5 at 8 bits: 15 bytes padded to 16 before the next level.
    smpTexMaxMipmapLevelSet(1000);
    DdsFormat l8 = demodata::ddsMasks(8, 0, 0xFF, 0, 0);
    std::vector<uint8_t> l0 = pattern(15, 1), l1 = pattern(2, 2);
    std::vector<uint8_t> odd = demodata::writeDds(3, 5, l8, {l0, l1});
    // Level 1 of 3 by 5 is 1 by 2; its 2 bytes are padded to 4 as well, and the loader must skip
    // both pads.
    ASSERT_EQ(odd.size(), 128u + 16 + 4);
    // Rebinds m_tex because t was deleted.
    glBindTexture(GL_TEXTURE_2D, m_tex);
    ASSERT_EQ(smpTexLoadDDSTexImage2D(odd.data(), Uint32(odd.size())), 1);
    std::vector<uint8_t> got0(15), got1(2);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, got0.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, got1.data());
    EXPECT_EQ(got0, l0);
    EXPECT_EQ(got1, l1);
}

TEST_F(NnTexture, RefusedImages)
{
    // A 4 by 4 image in the default layout, 64 bytes of data after the 128-byte header.
    std::vector<uint8_t> good = demodata::writeDds(4, 4, DdsFormat(), {pattern(64, 3)});
    ASSERT_EQ(smpTexLoadDDSTexImage2D(good.data(), Uint32(good.size())), 1);
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // Each case overwrites one 4-byte header field at its offset: 0 magic, 12 height, 16 width, 28
    // level count, 80 pixel-format flags, 88 bit count, 92 red mask.
    const Case cases[] = {
        {"magic", 0, 0x20534444 ^ 1},
        {"zero width", 16, 0},
        {"huge height", 12, 0x40000},
        {"unknown four-character code", 80, 4},  // flags 4 with a zero code
        {"24 bits", 88, 24},
        {"masks in no row", 92, 0x00FF00FF},
        {"levels past the data", 28, 3},
        {"absurd level count", 28, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        // Copies the value in host byte order, matching how the header was read with get32.
        std::memcpy(&bad[c.at], &c.value, 4);
        if (c.at == 28) {
            // Byte 10, bit 1 is header flag 0x20000, the same flag handMade sets with its level
            // count, so the patched count takes effect.
            bad[10] |= 0x02;  // the mip-map count is valid
        }
        EXPECT_EQ(smpTexLoadDDSTexImage2D(bad.data(), Uint32(bad.size())), -1);
    }
    // One byte short of the last level is refused, as is a size smaller than the 128-byte header.
    EXPECT_EQ(smpTexLoadDDSTexImage2D(good.data(), Uint32(good.size() - 1)), -1) << "truncated";
    EXPECT_EQ(smpTexLoadDDSTexImage2D(good.data(), 100), -1) << "header cut short";

    // Flags other than exactly 4 mean uncompressed, whatever the code says.
    std::vector<uint8_t> flagged = good;
    // 0x41 is not 4, so the DXT1 code at 84 does not turn the image compressed.
    flagged[80] = 0x41;
    std::memcpy(&flagged[84], "DXT1", 4);
    EXPECT_EQ(smpTexLoadDDSTexImage2D(flagged.data(), Uint32(flagged.size())), 1);
}

namespace {

// Each after-load callback call as "name:index:flag", the flag 1 when a texture name was made.
std::vector<std::string> g_after;
// The texture name hook() hands back; 0 tells the loader to load the file itself.
smpTexId g_hookAnswer = 0;

void recordAfter(const char* name, int index, int texName)
{
    g_after.push_back(std::string(name) + ":" + std::to_string(index) + ":" + std::to_string(texName != 0));
}

smpTexId hook(const char*)
{
    return g_hookAnswer;
}

}  // namespace

TEST_F(NnTexture, TextureListLoadsEveryFileAndReportsFailure)
{
    write("a.dds", solid(4, 4, 0xFF102030));
    write("c.dds", demodata::checkerDds(8, 0xFF0000FF, 0xFFFFFFFF));
    char a[] = "a.dds", b[] = "missing.dds", c[] = "c.dds";
    // Entries 0 and 2 carry filter codes 5 and 1, which map to GL_LINEAR_MIPMAP_LINEAR and
    // GL_LINEAR (see FilterCodes); entry 1 names a file that does not exist.
    NNS_TEXFILE files[3] = {{0xC00, a, 5, 1, 11, 12}, {0, b, 1, 1, 0, 0}, {0x200, c, 5, 1, 13, 14}};
    NNS_TEXFILELIST fl = {3, files};
    NNS_TEXINFO infos[3] = {};
    NNS_TEXLIST tl = {3, infos};
    g_after.clear();
    smpTexSetLoadFileAfterCallBack(recordAfter);
    setMipmapBiasFloat(-0.5f);
    // The list reports -1 for the missing file yet still loads the entries after it, and the
    // callback sees all three in order.
    EXPECT_EQ(smpTexLoadFile(&tl, &fl), -1);
    EXPECT_EQ(g_after, (std::vector<std::string>{"a.dds:0:1", "missing.dds:1:0", "c.dds:2:1"}));
    // Entry 0's last two values arrive as GlobalIndex and Bank, while entry 2's 13 and 14 do not.
    EXPECT_EQ(infos[0].GlobalIndex, 11u);
    EXPECT_EQ(infos[0].Bank, 12u);
    EXPECT_EQ(infos[2].GlobalIndex, 0u);
    EXPECT_EQ(infos[0].Flag, 0u);

    glBindTexture(GL_TEXTURE_2D, infos[0].TexName);
    GLint minf = 0, magf = 0;
    GLfloat bias = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magf);
    // Reads back the bias set by setMipmapBiasFloat(-0.5f) as a texture parameter.
    glGetTexParameterfv(GL_TEXTURE_2D, 0x8501, &bias);
    EXPECT_EQ(minf, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(magf, GL_LINEAR);
    EXPECT_EQ(bias, -0.5f);
    EXPECT_EQ(texel(0, 0, 4), 0xFF102030u);
    glBindTexture(GL_TEXTURE_2D, infos[2].TexName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minf);
    // Same codes as entry 0, yet its 0x200 flag overrides them.
    EXPECT_EQ(minf, GL_NEAREST) << "0x200 forces nearest";
    EXPECT_EQ(maxLevel(), 3);
    EXPECT_EQ(texel(1, 0, 8), 0xFFFFFFFFu);

    // An empty list loads and calls no hook.
    g_after.clear();
    NNS_TEXFILELIST empty = {0, nullptr};
    // An empty list succeeds and calls no callback.
    EXPECT_EQ(smpTexLoadFile(&tl, &empty), 1);
    EXPECT_TRUE(g_after.empty());

    // A load hook's texture is not the list's to delete; a 0 answer loads the file.
    GLuint own;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    g_hookAnswer = own;
    smpTexSetLoadFileCallBack(hook);
    NNS_TEXINFO hooked = {};
    EXPECT_EQ(smpTexLoadFileOne(&hooked, &files[0]), 1);
    EXPECT_EQ(hooked.TexName, own);
    // The high bit marks a texture that came from the hook, which smpTexRelease then leaves alone.
    EXPECT_EQ(hooked.Flag, 0x80000000u);
    g_hookAnswer = 0;
    NNS_TEXINFO loaded = {};
    EXPECT_EQ(smpTexLoadFileOne(&loaded, &files[0]), 1);
    // With the hook answering 0 the file is loaded into a new name.
    EXPECT_NE(loaded.TexName, own);
    // Each setter returns the callback it replaces; passing nullptr removes it.
    EXPECT_EQ(smpTexSetLoadFileCallBack(nullptr), hook);
    EXPECT_EQ(smpTexSetLoadFileAfterCallBack(nullptr), recordAfter);
    NNS_TEXINFO both[2] = {hooked, loaded};
    NNS_TEXLIST bl = {2, both};
    // Release deletes only the texture the loader made; the hook's texture survives.
    EXPECT_EQ(smpTexRelease(&bl), 1);
    EXPECT_TRUE(glIsTexture(own));
    EXPECT_FALSE(glIsTexture(loaded.TexName));
    glDeleteTextures(1, &own);
    smpTexRelease(&tl);

    // A global entry loads nothing.
    NNS_TEXFILE global = {0x100, nullptr, 0, 0, 4, 5};
    NNS_TEXINFO g = {77, 0, 0, 9};
    EXPECT_EQ(smpTexLoadFileOne(&g, &global), 1);
    EXPECT_EQ(g.TexName, 77u);
    EXPECT_EQ(g.GlobalIndex, 4u);
    EXPECT_EQ(g.Bank, 5u);
    EXPECT_EQ(g.Flag, 0u);
    // Bias is process-wide, so it is reset here.
    setMipmapBiasFloat(0.0f);
}

TEST_F(NnTexture, ReplacementsAndCompositions)
{
    write("base.dds", solid(8, 8, 0xFF000000));
    write("top.dds", solid(8, 4, 0xFF0000FF));
    write("bottom.dds", solid(8, 4, 0xFF00FF00));
    write("q.dds", solid(4, 4, 0xFFFF0000));
    write("q3.dds", solid(4, 4, 0xFFFFFFFF));
    // Each list ends with an all-null entry.
    const SMPTEX_REPLACE rep[] = {{"a.dds", "top.dds"}, {nullptr, nullptr}};
    // top.dds is built by drawing top.dds and bottom.dds over base.dds: top.dds fills rows 0..3 of
    // the 8 by 8 base and bottom.dds rows 4..7.
    const SMPTEX_EXT2 ext2[] = {{"top.dds", "base.dds", "bottom.dds"}, {nullptr, nullptr, nullptr}};
    // q.dds over an 8 by 8 base in quadrants: its own red at top left and in the unnamed slot,
    // q3.dds's white in the two named ones.
    const SMPTEX_EXT4 ext4[] = {{"q.dds", "base.dds", "q3.dds", nullptr, "q3.dds"},
                                {nullptr, nullptr, nullptr, nullptr, nullptr}};
    smpTexSetReplaceList(rep);
    smpTexSetExt2List(ext2);
    smpTexSetExt4List(ext4);

    // The replaced name finds the composition of the name it became.
    char a[] = "a.dds";
    NNS_TEXFILE fa = {0, a, 0, 0, 0, 0};
    NNS_TEXINFO ta = {};
    // a.dds is first replaced by top.dds, then the composition for top.dds applies.
    ASSERT_EQ(smpTexLoadFileOne(&ta, &fa), 1);
    glBindTexture(GL_TEXTURE_2D, ta.TexName);
    EXPECT_EQ(texel(3, 1, 8), 0xFF0000FFu);
    EXPECT_EQ(texel(3, 6, 8), 0xFF00FF00u);

    char q[] = "q.dds";
    NNS_TEXFILE fq = {0, q, 0, 0, 0, 0};
    NNS_TEXINFO tq = {};
    ASSERT_EQ(smpTexLoadFileOne(&tq, &fq), 1);
    glBindTexture(GL_TEXTURE_2D, tq.TexName);
    EXPECT_EQ(texel(1, 1, 8), 0xFFFF0000u);
    EXPECT_EQ(texel(5, 1, 8), 0xFFFFFFFFu);
    EXPECT_EQ(texel(1, 5, 8), 0xFFFF0000u) << "missing sub2 takes the def image";
    EXPECT_EQ(texel(5, 5, 8), 0xFFFFFFFFu);

    // Unreadable base: that entry fails.
    const SMPTEX_EXT2 broken[] = {{"top.dds", "nothing.dds", nullptr}, {nullptr, nullptr, nullptr}};
    // Setters return the list they replace.
    EXPECT_EQ(smpTexSetExt2List(broken), ext2);
    NNS_TEXINFO tb = {};
    // An unreadable base fails before any texture name is made.
    EXPECT_EQ(smpTexLoadFileOne(&tb, &fa), -1);
    EXPECT_EQ(tb.TexName, 0u) << "no name made before the failure";
    // A base that is no DDS image: the entry keeps the name made for it.
    write("junk.dds", std::vector<uint8_t>(200, 7));
    const SMPTEX_EXT2 junk[] = {{"top.dds", "junk.dds", nullptr}, {nullptr, nullptr, nullptr}};
    smpTexSetExt2List(junk);
    // A base that is not a DDS image fails after the name was made, so the caller must delete it.
    EXPECT_EQ(smpTexLoadFileOne(&tb, &fa), -1);
    EXPECT_NE(tb.TexName, 0u);
    glDeleteTextures(1, &tb.TexName);

    // Both lists and the replacement list are global, so they are cleared before the test ends.
    EXPECT_EQ(smpTexSetReplaceList(nullptr), rep);
    smpTexSetExt2List(nullptr);
    smpTexSetExt4List(nullptr);
    GLuint names[2] = {ta.TexName, tq.TexName};
    glDeleteTextures(2, names);
}

TEST(NnFileRead, FilterCodes)
{
    // Expected minification filters for codes 0..15; code 15 and any code past 15 give GL_NEAREST.
    const GLenum min[16] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR,
                            GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                            GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                            GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                            GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST};
    for (Uint32 code = 0; code < 16; ++code) {
        EXPECT_EQ(smpTexMinFilter(code), min[code]) << code;
    }
    EXPECT_EQ(smpTexMinFilter(0xFFFF), GLenum(GL_NEAREST));
    EXPECT_EQ(smpTexMagFilter(1), GLenum(GL_LINEAR));
    EXPECT_EQ(smpTexMagFilter(2), GLenum(GL_NEAREST));
}

TEST(NnFileRead, PrefixAndCapacityAreHonoured)
{
    testsupport::TempDir dir;
    std::string err;
    ASSERT_TRUE(demodata::writeFile(dir / "m.lno", std::string(100, 'x'), &err));
    // smpBin has its own path prefix, separate from smpTex's.
    smpBinSetFilePath((dir.path() + "/").c_str());
    EXPECT_EQ(smpBinGetFileSize("m.lno"), 100u);
    EXPECT_EQ(smpBinGetFileSize("none.lno"), 0u);
    std::vector<char> buf(100);
    EXPECT_EQ(smpBinReadFile("m.lno", buf.data(), 100), 100);
    EXPECT_EQ(buf[99], 'x');
    // A buffer one byte smaller than the file is refused rather than filled partly.
    EXPECT_EQ(smpBinReadFile("m.lno", buf.data(), 99), -1) << "does not fit";
    EXPECT_EQ(smpBinReadFile("none.lno", buf.data(), 100), -1);
    // A 300-character name is refused by both the reader and the size query.
    EXPECT_EQ(smpBinReadFile(std::string(300, 'a').c_str(), buf.data(), 100), -1);
    EXPECT_EQ(smpBinGetFileSize(std::string(300, 'a').c_str()), 0u);
    smpBinSetFilePath("");

    int size = 0;
    // Given a full path, smpTexLoadFile returns a new[] buffer with the whole file and stores its
    // size; the caller frees it with delete[].
    char* whole = static_cast<char*>(smpTexLoadFile((dir / "m.lno").c_str(), &size));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 100);
    delete[] whole;
    EXPECT_EQ(smpTexLoadFile((dir / "none").c_str(), &size), nullptr);
    smpTexSetFilePath("./");
    // Called with no argument, it returns the current path.
    EXPECT_STREQ(smpTexSetFilePath(), "./");
    smpTexSetFilePath("");
}

TEST_F(NnTexture, FinishedCacheEntriesAreReadBeforeTheDisk)
{
    write("m.lno", std::vector<uint8_t>(40, 'c'));
    write("t.dds", solid(4, 4, 0xFF112233));
    write("late.lno", std::vector<uint8_t>(8, 'c'));
    const std::string model = m_dir / "m.lno", tex = m_dir / "t.dds", late = m_dir / "late.lno";
    // The cache is a process-wide instance; destroy() at the end removes it.
    ASSERT_TRUE(clFileLoadManager::create(16));
    clFileLoadManager& cache = clFileLoadManager::getInstance();
    cache.entry(model.c_str());
    cache.entry(tex.c_str());
    cache.load();
    bool busy = true;
    // Polls at most 5000 times, 1 ms apart, until wait() reports the loader idle.
    for (int frame = 0; frame < 5000 && busy; ++frame) {
        busy = cache.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(busy) << "the loader never finished";
    cache.stop();
    // Added after stop(), so it stays registered but never loaded.
    cache.entry(late.c_str());  // registered, never loaded

    // The disk now disagrees with the cache.
    write("m.lno", std::vector<uint8_t>(30, 'd'));
    write("late.lno", std::vector<uint8_t>(8, 'd'));
    ASSERT_EQ(std::remove(tex.c_str()), 0);

    // Prefix plus bare name gives the same full path the cache entries were made with, so lookups
    // hit.
    smpBinSetFilePath((m_dir.path() + "/").c_str());
    std::vector<char> buf(64);
    // The size query still goes to the disk (30 bytes) while the read below serves the cached 40.
    EXPECT_EQ(smpBinGetFileSize("m.lno"), 30u) << "the size comes from the disk";
    EXPECT_EQ(smpBinReadFile("m.lno", buf.data(), 64), 40);
    EXPECT_EQ(buf[0], 'c');
    // Capacity is checked against the cached size, not the disk's.
    EXPECT_EQ(smpBinReadFile("m.lno", buf.data(), 39), -1) << "the cached file does not fit";
    EXPECT_EQ(smpBinReadFile("late.lno", buf.data(), 64), 8);
    EXPECT_EQ(buf[0], 'd') << "an unfinished entry is read from disk";
    smpBinSetFilePath("");

    int size = 0;
    char* whole = static_cast<char*>(smpTexLoadFile(model.c_str(), &size));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(whole[39], 'c');
    delete[] whole;

    char name[] = "t.dds";
    NNS_TEXFILE file = {0, name, 0, 0, 0, 0};
    NNS_TEXINFO info = {};
    // t.dds is gone from disk, so this load can only succeed from the cache.
    ASSERT_EQ(smpTexLoadFileOne(&info, &file), 1);
    glBindTexture(GL_TEXTURE_2D, info.TexName);
    EXPECT_EQ(texel(2, 2, 4), 0xFF112233u);
    char* cached = nullptr;
    int cachedSize = 0;
    // Loading from the cache does not take its bytes away.
    EXPECT_TRUE(cache.getFileData(tex.c_str(), &cached, &cachedSize)) << "the cache keeps its bytes";
    glDeleteTextures(1, &info.TexName);
    clFileLoadManager::destroy();
}

// DXT files made by hand from the format's published definition, not by our
// writer: a 128-byte header, then each level's 4 by 4 blocks row by row, a
// level of w by h taking ceil(w / 4) by ceil(h / 4) of them down to 1 by 1.
namespace {

struct Rgba {
    uint8_t r, g, b, a;
    // The format fixes a mix as a fraction, not how it rounds: one step either way.
    bool operator==(const Rgba& o) const
    {
        return std::abs(r - o.r) <= 1 && std::abs(g - o.g) <= 1 && std::abs(b - o.b) <= 1 &&
               std::abs(a - o.a) <= 1;
    }
};

// One block's colour half: two 5:6:5 end points and a palette that follows
// from them. c0 > c1 gives four opaque colours (c0, c1, 2/3 c0 + 1/3 c1,
// 1/3 c0 + 2/3 c1); c0 <= c1 in DXT1 gives c0, c1, their mean and a clear
// black texel. End points are chosen so that every mix is near a whole number.
struct ColourPair {
    uint16_t c0, c1;
    Rgba pal[4];
};

// Every pair has c0 > c1, so all three use the four-colour palette; 0xF800 and 0x001F give red,
// blue, (170, 0, 85) and (85, 0, 170).
const ColourPair kOpaque[] = {
    {0xF800, 0x001F, {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
    {0x07E0, 0x0000, {{0, 255, 0, 255}, {0, 0, 0, 255}, {0, 170, 0, 255}, {0, 85, 0, 255}}},
    {0xFFFF, 0xF81F, {{255, 255, 255, 255}, {255, 0, 255, 255}, {255, 170, 255, 255}, {255, 85, 255, 255}}},
};
// 0x4408 is (8, 32, 8): each channel widens to an even byte (66, 130, 66).
const ColourPair kOneBitAlpha[] = {
    {0x0000, 0x4408, {{0, 0, 0, 255}, {66, 130, 66, 255}, {33, 65, 33, 255}, {0, 0, 0, 0}}},
    {0xF800, 0xF800, {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}}},
};

// A DXT5 alpha half: a0 > a1 gives eight steps from a0 to a1; a0 <= a1 gives
// a0, a1, four steps between them, 0 and 255.
struct AlphaPair {
    uint8_t a0, a1;
    uint8_t pal[8];
};

// 252 and 0 step by 36 (216, 180, ... 36); 0 and 250 interpolate by fifths to 50, 100, 150 and
// 200.
const AlphaPair kAlpha[] = {
    {252, 0, {252, 0, 216, 180, 144, 108, 72, 36}},
    {0, 250, {0, 250, 50, 100, 150, 200, 0, 255}},
};

enum class Dxt { Dxt1, Dxt1Alpha, Dxt5 };

struct HandMadeDds {
    std::vector<uint8_t> bytes;
    std::vector<std::vector<Rgba>> texels;  // each level's w * h texels, row by row
};

// Writes little-endian whatever the host order.
void put32le(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i) {
        v[at + size_t(i)] = uint8_t(x >> (8 * i));
    }
}

// Every level of a w by h image down to 1 by 1; block (bx, by) of level k
// picks its end points and indices from a mix of the three.
HandMadeDds handMade(Dxt kind, uint32_t w, uint32_t h)
{
    HandMadeDds f;
    f.bytes.assign(128, 0);
    // One level per halving of the larger side: 62 gives 31, 15, 7, 3, 1, so six levels.
    int levels = 1;
    for (uint32_t s = std::max(w, h); s > 1; s >>= 1) {
        ++levels;
    }
    std::memcpy(&f.bytes[0], "DDS ", 4);
    // Header size 124, then flags, height at 12, width at 16 and the level count at 28.
    put32le(f.bytes, 4, 124);
    put32le(f.bytes, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    put32le(f.bytes, 12, h);
    put32le(f.bytes, 16, w);
    put32le(f.bytes, 28, uint32_t(levels));
    // The pixel-format block is 32 bytes; flag 4 at 80 makes the code at 84 the format.
    put32le(f.bytes, 76, 32);
    put32le(f.bytes, 80, 4);
    std::memcpy(&f.bytes[84], kind == Dxt::Dxt5 ? "DXT5" : "DXT1", 4);
    put32le(f.bytes, 108, 0x1000 | 0x8 | 0x400000);
    for (int k = 0; k < levels; ++k) {
        uint32_t lw = std::max(1u, w >> k), lh = std::max(1u, h >> k);
        std::vector<Rgba> tex(size_t(lw) * lh);
        for (uint32_t by = 0; by < (lh + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < (lw + 3) / 4; ++bx) {
                // The seed picks each block's palette pairs and index pattern: block (1, 0) of
                // level 0 has seed 7, takes kOpaque[1], and its texel 0 gets index 3, (0, 85, 0).
                uint32_t seed = bx * 7 + by * 13 + uint32_t(k) * 5;
                const ColourPair& cp = kind == Dxt::Dxt1Alpha ? kOneBitAlpha[seed % 2] : kOpaque[seed % 3];
                const AlphaPair& ap = kAlpha[seed % 2];
                uint32_t colourBits = 0;
                uint64_t alphaBits = 0;
                for (uint32_t i = 0; i < 16; ++i) {
                    // Two bits of colour index and three of alpha index per texel, texel i at
                    // column i % 4 and row i / 4 of the block.
                    uint32_t ci = (i + seed) % 4, ai = (i * 3 + seed) % 8;
                    colourBits |= ci << (2 * i);
                    alphaBits |= uint64_t(ai) << (3 * i);
                    uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Edge blocks still encode all 16 texels, but only those inside the level are
                    // recorded as expected values.
                    if (x < lw && y < lh) {
                        Rgba t = cp.pal[ci];
                        if (kind == Dxt::Dxt5) {
                            t.a = ap.pal[ai];
                        }
                        tex[size_t(y) * lw + x] = t;
                    }
                }
                // A DXT5 block is 8 alpha bytes (a0, a1 and 48 bits of indices) ahead of the
                // 8-byte colour block.
                if (kind == Dxt::Dxt5) {
                    f.bytes.push_back(ap.a0);
                    f.bytes.push_back(ap.a1);
                    for (int i = 0; i < 6; ++i) {
                        f.bytes.push_back(uint8_t(alphaBits >> (8 * i)));
                    }
                }
                f.bytes.push_back(uint8_t(cp.c0));
                f.bytes.push_back(uint8_t(cp.c0 >> 8));
                f.bytes.push_back(uint8_t(cp.c1));
                f.bytes.push_back(uint8_t(cp.c1 >> 8));
                for (int i = 0; i < 4; ++i) {
                    f.bytes.push_back(uint8_t(colourBits >> (8 * i)));
                }
            }
        }
        f.texels.push_back(tex);
    }
    return f;
}

// Mesa's first decode of a compressed level keeps a small allocation it
// never frees; it is the driver's, not ours.
void readDecoded(int level, std::vector<Rgba>* out)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    // out must already hold the level's width by height RGBA texels.
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out->data());
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

}  // namespace

TEST_F(NnTexture, HandMadeDxtFilesReadBackTexelForTexel)
{
    struct Case {
        const char* name;
        Dxt kind;
        uint32_t w, h;
        int levelsTaken;  // down to the last level of at least 4 by 4
    };
    // The kept count ends at the last level with both sides at least 4: 62 by 38 keeps 62x38,
    // 31x19, 15x9 and 7x4 but not 3x2; 5 by 3 keeps only its top level.
    const Case cases[] = {
        {"DXT1 62 by 38", Dxt::Dxt1, 62, 38, 4},
        {"DXT1 60 by 36", Dxt::Dxt1, 60, 36, 4},
        {"DXT1 one-bit alpha 12 by 20", Dxt::Dxt1Alpha, 12, 20, 2},
        {"DXT1 one-bit alpha 5 by 3", Dxt::Dxt1Alpha, 5, 3, 1},
        {"DXT5 20 by 12", Dxt::Dxt5, 20, 12, 2},
        {"DXT5 2 by 2", Dxt::Dxt5, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeDds f = handMade(c.kind, c.w, c.h);
        GLuint t;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // smpTexCheckDDS is expected to return the number of levels kept, or -1 on a refused file.
        EXPECT_EQ(smpTexCheckDDS(f.bytes.data(), Uint32(f.bytes.size())), c.levelsTaken);
        ASSERT_EQ(smpTexLoadDDSTexImage2D(f.bytes.data(), Uint32(f.bytes.size()), c.name), 1);
        EXPECT_EQ(maxLevel(), c.levelsTaken - 1);
        EXPECT_EQ(texLevelWidth(c.levelsTaken), 0);
        for (int k = 0; k < c.levelsTaken; ++k) {
            uint32_t lw = std::max(1u, c.w >> k), lh = std::max(1u, c.h >> k);
            ASSERT_EQ(texLevelWidth(k), GLint(lw)) << "level " << k;
            // {1, 2, 3, 4} marks texels the read-back did not reach.
            std::vector<Rgba> got(size_t(lw) * lh, Rgba{1, 2, 3, 4});
            readDecoded(k, &got);
            for (size_t p = 0; p < got.size(); ++p) {
                const Rgba& want = f.texels[size_t(k)][p];
                ASSERT_TRUE(got[p] == want)
                    << "level " << k << " texel (" << p % lw << ", " << p / lw << "): "
                    << int(got[p].r) << "," << int(got[p].g) << "," << int(got[p].b) << "," << int(got[p].a)
                    << " want " << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
                    << int(want.a);
            }
        }
        // Our writer lays its levels out the same way.
        size_t written = 0;
        DdsFormat format = demodata::ddsCompressed(c.kind == Dxt::Dxt5 ? "DXT5" : "DXT1");
        for (size_t k = 0; k < f.texels.size(); ++k) {
            written += demodata::ddsLevelBytes(format, c.w, c.h, int(k));
        }
        // Matching totals show ddsLevelBytes counts blocks the same way, down to 1 by 1.
        EXPECT_EQ(written, f.bytes.size() - 128);
        // The chain runs to 1 by 1: one byte short of its last block is refused.
        EXPECT_EQ(smpTexCheckDDS(f.bytes.data(), Uint32(f.bytes.size() - 1)), -1);
        EXPECT_EQ(smpTexLoadDDSTexImage2D(f.bytes.data(), Uint32(f.bytes.size() - 1)), -1);
        glDeleteTextures(1, &t);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NnTexture, RefusedUploadIsReportedWithTheFileName)
{
    typedef void (*TexStorage2D)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
    auto texStorage = reinterpret_cast<TexStorage2D>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glTexStorage2D")));
    ASSERT_NE(texStorage, nullptr);
    HandMadeDds f = handMade(Dxt::Dxt1, 8, 8);

    // A texture of fixed storage takes no new image.
    texStorage(GL_TEXTURE_2D, 1, GL_RGBA8, 8, 8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpTexLoadDDSTexImage2D(f.bytes.data(), Uint32(f.bytes.size()), "fixed.dds"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("fixed.dds"), std::string::npos) << err;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the error is read, not left behind";

    // A part larger than the picture it is written into, through a composition.
    write("base.dds", solid(4, 4, 0xFF000000));
    write("big.dds", solid(8, 8, 0xFFFFFFFF));
    // The 8 by 8 big.dds cannot fit into the 4 by 4 base.
    const SMPTEX_EXT2 ext2[] = {{"big.dds", "base.dds", nullptr}, {nullptr, nullptr, nullptr}};
    smpTexSetExt2List(ext2);
    char name[] = "big.dds";
    NNS_TEXFILE file = {0, name, 0, 0, 0, 0};
    NNS_TEXINFO info = {};
    testing::internal::CaptureStderr();
    EXPECT_EQ(smpTexLoadFileOne(&info, &file), -1);
    err = testing::internal::GetCapturedStderr();
    // The message names the full path of the failing file.
    EXPECT_NE(err.find(m_dir / "big.dds"), std::string::npos) << err;
    smpTexSetExt2List(nullptr);
    // The failed load can still leave a texture name, so it is deleted here.
    glDeleteTextures(1, &info.TexName);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
