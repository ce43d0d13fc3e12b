#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// Messages of the menus, the race set-up and the start-up: one prepared
// image shown for a while before the flow goes on.
namespace nsSeqErrorDisp {

enum emDispID {
    DISP_MENU_01 = 0,
    DISP_MENU_02,
    DISP_MENU_03,
    DISP_MENU_04,
    DISP_MENU_05,
    DISP_MENU_06,
    DISP_MENU_07,
    DISP_MENU_08,
    DISP_MENU_09,
    DISP_MENU_10,
    DISP_MENU_11,
    DISP_MENU_12,
    DISP_MENU_13,
    DISP_RACE_01,
    DISP_RACE_02,
    DISP_RACE_03,
    DISP_RACE_04,
    DISP_RACE_05,
    DISP_RACE_06,
    DISP_RACE_07,
    DISP_RACE_08,
    DISP_STARTUP_01,
    DISP_TERM,
};

}  // namespace nsSeqErrorDisp

class clErrorDispThread : public clFiber {
public:
    class clPimpl;
    clErrorDispThread();
    ~clErrorDispThread() override;
    void* run(void* hparam) override;
    void setMessage(nsSeqErrorDisp::emDispID hid, emSeqId hnext_seq, float htimer);

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// Shows message hid for htimer and returns hnext_seq, or the id the frame
// loop asked for first. An id from DISP_TERM on, or a time that cannot be
// counted down, shows nothing.
emSeqId SeqErrorDisp(nsSeqErrorDisp::emDispID hid, emSeqId hnext_seq, float htimer);
