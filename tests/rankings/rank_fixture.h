#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/rank_team_work.h"
#include "kelmor/records/rank_time_attack.h"
#include "kelmor/records/ranking_memory.h"
#include "kernel/input_device.h"
#include "menu/sprite_suite.h"
#include "service/input_double_core.h"
#include "sprite/sprite_data.h"
#include "support/race_harness.h"
#include "support/records.h"
#include "support/test_support.h"

namespace ranktest {

// A cabinet position's controls as a test sets them frame by frame: the
// wheel (-1 to 1), the pedals (0 to 1) and the switches held; a switch is
// newly pressed in the frame it goes down.
class Pad : public clInputInterface {
public:
    float wheel = 0.0f, accel = 0.0f, brake = 0.0f;
    tdSwitch held = 0;

    // Takes this frame's switches: the edges are those not held before.
    void frame(tdSwitch hnow)
    {
        m_edge = hnow & ~held;
        held = hnow;
    }
    float getAnalogAX() const override { return wheel; }
    float getGameAnalogAX() const override { return wheel; }
    float getAnalogR() const override { return accel; }
    float getAnalogL() const override { return brake; }
    bool chkSW(tdSwitch m) const override { return (m_edge & m) != 0; }
    bool chkOnSW(tdSwitch m) const override { return (held & m) != 0; }
    tdSwitch getSW(tdSwitch m) const override { return m_edge & m; }
    tdSwitch getOnSW(tdSwitch m) const override { return held & m; }

private:
    tdSwitch m_edge = 0;
};

// The input devices with two pads in front, the menu inputs, and the
// rankings from the default rows; over the demo sprites (SpriteSuite) or,
// for what needs no pictures, in a folder of the test's own.
template <class Base>
class RankFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        if constexpr (std::is_same_v<Base, ::testing::Test>) {
            m_work = std::make_unique<testsupport::TempDir>();
            m_in = std::make_unique<testsupport::ScopedChdir>(m_work->path());
        }
        clInputDevice::create();
        for (int i = 0; i < 2; ++i) {
            delete clInputDevice::getInstance().m_device_list[i];
            m_pad[i] = new Pad();
            clInputDevice::getInstance().m_device_list[i] = m_pad[i];
        }
        clInputDoubleCore::create();
        stRankingMemory rows;
        rows.init();
        clRankingMemory::create(rows);
        clTimeAttackGrade::create(stRankingMemory::RANK_MAX);
        clTeamWorkGrade::create(stRankingMemory::RANK_MAX);
    }
    void TearDown() override
    {
        clTeamWorkGrade::destroy();
        clTimeAttackGrade::destroy();
        clRankingMemory::destroy();
        clInputDoubleCore::destroy();
        clInputDevice::destroy();
    }
    // The pads' switches for this frame, then the menu inputs read them.
    void inputs(tdSwitch hsw0 = 0, tdSwitch hsw1 = 0)
    {
        m_pad[0]->frame(hsw0);
        m_pad[1]->frame(hsw1);
        clInputDoubleCore::getInstance().update();
    }
    static int region(int hglobal) { return GlobalImageIdToRegionImageId(hglobal); }

    Pad* m_pad[2] = {nullptr, nullptr};
    std::unique_ptr<testsupport::TempDir> m_work;
    std::unique_ptr<testsupport::ScopedChdir> m_in;
};

// A race of hmode on hstage in progress (the race service and a play open),
// its scripts in the working folder, for what acts differently while a race
// runs; all of it ends with this.
class RaceInProgress {
public:
    RaceInProgress(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage)
    {
        std::string error;
        if (!demodata::writeRaceScripts(".", &error) || !demodata::writeCarTuneScripts(".", &error)) {
            ADD_FAILURE() << error;
            return;
        }
        raceharness::freshGame(hmode, hstage, 1);
        testsupport::openPlay(hmode, hstage);
        EXPECT_TRUE(clRaceService::create(true));
    }
    ~RaceInProgress()
    {
        end();
        clDriveLoadNodeList::destroy();
        raceharness::leaveLink();
        clGameIo::destroy();
        clBookkeeping::destroy();
    }
    RaceInProgress(const RaceInProgress&) = delete;
    RaceInProgress& operator=(const RaceInProgress&) = delete;
    static bool live() { return clRaceService::isLive(); }
    // The race service ends; the play stays open.
    static void end() { clRaceService::destroy(); }
};

using RankSuite = RankFixture<menutest::SpriteSuite>;
using InputSuite = RankFixture<::testing::Test>;

}  // namespace ranktest
