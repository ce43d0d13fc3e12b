#include <cstring>
#include <thread>
#include <vector>

#include "platform/amCredit.h"
#include "platform_fixture.h"

namespace {

class EchoBus : public clBbJvsBus {
public:
    int sense() override { return 1; }
    int exchange(const uint8_t* request, int length, uint8_t* reply, int capacity) override
    {
        // The reply is the request cut to the reply capacity; with the 4-byte frames below and a
        // 256-byte reply area, all 4 bytes come back.
        int n = length < capacity ? length : capacity;
        std::memcpy(reply, request, size_t(n));
        return n;
    }
};

}  // namespace

using PlatformThreads = PlatformTest;

// The service thread's JVS traffic and credit updates run beside the main
// thread's backup writes and credit reads.
TEST_F(PlatformThreads, ServiceAndMainThreadTrafficInterleave)
{
    amLibSetClock(clClock::system());
    const AM_BACKUP_RECORD calibration[2] = {
        {&amBackupDevInfo_BbBuSram, 0xE1B8, 60, 1, 1, "KEL1-1"},
        {&amBackupDevInfo_BbBuSram, 0xE1F4, 60, 1, 1, "KEL1-1"},
    };
    for (uint8_t minor : {0x00, 0x10}) {
        bbStandinReset();
        EchoBus bus;
        bbStandinSetJvsBus(&bus);
        StartBaseboard(minor == 0 ? 1 : 0, minor);
        amBackupInit();
        AM_CREDIT_CONFIG config = {99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
        amCreditInit(&config, nullptr, nullptr);
        amCreditSetDistribution(0x20, 0);

        int bad_exchanges = 0;
        std::thread service([&] {
            unsigned req = bcShmAlloc(256), rep = bcShmAlloc(256);
            for (int i = 0; i < 200; ++i) {
                uint8_t frame[4] = {0xE0, 0x01, uint8_t(i), 0x02};
                bcShmCopyTo(req, frame, 4);
                int id = bcCmdJvsUpdateReq(req, 4, rep, 256);
                int offset = 0, length = 0, status = 0;
                // The result is polled while it stays 0, at most 100 times; a status other than 1,
                // a length other than 4 or differing bytes counts as one bad exchange.
                for (int polls = 0; polls < 100 && status == 0; ++polls) {
                    status = bcCmdJvsUpdateRet(id, &offset, &length);
                }
                uint8_t back[4] = {};
                if (status != 1 || length != 4 || bcShmCopyFrom(back, unsigned(offset), 4) != 4 ||
                    std::memcmp(back, frame, 4) != 0) {
                    ++bad_exchanges;
                }
                // i / 2 passes each counter value twice, so it rises by one every second update:
                // 0, 0, 1, 1, and so on up to 99.
                Uint16 counter = Uint16(i / 2);
                amCreditUpdate(1, 1, &counter, 0);
            }
            bcShmFree(req);
            bcShmFree(rep);
        });
        int bad_records = 0;
        for (int i = 0; i < 30; ++i) {
            std::vector<uint8_t> record(60, uint8_t(i)), back(60);
            if (amBackupRecordWriteDup(record.data(), calibration) != 0 ||
                amBackupRecordReadDup(calibration, back.data()) != 0 || back != record) {
                ++bad_records;
            }
            amCreditGetStatus(0, 0);
            amCreditGetCreditString(0);
            amCreditIsEnough(0, 0);
            amCreditGetSound();
        }
        // The thread is joined before its counter is checked and before credit and the library are
        // shut down.
        service.join();
        EXPECT_EQ(0, bad_exchanges);
        EXPECT_EQ(0, bad_records);
        amCreditExit();
        bcLibExit();
    }
}
