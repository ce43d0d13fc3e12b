#include "service/application.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/kelmor_device-sheet.h"
#include "base/backup_data.h"
#include "base/game_io_port.h"
#include "kernel/app_system.h"
#include "kernel/error_disp.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/sound_manager.h"
#include "netbox/network.h"
#include "service/input_double_core.h"
#include "standin/audio/adx.h"

bool l_error_in = false;

namespace {
const int LINK_MEMBER_MAX = 4;

// The seat's notices first, the coin display above them.
const clFrameDevice::emSlot l_overlay_order[] = {clFrameDevice::SLOT_MOTION_ALERT, clFrameDevice::SLOT_RECOVER_MOTION,
                                                 clFrameDevice::SLOT_COIN};
// The menus' wheel and lamps, the coins, the head lamps, then the seat.
const clFrameDevice::emSlot l_run_order[] = {clFrameDevice::SLOT_MENU_FFB,     clFrameDevice::SLOT_MENU_LED,
                                             clFrameDevice::SLOT_COIN,         clFrameDevice::SLOT_HEAD_LED,
                                             clFrameDevice::SLOT_MOTION_ALERT, clFrameDevice::SLOT_RECOVER_MOTION};

void exitWithoutInput()
{
    std::fprintf(stderr, "application: no input device\n");
    std::exit(1);
}
}  // namespace

bool clApplication::create()
{
    if (sm_instance == nullptr) {
        sm_instance = new clApplication();
    }
    return true;
}

clApplication::clApplication() : m_fiber_manager(new clFiberManager), m_sequencer(new clSequencer) {}

clApplication::~clApplication()
{
    m_sequencer.reset();
    m_fiber_manager.reset();
}

void clApplication::runPre()
{
    m_sequencer->clearSeq();
}

void clApplication::runPost()
{
    if (m_memory_collect && clAppSystem::isLive()) {
        clAppSystem::getInstance().collectCacheMemory();
    }
}

void clApplication::setJumpFlag(bool hjump_flag)
{
    m_jump_flag = hjump_flag;
    if (clCreditPort* coin = clCreditPort::get()) {
        coin->setJumpFlag(hjump_flag);
        coin->clearJumpMode();
    }
    if (clJVS::isLive()) {
        clJVS::getInstance().clearStartSwitch();
    }
}

void clApplication::drawFrame_()
{
    if (!clGraphics::isLive()) {
        return;
    }
    clGraphics& g = clGraphics::getInstance();
    g.clearGraphicBuffer();
    g.begin();
    g.draw();
    g.end();
}

void clApplication::jvsIdle_()
{
    if (clJVS::isLive()) {
        clJVS::getInstance().idle();
    }
}

bool clApplication::testSwitchPressed_()
{
    clInputInterface* dev = clInputDevice::get(0);
    return (dev != nullptr && dev->chkOnSW(SW_TEST)) || (clJVS::isLive() && clJVS::getInstance().checkTestSwitch());
}

void clApplication::run()
{
    if (!clInputDevice::isLive()) {
        exitWithoutInput();
    }
    bool kill_request = false;
    for (;;) {
        if (m_sequencer->getSeqId() != SEQ_ID_NOTHING && !m_fiber_manager->getMember()) {
            return;
        }
        m_fiber_manager->run();
        drawFrame_();
        if (clSoundManager::isLive()) {
            clSoundManager::getInstance().getSEManager().update();
            ADXM_ExecMain();
        }
        if (clNetwork::isLive()) {
            clNetwork::getInstance().update();
        }

        if (l_error_in) {
            jvsIdle_();
            if (clErrorDisp::isLive()) {
                clErrorDisp::getInstance().draw_();
            }
            if (clGraphics::isLive()) {
                clGraphics::getInstance().sync();
            }
            if (clJVS::isLive()) {
                clJVS::getInstance().update();
            }
            if (!clInputDevice::isLive()) {
                exitWithoutInput();
            }
            clInputDevice::getInstance().exec();
            if (testSwitchPressed_() && !m_test_mode_flag) {
                m_sequencer->setSeqId(SEQ_ID_TEST_MODE, true);
            }
        } else {
            // Overlays above the sequence's picture.
            for (clFrameDevice::emSlot slot : l_overlay_order) {
                if (clFrameDevice* device = clFrameDevice::get(slot)) {
                    device->drawOverlay();
                }
            }
            if (clErrorDisp::isLive()) {
                clErrorDisp::getInstance().draw_();
            }
            // The error display may have entered the error stop and come back
            // only when test mode was asked for; the rest of this frame still runs.
            jvsIdle_();
            if (m_memory_collect && clAppSystem::isLive()) {
                clAppSystem::getInstance().collectCacheMemory();
            }
            if (clGraphics::isLive()) {
                clGraphics::getInstance().sync();
            }
            if (clJVS::isLive()) {
                clJVS::getInstance().update();
            }
            if (clBackupPort* backup = clBackupPort::get()) {
                backup->update();
            }
            if (!clInputDevice::isLive()) {
                exitWithoutInput();
            }
            clInputDevice::getInstance().exec();
            if (clInputDoubleCore::isLive()) {
                clInputDoubleCore::getInstance().update();
            }
            for (clFrameDevice::emSlot slot : l_run_order) {
                if (clFrameDevice* device = clFrameDevice::get(slot)) {
                    device->runFrame();
                }
            }
            if (clErrorDisp::isLive()) {
                clErrorDisp::getInstance().update_();
            }

            if (!checkTestSwitch_() && !checkLinkMemberLoss_() && !checkLinkEntry_()) {
                checkStartButton_();
            }
            electServer_();
            if (clJVS::isLive()) {
                clJVS::getInstance().clearStartSwitch();
            }
        }

        if (m_sequencer->getSeqId() != SEQ_ID_NOTHING && !kill_request) {
            m_fiber_manager->killAll();
            kill_request = true;
        }
    }
}

