/*
 * Implements the data layer used by the test menus. It has thin wrappers that pass each system
 * record's image and descriptor pair to the backup library's read or write call, returning -1 when
 * there is no image. It also takes a snapshot of kernel, memory, video, sound and storage facts
 * from files under the path root. Constructors register themselves in each class's static m_this,
 * and destructors set it back to null. The credit wrapper's Save reaches the backup image through
 * TCL_DATA::m_this.
 */
#include "platform/arcade/tcl_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/root_path.h"
#include "platform/amBackup.h"
#include "platform/amCredit.h"
#include "platform/am_osinfo.h"

TCL_STATIC_INFO* TCL_STATIC_INFO::m_this = nullptr;
TCL_NETWORK_TYPE* TCL_NETWORK_TYPE::m_this = nullptr;
TCL_CREDIT_CONFIG* TCL_CREDIT_CONFIG::m_this = nullptr;
TCL_BACKUP_INFO* TCL_BACKUP_INFO::m_this = nullptr;
TCL_OS_INFO* TCL_OS_INFO::m_this = nullptr;
TCL_SWITCH_DATA* TCL_SWITCH_DATA::m_this = nullptr;
TCL_JVS_CONTEXT* TCL_JVS_CONTEXT::m_this = nullptr;
TCL_BOOT* TCL_BOOT::m_this = nullptr;
TCL_DATA* TCL_DATA::m_this = nullptr;

