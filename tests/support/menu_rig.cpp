/*
 * Starts the game's menu systems against a test X display. The rig copies the demo tree to a
 * temporary folder and sets up the clock, the I/O board on a simulated JVS bus, sound, records and
 * the application singletons. It installs a frame hook, so each drawn frame ends in endOfFrame_().
 * There the rig counts the frame, takes pictures asked for with shootAt(), checks the drawn cards
 * when asked, calls onFrame, sends scheduled keys through a second X connection and polls the I/O
 * board. It then sets the scissor for the next frame, so a frame nobody looks at is drawn into one
 * pixel. The graphics frame, debug font and off-screen buffers outlive the rig.
 */
#include "support/menu_rig.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cxxabi.h>

#include <cstdlib>
#include <vector>
#include <utility>
#include <algorithm>
#include <typeinfo>

#include "datawriter/sprite_set.h"
#include "support/card_check.h"
#include "fbo_param_list.h"
#include "kelmor/records/bookkeeping.h"
#include "kelmor/device/coin.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/records/game_records.h"
#include "kelmor/race/game_io.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/debug_font.h"
#include "kernel/error_disp.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "base/root_path.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/system_sound.h"
#include "kernel/tallowmir/smpglxh/smpglxsys.h"
#include "kernel/tallowmir/smpglxh/smpglxwin.h"
#include "kernel/tallowmir/smputil.h"
#include "platform/amBackup.h"
#include "platform/amCredit.h"
#include "platform/amEeprom.h"
#include "platform/amLib.h"
#include "platform/am_sysdata.h"
#include "service/application.h"
#include "service/input_double_core.h"
#include "sim/jvs_board.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "standin/baseboard/baseboard_standin.h"
#include "standin/i2c/eeprom_standin.h"
#include "support/gl_window.h"