bool clApplication::checkTestSwitch_()
{
    if (!testSwitchPressed_()) {
        return false;
    }
    if (m_test_mode_flag) {
        return false;
    }
    if (clKelmorSheetDevice::isLive() && clKelmorSheetDevice::getInstance().cancelTestMode()) {
        if (clJVS::isLive()) {
            clJVS::getInstance().clearTestSwitch();
        }
        return true;
    }
    // While another id is pending the switch stays latched for the next sequence.
    if (m_sequencer->getSeqId() == SEQ_ID_NOTHING) {
        m_sequencer->setSeqId(SEQ_ID_TEST_MODE, false);
        if (clJVS::isLive()) {
            clJVS::getInstance().clearTestSwitch();
        }
    }
    return true;
}

bool clApplication::checkLinkMemberLoss_()
{
    if (!clNetwork::isLive()) {
        return false;
    }
    clNetwork& net = clNetwork::getInstance();
    int machine = clGameIoPort::get() != nullptr ? clGameIoPort::get()->getActiveMachineId() : 0;
    if (!m_versus_menu_flag && !net.isWaitEntry(machine)) {
        return false;
    }
    int server = net.getGameNetServerId();
    bool server_lost = net.getServerId(server) != server;
    for (int i = 0; i < LINK_MEMBER_MAX; ++i) {
        if (server_lost || (net.isEntryMatchMember(i) && !net.isConnect(i))) {
            net.setEntryMatchMember(i, false);
            net.leaveMatchRoom(i);
            if (clMenuModePort* menu = clMenuModePort::get()) {
                menu->setMode(nsKelmorGameDef::GAME_MODE_SINGLE);
            }
            if (clErrorDisp::isLive()) {
                clErrorDisp::getInstance().setDisconnectError();
            }
            if (clGameIoPort* game = clGameIoPort::get()) {
                game->setGameMode(nsKelmorGameDef::GAME_MODE_SINGLE);
            }
            m_versus_menu_flag = false;
            break;
        }
    }
    return true;
}

bool clApplication::checkLinkEntry_()
{
    if (!m_title_loop_flag || !clNetwork::isLive()) {
        return false;
    }
    // Some room holds a member that entered and is not fixed yet.
    if (clNetwork::getInstance().isEnterEntry()) {
        m_sequencer->setSeqId(SEQ_ID_ENTER_ENTRY, false);
        return true;
    }
    return false;
}

void clApplication::checkStartButton_()
{
    clCreditPort* coin = clCreditPort::get();
    if (coin == nullptr || !m_jump_flag) {
        m_start_flag = false;
        return;
    }
    clInputInterface* dev = clInputDevice::get(0);
    bool start = (dev != nullptr && dev->chkSW(SW_START)) ||
                 (clJVS::isLive() && clJVS::getInstance().checkStartSwitch());
    if (start && coin->isEnoughCredit()) {
        m_start_flag = true;
    }
    if (m_start_flag && m_sequencer->getSeqId() == SEQ_ID_NOTHING) {
        m_sequencer->setSeqId(SEQ_ID_TITLE_INCOIN, false);
        m_start_flag = false;
    }
}

void clApplication::electServer_()
{
    if (m_test_mode_flag || !m_title_loop_flag || m_adv_sync_flag || !clNetwork::isLive()) {
        return;
    }
    clNetwork& net = clNetwork::getInstance();
    int candidate = 0;
    for (int i = 0; i < LINK_MEMBER_MAX; ++i) {
        int s = net.getServerId(i);
        if (s >= 0 && s <= 3 && net.isConnect(s) && s > candidate) {
            candidate = s;
        }
    }
    int elected = net.isConnect(candidate)
                      ? candidate
                      : (clGameIoPort::get() != nullptr ? clGameIoPort::get()->getActiveMachineId() : 0);
    // Without a game net there is no server to move (and nothing to log
    // every frame).
    if (net.getGameNet() != nullptr && elected != net.getGameNetServerId()) {
        net.setServerId(elected);
        std::fprintf(stderr, "link: the server is now cabinet %d\n", elected);
    }
}
