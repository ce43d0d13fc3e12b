// Arbitrary bytes as a stage's camera tables (first byte even) or as its
// environment-zone script (odd): nothing may crash, and nothing that comes
// out may be non-finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "datawriter/race_views.h"
#include "kelmor/race/point_camera.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/start_befor_camera.h"
#include "kelmor/race/start_camera.h"
#include "kernel/sq_app_conf.h"

namespace {

// Aborts on NaN or infinity, so any non-finite value the camera or zone code produces is reported
// by the fuzzer as a crash.
void check(float v)
{
    if (!std::isfinite(v)) std::abort();
}
void check(const stVector3& v)
{
    check(v.x);
    check(v.y);
    check(v.z);
}

// Runs once per process. It works in a directory named after the process id and moves into it so
// that the relative data paths written later land there. It returns false when the move or the
// race view data write fails, and then every input is skipped. The mkdir result is ignored, so a
// directory left by an earlier run is reused.
bool prepare()
{
    std::string dir = "/tmp/kelmor-fuzz-cam-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    if (chdir(dir.c_str()) != 0) return false;
    std::string error;
    clSqAppConf::create("none/kernel.nut");
    return demodata::writeRaceViewData(".", &error);
}

// If the file cannot be opened, nothing is written and the stage reads whatever file is already
// there.
void writeAll(const char* hpath, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(hpath, "wb");
    if (f == nullptr) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = prepare();
    if (!ready || size < 1) return 0;
    // Only the low bit of the first byte decides the branch: 0x02 goes to the tables and 0x03 to
    // the zone script. The byte is then dropped, so the file content starts at the second byte.
    const bool tables = (data[0] & 1) == 0;
    ++data;
    --size;
    if (tables) {
        // The same bytes serve as both the before and after tables.
        writeAll("data-kelmor/camera/race_before_camera_canyon.csv", data, size);
        writeAll("data-kelmor/camera/race_after_camera_canyon.csv", data, size);
        clStartBeforCamera fly;
        fly.init(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, 0, nullptr);
        for (int i = 0; i < 3; ++i) fly.update(1);
        check(fly.m_camera_pos);
        check(fly.m_scrutiny_point);
        clMatrix car;
        car.identity();
        for (int mode = 0; mode < 3; ++mode) {
            clStartCamera s;
            s.init(mode, &car, nsKelmorGameDef::STAGE_ID_GRAND_CANYON, 0, mode == 1);
            // Counts 180, 173 and so on down to 5, which is 26 steps, so the counter never reaches
            // zero or goes negative.
            for (int cnt = 180; cnt > 0; cnt -= 7) s.up_date(cnt);
            check(s.m_distance);
            for (int i = 0; i < 3; ++i) check(s.m_center_pos[i]);
        }
        clVector3 eye(1.0f, 2.0f, 3.0f);
        clPointCameraManage m;
        m.init(nsKelmorGameDef::STAGE_ID_GRAND_CANYON, &eye);
        for (const stPointCameraDate& e : m.m_camera_date) check(e.point_pos);
        m.findEntry(17);
    } else {
        writeAll("data-kelmor/config/race_event_st01.nut", data, size);
        clRaceEvent ev(nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
        // The probes are the origin, an ordinary point, a negative point and one far outside any
        // plausible zone. Each is followed by an update before the parameters are read.
        float probes[4][2] = {{0.0f, 0.0f}, {300.0f, 1400.0f}, {-50.0f, -50.0f}, {1e6f, -1e6f}};
        for (const auto& p : probes) {
            ev.setCarPosition(0, p[0], 0.0f, p[1]);
            ev.update();
            const stHDRParam& h = ev.getHDRParam();
            check(h.m_gamma_threshold);
            check(h.m_luminance_threshold);
            check(h.m_depth_offset);
            check(h.m_depth_max);
            check(h.m_depth_scale);
            const stReverbParam& r = ev.getReverbParam();
            check(r.m_decay_time);
            check(r.m_environment_size);
        }
        // Only the intensity and the first colour component of both area lights are checked, after
        // the last probe.
        for (const sParallelLight* l : {ev.getAreaLight1ParamPtr(), ev.getAreaLight2ParamPtr()}) {
            check(l->m_inten);
            check(l->m_color[0]);
        }
    }
    return 0;
}