namespace menurig {

// For each digit, counts the pixels in the picture's first 160 rows whose colour is near that
// digit card's colour, and keeps the digits with more than 50 such pixels, sorted by mean x. One
// digit found means two equal digits (3 gives 33); two found read left to right (2 at x 600 and 7
// at x 640 give 27); anything else gives -1.
int shownCountdown(const testsupport::Picture& hp)
{
    const int digit_image[10] = {
        nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_0, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_1,
        nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_2, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_3,
        nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_4, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_5,
        nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_6, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_7,
        nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_8, nsSpriteId::IMAGE_ID_SEL_WAIT_TIME_9};
    std::vector<std::pair<double, int>> shown;  // mean x, digit
    for (int d = 0; d < 10; ++d) {
        const uint32_t want = demodata::spriteCardColor(digit_image[d]);
        long long n = 0, sum_x = 0;
        for (int i = 0; i < hp.w * std::min(hp.h, 160); ++i) {
            const int got[3] = {hp.rgb[size_t(i) * 3], hp.rgb[size_t(i) * 3 + 1], hp.rgb[size_t(i) * 3 + 2]};
            if (testsupport::rgbNear(got, want)) {
                ++n;
                sum_x += i % hp.w;
            }
        }
        if (n > 50) {
            shown.push_back({double(sum_x) / double(n), d});
        }
    }
    std::sort(shown.begin(), shown.end());
    if (shown.size() == 1) {
        return shown[0].second * 11;
    }
    return shown.size() == 2 ? shown[0].second * 10 + shown[1].second : -1;
}

void creditRules(bool hfree_play, int hcost2p, int hcredit)
{
    AM_SYSDATA_CREDIT cr;
    amSysData_InitCredit(&cr);
    cr.m_Config.Players = 2;
    cr.m_Config.Operation = hfree_play ? AM_CREDIT_OPERATION_FREEPLAY : AM_CREDIT_OPERATION_COIN;
    cr.m_Config.Cost[3] = static_cast<Uint8>(hcost2p);
    // No credit left from an earlier case.
    AM_CREDIT_DATA data{};
    // Each player starts with hcredit credits and the configured credit rate as base.
    for (AM_CREDIT_PLAYER& p : data.Player) {
        p.Base = cr.m_Config.CreditRate;
        p.Credit = static_cast<Uint8>(hcredit);
    }
    amCreditInit(&cr.m_Config, &data, nullptr);
    // Coins of the rig's one I/O board count, as start-up has them.
    amCreditSetDistribution(0x20, 0);
}

namespace {

MenuRig* l_rig = nullptr;

// The frame's clock lives as long as the graphics frame, which stays for the
// rest of the test program with its debug font, the off-screen buffers and the
// glare's shaders: Mesa
// keeps a little memory of each shader program it compiled until the program
// ends, which a closed frame or a deleted program would show as ours.
testsupport::FakeClock& frameClock()
{
    // Allocated and never deleted, so no destructor runs at exit while the lasting graphics frame
    // may still hold it.
    static testsupport::FakeClock* s_clock = new testsupport::FakeClock();
    return *s_clock;
}

// The error display's place at the end of each frame's drawing: the rig's
// hook. It checks for no errors, so none stops the menus.
class FrameHook : public clErrorDisp {
public:
    static void install()
    {
        FrameHook* h = new FrameHook();
        // The error display's destroy() in the rig's destructor frees it again.
        sm_instance = h;
    }
    void update_() override {}
    void draw_() override
    {
        // With no rig alive the hook draws nothing and does nothing.
        if (l_rig != nullptr) {
            l_rig->endOfFrame_();
        }
    }
};

// The operator's credit rules with a start for two players at hcost_2p
// credits, stored where the cabinet reads them as it starts.
bool storeCredit(int hcost_2p)
{
    amLibInit(nullptr);
    bool ok = amEepromInit() == 0;
    if (ok) {
        amBackupInit();
        AM_SYSDATA_CREDIT cr;
        amSysData_InitCredit(&cr);
        cr.m_Config.Cost[1] = static_cast<Uint8>(hcost_2p);
        // True only when the EEPROM opens and the duplicated record is written; amLibExit runs
        // either way.
        ok = amBackupRecordWriteDup(&cr, amSysDataRecord_Credit) == 0;
        amBackupExit();
        amEepromExit();
    }
    amLibExit();
    return ok;
}

}  // namespace

// A failing step stores a message in m_error and returns, which leaves the later steps undone.
MenuRig::MenuRig(int htotal_machine, int hcost_2p, bool hreal_time)
{
    l_rig = this;
    SetRootPath(m_dir.path());
    if (!testsupport::copyDemoTree(m_dir.path(), &m_error)) {
        return;
    }
    m_in = std::make_unique<testsupport::WorkingFolder>(m_dir.path());
    amLibSetClock(m_clock);
    bbStandinReset();
    if (hcost_2p != 1) {
        m_stored_credit = true;
        if (!storeCredit(hcost_2p)) {
            m_error = "the credit rules could not be stored";
            return;
        }
    }
    m_bus = std::make_unique<JvsBus>(1);
    m_bus->setPadFeed(true);
    bbStandinSetJvsBus(m_bus.get());
    m_sound = std::make_unique<testsupport::AudioCallLog>();

    clSqAppConf::create();
    const clSqAppConf& conf = clSqAppConf::getInstance();
    if (!testsupport::keepDisplayServer()) {
        m_error = "no X display";
        return;
    }
    // The graphics frame is made only by the first rig and kept for later ones; its start-up
    // messages on stderr are captured and dropped. Without hreal_time it runs on the shared fake
    // frame clock.
    if (!clGraphics::isLive()) {
        testing::internal::CaptureStderr();
        const bool made = hreal_time ? clGraphics::create(clGraphicParam(1280, 768, 60, true))
                                     : clGraphics::create(clGraphicParam(1280, 768, 60, true), frameClock());
        testing::internal::GetCapturedStderr();
        if (!made) {
            m_error = "no graphics frame";
            return;
        }
        clDebugFont::create(conf.m_font_xsize, conf.m_font_ysize);
    }
    // Made once as well, sized from the application configuration.
    if (!clFrameBufferObjectManager::isLive()) {
        fboParamListSetSize(conf.m_main_screen_xsize, conf.m_main_screen_ysize, conf.m_screen_xsize,
                            conf.m_screen_ysize);
        clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL);
    }
    SpriteLanguageUnlatch();
    mmCreateTextureControler();
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    smpPadInit();
    clSoundManager::create(clSoundManager::HEAP_SIZE);
    clSystemSound::create();
    clRaceSoundLoader::create();
    if (!clJVS::create(false, m_clock)) {
        m_error = "the I/O board did not start";
        return;
    }
    clInputDevice::create(false);
    clInputDoubleCore::create();
    if (!RecordsCreate(m_clock)) {
        m_error = "no records";
        return;
    }
    clBackup::getInstance().getHardSetting().m_total_machine = htotal_machine;
    clGameIo::create();
    clApplication::create();
    clApplication::getInstance().setMemoryCollect(false);
    clCoin::create();
    FrameHook::install();
    // A missing second connection is recorded as an error, but the constructor still sizes the
    // first frame.
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) {
        m_error = "no second X connection for the keys";
    }
    // Sets the scissor for the first frame.
    sizeNextFrame_();
}

