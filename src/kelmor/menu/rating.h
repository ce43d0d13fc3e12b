#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The rating notice of the attract loop; a coin ends it early.
class clRating : public clFiber {
public:
    class clPimpl;
    clRating();
    ~clRating() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// 150 frames, or to the first frame a coin changed a credit of 23 or less.
emSeqId SeqRating();
