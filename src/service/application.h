#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "kernel/singleton.h"
#include "service/sequencer.h"

// The frame loop's error mode: set once by the error stop, never cleared.
extern bool l_error_in;

// The application object: owns the fibers and the sequencer, and runs the
// frame loop of every sequence.
class clApplication : public teSingleton<clApplication> {
public:
    static bool create();
    ~clApplication() override;

    clSequencer* getSequencer() { return m_sequencer.get(); }
    clFiberManager* getFiberManager() { return m_fiber_manager.get(); }

    void runPre();
    // Runs frames until a next sequence id is pending and no fiber is left.
    void run();
    void runPost();

    void setJumpFlag(bool hjump_flag);
    void setTestModeFlag(bool flag) { m_test_mode_flag = flag; }
    void setTitleLoopFlag(bool flag) { m_title_loop_flag = flag; }
    void setOnAdvSyncFlag(bool flag) { m_adv_sync_flag = flag; }
    void setVersusMenuFlag(bool flag) { m_versus_menu_flag = flag; }
    void setMemoryCollect(bool flag) { m_memory_collect = flag; }

private:
    clApplication();

    void drawFrame_();
    void jvsIdle_();
    bool testSwitchPressed_();
    // Steps of the frame after the inputs; each returns true when the rest
    // of the checks up to the server election are to be skipped.
    bool checkTestSwitch_();
    bool checkLinkMemberLoss_();
    bool checkLinkEntry_();
    void checkStartButton_();
    void electServer_();

    std::unique_ptr<clFiberManager> m_fiber_manager;
    std::unique_ptr<clSequencer> m_sequencer;
    bool m_test_mode_flag = false;
    bool m_jump_flag = false;
    bool m_title_loop_flag = false;
    bool m_adv_sync_flag = false;
    bool m_versus_menu_flag = false;
    bool m_start_flag = false;
    bool m_memory_collect = true;
};