namespace {

// A record wrapper without an image has nothing to read into or write from.
Int readRecord(const AM_BACKUP_RECORD* record, void* image)
{
    return image != nullptr ? amBackupRecordReadDup(record, image) : -1;
}

Int writeRecord(void* image, const AM_BACKUP_RECORD* record)
{
    return image != nullptr ? amBackupRecordWriteDup(image, record) : -1;
}

// At most max bytes of a file under the path root; false when it cannot be
// opened or read.
bool readBounded(const char* system_path, size_t max, std::string* text)
{
    const int fd = ::open(RootPath(system_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The buffer is sized to max first and trimmed afterwards to the bytes read; the loop ends at
    // max bytes, at end of file, or on a read error.
    text->resize(max);
    size_t got = 0;
    ssize_t n = 1;
    while (got < max && n > 0) {
        n = ::read(fd, &(*text)[got], max - got);
        // For example, with max 32 on a 9-byte class file, the first read gives 9 and the next
        // gives 0, so text ends as those 9 bytes.
        got += n > 0 ? size_t(n) : 0;
    }
    ::close(fd);
    text->resize(got);
    return n >= 0;
}

// A reply stored with its last byte (the line's newline) cut, as the
// snapshot keeps every text.
void storeLine(char* out, size_t size, const std::string& text)
{
    // For example, "5.10.0\n" stored into 16 bytes keeps 6 characters. A text longer than size
    // keeps its first size - 1 bytes, so in that case it is not the text's own last byte that is
    // cut.
    const size_t n = text.empty() ? 0 : std::min(text.size() - 1, size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string hexId(const std::string& sysfs_value)
{
    std::string v = sysfs_value.substr(0, sysfs_value.find('\n'));
    return v.compare(0, 2, "0x") == 0 ? v.substr(2) : v;
}

// "vendor:device" lines of the PCI functions of a class prefix ("0x0401" for
// audio); vendor empty takes every maker.
std::string sysfsPciDevices(const char* class_prefix, const char* vendor, size_t max)
{
    std::string out;
    const std::string dir = RootPath("/sys/bus/pci/devices");
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') {
            continue;
        }
        // base stays a system path because readBounded adds the root itself; adding RootPath here
        // as well would apply it twice.
        const std::string base = std::string("/sys/bus/pci/devices/") + e->d_name;
        std::string cls, ven, dev;
        // A class file reads like "0x040100", so the prefix "0x0401" selects that class whatever
        // its last byte is; vendor is compared in the form hexId gives, such as "1102".
        if (!readBounded((base + "/class").c_str(), 32, &cls) || cls.compare(0, std::strlen(class_prefix), class_prefix) != 0 ||
            !readBounded((base + "/vendor").c_str(), 32, &ven) || !readBounded((base + "/device").c_str(), 32, &dev)) {
            continue;
        }
        if (vendor[0] != '\0' && hexId(ven) != vendor) {
            continue;
        }
        out += hexId(ven) + ":" + hexId(dev) + "\n";
        if (out.size() >= max) {
            break;
        }
    }
    ::closedir(d);
    // The loop stops once out reaches max, and the cut can fall mid-line: with max 64 and 10-byte
    // lines, the seventh line makes 70 bytes, which are cut to 64.
    return out.substr(0, max);
}

bool readVideo(std::string* text)
{
    std::string pci;
    // When /proc/pci can be read but holds no model, the function fails without trying sysfs.
    if (readBounded("/proc/pci", 65536, &pci)) {
        std::string model;
        if (!TclOsParsePciModel(pci, &model)) {
            return false;
        }
        *text = model.substr(0, 63) + "\n";
        return true;
    }
    std::string ven, dev;
    // The sysfs path reads the same bus 1, device 0, function 0 that the /proc/pci parser looks
    // for, and gives "vendor:device".
    if (!readBounded("/sys/bus/pci/devices/0000:01:00.0/vendor", 32, &ven) ||
        !readBounded("/sys/bus/pci/devices/0000:01:00.0/device", 32, &dev)) {
        return false;
    }
    *text = (hexId(ven) + ":" + hexId(dev)).substr(0, 63) + "\n";
    return true;
}

}  // namespace

bool TclOsParseDecimal(const std::string& text, Uint32* value)
{
    size_t i = 0;
    // Only blanks and tabs are skipped; a leading newline or sign means there are no digits.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    uint64_t v = 0;
    const size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Accumulating in 64 bits catches overflow before it can wrap: "4294967296" fails and
        // "4294967295" passes. Anything after the digits is ignored.
        v = v * 10 + uint64_t(text[i] - '0');
        if (v > 0xFFFFFFFFu) {
            return false;
        }
    }
    if (i == first) {
        return false;
    }
    *value = Uint32(v);
    return true;
}

bool TclOsParseMemTotal(const std::string& meminfo, Uint32* megabytes)
{
    size_t at = 0;
    while (at < meminfo.size()) {
        const size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        const std::string line = meminfo.substr(at, end - at);
        std::string field;
        Uint32 kb = 0;
        // The first line that contains MemTotal and has a decimal in field 2, as amOsinfoGetField
        // counts fields, gives the result.
        if (line.find("MemTotal") != std::string::npos && amOsinfoGetField(line, 2, &field) &&
            TclOsParseDecimal(field, &kb)) {
            *megabytes = kb / 1024;
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool TclOsParsePciModel(const std::string& pci, std::string* model)
{
    // The header must match with exactly this spacing; the model is read from the line after it,
    // which ends at its newline or at the end of the text.
    const size_t at = pci.find("Bus  1, device   0, function  0:");
    if (at == std::string::npos) {
        return false;
    }
    const size_t next = pci.find('\n', at);
    if (next == std::string::npos) {
        return false;
    }
    const size_t end = std::min(pci.find('\n', next + 1), pci.size());
    return amOsinfoGetField(pci.substr(next + 1, end - next - 1), 6, model);
}

TCL_STATIC_INFO::TCL_STATIC_INFO(AM_SYSDATA_STATIC* image) : m_pStaticSetting(image) { m_this = this; }
TCL_STATIC_INFO::~TCL_STATIC_INFO() { m_this = nullptr; }
Int TCL_STATIC_INFO::Load() { return readRecord(amSysDataRecord_Static, m_pStaticSetting); }
Int TCL_STATIC_INFO::Save() { return writeRecord(m_pStaticSetting, amSysDataRecord_Static); }

TCL_NETWORK_TYPE::TCL_NETWORK_TYPE(AM_SYSDATA_NETWORK_TYPE* image) : m_pNetworkTypeSetting(image) { m_this = this; }
TCL_NETWORK_TYPE::~TCL_NETWORK_TYPE() { m_this = nullptr; }
Int TCL_NETWORK_TYPE::Load() { return readRecord(amSysDataRecord_NetworkType, m_pNetworkTypeSetting); }
Int TCL_NETWORK_TYPE::Save() { return writeRecord(m_pNetworkTypeSetting, amSysDataRecord_NetworkType); }

TCL_NETWORK_CONFIG::TCL_NETWORK_CONFIG(int ix, AM_SYSDATA_NETWORK* image)
    : m_ix(ix), m_pDevInfo(nullptr), m_pNetworkSetting(image)
{
    SelectDevice(ix);
}
// Because every index other than 0 maps to the Eth1 pair, TCL_DATA's extended and debug configs
// read and write the same EEPROM record.
void TCL_NETWORK_CONFIG::SelectDevice(Int index) { m_pDevInfo = index == 0 ? amSysDataRecord_Eth0 : amSysDataRecord_Eth1; }
Int TCL_NETWORK_CONFIG::Load() { return readRecord(m_pDevInfo, m_pNetworkSetting); }
Int TCL_NETWORK_CONFIG::Save() { return writeRecord(m_pNetworkSetting, m_pDevInfo); }

TCL_CREDIT_CONFIG::TCL_CREDIT_CONFIG(AM_SYSDATA_CREDIT* image) : m_pCreditConfigSetting(image) { m_this = this; }
TCL_CREDIT_CONFIG::~TCL_CREDIT_CONFIG() { m_this = nullptr; }
Int TCL_CREDIT_CONFIG::Load() { return readRecord(amSysDataRecord_Credit, m_pCreditConfigSetting); }

Int TCL_CREDIT_CONFIG::Save()
{
    AM_SYSDATA_BACKUP* backup = TCL_DATA::m_this != nullptr ? TCL_DATA::m_this->m_BackupInfo.m_pBackupInfo : nullptr;
    if (backup != nullptr) {
        amCreditLoadData(&backup->m_CreditData);
        amCreditIsModified(1);
        amCreditLoadBookkeeping(&backup->m_Bookkeeping);
        amCreditIsModified(2);
    }
    // Only the backup write's result is returned. It is -1 when there is no current TCL_DATA or no
    // backup image, even if the credit record was written, and in that case the credit-library
    // refresh above is skipped.
    writeRecord(m_pCreditConfigSetting, amSysDataRecord_Credit);
    return writeRecord(backup, amSysDataRecord_Backup);
}

TCL_BACKUP_INFO::TCL_BACKUP_INFO(AM_SYSDATA_BACKUP* image) : m_pBackupInfo(image) { m_this = this; }
TCL_BACKUP_INFO::~TCL_BACKUP_INFO() { m_this = nullptr; }
Int TCL_BACKUP_INFO::Load() { return readRecord(amSysDataRecord_Backup, m_pBackupInfo); }
Int TCL_BACKUP_INFO::Save() { return writeRecord(m_pBackupInfo, amSysDataRecord_Backup); }

// The setting is zeroed before Load runs, so any fact Load does not reach stays empty or zero.
TCL_OS_INFO::TCL_OS_INFO() : m_OsSetting{}
{
    m_this = this;
    Load();
}

TCL_OS_INFO::~TCL_OS_INFO() { m_this = nullptr; }

Bool TCL_OS_INFO::Load()
{
    TCL_OS_SETTING& s = m_OsSetting;
    std::string text;
    if (!readBounded("/proc/sys/kernel/osrelease", 16, &text)) {
        return 0;
    }
    storeLine(s.m_strKernel, sizeof s.m_strKernel, text);
    if (!readBounded("/proc/meminfo", 4096, &text) || !TclOsParseMemTotal(text, &s.m_MemorySize)) {
        return 0;
    }
    if (!readVideo(&text)) {
        return 0;
    }
    storeLine(s.m_strVideoModel, sizeof s.m_strVideoModel, text);
    // A maker's own audio controller first; a short reply means none.
    text = sysfsPciDevices("0x0401", "1102", 64);
    // One "vvvv:dddd\n" line is 10 bytes, so 9 or fewer means no audio controller from that maker;
    // the second search accepts any maker. An empty result is stored as empty text and never makes
    // Load fail.
    if (text.size() <= 9) {
        text = sysfsPciDevices("0x0401", "", 64);
    }
    storeLine(s.m_strSoundModel, sizeof s.m_strSoundModel, text);
    Uint32 sectors = 0;
    // The IDE proc file is tried first, then sysfs. If both fail, or the text has no leading
    // digits, Load returns 0.
    if (!(readBounded("/proc/ide/hdb/capacity", 32, &text) || readBounded("/sys/block/sdb/size", 32, &text)) ||
        !TclOsParseDecimal(text, &sectors)) {
        return 0;
    }
    // The count is in 512-byte sectors, 2048 to a megabyte: 8388608 sectors give 4096.
    s.m_StorageSize = sectors / 2048;
    if (!(readBounded("/proc/ide/hdb/model", 64, &text) || readBounded("/sys/block/sdb/device/model", 64, &text))) {
        return 0;
    }
    storeLine(s.m_strStorageModel, sizeof s.m_strStorageModel, text);
    return 1;
}

TCL_SWITCH_DATA::TCL_SWITCH_DATA(Uint8* pushsw, AM_JVS_NODE_INFO* info, AM_JVSP_REQUEST* request, AM_JVSP_ACK* ack)
    : m_pPushSwData(pushsw), m_pJvsNodeInfo(info), m_pJvsRequest(request), m_pJvsAcknowledge(ack)
{
    m_this = this;
}
TCL_SWITCH_DATA::~TCL_SWITCH_DATA() { m_this = nullptr; }

TCL_JVS_CONTEXT::TCL_JVS_CONTEXT() : m_NodeCount(0), m_NodeInfo{}, m_pJvsRequest{}, m_pJvsAcknowledge{} { m_this = this; }
TCL_JVS_CONTEXT::~TCL_JVS_CONTEXT() { m_this = nullptr; }

// When boot is not null, exactly 64 bytes are copied from it; when it is null, m_Boot stays
// zeroed.
TCL_BOOT::TCL_BOOT(const void* boot) : m_Boot{}
{
    if (boot != nullptr) {
        std::memcpy(m_Boot, boot, sizeof m_Boot);
    }
    m_this = this;
}
TCL_BOOT::~TCL_BOOT() { m_this = nullptr; }

// With no images, every record wrapper's Load and Save return -1. Both constructors build
// m_OsInfo, so each TCL_DATA reads the OS facts once. m_this is set in the body, after every
// member has been built.
TCL_DATA::TCL_DATA() : m_NetworkConfigMain(0), m_NetworkConfigExtended(1), m_NetworkConfigDebug(2) { m_this = this; }

TCL_DATA::TCL_DATA(AM_SYSDATA_STATIC* static_info, AM_SYSDATA_NETWORK_TYPE* network_type, AM_SYSDATA_NETWORK* main,
                   AM_SYSDATA_NETWORK* extended, AM_SYSDATA_NETWORK* debug, AM_SYSDATA_CREDIT* credit,
                   AM_SYSDATA_BACKUP* backup, const void* boot)
    : m_StaticInfo(static_info),
      m_NetworkType(network_type),
      m_NetworkConfigMain(0, main),
      m_NetworkConfigExtended(1, extended),
      m_NetworkConfigDebug(2, debug),
      m_CreditConfig(credit),
      m_BackupInfo(backup),
      m_Boot(boot)
{
    m_this = this;
}

TCL_DATA::~TCL_DATA() { m_this = nullptr; }
