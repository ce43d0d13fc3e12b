/*
 * Reads link values, devices and batchers for the HUD, and checks each value where it enters.
 * Out-of-range cabinet slots, colours, car ids and car slots give a fixed fallback. Each bad value
 * is reported once per key through one mutex-guarded set shared by every caller for the whole run.
 */
#include "kelmor/console/console_link_values.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "kelmor/console/console_util.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/input_device.h"

void ConsoleReportOnce(const char* hkey, const char* hmessage, int hvalue)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    std::lock_guard<std::mutex> g(lock);
    // insert() succeeds only the first time a key is seen. A later report under the same key
    // prints nothing, even with a different value.
    if (seen.insert(hkey).second) {
        std::fprintf(stderr, "race console: %s (%d)\n", hmessage, hvalue);
    }
}

int ConsoleCabinetColor(int hcabinet)
{
    clGameIo* io = ConsoleGameIo();
    if (io == nullptr || hcabinet < 0 || hcabinet > 3) {
        return -1;
    }
    // Read as the raw integer, so a stored value outside the enumeration is range-checked rather
    // than loaded as an enumerator.
    const int c = ConsoleRawValue(io->m_cabinet_color[hcabinet]);
    if (c < 0 || c > 3) {
        ConsoleReportOnce("cabinet colour", "a cabinet colour outside 0..3 is left unshown", c);
        return -1;
    }
    return c;
}

int ConsoleCarIndex(int hcabinet)
{
    clGameIo* io = ConsoleGameIo();
    if (io == nullptr || hcabinet < 0 || hcabinet > 3) {
        return 0;
    }
    const int c = ConsoleRawValue(io->m_car_id[hcabinet]);
    if (c < 0 || c > 5) {
        ConsoleReportOnce("car id", "a player car id outside 0..5 counts as 0", c);
        return 0;
    }
    return c;
}

const clGameRule::clCarWork* ConsoleCarWork(int hplayer_id)
{
    clGameRule* rule = ConsoleGameRule();
    if (rule == nullptr || hplayer_id < 0 || hplayer_id >= nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL) {
        return nullptr;
    }
    return &rule->mimp_car_list[hplayer_id];
}

clInputInterface* ConsoleInput(int hindex)
{
    clInputInterface* d = hindex >= 0 ? clInputDevice::get(unsigned(hindex)) : nullptr;
    if (d == nullptr) {
        // Index 0 has its own key. Every other index shares "input n", so only the first missing
        // one of them is reported.
        ConsoleReportOnce(hindex == 0 ? "input 0" : "input n",
                          "an input device is missing: it reads as wheel 0, start released", hindex);
    }
    return d;
}

bool ConsoleMirrorMode()
{
    clGameIo* io = ConsoleGameIo();
    return io != nullptr && io->m_mirror_mode;
}

bool ConsoleMirrorView()
{
    clGameIo* io = ConsoleGameIo();
    return io != nullptr && io->m_mirror_mode && io->m_mirror_mode_start_flip;
}

clSpriteManager* ConsoleSpriteManager(clSpriteManager* hsprite_manager)
{
    // Falls back to the shared batcher only while graphics is live, so the result can still be
    // null.
    if (hsprite_manager == nullptr && clGraphics::isLive()) {
        return clGraphics::getInstance().m_sprite_manager_adrs[clGraphics::SPRITE_PRW_0];
    }
    return hsprite_manager;
}

NNS_MATRIX ConsoleFacingPosture(const NNS_MATRIX& hcamera, float hscale, bool hmirrored, float hx, float hy,
                                float hz)
{
    clMatrix b;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Transposes the camera matrix, turning its rotation back.
            b.list[4 * r + c] = hcamera.M[4 * c + r];
        }
    }
    b.list[12] = hcamera.M[3];
    b.list[13] = hcamera.M[7];
    b.list[14] = hcamera.M[11];
    b.list[3] = b.list[7] = b.list[11] = 0.0f;
    b.list[15] = 1.0f;
    clMatrix m;
    m.identity();
    // A negative x scale mirrors the sprite.
    m.list[0] = hmirrored ? -hscale : hscale;
    m.list[5] = hscale;
    m.list[10] = hscale;
    m.mul(&b);
    // The given position replaces whatever translation the product carried.
    m.list[12] = hx;
    m.list[13] = hy;
    m.list[14] = hz;
    NNS_MATRIX n;
    for (int e = 0; e < 16; ++e) {
        n.M[e] = m.list[e];
    }
    return n;
}
