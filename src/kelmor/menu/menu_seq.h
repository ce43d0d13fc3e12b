#pragma once

#include <cstdio>

#include "kelmor/menu/menu_core.h"
#include "kernel/fiber.h"
#include "service/application.h"
#include "base/seqs.h"

class clInputInterface;
class clMenuInput;

// What the entry screens share: running a screen's fiber through the frame
// loop, asking for the next sequence, their inputs and the menu camera.
namespace nsMenuSeq {

// The pending next id, SEQ_ID_NOTHING without an application.
emSeqId pendingSeq();
// Asks for hid unless another id is pending.
void requestSeq(emSeqId hid);
// Input device hi, or null (said once a run of frames) without the device list.
clInputInterface* inputDevice(unsigned hi);
// The menu input of player hi, or null without one.
clMenuInput* menuInput(unsigned hi);
// The menu camera between two positions of the keyframed tracks.
void setMotionCamera(clMenuCore::emMotion hprev_id, int hprev, clMenuCore::emMotion hnext_id, int hnext, float hrate);
void setFrameCamera(clMenuCore::emMotion hid, float hframe);
// One frame of the 20-frame camera move from position hfrom to hto of the
// common track; hstate turns 1 on arrival.
void stepCommonCamera(int hfrom, int hto, int& hstate, float& hcount);
// One frame of a select screen's camera on a ring of hslots positions of
// htrack: the entry move from position 9 (hstate 0), then one position at a
// time towards hcur, the shorter way round, each move in 20 frames.
void stepRingCamera(clMenuCore::emMotion htrack, int hslots, int hcur, int& hstate, float& hcount, int& hprev,
                    int& hnext);
void playSE(clMenuCore::emSE hse);
void playVoice(int hvoice);
bool isPlayVoice();
// A start with the I/O board's credit, or a free one without a board in a
// development build.
bool boardFound();
bool freeStartWithoutBoard();
// The linked cabinets of the hard setting, 1 to 4 (a bad setting is said
// by hwho and clamped).
int totalMachine(const char* hwho);
// The link object exists and the application configuration has it on.
bool linkOn();

// Builds a screen of class T in a free fiber slot and runs the frame loop
// until it has asked for the next id. No free slot: a message and
// SEQ_ID_ERROR. hsetup runs on the placed object before its thread starts.
template <class T, class F>
emSeqId runScreen(const char* hname, F&& hsetup)
{
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        std::fprintf(stderr, "%s: no free fiber slot; the screen does not run\n", hname);
        return SEQ_ID_ERROR;
    }
    // Where the flow is, for the engineer (and a scripted run).
    std::printf("%s: starts\n", hname);
    std::fflush(stdout);
    T* screen = slot->place<T>();
    hsetup(*screen);
    slot->start<T>(nullptr);
    app.runPre();
    app.run();
    app.runPost();
    return app.getSequencer()->getSeqId();
}

template <class T>
emSeqId runScreen(const char* hname)
{
    return runScreen<T>(hname, [](T&) {});
}

}  // namespace nsMenuSeq
