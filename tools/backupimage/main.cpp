/*
 * A command-line tool that builds, inspects or patches the game's backup memory images on disk.
 * write starts from the default settings of a chosen region and applies key=value settings through
 * apply. It then stores the main and small records twice each into an SRAM file of kSramSize
 * bytes, keeping the file's other bytes. dump checks every stored copy and prints the settings of
 * the first good main copy. credit rewrites the credit record copies in a settings-memory file.
 * Exit status is 0 on success, 1 when a file cannot be read or written, and 2 for bad arguments.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelmor/records/game_backup.h"
#include "kelmor/records/ranking_memory.h"
#include "kernel/app_system.h"
#include "platform/amBackup.h"
#include "platform/am_sysdata.h"

namespace {

// Size of the SRAM image; readSram pads or cuts every file to it, so each record copy in kMain and
// kSmall must lie within it.
constexpr size_t kSramSize = 0x40000;

// The defaults of a cabinet of the region the app system holds; no memory
// is read.
class ToolImage : public clBackup {
public:
    ToolImage() {}
};

void usage()
{
    std::fprintf(stderr,
                 "usage: kelmor-backup write SRAMFILE [key=value ...]\n"
                 "       kelmor-backup dump SRAMFILE\n"
                 "       kelmor-backup credit EEPROMFILE service=0|1\n"
                 "keys: region difficulty speed language motion torque link machines color\n"
                 "      adv_sound adv_motion winner_continue total_time month center\n"
                 "      accel=MIN:MAX  brake=MIN:MAX (both pedal calibrations)\n"
                 "      plays=STAGE:N  time=STAGE:RANK:MS:NAME:CAR  record=STAGE\n");
}

// Parses with base 0, so "0x10" gives 16 and "017" gives 15, while "08" fails because parsing
// stops at the 8; trailing text, overflow or a value outside [lo, hi] returns false and leaves
// *out untouched.
bool number(const std::string& text, long long lo, long long hi, long long* out)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Splits at every colon and keeps empty parts: "1:2:" gives "1", "2" and "", and text without a
// colon gives itself as the only field.
std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t colon; (colon = text.find(':', at)) != std::string::npos; at = colon + 1) {
        out.push_back(text.substr(at, colon - at));
    }
    out.push_back(text.substr(at));
    return out;
}

// Returns true only when the key is known and its value parses in range; plain numbers are tried
// first, then the colon forms, and anything matching none ends in false.
bool apply(clBackup& b, const std::string& key, const std::string& value)
{
    long long v = 0;
    stGameIo& g = b.getGameIo();
    stHardSetting& h = b.getHardSetting();
    struct Int {
        const char* key;
        long long lo, hi;
        int32_t* field;
    } ints[] = {
        {"difficulty", 0, 4, &g.m_difficulty},   {"speed", 0, 1, &g.m_speed_meter_mark},
        {"language", 0, 2, &g.m_language_mode},  {"motion", 0, 3, &h.m_motion_level},
        {"torque", 0, 2, &h.m_trq_level},        {"link", 0, 3, &h.m_link_id},
        {"machines", 1, 4, &h.m_total_machine},  {"color", 0, 3, &g.m_cabinet_color},
        {"center", 0, 0xFFFF, &b.getVolumeSetting(0).m_center},
    };
    for (const Int& i : ints) {
        if (key == i.key) {
            if (!number(value, i.lo, i.hi, &v)) return false;
            *i.field = int32_t(v);
            // The table wrote the first volume setting's centre; the second is copied here so both
            // devices share one centre.
            if (i.field == &b.getVolumeSetting(0).m_center) b.getVolumeSetting(1).m_center = int32_t(v);
            return true;
        }
    }
    struct Byte {
        const char* key;
        long long hi;
        uint8_t* field;
    } bytes[] = {{"adv_sound", 1, &g.m_adv_sound},
                 {"adv_motion", 1, &g.m_adv_motion},
                 {"winner_continue", 1, &g.m_winner_continue},
                 {"month", 255, &g.m_teamrank_month}};
    for (const Byte& i : bytes) {
        if (key == i.key) {
            if (!number(value, 0, i.hi, &v)) return false;
            *i.field = uint8_t(v);
            return true;
        }
    }
    if (key == "total_time") {
        if (!number(value, 0, 0xFFFFFFFFll, &v)) return false;
        g.m_total_time = uint32_t(v);
        return true;
    }
    const std::vector<std::string> f = fields(value);
    if ((key == "accel" || key == "brake") && f.size() == 2) {
        long long lo = 0, hi = 0;
        // MAX is parsed with MIN as its lower bound, so "accel=300:200" is refused; the same pair
        // goes to both volume settings.
        if (!number(f[0], 0, 0xFFFF, &lo) || !number(f[1], lo, 0xFFFF, &hi)) return false;
        for (unsigned d = 0; d < 2; ++d) {
            int32_t* range = key == "accel" ? b.getVolumeSetting(d).m_accel : b.getVolumeSetting(d).m_brake;
            range[0] = int32_t(lo);
            range[1] = int32_t(hi);
        }
        return true;
    }
    long long stage = 0;
    // Every remaining form begins with a stage from 0 to 3, which indexes the per-stage arrays
    // below.
    if (f.empty() || !number(f[0], 0, 3, &stage)) return false;
    if (key == "plays" && f.size() == 2 && number(f[1], 0, 0xFFFFFFFFll, &v)) {
        b.getBookkeeping().m_stage[stage].m_num_play[0] = uint32_t(v);
        return true;
    }
    if (key == "record" && f.size() == 1) {
        stTARaceData& d = b.getTARaceData(static_cast<nsKelmorGameDef::emStageId>(stage));
        for (auto& row : d.speed_data) {
            // Every speed sample is set to 100 and init_data to 1, which dump prints as the
            // stage's record run.
            for (int32_t& s : row) s = 100;
        }
        d.init_data = 1;
        return true;
    }
    long long rank = 0, ms = 0, car = 0;
    // For example "time=2:0:83456:ABCDE:7" sets rank 0 of stage 2 to 83456 ms, name "ABCD" and car
    // 7.
    if (key == "time" && f.size() == 5 && number(f[1], 0, 19, &rank) && number(f[2], 0, 0xFFFFFFFFll, &ms) &&
        number(f[4], 0, 255, &car)) {
        stTimeRanking row = b.getRankingMemory().m_time_ranking[stage][rank];
        row.m_time_attack_time = uint32_t(ms);
        // The name takes at most four bytes and is zero padded, with no terminator when all four
        // are used, so dump prints it with %.4s.
        std::memset(row.m_time_attack_str, 0, 4);
        std::memcpy(row.m_time_attack_str, f[3].data(), f[3].size() < 4 ? f[3].size() : 4);
        row.m_time_attack_car_id = uint8_t(car);
        b.getRankingMemory().m_time_ranking[stage][rank] = row;
        return true;
    }
    return false;
}

// The main record's two copies lie back to back from MAIN_ADDRESS, each the size of stBackupData;
// kSmall lays out stBackupData2 the same way from SMALL_ADDRESS.
const AM_BACKUP_RECORD kMain[2] = {
    {&amBackupDevInfo_BbBuSram, clBackup::MAIN_ADDRESS, sizeof(stBackupData), 1, 1, "KEL1-5"},
    {&amBackupDevInfo_BbBuSram, clBackup::MAIN_ADDRESS + sizeof(stBackupData), sizeof(stBackupData), 1, 1, "KEL1-5"},
};
const AM_BACKUP_RECORD kSmall[2] = {
    {&amBackupDevInfo_BbBuSram, clBackup::SMALL_ADDRESS, sizeof(stBackupData2), 1, 1, "KEL1-1"},
    {&amBackupDevInfo_BbBuSram, clBackup::SMALL_ADDRESS + sizeof(stBackupData2), sizeof(stBackupData2), 1, 1,
     "KEL1-1"},
};

std::vector<uint8_t> readSram(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector, which becomes kSramSize zero bytes; a
    // longer file is cut to that size.
    std::vector<uint8_t> sram((std::istreambuf_iterator<char>(in)), {});
    sram.resize(kSramSize, 0);
    return sram;
}

int write(const char* path, int argc, char** argv)
{
    long long region = 0;
    // Region is read in a first pass, wherever it stands among the arguments, because it must be
    // set in the app system before the image takes its defaults; the app system is destroyed right
    // after, and the second pass skips region.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "region=", 7) == 0 && !number(argv[i] + 7, 0, 2, &region)) {
            std::fprintf(stderr, "kelmor-backup: %s: region is 0 to 2\n", argv[i]);
            return 2;
        }
    }
    clAppSystem::create();
    clAppSystem::getInstance().setRegionCode(static_cast<emRegionCode>(region));
    ToolImage image;
    clAppSystem::destroy();
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || (arg.compare(0, eq, "region") != 0 && !apply(image, arg.substr(0, eq), arg.substr(eq + 1)))) {
            std::fprintf(stderr, "kelmor-backup: %s: not a setting this tool knows, or out of range\n", argv[i]);
            usage();
            return 2;
        }
    }
    // Copied after every setting is applied, so both records end up with the same steering device
    // bytes.
    std::memcpy(image.m_data2.m_steer_device, image.m_data.m_steer_device, sizeof image.m_data2.m_steer_device);
    std::vector<uint8_t> sram = readSram(path);
    std::vector<uint8_t> main(sizeof(stBackupData)), small(sizeof(stBackupData2));
    std::memcpy(main.data(), &image.m_data, main.size());
    std::memcpy(small.data(), &image.m_data2, small.size());
    // Each buffer is validated once against its first copy's record, and the same bytes are then
    // stored at both copies' addresses.
    amBackupRecordValidate(&kMain[0], main.data());
    amBackupRecordValidate(&kSmall[0], small.data());
    for (const AM_BACKUP_RECORD& r : kMain) std::memcpy(&sram[r.m_StartAdr], main.data(), main.size());
    for (const AM_BACKUP_RECORD& r : kSmall) std::memcpy(&sram[r.m_StartAdr], small.data(), small.size());
    // The whole kSramSize image is written back, so a shorter input file grows to that size.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sram.data()), std::streamsize(sram.size()));
    if (!out) {
        std::fprintf(stderr, "kelmor-backup: %s: cannot write\n", path);
        return 1;
    }
    return 0;
}

int dump(const char* path)
{
    // The probe tells an unreadable file apart, since readSram alone would turn a missing file
    // into zeros.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        std::fprintf(stderr, "kelmor-backup: %s: cannot read\n", path);
        return 1;
    }
    const std::vector<uint8_t> sram = readSram(path);
    const stBackupData* data = nullptr;
    for (int c = 0; c < 2; ++c) {
        const int rc = amBackupRecordCheckValid(&kMain[c], &sram[kMain[c].m_StartAdr]);
        std::printf("main copy %d at 0x%X: %s\n", c, kMain[c].m_StartAdr, rc == 0 ? "good" : rc == -14 ? "bad CRC" : "bad id");
        // The first copy that checks good is used; the state of every copy is printed either way.
        if (rc == 0 && data == nullptr) data = reinterpret_cast<const stBackupData*>(&sram[kMain[c].m_StartAdr]);
    }
    for (int c = 0; c < 2; ++c) {
        const int rc = amBackupRecordCheckValid(&kSmall[c], &sram[kSmall[c].m_StartAdr]);
        std::printf("small copy %d at 0x%X: %s\n", c, kSmall[c].m_StartAdr, rc == 0 ? "good" : rc == -14 ? "bad CRC" : "bad id");
    }
    if (data == nullptr) {
        std::printf("no good main copy\n");
        return 1;
    }
    stBackupData d;
    // Copying out of the byte buffer gives an object correctly aligned for stBackupData.
    std::memcpy(&d, data, sizeof d);
    const stGameIo& g = d.m_game_io;
    const stHardSetting& h = d.m_hard_setting;
    std::printf("region %u\ncalibration centre %d %d\n", unsigned(d.m_region), int(d.m_steer_device[0].m_center),
                int(d.m_steer_device[1].m_center));
    std::printf("motion %d torque %d link %d machines %d\n", int(h.m_motion_level), int(h.m_trq_level),
                int(h.m_link_id), int(h.m_total_machine));
    std::printf("difficulty %d speed %d language %d color %d total_time %u\n", int(g.m_difficulty),
                int(g.m_speed_meter_mark), int(g.m_language_mode), int(g.m_cabinet_color), unsigned(g.m_total_time));
    std::printf("adv_sound %u adv_motion %u winner_continue %u month %u\n", unsigned(g.m_adv_sound),
                unsigned(g.m_adv_motion), unsigned(g.m_winner_continue), unsigned(g.m_teamrank_month));
    for (int s = 0; s < 4; ++s) {
        const stStage& st = d.m_bookkeeping.m_stage[s];
        const stTimeRanking best = d.m_ranking_memory.m_time_ranking[s][0];
        std::printf("stage %d: plays %u/%u, best %u ms %.4s car %u, record run %d\n", s, unsigned(st.m_num_play[0]),
                    unsigned(st.m_num_play[1]), unsigned(best.m_time_attack_time), best.m_time_attack_str,
                    unsigned(best.m_time_attack_car_id), int(d.m_time_attack_data[s].init_data));
    }
    return 0;
}

// The credit record of the main board's settings memory: the defaults with
// the service switch common to both chutes (0) or one per chute (1).
int credit(const char* path, int argc, char** argv)
{
    long long service = 0;
    // Exactly one argument, service=0 or service=1, is accepted.
    if (argc != 1 || std::strncmp(argv[0], "service=", 8) != 0 || !number(argv[0] + 8, 0, 1, &service)) {
        usage();
        return 2;
    }
    constexpr size_t kEepromSize = 0x2000;
    std::vector<uint8_t> image;
    {
        std::ifstream in(path, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    // As in readSram, a missing file starts as zeros, and the image is padded or cut to
    // kEepromSize.
    image.resize(kEepromSize, 0);
    AM_SYSDATA_CREDIT record;
    amSysData_InitCredit(&record);
    record.m_Config.ServiceType = static_cast<decltype(record.m_Config.ServiceType)>(service);
    amBackupRecordValidate(&amSysDataRecord_Credit[0], &record);
    // Every copy listed in amSysDataRecord_Credit receives the same validated record.
    for (const AM_BACKUP_RECORD& r : amSysDataRecord_Credit) {
        std::memcpy(&image[r.m_StartAdr], &record, sizeof record);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out) {
        std::fprintf(stderr, "kelmor-backup: %s: cannot write\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        usage();
        return 2;
    }
    // amBackupInit runs before any subcommand touches a backup record.
    amBackupInit();
    if (std::strcmp(argv[1], "write") == 0) return write(argv[2], argc - 3, argv + 3);
    if (std::strcmp(argv[1], "dump") == 0) return dump(argv[2]);
    if (std::strcmp(argv[1], "credit") == 0) return credit(argv[2], argc - 3, argv + 3);
    usage();
    return 2;
}
