/*
 * Keeps the cabinet's two backup records in battery-backed SRAM: a main image (stBackupData) and a
 * small calibration image (stBackupData2), each stored as two consecutive copies. create zeroes
 * the images and fills in defaults, then load_ reads both records, range-checks the main settings,
 * rewrites damaged records and resets everything if the stored region differs. A record that could
 * not be read is never written over. Write requests are retried from update until they are served,
 * and every device access holds the signal service's lock.
 */
#include "kelmor/records/game_backup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/app_system.h"
#include "kernel/jvs.h"
#include "kernel/signal_service.h"
#include "kernel/tallowmir/arcade.h"
#include "platform/amBackup.h"

using namespace nsKelmorGameDef;

namespace {

// Two descriptors per record, one for each copy, as the Dup read and write calls take them.
AM_BACKUP_RECORD l_backup_info[2];
AM_BACKUP_RECORD l_backup_info2[2];

// Every access sets the four copies' places afresh.
void setRecordInfo()
{
    const AM_BACKUP_RECORD main = {&amBackupDevInfo_BbBuSram, clBackup::MAIN_ADDRESS, sizeof(stBackupData), 1, 1,
                                   "KEL1-5"};
    const AM_BACKUP_RECORD small = {&amBackupDevInfo_BbBuSram, clBackup::SMALL_ADDRESS, sizeof(stBackupData2), 1, 1,
                                    "KEL1-1"};
    l_backup_info[0] = main;
    l_backup_info[1] = main;
    // The second copy starts right after the first: MAIN_ADDRESS + sizeof(stBackupData).
    l_backup_info[1].m_StartAdr = clBackup::MAIN_ADDRESS + sizeof(stBackupData);
    l_backup_info2[0] = small;
    l_backup_info2[1] = small;
    l_backup_info2[1].m_StartAdr = clBackup::SMALL_ADDRESS + sizeof(stBackupData2);
}

// Record accesses hold the service thread's tick lock, so no device tick
// runs in the middle of one.
struct TickLock {
    TickLock()
    {
        // The lock is taken in the constructor and released in the destructor, so it spans exactly
        // one record call. With no signal service, no lock is taken.
        if (clSignalService::isLive()) clSignalService::getInstance().lock();
    }
    ~TickLock()
    {
        if (clSignalService::isLive()) clSignalService::getInstance().unlock();
    }
};

// Region 0 when no app system is running.
uint8_t regionCode() { return clAppSystem::isLive() ? uint8_t(clAppSystem::getInstance().getRegionCode()) : 0; }

void defaultVolume(stVolumeSetting* v)
{
    v->m_center = 0x8000;
    v->m_width = 0x5000;
    v->m_accel[0] = 0;
    v->m_accel[1] = 0xFF00;
    v->m_brake[0] = 0;
    v->m_brake[1] = 0xFF00;
}

// A damaged but sealed field takes its default, named in the message.
void checkRange(int32_t* hvalue, int32_t hmin, int32_t hmax, int32_t hdefault, const char* hname)
{
    // Bounds are inclusive, so with 0 to 3 a stored 4 becomes the default.
    if (*hvalue < hmin || *hvalue > hmax) {
        std::fprintf(stderr, "backup: %s holds %d, outside %d to %d; it takes its default %d\n", hname, int(*hvalue),
                     int(hmin), int(hmax), int(hdefault));
        *hvalue = hdefault;
    }
}

void checkFlag(uint8_t* hvalue, uint8_t hdefault, const char* hname)
{
    // Any byte above 1 is taken as damage.
    if (*hvalue > 1) {
        std::fprintf(stderr, "backup: %s holds %u, not a flag; it takes its default %u\n", hname, unsigned(*hvalue),
                     unsigned(hdefault));
        *hvalue = hdefault;
    }
}

}  // namespace

bool clBackup::create()
{
    // Always returns true; a second call does nothing.
    if (sm_instance == nullptr) {
        clBackup* b = new clBackup();
        sm_instance = b;
        b->load_();
    }
    return true;
}

