/*
 * Runs the name-entry screen. clNameEntry forwards to stPimpl, which owns one clNameEntryManager
 * (a dial plus a letter frame) for a single player and two otherwise. run() is called once per
 * frame. It counts m_wait down from ENTRY_WAIT, opens the screen at fixed values of that count,
 * and feeds each member's wheel volume and buttons into nowDialAnime and frameAnime. It calls
 * decide when a member confirms, holds START or runs out of time. decide cleans the name against
 * NAME_TBL and pads it to four characters. When every member is done, a closing animation plays
 * and run() starts returning true. The destructor gives the menu inputs back, waits for the wheel
 * force to go off and releases the sound effects and the voice.
 */
#include "kelmor/menu/seq_name_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kelmor/menu/TimeDist.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/menu/menu_util.h"
#include "kelmor/menu/seq_name_entry_part.h"
#include "kelmor/race/race_service.h"
#include "kernel/debug_font.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/se_manager.h"
#include "kernel/sound_manager.h"
#include "kernel/sq_app_conf.h"
#include "kernel/stream_manager.h"
#include "service/menu_input.h"
#include "sprite/sprite_manager.h"

using namespace nsNameEntry;

// Compared by value with the cleaned name in decide, and copied into the member's name when the
// name is refused.
const char* const clNameEntry::DEFAULT_NAME = "ORVA";

