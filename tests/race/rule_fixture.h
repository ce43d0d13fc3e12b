#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "support/race_harness.h"
#include "support/test_support.h"

// A referee built by the race service on one of the stages, in a folder of
// its own holding the race scripts. No ground is selected, so every gate
// lies at height 0; the tests move the cars by writing their records.
class RuleTest : public ::testing::Test {
protected:
    typedef nsSystem::nsMath::clVector3f V;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(raceharness::copyRaceScripts(m_dir.path(), &error) &&
                    demodata::writeCarTuneScripts(m_dir.path(), &error)) << error;
    }
    void TearDown() override
    {
        clRaceService::destroy();
        // Made in this test's folder, which has no routes: no later race may use it.
        clDriveLoadNodeList::destroy();
        raceharness::leaveLink();
        clGameIo::destroy();
        clBookkeeping::destroy();
    }

    void write(const std::string& rel, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(demodata::writeFile(m_dir / rel, text, &error)) << error;
    }
    // Race constants of the demo tree with these lines after them.
    void conf(const std::string& lines) { write("data-kelmor/config/race_conf.nut", demodata::raceConfNutText() + lines); }

    clGameRule& start(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage, int hmembers = 1,
                      int hversus = 0)
    {
        raceharness::freshGame(hmode, hstage, hmembers);
        testsupport::openPlay(hmode, hstage);
        m_stage = hstage;
        if (hversus > 0) {
            raceharness::enterMatch(hversus);
        }
        EXPECT_TRUE(clRaceService::create(true));
        return clRaceService::getInstance().getGameRule();
    }
    clGameRule& rule() { return clRaceService::getInstance().getGameRule(); }
    clGameRule::clCarWork& work(int id) { return rule().mimp_car_list[id]; }
    static nsKelmorGameDef::emPlayerId P(int id) { return static_cast<nsKelmorGameDef::emPlayerId>(id); }
    // Places a car, then moves it: one frame's movement.
    void move(int id, V from, V to)
    {
        rule().setCarPosition(P(id), from);
        rule().setCarPosition(P(id), to);
    }
    // The bookkeeping counts of the started race's stage.
    const stStage& books() { return testsupport::playedStage(m_stage); }
    nsKelmorGameDef::emStageId m_stage = nsKelmorGameDef::STAGE_ID_GRAND_CANYON;

    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
};
