// The boot against the simulated cabinet: a healthy boot traced on the
// seat's status and the steering line, the faults each stage shows, the test
// switch in each stage, and the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "boot/boot_rig.h"
#include "kelmor/kelmor_device-sheet.h"
#include "kernel/input_device.h"
#include "kernel/root_path.h"
#include "service/calibration_job.h"

using namespace boottest;

namespace {

class Boot : public BootRig {
protected:
    bool Marker(const char* path)
    {
        struct stat st;
        return lstat(RootPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    int RawPosition(int unit) { return clInputDevice::get(unsigned(unit))->getRealAX(); }
};

// Where each wanted command first appears in a unit's commands, each after
// the one before; -1 for one that never comes in that order.
std::vector<int> FindInOrder(const std::vector<Command>& got, const std::vector<Command>& want)
{
    std::vector<int> at;
    size_t from = 0;
    for (const Command& w : want) {
        size_t i = from;
        while (i < got.size() && !(got[i].code == w.code && (w.value < 0 || got[i].value == w.value))) {
            ++i;
        }
        at.push_back(i < got.size() ? int(i) : -1);
        from = i < got.size() ? i + 1 : got.size();
    }
    return at;
}

}  // namespace

TEST_F(Boot, HealthyBootBringsSeatAndWheelsToTheirStart)
{
    StartCabinet();
    // The left wheel stands left of its centre, the right one right of it.
    m_units->setPosition(0, -0.06f);
    m_units->setPosition(1, 0.05f);
    Cycle();
    clBackup::getInstance().getGameIo().m_difficulty = 3;  // to see the image written
    auto boot = MakeBoot();
    boot->run();
    EXPECT_FALSE(boot->jumpTestMode());
    EXPECT_FALSE(boot->isFailed());

    const std::vector<int> statuses = {KSGS_MOTIONBD_COMMUNICATION_CHECK, KSGS_MOTIONBD_NEUTRAL_POSITION,
                                       KSGS_HANDLE_INITIALIZE, KSGS_ADVERTISE};
    std::vector<int> seen = m_seat_statuses;
    seen.push_back(clKelmorSheetDevice::getInstance().getGameStatus());
    seen.erase(std::remove(seen.begin(), seen.end(), int(KSGS_NO)), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, statuses);

    for (int u = 0; u < 2; ++u) {
        SCOPED_TRACE(u);
        const std::vector<Command> got = UnitCommands(m_steer_frames, u);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const Command& c) { return c.code == 127; }), 1)
            << "one reset";
        // Reset, self check at 24, servo on, the flat curve, damping, pushes,
        // the centre value and set-centre, then the park: no push, no
        // damping, servo off.
        const std::vector<Command> want = {{127, -1}, {124, (1 << 7) | 24}, {0, (1 << 7) | 1}, {113, 0},
                                           {6, -1},   {4, -1},              {7, 128},         {112, 0},
                                           {4, 128},  {6, -1},              {0, 1 << 7}};
        const std::vector<int> at = FindInOrder(got, want);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_GE(at[i], 0) << "command " << want[i].code << " in its place (" << i << ")";
        }
        // The pushes before the centre is found step away from 128 toward the centre.
        std::vector<int> pushes;
        for (int i = at[5]; i >= 0 && i < at[6]; ++i) {
            if (got[i].code == 4 && (pushes.empty() || pushes.back() != got[i].value)) {
                pushes.push_back(got[i].value);
            }
        }
        const std::vector<int> toward = u == 0 ? std::vector<int>{127, 126, 125} : std::vector<int>{129, 130, 131};
        ASSERT_GE(pushes.size(), 3u);
        EXPECT_EQ(std::vector<int>(pushes.begin(), pushes.begin() + 3), toward);
        EXPECT_EQ(clCalibrationJob::sm_center_set[u], 2);
        EXPECT_TRUE(clSteerDualDevice::getInstance().isInitCenter(u));
        EXPECT_FALSE(m_units->servo(u));
    }
    // A stored centre of 0x8000 is the raw position 128.
    EXPECT_EQ(RawPosition(0), 128);
    EXPECT_EQ(RawPosition(1), 128);
    EXPECT_FALSE(clCalibrationJob::sm_error);
    EXPECT_TRUE(Marker("/var/tmp/motion_board_init"));
    EXPECT_TRUE(Marker("/var/tmp/steer_init"));
    // The image was written: a fresh read finds the change.
    clBackup::destroy();
    ASSERT_TRUE(clBackup::create());
    EXPECT_EQ(clBackup::getInstance().getGameIo().m_difficulty, 3);
}