namespace {

const char* const VOICE = "data-global/sound/voice/klrv_121.adx";
// Cue numbers in SE_DIAL..SE_DECIDE order; m_se_id keeps the instance created from each cue at the
// same index.
const int SE_CUE[4] = {9, 10, 16, 3};
enum { SE_DIAL = 0, SE_DELETE = 1, SE_ENTER = 2, SE_DECIDE = 3 };
// Indexed by a decimal digit: setNumber uses the tens digit of the rank for image 1777 and the
// ones digit for 2594, so rank 37 uses entry 3 and entry 7.
const int RANK_B_TBL[10] = {1778, 1779, 2594, 1777, 1774, 1775, 1772, 1773, 1782, 1783};
// Each of these images is given the replacement 1 in the second member's frame, and only when
// there are two members.
const int MEMBER1_HIDDEN[13] = {2303, 1708, 2287, 71, 2641, 1853, 2594, 1779, 1778, 1508, 1507, 1506, 1513};
// Animation id of every letter slot; an stSlotAnime picks the range of frames within it.
const int ANIME_SLOT = 40;
// Frames counted down by run: updates begin at 1440, the dial font shows at 1425, the countdown
// starts at 1420, input opens at 1380, and at 0 every member still entering is decided.
const int ENTRY_WAIT = 1470;
// The seconds the countdown shows from its start 1420 frames before the time-out.
const int COUNTDOWN_FRAMES = 1420;
// The wheels' force must go off at the end; a wheel that never answers
// costs no more than this.
const int64_t FFB_OFF_LIMIT_US = 3 * 1000000;

// Read as spaces by the second forbidden-name test.
const char PUT_ERROR_TBL[] = "0123456789@.,&!?*+- _";

// Names nobody may leave on a board: a word in its spellings, with and
// without spaces around it.
const char* const NAME_TBL[170] = {
    "DUMB", "JERK", "FOOL", "DORK", "SLOB", "TWIT", "BOZO", "DOLT", "DOPE", "LAME", "SUCK", "PUNK", "CRUD", "POOP",
    "BUTT", "TURD", "PEST", "GEEK", "BARF", "PUKE", "DWEB", "HICK", "BRAT", "WIMP", "SNOT", "MUCK", "SLAG", "DUFF",
    "NUMB", "GOON", "LOON", "JOKE", "SCUM", "TOAD", "SWIN", "BOOB", "BOSH", "GUNK", "FART", "NERD", " ASS", "ASS ",
    " POO", "POO ", " DUD", "DUD ", " OAF", "OAF ", " GIT", "GIT ", " SOD", "SOD ", " PIG", "PIG ", " RAT", "RAT ",
    " BUM", "BUM ", " NAG", "NAG ", " DIM", "DIM ", " GAG", "GAG ", "  BO", " BO ", "BO  ", "  PU", " PU ", "PU  ",
    "  KO", " KO ", "KO  ", "  WC", " WC ", "WC  ", "DUM8", "J3RK", "F0OL", "D0RK", "5LOB", "TW1T", "8OZO", "D0LT",
    "D0PE", "L4ME", "5UCK", "P0OP", "8UTT", "P3ST", "G3EK", "8ARF", "PUK3", "DW3B", "H1CK", "8RAT", "W1MP", "5NOT",
    "5LAG", "NUM8", "G0ON", "L0ON", "J0KE", "5CUM", "T0AD", "5WIN", "8OOB", "8OSH", "F4RT", "N3RD", "B.O.", "P.U.",
    "K.O.", "W.C.", "F00L", "5L08", "80Z0", "D0P3", "L4M3", "P00P", "P35T", "G33K", "84RF", "DW38", "8R4T", "5N0T",
    "5L4G", "G00N", "L00N", "J0K3", "T04D", "5W1N", "8008", "805H", "A55 ", "DUMB", " ASS", "ASS", "POO", "DUD",
    "OAF", "GIT", "SOD", "PIG", "RAT", "BUM", "NAG", "DIM", "GAG", " BO", "BO ", " PU", "PU ", " KO", "KO ", " WC",
    "WC ", "4SS", "P0O", "0AF", "G1T", "5OD", "P1G", "R4T", "8UM", "N4G", "BO", "PU", "KO", "WC",
};

// First frame and frame count of one slot animation, played once by slot() and left on its last
// frame.
struct stSlotAnime {
    int start, size;
};
const stSlotAnime SLOT_CLEARED = {0, 1};
const stSlotAnime SLOT_CURSOR = {180, 21};
const stSlotAnime SLOT_ENTERED = {271, 30};
const stSlotAnime SLOT_CLOSE = {360, 10};
const stSlotAnime SLOT_DECIDE = {401, 30};

// Without the race service these give one member, who is player 0.
clGameRule* gameRule() { return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr; }
int playMember() { return gameRule() != nullptr ? gameRule()->getPlayMember() : 1; }
int currentPlayer() { return gameRule() != nullptr ? gameRule()->getCurrentPlayer() : 0; }

clSEManager* seManager() { return clSoundManager::isLive() ? &clSoundManager::getInstance().getSEManager() : nullptr; }
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

// Dial positions are offset by 4 into FONT_TBL and wrap modulo FONT_TBL_SIZE: position 0 shows
// FONT_TBL[4], and position FONT_TBL_SIZE - 4 shows 'A'.
char glyphOf(int hpos) { return FONT_TBL[(hpos + 4) % FONT_TBL_SIZE]; }

// Whole-string equality, so a name matches only an entry of the same length with the same spaces.
bool checkKinsoku(const std::string& hname)
{
    for (const char* n : NAME_TBL) {
        if (hname == n) {
            return true;
        }
    }
    return false;
}

// The countdown length in seconds, rounded up: at the default of 1/60 s per frame, 1420 frames
// give 23.67 s, which becomes 24.
int countdownSeconds()
{
    const float per = clSqAppConf::isLive() ? clSqAppConf::getInstance().m_frame_per : 1.0f / 60.0f;
    return int(std::ceil(float(COUNTDOWN_FRAMES) * per));
}

}  // namespace

struct clNameEntry::stPimpl {
    explicit stPimpl(clClock& hclock);
    virtual ~stPimpl();

