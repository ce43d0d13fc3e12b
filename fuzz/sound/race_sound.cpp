// Bytes become the values of the race sound's three scripts (engine and
// music tuning, category volumes, car reverb) and a race's calls; the kit
// must never be handed a non-finite value, a volume outside 0..1 or a
// control outside 0..1000.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datawriter/demo_tree.h"
#include "datawriter/sound_data.h"
#include "kelmor/race/game_io.h"
#include "kelmor/sound/race_sound.h"
#include "kelmor/sound/race_sound_loader.h"
#include "kernel/sound_manager.h"
#include "standin/audio/adx.h"
#include "standin/audio/audio_kit.h"

namespace {

using namespace nsKelmorGameDef;

// Reads big-endian words and supplies zeros once the input runs out. For example, bytes 01 02 give
// v = 0x1, then 0x102, 0x10200, 0x1020000. Since n only falls, the command loop below always ends.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | (n > 0 ? (--n, *p++) : 0);
        return v;
    }
    // Reinterprets the raw bits, so NaN, infinities and denormals can all be produced.
    float f()
    {
        const uint32_t v = u32();
        float r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    // Can be negative, so in.i() % 100000 ranges over -99999..99999.
    int i() { return static_cast<int>(u32()); }
};

// Nine significant digits round-trip a float. A value such as 2 prints as "2" and gets ".0" added
// so the script reads it as a float, while 1e+20 already contains 'e' and is left as is.
std::string literal(float v)
{
    // The script language has no NaN or infinity literal: huge stands in.
    if (!std::isfinite(v)) return std::signbit(v) ? "-1e38" : "1e38";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return std::strchr(buf, '.') || std::strchr(buf, 'e') ? buf : std::string(buf) + ".0";
}

// Trace callback that parses each line the kit reports and aborts after printing it. It trips on a
// volume outside 0..1, a control outside 0..1000, a non-finite send level, or any other line
// containing "nan" or "inf". A NaN volume fails both comparisons and so counts as bad.
void check(const char* line, void*)
{
    int ply = 0;
    float a = 0, b = 0, c = 0, d = 0;
    int ctrl = 0;
    bool bad = false;
    if (std::sscanf(line, "criAuPly_SetVolume(ply%d, %g)", &ply, &a) == 2) {
        bad = !(a >= 0.0f && a <= 1.0f);
    } else if (std::sscanf(line, "criAuPly_SetControlIcs(ply%d, %d)", &ply, &ctrl) == 2) {
        bad = ctrl < 0 || ctrl > 1000;
    } else if (std::sscanf(line, "criAuPly_SetDrySendLevel(ply%d, %g, %g, %g, %g)", &ply, &a, &b, &c, &d) == 5) {
        bad = !(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d));
    } else if (std::strstr(line, "nan") != nullptr || std::strstr(line, "inf") != nullptr) {
        bad = true;
    }
    if (bad) {
        std::fprintf(stderr, "race sound handed the kit: %s\n", line);
        std::abort();
    }
}

const char* const l_LogicKey[17] = {
    "FADE_OUT_BGM_MIN",         "BGM_JUMP_FADE_OUT_SCALE", "BGM_JUMP_FADE_IN_SCALE",      "DELAY_ENGINE_SOUND_FRAME",
    "ENGINE_FUTILE_CYCLE_MIN",  "ENGINE_FUTILE_CYCLE_SCALE", "REGIST_OFF_ENGINE_STD_VOLUME",
    "REGIST_OFF_ENGINE_JUMP_VOLUME", "ENGINE_UP_FRAME",     "ENGINE_UP_WAIT_FRAME",        "ENGINE_UP_CROSS_FRAME",
    "ENGINE_DOWN_FRAME",        "ENGINE_DOWN_CROSS_TIMING", "ENGINE_JUMP_UP_FRAME",       "ENGINE_JUMP_DOWN_FRAME",
    "ENEMY_LISTENER_DIST_FRONT", "ENEMY_LISTENER_DIST_BACK",
};
// Parallel to l_LogicKey by index: true keys get an integer value, the others a float literal.
const bool l_LogicInt[17] = {false, false, false, true, false, false, false, false, true,
                             true,  true,  true,  true, true,  true,  false, false};
