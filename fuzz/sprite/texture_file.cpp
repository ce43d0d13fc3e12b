// The texture table's file read over any bytes. The table belongs to another
// thread, so registrations read and check the file and leave the GL upload
// waiting: no GL context is needed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "datawriter/dds_writer.h"
#include "sprite/mmtexctrl.h"

namespace {

void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    if (mm_control_texture == nullptr) {
        std::thread([] { mmCreateTextureControler(); }).join();
    }
    std::vector<uint8_t> img;
    if (data[0] & 1) {
        img.assign(data + 1, data + size);
    } else {
        img = (data[0] & 2) ? demodata::writeDds(8, 8, demodata::ddsCompressed("DXT1"), {std::vector<uint8_t>(32, 7)})
                            : demodata::checkerDds(8, 0xFF00FF00u, 0xFF0000FFu);
        patch(img, data + 1, size - 1);
    }
    static const std::string path = "/tmp/kelmor-fuzz-texture-" + std::to_string(getpid()) + ".dds";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(img.data(), 1, img.size(), f);
    std::fclose(f);
    int slot = mm_control_texture->setTexture(path.c_str(), 5, false, false);
    if (slot >= 0) {
        mm_control_texture->freeTexture(slot, false);
    }
    std::remove(path.c_str());
    return 0;
}
