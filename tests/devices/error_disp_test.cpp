// The error display: the check against the simulated I/O board and a seat
// that reports motor-board codes, the level rule, and what it draws (under
// Xvfb, at probe pixels of the demo cards) in each part of the flow.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/sprite_set.h"
#include "jvs/jvs_rig.h"
#include "kelmor/game_backup.h"
#include "kelmor/kelmor_device-sheet.h"
#include "kelmor/race/game_io.h"
#include "kernel/error_disp.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "netbox/network.h"
#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/am_sysdata.h"
#include "service/application.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/gl_window.h"
#include "support/picture.h"

namespace {

// A seat whose motor board reports the code a test gives; it records the
// status it is told and what it transmits.
class CodeSeat : public clKelmorSheetDevice {
public:
    static CodeSeat* install()
    {
        CodeSeat* s = new CodeSeat();
        sm_instance = s;
        return s;
    }
    emKelmorSheetMDXError getMDXErrorCode() override { return m_code; }
    void setGameStatus(emKelmorSheetGameStatus status, bool) override { m_status = status; }
    void transData() override { ++m_sent; }

    emKelmorSheetMDXError m_code = KSME_NONE;
    emKelmorSheetGameStatus m_status = KSGS_NO;
    int m_sent = 0;

private:
    CodeSeat() : clKelmorSheetDevice(KSGS_NO, true) {}
};

class ErrorDisp : public JvsRig {
protected:
    void TearDown() override
    {
        clErrorDisp::destroy();
        clKelmorSheetDevice::destroy();
        clBackup::destroy();
        JvsRig::TearDown();
    }
    // The board, the settings and the display with its checks on.
    void StartAll(int boards = 1)
    {
        StoreSettings(0, 1);
        ASSERT_TRUE(Start(boards) || boards == 0);
        ASSERT_TRUE(clBackup::create());
        clBackup::getInstance().getHardSetting().m_motion_level = 1;
        clBackup::getInstance().getHardSetting().m_total_machine = 1;
        m_seat = CodeSeat::install();
        ASSERT_TRUE(clErrorDisp::create());
        Disp().setUpdateFlag(true);
    }
    clErrorDisp& Disp() { return clErrorDisp::getInstance(); }
    // A frame of the board and one check.
    void Check()
    {
        Frame();
        Disp().update();
    }
    std::vector<emErrorId> Appeared()
    {
        std::vector<emErrorId> ids;
        for (int i = 0; i < ERROR_ID_TERMINAL; ++i) {
            if (Disp().isAppear(emErrorId(i))) {
                ids.push_back(emErrorId(i));
            }
        }
        return ids;
    }

    CodeSeat* m_seat = nullptr;
};

}  // namespace