void MenuRig::startUpModels()
{
    clDrawObjectCache::create(8);
    clDrawObjectCache::load("data-kelmor/menu/map/selectmap2.lno", clDrawObjectCache::LOAD_KEY_DEFAULT,
                            clDrawObjectCache::kLOAD_COMMON);
    clHDR::initClass();
}

void MenuRig::freeStartUpModels()
{
    // Frees in the reverse order of startUpModels().
    clHDR::freeClass();
    clDrawObjectCache::destroy();
}

MenuRig::~MenuRig()
{
    // The frame outlives the rig: it is left drawing whole, as it was made.
    if (clGraphics::isLive()) {
        // The lasting frame is left unscissored, so the next rig or test starts whole.
        glDisable(GL_SCISSOR_TEST);
    }
    freeStartUpModels();
    clErrorDisp::destroy();
    clCoin::destroy();
    clApplication::destroy();
    clGameIo::destroy();
    RecordsDestroy();
    clInputDoubleCore::destroy();
    clInputDevice::destroy();
    clJVS::destroy();
    clRaceSoundLoader::destroy();
    clSystemSound::destroy();
    clSoundManager::destroy();
    clImageResourceManager::destroy();
    mmDestoryTextureControler();
    SpriteLanguageUnlatch();
    clSqAppConf::destroy();
    bbStandinSetJvsBus(nullptr);
    bbStandinReset();
    if (m_stored_credit) {
        eepromStandinReset();
    }
    // Puts back the system clock in place of the rig's.
    amLibSetClock(clClock::system());
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
    m_sound.reset();
    m_in.reset();
    SetRootPath("");
    // Cleared last, so a frame hook running later does nothing.
    l_rig = nullptr;
}

// The demangled type name of the current graphics callback, cut at its first "::": a callback of
// type nsSel::clSelect gives "nsSel". When demangling fails it uses the raw name; with no callback
// it returns "".
std::string currentScreen()
{
    clGraphics::clCallback* cb = clGraphics::getInstance().getCallback();
    if (cb == nullptr) {
        return "";
    }
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*cb).name(), nullptr, nullptr, &status);
    std::string s = status == 0 ? name : typeid(*cb).name();
    std::free(name);
    return s.substr(0, s.find("::"));
}

JvsBoard& MenuRig::board() { return m_bus->board(0); }

// A press at frame hfrom and a release hframes frames later; from 10 for 3 frames presses at 10
// and releases at 13.
void MenuRig::key(int hfrom, KeySym hkey, int hframes)
{
    m_keys.emplace(hfrom, std::make_pair(hkey, true));
    m_keys.emplace(hfrom + hframes, std::make_pair(hkey, false));
}

// Only the low three bytes are compared, which fits pixel()'s 0xRRGGBB. 0x102030 against 0x122E30
// with tolerance 2 differs by 2, 2 and 0, so it is near.
bool MenuRig::near(uint32_t hgot, uint32_t hwant, int htolerance)
{
    for (int shift : {16, 8, 0}) {
        if (std::abs(int((hgot >> shift) & 0xFF) - int((hwant >> shift) & 0xFF)) > htolerance) {
            return false;
        }
    }
    return true;
}

