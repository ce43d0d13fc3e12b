/*
 * Test base for replay and ghost tests. Each test gets a new temporary folder that is both the
 * working folder and the path root, plus a fresh game-state singleton. The helpers write replay
 * and ghost logs into that folder with the same log classes the game uses, filled from record(),
 * so tests can load them back through the replay and ghost functions.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datawriter/demo_tree.h"
#include "kelmor/car/car_drive_log.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "base/root_path.h"
#include "support/test_support.h"

// A fresh working folder that is also the path root, and the game state.
class PlaydemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRootPath(m_dir.path());
        clGameIo::create();
    }
    void TearDown() override
    {
        // Both are ended here because some tests leave a replay open, such as one whose play init
        // failed or one that never calls GameReplayFinal.
        nsGameReplay::GameReplayFinal();
        nsGameReplay::GhostCar_Finalize(false);
        clGameIo::destroy();
        SetRootPath("");
    }
    clGameIo& io() { return clGameIo::getInstance(); }

    static stDriveLogFrameData_ record(float k)
    {
        // The fields grow with k, so each record differs from its neighbours: record(2) has steer
        // 2, fourth field 102 and sixth -60.
        return {k, 0.5f, 0.0f, 100.0f + k, 2.0f, -30.0f * k, 0.1f, 0.2f, 0.3f, 1, 0.25f};
    }
    void makeDirs(const std::string& rel)
    {
        std::string error;
        ASSERT_TRUE(demodata::makeDirs(m_dir / rel, &error)) << error;
    }
    // A replay log of hframes records with these header fields.
    void writeReplay(const std::string& rel, int hmode, int hstage, int hcar, int henemies, int hframes)
    {
        // Only the part before the last slash is made, such as data-kelmor/howto_demo for the demo
        // log; a bare file name makes no folders.
        size_t slash = rel.rfind('/');
        if (slash != std::string::npos) makeDirs(rel.substr(0, slash));
        clCarDriveLog2 log;
        log.InitLog(hmode, hstage, hcar, henemies, 0, hframes);
        ASSERT_TRUE(log.StartRec());
        for (int i = 0; i < hframes; ++i) log.UpdateRec(record(static_cast<float>(i)));
        ASSERT_TRUE(log.endSaveLog((m_dir / rel).c_str()));
    }
    // A ghost log of hframes records for car hcar with this total time.
    void writeGhost(const std::string& path, int hcar, float htime, int hframes = 4)
    {
        clCarDriveLog4GhostCar g;
        g.InitLog(hframes, hcar, 0.0f);
        ASSERT_TRUE(g.StartRec());
        for (int i = 0; i < hframes; ++i) g.UpdateRec(record(static_cast<float>(i)));
        ASSERT_TRUE(g.endSaveLog(path.c_str(), htime));
    }

    // Declared before m_in, which reads its path, so it is built first.
    testsupport::TempDir m_dir;
    testsupport::WorkingFolder m_in{m_dir.path()};
};