TEST_F(ErrorDisp, TableNumbersKindsAndLevels)
{
    struct Case {
        emErrorId id;
        int number, level, image;
        const char* prefix;
        int flags[5];
    };
    const Case cases[] = {
        {ERROR_ID_11, 11, 2, 2058, "Error", {-1, -1, -1, -1, 0}},
        {ERROR_ID_1002, 1002, -2, 2263, "Error", {-1, 0, 0, 0, 0}},
        {ERROR_ID_1021, 1021, 1, 507, "Caution", {0, 1, 1, 0, 0}},
        {ERROR_ID_1113, 1113, 2, 23, "Error", {-1, -1, -1, 1, 0}},
        {ERROR_ID_1201, 1201, 0, 993, "Error", {0, 0, 1, 1, 0}},
        {ERROR_ID_1215, 1215, 1, 829, "Error", {1, 1, -1, 1, 0}},
        {ERROR_ID_1305, 1305, -2, 1230, "Error", {0, -1, 0, 0, 1}},
        {ERROR_ID_1306, 1306, 1, 1233, "Error", {0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(clErrorDisp::getErrorCode(c.id), c.number);
        EXPECT_EQ(clErrorDisp::getLevel(c.id), c.level);
        EXPECT_EQ(clErrorDisp::getImageId(c.id), c.image);
        EXPECT_STREQ(clErrorDisp::getPrefix(c.id), c.prefix);
        for (int con = 0; con < 5; ++con) {
            EXPECT_EQ(clErrorDisp::getDrawFlag(c.id, emErrorDispCon(con)), c.flags[con]) << con;
        }
    }
    EXPECT_STREQ(clErrorDisp::getMessage(ERROR_ID_1306), "A cabinet has lost connection. ");
    EXPECT_STREQ(clErrorDisp::getMessage(ERROR_ID_1112), "The SEAT MOTOR did not initialize successfully.");
    EXPECT_EQ(clErrorDisp::getMessage(ERROR_ID_TERMINAL), nullptr);
    EXPECT_EQ(clErrorDisp::getErrorCode(ERROR_ID_NO), 0);
}

TEST_F(ErrorDisp, SeatCodesRaiseTheirErrorsOnceEach)
{
    StartAll();
    Check();
    EXPECT_TRUE(Appeared().empty()) << Appeared()[0];
    const emErrorId expected[] = {ERROR_ID_1111, ERROR_ID_1112, ERROR_ID_1113, ERROR_ID_1114, ERROR_ID_1115,
                                  ERROR_ID_1121, ERROR_ID_1122, ERROR_ID_1123, ERROR_ID_1124};
    for (int code = 1; code <= 9; ++code) {
        m_seat->m_code = emKelmorSheetMDXError(code);
        Check();
        EXPECT_TRUE(Disp().isAppear(expected[code - 1])) << code;
        // Each has level 2, so each later one replaces the current error.
        EXPECT_EQ(Disp().getErrorId(), expected[code - 1]) << code;
    }
    EXPECT_EQ(Appeared().size(), 9u);
}

TEST_F(ErrorDisp, LevelRuleKeepsTheMostSevereAndLevelMinusTwoIsOnlyRecorded)
{
    StartAll();
    // Motion off: the Caution (level 1) becomes current.
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    m_seat->m_code = KSME_SEAT_SENSOR_ERROR;
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1021);
    EXPECT_FALSE(Disp().isAppear(ERROR_ID_1124)) << "the seat is not asked while the motion is off";
    // Motion on: a seat error (level 2) replaces it.
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    m_seat->m_code = KSME_MOTOR_OVER_HEAT_ERROR;
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1115);
    // The Caution again (level 1): recorded, the level-2 error stays.
    Disp().clearAppear(ERROR_ID_1021);
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    Check();
    EXPECT_TRUE(Disp().isAppear(ERROR_ID_1021));
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1115);
    // Another level-2 error replaces it.
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    m_seat->m_code = KSME_UP_LIMIT_SENSOR_ERROR;
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1122);

    // Ids outside the table neither raise nor count as appeared.
    for (int id : {-7, -1, 42, 1000}) {
        EXPECT_FALSE(Disp().isAppear(emErrorId(id))) << id;
        Disp().clearAppear(emErrorId(id));
        Disp().setError(emErrorId(id), false);
        EXPECT_EQ(Disp().getErrorId(), id == -1 ? ERROR_ID_NO : ERROR_ID_1122) << id;
        Disp().setError(ERROR_ID_1122, false);
    }
}

TEST_F(ErrorDisp, NetworkSettingOffIsRecordedButNeverCurrent)
{
    StartAll();
    Check();
    EXPECT_TRUE(Appeared().empty());
    TearDown();
    SetUp();
    StoreSettings(0, 0);
    ASSERT_TRUE(Start(1));
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    m_seat = CodeSeat::install();
    clErrorDisp::create();
    Disp().setUpdateFlag(true);
    m_seat->m_code = KSME_DRIVERBOARD_COMM_ERROR;
    Check();
    EXPECT_TRUE(Disp().isAppear(ERROR_ID_1002));
    EXPECT_FALSE(Disp().isAppear(ERROR_ID_1111)) << "nothing below the settings is asked that frame";
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_NO);
    // Once it has appeared the seat is asked.
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1111);
}

