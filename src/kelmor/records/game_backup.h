#pragma once

#include <cstddef>
#include <cstdint>

#include "base/backup_data.h"
#include "base/game_def-kelmor.h"
#include "base/singleton.h"

// The single owner of the cabinet's persistent state: one in-memory image of
// the main and the small record, changed in place by every subsystem and
// written to backup memory by write() or by the frame loop's update().
class clBackup : public teSingleton<clBackup>, public clBackupPort {
public:
    static constexpr uint32_t MAIN_ADDRESS = 0xC000;
    static constexpr uint32_t SMALL_ADDRESS = 0xE1B8;

    // Constructs the instance from backup memory (defaults where it holds
    // nothing usable) unless one exists.
    static bool create();
    ~clBackup() override;

    stBackupData& getData() override { return m_data; }

    stVolumeSetting& getVolumeSetting(unsigned int hdevice) { return m_data.m_steer_device[hdevice & 1u]; }
    stHardSetting& getHardSetting() { return m_data.m_hard_setting; }
    stBookkeeping& getBookkeeping() { return m_data.m_bookkeeping; }
    stGameIo& getGameIo() { return m_data.m_game_io; }
    stRankingMemory& getRankingMemory() { return m_data.m_ranking_memory; }
    stTARaceData& getTARaceData(nsKelmorGameDef::emStageId hstage)
    {
        return m_data.m_time_attack_data[unsigned(hstage) % nsKelmorGameDef::STAGE_ID_TERMINAL];
    }

    void requestWrite() { m_write_request = true; }
    bool isWriteRequest() const { return m_write_request; }
    // Both records written; a record that could not be read is not written.
    bool write() override;
    // Serves a pending request; a failed write stays requested, a record
    // held back because it could not be read does not keep it pending.
    void update() override;
    // Adds the seconds the application ran since it last counted them to
    // the operating time.
    void addRunTime();
    bool read();
    void init();
    int serialize(char* hdata, size_t hsize, bool hflag) const;
    bool realize(char* hdata, size_t hsize, bool hflag);
    void lResultReport(int) {}
    // The last write failed (the test mode shows it).
    bool isWriteError() const { return m_write_error; }

    stBackupData m_data;
    stBackupData2 m_data2;

protected:
    // The defaults alone; create() loads backup memory over them.
    clBackup();

private:
    enum emRead { READ_OK, READ_BAD, READ_ERROR };
    void load_();
    void readRecords_(emRead* hsmall, emRead* hmain);
    void checkSettings_();
    // hserved: every record that may be written was.
    bool write_(bool* hserved);
    void reportWrite_(bool hok);

    bool m_write_request = false;
    bool m_write_error = false;
    // A record that could not be read keeps what it holds: nothing is
    // written to it until a read succeeds.
    bool m_main_unread = false;
    bool m_small_unread = false;
};
