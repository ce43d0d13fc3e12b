#pragma once

#include <memory>

#include "kernel/fiber.h"
#include "base/seqs.h"

// The close of a play: the game-over screen, the goodbye to the linked
// cabinets, and what the continue screens share.
class clGameOver : public clFiber {
public:
    class clPimpl;
    clGameOver();
    ~clGameOver() override;
    void* run(void* hparam) override;

private:
    std::unique_ptr<clPimpl> m_pimpl;
};

class clDisconnectNetwork : public clFiber {
public:
    void* run(void* hparam) override;
};

// The game-over tune and voice; ends the play in the bookkeeping once the
// cabinet is out of the link's match room.
emSeqId SeqGameOver();
// Tells the linked cabinets this one leaves.
emSeqId SeqDisconnectNetwork();

// Before each continue screen: the menu input and the driver lamps.
void initSeq();
// After a continue screen: the race's breakable objects, sprite textures and
// models.
void racedestroy();
// Only the breakable objects.
void fragileDestroy();
