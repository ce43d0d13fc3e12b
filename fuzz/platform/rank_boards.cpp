// Arbitrary main images, sealed with valid CRCs and ids, stored in the
// baseboard stand-in's backup SRAM; the ranking boards run over the rows made
// from them, a row of each board is marked, and the bookkeeping viewer fills
// and prints its screen from the same image.
#include "kelmor/records/game_records.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "service/bookkeeping_viewer.h"

#include "records_fuzz.h"

using recordsfuzz::word;

extern "C" int LLVMFuzzerInitialize(int*, char***) { return recordsfuzz::start(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    recordsfuzz::storeMain(data, size);
    if (RecordsCreate(*recordsfuzz::clock())) {
        using namespace nsKelmorGameDef;
        // Stages and places outside the boards as well as inside.
        const emStageId stage = static_cast<emStageId>(word(data, size, 4316) % 6 - 1);
        const bool after_race = (word(data, size, 4320) & 1) != 0;
        clRankManager board(stage, after_race);
        board.setStageId(stage);
        board.setRankType(after_race);
        board.setRankEntry(word(data, size, 4324) % 24 - 2, word(data, size, 4328) % 3, true);
        for (int i = 0; i < 40; ++i) board.run();
        board.voiceStart(0);

        clBookKeepingViewer::initBKViewer();
        clBookKeepingViewer::getInstance()->calc();
        clBookKeepingViewer::getInstance()->lines();
        clBookKeepingViewer::destroyBKViewer();
    }
    RecordsDestroy();
    return 0;
}