clBackup::clBackup()
{
    std::memset(&m_data, 0, sizeof m_data);
    std::memset(&m_data2, 0, sizeof m_data2);
    // The images are zeroed first, so a field that init does not set starts at 0.
    init();
    clBackupPort::attach(this);
}

clBackup::~clBackup()
{
    clBackupPort::detach(this);
}

void clBackup::init()
{
    m_data.m_region = regionCode();
    for (stVolumeSetting& v : m_data.m_steer_device) defaultVolume(&v);
    for (stVolumeSetting& v : m_data2.m_steer_device) defaultVolume(&v);

    stHardSetting& h = m_data.m_hard_setting;
    h.m_motion_level = 3;
    h.m_trq_level = 2;
    h.m_link_id = 0;
    h.m_total_machine = 1;
    h.m_no_cost_2play = 0;

    std::memset(&m_data.m_bookkeeping, 0, sizeof m_data.m_bookkeeping);
    m_data.m_bookkeeping.m_steer_device_center[0] = 127;
    m_data.m_bookkeeping.m_steer_device_center[1] = 127;

    stGameIo& g = m_data.m_game_io;
    g.m_difficulty = DIFFICULTY_NORMAL;
    g.m_befor_play_difficulty = DIFFICULTY_TERMINAL;
    g.m_total_time = 0;
    g.m_cabinet_color = 0;
    // Regions 0, 1 and 2 set the speed meter mark and language; any other region leaves both as
    // they were.
    switch (m_data.m_region) {
    case 0:
        g.m_speed_meter_mark = SPEED_METER_MARK_KM;
        g.m_language_mode = LANGUAGE_MODE_JP;
        break;
    case 1:
        g.m_speed_meter_mark = SPEED_METER_MARK_MILE;
        g.m_language_mode = LANGUAGE_MODE_US;
        break;
    case 2:
        g.m_speed_meter_mark = SPEED_METER_MARK_KM;
        g.m_language_mode = LANGUAGE_MODE_US;
        break;
    default:
        break;
    }
    g.m_adv_sound = 1;
    g.m_winner_continue = 0;
    g.m_adv_motion = 1;
    g.m_teamrank_month = 255;

    m_data.m_ranking_memory.init();
    // Every time-attack entry is filled with 0xFF bytes rather than zeros.
    for (stTARaceData& t : m_data.m_time_attack_data) std::memset(&t, 0xFF, sizeof t);
}

void clBackup::readRecords_(emRead* hsmall, emRead* hmain)
{
    std::vector<uint8_t> main(sizeof(stBackupData)), small(sizeof(stBackupData2));
    setRecordInfo();
    int rc_small, rc_main;
    {
        // Each record is read under its own lock, so a device tick can run between the two reads.
        TickLock lock;
        rc_small = amBackupRecordReadDup(l_backup_info2, small.data());
    }
    {
        TickLock lock;
        rc_main = amBackupRecordReadDup(l_backup_info, main.data());
    }
    // Only a copy that failed its CRC or id is a bad record; anything else
    // is a device that could not be read.
    auto kind = [](int rc) {
        // A CRC or id failure means both copies are damaged, and the record is then rewritten from
        // the image. Any other error means the device could not be read, and the record is held
        // back from writes.
        return rc == 0 ? READ_OK : (rc == AM_BACKUP_ERR_CRC || rc == AM_BACKUP_ERR_ID) ? READ_BAD : READ_ERROR;
    };
    *hsmall = kind(rc_small);
    *hmain = kind(rc_main);
    if (*hsmall == READ_OK) {
        std::memcpy(&m_data2, small.data(), sizeof m_data2);
        m_small_unread = false;
    }
    if (*hmain == READ_OK) {
        // The main record's calibration is the working one; the small image mirrors it.
        std::memcpy(&m_data, main.data(), sizeof m_data);
        // When both records read, the main record's calibration overwrites the small record's.
        std::memcpy(m_data2.m_steer_device, m_data.m_steer_device, sizeof m_data2.m_steer_device);
        m_main_unread = false;
    } else if (*hsmall == READ_OK) {
        // Without the main record the calibration comes from the small one.
        std::memcpy(m_data.m_steer_device, m_data2.m_steer_device, sizeof m_data.m_steer_device);
    }
    if (*hsmall == READ_ERROR) {
        std::fprintf(stderr, "backup: the calibration record could not be read (error %d); it is left as it is\n",
                     rc_small);
        // A record held back stays untouched on the device until a later successful read clears
        // the flag.
        m_small_unread = true;
    } else if (*hsmall == READ_BAD) {
        std::fprintf(stderr, "backup: both copies of the calibration record are damaged (error %d)\n", rc_small);
    }
    if (*hmain == READ_ERROR) {
        std::fprintf(stderr, "backup: the main record could not be read (error %d); it is left as it is\n", rc_main);
        m_main_unread = true;
    } else if (*hmain == READ_BAD) {
        std::fprintf(stderr, "backup: both copies of the main record are damaged (error %d); defaults in use\n",
                     rc_main);
    }
}

