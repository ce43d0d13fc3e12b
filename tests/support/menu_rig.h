#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/audio_capture.h"
#include "support/picture.h"
#include "support/test_support.h"

class JvsBus;
class JvsBoard;
namespace testsupport {
class DrawnCards;
}
struct _XDisplay;
// As X has it, without its macros in a test.
typedef unsigned long KeySym;

// The game's own frame loop for the menus, as a development run has it: the
// demo tree in a folder of the test's own, a 1280 x 768 graphics frame paced
// by a fake clock, the simulated I/O board behind the baseboard stand-in fed
// by the keyboard pad, the platform library, the JVS manager, the input
// devices and the menu input, the records, the game state, the coin display
// and the sound kernel. Keys are sent as X key events to the game's window at
// the frames a script names; the board is polled once a frame, where the
// service thread would. Each frame the test may read the picture before it is
// shown, the lamps, the sound calls and the game state.
//
// A frame is drawn into one pixel unless the test asks for it whole: every GL
// call still runs, so the drawing code stays covered, but the software
// renderer fills almost nothing. A frame read while it is drawn into one
// pixel fails the test.
namespace menurig {

// The class name of the screen whose draw callback the frame has.
std::string currentScreen();

// The countdown a picture shows, read from the digit cards of the demo
// sprites by where they lie, the left one the tens, in the band at the top of
// the screen where the wait entry and the continue screens have it. -1 when
// none shows.
int shownCountdown(const testsupport::Picture& hp);

// The credit rules the platform counts with: one credit a single continue,
// hcost2p for two players sharing the cabinet; hcredit credits to start with.
// Coins the I/O board counts go on counting.
void creditRules(bool hfree_play, int hcost2p, int hcredit = 0);

class MenuRig {
public:
    // htotal_machine: the linked cabinets of the backup's hard setting.
    // hcost_2p: the credits a start for two players costs (one player: 1).
    // hreal_time: frames paced by the process clock, as a cabinet on a link
    // is; otherwise by a fake clock, as fast as they draw.
    explicit MenuRig(int htotal_machine = 1, int hcost_2p = 1, bool hreal_time = false);
    ~MenuRig();
    MenuRig(const MenuRig&) = delete;
    MenuRig& operator=(const MenuRig&) = delete;

    // Empty when everything came up, else what did not.
    const std::string& error() const { return m_error; }
    // What start-up makes for the menu chain: the draw-object cache with the
    // select map, and the glare's shaders. Gone with the rig.
    void startUpModels();
    void freeStartUpModels();

    // The key held from frame hfrom for hframes frames (counted from 1).
    void key(int hfrom, KeySym hkey, int hframes = 4);
    // Frames run so far in this rig.
    int frame() const { return m_frame; }
    // Called at the end of every frame's drawing, before it is shown.
    std::function<void(int hframe)> onFrame;
    // The frames (as frame() counts them) drawn whole: those hwhich is true
    // for, from the next frame on; none without one. It may look at what
    // onFrame saw, up to the frame before.
    void drawWhole(std::function<bool(int hframe)> hwhich);
    // The frame being drawn, whole.
    testsupport::Picture shot() const;
    // Frame hframe drawn whole, its picture into *hout at its end (before
    // onFrame sees the frame).
    void shootAt(int hframe, testsupport::Picture* hout);
    // No frame drawn whole from the next on, and no picture waited for.
    void forgetFrames();
    // From the next frame on (hon) or no more: what the sprite batchers drew
    // in each frame reads right (testsupport::expectCardsReadRight), failures
    // named by the frame's screen. The cards checked since it was last
    // turned on.
    void checkCards(bool hon);
    int cardsChecked() const { return m_cards_checked; }

    JvsBoard& board();
    testsupport::AudioCallLog& sound() { return *m_sound; }
    const std::string& dir() const { return m_dir.path(); }
    // The clock of the platform library and the records (the frame's own
    // clock paces the frames).
    testsupport::FakeClock& clock() { return m_clock; }

    // RGB of a pixel of the picture being drawn, y from the top; the frame
    // must be drawn whole.
    static uint32_t pixel(int hx, int hy);
    // Whether two RGB colours match within htolerance a channel.
    static bool near(uint32_t hgot, uint32_t hwant, int htolerance = 8);
    // The sound calls made so far whose text starts with hprefix.
    int soundCount(const std::string& hprefix) const { return m_sound->count(hprefix); }

    // Called by the frame loop (through the error display's place in it).
    void endOfFrame_();

private:
    void sendKeys_();
    // Sets the GL state for the frame after the current one.
    void sizeNextFrame_();
    // A read of a frame drawn into one pixel is a fault of the test.
    static void expectWhole_(const char* hwhat);

    std::string m_error;
    testsupport::TempDir m_dir;
    std::unique_ptr<testsupport::WorkingFolder> m_in;
    testsupport::FakeClock m_clock;
    std::unique_ptr<JvsBus> m_bus;
    std::unique_ptr<testsupport::AudioCallLog> m_sound;
    _XDisplay* m_display = nullptr;
    int m_frame = 0;
    std::function<bool(int hframe)> m_whole;
    std::multimap<int, testsupport::Picture*> m_shots;
    // The frame whose read was last reported as a fault, so one is said once.
    int m_fault_frame = -1;
    bool m_stored_credit = false;
    // Frame -> keys pressed (true) or released (false) in it.
    std::multimap<int, std::pair<KeySym, bool>> m_keys;
    std::unique_ptr<testsupport::DrawnCards> m_cards;
    int m_cards_checked = 0;
};

}  // namespace menurig
