/*
 * Answers the seat pages' questions: whether the seat device exists, whether the boot's marker
 * file exists under the path root, whether the backup image has motion off, and whether the
 * controller returns a version.
 */
#include "kelmor/testmode/seat_board_state.h"

#include <sys/stat.h>

#include "kelmor/records/game_backup.h"
#include "kernel/kelmor_device-sheet.h"
#include "base/root_path.h"
#include "service/sheet_init_mdx.h"

clKelmorSheetDevice* TestModeSeat()
{
    return clKelmorSheetDevice::isLive() ? &clKelmorSheetDevice::getInstance() : nullptr;
}

bool SeatBoardInitialised()
{
    struct stat st;
    // Any stat failure counts as not initialised.
    return stat(RootPath(clSheetInitMDX::MARKER_PATH).c_str(), &st) == 0;
}

bool SeatMotionOff()
{
    // No image read: nothing says the cabinet has a moving seat.
    return !clBackup::isLive() || clBackup::getInstance().getHardSetting().m_motion_level == KSCML_NO;
}

bool SeatBoardAnswers(unsigned char* hmajor, unsigned char* hminor)
{
    *hmajor = 0;
    *hminor = 0;
    if (clKelmorSheetDevice::isLive()) {
        clKelmorSheetDevice::getInstance().getReceiveVersion(hmajor, hminor);
    }
    // A version byte of 0xFF in either half counts as no answer.
    return *hmajor != 0xFF && *hminor != 0xFF;
}
