#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The warning shown once at the start of the game flow until its marker
// file exists.
class clWarning : public clFiber {
public:
    class clPimpl;
    clWarning();
    ~clWarning() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

// The marker that keeps the warning away, under the path root.
const char* const WARNING_MARKER = "/var/tmp/warning";

// SEQ_ID_EXIT at once while the marker is a regular file; otherwise the
// warning's 300 frames, after which the marker is made.
emSeqId SeqWarning();
