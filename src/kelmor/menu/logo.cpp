/*
 * Runs the three attract-loop logos one after another, each as its own clLogo screen. The pimpl
 * picks the logo images by region, shows the board serial ids over the first logo and counts down
 * a time per logo. After that time the first and third logos wait for linked cabinets through two
 * sync steps, while the second just fades out and ends. SeqLogo sets the coin, LED and input state
 * for each screen and stops at the first one that ends with an id other than SEQ_ID_EXIT.
 */
#include "kelmor/menu/logo.h"

#include <cstring>

#include "kelmor/device/coin.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/device/head_led.h"
#include "kelmor/menu/menu_seq.h"
#include "kernel/app_system.h"
#include "kernel/debug_font.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "netbox/network.h"
#include "platform/am_osinfo.h"
#include "service/menu_input.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

using namespace nsMenuSeq;

namespace {

const emSeqId l_seqs[3] = {SEQ_ID_LOGO_ORVA, SEQ_ID_LOGO_CRI, SEQ_ID_LOGO_VX};
// The flow log's name of each of the three screens: "logo: starts" once a
// cycle, where the logo sequence begins.
const char* const l_names[3] = {"logo", "logo 2", "logo 3"};
// Seconds per logo, indexed by m_number; run multiplies by 30 to get frames.
const int time_table[4] = {5, 4, 4, 6};
const int logo_table_JP[4] = {4, 2160, 707, 2620};
// Differs from the JP table only in its first image.
const int logo_table_US[4] = {399, 2160, 707, 2620};
// Characters shown of each serial id; the font grid holds 64 cells, starting at character 32.
const int SERIAL_LEN = 17;
const int FONT_FIRST = 32;
const int FONT_CELLS = 64;

void fade(float hfrom, float hto, float hseconds, bool hblack)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(hfrom, hto, hseconds, hblack);
    }
}

// Without the app system the JP table is used.
bool regionJP() { return !clAppSystem::isLive() || clAppSystem::getInstance().getRegionCode() == REGION_CODE_JP; }

}  // namespace

class clLogo::clPimpl : public clGraphics::clCallback {
public:
    clPimpl()
    {
        if (clGraphics::isLive()) {
            clGraphics::getInstance().setCallback(this);
        }
        const int* table = regionJP() ? logo_table_JP : logo_table_US;
        for (int k = 0; k < 4; ++k) {
            m_logo[k] = std::make_unique<clSpriteEntry>(table[k], true);
            m_logo[k]->setPosition(0.0f, 0.0f, 0.0f);
            m_logo[k]->setScale(1.0f, 1.0f);
        }
    }
    ~clPimpl() override
    {
        if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
            clGraphics::getInstance().setCallback(nullptr);
        }
        // A logo cut short never leaves the picture faded.
        if (pendingSeq() != SEQ_ID_EXIT) {
            fade(1, 1, 0, true);
        }
    }
    void draw() override;
    void run(clFiber& hfiber);

    int m_wait = 180;
    // Stays SEQ_ID_FLOW_TOP until set is called, and draw shows nothing while it does.
    int m_type = SEQ_ID_FLOW_TOP;
    int m_number = 0;
    // 0 before the first sync, 1 between the two, 2 once both are done or timed out.
    int m_sync_id = 0;
    std::unique_ptr<clSpriteEntry> m_logo[4];

private:
    // False once the screen has ended.
    bool syncPass_(emGNFlowStatus hfirst, emGNFlowStatus hsecond);
    void font_(clSpriteManager& hmng);
};

bool clLogo::clPimpl::syncPass_(emGNFlowStatus hfirst, emGNFlowStatus hsecond)
{
    clNetwork* net = clNetwork::isLive() ? &clNetwork::getInstance() : nullptr;
    --m_wait;
    // While the time runs, a GNF_NO status goes to the server on each frame if the server id is 0
    // to 3.
    if (m_wait >= 0) {
        if (net != nullptr && net->getGameNet() != nullptr) {
            const int server = net->getGameNetServerId();
            if (server >= 0 && server <= 3) {
                clNBGPGNFlowStatus p;
                p.set(GNF_NO, false);
                net->getGameNet()->sendServer(p);
            }
        }
        return true;
    }
    clApplication::getInstance().setOnAdvSyncFlag(true);
    // With no network, at most one free member, or both steps finished, the screen ends.
    if (net == nullptr || net->getFreeMember() <= 1 || m_sync_id >= 2) {
        return false;
    }
    if (m_sync_id == 0) {
        // The first success resets m_wait to 0, so the second step gets its own 90-frame limit;
        // without success the first step gives up 300 frames after the time ran out.
        if (net->sync(hfirst, false)) {
            m_wait = 0;
            m_sync_id = 1;
        }
        if (m_wait < -300) {
            m_sync_id = 2;
        }
    } else {
        if (net->sync(hsecond, false)) {
            m_sync_id = 2;
        }
        if (m_wait < -90) {
            m_sync_id = 2;
        }
    }
    // Still true on the frame m_sync_id becomes 2; the next call returns false.
    return true;
}