    // Bounded by the number of managers built, so a member count above that never indexes past
    // them.
    int members() const { return std::min(playMember(), int(m_name_entry_manager.size())); }
    clNameEntryDial& dial(int hi) { return *m_name_entry_manager[size_t(hi)]->getDialInstance(); }
    clNameEntryFrame& frame(int hi) { return *m_name_entry_manager[size_t(hi)]->getFrameInstance(); }
    std::string& name(int hi) { return m_name_entry_manager[size_t(hi)]->m_str; }
    // A member without a menu input reads as no buttons and no wheel movement.
    int buttons(int hi) const
    {
        const clMenuInput* in = nsMenuSeq::menuInput(unsigned(hi));
        return in != nullptr ? int(in->getButton()) : 0;
    }
    int cursorVol(int hi) const
    {
        const clMenuInput* in = nsMenuSeq::menuInput(unsigned(hi));
        return in != nullptr ? in->getCursolVol() : 0;
    }
    void playSE(int hse);
    void setNumber(int hn);
    // Restarts slot hslot's animation at ha.start for ha.size frames.
    void slot(int hi, int hslot, const stSlotAnime& ha)
    {
        frame(hi).setAnimeFramePart(hslot, ANIME_SLOT, ANM_FEND, ha.start, ha.size, INTERVAL);
    }
    void nowDialAnime(int hi);
    void frameAnime(int hi);
    void rankingEnd(int hi);
    void decide(int hi);
    void destroy(int hi);
    void fontDrawFrame(int hi);
    void queueGlyph(clSpriteRectIndexEntry& hg);
    bool run();
    void draw();

    // Latched true once the closing wait ends; run then returns true at once and draw draws
    // nothing.
    bool m_entry_end = false;
    // Set at 1380 and cleared by destroy; it gates the letter slots, their glyphs and the
    // countdown digits.
    bool m_font_back = false;
    bool m_font_dial = false;
    // Keeps falling below zero after the time-out, until the screen ends.
    int m_wait = ENTRY_WAIT;
    // Frames after every member has finished: the closing animation starts at 30 and the screen
    // ends at 0, so 90 frames pass before the close.
    int m_away_wait = 120;
    // Consecutive calls with START held that rankingEnd needs before it decides; releasing START
    // resets the count.
    int m_end_wait = 60;
    int m_se_id[4] = {-1, -1, -1, -1};
    clCountDownTimer m_time;
    bool m_away_flag[2] = {false, false};
    // True until 1380; while it is set a member's input is ignored and the dial is updated only
    // once a frame.
    bool m_start_flag[2] = {true, true};
    clSpriteAnime m_accel;
    clSpriteAnime m_title;
    // The dial position each slot was confirmed at, so that CANCEL can put the dial back where
    // that letter was.
    int m_dial_pos[2][4];
    std::unique_ptr<clTimeDist> m_timer;
    // Swapped into the title animation as image 1710; its position places the countdown digits
    // each frame.
    std::unique_ptr<clSpriteAnimeDummyBox> m_dummy_timer;
    std::vector<std::unique_ptr<clNameEntryManager>> m_name_entry_manager;
    int m_voice_id = -1;
};

// One player gets force and the main input only on the current player's side; two players get both
// sides. Any other count leaves force and inputs as they were.
clNameEntry::stPimpl::stPimpl(clClock& hclock) : m_time(countdownSeconds(), -1)
{
    clMenuFFB* ffb = clMenuFFB::create(hclock);
    const int count = playMember();
    clMenuInput* in0 = nsMenuSeq::menuInput(0);
    if (count == 1) {
        const bool left = currentPlayer() == 0;
        ffb->onPower(left, !left);
        if (in0 != nullptr) {
            in0->setMainDevice(left ? clMenuInput::MAIN_DEVICE_LEFT : clMenuInput::MAIN_DEVICE_RIGHT);
            in0->setEnable(true);
        }
    } else if (count == 2) {
        ffb->onPower(true, true);
        clMenuInput* in1 = nsMenuSeq::menuInput(1);
        if (in0 != nullptr && in1 != nullptr) {
            in0->setMainDevice(clMenuInput::MAIN_DEVICE_LEFT);
            in1->setMainDevice(clMenuInput::MAIN_DEVICE_RIGHT);
            in0->setEnable(true);
            in1->setEnable(true);
        }
    }
    m_title.setAnime(201, ANM_FEND, 0, 121, INTERVAL);
    m_dummy_timer = std::make_unique<clSpriteAnimeDummyBox>();
    m_title.setImageReplace(1710, m_dummy_timer.get());
    m_timer = std::make_unique<clTimeDist>(9, m_time.time(), 1000.0f, 100.0f);
    m_accel.setAnime(70, ANM_FEND, 0, 20, INTERVAL);
    m_accel.setPosition(0.0f, -10.0f);
    if (count == 1) {
        m_name_entry_manager.push_back(std::make_unique<clNameEntryManager>(227, 199, 20));
    } else {
        m_name_entry_manager.push_back(std::make_unique<clNameEntryManager>(157, 199, 20));
        m_name_entry_manager.push_back(std::make_unique<clNameEntryManager>(157, 187, 183));
    }
    for (auto& row : m_dial_pos) {
        std::fill(std::begin(row), std::end(row), DIAL_POS_START);
    }
    // Sound effects are made only when sound is live; the others stay -1, and playSE skips them.
    if (clSEManager* se = seManager()) {
        for (int i = 0; i < 4; ++i) {
            m_se_id[i] = se->create(SE_CUE[i], 2, true, false);
        }
    }
}

