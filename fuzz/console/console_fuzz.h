#pragma once

// What the console's fuzz targets share: the input read as bytes, ints and
// floats (zeros once it runs out), and the demo sprite set and race scripts
// written once into a folder of their own, with the image manager bound.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"

namespace consolefuzz {

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t u8() { return n > 0 ? (--n, *p++) : 0; }
    int i32()
    {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(u8()) << (8 * k);
        return int(v);
    }
    float f32()
    {
        uint32_t v = uint32_t(i32());
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
};

// False the first time; aborts when the data cannot be written.
inline bool setUpOnce(const char* hwho)
{
    static bool done = false;
    if (done) {
        return true;
    }
    done = true;
    char dir[] = "/tmp/kelmor-fuzz-XXXXXX";
    std::string error;
    if (mkdtemp(dir) == nullptr || !demodata::writeSpriteSet(dir, &error) ||
        !demodata::writeRaceScripts(dir, &error) || !demodata::writeCarTuneScripts(dir, &error) ||
        chdir(dir) != 0) {
        std::fprintf(stderr, "%s fuzz: no demo data: %s\n", hwho, error.c_str());
        std::abort();
    }
    clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    return false;
}

}  // namespace consolefuzz
