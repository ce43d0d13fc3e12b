#include "kelmor/records/game_backup.h"

#include "records_fixture.h"
#include "kernel/fiber.h"
#include "kernel/input_device.h"
#include "service/application.h"

using namespace recordstest;

namespace {

// The defaults of a fresh main image, field by field at their stored
// offsets, for a cabinet of region hregion.
void expectDefaultMain(const std::vector<uint8_t>& m, int hregion, int32_t hcenter = 0x8000)
{
    EXPECT_EQ(m[12], hregion);
    for (size_t dev : {16u, 40u}) {
        EXPECT_EQ(int32_t(u32(m, dev)), hcenter) << dev;
        EXPECT_EQ(u32(m, dev + 4), 0x5000u);
        EXPECT_EQ(u32(m, dev + 8), 0u);
        EXPECT_EQ(u32(m, dev + 12), 0xFF00u);
        EXPECT_EQ(u32(m, dev + 16), 0u);
        EXPECT_EQ(u32(m, dev + 20), 0xFF00u);
    }
    EXPECT_EQ(u32(m, 64), 3u);  // motion level
    EXPECT_EQ(u32(m, 68), 2u);  // torque level
    EXPECT_EQ(u32(m, 72), 0u);  // link id
    EXPECT_EQ(u32(m, 76), 1u);  // machines
    EXPECT_EQ(m[80], 0);
    EXPECT_EQ(u32(m, 84), 0u);     // teamwork plays
    EXPECT_EQ(u32(m, 140 + 20), 0u);  // plays of stage 0
    EXPECT_EQ(m[1140], 127);
    EXPECT_EQ(m[1141], 127);
    EXPECT_EQ(u32(m, 1216), 2u);  // difficulty
    EXPECT_EQ(u32(m, 1220), 5u);
    const uint32_t speed[] = {0, 1, 0}, language[] = {0, 1, 1};
    EXPECT_EQ(u32(m, 1224), speed[hregion]);
    EXPECT_EQ(u32(m, 1228), language[hregion]);
    EXPECT_EQ(u32(m, 1232), 0u);
    EXPECT_EQ(u32(m, 1236), 0u);
    EXPECT_EQ(m[1240], 1);
    EXPECT_EQ(m[1241], 0);
    EXPECT_EQ(m[1242], 1);
    // The team rows' month stamp: 255 before the first start-up reset.
    EXPECT_EQ(m[1243], 255);
    for (int s = 0; s < 4; ++s) {
        for (int r : {0, 7, 19}) {
            const size_t t = 1244 + 220 * size_t(s) + 11 * size_t(r);
            EXPECT_EQ(u32(m, t), uint32_t(210000 + 3000 * r)) << s << " " << r;
            EXPECT_EQ(m[t + 8], r % 6);
            const size_t k = 2124 + 400 * size_t(s) + 20 * size_t(r);
            EXPECT_EQ(u32(m, k), uint32_t(200000 - 10000 * r));
            EXPECT_EQ(u32(m, k + 13), 0u);
            EXPECT_EQ(m[k + 17], 40 - r);
        }
    }
    for (size_t at = 3724; at < 4316; at += 4) ASSERT_EQ(u32(m, at), 0xFFFFFFFFu) << at;
}

// Both copies of both records, checked for their seal.
void expectFourGoodCopies(const std::vector<uint8_t>& hsram)
{
    for (uint32_t at : kMain) {
        EXPECT_TRUE(sealed(std::vector<uint8_t>(hsram.begin() + at, hsram.begin() + at + kMainSize), "KEL1-5")) << at;
    }
    for (uint32_t at : kSmall) {
        EXPECT_TRUE(sealed(std::vector<uint8_t>(hsram.begin() + at, hsram.begin() + at + kSmallSize), "KEL1-1")) << at;
    }
}

// A calibration block with the default ranges and centre hcenter.
void putCalibration(std::vector<uint8_t>& b, size_t at, int32_t hcenter)
{
    put32(b, at, uint32_t(hcenter));
    put32(b, at + 4, 0x5000);
    put32(b, at + 8, 0);
    put32(b, at + 12, 0xFF00);
    put32(b, at + 16, 0);
    put32(b, at + 20, 0xFF00);
}

// A main image of region hregion with markers: difficulty 4, a calibration
// centre of hcenter and 9 plays of stage 2.
std::vector<uint8_t> markedMain(int hregion, int32_t hcenter, const char* hid = "KEL1-5")
{
    std::vector<uint8_t> m(kMainSize, 0);
    m[12] = uint8_t(hregion);
    putCalibration(m, 16, hcenter);
    putCalibration(m, 40, hcenter);
    put32(m, 64, 1);
    put32(m, 68, 1);
    put32(m, 76, 2);
    put32(m, 1216, 4);
    put32(m, 1220, 5);
    put32(m, 1224, 1);
    put32(m, 1228, 2);
    m[1240] = 1;
    put32(m, 140 + 236 * 2 + 20, 9);
    return seal(m, hid);
}
std::vector<uint8_t> markedSmall(int32_t hcenter)
{
    std::vector<uint8_t> s(kSmallSize, 0);
    putCalibration(s, 12, hcenter);
    putCalibration(s, 36, hcenter);
    return seal(s, "KEL1-1");
}
}  // namespace