void clLogo::clPimpl::run(clFiber& hfiber)
{
    m_number = m_type == SEQ_ID_LOGO_CRI ? 1 : m_type == SEQ_ID_LOGO_VX ? 2 : 0;
    // Only the second logo fades in with the black flag set.
    fade(0, 1, 0.5f, m_number == 1);
    m_wait = time_table[m_number] * 30;
    m_sync_id = 0;
    for (;;) {
        bool go_on = true;
        if (m_number == 1) {
            clApplication::getInstance().setOnAdvSyncFlag(false);
            // The check comes before the decrement: 4 seconds give 120 frames, the fade-out starts
            // at 30 and the screen ends once m_wait drops below 0.
            if (m_wait == 30) {
                fade(1, 0, 0.5f, true);
            }
            go_on = --m_wait >= 0;
        } else if (m_number == 0) {
            go_on = syncPass_(GNF_ORVALOGO, GNF_ORVALOGO_WAIT);
        } else {
            go_on = syncPass_(GNF_VX_LOGO, GNF_VX_LOGO_WAIT);
        }
        if (!go_on) {
            break;
        }
        hfiber.yield();
    }
    requestSeq(SEQ_ID_EXIT);
}

void clLogo::clPimpl::font_(clSpriteManager& hmng)
{
    static const char str_id[] = "BASE BD ID";
    static const char main_str_id[] = "MAIN BD ID";
    char base[SERIAL_LEN + 1];
    // Filled with spaces so that a failed read shows a blank id; the last byte is never drawn.
    std::memset(base, ' ', sizeof base);
    char main_id[SERIAL_LEN + 1];
    std::memset(main_id, ' ', sizeof main_id);
    // The platform writes at most the 17 characters of a serial id.
    char read[64] = {};
    // Copies only when the call returns 0.
    if (amOsinfoGetBaseBoardSerialId(read) == 0) {
        std::memcpy(base, read, SERIAL_LEN);
    }
    if (clJVS::isLive()) {
        std::memcpy(main_id, clJVS::getWakeupTimeContext().m_Static.m_strSerialId, SERIAL_LEN);
    }
    auto put = [&](char hc, float hx, float hy) {
        const int c = static_cast<unsigned char>(hc);
        // Characters the font lacks (the end of a short id) show as spaces.
        const int cell = c >= FONT_FIRST && c < FONT_FIRST + FONT_CELLS ? c - FONT_FIRST : 0;
        // Cells of 16 by 32 pixels, in a grid 16 across and 4 down.
        clSpriteRectIndexEntry e(nsSpriteId::IMAGE_ID_FONT_BOARD_ID, 16, 4, 0.0f, 0.0f, 16.0f, 32.0f, true);
        e.setIndex(static_cast<unsigned>(cell));
        e.setPosition(hx, hy, 0.0f);
        hmng.entry(e);
    };
    // Ids start at x 600 and labels at x 400, 16 pixels per character; the base id row sits at y
    // 600 and the main id row at y 580.
    for (int i = 0; i < SERIAL_LEN; ++i) {
        put(base[i], 600.0f + 16.0f * float(i), 600.0f);
        put(main_id[i], 600.0f + 16.0f * float(i), 580.0f);
    }
    // Both labels have the same length, so one loop draws them.
    const int label = static_cast<int>(std::strlen(str_id));
    for (int i = 0; i < label; ++i) {
        put(str_id[i], 400.0f + 16.0f * float(i), 600.0f);
        put(main_str_id[i], 400.0f + 16.0f * float(i), 580.0f);
    }
}

void clLogo::clPimpl::draw()
{
    if (m_type == SEQ_ID_FLOW_TOP || !clGraphics::isLive()) {
        return;
    }
    clSpriteManager* mng = clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0);
    if (m_logo[m_number]) {
        mng->entry(*m_logo[m_number]);
    }
    // The board ids show on the first logo only.
    if (m_number == 0) {
        font_(*mng);
    }
    DebugString(3, 3, "LOGO");
}

clLogo::clLogo() : m_pimpl(std::make_unique<clPimpl>()) {}

clLogo::~clLogo() = default;

void clLogo::set(emSeqId htype) { m_pimpl->m_type = htype; }

void* clLogo::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqLogo()
{
    if (clDrawObjectCache::isLive()) {
        // Drops every cached draw object before the attract loop.
        clDrawObjectCache::releaseAll();
    }
    emSeqId id = SEQ_ID_EXIT;
    for (int j = 0; j < 3; ++j) {
        // The lambda sets up each screen: it resets the sync flag, enables input, sets the coin
        // flags and LEDs, and gives the screen its logo id.
        id = runScreen<clLogo>(l_names[j], [&](clLogo& hlogo) {
            clApplication::getInstance().setOnAdvSyncFlag(false);
            if (clMenuInput* in = menuInput(0)) {
                in->setEnable(true);
            }
            if (boardFound()) {
                clJVS::clearGOut(0x80);
            }
            if (clCoin::isLive()) {
                clCoin& c = clCoin::getInstance();
                c.setLogoFlag(true);
                c.setStartLed(true);
                clCoin::setDispAdFlag(false);
                c.setDispFlag(true, true);
                clCoin::setAdSize(false);
            }
            clHeadLed::init(LED_LOGO, 0);
            hlogo.set(l_seqs[j]);
        });
        // An id other than SEQ_ID_EXIT was asked for, so the remaining logos are skipped.
        if (id != SEQ_ID_EXIT) {
            break;
        }
    }
    // Leaves the fader open however the logos ended.
    fade(1, 1, 0, true);
    return id;
}
