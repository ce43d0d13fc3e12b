#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The ending: the names roll over a replay of the race that earned it.
class clEnding : public clFiber {
public:
    class clPimpl;
    static const int ENDING_FRAMES = 1860;
    static const int NAME_NUM = 65;

    clEnding();
    ~clEnding() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// SEQ_ID_EXIT, or the id asked for first.
emSeqId SeqEnding();