class Backup : public RecordsTest {
protected:
    // One byte of a stored copy changed: its CRC no longer holds.
    static void damage(uint32_t hat, uint32_t hsize)
    {
        std::vector<uint8_t> c = copyAt(hat, hsize);
        c[hsize / 2] ^= 0x5A;
        putAt(hat, c);
    }
    static void store(const std::vector<uint8_t>& hmain, const std::vector<uint8_t>& hsmall)
    {
        for (uint32_t at : kMain) putAt(at, hmain);
        for (uint32_t at : kSmall) putAt(at, hsmall);
    }
    clBackup& start()
    {
        clBackup::destroy();
        EXPECT_TRUE(clBackup::create());
        return clBackup::getInstance();
    }
};

TEST_F(Backup, StartUpOverTheStoredRecords)
{
    struct Case {
        const char* what;
        int stored;                 // 0 nothing, 1 marked main and small (centre 0x7000 / 0x6000)
        std::vector<uint32_t> bad;  // copies damaged before the start
        const char* main_id;
        int32_t small_center;       // the calibration the small record holds
        int32_t want_center;        // the calibration the image holds afterwards
        bool want_marked;           // the main image's settings and counts kept
    } cases[] = {
        {"fresh memory", 0, {}, "KEL1-5", 0, 0x8000, false},
        {"first main copy damaged", 1, {kMain[0]}, "KEL1-5", 0x7000, 0x7000, true},
        {"second main copy damaged", 1, {kMain[1]}, "KEL1-5", 0x7000, 0x7000, true},
        {"first small copy damaged", 1, {kSmall[0]}, "KEL1-5", 0x7000, 0x7000, true},
        {"second small copy damaged", 1, {kSmall[1]}, "KEL1-5", 0x7000, 0x7000, true},
        {"small bad, main good: main kept whole", 1, {kSmall[0], kSmall[1]}, "KEL1-5", 0x6000, 0x7000, true},
        {"main bad: the small record's calibration", 1, {kMain[0], kMain[1]}, "KEL1-5", 0x6000, 0x6000, false},
        {"both bad", 1, {kMain[0], kMain[1], kSmall[0], kSmall[1]}, "KEL1-5", 0x6000, 0x8000, false},
        {"main of another layout id", 1, {}, "KEL1-4", 0x6000, 0x6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> zero(0x2300, 0);
        putAt(0xC000, zero);
        if (c.stored) store(markedMain(0, 0x7000, c.main_id), markedSmall(c.small_center));
        for (uint32_t at : c.bad) damage(at, at >= kSmall[0] ? kSmallSize : kMainSize);
        reopen();
        region(0);
        clBackup& b = start();
        EXPECT_FALSE(b.isWriteRequest());
        EXPECT_EQ(b.getVolumeSetting(0).m_center, c.want_center);
        EXPECT_EQ(b.getVolumeSetting(1).m_center, c.want_center);
        EXPECT_EQ(b.getGameIo().m_difficulty, c.want_marked ? 4 : 2);
        EXPECT_EQ(b.getBookkeeping().m_stage[2].m_num_play[0], c.want_marked ? 9u : 0u);
        EXPECT_EQ(b.m_data2.m_steer_device[0].m_center, c.want_center);

        // The first copies hold what is in use now (a damaged second copy
        // is only found, and mended, by the next write).
        const std::vector<uint8_t> mem = sram();
        const std::vector<uint8_t> main(mem.begin() + kMain[0], mem.begin() + kMain[0] + kMainSize);
        EXPECT_EQ(0, std::memcmp(main.data() + 12, reinterpret_cast<const uint8_t*>(&b.m_data) + 12, kMainSize - 12));
        EXPECT_EQ(int32_t(u32(mem, kSmall[0] + 12)), c.want_center);
        if (!c.want_marked) expectDefaultMain(main, 0, c.want_center);

        // The next start loads what this one wrote.
        b.getGameIo().m_difficulty = 3;
        EXPECT_TRUE(b.write());
        expectFourGoodCopies(sram());
        reopen();
        EXPECT_EQ(start().getGameIo().m_difficulty, 3);
    }
}

TEST_F(Backup, AnotherRegionResetsEverythingToItsDefaults)
{
    for (int cabinet : {0, 1, 2}) {
        SCOPED_TRACE(cabinet);
        store(markedMain((cabinet + 1) % 3, 0x7000), markedSmall(0x7000));
        reopen();
        region(cabinet);
        clBackup& b = start();
        EXPECT_EQ(b.m_data.m_region, cabinet);
        EXPECT_EQ(b.getVolumeSetting(0).m_center, 0x8000);
        const std::vector<uint8_t> mem = sram();
        expectFourGoodCopies(mem);
        expectDefaultMain(std::vector<uint8_t>(mem.begin() + kMain[1], mem.begin() + kMain[1] + kMainSize), cabinet);
        EXPECT_EQ(int32_t(u32(mem, kSmall[0] + 12)), 0x8000);
    }
}

TEST_F(Backup, SettingsOutsideTheirRangeTakeTheirDefaults)
{
    std::vector<uint8_t> m = markedMain(1, 0x7000);
    put32(m, 64, 7);           // motion level
    put32(m, 1216, 9);         // difficulty
    put32(m, 1224, 0xFFFFFFFF);  // speed unit
    put32(m, 1228, 3);         // language
    m[1242] = 2;               // attract motion flag
    store(seal(m, "KEL1-5"), markedSmall(0x7000));
    reopen();
    region(1);
    testing::internal::CaptureStderr();
    clBackup& b = start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b.getHardSetting().m_motion_level, 3);
    EXPECT_EQ(b.getGameIo().m_difficulty, 2);
    EXPECT_EQ(b.getGameIo().m_speed_meter_mark, 1);  // mile in region 1
    EXPECT_EQ(b.getGameIo().m_language_mode, 1);
    EXPECT_EQ(b.getGameIo().m_adv_motion, 1);
    EXPECT_EQ(b.getHardSetting().m_total_machine, 2);  // in range: kept
    for (const char* field : {"m_motion_level", "m_difficulty", "m_speed_meter_mark", "m_language_mode", "m_adv_motion"}) {
        EXPECT_NE(said.find(field), std::string::npos) << field;
    }
}

