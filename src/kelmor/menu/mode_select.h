#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// Two twin screens of two options: single race or time attack for one
// player, unison or driver change for two players on one cabinet.
class clModeSelectBase : public clFiber {
public:
    class clPimpl;
    explicit clModeSelectBase(bool htwo_players);
    ~clModeSelectBase() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

class clModeSelect : public clModeSelectBase {
public:
    clModeSelect() : clModeSelectBase(false) {}
};

class clModeSelect2P : public clModeSelectBase {
public:
    clModeSelect2P() : clModeSelectBase(true) {}
};

emSeqId SeqModeSelect();
emSeqId SeqModeSelect2P();
void LoadSpriteModeSelect();
void FreeSpriteModeSelect();
void LoadSpriteModeSelect2P();
void FreeSpriteModeSelect2P();