const char* const l_VolumeKey[9] = {"MASTER_VOLUME_SE", "MASTER_VOLUME_STREAM", "VOLUME_PLAYER_CAR",
                                    "VOLUME_OTHER_CAR", "VOLUME_GRD_ATTRIBUTE", "VOLUME_AMBIENT",
                                    "VOLUME_ONE_SHOT",  "VOLUME_BGM",           "VOLUME_VOICE"};

bool setUp()
{
    char tmpl[] = "/tmp/kelmor-fuzz-race-sound-XXXXXX";
    std::string error;
    // The data is written into the new directory before moving into it. Any failure here makes
    // every later input a no-op.
    if (mkdtemp(tmpl) == nullptr || !demodata::writeSoundData(tmpl, &error) || chdir(tmpl) != 0) return false;
    auKitSetOutput(AUKIT_OUTPUT_SILENT);
    clSoundManager::create(4L * 1024 * 1024);
    clRaceSoundLoader::create();
    clGameIo::create();
    clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    if (!ready) return 0;
    Bytes in{data, size};
    std::string logic, volume;
    // The input is consumed in this order: 17 logic values, 9 volumes, 2 reverb values, the stage
    // word, then commands.
    for (int k = 0; k < 17; ++k) {
        logic += std::string(l_LogicKey[k]) + " <- " +
                 (l_LogicInt[k] ? std::to_string(in.i() % 100000) : literal(in.f())) + ";\n";
    }
    for (const char* key : l_VolumeKey) volume += std::string(key) + " <- " + literal(in.f()) + ";\n";
    std::string error;
    demodata::writeFile("data-kelmor/sound/sound_car_logic_conf.nut", logic, &error);
    demodata::writeFile("data-kelmor/sound/volume_conf_master.nut", volume, &error);
    demodata::writeFile("data-global/sound/nut/set_reverb_param_car.nut",
                        "DecayTime <- " + literal(in.f()) + ";\nRoom <- " + std::to_string(in.i()) + ";\n", &error);

    // Tracing covers the race sound's whole life, including its destruction at the end of the
    // block, and is removed before returning.
    auKitSetTrace(check, nullptr);
    {
        clRaceSound s(GAME_MODE_SINGLE, static_cast<emStageId>(in.u32() % 4), PLAYER_ID_1, true);
        const int own = s.createCarSE(CAR_ID_DEFAULT, true);
        s.setFocus(own);
        const int other = s.createCarSE(CAR_ID_DEFAULT, false);
        s.createBGM();
        s.playCountGo();
        clSEManager& se = clSoundManager::getInstance().getSEManager();
        // Each command consumes a selector word and then its arguments. Arguments that fall past
        // the end of the input read as zero.
        while (in.n > 0) {
            switch (in.u32() % 12) {
            case 0: s.setCtrlEngine(own, in.i(), in.f(), in.f(), in.u32() & 1, in.f(), in.u32() & 1, true); break;
            case 1: s.setGrdAttr(own, in.u32(), in.u32(), in.u32(), in.u32()); break;
            case 2: s.setCtrlGrd(own, in.i()); break;
            case 3: s.setCtrlSqueal(own, in.i()); break;
            case 4: s.setPosition(other, in.f(), in.f(), in.f()); break;
            case 5: s.setListener(in.f(), in.f(), in.f(), in.f()); break;
            case 6: s.setCtrlEngine(other, in.i(), in.f(), 0.0f, false, 0.0f, false, true); break;
            case 7: s.setBoostVolume(own, in.f()); break;
            case 8: s.setVolumeConfig(in.f(), in.f(), in.f(), in.f(), in.f(), in.f(), in.f(), in.f(), in.f()); break;
            // For finite input the last argument lies in [0, 1).
            case 9: s.playTakeDownAlert(stVector3{0, 0, 0}, 0.0f, std::fmod(std::fabs(in.f()), 1.0f)); break;
            case 10: s.setCarivouPosition(clVector3(in.f(), in.f(), in.f())); break;
            default: s.playBoost(own); break;
            }
            // Every command is followed by one frame of sound, BGM, SE and stream updates, in this
            // order.
            s.update();
            s.updateBGM();
            se.update();
            ADXM_ExecMain();
        }
    }
    auKitSetTrace(nullptr, nullptr);
    return 0;
}