void clBackup::load_()
{
    m_write_request = false;
    int backup_init = 0, eeprom_init = 0;
    if (clJVS::isLive()) {
        backup_init = clJVS::getContext().m_amBackupInit;
        eeprom_init = clJVS::getContext().m_amEepromInit;
    }
    emRead small, main;
    readRecords_(&small, &main);
    if (main == READ_OK) {
        checkSettings_();
    }
    // Damaged records, or an initialisation signalled by JVS, make the current image be written at
    // once.
    if (main == READ_BAD || small == READ_BAD || backup_init != 0 || eeprom_init != 0) {
        write();
    }
    if (main == READ_OK && m_data.m_region != regionCode()) {
        std::fprintf(stderr, "backup: the data was made for region %u, this cabinet is region %u; all is reset\n",
                     unsigned(m_data.m_region), unsigned(regionCode()));
        // A region mismatch resets the backup, rebuilds the defaults for this cabinet's region and
        // writes them.
        ArcadeResetBackup();
        init();
        write();
    }
}

void clBackup::checkSettings_()
{
    stHardSetting& h = m_data.m_hard_setting;
    checkRange(&h.m_motion_level, 0, 3, 3, "m_motion_level");
    checkRange(&h.m_trq_level, 0, 2, 2, "m_trq_level");
    checkRange(&h.m_link_id, 0, 3, 0, "m_link_id");
    checkRange(&h.m_total_machine, 1, 4, 1, "m_total_machine");
    checkFlag(&h.m_no_cost_2play, 0, "m_no_cost_2play");
    stGameIo& g = m_data.m_game_io;
    checkRange(&g.m_difficulty, DIFFICULTY_VERY_EASY, DIFFICULTY_VERY_HARD, DIFFICULTY_NORMAL, "m_difficulty");
    checkRange(&g.m_befor_play_difficulty, DIFFICULTY_VERY_EASY, DIFFICULTY_TERMINAL, DIFFICULTY_TERMINAL,
               "m_befor_play_difficulty");
    // Defaults by region, as init() gives them; an unknown region keeps km and JP.
    const int32_t region = m_data.m_region;
    // Region 1 defaults to miles and US, region 2 to km and US, and any other region to km and JP.
    // This matches init for regions 0, 1 and 2.
    checkRange(&g.m_speed_meter_mark, SPEED_METER_MARK_KM, SPEED_METER_MARK_MILE,
               region == 1 ? SPEED_METER_MARK_MILE : SPEED_METER_MARK_KM, "m_speed_meter_mark");
    checkRange(&g.m_language_mode, LANGUAGE_MODE_JP, LANGUAGE_MODE_CN,
               region == 1 || region == 2 ? LANGUAGE_MODE_US : LANGUAGE_MODE_JP, "m_language_mode");
    checkRange(&g.m_cabinet_color, CABINET_COLOR_ORANGE, CABINET_COLOR_GREEN, 0, "m_cabinet_color");
    checkFlag(&g.m_adv_sound, 1, "m_adv_sound");
    checkFlag(&g.m_winner_continue, 0, "m_winner_continue");
    checkFlag(&g.m_adv_motion, 1, "m_adv_motion");
}

