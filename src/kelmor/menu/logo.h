#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// One logo of the attract loop; linked cabinets wait for each other at the
// end of the maker's and the licensor's logo.
class clLogo : public clFiber {
public:
    class clPimpl;
    clLogo();
    ~clLogo() override;
    void* run(void* hparam) override;
    void set(emSeqId htype);

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// The maker's, the movie middleware's and the licensor's logo in a row.
// SEQ_ID_EXIT when all three ran out, else the id asked for first.
emSeqId SeqLogo();
