/*
 * Tests the drive log file format through clCarDriveLog2 for replays and clCarDriveLog4GhostCar
 * for ghosts. A log is set up with InitLog, started with StartRec, filled with UpdateRec or
 * updateSaveLog and written with endSaveLog; the tests then read the bytes back, patch header
 * words in place and reload through LoadLogFile and ReadLog. The layout they rely on is a 32-byte
 * header of eight four-byte words, then 44-byte records, then a zeroed 44-byte end record, so n
 * frames make 76 + 44n bytes. Loader messages go to stderr, which each test captures, either to
 * silence it or to look for the file name.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "kelmor/car/car_drive_log.h"
#include "support/test_support.h"

namespace {

// Eleven four-byte fields, one record of 44 bytes; x is 100 + k, z is -30k and the int field is k
// & 3, so record 2 holds x 102, z -60 and 2, the values the layout test finds at their offsets.
stDriveLogFrameData_ record(float k)
{
    return {k, 0.5f, 0.0f, 100.0f + k, 2.0f, -30.0f * k, 0.1f, 0.2f, 0.3f, static_cast<int32_t>(k) & 3, 0.25f};
}

// The extra parentheses keep the first iterator argument from being parsed as a function
// declaration.
std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed ASSERT here returns only from this helper; the calling test goes on.
void writeBytes(const std::string& path, const std::vector<uint8_t>& b)
{
    std::string error;
    ASSERT_TRUE(demodata::writeFile(path, b, &error)) << error;
}

// memcpy reads four bytes in host order without an aligned int32_t access; the caller must keep at
// + 4 within the vector.
int32_t wordAt(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Overwrites one header word in place, the way the loading cases forge counts, modes, stages, car
// ids and versions.
void putWord(std::vector<uint8_t>* b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }

// A replay log of hframes records on the jungle with car 3.
std::string replayFile(const testsupport::TempDir& dir, const char* name, int hframes)
{
    clCarDriveLog2 log;
    // Mode 0, stage 1, car 3, 19 computer cars, seed 0 and room for hframes records: the same
    // words the layout test reads at offsets 12 to 28.
    log.InitLog(0, 1, 3, 19, 0, hframes);
    // EXPECT rather than ASSERT because the helper returns a value; the path is returned even
    // after a failure.
    EXPECT_TRUE(log.StartRec());
    for (int i = 0; i < hframes; ++i) log.UpdateRec(record(static_cast<float>(i)));
    std::string path = dir / name;
    EXPECT_TRUE(log.endSaveLog(path.c_str()));
    return path;
}

}  // namespace

TEST(DriveLog, FileLayoutToTheByte)
{
    testsupport::TempDir dir;
    std::string path = replayFile(dir, "three.log", 3);
    std::vector<uint8_t> b = bytesOf(path);
    // Three frames: 32 header bytes, 3 × 44 record bytes and the 44-byte end record make 208,
    // which offset 4 also stores.
    ASSERT_EQ(b.size(), 208u);
    const uint8_t ver[4] = {0x05, 0x00, 0x01, 0x88};
    EXPECT_EQ(std::memcmp(b.data(), ver, 4), 0);
    EXPECT_EQ(wordAt(b, 4), 208);
    EXPECT_EQ(wordAt(b, 8), 3);
    EXPECT_EQ(wordAt(b, 12), 0);   // single
    EXPECT_EQ(wordAt(b, 16), 1);   // stage
    EXPECT_EQ(wordAt(b, 20), 3);   // car
    EXPECT_EQ(wordAt(b, 24), 19);  // computer cars
    EXPECT_EQ(wordAt(b, 28), 0);   // seed
    // Record 2's x at 32 + 88 + 12, its boost bits at + 36; the end record is zero.
    float x;
    std::memcpy(&x, b.data() + 32 + 88 + 12, 4);
    EXPECT_EQ(x, 102.0f);
    EXPECT_EQ(wordAt(b, 32 + 88 + 36), 2);
    // The end record spans 164 to 208: record 2 starts at 120 and ends at 120 + 44.
    for (size_t i = 164; i < 208; ++i) EXPECT_EQ(b[i], 0) << i;

    clCarDriveLog2 back;
    back.InitLog(0, 0, 0, 0, 0, 0);
    // The reader was set up with no room for records, yet all three frames load, so its size comes
    // from the file and not from InitLog.
    ASSERT_TRUE(back.LoadLogFile(clCarDriveLog2::VERSION, path.c_str()));
    EXPECT_EQ(back.getFrame(), 3u);
    EXPECT_EQ(back.getFrameMax(), 3u);
    EXPECT_EQ(back.m_iStageId, 1);
    EXPECT_EQ(back.m_iCarId, 3);
    EXPECT_EQ(back.m_iEnemyCarNum, 19);
    EXPECT_EQ(back.m_iFrameMax, 3);
    stDriveLogFrameData_ r;
    ASSERT_TRUE(back.ReadLog(2, &r));
    EXPECT_EQ(r.vecZ, -60.0f);
    // Index 3 is one past the last frame and is refused, even though the end record sits there.
    EXPECT_FALSE(back.ReadLog(3, &r));

    // A ghost: car and total time in the header's tail.
    clCarDriveLog4GhostCar g;
    g.InitLog(10, 4, 0.0f);
    ASSERT_TRUE(g.StartRec());
    g.UpdateRec(record(1.0f));
    std::string gpath = dir / "ghost.log";
    ASSERT_TRUE(g.endSaveLog(gpath.c_str(), 95.5f));
    std::vector<uint8_t> gb = bytesOf(gpath);
    // One record with header and end record: 32 + 44 + 44 = 120. The ghost header keeps its frame
    // count at 12 and its car at 16, where the replay header keeps mode and stage.
    ASSERT_EQ(gb.size(), 120u);
    const uint8_t gver[4] = {0x04, 0x00, 0x00, 0x88};
    EXPECT_EQ(std::memcmp(gb.data(), gver, 4), 0);
    EXPECT_EQ(wordAt(gb, 12), 1);
    EXPECT_EQ(wordAt(gb, 16), 4);
    float t;
    std::memcpy(&t, gb.data() + 20, 4);
    EXPECT_EQ(t, 95.5f);
    EXPECT_EQ(wordAt(gb, 24), 0);
    EXPECT_EQ(wordAt(gb, 28), 0);
}

TEST(DriveLog, LoadingChecksWhatItIsGiven)
{
    testsupport::TempDir dir;
    const std::vector<uint8_t> three = bytesOf(replayFile(dir, "three.log", 3));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool replay_loads;
        unsigned frames;
    };
    // Each case starts from its own copy of the valid three-frame file, so no change reaches
    // another case.
    auto with = [&](std::function<void(std::vector<uint8_t>*)> f) {
        std::vector<uint8_t> b = three;
        f(&b);
        return b;
    };
    // Worked sizes: cutting 50 bytes leaves 158, that is two whole records after the header plus
    // 38 bytes, and one frame loads; 76 + 43 = 119 leaves one whole record plus 43 bytes, and
    // nothing loads. A header claiming 10 still gives 3 and one claiming 2 gives 2, so the smaller
    // of the header count and the file wins.
    const Case cases[] = {
        {"as written", three, true, 3},
        {"trailing bytes past the end record", with([](std::vector<uint8_t>* b) { b->resize(b->size() + 10, 7); }),
         true, 3},
        {"cut inside the last record", with([](std::vector<uint8_t>* b) { b->resize(b->size() - 50); }), true, 1},
        {"header claims more frames than the file holds", with([](std::vector<uint8_t>* b) { putWord(b, 8, 10); }),
         true, 3},
        {"header claims fewer", with([](std::vector<uint8_t>* b) { putWord(b, 8, 2); }), true, 2},
        {"header claims none", with([](std::vector<uint8_t>* b) { putWord(b, 8, 0); }), false, 0},
        {"header claims a negative count", with([](std::vector<uint8_t>* b) { putWord(b, 8, -5); }), false, 0},
        {"shorter than a header", with([](std::vector<uint8_t>* b) { b->resize(20); }), false, 0},
        {"a header and no whole record", with([](std::vector<uint8_t>* b) { b->resize(76 + 43); }), false, 0},
        {"empty", {}, false, 0},
        {"mode out of range", with([](std::vector<uint8_t>* b) { putWord(b, 12, 3); }), false, 0},
        {"stage out of range", with([](std::vector<uint8_t>* b) { putWord(b, 16, 4); }), false, 0},
        {"own car is a computer car", with([](std::vector<uint8_t>* b) { putWord(b, 20, 6); }), false, 0},
        {"ghost version", with([](std::vector<uint8_t>* b) { putWord(b, 0, static_cast<int32_t>(0x88000004)); }),
         false, 0},
    };
    for (const Case& c : cases) {
        std::string path = dir / "case.log";
        writeBytes(path, c.bytes);
        clCarDriveLog2 log;
        // The messages for the refused cases are captured and dropped to keep the output quiet.
        testing::internal::CaptureStderr();
        bool loaded = log.LoadLogFile(clCarDriveLog2::VERSION, path.c_str());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.replay_loads) << c.what;
        EXPECT_EQ(log.getFrame(), c.frames) << c.what;
        // A refused load leaves no header, and with no frames ReadLog(0) fails; ReadLog one past
        // the last frame fails in every case.
        EXPECT_EQ(log.getHeader() != nullptr, c.replay_loads) << c.what;
        stDriveLogFrameData_ r;
        EXPECT_EQ(log.ReadLog(c.frames == 0 ? 0 : c.frames - 1, &r), c.replay_loads) << c.what;
        EXPECT_FALSE(log.ReadLog(c.frames, &r)) << c.what;
    }

    // The ghost loader: the replay version is refused; a ghost of mode 0 loads;
    // a ghost naming a computer car is refused.
    clCarDriveLog4GhostCar g;
    std::string path = dir / "case.log";
    writeBytes(path, three);
    testing::internal::CaptureStderr();
    // The untouched replay file is refused by the ghost loader.
    EXPECT_FALSE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, path.c_str()));
    std::vector<uint8_t> ghost = three;
    putWord(&ghost, 0, static_cast<int32_t>(0x88000004));
    // Word 16 is the car in the ghost layout; car 5 loads and car 6 does not, as car 6 at offset
    // 20 is refused by the replay loader.
    putWord(&ghost, 16, 5);
    writeBytes(path, ghost);
    EXPECT_TRUE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, path.c_str()));
    EXPECT_EQ(g.m_iCarId, 5);
    putWord(&ghost, 16, 6);
    writeBytes(path, ghost);
    EXPECT_FALSE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, path.c_str()));
    // The refused load leaves m_iCarId at 0, not at the 5 of the load before it.
    EXPECT_EQ(g.m_iCarId, 0);
    // A missing file and a null path are both refused.
    EXPECT_FALSE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, (dir / "missing.log").c_str()));
    EXPECT_FALSE(g.LoadLogFile(clCarDriveLog4GhostCar::VERSION, nullptr));
    testing::internal::GetCapturedStderr();
}

TEST(DriveLog, RecordingEdges)
{
    testsupport::TempDir dir;
    // No capacity: nothing starts, and a log already set up stays as it was.
    clCarDriveLog2 log;
    log.InitLog(0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(log.StartRec());
    EXPECT_EQ(log.getHeader(), nullptr);
    EXPECT_FALSE(log.updateSaveLog(record(0.0f)));
    EXPECT_FALSE(log.endSaveLog((dir / "none.log").c_str()));

    // Zero frames make a 76-byte file, which holds no record to load.
    clCarDriveLog2 empty;
    // Room for 5 but no record written: only the header and the end record, 32 + 44 bytes.
    empty.InitLog(0, 2, 1, 0, 0, 5);
    ASSERT_TRUE(empty.StartRec());
    std::string path = dir / "empty.log";
    ASSERT_TRUE(empty.endSaveLog(path.c_str()));
    EXPECT_EQ(bytesOf(path).size(), 76u);
    clCarDriveLog2 back;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(back.LoadLogFile(clCarDriveLog2::VERSION, path.c_str()));
    testing::internal::GetCapturedStderr();

    // A full buffer drops what follows and keeps what it holds.
    clCarDriveLog2 small;
    small.InitLog(0, 0, 0, 0, 0, 2);
    ASSERT_TRUE(small.StartRec());
    EXPECT_TRUE(small.updateSaveLog(record(1.0f)));
    EXPECT_TRUE(small.updateSaveLog(record(2.0f)));
    EXPECT_FALSE(small.updateSaveLog(record(3.0f)));
    stDriveLogFrameData_ r;
    // Index 1 holds the second record, fSteer 2, and not the refused third.
    ASSERT_TRUE(small.ReadLog(1, &r));
    EXPECT_EQ(r.fSteer, 2.0f);

    // A record that holds a value that is not a number reads as no frame.
    stDriveLogFrameData_ bad = record(4.0f);
    bad.rotY = NAN;
    clCarDriveLog2 odd;
    odd.InitLog(0, 0, 0, 0, 0, 2);
    ASSERT_TRUE(odd.StartRec());
    // Record 0 carries the NaN and record 1 is normal; the check is made per record, so only index
    // 0 fails.
    odd.updateSaveLog(bad);
    odd.updateSaveLog(record(5.0f));
    EXPECT_FALSE(odd.ReadLog(0, &r));
    EXPECT_TRUE(odd.ReadLog(1, &r));

    // A folder that is not there: false, and a message naming the file.
    testing::internal::CaptureStderr();
    // small still holds its two records, so only the missing folder makes this save fail.
    EXPECT_FALSE(small.endSaveLog((dir / "no/such/folder.log").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("folder.log"), std::string::npos);
}

// A link planted at the temporary name or at the log's own name: the save
// writes its own new file, and the file the link points at is untouched.
TEST(DriveLog, SaveNeverWritesThroughALink)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(demodata::makeDirs(dir / "ghost", &error)) << error;
    const std::string outside = dir / "outside.txt";
    const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'};
    const std::string log_name = dir / "ghost/g.log";
    for (const char* planted : {"ghost/g.log.tmp", "ghost/g.log"}) {
        writeBytes(outside, keep);
        // Both names are removed first, so each pass plants its link at a free name and the log
        // from the pass before does not count.
        unlink(log_name.c_str());
        unlink((dir / "ghost/g.log.tmp").c_str());
        ASSERT_EQ(symlink(outside.c_str(), (dir / planted).c_str()), 0) << planted;
        replayFile(dir, "ghost/g.log", 3);
        // The outside file is rewritten before each pass and must still hold exactly keep.
        EXPECT_EQ(bytesOf(outside), keep) << planted;
        struct stat st;
        // lstat does not follow a link, so S_ISREG shows g.log is now a regular file, not the
        // planted link.
        ASSERT_EQ(lstat(log_name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << planted;
        clCarDriveLog2 back;
        ASSERT_TRUE(back.LoadLogFile(clCarDriveLog2::VERSION, log_name.c_str())) << planted;
        EXPECT_EQ(back.getFrame(), 3u);
    }
    // No temporary file is left beside the log.
    int entries = 0;
    DIR* d = opendir((dir / "ghost").c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);
}

TEST(DriveLog, AFileOverTheSizeBoundIsRefusedByName)
{
    testsupport::TempDir dir;
    const std::string path = dir / "huge.log";
    // The valid bytes are read before the file is grown; only their size is used, to cut the file
    // back below.
    std::vector<uint8_t> three = bytesOf(replayFile(dir, "huge.log", 3));
    // A whole log at its head, padded past 64 MB without writing it out.
    ASSERT_EQ(truncate(path.c_str(), 64LL * 1024 * 1024 + 1), 0);
    clCarDriveLog2 log;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.LoadLogFile(clCarDriveLog2::VERSION, path.c_str()));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("huge.log"), std::string::npos) << said;
    EXPECT_EQ(log.getHeader(), nullptr);
    // Cut back to its 208 bytes, the same path loads into the same log object, so the refusal came
    // from the size and left the object usable.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(three.size())), 0);
    EXPECT_TRUE(log.LoadLogFile(clCarDriveLog2::VERSION, path.c_str()));
}

// A FIFO with no writer, a folder, an empty or a random file where a log is
// read: both loaders refuse it at once, naming it once, and stay empty.
TEST(DriveLog, ForeignFilesAreRefusedByName)
{
    for (const testsupport::ForeignFile& k : testsupport::FOREIGN_FILES) {
        SCOPED_TRACE(k.what);
        testsupport::TempDir dir;
        const std::string path = dir / "foreign.log";
        k.make(path);
        clCarDriveLog2 replay;
        clCarDriveLog4GhostCar ghost;
        // Both loaders go through the base pointer so the header and frame checks are shared;
        // comparing with &replay picks which LoadLogFile and version to call.
        for (clCarDriveLog* log : {static_cast<clCarDriveLog*>(&replay), static_cast<clCarDriveLog*>(&ghost)}) {
            testing::internal::CaptureStderr();
            const bool loaded = log == &replay ? replay.LoadLogFile(clCarDriveLog2::VERSION, path.c_str())
                                               : ghost.LoadLogFile(clCarDriveLog4GhostCar::VERSION, path.c_str());
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(loaded);
            EXPECT_EQ(log->getHeader(), nullptr);
            EXPECT_EQ(log->getFrame(), 0u);
            // The path must appear in the message and not again after its first place: the file is
            // named exactly once.
            const size_t at = said.find(path);
            ASSERT_NE(at, std::string::npos) << said;
            EXPECT_EQ(said.find(path, at + 1), std::string::npos) << said;
        }
    }
}