TEST_F(ErrorDisp, BoardGoneRaises11AndTooFewFeatures12)
{
    StartAll();
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_NO);
    Board().setSilent(true);
    for (int i = 0; i < 15; ++i) {
        Check();
    }
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_11);

    TearDown();
    SetUp();
    m_bus = std::make_unique<JvsBus>(1);
    m_bus->board(0).setFeatures(2, 8);
    bbStandinSetJvsBus(m_bus.get());
    ASSERT_TRUE(clJVS::create(false, m_clock));
    clInputDevice::create(false);
    clInputDoubleCore::create();
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    m_seat = CodeSeat::install();
    clErrorDisp::create();
    Disp().setUpdateFlag(true);
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_12);
}

TEST_F(ErrorDisp, ChecksOffRaiseNothingAndTheLostCabinetNoticeLasts240Frames)
{
    StartAll();
    Disp().setUpdateFlag(false);
    m_seat->m_code = KSME_SEAT_SENSOR_ERROR;
    Check();
    EXPECT_TRUE(Appeared().empty());
    Disp().setDisconnectError();
    int shown = 0;
    while (Disp().isDisconnectDisp() && shown < 1000) {
        ++shown;
        Disp().update();
    }
    EXPECT_EQ(shown, 240);
}

namespace {

testsupport::GlWindow* l_window = nullptr;

// The display's drawing in a window, over the demo cards.
class ErrorDispDraw : public ErrorDisp {
protected:
    void SetUp() override
    {
        ErrorDisp::SetUp();
        if (l_window == nullptr) {
            l_window = new testsupport::GlWindow();
        }
        if (!l_window->isOpen()) {
            ASSERT_TRUE(l_window->open(1280, 768)) << "needs an X display (scripts/with-display)";
        }
        std::string error;
        ASSERT_TRUE(demodata::writeSpriteSet(m_dir.path(), &error)) << error;
        m_cwd = std::make_unique<testsupport::ScopedChdir>(m_dir.path());
        SpriteLanguageUnlatch();
        ASSERT_TRUE(mmCreateTextureControler());
        ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
        l_error_in = false;
    }
    void TearDown() override
    {
        clErrorDisp::destroy();
        clImageResourceManager::destroy();
        mmDestoryTextureControler();
        SpriteLanguageUnlatch();
        m_cwd.reset();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ErrorDisp::TearDown();
    }
    void Draw()
    {
        glViewport(0, 0, 1280, 768);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Disp().draw();
    }
    // Whether a 512 x 128 card whose top edge is centred at (640, top) shows
    // its colour near two corners, inside its frame and clear of its text.
    static bool CardShown(int image, int top)
    {
        return CardAt(image, 394, top + 10) && CardAt(image, 886, top + 118);
    }
    // Whether the pixel at (x, y) from the top shows the card of an image.
    static bool CardAt(int image, int x, int y)
    {
        const uint32_t c = demodata::spriteCardColor(image);
        const uint32_t p = testsupport::GlWindow::readPixel(x, 767 - y);
        const int got[3] = {int(p >> 24), int(p >> 16) & 0xFF, int(p >> 8) & 0xFF};
        return testsupport::rgbNear(got, c);
    }

    std::unique_ptr<testsupport::ScopedChdir> m_cwd;
};

}  // namespace

