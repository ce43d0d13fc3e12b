/*
 * Tests the animation player: a round trip of the .anm writer and reader, the refusal of bad
 * counts, sizes and record tables, play modes and timing, the global frame step, and drawing
 * through a sprite manager with colour, placement, blend, replacement and texture references.
 * Files are built in memory with the demodata writers. SpriteAnimeFile writes them to a temp
 * folder and loads them by path. SpriteAnimePlay feeds bytes straight to setAnimeData and resets
 * the global step afterwards. SpriteAnimeDraw loads the JP demo set and collects the packets that
 * each draw enters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "datawriter/anm_writer.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"
#include "sprite_fixture.h"

using demodata::AnmFrame;
using demodata::AnmRecord;
using demodata::writeAnm;
using demodata::writeAnmRaw;

namespace {

const int LOAD_ERROR = clSpriteAnime::FLAG_LOAD_ERROR;
const int RANGE_ERROR = clSpriteAnime::FLAG_RANGE_ERROR;
const int BOUND = clSpriteAnime::FLAG_BOUND;
const int ERASE = clSpriteAnime::FLAG_ERASE;

// Only the image id and the translation (a20, a21) are set. The round trip below shows these
// become affine20_ and affine21_.
AnmRecord record(int image, float x = 0, float y = 0)
{
    AnmRecord r;
    r.image = image;
    r.a20 = x;
    r.a21 = y;
    return r;
}

// n frames, frame f showing one record of image f + 2 (images are not drawn
// in the stepping tests).
std::vector<uint8_t> frames(int n)
{
    std::vector<AnmFrame> f(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        f[size_t(i)].records.push_back(record(i + 2));
    }
    return writeAnm(f);
}

// The frames shown after each of `ticks` updates.
std::vector<int> shown(clSpriteAnime& a, int ticks)
{
    std::vector<int> out;
    for (int i = 0; i < ticks; ++i) {
        a.update();
        // An erased player reports -1, so the expected sequences can tell erasing apart from
        // holding a frame.
        out.push_back((a.getFlag() & ERASE) ? -1 : a.getDrawFrame());
    }
    return out;
}

class SpriteAnimeFile : public spritetest::SpriteGl {
protected:
    int load(const std::string& name, const std::vector<uint8_t>& bytes, clSpriteAnime& a)
    {
        // Start 0, size 0, interval 1: size 0 plays up to the last frame, as the ANM_FEND case
        // from 3 with size 0 shows.
        a.setAnime(write(name, bytes).c_str(), ANM_FLOOP, 0, 0, 1);
        return a.getFlag();
    }
};

class SpriteAnimePlay : public ::testing::Test {
protected:
    // The frame step set by SpriteAnimeFramerateSet is global, so it goes back to 1 after each
    // test, even a failing one.
    void TearDown() override { SpriteAnimeFramerateSet(1); }
};

}  // namespace

TEST_F(SpriteAnimeFile, WriterAndReaderRoundTrip)
{
    std::vector<AnmFrame> f(3);
    AnmRecord r = record(5, 1.5f, -2.25f);
    r.a01 = 0.5f;
    r.factor[2] = 17;
    r.offset[3] = -256;
    r.blend = 9;
    f[0].records = {record(2), r};
    f[2].records = {record(-3)};
    std::vector<uint8_t> bytes = writeAnm(f);
    // 8 header bytes, then 8 bytes of index per frame and 64 bytes per record: 3 frames and 3
    // records give 224. One frame with one record gives the 80 checked at the end.
    ASSERT_EQ(bytes.size(), 8u + 3 * 8 + 3 * 64);
    const stSpriteAnimeHeader* h = reinterpret_cast<const stSpriteAnimeHeader*>(bytes.data());
    EXPECT_EQ(h->getFrames(), 3);
    int first, images;
    // Frame 2's records start at 2, because frame 0 holds two records and frame 1 holds none.
    h->getIndex(2, &first, &images);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(h->getImages(1), 0);
    stSpriteAnimeData d = h->getData(0, 1);
    EXPECT_EQ(d.image_, 5);
    EXPECT_EQ(d.affine01_, 0.5f);
    EXPECT_EQ(d.affine20_, 1.5f);
    EXPECT_EQ(d.affine21_, -2.25f);
    EXPECT_EQ(d.factor_blue_, 17);
    EXPECT_EQ(d.offset_alpha_, -256);
    EXPECT_EQ(d.blend_attribute_, 9u);
    EXPECT_EQ(h->getData(2, 0).image_, -3);

    clSpriteAnime a;
    EXPECT_EQ(load("round.anm", bytes, a) & LOAD_ERROR, 0);
    // The smallest complete file: one frame of one image.
    EXPECT_EQ(writeAnm({AnmFrame{{record(2)}}}).size(), 80u);
}

TEST_F(SpriteAnimeFile, CountsSizesAndTablesOutsideTheFileAreRefused)
{
    std::vector<uint8_t> nine = writeAnmRaw(1, 0, {}, {});
    // The size test is passed, but the 8-byte index entry for frame 0 cannot fit in the one extra
    // byte.
    nine.push_back(0);  // 9 bytes: past the size test, short of its table
    // 65535 frames, all empty, is the largest count accepted. 65536 is refused below.
    std::vector<uint8_t> most = writeAnmRaw(65535, 0, std::vector<std::pair<int32_t, int32_t>>(65535, {0, 0}), {});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"count 0", writeAnmRaw(0, 0, {{0, 0}}, {record(2)}), false},
        {"count -1", writeAnmRaw(-1, 0, {{0, 0}}, {record(2)}), false},
        {"count 65536", writeAnmRaw(65536, 0, {{0, 0}}, {record(2)}), false},
        {"count 1", writeAnmRaw(1, 1, {{0, 1}}, {record(2)}), true},
        {"count 65535", most, true},
        {"8 bytes", writeAnmRaw(1, 0, {}, {}), false},
        {"9 bytes", nine, false},
        {"empty frames need no records", writeAnmRaw(2, 0, {{0, 0}, {5, 0}}, {}), true},
        {"table cut short", writeAnmRaw(3, 0, {{0, 0}, {0, 0}}, {}), false},
        {"record beyond the end", writeAnmRaw(1, 2, {{0, 2}}, {record(2)}), false},
        {"negative first record", writeAnmRaw(1, 1, {{-1, 1}}, {record(2), record(2)}), false},
        {"negative image count", writeAnmRaw(1, 1, {{0, -1}}, {record(2)}), false},
        {"overflowing record index", writeAnmRaw(1, 1, {{0x7FFFFFFF, 1}}, {record(2)}), false},
    };
    std::vector<uint8_t> good = frames(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clSpriteAnime a;
        // A good file is playing at frame 1 of range 1 to 2 before each bad load. A refused load
        // keeps that data and position, so the next update shows frame 2.
        ASSERT_EQ(load("good.anm", good, a), 0);
        a.setAnimeParam(ANM_FLOOP, 1, 2, 1);
        a.update();
        testing::internal::CaptureStderr();
        int flag = load("case.anm", c.bytes, a);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ((flag & LOAD_ERROR) == 0, c.ok);
        if (!c.ok) {
            // What played before goes on playing.
            a.update();
            EXPECT_EQ(a.getDrawFrame(), 2);
        }
    }
    clSpriteAnime a;
    a.setAnime((m_dir / "missing.anm").c_str(), ANM_FLOOP, 0, 0, 1);
    EXPECT_EQ(a.getFlag() & LOAD_ERROR, LOAD_ERROR);
    // A missing file, a directory and a FIFO with no writer must each set LOAD_ERROR.
    a.setAnime(m_dir.path().c_str(), ANM_FLOOP, 0, 0, 1);
    EXPECT_EQ(a.getFlag() & LOAD_ERROR, LOAD_ERROR) << "a folder";
    std::string pipe = m_dir / "pipe.anm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    a.setAnime(pipe.c_str(), ANM_FLOOP, 0, 0, 1);
    EXPECT_EQ(a.getFlag() & LOAD_ERROR, LOAD_ERROR) << "a FIFO without a writer, refused without waiting";
}

TEST_F(SpriteAnimeFile, AnimationIdsAreCheckedAndNameTheLanguagesFile)
{
    // The language is not latched here, so the backup's setting (JP) chooses the files behind each
    // animation id.
    spritetest::LanguageBackup::install(0);
    clSpriteAnime a;
    ASSERT_EQ(load("good.anm", frames(3), a), 0);
    a.setAnimeParam(ANM_STOP, 0, 3, 1);
    ASSERT_TRUE(a.isBound() == false);
    // 259 and -1 are outside the id range, so getAnimeID gives -1. 0 and 32 are in range but have
    // no JP file, so the id is kept with only LOAD_ERROR.
    for (int id : {259, -1, 0, 32}) {  // 32: JP lacks it
        SCOPED_TRACE(id);
        a.setAnimeParam(ANM_FLOOP, 0, 3, 1);
        a.update();
        a.update();
        a.update();
        // Four updates over three looped frames wrap once, which sets BOUND. The failed setAnime
        // must then clear BOUND.
        a.update();  // the loop's end sets bound
        ASSERT_TRUE(a.isBound());
        testing::internal::CaptureStderr();
        a.setAnime(id, ANM_FLOOP, 0, 0, 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(a.getFlag() & (LOAD_ERROR | BOUND), LOAD_ERROR);
        EXPECT_EQ(a.getAnimeID(), id < 0 || id > 258 ? -1 : id);
    }
}

TEST_F(SpriteAnimePlay, ModesStepThroughTheirRanges)
{
    std::vector<uint8_t> data = frames(10);
    struct Case {
        ANM anm;
        int start, size, interval;
        std::vector<int> expect;  // frame shown after each tick; -1 erased
    } cases[] = {
        {ANM_FEND, 2, 3, 1, {2, 3, 4, 4, 4}},
        {ANM_FLOOP, 2, 3, 1, {2, 3, 4, 2, 3, 4, 2}},
        {ANM_FREPET, 2, 3, 1, {2, 3, 4, 3, 2, 3, 4}},
        {ANM_FERASE, 2, 3, 1, {2, 3, -1, -1}},
        {ANM_FBEGIN, 2, 3, 1, {2, 3, 4, 2, 2}},
        {ANM_BEND, 2, 4, 1, {5, 4, 3, 2, 2, 2}},
        {ANM_BLOOP, 2, 4, 1, {5, 4, 3, 2, 5, 4}},
        {ANM_BBEGIN, 2, 4, 1, {5, 4, 3, 2, 5, 5}},
        {ANM_BREPET, 2, 3, 1, {4, 3, 2, 3, 4, 3}},
        {ANM_FEND, 3, 0, 10000, {3, 4, 5, 6, 7, 8, 9, 9}},
        {ANM_FEND, 2, 3, 3, {2, 2, 2, 3, 3, 3, 4}},
        {ANM_FEND, 0, 10, -2, {0, 3, 6, 9, 9}},
        {ANM_FREPET, 4, 1, 1, {4, 4, 4, 4}},  // one-frame ping-pong stays
        {ANM(99), 2, 3, 1, {2, 3, 4, 4, 4}},   // an unknown mode stops
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.anm) + " from " + std::to_string(c.start));
        clSpriteAnime a;
        a.setAnimeData(data.data(), int(data.size()), c.anm, c.start, c.size, c.interval);
        ASSERT_EQ(a.getFlag() & (LOAD_ERROR | RANGE_ERROR), 0);
        EXPECT_EQ(shown(a, int(c.expect.size())), c.expect);
    }

    clSpriteAnime a;
    a.setAnimeData(data.data(), int(data.size()), ANM_FEND, 0, 3, 1);
    shown(a, 2);
    EXPECT_FALSE(a.isBound());
    shown(a, 1);
    EXPECT_TRUE(a.isBound()) << "the third tick ends the pass";

    // ANM_ERASE sets ERASE at once, before any update, and still reports BOUND once its range has
    // run out.
    a.setAnimeParam(ANM_ERASE, 0, 3, 1);
    EXPECT_EQ(a.getFlag() & ERASE, ERASE) << "erase hides at once";
    shown(a, 3);
    EXPECT_TRUE(a.isBound());

    // On 10 frames, start 10 with size 0 is the empty range at the end and is accepted. Start 11,
    // or 2 + 9 = 11 frames, is refused, and a refused range with STOP also sets BOUND.
    a.setAnimeParam(ANM_FEND, 10, 0, 1);
    EXPECT_EQ(a.getFlag() & RANGE_ERROR, 0) << "an empty range at the end is accepted";
    a.setAnimeParam(ANM_STOP, 11, 0, 1);
    EXPECT_EQ(a.getFlag() & (RANGE_ERROR | BOUND), RANGE_ERROR | BOUND);
    a.setAnimeParam(ANM_FEND, 2, 9, 1);
    EXPECT_EQ(a.getFlag() & RANGE_ERROR, RANGE_ERROR);

    clSpriteAnime empty;
    empty.update();
    empty.setAnimeParam(ANM_FLOOP, 0, 1, 1);
    // With no data, update does nothing and a range sets only RANGE_ERROR on top of LOAD_ERROR.
    EXPECT_EQ(empty.getFlag(), LOAD_ERROR | RANGE_ERROR) << "no data: a range error, nothing else";
}

TEST_F(SpriteAnimePlay, TheGlobalStepIsTakenWhenARangeStarts)
{
    std::vector<uint8_t> data = frames(40);
    struct Case {
        int step, interval;
        std::vector<int> expect;
    } cases[] = {
        {1, 10000, {0, 1, 2, 3}}, {1, 1, {0, 1, 2, 3}},     {2, 10000, {0, 1, 1, 2, 2}},
        {2, 2, {0, 0, 1, 1, 2}},  {-19, 10000, {0, 20, 39}}, {-1, 10000, {0, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + "/" + std::to_string(c.interval));
        SpriteAnimeFramerateSet(c.step);
        clSpriteAnime a;
        a.setAnimeData(data.data(), int(data.size()), ANM_FEND, 0, 0, c.interval);
        EXPECT_EQ(shown(a, int(c.expect.size())), c.expect);
    }
    SpriteAnimeFramerateSet(1);
    clSpriteAnime before;
    before.setAnimeData(data.data(), int(data.size()), ANM_FEND, 0, 0, 10000);
    // SpriteAnimeFramerateSet returns the step it replaces. A range that is already running keeps
    // the step it took when it started.
    EXPECT_EQ(SpriteAnimeFramerateSet(-19), 1);
    EXPECT_EQ(shown(before, 3), (std::vector<int>{0, 1, 2})) << "a running range keeps its pace";
}

namespace {

// The demo set in the working folder, a batcher to draw into, and records on
// the registered images (region ids of JP).
class SpriteAnimeDraw : public spritetest::SpriteGl {
protected:
    void SetUp() override
    {
        SpriteGl::SetUp();
        // The demo set and its region ids come first, so m_lap and m_map below are JP rows and the
        // draws can resolve their files.
        useDemoSet(0);
        m_manager.reset(new clSpriteManager(256));
        m_manager->begin();
        m_lap = GlobalImageIdToRegionImageId(nsSpriteId::IMAGE_ID_COS_LAP);
        m_map = GlobalImageIdToRegionImageId(nsSpriteId::IMAGE_ID_COS_MAP);
    }
    void TearDown() override
    {
        m_manager.reset();
        SpriteGl::TearDown();
    }
    void play(clSpriteAnime& a, const std::vector<AnmFrame>& f)
    {
        m_data.push_back(writeAnm(f));
        a.setAnimeData(m_data.back().data(), int(m_data.back().size()), ANM_FLOOP, 0, 0, 1);
        ASSERT_EQ(a.getFlag() & LOAD_ERROR, 0);
    }
    // The packets one draw of a enters.
    std::vector<clSpriteManager::clPacket_> drawn(clSpriteAnime& a, nsSprite::emBlendMode mode = nsSprite::BLEND_MODE_NONE,
                                                  float alpha_scale = 1.0f)
    {
        // Ending and beginning again empties the manager, so the packets read back are exactly
        // those from this one draw.
        m_manager->end();
        m_manager->begin();
        a.draw(mode, alpha_scale);
        std::vector<clSpriteManager::clPacket_> out;
        for (int i = 0; i < m_manager->getPacketCount(); ++i) {
            out.push_back(m_manager->getPacket(i));
        }
        return out;
    }

    std::unique_ptr<clSpriteManager> m_manager;
    // Each file stays in the fixture until teardown, so the bytes passed to setAnimeData outlive
    // every draw in the test.
    std::vector<std::vector<uint8_t>> m_data;
    int m_lap = 0, m_map = 0;
};

int factor(float v)
{
    // Scales a colour channel from the packet back to the integer scale of the transforms and
    // rounds it: 0.5 gives 128.
    return int(std::lround(v * 256));
}

}  // namespace

TEST_F(SpriteAnimeDraw, ColourIntegersCombineOwnAndRecordTransforms)
{
    struct Case {
        int own[8];
        int rec[8];
        float alpha_scale;
        int expect[8];
    } cases[] = {
        {{255, 255, 255, 255, 0, 0, 0, 0}, {128, 255, 0, 255, 0, 0, 0, 0}, 1, {128, 255, 0, 255, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, {200, 255, 128, 255, 0, 0, 0, 0}, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{100, 128, 255, 255, 0, 0, 0, 0}, {200, 255, 255, 255, 0, 0, 0, 0}, 1, {78, 128, 255, 255, 0, 0, 0, 0}},
        {{255, 255, 255, 255, 10, 20, -30, 40}, {255, 255, 255, 200, 256, 0, 0, 100}, 0,
         {255, 255, 255, 0, 266, 20, -30, 40}},
        {{255, 255, 255, 128, 0, 0, 0, 0}, {255, 255, 255, 255, 0, 0, 0, 30}, 2, {255, 255, 255, 256, 0, 0, 0, 60}},
    };
    for (const Case& c : cases) {
        clSpriteAnime a(m_manager.get());
        AnmRecord r = record(m_lap);
        for (int i = 0; i < 4; ++i) {
            r.factor[i] = c.rec[i];
            r.offset[i] = c.rec[4 + i];
        }
        play(a, {AnmFrame{{r}}});
        a.setColorTransform(c.own[0], c.own[1], c.own[2], c.own[3], c.own[4], c.own[5], c.own[6], c.own[7]);
        std::vector<clSpriteManager::clPacket_> p = drawn(a, nsSprite::BLEND_MODE_NONE, c.alpha_scale);
        ASSERT_EQ(p.size(), 1u);
        const clColor4f& m = p[0].m_modulate_color;
        const clColor4f& o = p[0].m_offset_color;
        int got[8] = {factor(m.r), factor(m.g), factor(m.b), factor(m.a),
                      factor(o.r), factor(o.g), factor(o.b), factor(o.a)};
        EXPECT_EQ(std::vector<int>(got, got + 8), std::vector<int>(c.expect, c.expect + 8));
    }
}

TEST_F(SpriteAnimeDraw, PlacementRotationAndBlendOfRegionImagesAndUvRecords)
{
    clSpriteAnime a(m_manager.get());
    AnmRecord img = record(m_lap, 10, 0);
    img.blend = 9;
    AnmRecord uv = record(-2, 0, 0);
    uv.blend = 9;
    // Id 1, the id 2729 past the image table, -1, -307 (UV id 307, past the UV table) and 0 all
    // draw nothing.
    AnmRecord none[] = {record(1), record(2729), record(-1), record(-307), record(0)};
    AnmFrame f{{img, uv}};
    for (const AnmRecord& n : none) {
        f.records.push_back(n);
    }
    play(a, {f});
    a.setPosition(100, 50);
    a.setRotate(90);
    // With the 90-degree turn, the record's (10, 0) becomes (0, 10) around the position (100, 50).
    // The 128-pixel width of cos_lap then runs down the screen.
    std::vector<clSpriteManager::clPacket_> p = drawn(a);
    ASSERT_EQ(p.size(), 2u) << "ids 0, 1, beyond the list, -1 and -307 draw nothing";
    // +x of the animation turns onto +y of the screen: (10, 0) lands at (100, 60).
    EXPECT_NEAR(p[0].m_vertex.m_p[0].x, 100, 1e-3);
    EXPECT_NEAR(p[0].m_vertex.m_p[0].y, 60, 1e-3);
    EXPECT_NEAR(p[0].m_vertex.m_p[1].y, 60 + 128, 1e-3) << "the image's width runs down the screen";
    EXPECT_EQ(p[0].m_blend_mode, nsSprite::BLEND_MODE_SUB);
    // A negative image id selects a UV record: -2 is UV record 2, cut from row 91.
    EXPECT_EQ(p[1].m_file_id, 91) << "UV record 2 cuts the console pack";
    EXPECT_FLOAT_EQ(p[1].m_uv[0].x, 1 / 256.0f);

    p = drawn(a, nsSprite::BLEND_MODE_ADD);
    EXPECT_EQ(p[0].m_blend_mode, nsSprite::BLEND_MODE_ADD) << "the caller's mode wins for images";
    EXPECT_EQ(p[1].m_blend_mode, nsSprite::BLEND_MODE_SUB) << "the record's attribute alone for UV records";

    a.setRotate(0);
    a.setScale(2, 1);
    p = drawn(a);
    // The UV quad shows its rectangle at its pixel size, times the own scale.
    EXPECT_NEAR(p[1].m_vertex.m_p[2].x - p[1].m_vertex.m_p[0].x, 2 * 1024 * 80 / 256.0f, 1e-2);
    EXPECT_NEAR(p[1].m_vertex.m_p[2].y - p[1].m_vertex.m_p[0].y, 1024 * 50 / 256.0f, 1e-2);
}

TEST_F(SpriteAnimeDraw, ReplacementRules)
{
    using namespace nsSpriteId;
    clSpriteAnime a(m_manager.get());
    std::vector<AnmFrame> f(3);
    f[0].records = {record(m_lap, 10, 20)};
    f[1].records = {record(m_map, 0, 0)};
    f[2].records = {record(m_lap, 10, 20), record(m_map, 0, 0)};
    play(a, f);
    a.setPosition(100, 50);
    // STOP on frame 2, which holds both records, so the effect of each replacement shows in the
    // file ids drawn.
    a.setAnimeParam(ANM_STOP, 2, 1, 1);
    auto files = [&]() {
        std::vector<int> out;
        for (const auto& p : drawn(a)) {
            out.push_back(p.m_file_id);
        }
        return out;
    };
    const int spark = GlobalImageIdToRegionImageId(IMAGE_ID_SEL_TIPS_SPARK);
    EXPECT_EQ(files(), (std::vector<int>{m_lap, m_map}));
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_HIDE);
    EXPECT_EQ(files(), (std::vector<int>{m_map})) << "1 hides";
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_SEL_TIPS_SPARK);
    EXPECT_EQ(files(), (std::vector<int>{spark, m_map}));
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_NONE);
    EXPECT_EQ(files(), (std::vector<int>{m_lap, m_map})) << "0 restores";

    // One key in one map: the later kind of replacement wins.
    clSpriteAnimeDummyBox box;
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_SEL_TIPS_SPARK);
    // A box on the same key replaces the image replacement. The box then takes the record's
    // placement instead of drawing: (100 + 10, 50 + 20) = (110, 70).
    a.setImageReplace(IMAGE_ID_COS_LAP, &box);
    EXPECT_EQ(files(), (std::vector<int>{m_map}));
    EXPECT_EQ(box.getPosX(), 110.0f);
    EXPECT_EQ(box.getPosY(), 70.0f);
    EXPECT_EQ(box.getScaleX(), 1.0f);
    EXPECT_EQ(box.getScaleY(), 1.0f);
    EXPECT_EQ(box.getFactorAlpha(), 255);
    a.setAnimeParam(ANM_STOP, 1, 1, 1);
    files();
    EXPECT_EQ(box.getScaleX(), 0.0f) << "a frame without the image leaves the box at scale 0";
    a.setAnimeParam(ANM_STOP, 2, 1, 1);
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_SEL_TIPS_SPARK);
    EXPECT_EQ(files(), (std::vector<int>{spark, m_map})) << "the image replacement removed the box";
    box.setScale(7, 7);
    files();
    EXPECT_EQ(box.getScaleX(), 7.0f) << "the box is no longer driven";

    // A UV replacement draws at the record's placement with its own blend, even when the caller
    // asks for ADD.
    a.setImageReplaceUV(IMAGE_ID_COS_MAP, UV_ID_CONS_PACK_1_B);
    std::vector<clSpriteManager::clPacket_> p = drawn(a, nsSprite::BLEND_MODE_ADD);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].m_file_id, 91);
    EXPECT_FLOAT_EQ(p[1].m_uv[0].x, 82 / 256.0f);
    EXPECT_EQ(p[1].m_blend_mode, nsSprite::BLEND_MODE_SRC_ALPHA_DES_INVERTSRC_ALPHA);
    EXPECT_NEAR(p[1].m_vertex.m_p[0].x, 100, 1e-3) << "at the record's placement";

    a.setImageReplace(IMAGE_ID_COS_MAP, &box);
    // Replacing source 0 empties both maps, so the box and the UV replacement on map are both
    // dropped.
    a.setImageReplace(IMAGE_ID_NONE, IMAGE_ID_SEL_TIPS_SPARK);
    EXPECT_EQ(files(), (std::vector<int>{m_lap, m_map})) << "source 0 empties both maps";
}

// Global 33 is absent from the JP catalogue: a slot asked to show it shows
// nothing rather than its own picture, and the animation says so once.
TEST_F(SpriteAnimeDraw, AnAbsentReplacementBlanksItsSlotAndSaysSoOnce)
{
    using namespace nsSpriteId;
    ASSERT_EQ(GlobalImageIdToRegionImageId(33), 0);
    clSpriteAnime a(m_manager.get());
    play(a, {AnmFrame{{record(m_lap, 10, 20), record(m_map, 0, 0)}}});
    testing::internal::CaptureStderr();
    // Set twice, with a draw in between, the absent id must still be reported only once on stderr.
    a.setImageReplace(IMAGE_ID_COS_LAP, 33);
    std::vector<clSpriteManager::clPacket_> p = drawn(a);
    a.setImageReplace(IMAGE_ID_COS_LAP, 33);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(p.size(), 1u) << "the slot is blank";
    EXPECT_EQ(p[0].m_file_id, m_map);
    EXPECT_NE(said.find("image 33 "), std::string::npos) << said;
    EXPECT_EQ(said.find("image 33 ", said.find("image 33 ") + 1), std::string::npos) << "said once: " << said;
    a.setImageReplace(IMAGE_ID_COS_LAP, IMAGE_ID_NONE);
    EXPECT_EQ(drawn(a).size(), 2u) << "0 still restores the slot's own picture";
}

TEST_F(SpriteAnimeDraw, LoadAndFreeSpriteTakeAndDropTheSameReferences)
{
    clImageResourceManager& m = clImageResourceManager::getInstance();
    clSpriteAnime a(m_manager.get());
    std::vector<AnmFrame> f(3);
    f[0].records = {record(m_lap), record(-2)};
    f[1].records = {record(m_lap), record(1), record(0)};
    f[2].records = {record(m_lap), record(m_map), record(-400)};
    play(a, f);
    // Loading walks every frame, whatever the range. m_lap is in all three frames, so it takes 3
    // references. UV record 2 takes one on row 91, and map's replacement takes one on spark
    // instead of map. Ids 1, 0 and -400 take none.
    a.setAnimeParam(ANM_STOP, 0, 1, 1);  // the range does not matter
    a.setImageReplace(nsSpriteId::IMAGE_ID_COS_MAP, nsSpriteId::IMAGE_ID_SEL_TIPS_SPARK);
    const int spark = GlobalImageIdToRegionImageId(nsSpriteId::IMAGE_ID_SEL_TIPS_SPARK);
    a.loadSprite();
    EXPECT_EQ(m.getFileCtrl(m_lap).m_reference_count, 3);
    EXPECT_EQ(m.getFileCtrl(91).m_reference_count, 1);
    EXPECT_EQ(m.getFileCtrl(spark).m_reference_count, 1);
    EXPECT_EQ(m.getFileCtrl(m_map).m_reference_count, 0);
    EXPECT_GT(m.getTextureDisplayID(m_lap), 0);
    // Freeing drops the same references, so every count returns to 0 and no texture stays live.
    a.freeSprite();
    for (int id : {m_lap, 91, spark}) {
        EXPECT_EQ(m.getFileCtrl(id).m_reference_count, 0);
        EXPECT_FALSE(m.isLive(id));
    }
    clSpriteAnime idle(m_manager.get());
    idle.loadSprite();
    idle.freeSprite();
    EXPECT_TRUE(drawn(idle).empty()) << "a player without data draws nothing";
}