TEST_F(Backup, ARecordThatCannotBeReadIsNeverOverwritten)
{
    store(markedMain(0, 0x7000), markedSmall(0x7000));
    const std::vector<uint8_t> before = sram();
    bbStandinConfig().SramFailReadFrom = kMain[0];
    bbStandinConfig().SramFailReadTo = kMain[1] + kMainSize;
    reopen();
    region(0);
    clBackup& b = start();
    // Defaults in memory, the small record's calibration.
    EXPECT_EQ(b.getGameIo().m_difficulty, 2);
    EXPECT_EQ(b.getVolumeSetting(0).m_center, 0x7000);
    b.getGameIo().m_difficulty = 0;
    EXPECT_FALSE(b.write());
    EXPECT_TRUE(b.isWriteError());
    // A request writes the readable record once (its two copies) and is
    // served: the held-back record does not make every frame write again.
    b.getVolumeSetting(0).m_center = 0x7100;
    b.requestWrite();
    const int writes = bbStandinStats().SramWriteRequests;
    for (int frame = 0; frame < 5; ++frame) b.update();
    EXPECT_FALSE(b.isWriteRequest());
    EXPECT_EQ(bbStandinStats().SramWriteRequests - writes, 2);
    for (uint32_t at : kSmall) EXPECT_EQ(u32(copyAt(at, kSmallSize), 12), 0x7100u) << at;
    const std::vector<uint8_t> after = sram();
    EXPECT_TRUE(std::equal(before.begin() + kMain[0], before.begin() + kMain[1] + kMainSize, after.begin() + kMain[0]));

    // Once a read succeeds, the record is the image's again.
    bbStandinConfig().SramFailReadFrom = -1;
    bbStandinConfig().SramFailReadTo = -1;
    reopen();
    EXPECT_TRUE(b.read());
    EXPECT_EQ(b.getGameIo().m_difficulty, 4);
    b.requestWrite();
    b.update();
    EXPECT_FALSE(b.isWriteRequest());
    EXPECT_FALSE(b.isWriteError());
}

