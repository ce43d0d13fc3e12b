/*
 * Thin wrappers over the application, backup, input, menu core and I/O board singletons. Each
 * checks isLive first, so a screen can call them with a subsystem absent and get a no-op, null or
 * a default. The two camera steppers keep their progress in caller-owned state and counters,
 * adding 0.05 each frame, which gives roughly twenty frames per move.
 */
#include "kelmor/menu/menu_seq.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kelmor/records/game_backup.h"
#include "kernel/input_device.h"
#include "kernel/jvs.h"
#include "kernel/said_once.h"
#include "kernel/sq_app_conf.h"
#include "netbox/network.h"
#include "service/input_double_core.h"

namespace nsMenuSeq {

namespace {

// Said again after a quiet second, so a screen without inputs does not flood.
clSaidOnce& said()
{
    static clSaidOnce s(1000000);
    return s;
}

}  // namespace

emSeqId pendingSeq()
{
    return clApplication::isLive() ? clApplication::getInstance().getSequencer()->getSeqId() : SEQ_ID_NOTHING;
}

void requestSeq(emSeqId hid)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().getSequencer()->setSeqId(hid, false);
    }
}

int totalMachine(const char* hwho)
{
    // A missing backup counts as one cabinet. A setting of 6 is reported and used as 4; a setting
    // of 0 is used as 1.
    int n = clBackup::isLive() ? clBackup::getInstance().getHardSetting().m_total_machine : 1;
    if (n < 1 || n > 4) {
        std::fprintf(stderr, "%s: %d linked cabinets set; taken as %d\n", hwho, n, std::clamp(n, 1, 4));
        n = std::clamp(n, 1, 4);
    }
    return n;
}

bool linkOn() { return clNetwork::isLive() && clSqAppConf::isLive() && clSqAppConf::getInstance().m_network; }

clInputInterface* inputDevice(unsigned hi)
{
    if (!clInputDevice::isLive()) {
        // The message is limited by said(), but null is returned on every call.
        if (said().first("menu: no input device")) {
            std::fprintf(stderr, "menu: no input device; nothing is pressed\n");
        }
        return nullptr;
    }
    return clInputDevice::get(hi);
}

clMenuInput* menuInput(unsigned hi)
{
    if (!clInputDoubleCore::isLive()) {
        if (said().first("menu: no menu input")) {
            std::fprintf(stderr, "menu: no menu input; nothing is pressed\n");
        }
        return nullptr;
    }
    return clInputDoubleCore::get(hi);
}

void setMotionCamera(clMenuCore::emMotion hprev_id, int hprev, clMenuCore::emMotion hnext_id, int hnext, float hrate)
{
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore::stCamera c;
    c.type = clMenuCore::stCamera::TYPE_MOTION_POS;
    c.motion_pos = {hprev_id, hprev, hnext_id, hnext, hrate};
    clMenuCore::getInstance().setCamera(c);
}

void setFrameCamera(clMenuCore::emMotion hid, float hframe)
{
    if (!clMenuCore::isLive()) {
        return;
    }
    clMenuCore::stCamera c;
    c.type = clMenuCore::stCamera::TYPE_MOTION_FRAME;
    c.motion_frame = {hid, hframe};
    clMenuCore::getInstance().setCamera(c);
}

void stepCommonCamera(int hfrom, int hto, int& hstate, float& hcount)
{
    if (hstate != 0) {
        return;
    }
    // The move sound plays only on the frame the move begins, while the counter is still exactly
    // zero.
    if (hcount == 0.0f) {
        playSE(clMenuCore::SE_MOVE_CAMERA);
    }
    hcount += 0.05f;
    setMotionCamera(clMenuCore::MOTION_COMMON, hfrom, clMenuCore::MOTION_COMMON, hto, hcount);
    // On arrival the camera is set to rest at hto with rate 0, and hcount is reset for the next
    // move.
    if (hcount >= 1.0f) {
        setMotionCamera(clMenuCore::MOTION_COMMON, hto, clMenuCore::MOTION_COMMON, hto, 0.0f);
        hcount = 0.0f;
        hstate = 1;
    }
}

void stepRingCamera(clMenuCore::emMotion htrack, int hslots, int hcur, int& hstate, float& hcount, int& hprev,
                    int& hnext)
{
    if (hstate == 0) {
        // A float-epsilon test takes the counter as zero for the first-frame sound.
        if (std::fabs(hcount) < 1.1920929e-7f) {
            playSE(clMenuCore::SE_MOVE_CAMERA);
        }
        hcount += 0.05f;
        if (hcount < 1.0f) {
            setMotionCamera(htrack, 9, htrack, 0, hcount);
        } else {
            // The entry move runs from 9 to 0, but it settles at hnext.
            setMotionCamera(htrack, hnext, htrack, hnext, 0.0f);
            hcount = 0.0f;
            hstate = 1;
        }
        return;
    }
    // A new step is chosen only when the camera is at rest (hnext == hprev) and away from the
    // cursor. It goes toward hcur when the gap is within half the ring, otherwise the other way
    // round. With 8 slots, going from 1 to 7 gives d = 6, so the step is -1 and the result is 0.
    // Going from 1 to 3 gives +1.
    if (hnext != hcur && hnext == hprev) {
        const int d = hcur - hnext;
        const int step = (d > 0 ? 1 : -1) * (std::abs(d) <= hslots / 2 ? 1 : -1);
        hnext = (hnext + step + hslots) % hslots;
    }
    // A camera at rest at the cursor is not written again.
    if (hnext != hprev) {
        hcount += 0.05f;
        if (hcount >= 1.0f) {
            // On arrival, hprev catches up, so the call below sets a resting camera at rate 0.
            hprev = hnext;
            hcount = 0.0f;
        }
        setMotionCamera(htrack, hprev, htrack, hnext, hcount);
    }
}

void playSE(clMenuCore::emSE hse)
{
    if (clMenuCore::isLive()) {
        clMenuCore::getInstance().playSE(hse);
    }
}

void playVoice(int hvoice)
{
    if (clMenuCore::isLive()) {
        clMenuCore::getInstance().playVoice(hvoice);
    }
}

bool isPlayVoice() { return clMenuCore::isLive() && clMenuCore::getInstance().isPlayVoice(); }

bool boardFound() { return clJVS::isLive() && clJVS::foundNode(); }

bool freeStartWithoutBoard()
{
#ifdef KELMOR_DEVELOPMENT
    // In a development build, no board means a free start; other builds never allow it.
    return !boardFound();
#else
    return false;
#endif
}

}  // namespace nsMenuSeq