clNameEntry::stPimpl::~stPimpl()
{
    // The title's image replacement is removed before the dummy box it points at is freed.
    m_name_entry_manager.clear();
    m_title.setImageReplace(1710, 0);
    m_dummy_timer.reset();
    clMenuInput* in0 = nsMenuSeq::menuInput(0);
    // For two members both inputs are switched off; input 0 is then always re-enabled on the
    // current player's side.
    if (playMember() == 2) {
        clMenuInput* in1 = nsMenuSeq::menuInput(1);
        if (in0 != nullptr && in1 != nullptr) {
            in0->setMainDevice(clMenuInput::MAIN_DEVICE_LEFT);
            in1->setMainDevice(clMenuInput::MAIN_DEVICE_RIGHT);
            in0->setEnable(false);
            in1->setEnable(false);
        }
    }
    if (in0 != nullptr) {
        in0->setMainDevice(currentPlayer() == 0 ? clMenuInput::MAIN_DEVICE_LEFT : clMenuInput::MAIN_DEVICE_RIGHT);
        in0->setEnable(true);
    }
    if (clMenuFFB::isLive()) {
        clMenuFFB::getInstance().waitOffPower(FFB_OFF_LIMIT_US);
        clMenuFFB::destroy();
    }
    if (clSEManager* se = seManager()) {
        for (int id : m_se_id) {
            if (id >= 0) {
                se->destroy(id, false);
            }
        }
    }
    // Released, not only stopped: the voice would hold its stream object.
    if (m_voice_id >= 0) {
        if (clStreamManager* st = streams()) {
            st->stop(m_voice_id);
            st->destroy(m_voice_id);
        }
    }
}

void clNameEntry::stPimpl::playSE(int hse)
{
    clSEManager* se = seManager();
    if (se != nullptr && m_se_id[hse] >= 0) {
        // Stopped first, so a sound played again before it ends starts over.
        se->stop(m_se_id[hse], false);
        se->play(m_se_id[hse], false);
    }
}

void clNameEntry::stPimpl::setNumber(int hn)
{
    // Clamped to 0..99 so that both digit lookups stay inside RANK_B_TBL.
    const int n = std::clamp(hn, 0, 99);
    const int medal = n == 1 ? 1853 : n == 2 ? 2425 : n == 3 ? 1588 : 1180;
    if (m_name_entry_manager.size() == 2) {
        for (int image : MEMBER1_HIDDEN) {
            frame(1).setAnimeImageReplace(image, 1);
        }
    }
    for (size_t i = 0; i < m_name_entry_manager.size(); ++i) {
        clNameEntryFrame& f = frame(int(i));
        f.setAnimeImageReplace(1853, medal);
        f.setAnimeImageReplace(2287, 1);
        f.setAnimeImageReplace(71, 1);
        f.setAnimeImageReplace(2641, 1);
        f.setAnimeImageReplace(1777, RANK_B_TBL[n / 10]);
        f.setAnimeImageReplace(2594, RANK_B_TBL[n % 10]);
        f.setAnimeImageReplace(1778, 1);
    }
}

