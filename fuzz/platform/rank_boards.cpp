// Arbitrary main images, sealed with valid CRCs and ids, stored in the
// baseboard stand-in's backup SRAM; the ranking boards run over the rows made
// from them, a row of each board is marked, and the bookkeeping viewer fills
// and prints its screen from the same image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelmor/game_records.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kernel/root_path.h"
#include "platform/amBackup.h"
#include "platform/bcLib.h"
#include "service/bookkeeping_viewer.h"
#include "support/test_support.h"

namespace {

const AM_BACKUP_RECORD kMain[2] = {
    {&amBackupDevInfo_BbBuSram, 0xC000, 4316, 1, 1, "KEL1-5"},
    {&amBackupDevInfo_BbBuSram, 0xD0DC, 4316, 1, 1, "KEL1-5"},
};

testsupport::FakeClock* l_clock = nullptr;

int32_t word(const uint8_t* data, size_t size, size_t at)
{
    int32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= int32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char root[] = "/tmp/kelmor-fuzz-boards-XXXXXX";
    if (mkdtemp(root) == nullptr) return 1;
    SetRootPath(root);
    amBackupInit();
    l_clock = new testsupport::FakeClock();
    return bcLibInit() == 1 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> main(4316, 0);
    std::memcpy(main.data(), data, size < main.size() ? size : main.size());
    main[12] = 0;  // the cabinet's own region
    amBackupRecordWriteDup(main.data(), kMain);
    if (RecordsCreate(*l_clock)) {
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
