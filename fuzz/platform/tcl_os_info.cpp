// Arbitrary kernel file contents fed to the test mode's system snapshot: the
// parsers directly, then the whole snapshot over a root whose files all hold
// the input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/root_path.h"
#include "platform/arcade/tcl_data.h"

namespace {

const char* const l_files[] = {
    "proc/sys/kernel/osrelease", "proc/meminfo", "proc/pci", "proc/ide/hdb/capacity", "proc/ide/hdb/model",
    "sys/bus/pci/devices/0000:01:00.0/vendor", "sys/bus/pci/devices/0000:01:00.0/device",
    "sys/bus/pci/devices/0000:01:00.0/class",
};

std::string makeRoot()
{
    char tmpl[] = "/tmp/kelmor-fuzz-osinfo-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) {
        std::abort();
    }
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string l_root = makeRoot();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Uint32 value = 0;
    std::string model;
    TclOsParseDecimal(text, &value);
    TclOsParseMemTotal(text, &value);
    TclOsParsePciModel(text, &model);

    for (const char* f : l_files) {
        const std::filesystem::path p = std::filesystem::path(l_root) / f;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    SetRootPath(l_root);
    TCL_OS_INFO info;
    SetRootPath("");
    return 0;
}
