#pragma once

#include <memory>

#include "base/game_def-kelmor.h"
#include "base/port.h"
#include "kernel/fiber.h"
#include "base/singleton.h"
#include "service/sequencer.h"

// The frame loop's error mode: set once by the error stop, never cleared.
extern bool l_error_in;

// A game object the frame loop draws above the sequence's picture and runs
// once a frame after the inputs. Each registers itself in its slot while it
// lives; the frame loop calls them in its own fixed order.
class clFrameDevice {
public:
    enum emSlot {
        SLOT_MOTION_ALERT = 0,
        SLOT_RECOVER_MOTION,
        SLOT_COIN,
        SLOT_MENU_FFB,
        SLOT_MENU_LED,
        SLOT_HEAD_LED,
        SLOT_TERMINAL
    };
    static clFrameDevice* get(emSlot hslot) { return sm_slot[hslot]; }
    static void attach(emSlot hslot, clFrameDevice* hdevice) { sm_slot[hslot] = hdevice; }
    static void detach(emSlot hslot, clFrameDevice* hdevice)
    {
        if (sm_slot[hslot] == hdevice) {
            sm_slot[hslot] = nullptr;
        }
    }

    virtual void drawOverlay() {}
    virtual void runFrame() {}

protected:
    virtual ~clFrameDevice() {}

private:
    static inline clFrameDevice* sm_slot[SLOT_TERMINAL] = {};
};

// The coin mechanism as the frame loop sees it: the start button's credit
// check and the jump to the menus.
class clCreditPort : public tePort<clCreditPort> {
public:
    virtual void setJumpFlag(bool hflag) = 0;
    virtual void clearJumpMode() = 0;
    virtual bool isEnoughCredit() = 0;
};

// The menus' mode, set back to single play when a linked member is lost.
class clMenuModePort : public tePort<clMenuModePort> {
public:
    virtual void setMode(nsKelmorGameDef::emGameMode hmode) = 0;
};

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
