/*
 * Stores the credit settings (service type and, when given, the first two costs) and the network
 * type in the platform's backup. It opens the library, the EEPROM and the backup in that order,
 * and closes them in reverse.
 */
#include "support/cabinet_settings.h"

#include "platform/amBackup.h"
#include "platform/amEeprom.h"
#include "platform/amLib.h"
#include "platform/am_sysdata.h"

bool StoreCabinetSettings(int hservice_type, uint32_t hnetwork_type, const int* hcost)
{
    amLibInit(nullptr);
    // An EEPROM failure closes the library before returning false.
    if (amEepromInit() != 0) {
        amLibExit();
        return false;
    }
    amBackupInit();
    AM_SYSDATA_CREDIT cr;
    // The defaults are filled first, so fields not set here keep their initial values.
    amSysData_InitCredit(&cr);
    cr.m_Config.ServiceType = static_cast<Uint8>(hservice_type);
    if (hcost != nullptr) {
        cr.m_Config.Cost[0] = static_cast<Uint8>(hcost[0]);
        cr.m_Config.Cost[1] = static_cast<Uint8>(hcost[1]);
    }
    AM_SYSDATA_NETWORK_TYPE nt = {};
    nt.m_NetworkType = hnetwork_type;
    // The second write is skipped if the first fails; the teardown runs either way.
    const bool stored = amBackupRecordWriteDup(&cr, amSysDataRecord_Credit) == 0 &&
                        amBackupRecordWriteDup(&nt, amSysDataRecord_NetworkType) == 0;
    amBackupExit();
    amEepromExit();
    amLibExit();
    return stored;
}
