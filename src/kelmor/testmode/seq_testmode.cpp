/*
 * Runs the operator test mode as a fiber: each frame copies the JVS state, turns the switches into
 * the menu event word and ticks the menu stack, while the graphics callback renders the same
 * stack. SeqTestMode quiets the cabinet, places and starts the fiber, runs the application loop,
 * then clears the test flag and takes the seat out of its test status.
 */
#include "kelmor/testmode/seq_testmode.h"

#include <cstdio>

#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/device/coin.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/testmode/demodraw.h"
#include "kelmor/testmode/my_game_test_menu.h"
#include "kelmor/testmode/my_tcl_test.h"
#include "kelmor/testmode/testmode_input.h"
#include "kernel/jvs.h"
#include "platform/arcade/tcl_data.h"
#include "service/application.h"

// Members are built in order, so the drawer, stack and top menu exist before the constructor body
// adds the menu; m_Data's JVS context points into m_Context.
struct clTestMode::clPimpl {
    DemoDraw m_draw;
    MY_TCL_TEST m_Test;
    MY_GAME_TEST_MENU m_Menu;
    TCL_DATA m_Data;
    // Read once a frame from the JVS manager's consistent copy.
    ARCADE_CONTEXT m_Context{};
};

clTestMode::clTestMode() : m_pimpl(std::make_unique<clPimpl>())
{
    // Without graphics nothing draws the menus, but the fiber still runs them.
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    // Filled before the first tick so the menus see the node list from the start.
    refreshContext_();
    m_pimpl->m_Test.AddMenu(&m_pimpl->m_Menu);
}

clTestMode::~clTestMode()
{
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

void clTestMode::refreshContext_()
{
    ARCADE_CONTEXT& c = m_pimpl->m_Context;
    if (clJVS::isLive()) {
        c = clJVS::getContext();
    }
    TCL_JVS_CONTEXT& jvs = m_pimpl->m_Data.m_JvsContext;
    // A negative count gives 0 and one above AM_JVS_MAX_NODES gives the maximum, so at most
    // AM_JVS_MAX_NODES nodes are copied.
    jvs.m_NodeCount = c.m_JvsNodeCount < 0 ? 0 : (c.m_JvsNodeCount > AM_JVS_MAX_NODES ? AM_JVS_MAX_NODES : c.m_JvsNodeCount);
    for (int i = 0; i < jvs.m_NodeCount; ++i) {
        jvs.m_NodeInfo[i] = c.m_JvsNode[i].NodeInfo;
        // Pointers into m_Context, not copies: each frame's refresh shows through them.
        jvs.m_pJvsRequest[i] = &c.m_JvsNode[i].Req;
        jvs.m_pJvsAcknowledge[i] = &c.m_JvsNode[i].Ack;
    }
}

TCL_EVENT clTestMode::MakeEvent(const ARCADE_CONTEXT& c)
{
    using namespace nsTestModeSwitch;
    const JVS_NODE& n0 = c.m_JvsNode[0];
    const JVS_NODE& n1 = c.m_JvsNode[1];
    TCL_EVENT event = 0;
    if ((c.m_PushswData.Now & PUSHSW_SERVICE) || (n0.Digital[0][0].Now & JVS_SERVICE) ||
        (n1.Digital[0][0].Now & JVS_SERVICE) || (n0.Digital[0][0].Now & JVS_DOWN)) {
        event |= TCL_EVENT_DOWN;
        std::fprintf(stderr, "TCL_EVENT_DOWN\n");
    }
    if ((c.m_PushswData.Now & PUSHSW_TEST) || (n0.System.Now & JVS_TEST) || (n1.System.Now & JVS_TEST) ||
        (n0.Digital[0][0].Now & JVS_START)) {
        event |= TCL_EVENT_SELECT;
        std::fprintf(stderr, "TCL_EVENT_SELECT\n");
    }
    return event;
}

void* clTestMode::run(void*)
{
    for (;;) {
        refreshContext_();
        m_pimpl->m_Test.OnTick(MakeEvent(m_pimpl->m_Context));
        // No menu left means the operator left the top menu: exit is requested and the fiber ends
        // itself.
        if (m_pimpl->m_Test.GetMenuCount() == 0) {
            // An id someone else asked for first (an error) stays pending.
            if (clApplication::isLive()) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
            }
            kill();
        }
        yield();
    }
    return nullptr;
}

void clTestMode::draw() { m_pimpl->m_Test.OnRender(TCL_LOCATOR(11, 2)); }

emSeqId SeqTestMode(clClock& clock)
{
    // Stops the motion alert, turns the head LED and seat lamp off and hides the coin display
    // before the menus start.
    if (clMotionControlAlert::isLive()) {
        clMotionControlAlert::destroy();
    }
    clHeadLed::init(LED_NO_ACTION, 0);
    if (clKelmorSheetDevice::isLive()) {
        clKelmorSheetDevice::getInstance().setLamp(false);
    }
    clApplication& app = clApplication::getInstance();
    app.setTestModeFlag(true);
    if (clCoin::isLive()) clCoin::getInstance().setDispFlag(false, false);
    KelmorSheetEnterStatus(KSGS_ENTER_TEST_MODE, clock);

    // The test-mode fiber needs a free fiber slot to be placed in.
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        // Nothing would end a frame loop without the menus: the test mode is skipped.
        std::fprintf(stderr, "test mode: no free fiber slot; the test mode does not run\n");
    } else {
        slot->place<clTestMode>();
        slot->start<clTestMode>(nullptr);
        app.runPre();
        app.run();
        app.runPost();
    }
    // Runs whether or not the menus ran, so the seat always leaves its test status.
    app.setTestModeFlag(false);
    KelmorSheetEnterStatus(KSGS_EXIT_TEST_MODE, clock);
    return SEQ_ID_NOTHING;
}
