/*
 * Tests the baseboard library across its three interface generations, which bcLibInit chooses from
 * the driver version held in bbStandinConfig. Each command has a Req call that returns an id and a
 * Ret call or bcWaitAck that polls for the answer: 0 while pending, positive once answered and
 * negative on error. JVS updates pass through shared memory: the caller gets request and reply
 * blocks from bcShmAlloc, copies the frame in, then reads the reply from the offset the answer
 * names. ReverseBus makes every reply predictable, and m_clock lets the tests bound how long each
 * wait takes.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform_fixture.h"

namespace {

// I/O boards that answer every frame with the frame reversed, prefixed by a
// count of exchanges so far.
class ReverseBus : public clBbJvsBus {
public:
    // Sense 1 means a board is on the bus; with no bus set, the sense reads 2.
    int sense() override { return 1; }
    int exchange(const uint8_t* request, int length, uint8_t* reply, int capacity) override
    {
        // The reply needs one byte for the count plus the whole frame, otherwise -1.
        if (length + 1 > capacity) {
            return -1;
        }
        // The first byte counts exchanges served, so a reply starting with 1 proves that no
        // earlier exchange reached this bus.
        reply[0] = uint8_t(++m_exchanges);
        for (int i = 0; i < length; ++i) {
            reply[1 + i] = request[length - 1 - i];
        }
        return length + 1;
    }
    int m_exchanges = 0;
};

struct Generation {
    uint8_t major, minor;
    BC_INTERFACE iface;
    const char* name;
};

// Major and minor version bytes pick the interface: 1.00 and above gives 100, 0.15 gives 015, and
// anything lower gives legacy.
const Generation kGenerations[] = {
    {0x01, 0x00, BC_INTERFACE_100, "1.00"},
    {0x00, 0x15, BC_INTERFACE_015, "0.15"},
    {0x00, 0x10, BC_INTERFACE_LEGACY, "legacy"},
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Sends one JVS update with the frame and polls until the answer is there.
int Exchange(const std::vector<uint8_t>& frame, std::vector<uint8_t>* reply)
{
    // bcShmAlloc returns 0 on failure, which is never a valid block.
    unsigned req = bcShmAlloc(256);
    unsigned rep = bcShmAlloc(256);
    EXPECT_NE(0u, req);
    EXPECT_NE(0u, rep);
    EXPECT_EQ(int(frame.size()), bcShmCopyTo(req, frame.data(), int(frame.size())));
    int id = bcCmdJvsUpdateReq(req, int(frame.size()), rep, 256);
    EXPECT_GE(id, 0);
    int offset = -1, length = -1, status = 0;
    // At most ten polls; an answer still pending after them comes back to the caller as 0.
    for (int polls = 0; polls < 10 && status == 0; ++polls) {
        status = bcCmdJvsUpdateRet(id, &offset, &length);
    }
    if (status > 0) {
        // The answer names the reply block that was passed in, so the reply is copied back from
        // there.
        EXPECT_EQ(int(rep), offset);
        reply->resize(size_t(length));
        EXPECT_EQ(length, bcShmCopyFrom(reply->data(), unsigned(offset), length));
    }
    // Both blocks are freed whatever the status, so the pool is empty again for the next step.
    bcShmFree(req);
    bcShmFree(rep);
    return status;
}

}  // namespace

using PlatformBaseboard = PlatformTest;

TEST_F(PlatformBaseboard, DriverVersionChoosesTheInterface)
{
    // Versions from 1.00 up use interface 100 without the start request, and 0.15 uses 015;
    // anything below, all zeros included, is legacy. A failing version query also falls back to
    // legacy, and these three non-100 outcomes send one start request.
    struct Case {
        uint8_t bytes[4];
        bool fails;
        BC_INTERFACE iface;
        int start_requests;
    } cases[] = {
        {{0x01, 0x00, 0x12, 0x34}, false, BC_INTERFACE_100, 0},
        {{0x02, 0x07, 0x00, 0x00}, false, BC_INTERFACE_100, 0},
        {{0x00, 0x15, 0x99, 0x01}, false, BC_INTERFACE_015, 1},
        {{0x00, 0x14, 0xFF, 0xFF}, false, BC_INTERFACE_LEGACY, 1},
        {{0x00, 0x00, 0x00, 0x00}, false, BC_INTERFACE_LEGACY, 1},
        {{0x01, 0x00, 0x00, 0x00}, true, BC_INTERFACE_LEGACY, 1},
    };
    for (const Case& c : cases) {
        bbStandinReset();
        std::memcpy(bbStandinConfig().Version, c.bytes, 4);
        bbStandinConfig().bVersionFails = c.fails;
        ASSERT_EQ(1, bcLibInit());
        EXPECT_EQ(c.iface, bcLibGetInterface()) << int(c.bytes[0]) << "." << int(c.bytes[1]);
        EXPECT_EQ(c.start_requests, bbStandinStats().StartRequests);
        if (!c.fails) {
            // The four bytes pack big-endian: 01 00 12 34 reads as 0x01001234.
            EXPECT_EQ(Uint32(c.bytes[0] << 24 | c.bytes[1] << 16 | c.bytes[2] << 8 | c.bytes[3]),
                      bcLibGetDriverVersion());
        }
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, StartFailsWithoutDeviceOrStartRequest)
{
    bbStandinConfig().bMissing = true;
    // Without a device the start fails; allocations then return 0 and commands -1.
    EXPECT_EQ(0, bcLibInit());
    EXPECT_EQ(0u, bcShmAlloc(16));
    EXPECT_EQ(-1, bcSendBaseCommand(nullptr));

    bbStandinReset();
    bbStandinConfig().Version[0] = 0;
    bbStandinConfig().Version[1] = 0x15;
    // 0.15 needs the start request, so its failure fails bcLibInit; on 1.00 the same flag changes
    // nothing.
    bbStandinConfig().bStartFails = true;
    EXPECT_EQ(0, bcLibInit());

    // Interface 1.00 does not use the start request.
    bbStandinConfig().Version[0] = 1;
    bbStandinConfig().Version[1] = 0;
    EXPECT_EQ(1, bcLibInit());
}

TEST_F(PlatformBaseboard, LegacyStartDrainsAnswersOfAnEarlierRun)
{
    // Five answers from an earlier run are read off during the legacy start, so slot 0's first
    // answer is its own.
    bbStandinConfig().StaleRecords = 5;
    StartBaseboard(0x00, 0x10);
    EXPECT_EQ(5, bbStandinStats().DrainedRecords);
    // Slot 0 is handed out again and gets its own answer, not a stale one.
    ReverseBus bus;
    bbStandinSetJvsBus(&bus);
    std::vector<uint8_t> reply;
    EXPECT_EQ(1, Exchange({0xE0, 0x01, 0x02}, &reply));
    EXPECT_EQ((std::vector<uint8_t>{1, 0x02, 0x01, 0xE0}), reply);
}

TEST_F(PlatformBaseboard, ManagedSharedMemoryRoundsFitsAndMerges)
{
    // Only 0.15 and legacy, where the library manages the shared memory itself; under 1.00 the
    // driver does.
    for (const Generation& g : {kGenerations[1], kGenerations[2]}) {
        SCOPED_TRACE(g.name);
        StartBaseboard(g.major, g.minor);
        // Zero and anything past 0x80000 are refused, and 0x7F000 rounds to more than the 0x7F000
        // free after the first 4 KiB.
        EXPECT_EQ(0u, bcShmAlloc(0));
        EXPECT_EQ(0u, bcShmAlloc(0x80001));
        // The whole window minus the first 4 KiB, rounded up past the request.
        EXPECT_EQ(0u, bcShmAlloc(0x7F000));

        // A request is rounded to the next multiple of 16 strictly above it: 1 takes 16, 100 takes
        // 112 and 0x7EFFF takes exactly 0x7F000. Hence b lands at 0x1020 and c at 0x1030.
        unsigned a = bcShmAlloc(16);  // 16 bytes are granted 32
        unsigned b = bcShmAlloc(1);
        unsigned c = bcShmAlloc(100);
        EXPECT_EQ(0x1000u, a);
        EXPECT_EQ(0x1020u, b);
        EXPECT_EQ(0x1030u, c);
        EXPECT_EQ(0, bcShmFree(0));
        EXPECT_EQ(0, bcShmFree(0x1010));  // not the start of a block

        // Neighbours freed in either order leave one block covering both.
        EXPECT_EQ(1, bcShmFree(a));
        EXPECT_EQ(1, bcShmFree(b));
        EXPECT_EQ(0x1000u, bcShmAlloc(40));
        EXPECT_EQ(1, bcShmFree(0x1000));
        // 200 needs 208, too much for the 48-byte hole, so d lands at 0x1030 + 112 = 0x10A0.
        unsigned d = bcShmAlloc(200);  // lands after c
        EXPECT_EQ(0x10A0u, d);
        EXPECT_EQ(1, bcShmFree(d));
        EXPECT_EQ(1, bcShmFree(c));
        // A second free of the same block returns 0, just like an address that starts no block.
        EXPECT_EQ(0, bcShmFree(c));
        // Everything merged back: the largest request that fits is whole again.
        EXPECT_EQ(0x1000u, bcShmAlloc(0x7EFFF));
        EXPECT_EQ(0u, bcShmAlloc(1));
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, DriverManagedSharedMemory)
{
    // Under 1.00 only distinct non-zero offsets and single frees are checked, not where the blocks
    // lie.
    StartBaseboard(0x01, 0x00);
    unsigned a = bcShmAlloc(64);
    unsigned b = bcShmAlloc(64);
    EXPECT_NE(0u, a);
    EXPECT_NE(0u, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, bcShmAlloc(0));
    EXPECT_EQ(1, bcShmFree(a));
    EXPECT_EQ(0, bcShmFree(a));
    EXPECT_EQ(0, bcShmFree(0));
}

TEST_F(PlatformBaseboard, JvsFramesGoThroughEveryInterface)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        StartBaseboard(g.major, g.minor);
        ReverseBus bus;
        bbStandinSetJvsBus(&bus);

        Uint32 sense = 0;
        int id = bcCmdJvsSenseReq();
        ASSERT_GE(id, 0);
        EXPECT_GT(bcCmdJvsSenseRet(id, &sense), 0);
        EXPECT_EQ(1u, sense);

        std::vector<uint8_t> reply;
        // The reply holds the frame reversed behind the exchange count 1.
        EXPECT_EQ(1, Exchange({0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}, &reply));
        EXPECT_EQ((std::vector<uint8_t>{1, 0xCB, 0xD9, 0xF0, 0x03, 0xFF, 0xE0}), reply);

        // No board on the bus: the sense says so and an update fails.
        bbStandinSetJvsBus(nullptr);
        id = bcCmdJvsSenseReq();
        // With no bus the sense answers 2 and the update answers -1.
        EXPECT_GT(bcWaitAck(id, &sense, 0), 0);
        EXPECT_EQ(2u, sense);
        EXPECT_EQ(-1, Exchange({0xE0, 0x01, 0x02, 0x10, 0x13}, &reply));
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, PendingAnswersPollAsZeroAndArriveLater)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        bbStandinReset();
        ReverseBus bus;
        bbStandinSetJvsBus(&bus);
        StartBaseboard(g.major, g.minor);
        // Holding starts only after the start, so the start itself is answered and only the update
        // stays pending.
        bbStandinConfig().bHoldAnswers = true;

        unsigned req = bcShmAlloc(16), rep = bcShmAlloc(256);
        uint8_t frame[3] = {0xE0, 0x01, 0x02};
        bcShmCopyTo(req, frame, 3);
        int id = bcCmdJvsUpdateReq(req, 3, rep, 256);
        ASSERT_GE(id, 0);
        int offset = -7, length = -7;
        EXPECT_EQ(0, bcCmdJvsUpdateRet(id, &offset, &length));
        EXPECT_EQ(-7, offset);  // untouched while pending
        EXPECT_EQ(-7, length);

        bbStandinReleaseAnswers();
        EXPECT_EQ(1, bcCmdJvsUpdateRet(id, &offset, &length));
        EXPECT_EQ(int(rep), offset);
        // The reply length is 4: the count byte plus the three reversed frame bytes.
        EXPECT_EQ(4, length);
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, StatusZeroCountsAsNotYetAnswered)
{
    // The first three polls answer with status 0, which counts as pending.
    bbStandinConfig().ZeroStatusPolls = 3;
    StartBaseboard(0x01, 0x00);
    int id = bcCmdJvsSenseReq();
    Uint32 sense = 99;
    EXPECT_EQ(0, bcCmdJvsSenseRet(id, &sense));
    // A blocking wait polls on past the remaining status-0 answers.
    EXPECT_EQ(1, bcWaitAck(id, &sense, 1));
    EXPECT_EQ(2u, sense);
}

TEST_F(PlatformBaseboard, LegacyAnswersFindTheirSlotInAnyOrder)
{
    ReverseBus bus;
    bbStandinSetJvsBus(&bus);
    StartBaseboard(0x00, 0x10);
    unsigned req = bcShmAlloc(16), rep1 = bcShmAlloc(256), rep2 = bcShmAlloc(256);
    uint8_t frame[2] = {0xE0, 0x05};
    bcShmCopyTo(req, frame, 2);
    int first = bcCmdJvsUpdateReq(req, 2, rep1, 256);
    int second = bcCmdJvsUpdateReq(req, 2, rep2, 256);
    // Legacy slots are handed out from 0 in the order of the requests.
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);

    // Each poll reads one answer: the first one read belongs to the other slot
    // and waits in the table until asked for.
    int offset = 0, length = 0;
    EXPECT_EQ(0, bcCmdJvsUpdateRet(second, &offset, &length));
    EXPECT_EQ(1, bcCmdJvsUpdateRet(second, &offset, &length));
    EXPECT_EQ(int(rep2), offset);
    // The first slot is served from the table without another read and names its own reply block,
    // rep1.
    EXPECT_EQ(1, bcCmdJvsUpdateRet(first, &offset, &length));
    EXPECT_EQ(int(rep1), offset);

    // Commands of 0x1000 and above take the upper slot range.
    BC_COMMAND high = {{0x1234, 0, 0, 0, 0, 0, 0, 0}};
    // 0x1234 is at least 0x1000, so it gets id 64, the first of the upper range.
    EXPECT_EQ(64, bcSendBaseCommand(&high));
    EXPECT_EQ(-1, bcWaitAck(64, nullptr, 0));  // the firmware refuses an unknown command
}

TEST_F(PlatformBaseboard, ErrorCodesOfTheCommandChannel)
{
    // -1 means refused or a negative status, and -11 an unknown id or a timeout. -21 means the
    // legacy host area stayed busy or the 33rd outstanding request found the slot table full. -22
    // means a legacy id above 127 or a null output pointer.
    struct Case {
        const char* what;
        Generation generation;
        void (*arrange)();
        int (*act)();
        int code;
    } cases[] = {
        {"command refused", kGenerations[0], [] { bbStandinConfig().bRefuseCommands = true; },
         [] { return bcCmdJvsSenseReq(); }, -1},
        {"legacy command refused", kGenerations[2], [] { bbStandinConfig().bRefuseCommands = true; },
         [] { return bcCmdJvsSenseReq(); }, -1},
        {"negative status", kGenerations[1], [] {},
         [] {
             BC_COMMAND unknown = {{0x999, 0, 0, 0, 0, 0, 0, 0}};
             return bcWaitAck(bcSendBaseCommand(&unknown), nullptr, 0);
         },
         -1},
        {"negative id", kGenerations[0], [] {}, [] { return bcWaitAck(-1, nullptr, 0); }, -11},
        {"id never sent", kGenerations[1], [] {}, [] { return bcWaitAck(4711, nullptr, 0); }, -11},
        {"answer never comes", kGenerations[0], [] { bbStandinConfig().PendingPollCostUs = 1000; },
         [] {
             bbStandinConfig().bHoldAnswers = true;
             return bcWaitAck(bcCmdJvsSenseReq(), nullptr, 0);
         },
         -11},
        {"legacy answer never comes", kGenerations[2], [] {},
         [] {
             bbStandinConfig().bHoldAnswers = true;
             return bcWaitAck(bcCmdJvsSenseReq(), nullptr, 0);
         },
         -11},
        {"legacy host area busy", kGenerations[2], [] { bbStandinConfig().HostBusyPolls = -1; },
         [] { return bcCmdJvsSenseReq(); }, -21},
        {"legacy slot table full", kGenerations[2], [] {},
         [] {
             // An earlier failure returns 99, so the case passes only if exactly the 33rd request
             // fails.
             for (int i = 0; i < 32; ++i) {
                 if (bcCmdJvsSenseReq() < 0) {
                     return 99;
                 }
             }
             return bcCmdJvsSenseReq();
         },
         -21},
        {"legacy id above 127", kGenerations[2], [] {}, [] { return bcWaitAck(128, nullptr, 0); },
         -22},
        {"update outputs missing", kGenerations[0], [] {},
         [] {
             int offset;
             return bcCmdJvsUpdateRet(bcCmdJvsSenseReq(), &offset, nullptr);
         },
         -22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bbStandinReset();
        c.arrange();
        StartBaseboard(c.generation.major, c.generation.minor);
        // Measuring m_clock around act also shows that every wait, even a failing one, ends within
        // 30 seconds.
        int64_t before = m_clock.monotonicUs();
        EXPECT_EQ(c.code, c.act());
        // Every wait ends, and within seconds.
        EXPECT_LE(m_clock.monotonicUs() - before, 30 * 1000000LL);
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, LegacyHostAreaBusyBrieflyIsWaitedOut)
{
    bbStandinConfig().HostBusyPolls = 20;  // 20 polls of 10 us: within the 5 ms
    StartBaseboard(0x00, 0x10);
    EXPECT_EQ(0, bcCmdJvsSenseReq());
}

TEST_F(PlatformBaseboard, SystemInformationCarriesSerialAndVersions)
{
    for (const Generation& g : kGenerations) {
        SCOPED_TRACE(g.name);
        bbStandinReset();
        bbStandinConfig().Serial = "ABCD-0123456789Z";
        StartBaseboard(g.major, g.minor);
        BC_SYSINFO info;
        ASSERT_EQ(1, bcCmdSysInfoGet(&info));
        // The serial is checked as exactly 16 bytes at BC_SYSINFO_SERIAL_OFFSET, with no
        // terminator.
        EXPECT_EQ("ABCD-0123456789Z",
                  std::string(reinterpret_cast<char*>(info.Byte + BC_SYSINFO_SERIAL_OFFSET), 16));
        // Version words read big-endian: the major number first.
        EXPECT_EQ(0x01, info.Byte[32]);
        EXPECT_EQ(0x00, info.Byte[35]);
        EXPECT_EQ(0x05, info.Byte[75]);
        // The block went back to the pool.
        if (g.iface != BC_INTERFACE_100) {
            EXPECT_EQ(0x1000u, bcShmAlloc(16));
        }
        bcLibExit();
    }
}

TEST_F(PlatformBaseboard, SramTransfersAreAlignedChunkedAndKept)
{
    StartBaseboard(0x01, 0x00);
    // alignas(4) makes data aligned and data + 1 not, so a bad offset, length or buffer address
    // each gives -1 before any request reaches the board.
    alignas(4) uint8_t data[4096 + 4];
    for (size_t i = 0; i < sizeof(data); ++i) {
        data[i] = uint8_t(i * 7 + 3);
    }
    struct Misaligned {
        Uint32 offset;
        const void* buffer;
        int length;
    } misaligned[] = {{0x100, data, 2}, {0x102, data, 4}, {0x100, data + 1, 4}};
    for (const Misaligned& m : misaligned) {
        EXPECT_EQ(-1, bcSramCopyTo(m.offset, m.buffer, m.length));
        EXPECT_EQ(-1, bcSramCopyFrom(const_cast<void*>(m.buffer), m.offset, m.length));
    }
    EXPECT_EQ(0, bbStandinStats().SramWriteRequests);
    EXPECT_EQ(0, bbStandinStats().SramReadRequests);

    // 4096 bytes go out as four write requests of 1024, each followed by a sleep of at least 50 on
    // m_clock.
    EXPECT_EQ(4096, bcSramCopyTo(0x8000, data, 4096));
    EXPECT_EQ(4, bbStandinStats().SramWriteRequests);
    EXPECT_GE(m_clock.slept(), 4 * 50);

    // Survives a restart of the library and the stand-in.
    bcLibExit();
    StartBaseboard(0x00, 0x10);
    alignas(4) uint8_t back[4096] = {};
    EXPECT_EQ(4096, bcSramCopyFrom(back, 0x8000, 4096));
    // Read back on the legacy interface, the same 4096 bytes take eight read requests.
    EXPECT_EQ(8, bbStandinStats().SramReadRequests);
    EXPECT_EQ(0, std::memcmp(data, back, 4096));
    // The SRAM file is 0x40000 bytes and holds the data at offset 0x8000.
    std::vector<uint8_t> file = ReadFile(bbStandinSramPath());
    ASSERT_EQ(0x40000u, file.size());
    EXPECT_EQ(0, std::memcmp(data, file.data() + 0x8000, 4096));

    // Past the end of the SRAM, or a failing transfer, is reported.
    EXPECT_EQ(-1, bcSramCopyTo(0x3FFFC, data, 8));
}

TEST_F(PlatformBaseboard, FailedSramTransferIsReported)
{
    bbStandinConfig().SramFailFromWrite = 1;
    StartBaseboard(0x01, 0x00);
    alignas(4) uint8_t data[2048] = {};
    // The failing chunk makes the whole call return -1, after two write requests for 2048 bytes.
    EXPECT_EQ(-1, bcSramCopyTo(0, data, 2048));
    EXPECT_EQ(2, bbStandinStats().SramWriteRequests);
}
