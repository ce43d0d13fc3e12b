// Arbitrary bytes as a received computer-car block.
#include <cstddef>
#include <cstdint>

#include "kelmor/race/race_enemycar_comm_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so state left by earlier packets carries into later inputs.
    static clRaceEnemyCarCommManager manager;
    manager.setPacket(data, size);
    for (int id = 0; id < 24; ++id) {
        stEnemyCarCommData d;
        clearEnemyCarCommData(&d, static_cast<nsKelmorGameDef::emPlayerId>(id));
        // Even ids pass true and odd ids pass false, so both forms are exercised across the 24
        // ids.
        manager.getCommData(&d, id % 2 == 0);
    }
    size_t n = 0;
    manager.getPacket(&n);
    return 0;
}