void MenuRig::drawWhole(std::function<bool(int hframe)> hwhich)
{
    // hwhich is asked, for each coming frame number, whether that frame is drawn whole.
    m_whole = std::move(hwhich);
    sizeNextFrame_();
}

void MenuRig::forgetFrames()
{
    m_whole = nullptr;
    m_shots.clear();
    sizeNextFrame_();
}

void MenuRig::checkCards(bool hon)
{
    // A new recorder drops the cards recorded so far; the count restarts only when checks are
    // turned on.
    m_cards.reset();
    if (hon) {
        m_cards = std::make_unique<testsupport::DrawnCards>();
        m_cards_checked = 0;
    }
}

void MenuRig::shootAt(int hframe, testsupport::Picture* hout)
{
    // The picture is written at the end of frame hframe.
    m_shots.emplace(hframe, hout);
    sizeNextFrame_();
}

void MenuRig::sizeNextFrame_()
{
    if (!clGraphics::isLive()) {
        return;
    }
    // The game never scissors, so the state holds for the whole frame, the
    // clear and the off-screen buffers included.
    glScissor(0, 0, 1, 1);
    // m_frame + 1 is the frame about to be drawn.
    if (m_shots.count(m_frame + 1) != 0 || (m_whole && m_whole(m_frame + 1))) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
    }
}

void MenuRig::expectWhole_(const char* hwhat)
{
    if (!glIsEnabled(GL_SCISSOR_TEST)) {
        return;
    }
    const int frame = l_rig != nullptr ? l_rig->m_frame : -1;
    // Reports at most once per frame, through m_fault_frame.
    if (l_rig == nullptr || l_rig->m_fault_frame != frame) {
        ADD_FAILURE() << hwhat << " of frame " << frame
                      << ", which was drawn into one pixel: the test must ask for it whole (drawWhole)";
        if (l_rig != nullptr) {
            l_rig->m_fault_frame = frame;
        }
    }
}

testsupport::Picture MenuRig::shot() const
{
    expectWhole_("a picture");
    return testsupport::readBackBuffer(1280, 768);
}

uint32_t MenuRig::pixel(int hx, int hy)
{
    expectWhole_("a pixel");
    // GL counts rows from the bottom, so y is flipped for 768 rows; the shift drops alpha and
    // leaves 0xRRGGBB.
    const uint32_t p = testsupport::GlWindow::readPixel(hx, 767 - hy);
    return p >> 8;
}

void MenuRig::sendKeys_()
{
    if (m_display == nullptr || smpGlxSys.CurrentWindow == nullptr) {
        return;
    }
    const Window w = smpGlxSys.CurrentWindow->Win;
    auto range = m_keys.equal_range(m_frame);
    for (auto it = range.first; it != range.second; ++it) {
        XKeyEvent e{};
        e.type = it->second.second ? KeyPress : KeyRelease;
        e.display = m_display;
        e.window = w;
        e.root = DefaultRootWindow(m_display);
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(m_display, it->second.first);
        // Sent through the rig's own connection to the game's window, as though typed.
        XSendEvent(m_display, w, True, it->second.second ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&e));
    }
    // Delivered before the frame loop reads its window's events.
    XSync(m_display, False);
}

void MenuRig::endOfFrame_()
{
    // Counted first, so the shots, card checks and onFrame below all see the number of the frame
    // just drawn.
    ++m_frame;
    auto shots = m_shots.equal_range(m_frame);
    for (auto it = shots.first; it != shots.second; ++it) {
        *it->second = shot();
    }
    // Each requested shot is taken only once.
    m_shots.erase(shots.first, shots.second);
    if (m_cards) {
        // Checks the cards the batchers drew this frame, with each failure named by screen and
        // frame.
        m_cards_checked += testsupport::expectCardsReadRight(
            m_cards->take(), false, currentScreen() + " frame " + std::to_string(m_frame), true);
    }
    if (onFrame) {
        onFrame(m_frame);
    }
    // Keys go out after onFrame, so a callback may still schedule keys for this frame.
    sendKeys_();
    // The service thread's poll of the I/O board, once a frame.
    clJVS::signalFunction_(&clJVS::getInstance());
    // Decides whether the next frame is drawn whole.
    sizeNextFrame_();
}

}  // namespace menurig
