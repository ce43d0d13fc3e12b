// The race console driven through its setters and run ids with arbitrary
// values (non-finite, negative, huge), as a damaged race state would feed
// it: no crash, no read outside a digit table. The first byte picks the mode
// and language; then each five bytes are one call and its value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kelmor/console/race_console.h"
#include "kelmor/records/game_backup.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "support/gl_window.h"

namespace {

// The console makes its sprite batches' buffers: it needs a GL context.
bool openWindow()
{
    static testsupport::GlWindow* window = new testsupport::GlWindow();
    return window->isOpen() || window->open(64, 64);
}

void bindImages()
{
    if (!clImageResourceManager::isLive()) {
        clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    }
}

float asFloat(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool gl = openWindow();
    if (!gl) {
        std::fprintf(stderr, "console fuzz: no GL window (run it under scripts/with-display)\n");
        std::exit(1);
    }
    if (size < 1) {
        return 0;
    }
    bindImages();
    const nsKelmorGameDef::emGameMode mode = nsKelmorGameDef::emGameMode(data[0] % 3);
    const bool demo = (data[0] & 0x80) != 0;
    std::unique_ptr<clRaceConsole> k(
        new clRaceConsole(mode, nsKelmorGameDef::PLAYER_ID_1, nsKelmorGameDef::emStageId((data[0] >> 2) % 4), 19, demo));
    for (size_t i = 1; i + 5 <= size; i += 5) {
        uint32_t v;
        std::memcpy(&v, data + i + 1, 4);
        const int n = int32_t(v);
        const float f = asFloat(v);
        switch (data[i] % 22) {
        case 0: k->setTimeLimit(f); break;
        case 1: k->setTotalTime(f); break;
        case 2: k->setLapTime(f); break;
        case 3: k->setLapTime_LapOver(f, n >> 24); break;
        case 4: k->setTopTime(f); break;
        case 5: k->setRank(n); break;
        case 6: k->setRankAll(n); break;
        case 7: k->setLap(n); break;
        case 8: k->setLapAll(n); break;
        case 9: k->setBoostGauge(f, (n & 1) != 0); break;
        case 10: k->setBoostPoint(n); break;
        case 11: k->setSpeed(n); break;
        case 12: k->setTimeExtend(n, f); break;
        case 13: k->run(n % 9); break;
        case 14: k->createResult(nsKelmorGameDef::emGameMode(n % 4)); break;
        case 15: k->setStart(); break;
        case 16: k->setTimeUp(); break;
        case 17: k->setFinish(); break;
        case 18: k->setupLossTime(nsKelmorGameDef::emPlayerId(n % 30)); break;
        case 19: k->setGoalPlayerLossTime(nsKelmorGameDef::emPlayerId(n % 30)); break;
        case 20: k->setCountDownConsoleDisp((n & 1) != 0); break;
        default:
            if (k->boostPoint() != nullptr) {
                k->boostPoint()->changeBoostComboNum(n, int32_t(v * 2654435761u));
            }
            break;
        }
    }
    return 0;
}