TEST_F(Backup, AFailingWriteStaysRequestedUntilOneSucceeds)
{
    region(0);
    clBackup& b = start();
    bbStandinConfig().SramFailFromWrite = 0;
    reopen();
    b.getGameIo().m_difficulty = 1;
    b.requestWrite();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame) {
        b.update();
        EXPECT_TRUE(b.isWriteRequest());
        EXPECT_TRUE(b.isWriteError());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("failed"), said.rfind("failed")) << "one message for the change: " << said;

    bbStandinConfig().SramFailFromWrite = -1;
    reopen();
    b.update();
    EXPECT_FALSE(b.isWriteRequest());
    EXPECT_FALSE(b.isWriteError());
    EXPECT_EQ(u32(copyAt(kMain[0], kMainSize), 1216), 1u);
    EXPECT_EQ(u32(copyAt(kMain[1], kMainSize), 1216), 1u);
    b.update();  // nothing pending: nothing written
    EXPECT_FALSE(b.isWriteRequest());
}

namespace {

// Device 0 with no switch held, so the frame loop runs without a board.
class IdleDevice : public clInputInterface {
public:
    bool chkOnSW(tdSwitch) const override { return false; }
    tdSwitch getOnSW(tdSwitch) const override { return 0; }
};

// A sequence that changes a setting and asks for a write in its first frame,
// notes at the top of the next frame whether the request is still pending,
// then ends the loop.
class WriteRequestFiber : public clFiber {
public:
    explicit WriteRequestFiber(int* hpending) : m_pending(hpending) {}
    void* run(void*) override
    {
        clBackup& b = clBackup::getInstance();
        b.getGameIo().m_difficulty = 3;
        b.requestWrite();
        yield();
        *m_pending = b.isWriteRequest() ? 1 : 0;
        clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
        for (;;) yield();
    }

private:
    int* m_pending;
};

}  // namespace

// In the real frame loop a request made during a frame is written before the
// next frame starts.
TEST_F(Backup, TheFrameLoopWritesARequestWithinTheFrame)
{
    region(0);
    start();
    clApplication::create();
    clInputDevice::create();
    clInputDevice& devices = clInputDevice::getInstance();
    delete devices.m_device_list[0];
    devices.m_device_list[0] = new IdleDevice();
    int pending = -1;
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    ASSERT_NE(slot, nullptr);
    slot->place<WriteRequestFiber>(&pending);
    slot->start<WriteRequestFiber>(nullptr);
    app.runPre();
    app.run();
    app.runPost();
    clApplication::destroy();
    clInputDevice::destroy();
    EXPECT_EQ(pending, 0) << "the request was still pending a frame later";
    for (uint32_t at : kMain) EXPECT_EQ(u32(copyAt(at, kMainSize), 1216), 3u) << "copy at " << at;
}