bool clBackup::write()
{
    bool served;
    return write_(&served);
}

bool clBackup::write_(bool* hserved)
{
    // The main calibration is mirrored into the small image before every write.
    std::memcpy(m_data2.m_steer_device, m_data.m_steer_device, sizeof m_data2.m_steer_device);
    std::vector<uint8_t> small(sizeof(stBackupData2), 0), main(sizeof(stBackupData), 0);
    std::memcpy(small.data(), &m_data2, sizeof m_data2);
    std::memcpy(main.data(), &m_data, sizeof m_data);
    setRecordInfo();
    // A skipped record keeps this error code, so ok is false whenever a record is held back.
    int rc_small = AM_BACKUP_ERR_SRAM, rc_main = AM_BACKUP_ERR_SRAM;
    if (!m_small_unread) {
        TickLock lock;
        rc_small = amBackupRecordWriteDup(small.data(), l_backup_info2);
    }
    if (!m_main_unread) {
        TickLock lock;
        rc_main = amBackupRecordWriteDup(main.data(), l_backup_info);
    }
    const bool ok = rc_small == 0 && rc_main == 0;
    *hserved = (m_small_unread || rc_small == 0) && (m_main_unread || rc_main == 0);
    reportWrite_(ok);
    return ok;
}

void clBackup::reportWrite_(bool hok)
{
    // Logs only when success changes against the last write, so a write that keeps failing is
    // reported once.
    if (hok != !m_write_error) {
        if (hok) {
            std::fprintf(stderr, "backup: written again\n");
        } else if (m_main_unread || m_small_unread) {
            std::fprintf(stderr, "backup: not written: a record that could not be read is kept as it is\n");
        } else {
            std::fprintf(stderr, "backup: the write failed; it is tried again every frame\n");
        }
    }
    m_write_error = !hok;
}

void clBackup::update()
{
    if (!m_write_request) {
        return;
    }
    // A record held back because it could not be read is no failed write:
    // the other one is written once, not again every frame.
    bool served;
    write_(&served);
    // Without being served, the request stays set and the write is tried again on the next call.
    if (served) {
        m_write_request = false;
    }
}

void clBackup::addRunTime()
{
    if (clAppSystem::isLive()) {
        clAppSystem::getInstance().addRunTime(m_data.m_game_io.m_total_time);
    }
}

bool clBackup::read()
{
    emRead small, main;
    readRecords_(&small, &main);
    if (main == READ_OK) {
        checkSettings_();
    }
    // Re-reads both records and is true only when both read. The settings check runs whenever the
    // main record read, even if the small one did not.
    return small == READ_OK && main == READ_OK;
}

int clBackup::serialize(char* hdata, size_t hsize, bool hflag) const
{
    // The whole buffer is zeroed first, so any bytes past the image stay 0, and so does all of it
    // when -1 is returned.
    std::memset(hdata, 0, hsize);
    if (hflag && hsize >= sizeof m_data) {
        std::memcpy(hdata, &m_data, sizeof m_data);
        return int(sizeof m_data);
    }
    if (!hflag && hsize >= sizeof m_data2) {
        std::memcpy(hdata, &m_data2, sizeof m_data2);
        return int(sizeof m_data2);
    }
    return -1;
}

bool clBackup::realize(char* hdata, size_t hsize, bool hflag)
{
    // A main image is range-checked on the way in; a small image is taken as it is.
    if (hflag && hsize >= sizeof m_data) {
        std::memcpy(&m_data, hdata, sizeof m_data);
        checkSettings_();
        return true;
    }
    if (!hflag && hsize >= sizeof m_data2) {
        std::memcpy(&m_data2, hdata, sizeof m_data2);
        return true;
    }
    // A buffer too small for the chosen image resets the data to init's defaults and returns
    // false.
    init();
    return false;
}
