#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The tips screen: loads what the coming race needs while tips pages show,
// then waits for the pages (or a start press) and the linked cabinets.
class clTips : public clFiber {
public:
    class clPimpl;
    clTips();
    ~clTips() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

enum emLoadMode {
    LOAD_MODE_TIPS = 0,       // before a played race
    LOAD_MODE_PLAY_DEMO = 1,  // before the attract replay demo
    LOAD_MODE_TERMINAL = 2,
};

// Before a played race. SEQ_ID_EXIT, or the id another part asked for first.
emSeqId SeqAllTips();
// Before the attract replay demo, under an attract tune; the demo goes on
// only on SEQ_ID_EXIT.
emSeqId SeqReplayDemoRaceLoad();
