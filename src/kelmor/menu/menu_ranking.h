#pragma once

#include <memory>

#include "base/game_def-kelmor.h"
#include "kernel/fiber.h"
#include "base/seqs.h"

// The attract loop's ranking screen of one stage: its attract board over
// the stage's background, with the ranking music.
class clRanking : public clFiber {
public:
    class clPimpl;
    clRanking();
    ~clRanking() override;
    void* run(void* hparam) override;
    void setid(nsKelmorGameDef::emStageId hstage);
    // Builds the board of the stage set.
    void build();

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

emSeqId SeqRanking(nsKelmorGameDef::emStageId hstage_id);
