#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The attract loop's promotional movie, with the attract music over it.
class clAdvertiseMovie : public clFiber {
public:
    class clPimpl;
    clAdvertiseMovie();
    ~clAdvertiseMovie() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// SEQ_ID_EXIT when the movie has played to its end (or cannot play), else the
// id asked for first.
emSeqId SeqAdvertiseMovie();