TEST_F(ErrorDispDraw, EachPartOfTheFlowShowsHidesOrStops)
{
    StartAll();
    Disp().setDispFlag(true);
    // Motion off: the Caution shows in the attract loop but not over the logo
    // nor in a game. The card is 512 x 128, its top edge centred at (640, 114).
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    Check();
    ASSERT_EQ(Disp().getErrorId(), ERROR_ID_1021);
    struct Case {
        emErrorDispCon con;
        bool logo, shown;
    };
    for (const Case& c : {Case{ERROR_DISP_ADVERTISE, false, true}, Case{ERROR_DISP_ADVERTISE, true, false},
                          Case{ERROR_DISP_INITIALIZE, false, true}, Case{ERROR_DISP_GAME, false, false},
                          Case{ERROR_DISP_CABINET, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.con << " logo " << c.logo);
        Disp().setDispCon(c.con);
        Disp().setAdvLogoFlag(c.logo);
        Draw();
        EXPECT_EQ(CardShown(507, 114), c.shown);
        EXPECT_FALSE(CardAt(507, 394, 250)) << "below the card";
    }
    Disp().setAdvLogoFlag(false);

    // A seat error shows over a game and is hidden in the cabinet context.
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    m_seat->m_code = KSME_MOTOR_OVER_CURRENT_ERROR;
    Check();
    ASSERT_EQ(Disp().getErrorId(), ERROR_ID_1114);
    Disp().setDispCon(ERROR_DISP_GAME);
    Draw();
    EXPECT_TRUE(CardShown(2663, 114));
    Disp().setDispCon(ERROR_DISP_CABINET);
    Draw();
    EXPECT_FALSE(CardShown(2663, 114));

    // Back in the attract loop the same error stops the cabinet: every lamp
    // but bit 0 out, the seat told the error status, once.
    GeneralOutput0 = 0xFF;
    Disp().setDispCon(ERROR_DISP_ADVERTISE);
    Draw();
    EXPECT_TRUE(CardShown(2663, 114));
    EXPECT_EQ(GeneralOutput0, 0x01);
    EXPECT_EQ(m_seat->m_status, KSGS_ERROR);
    EXPECT_EQ(m_seat->m_sent, 1);
    GeneralOutput0 = 0xFF;
    Draw();
    EXPECT_EQ(GeneralOutput0, 0xFF) << "the devices are stopped once";
    EXPECT_EQ(m_seat->m_sent, 1);
}

TEST_F(ErrorDispDraw, LostCabinetNoticeAt130ForItsTime)
{
    StartAll();
    Disp().setDispFlag(true);
    Disp().setDispCon(ERROR_DISP_GAME);
    Disp().setDisconnectError();
    for (int frame = 0; frame < 241; ++frame) {
        Draw();
        const bool expect = frame < 240;
        if (frame == 0 || frame == 239 || frame == 240) {
            EXPECT_EQ(CardShown(934, 130), expect) << frame;
            EXPECT_FALSE(CardAt(934, 394, 124)) << frame;
        }
        Disp().update();
    }
}

namespace {

// Device 0 standing in for the cabinet's test switch, which the silent board
// cannot report.
class TestSwitch : public clInputInterface {
public:
    bool chkOnSW(tdSwitch mask) const override { return (m_on & mask) != 0; }
    tdSwitch getOnSW(tdSwitch mask) const override { return m_on & mask; }
    tdSwitch m_on = 0;
};

// The real display, with a look at each frame after it has drawn: the board
// is polled as the service thread would, and the test acts.
class WatchedErrorDisp : public clErrorDisp {
public:
    static WatchedErrorDisp* install()
    {
        WatchedErrorDisp* d = new WatchedErrorDisp();
        sm_instance = d;
        return d;
    }
    void draw_() override
    {
        clErrorDisp::draw_();
        clJVS::signalFunction_(&clJVS::getInstance());
        if (m_after_draw) {
            m_after_draw();
        }
    }
    std::function<void()> m_after_draw;
};

}  // namespace

TEST_F(ErrorDispDraw, BoardUnpluggedInTheAttractLoopStopsTheCabinetUntilTheTestSwitch)
{
    StoreSettings(0, 1);
    ASSERT_TRUE(Start(1));
    Settle();
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    clBackup::getInstance().getHardSetting().m_total_machine = 1;
    m_seat = CodeSeat::install();
    TestSwitch* test_switch = new TestSwitch();
    delete clInputDevice::getInstance().m_device_list[0];
    clInputDevice::getInstance().m_device_list[0] = test_switch;
    clApplication::create();
    WatchedErrorDisp* disp = WatchedErrorDisp::install();
    disp->setUpdateFlag(true);
    disp->setDispFlag(true);
    disp->setDispCon(ERROR_DISP_ADVERTISE);

    clJVS::setGOut(0xFF);
    Board().setSilent(true);
    int frames = 0, stopped_frames = 0;
    bool card = false;
    uint8_t lamps_in_stop = 0;
    disp->m_after_draw = [&] {
        ++frames;
        if (l_error_in) {
            ++stopped_frames;
            if (stopped_frames == 3) {
                card = CardShown(2058, 114);
                lamps_in_stop = GeneralOutput0;
            }
        }
        // Only the test switch leaves the stop; it is pressed after a few
        // frames there (or after too many frames without it, failing below).
        test_switch->m_on = stopped_frames >= 5 || frames > 300 ? SW_TEST : 0;
        glClear(GL_COLOR_BUFFER_BIT);
    };
    clApplication& app = clApplication::getInstance();
    app.runPre();
    app.run();
    app.runPost();

    EXPECT_EQ(app.getSequencer()->getSeqId(), SEQ_ID_TEST_MODE);
    EXPECT_LT(frames, 300) << "the board's loss stops the cabinet";
    EXPECT_GE(stopped_frames, 5);
    EXPECT_EQ(disp->getErrorId(), ERROR_ID_11);
    EXPECT_TRUE(card) << "card 2058 at (640, 114)";
    EXPECT_EQ(lamps_in_stop, 0x01) << "every lamp but bit 0 out";
    EXPECT_EQ(m_seat->m_status, KSGS_ERROR);
    EXPECT_EQ(m_seat->m_sent, 1);
    clApplication::destroy();
    l_error_in = false;
}

namespace {

// A link object without sockets and with no cabinet connected.
struct QuietLink : clNetwork {
    static clNetwork& install()
    {
        stNBConfig config;
        testing::internal::CaptureStderr();
        sm_instance = new clNetwork(nsKelmorGameDef::PLAYER_ID_1, 4, &config);
        testing::internal::GetCapturedStderr();
        return *sm_instance;
    }
};

}  // namespace

TEST_F(ErrorDisp, LinkChecksTheLaterWinning)
{
    struct Case {
        bool conflict;
        int total_machine;
        emErrorId raised;
    };
    const Case cases[] = {
        {false, 1, ERROR_ID_NO},
        {false, 2, ERROR_ID_1302},  // no connection up: only a setting of 1 fits
        {true, 1, ERROR_ID_1303},
        {true, 3, ERROR_ID_1302},   // both hold: the later rule wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conflict << " " << c.total_machine);
        StartAll();
        clNetwork& net = QuietLink::install();
        ASSERT_FALSE(net.isDispError());
        if (c.conflict) {
            net.setIPConflict();
        }
        clBackup::getInstance().getHardSetting().m_total_machine = c.total_machine;
        Check();
        for (emErrorId id : {ERROR_ID_1301, ERROR_ID_1302, ERROR_ID_1303, ERROR_ID_1304, ERROR_ID_1305}) {
            EXPECT_EQ(Disp().isAppear(id), id == c.raised) << id;
        }
        EXPECT_EQ(Disp().getErrorId(), ERROR_ID_NO) << "level -2";
        clNetwork::destroy();
        TearDown();
        SetUp();
    }
}

TEST_F(ErrorDisp, VersusMatchErrorIsRaisedOnceAndWithdrawnWhenTheNoticeShows)
{
    StartAll();
    clNetwork& net = QuietLink::install();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(nsKelmorGameDef::GAME_MODE_VERSUS);
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    Check();
    ASSERT_EQ(Disp().getErrorId(), ERROR_ID_1021);
    net.raiseMatchError();
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1306);
    EXPECT_TRUE(Disp().isAppear(ERROR_ID_1306));
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1306) << "raised once";
    // The lost-cabinet notice shows: 1306 is withdrawn, the Caution is back.
    Disp().setDisconnectError();
    Check();
    EXPECT_FALSE(Disp().isAppear(ERROR_ID_1306));
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1021);
    clGameIo::destroy();
    clNetwork::destroy();
}
