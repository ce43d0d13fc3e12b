// The error display: the check against the simulated I/O board and a seat
// that reports motor-board codes, the level rule, and what it draws (under
// Xvfb, at probe pixels of the demo cards) in each part of the flow.
#include <GL/gl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datawriter/sound_writer.h"
#include "datawriter/sprite_set.h"
#include "devices/device_rig.h"
#include "jvs/jvs_rig.h"
#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/race/game_io.h"
#include "kernel/error_disp.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/steer_dual_device.h"
#include "kernel/signal_service.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "netbox/link_rig.h"
#include "netbox/network.h"
#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/am_sysdata.h"
#include "service/application.h"
#include "sim/sim_pty.h"
#include "sim/steer_units.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "support/audio_capture.h"
#include "support/gl_window.h"
#include "support/test_support.h"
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

testsupport::GlWindow* l_error_window = nullptr;

// The display's drawing in a window, over the demo cards.
class ErrorDispDraw : public ErrorDisp {
protected:
    void SetUp() override
    {
        ErrorDisp::SetUp();
        if (l_error_window == nullptr) {
            l_error_window = new testsupport::GlWindow();
        }
        if (!l_error_window->isOpen()) {
            ASSERT_TRUE(l_error_window->open(1280, 768)) << "needs an X display (scripts/with-display)";
        }
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoSpriteSet(m_dir.path(), &error)) << error;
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

// A linked cabinet that only listens, on its own address and the link's
// port: what reaches it of the stopped cabinet, read off the wire (a link
// object would swallow a disconnect packet).
class ListeningCabinet {
public:
    explicit ListeningCabinet(const std::string& hself)
    {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(10001);
        inet_pton(AF_INET, hself.c_str(), &a.sin_addr);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~ListeningCabinet() { close(m_fd); }
    bool bound() const { return m_bound; }
    // A keep-alive from it, so the other side counts it connected.
    void hello(const std::string& hto)
    {
        clNBGPKeepAlive k;
        const std::vector<char> bytes = k.toBytes();
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(10001);
        inet_pton(AF_INET, hto.c_str(), &a.sin_addr);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Ids of the packets received since the last call.
    std::vector<int> take()
    {
        std::vector<int> ids;
        char d[2048];
        for (ssize_t n; (n = recv(m_fd, d, sizeof d, 0)) > 0;) {
            for (ssize_t at = 0; at + nsNBGP::HEADER_SIZE <= n;) {
                const int length = clNBGPHeader::peekLength(d + at);
                if (length < nsNBGP::HEADER_SIZE) break;
                ids.push_back(clNBGPHeader::peekId(d + at));
                at += length;
            }
        }
        return ids;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// This cabinet's link to it, stepped by hand.
struct SteppedLink : clNetwork {
    static clNetwork& install(int net)
    {
        stNBConfig config = linkrig::config(net, 0, 2);
        sm_instance = new clNetwork(nsKelmorGameDef::PLAYER_ID_1, 2, &config);
        sm_instance->getGameNet()->runStepped();
        return *sm_instance;
    }
};

}  // namespace

TEST_F(ErrorDispDraw, BoardUnpluggedInTheAttractLoopStopsTheCabinetUntilTheTestSwitch)
{
    StoreSettings(0, 1);
    ASSERT_TRUE(Start(1));
    Settle();
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_motion_level = 1;
    clBackup::getInstance().getHardSetting().m_total_machine = 2;
    m_seat = CodeSeat::install();
    TestSwitch* test_switch = new TestSwitch();
    delete clInputDevice::getInstance().m_device_list[0];
    clInputDevice::getInstance().m_device_list[0] = test_switch;
    clApplication::create();
    WatchedErrorDisp* disp = WatchedErrorDisp::install();
    disp->setUpdateFlag(true);
    disp->setDispFlag(true);
    disp->setDispCon(ERROR_DISP_ADVERTISE);

    // A looping tone playing through the loopback output.
    testsupport::LoopbackAudio audio;
    std::string error;
    demodata::SoundCue cue;
    cue.number = 1;
    cue.loop = true;
    ASSERT_TRUE(demodata::encodeAdx(demodata::toneWave(500, 0.1, 48000), 1, 48000, &cue.adx, &error)) << error;
    const std::string sheet = m_dir / "stop.csb";
    ASSERT_TRUE(demodata::writeFile(sheet, demodata::cueSheetBytes({cue}), &error)) << error;
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    ASSERT_TRUE(se.loadCueSheet(sheet.c_str(), 0));
    se.createSEHandle(2, false);
    se.play(se.create(1, 0, false, false), false);

    // The steering units, their line stepped with each frame.
    const std::string conf = m_dir / "kernel.nut";
    ASSERT_TRUE(demodata::writeFile(conf,
                                    "FRAME_COUNT <- 60\nSCREEN_XSIZE <- 1280\nSCREEN_YSIZE <- 768\n"
                                    "MAIN_SCREEN_XSIZE <- 960\nMAIN_SCREEN_YSIZE <- 576\nTESTMODE_SCREEN_XSIZE <- 1280\n"
                                    "TESTMODE_SCREEN_YSIZE <- 768\nSTEER_MOTOR <- true\n",
                                    &error))
        << error;
    clSqAppConf::create(conf.c_str())->setHandles(2);
    SimSteerUnits units(2);
    ASSERT_TRUE(units.open("/dev/tts/0"));
    // The wheels on the service thread, as start-up puts them; it makes one
    // tick a frame.
    devicetest::StepClock service_clock;
    ASSERT_TRUE(clSignalService::create(service_clock));
    service_clock.settle();
    clSteerDualDevice::create();
    clSteerDualDevice::getInstance().setUseFlag(true, true);

    // A second cabinet on the link, connected before the board goes.
    const int net = 60;
    clNetwork& link = SteppedLink::install(net);
    ListeningCabinet other(linkrig::host(net, 2));
    ASSERT_TRUE(other.bound());
    other.hello(linkrig::host(net, 1));
    for (int t = 0; t < 5 && !link.getGameNet()->isConnect(1); ++t) {
        link.getGameNet()->tick();
    }
    ASSERT_TRUE(link.getGameNet()->isConnect(1));
    other.take();

    clJVS::setGOut(0xFF);
    Board().setSilent(true);
    int frames = 0, stopped_frames = 0;
    bool card = false;
    uint8_t lamps_in_stop = 0;
    float heard_before = 0.0f, heard_in_stop = 1.0f;
    int unit_commands_at_stop = -1, unit_commands_later = -1;
    disp->m_after_draw = [&] {
        ++frames;
        service_clock.tick();
        units.step();
        const testsupport::AudioBlock block = audio.render();
        if (frames == 2) {
            heard_before = block.tone(0, 500);
        }
        if (l_error_in) {
            ++stopped_frames;
            if (stopped_frames == 1) {
                unit_commands_at_stop = units.commands(0);
            }
            if (stopped_frames == 3) {
                card = CardShown(2058, 114);
                lamps_in_stop = GeneralOutput0;
                heard_in_stop = block.peak(0) + block.peak(1) + block.peak(2) + block.peak(3);
            }
            if (stopped_frames == 4) {
                unit_commands_later = units.commands(0);
            }
        } else {
            link.getGameNet()->tick();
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
    EXPECT_GT(heard_before, 0.05f) << "the tone played before the stop";
    EXPECT_LT(heard_in_stop, 1e-4f) << "the stopped cabinet is silent";
    EXPECT_TRUE(clSteerDualDevice::getInstance().isStop());
    EXPECT_GT(unit_commands_at_stop, 0);
    EXPECT_EQ(unit_commands_later, unit_commands_at_stop) << "no frame reaches the steering units after the stop";
    const std::vector<int> ids = other.take();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), int(NBGP_ID_DISCONNECT)), 1) << "the other cabinet is told once";
    clApplication::destroy();
    clNetwork::destroy();
    clSteerDualDevice::destroy();
    service_clock.release();
    clSignalService::destroy();
    clSqAppConf::destroy();
    clSoundManager::destroy();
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

namespace {

// The display's check against the simulated steering units on their line,
// driven by the service thread a cycle at a time (no I/O board: the check
// goes straight to the seat and the wheels).
class ErrorDispSteer : public devicetest::DeviceRig {
protected:
    void TearDown() override
    {
        clErrorDisp::destroy();
        clSteerDualDevice::destroy();
        m_sim.reset();
        clBackup::destroy();
        DeviceRig::TearDown();
    }
    void StartSteer()
    {
        Configure("STEER_MOTOR <- true\n", 2);
        m_sim = std::make_unique<SimSteerUnits>(2);
        ASSERT_TRUE(m_sim->open("/dev/tts/0"));
        StartService();
        clSteerDualDevice::create();
        Steer().setUseFlag(true, true);
        ASSERT_TRUE(clErrorDisp::create());
        Disp().setUpdateFlag(true);
    }
    clSteerDualDevice& Steer() { return clSteerDualDevice::getInstance(); }
    clErrorDisp& Disp() { return clErrorDisp::getInstance(); }
    // One cycle of the line, the units' answer, one check.
    void Check()
    {
        m_step->tick();
        m_sim->step();
        Disp().update();
    }
    void Centred()
    {
        Steer().setInitCenterFlag(0, true);
        Steer().setInitCenterFlag(1, true);
    }

    std::unique_ptr<SimSteerUnits> m_sim;
};

}  // namespace

// Wheels not centred: 1202, raised again each frame, so it takes back the
// screen from another Caution. A unit's fault reply becomes its unit's error.
TEST_F(ErrorDispSteer, UncentredWheelsEveryFrameAndEachUnitFault)
{
    StartSteer();
    Steer().setInitCenterFlag(0, true);
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1202) << "unit 1 not centred";
    Disp().setError(ERROR_ID_1021, false);
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1202) << "raised again the next frame";
    TearDown();
    SetUp();

    struct Case {
        int unit, reply;
        emErrorId raised;
    };
    const Case cases[] = {
        {0, 0x11, ERROR_ID_1213}, {0, 0x22, ERROR_ID_1214}, {0, 0x33, ERROR_ID_1215}, {0, 0xEE, ERROR_ID_1211},
        {1, 0x11, ERROR_ID_1223}, {1, 0x22, ERROR_ID_1224}, {1, 0x33, ERROR_ID_1225}, {1, 0xEE, ERROR_ID_1221},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " reply " << std::hex << c.reply);
        StartSteer();
        Centred();
        for (int i = 0; i < 3; ++i) Check();
        ASSERT_EQ(Disp().getErrorId(), ERROR_ID_NO);
        m_sim->setReply(c.unit, c.reply);
        Steer().setCenter(c.unit);
        for (int i = 0; i < 4; ++i) Check();
        EXPECT_EQ(Disp().getErrorId(), c.raised);
        EXPECT_FALSE(Disp().isAppear(ERROR_ID_1201));
        TearDown();
        SetUp();
    }
}

// Units that stop answering: 1201 once the line is given up, and from then
// on the wheels are not asked again. With the motion off the Caution is
// raised and the wheels are not asked that frame.
TEST_F(ErrorDispSteer, SilentUnitsRaise1201AndMotionOffSkipsTheWheels)
{
    StartSteer();
    Centred();
    m_sim->setAbsent(0, true);
    m_sim->setAbsent(1, true);
    Steer().setCenter(0);
    int frames = 0;
    while (!Disp().isAppear(ERROR_ID_1201) && frames < 40) {
        Check();
        ++frames;
    }
    EXPECT_TRUE(Steer().isError());
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1201) << "after " << frames << " frames";
    Steer().setInitCenterFlag(1, false);
    Check();
    EXPECT_FALSE(Disp().isAppear(ERROR_ID_1202)) << "the wheels are not asked after 1201";
    TearDown();
    SetUp();

