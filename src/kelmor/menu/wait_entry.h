#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The first screen of every play: gathers linked cabinets into one match
// room within a countdown, or lets the player go on alone.
class clWaitEntry : public clFiber {
public:
    class clPimpl;
    clWaitEntry();
    ~clWaitEntry() override;
    void* run(void* hparam) override;
    void setEnterGame(bool hflag);

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

emSeqId SeqWaitEntry(bool henter_game);