void clNameEntry::stPimpl::nowDialAnime(int hi)
{
    clNameEntryDial& d = dial(hi);
    const int v = cursorVol(hi);
    // With the wheel still, the lag is re-armed to 10 and the side count runs down from 9; the
    // arrow loop starts on the ninth still frame, then the count parks at -1 so it does not start
    // again.
    if (v == 0) {
        d.setlag(10);
        int side = d.getside();
        if (side >= 0) {
            --side;
        }
        if (side == 0) {
            d.setAnimeAllow(ANM_FLOOP, 120, 120, INTERVAL);
        }
        d.setside(side);
        return;
    }
    // After a step the lag, which is 9, holds the dial for 8 frames. After that the leave count
    // holds it for 6 more frames, or 2 when the volume is ±3, so the second step comes 15 or 11
    // frames after the first.
    const int lag2 = d.getlag() - 1;
    if (lag2 >= 1 && lag2 <= 8) {
        d.setlag(lag2);
        return;
    }
    // Once the lag has run out, only the leave count paces the dial: a step every 7 frames, or
    // every 3 at volume ±3. The first frame after the wheel was still steps at once, because its
    // lag of 9 skips both holds.
    const int leave2 = d.getleave() - 1;
    if (leave2 > 0 && lag2 <= 8) {
        d.setleave(leave2);
        return;
    }
    int p = d.getentryStr();
    int t = d.getselectTarget();
    if (v < 0) {
        // Turning down from position 0 wraps to the last position, and turning up from the last
        // wraps to 0.
        p = p - 1 < 0 ? FONT_TBL_SIZE - 1 : p - 1;
        d.setdialFlag(true);
        d.setAnimeDial(ANM_FEND, 302, 30, INTERVAL);
    } else {
        p = p + 1 > FONT_TBL_SIZE - 1 ? 0 : p + 1;
        d.setdialFlag(false);
        d.setAnimeDial(ANM_FEND, 242, 30, INTERVAL);
    }
    d.setleave(std::abs(v) == 3 ? 3 : 7);
    playSE(SE_DIAL);
    // Blocks frameAnime's buttons for the next 5 frames, so a press during a turn is not taken.
    d.setclick(5);
    if (t > 3) {
        // Turning the dial after the fourth letter takes that letter back.
        d.setentryFlag(false);
        frame(hi).setendFlag(0);
        t = 3;
        std::string& s = name(hi);
        if (s.size() > 3) {
            s.erase(3, 1);
        }
        slot(hi, 3, SLOT_CURSOR);
    }
    d.setselectTarget(t);
    d.setentryStr(p);
    d.setlag(lag2);
    // Starts the still-wheel countdown that brings the arrow loop back.
    d.setside(9);
}

