#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The short loading screen after the tips: the seat runs its safety check
// while the animation plays, then the linked cabinets meet at the end of
// loading.
class clLoading : public clFiber {
public:
    class clPimpl;
    clLoading();
    ~clLoading() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// SEQ_ID_EXIT, or the id another part asked for first. The voice stream is
// left to the caller, who destroys the stream objects.
emSeqId SeqLoading();
