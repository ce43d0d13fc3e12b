#pragma once

#include <vector>

#include "kelmor/car/enemycar.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/race_param_csv.h"

// The tuning of every car slot of one race: the computer truck's defaults
// with a fixed set of fields taken from a table chosen by mode and team
// size (one line per parameter, one field per stage and slot). Every record
// carries an engine record of its own, owned here.
class clRaceEnamyCarStatusManager {
public:
    // One parameter table: keys by line, values by stage and slot.
    class clEnemyCarStatusCsvLoader : private clRaceParamCsv {
    public:
        enum { KEY_NUM = 28 };
        static const int player_id_to_row[nsKelmorGameDef::STAGE_ID_TERMINAL * 24];

        explicit clEnemyCarStatusCsvLoader(const char* hfile);
        using clRaceParamCsv::hasKey;
        using clRaceParamCsv::isLoaded;
        float getDataFloat(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emPlayerId hid, const char* hkey) const;
        // The cell read as getDataFloat does, into *hout when it lies within
        // hlo..hhi; otherwise refused with a message and *hout kept.
        bool getDataFloatIn(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emPlayerId hid, const char* hkey,
                            float hlo, float hhi, float* hout) const;
        int getDataInt(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emPlayerId hid, const char* hkey) const;

    private:
        int field_(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emPlayerId hid) const;
    };

    clRaceEnamyCarStatusManager(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode,
                                int hplay_member);
    virtual ~clRaceEnamyCarStatusManager();
    clRaceEnamyCarStatusManager(const clRaceEnamyCarStatusManager&) = delete;
    clRaceEnamyCarStatusManager& operator=(const clRaceEnamyCarStatusManager&) = delete;

    // An id above 23 gives slot 23; a negative one slot 0.
    const stEnemyCarStatus& getStatus(nsKelmorGameDef::emPlayerId hid) const;
    bool isInitialized() const { return m_initialized; }

    static const char* tableFile(nsKelmorGameDef::emGameMode hmode, int hplay_member);

private:
    // Gives a record an engine record and curve storage of its own, holding
    // the defaults.
    void makeDefault_(stEnemyCarStatus* hstatus);

    bool m_initialized = false;
    std::vector<stEnemyCarStatus> m_status_list;
    std::vector<stEngine1*> m_engines;
};
