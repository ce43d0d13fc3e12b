#include "kernel/tallowmir/smputil.h"

#include <X11/XKBlib.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/tallowmir/smpglxh/smpglxsys.h"

static SMPPAD_STATUS smpsPadStatus[2];
static Uint32 smpsPadButtonTbl[2];
// Keys that went down since the last check, released or not: a tap between
// two frames is held for one check.
static Uint32 l_pad_tapped[2];

namespace {

// What the simulated board reads of the pad, on the service thread. The game
// reads a poll's answer a tick after the poll, and once a frame: a press is
// reported until a check finds it carried by two polls, so that the frame
// after that check reads it however the ticks fall between the frames.
struct BoardView {
    std::mutex mutex;
    Uint32 held[2] = {0, 0};
    Uint32 pending[2] = {0, 0};
    unsigned char polls[2][32] = {};
};
BoardView l_board;

const unsigned char POLLS_TO_REPORT = 2;

}  // namespace
static std::atomic<bool> l_auto_drive_request{false};
static void (*l_quit_func)() = nullptr;

static timeval genesis;
static bool beenhere = false;
static clClock* l_tmr_clock = nullptr;

void smpPadInit()
{
    std::memset(smpsPadButtonTbl, 0, sizeof smpsPadButtonTbl);
    std::memset(smpsPadStatus, 0, sizeof smpsPadStatus);
    std::memset(l_pad_tapped, 0, sizeof l_pad_tapped);
    smpsPadStatus[0].Off = 0xffffffffu;
    smpsPadStatus[1].Off = 0xffffffffu;
    {
        std::lock_guard<std::mutex> g(l_board.mutex);
        for (int i = 0; i < 2; ++i) {
            l_board.held[i] = 0;
            l_board.pending[i] = 0;
        }
    }
    // A held key repeats as presses alone: without this X sends a release
    // before each repeat, and a frame between the two sees the key let go.
    if (smpGlxSys.Display != nullptr) {
        XkbSetDetectableAutoRepeat(smpGlxSys.Display, True, nullptr);
    }
    smpGlxSetKeyboardFunc(keyboard);
    smpGlxSetKeyboardUpFunc(keyboardup);
    smpGlxSetSpecialFunc(special);
    smpGlxSetSpecialUpFunc(specialup);
}

// Letters count in either case: Shift or Caps Lock must not leave a button dead.
static Uint32 keyBit(unsigned char key)
{
    switch (std::tolower(key)) {
    case 'z': return SMPPAD_Z;
    case 'x': return SMPPAD_X;
    case 'a': return SMPPAD_A;
    case 's': return SMPPAD_S;
    case ' ': return SMPPAD_SPACE;
    default: return 0;
    }
}

static Uint32 specialBit(int key)
{
    switch (key) {
    case 101: return SMPPAD_UP;
    case 103: return SMPPAD_DOWN;
    case 100: return SMPPAD_LEFT;
    case 102: return SMPPAD_RIGHT;
    case 1: return SMPPAD_F1;
    case 2: return SMPPAD_F2;
    case 104: return SMPPAD_PAGE_UP;
    case 105: return SMPPAD_PAGE_DOWN;
    default: return 0;
    }
}

void keyboard(unsigned char key, int, int)
{
    if (key == 27) {
        // Only a development run registers an end for the keyboard.
        if (l_quit_func != nullptr) {
            l_quit_func();
        }
        return;
    }
#if defined(KELMOR_DEVELOPMENT) || defined(KELMOR_TEST_BUILD)
    // Read by the race, which hands the own car to the automatic driver.
    if (std::tolower(key) == 'p') {
        l_auto_drive_request = true;
        return;
    }
#endif
    smpsPadButtonTbl[0] |= keyBit(key);
    l_pad_tapped[0] |= keyBit(key);
}

void smpPadSetQuitFunc(void (*func)()) { l_quit_func = func; }

bool smpPadTakeAutoDriveRequest() { return l_auto_drive_request.exchange(false); }

void keyboardup(unsigned char key, int, int)
{
    smpsPadButtonTbl[0] &= ~keyBit(key);
}

void special(int key, int, int)
{
    smpsPadButtonTbl[0] |= specialBit(key);
    l_pad_tapped[0] |= specialBit(key);
}

void specialup(int key, int, int)
{
    smpsPadButtonTbl[0] &= ~specialBit(key);
}

void smpPadCheck()
{
    std::lock_guard<std::mutex> g(l_board.mutex);
    for (int i = 0; i < 2; ++i) {
        SMPPAD_STATUS& s = smpsPadStatus[i];
        const Uint32 now = smpsPadButtonTbl[i] | l_pad_tapped[i];
        l_pad_tapped[i] = 0;
        s.Press = now & s.Off;
        s.Release = ~now & s.On;
        s.On = now;
        s.Off = ~now;
        for (int b = 0; b < 32; ++b) {
            const Uint32 bit = 1u << b;
            if (s.Press & bit) {
                l_board.pending[i] |= bit;
                l_board.polls[i][b] = 0;
            } else if ((l_board.pending[i] & bit) && l_board.polls[i][b] >= POLLS_TO_REPORT) {
                l_board.pending[i] &= ~bit;
            }
        }
        l_board.held[i] = now;
    }
}

Uint32 smpPadPoll(Uint32 port)
{
    const int i = (port == 2) ? 1 : 0;
    std::lock_guard<std::mutex> g(l_board.mutex);
    for (int b = 0; b < 32; ++b) {
        if ((l_board.pending[i] >> b) & 1u) {
            if (l_board.polls[i][b] < POLLS_TO_REPORT) {
                ++l_board.polls[i][b];
            }
        }
    }
    return l_board.held[i] | l_board.pending[i];
}

SMPPAD_STATUS* smpPadGet(Uint32 port)
{
    return (port == 2) ? &smpsPadStatus[1] : &smpsPadStatus[0];
}

void smpTmrSetClock(clClock* clock)
{
    l_tmr_clock = clock;
    beenhere = false;
}

static timeval readClock()
{
    clClock& clock = (l_tmr_clock != nullptr) ? *l_tmr_clock : clClock::system();
    int64_t us = clock.monotonicUs();
    timeval tv;
    tv.tv_sec = static_cast<time_t>(us / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(us % 1000000);
    return tv;
}

static void initTime(timeval* beginning)
{
    if (!beenhere) {
        genesis = readClock();
        beenhere = true;
    }
    *beginning = genesis;
}

void smpTmrInit() {}

Uint32 smpTmrGet()
{
    timeval start;
    initTime(&start);
    timeval now = readClock();
    int64_t sec = now.tv_sec - start.tv_sec;
    int64_t usec = now.tv_usec - start.tv_usec;
    if (usec < 0) {
        usec += 1000000;
        sec -= 1;
    }
    return static_cast<Uint32>(static_cast<uint64_t>(sec) * 1000000u + static_cast<uint64_t>(usec));
}

Uint32 smpTmrDiff(Uint32 time1, Uint32 time0)
{
    return time1 - time0;
}

void* smpMemAlloc(Uint32 size)
{
    return new Uint8[size];
}

void smpMemFree(void* ptr)
{
    delete[] static_cast<Uint8*>(ptr);
}

void smpMemCopy(void* dst, const void* src, Uint32 size)
{
    std::memcpy(dst, src, size);
}

void smpMemSet(void* dst, Uint8 src, Uint32 size)
{
    std::memset(dst, src, size);
}
