/*
 * Exercises the clMMTEXCTRL texture table, and clImageResourceManager on top of it, through the
 * SpriteGl fixture. The tests cover registration keyed by file id with reference counts, reuse of
 * the lowest free slot, and a capacity of 1024. They also cover refusal of bad files with a stderr
 * message that names them. Calls made from another thread get their GL work queued until
 * execPending runs on the owning thread. isFree defines a fully reset slot, and the release tests
 * measure against it.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "datawriter/dds_writer.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite_fixture.h"

using spritetest::SpriteGl;
using spritetest::solidDds;

namespace {

class SpriteTextureTable : public SpriteGl {
protected:
    // mm_control_texture is the table the fixture creates; every test works on that single
    // instance.
    clMMTEXCTRL& table() { return *mm_control_texture; }
    // A slot counts as free only when every field is back to its reset value: no count, no GL
    // name, file id -1, and both names empty.
    bool isFree(int slot)
    {
        const clMMTEXCTRL::sTextureCtrl& s = table().getSlot(slot);
        return s.counter <= 0 && s.id == 0 && s._nFileID == -1 && s.nickname[0] == '\0' && s.fullpath[0] == '\0';
    }
};

using SpriteImageManager = SpriteTextureTable;

// Creates a named pipe with mode 0600. The path is returned even if mkfifo fails; the failure is
// only recorded as a test failure.
std::string fifo(const std::string& path)
{
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

}  // namespace

TEST_F(SpriteTextureTable, RegistrationCountsReadsOnceAndReleasesByReference)
{
    std::string a = write("a.dds", solidDds(8, 4, 0xFF102030));
    std::string b = write("b.dds", solidDds(4, 4, 0xFF405060));
    // File id 7 is the lookup key. The first registration in an empty table lands in slot 0.
    int slot = table().setTexture(a.c_str(), 7, false, false);
    ASSERT_EQ(slot, 0);
    const clMMTEXCTRL::sTextureCtrl& s = table().getSlot(slot);
    EXPECT_EQ(s.counter, 1);
    EXPECT_EQ(s.xsize, 8);
    EXPECT_EQ(s.ysize, 4);
    EXPECT_TRUE(s.alpha);
    EXPECT_STREQ(s.nickname, "a.dds");
    EXPECT_EQ(s.data, nullptr) << "the file bytes go once uploaded";
    GLuint name = GLuint(table().getDisplayID(slot));
    EXPECT_TRUE(glIsTexture(name));

    // The same file id is not read again, whatever the path says.
    std::remove(a.c_str());
    // The file is gone, yet the call succeeds: an id already registered only gains a count and is
    // never read again. A different path with the same id (b.dds) also returns slot 0, bringing
    // the count to 3.
    EXPECT_EQ(table().setTexture(a.c_str(), 7, false, false), slot);
    EXPECT_EQ(table().setTexture(b.c_str(), 7, false, false), slot);
    EXPECT_EQ(s.counter, 3);
    EXPECT_STREQ(s.nickname, "a.dds");

    // Each release by reference drops the count by one, from 3 to 2 to 1. The GL texture survives
    // until the last of the three.
    EXPECT_TRUE(table().freeTexture(slot, true));
    EXPECT_TRUE(table().freeTexture(slot, true));
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(table().freeTexture(slot, true));
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(isFree(slot));
    EXPECT_FALSE(table().freeTexture(slot, true)) << "a free slot";
    // Both -1 and 1024 lie outside slots 0 to 1023 and are refused.
    EXPECT_FALSE(table().freeTexture(-1, false));
    EXPECT_FALSE(table().freeTexture(1024, false));
    EXPECT_EQ(table().getDisplayID(1024), 0);

    // free(false) deletes at once whatever the count.
    slot = table().setTexture(b.c_str(), 8, false, false);
    table().setTexture(b.c_str(), 8, false, false);
    EXPECT_TRUE(table().freeTexture(slot, false));
    EXPECT_TRUE(isFree(slot));
    EXPECT_FALSE(mmCreateTextureControler()) << "a second table is refused";
}

TEST_F(SpriteTextureTable, LowestFreeSlotIsReusedAndTheTableHoldsAThousandTwentyFour)
{
    std::string a = write("a.dds", solidDds(4, 4, 0xFF000000));
    for (int id = 0; id < 3; ++id) {
        // Ids 100, 101 and 102 fill slots 0, 1 and 2 in order.
        EXPECT_EQ(table().setTexture(a.c_str(), 100 + id, false, false), id);
    }
    table().freeTexture(1, false);
    // Slot 1 is the lowest free slot after the release, so the new id 200 takes it rather than
    // slot 3.
    EXPECT_EQ(table().setTexture(a.c_str(), 200, false, false), 1);
    // Ids 1003 to 2023 fill slots 3 to 1023, so all 1024 slots are now taken.
    for (int id = 3; id < 1024; ++id) {
        ASSERT_EQ(table().setTexture(a.c_str(), 1000 + id, false, false), id);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(table().setTexture(a.c_str(), 5000, false, false), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a.dds"), std::string::npos);
    // Id 1500 was placed in slot 500 by the loop (1000 + 500). Finding it needs no free slot.
    EXPECT_EQ(table().setTexture(a.c_str(), 1500, false, false), 500) << "a registered id still counts in a full table";
    table().freeTextureAll(false);
    for (int id = 0; id < 1024; ++id) {
        ASSERT_TRUE(isFree(id));
    }
}

TEST_F(SpriteTextureTable, RefusedFilesLeaveAFreeSlotAndAMessageNamingThem)
{
    std::vector<uint8_t> unknown = solidDds(4, 4, 0);
    // Offset 80 is the pixel-format flags field and offset 84 the four-character code, both
    // counted from the start of the file including the magic.
    unknown[80] = 4;  // compressed, with a four-character code nobody knows
    std::memcpy(&unknown[84], "ABCD", 4);
    std::vector<uint8_t> truncated = solidDds(16, 16, 0);
    // 200 bytes keep the 128-byte header but cut the 16 x 16 pixel data short.
    truncated.resize(200);
    std::vector<uint8_t> nomagic = solidDds(4, 4, 0);
    nomagic[0] = 'X';
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {write("upper.DDS", solidDds(4, 4, 0)), "upper-case extension"},
        {write("after.dds.bak", solidDds(4, 4, 0)), "text after the extension"},
        {write("noext", solidDds(4, 4, 0)), "no extension"},
        {m_dir / "missing.dds", "missing"},
        {write("short.dds", std::vector<uint8_t>(10, 'D')), "shorter than a header"},
        {write("nomagic.dds", nomagic), "no magic"},
        {write("unknown.dds", unknown), "unknown pixel format"},
        {write("truncated.dds", truncated), "levels beyond the end"},
        {m_dir.path() + "/", "a folder"},
        {fifo(m_dir / "pipe.dds"), "a FIFO without a writer"},
    };
    // Each refusal must return -1, name the path on stderr, and leave slot 0 untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        testing::internal::CaptureStderr();
        EXPECT_EQ(table().setTexture(c.path.c_str(), 3, false, false), -1);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_TRUE(isFree(0));
    }
    // The first good file still gets slot 0, so none of the ten refusals held a slot.
    EXPECT_EQ(table().setTexture(write("good.dds", solidDds(4, 4, 0)).c_str(), 3, false, false), 0);
}

TEST_F(SpriteTextureTable, WorkAskedForOnAFiberWaitsForTheOwningThread)
{
    std::string a = write("a.dds", solidDds(4, 4, 0xFF00FF00));
    std::string bad = write("bad.dds", std::vector<uint8_t>(64, 0));
    // -2 is neither a slot nor the refusal value -1, so an unset result is detectable.
    int slot = -2, refused = -2;
    testing::internal::CaptureStderr();
    std::thread([&] {
        slot = table().setTexture(a.c_str(), 9, false, false);
        refused = table().setTexture(bad.c_str(), 10, false, false);
    }).join();
    // The captured output is discarded; it is captured only to keep the refusal message out of the
    // test log.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(refused, -1) << "a bad file is refused at once, off the GL thread too";
    // The registration already counts on the other thread, but it has no GL name until the owning
    // thread runs the queue.
    EXPECT_EQ(table().getSlot(slot).counter, 1);
    EXPECT_EQ(table().getDisplayID(slot), 0) << "no GL call off the owning thread";
    EXPECT_TRUE(table().hasPending());
    table().execPending();
    GLuint name = GLuint(table().getDisplayID(slot));
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_FALSE(table().hasPending());

    // A release on another thread empties the slot at once. The glDeleteTextures call waits in the
    // queue until execPending.
    std::thread([&] { table().freeTexture(slot, true); }).join();
    EXPECT_TRUE(isFree(slot));
    EXPECT_TRUE(glIsTexture(name)) << "the delete waits too";
    table().execPending();
    EXPECT_FALSE(glIsTexture(name));

    // A registration released before its upload leaves nothing to do.
    std::thread([&] {
        int s = table().setTexture(a.c_str(), 11, false, false);
        table().freeTexture(s, false);
    }).join();
    EXPECT_FALSE(table().hasPending());
}

// The three rows are bound to ids 2, 3 and 4, each with its own declared size; the pixel files
// themselves are all 4 x 4.
TEST_F(SpriteImageManager, LoadsCountAndFreesByReferenceOrAtOnce)
{
    bindFiles({{solidDds(4, 4, 0xFF112233), 100, 50, true},
               {solidDds(4, 4, 0xFF445566), 32, 32, false},
               {solidDds(4, 4, 0xFF778899), 16, 16, true}});
    clImageResourceManager& m = clImageResourceManager::getInstance();
    typedef clImageResourceManager::clFileCtrl Ctrl;
    enum Op { LOAD, FREE_REF, FREE_NOW, ADD_REF_ALL, FREE_ALL };
    struct Step {
        Op op;
        int id;
        int count;  // row id's count after the step
        bool live;
    } steps[] = {
        {LOAD, 2, 1, true},      {LOAD, 2, 2, true},    {FREE_REF, 2, 1, true}, {FREE_REF, 2, 0, false},
        {FREE_REF, 2, 0, false}, {LOAD, 3, 1, true},    {LOAD, 3, 2, true},     {LOAD, 3, 3, true},
        {FREE_NOW, 3, 0, false}, {FREE_REF, 3, 0, false}, {LOAD, 4, 1, true},   {ADD_REF_ALL, 4, 2, true},
        {FREE_REF, 4, 1, true},  {FREE_ALL, 4, 0, false},
    };
    // Worked trace of the steps: id 2 goes 1, 2, 1, 0, and an extra release stays at 0. Id 3 goes
    // 1, 2, 3, then release at once gives 0. Id 4 goes to 1, addRefCountAll raises it to 2, one
    // release gives 1, and freeAll gives 0.
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        switch (s.op) {
        case LOAD: m.load(s.id, false); break;
        case FREE_REF: m.free(s.id, true); break;
        case FREE_NOW: m.free(s.id, false); break;
        case ADD_REF_ALL: m.addRefCountAll(); break;
        case FREE_ALL: m.freeAll(false); break;
        }
        // The reference count, isLive, the handle and the display id must all agree after every
        // step.
        const Ctrl& c = m.getFileCtrl(s.id);
        EXPECT_EQ(c.m_reference_count, s.count);
        EXPECT_EQ(m.isLive(s.id), s.live);
        EXPECT_EQ(c.m_texture_handle >= 0, s.live);
        EXPECT_EQ(m.getTextureDisplayID(s.id) > 0, s.live);
    }
    // m_names[i] is bound to id i + 2, so m_names[1] resolves to 3.
    EXPECT_EQ(m.getFilenameToReagionImageId(m_names[1].c_str()), 3);
    EXPECT_EQ(m.getFilenameToReagionImageId("nothing.dds"), -1);
    // The size comes from the row (100 x 50), not from the 4 x 4 file.
    EXPECT_EQ(m.getSizeX(2), 100.0f);
    EXPECT_EQ(m.getSizeY(2), 50.0f);
}

TEST_F(SpriteImageManager, FreeAllSweepsEverySlotAndTheManagerReleasesWhatItHolds)
{
    bindFiles({{solidDds(4, 4, 0xFF112233), 4, 4, true}, {solidDds(4, 4, 0xFF445566), 4, 4, true}});
    clImageResourceManager& m = clImageResourceManager::getInstance();
    m.load(2);
    m.load(3);
    m.load(3);
    // A slot that no row owns.
    int stray = mm_control_texture->setTexture(m_names[0].c_str(), 999, false, false);
    ASSERT_GE(stray, 0);
    m.freeAll(false);
    for (int i = 0; i < clMMTEXCTRL::TEXTURE_MAX; ++i) {
        ASSERT_EQ(mm_control_texture->getSlot(i).counter, 0) << i;
    }
    EXPECT_FALSE(m.isLive(2));
    EXPECT_FALSE(m.isLive(3));

    m.load(2);
    m.load(3);
    GLuint a = GLuint(m.getTextureDisplayID(2)), b = GLuint(m.getTextureDisplayID(3));
    // destroy must delete the GL textures the manager still holds and release their slots.
    clImageResourceManager::destroy();
    EXPECT_FALSE(glIsTexture(a));
    EXPECT_FALSE(glIsTexture(b));
    EXPECT_EQ(mm_control_texture->getSlot(0).counter, 0);
}

TEST_F(SpriteImageManager, RefusesIdsWithoutAFileAndFilesThatDoNotLoad)
{
    bindFiles({{solidDds(4, 4, 0xFF112233), 4, 4, true}, {std::vector<uint8_t>(20, 0), 4, 4, true}});
    clImageResourceManager& m = clImageResourceManager::getInstance();
    // Only ids 2 and 3 are bound, so each of these ids has no file. The load must print a message;
    // both kinds of release must leave the id dead.
    for (int id : {-1, 0, 1, 4, 100}) {
        testing::internal::CaptureStderr();
        m.load(id);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << id;
        m.free(id, true);
        m.free(id, false);
        EXPECT_FALSE(m.isLive(id));
        EXPECT_EQ(m.getTextureDisplayID(id), 0);
    }
    testing::internal::CaptureStderr();
    // Id 3's file is 20 zero bytes, shorter than any DDS header.
    m.load(3);  // a damaged file
    EXPECT_NE(testing::internal::GetCapturedStderr().find(m_names[1]), std::string::npos);
    EXPECT_EQ(m.getTextureDisplayID(3), 0);
    EXPECT_EQ(m.getFileCtrl(3).m_texture_handle, -1);
    m.free(3, true);
    EXPECT_EQ(m.getFileCtrl(3).m_reference_count, 0);
    EXPECT_EQ(mm_control_texture->getSlot(0).counter, 0) << "no slot is held for it";
}

namespace {

PFNGLCOMPRESSEDTEXIMAGE2DPROC g_realCompressed = nullptr;

// GL refuses every compressed level.
void APIENTRY refusingCompressed(GLenum target, GLint, GLenum format, GLsizei w, GLsizei h, GLint border,
                                 GLsizei bytes, const void* data)
{
    // Level -1 is invalid in GL, so the real call raises an error instead of uploading.
    g_realCompressed(target, -1, format, w, h, border, bytes, data);
}

}  // namespace

// A file registered off the GL thread whose upload then fails holds its slot
// only until its owner releases it.
TEST_F(SpriteTextureTable, AFailedUploadFromAFiberIsReleasedWithItsRegistration)
{
    // An 8 x 8 DXT1 image is four 4 x 4 blocks of 8 bytes each, which makes the single 32-byte
    // level.
    const std::string path = write("dxt.dds", demodata::writeDds(8, 8, demodata::ddsCompressed("DXT1"),
                                                                {std::vector<uint8_t>(32, 0x55)}));
    for (bool href : {true, false}) {
        SCOPED_TRACE(href ? "released by reference" : "released at once");
        int slot = -2, again = -2;
        // Two registrations of id 4 off the GL thread give a count of 2 with one upload queued.
        std::thread([&] {
            slot = table().setTexture(path.c_str(), 4, false, false);
            again = table().setTexture(path.c_str(), 4, false, false);
        }).join();
        ASSERT_EQ(slot, 0);
        EXPECT_EQ(again, 0);
        // The refusing entry point is installed only around execPending, then restored so that
        // later GL calls behave normally.
        g_realCompressed = _glCompressedTexImage2D;
        _glCompressedTexImage2D = refusingCompressed;
        testing::internal::CaptureStderr();
        table().execPending();
        const std::string err = testing::internal::GetCapturedStderr();
        _glCompressedTexImage2D = g_realCompressed;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_EQ(table().getDisplayID(slot), 0) << "no texture";
        EXPECT_EQ(table().getSlot(slot).counter, 2) << "the owners still hold it";
        // Released by reference, the first call leaves one owner holding the slot; the second call
        // frees it. Released at once, a single call clears it.
        if (href) {
            EXPECT_TRUE(table().freeTexture(slot, true));
            EXPECT_FALSE(isFree(slot));
        }
        EXPECT_TRUE(table().freeTexture(slot, href));
        EXPECT_TRUE(isFree(slot));
        EXPECT_FALSE(table().hasPending());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