void clNameEntry::stPimpl::frameAnime(int hi)
{
    clNameEntryDial& d = dial(hi);
    clNameEntryFrame& f = frame(hi);
    // Buttons are ignored while the click count from the last dial step runs down.
    if (d.getclick() >= 1) {
        d.setclick(d.getclick() - 1);
        return;
    }
    int t = d.getselectTarget();
    const int b = buttons(hi);
    if ((b & clMenuInput::CHOICE_A) != 0 && t < 4) {
        const int p = d.getentryStr();
        // Saves the dial position and appends the glyph it shows; the fourth letter moves the dial
        // to the end mark and shows the end marker.
        m_dial_pos[hi][t] = p;
        name(hi) += glyphOf(p);
        playSE(SE_ENTER);
        slot(hi, t, SLOT_ENTERED);
        ++t;
        if (t == 4) {
            d.setentryStr(DIAL_POS_END_MARK);
            d.setentryFlag(true);
            f.setendFlag(1);
        } else {
            slot(hi, t, SLOT_CURSOR);
        }
    } else if ((b & clMenuInput::CANCEL) != 0 && t > 0) {
        playSE(SE_DELETE);
        // At t 4 the last slot, index 3, is cleared. For example, after four letters CANCEL clears
        // slot 3, erases name[3] and puts the dial back where that letter was chosen.
        slot(hi, std::min(t, 3), SLOT_CLEARED);
        --t;
        std::string& s = name(hi);
        if (size_t(t) < s.size()) {
            s.erase(size_t(t), 1);
        }
        d.setentryFlag(false);
        f.setendFlag(0);
        slot(hi, t, SLOT_CURSOR);
        d.setentryStr(m_dial_pos[hi][t]);
    }
    d.setselectTarget(t);
    for (int k = 0; k < clNameEntryFrame::SLOTS; ++k) {
        // Member i uses the frame's boxes 4i..4i+3, so each slot follows its own box every frame.
        const clSpriteAnimeDummyBox& box = f.getdummyFrame(hi * 4 + k);
        f.setAnimeFramePartPosition(k, box.getPosX(), box.getPosY());
    }
}

void clNameEntry::stPimpl::rankingEnd(int hi)
{
    // Only input device 0 is read, whichever member is passed.
    const clInputInterface* dev = nsMenuSeq::inputDevice(0);
    if (dev != nullptr && dev->chkOnSW(SW_START)) {
        if (--m_end_wait <= 0) {
            decide(hi);
            m_away_flag[hi] = true;
        }
    } else {
        m_end_wait = 60;
    }
}

// Queues into the shared PRW_0 batcher, which draws it later; without graphics this does nothing.
void clNameEntry::stPimpl::queueGlyph(clSpriteRectIndexEntry& hg)
{
    if (clGraphics::isLive()) {
        if (clSpriteManager* sm = clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)) {
            sm->entry(hg);
        }
    }
}

void clNameEntry::stPimpl::decide(int hn)
{
    clNameEntryDial& d = dial(hn);
    clNameEntryFrame& f = frame(hn);
    for (int k = 0; k < clNameEntryFrame::SLOTS; ++k) {
        slot(hn, k, SLOT_DECIDE);
    }
    playSE(SE_DECIDE);
    const int t = d.getselectTarget();
    // Slots that were never filled get glyph index 0, which is the space character under the
    // code-minus-32 mapping.
    if (t <= 3) {
        d.setentryStr(DIAL_POS_SPACE);
        for (int k = t; k < clNameEntryFrame::SLOTS; ++k) {
            f.getuvFrame(k).setIndex(0);
            queueGlyph(f.getuvFrame(k));
        }
    }
    std::string c = name(hn);
    // An empty or all-space name, or one in NAME_TBL, becomes DEFAULT_NAME at once.
    if (c.empty() || c.find_first_not_of(' ') == std::string::npos || checkKinsoku(c)) {
        c = DEFAULT_NAME;
    }
    if (c != DEFAULT_NAME) {
        for (char& ch : c) {
            // Works on a copy: for example, "7BO9" becomes " BO ", which is in NAME_TBL, so the
            // name is refused. A name that passes keeps its original characters, because s is
            // replaced only when it is refused.
            if (std::strchr(PUT_ERROR_TBL, ch) != nullptr) {
                ch = ' ';
            }
        }
        if (checkKinsoku(c)) {
            c = DEFAULT_NAME;
        }
    }
    std::string& s = name(hn);
    if (c == DEFAULT_NAME) {
        s = DEFAULT_NAME;
    }
    // Draws only the characters the name has; resize then pads it with spaces, so "AB" is returned
    // as "AB  ".
    for (int l = 0; l < int(s.size()) && l < clNameEntryFrame::SLOTS; ++l) {
        clSpriteRectIndexEntry& g = f.getuvFrame(l);
        const unsigned char ch = static_cast<unsigned char>(s[size_t(l)]);
        g.setIndex(ch >= 32 ? ch - 32u : 0u);
        const clSpriteAnimeDummyBox& box = f.getdummyFrame(hn * 4 + l);
        g.setPosition(box.getPosX() - 32.0f, box.getPosY() - 36.5f, 0.0f);
        queueGlyph(g);
    }
    d.setselectTarget(4);
    s.resize(4, ' ');
}