    StartSteer();
    ASSERT_TRUE(clBackup::create());
    clBackup::getInstance().getHardSetting().m_motion_level = 0;
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1021);
    EXPECT_FALSE(Disp().isAppear(ERROR_ID_1202)) << "no steering check in the Caution's frame";
    Check();
    EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1202) << "the next frame asks the wheels";
}

// Noise on the wheel line in place of the units: the damaged replies are the
// line's communication error, and no stray byte that happens to read as a
// fault code names a motor fault, whatever the noise.
TEST_F(ErrorDispSteer, RandomBytesOnTheLineAreItsCommunicationErrorNeverAMotorFault)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Configure("STEER_MOTOR <- true\n", 2);
        SimPty line;
        ASSERT_TRUE(line.open("/dev/tts/0"));
        StartService();
        clSteerDualDevice::create();
        Steer().setUseFlag(true, true);
        Centred();
        ASSERT_TRUE(clErrorDisp::create());
        Disp().setUpdateFlag(true);
        std::mt19937 noise(seed);
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 40 && !Disp().isAppear(ERROR_ID_1201); ++frame) {
            m_step->tick();
            line.readAll();
            std::vector<uint8_t> bytes(1 + noise() % 3);
            for (uint8_t& b : bytes) {
                b = uint8_t(noise());
            }
            line.write(bytes);
            Disp().update();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Steer().isError());
        EXPECT_EQ(Disp().getErrorId(), ERROR_ID_1201);
        for (emErrorId id : {ERROR_ID_1213, ERROR_ID_1214, ERROR_ID_1215, ERROR_ID_1223, ERROR_ID_1224,
                             ERROR_ID_1225}) {
            EXPECT_FALSE(Disp().isAppear(id)) << id;
        }
        EXPECT_NE(said.find("steering: a damaged reply"), std::string::npos) << said;
        TearDown();
        SetUp();
    }
}
