#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The title of the attract loop: where a player with credit starts a game.
class clTitle : public clFiber {
public:
    class clPimpl;
    clTitle();
    ~clTitle() override;
    void* run(void* hparam) override;
    void setInCoin();
    void setAfterAttract(bool hflag);

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

emSeqId SeqTitle(emSeqId hseq_id, bool his_after_attract);