void clNameEntry::stPimpl::destroy(int hi)
{
    // Plays the closing animations and hides the letters and the countdown; run calls this when 30
    // frames of m_away_wait are left, which is how long the close takes.
    m_title.setAnime(201, ANM_FEND, 320, 25, INTERVAL);
    frame(hi).setAnimeFrameParam(ANM_FEND, 241, 19, INTERVAL);
    dial(hi).setAnimeDial(ANM_FEND, 341, 19, INTERVAL);
    m_accel.setAnimeParam(ANM_FEND, 300, 30, INTERVAL);
    m_font_back = false;
    m_font_dial = false;
    for (int k = 0; k < clNameEntryFrame::SLOTS; ++k) {
        slot(hi, k, SLOT_CLOSE);
    }
}

bool clNameEntry::stPimpl::run()
{
    if (m_entry_end) {
        return true;
    }
    const int count = members();
    for (int i = 0; i < count; ++i) {
        if (m_away_flag[i]) {
            continue;
        }
        const int b = buttons(i);
        // CHOICE_S confirms only in a single-player game, and only once four letters are in and
        // the click delay has passed.
        const bool choice = (b & clMenuInput::CHOICE_A) != 0 || ((b & clMenuInput::CHOICE_S) != 0 && playMember() == 1);
        if (choice && dial(i).getentryStr() == DIAL_POS_END_MARK && dial(i).getclick() <= 0) {
            decide(i);
            m_away_flag[i] = true;
        }
    }
    // At 0, every member still entering is decided with whatever has been dialed.
    if (--m_wait <= 0) {
        for (int i = 0; i < count; ++i) {
            if (!m_away_flag[i]) {
                decide(i);
                m_away_flag[i] = true;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const bool finished = m_away_flag[i];
        if (!finished && !m_start_flag[i]) {
            // In the last 5 frames before the time-out the dial and buttons freeze, but START can
            // still decide.
            if (m_wait > 5) {
                nowDialAnime(i);
                frameAnime(i);
            }
            rankingEnd(i);
        }
        if (m_wait <= 1440) {
            frame(i).update();
            // Turns the wheel volume into extra dial updates: ±3 runs the dial animation three
            // times this frame, and ±1 or ±2 runs it once.
            int v = std::abs(cursorVol(i));
            if (v == 2) {
                v = 1;
            }
            const int n = m_away_flag[i] || m_start_flag[i] ? 1 : std::max(v, 1);
            for (int k = 0; k < n; ++k) {
                dial(i).update();
            }
        }
    }
    if (m_wait == 1425) {
        m_font_dial = true;
    } else if (m_wait == 1420) {
        m_accel.setAnimeParam(ANM_FLOOP, 100, 100, INTERVAL);
        m_time.start();
        for (int i = 0; i < count; ++i) {
            slot(i, 0, SLOT_ENTERED);
        }
    } else if (m_wait == 1380) {
        m_font_back = true;
        for (int i = 0; i < count; ++i) {
            m_start_flag[i] = false;
            slot(i, 0, SLOT_CURSOR);
            const clSpriteAnimeDummyBox& box = frame(i).getdummyFrame(i * 4);
            frame(i).setAnimeFramePartPosition(0, box.getPosX(), box.getPosY());
            dial(i).setside(10);
        }
    }
    // Starting from count > 0 keeps an empty member list from counting as all finished.
    bool all = count > 0;
    for (int i = 0; i < count; ++i) {
        all = all && m_away_flag[i];
    }
    if (all) {
        if (m_away_wait == 30) {
            m_time.stop();
            for (int i = 0; i < count; ++i) {
                destroy(i);
            }
        }
        if (--m_away_wait <= 0) {
            m_entry_end = true;
        }
    }
    if (m_wait <= 1440) {
        m_accel.update();
    }
    m_title.update();
    m_time.update();
    // Each frame the digit display is fed the countdown's time and moved to the dummy box's
    // position.
    m_timer->setTime(m_time.time());
    m_timer->setPosition(m_dummy_timer->getPosX(), m_dummy_timer->getPosY());
    m_timer->update();
    return m_entry_end;
}

void clNameEntry::stPimpl::fontDrawFrame(int hi)
{
    clNameEntryDial& d = dial(hi);
    clNameEntryFrame& f = frame(hi);
    const int t = d.getselectTarget();
    // Slots before the cursor keep the glyph they had when confirmed; only the cursor slot shows
    // the dial's current glyph. At t 4, all four slots are drawn and none is changed.
    for (int k = 0; k <= std::min(t, 3); ++k) {
        const clSpriteAnimeDummyBox& box = f.getdummyFrame(hi * 4 + k);
        clSpriteRectIndexEntry& g = f.getuvFrame(k);
        if (k == t) {
            g.setIndex(unsigned(glyphOf(d.getentryStr()) - 32));
        }
        g.setPosition(box.getPosX() - 28.0f, box.getPosY() - 36.5f, 0.0f);
        if (k == 3) {
            // The end marker follows the last slot's box.
            f.setAnimeFrameEndPosition(box.getPosX(), box.getPosY());
        }
        queueGlyph(g);
    }
}

void clNameEntry::stPimpl::draw()
{
    if (m_entry_end) {
        return;
    }
    m_title.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    const int count = members();
    for (int i = 0; i < count; ++i) {
        // Per member the order is the dial's own layer pass, then the frame, then the letters,
        // then the end marker and the arrow, so the letters draw over the frame.
        dial(i).draw(m_font_dial, m_start_flag[i], m_away_flag[i]);
        frame(i).draw();
        if (m_font_back) {
            frame(i).backdraw();
            fontDrawFrame(i);
        }
        frame(i).enddraw(m_away_flag[i]);
        dial(i).arrowdraw();
    }
    m_accel.draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    if (m_font_back) {
        m_timer->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    DebugString(3, 3, "NAME_ENTRY");
}

clNameEntry::clNameEntry(int hnumber, clClock& hclock) : m_pimpl(std::make_unique<stPimpl>(hclock))
{
    // Fills the rank images before setRank, which can fill them again.
    m_pimpl->setNumber(hnumber);
}

clNameEntry::~clNameEntry() = default;

void clNameEntry::setRank(int hrank)
{
    m_pimpl->setNumber(hrank);
    if (clStreamManager* st = streams()) {
        // The previous voice instance is destroyed before a new one loads, so calling this again
        // does not leave a stream behind.
        if (m_pimpl->m_voice_id >= 0) {
            st->destroy(m_pimpl->m_voice_id);
        }
        m_pimpl->m_voice_id = st->load(VOICE, false);
        if (m_pimpl->m_voice_id >= 0) {
            st->play(m_pimpl->m_voice_id);
        }
    }
}

bool clNameEntry::run() { return m_pimpl->run(); }

void clNameEntry::draw() { m_pimpl->draw(); }

std::string clNameEntry::getName(int hmember, bool) const
{
    // Out-of-range members give an empty string. The name is raw until decide, and after decide it
    // is always four characters.
    if (hmember < 0 || hmember > playMember() - 1 || hmember >= int(m_pimpl->m_name_entry_manager.size())) {
        return "";
    }
    return m_pimpl->name(hmember);
}

bool clNameEntry::getFont() const { return m_pimpl->m_font_back; }

int clNameEntry::getWait() const { return m_pimpl->m_wait; }

int clNameEntry::getMembers() const { return m_pimpl->members(); }

// hmember must be below getMembers().
clNameEntryManager& clNameEntry::getManager(int hmember) { return *m_pimpl->m_name_entry_manager[size_t(hmember)]; }
