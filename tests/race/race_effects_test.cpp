// The effects in whole races as the game draws them: on each stage a
// recorded run of the own truck (its inputs, as the race records them,
// stored beside the reference pictures) replayed as the attract replay plays
// a run, with rand seeded; the finished scene read back after chosen frames.
// Probes look where an effect should be (a world point projected with the
// camera the race drew with) for the demo colour of that effect, against a
// look without it; chosen frames match stored pictures
// (KELMOR_WRITE_REFERENCE=1 rewrites them, KELMOR_RECORD_RUN=1 records the
// runs again with the centre-line driver).
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datawriter/demo_tree.h"
#include "datawriter/effect_models.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/car_broken_piece_manager.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_effector.h"
#include "kelmor/effect/car_light.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_water.h"
#include "kelmor/effect/effect_water_impl.h"
#include "kelmor/car/enemycar.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/seq_race.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "race/race_scene_picture.h"
#include "support/race_load.h"

using namespace nsKelmorGameDef;
using namespace racepicture;

namespace {

// The race's camera as its last draw left it (the slot above the base view
// keeps it; the HUD only widens its rectangle), for projecting world points
// into the finished scene.
class Projector {
public:
    Projector()
    {
        clGraphics& g = clGraphics::getInstance();
        g.pushView(false);
        const clView& v = g.getView();
        for (int i = 0; i < 16; ++i) {
            m_model[i] = v.getCameraMatrix().M[i];
            m_proj[i] = v.getProjectionMatrix().M[i];
        }
        m_viewport[0] = 0;
        m_viewport[1] = 0;
        m_viewport[2] = kWidth;
        m_viewport[3] = kHeight;
        g.popView();
    }
    // Scene pixel (x right, y up) of a world point; false behind the camera
    // or off the scene.
    bool at(const clVector3& hp, int* hx, int* hy) const
    {
        // Behind the eye a point projects mirrored into the picture.
        if (m_model[2] * hp.x + m_model[6] * hp.y + m_model[10] * hp.z + m_model[14] >= 0.0) return false;
        double x = 0, y = 0, z = 0;
        if (gluProject(hp.x, hp.y, hp.z, m_model, m_proj, m_viewport, &x, &y, &z) != GL_TRUE || z <= 0.0 ||
            z >= 1.0) {
            return false;
        }
        *hx = int(x);
        *hy = int(y);
        return *hx >= 0 && *hy >= 0 && *hx < kWidth && *hy < kHeight;
    }

private:
    double m_model[16], m_proj[16];
    int m_viewport[4];
};

const uint8_t* pixelAt(const std::vector<uint8_t>& hpx, int hx, int hy)
{
    return &hpx[(size_t(hy) * kWidth + size_t(hx)) * 4];
}

// Pixels of the box of half size hr around (hx, hy) for which hwant holds.
template <class F>
int countAround(const std::vector<uint8_t>& hpx, int hx, int hy, int hr, F hwant)
{
    int n = 0;
    for (int y = std::max(0, hy - hr); y < std::min(kHeight, hy + hr); ++y) {
        for (int x = std::max(0, hx - hr); x < std::min(kWidth, hx + hr); ++x) n += hwant(pixelAt(hpx, x, y)) ? 1 : 0;
    }
    return n;
}

// The demo colours' looks over the stages' grounds: the boost body and ring
// (blue), sparks (bright yellow), splashes (light blue over the river), the
// herd's snow dust (bluish white), the orb head (red), the lit brake light
// (the half light stays darker). Sparks and the orb's head glow white where
// they lie over light ground or gather.
bool boostBlue(const uint8_t* hc) { return hc[2] > 150 && hc[2] > hc[0] + 60 && hc[1] > hc[0]; }
bool whiteHot(const uint8_t* hc) { return hc[0] > 235 && hc[1] > 235 && hc[2] > 235; }
bool sparkYellow(const uint8_t* hc)
{
    return (hc[0] > 170 && hc[1] > hc[0] * 3 / 4 && hc[2] + 50 < hc[1]) || whiteHot(hc);
}
bool splashBlue(const uint8_t* hc) { return hc[2] >= 145 && hc[1] >= 95 && hc[2] > hc[0] + 50; }
bool snowDust(const uint8_t* hc) { return hc[0] > 90 && hc[2] > 110 && hc[2] >= hc[0] + 20; }
bool orbRed(const uint8_t* hc)
{
    return (hc[0] > 200 && hc[1] < hc[0] * 2 / 3 && hc[2] < hc[0] * 2 / 3) || whiteHot(hc);
}
bool brakeRed(const uint8_t* hc) { return hc[0] >= 250 && hc[1] < 110 && hc[2] < 110; }

// A point of the truck's own frame and back: the same place about the
// truck can be looked at in another frame.
clVector3 toTruck(const clMatrix& hm, const clVector3& hw)
{
    const float* m = hm.list;
    const float dx = hw.x - m[12], dy = hw.y - m[13], dz = hw.z - m[14];
    return clVector3(dx * m[0] + dy * m[1] + dz * m[2], dx * m[4] + dy * m[5] + dz * m[6],
                     dx * m[8] + dy * m[9] + dz * m[10]);
}
clVector3 toWorld(const clMatrix& hm, const clVector3& hl)
{
    const float* m = hm.list;
    return clVector3(m[12] + hl.x * m[0] + hl.y * m[4] + hl.z * m[8], m[13] + hl.x * m[1] + hl.y * m[5] + hl.z * m[9],
                     m[14] + hl.x * m[2] + hl.y * m[6] + hl.z * m[10]);
}

// The change from the mean colour hwithout to hwith: its length and its
// angle (degrees) to where an effect of colour hrgb would move it, towards
// hrgb (blended) or along it (additive).
void colourChange(const double* hwith, const double* hwithout, uint32_t hrgb, bool hadditive, double* hlength,
                  double* hangle)
{
    double want[3], d[3];
    const double rgb[3] = {double(hrgb >> 16 & 0xFF), double(hrgb >> 8 & 0xFF), double(hrgb & 0xFF)};
    for (int c = 0; c < 3; ++c) {
        d[c] = hwith[c] - hwithout[c];
        want[c] = hadditive ? rgb[c] : rgb[c] - hwithout[c];
    }
    const double dd = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double ww = std::sqrt(want[0] * want[0] + want[1] * want[1] + want[2] * want[2]);
    *hlength = dd;
    const double cosine = dd * ww > 0.0 ? (d[0] * want[0] + d[1] * want[1] + d[2] * want[2]) / (dd * ww) : -1.0;
    *hangle = std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180.0 / M_PI;
}

// What an effect adds at its own places, against the same places about the
// truck in frames without it: the mean colour of small boxes around the
// projected places where the effect is, and where it is not. The change
// must point from the look without it towards the effect's colour (blended
// effects) or along it (additive ones).
class PlaceProbe {
public:
    // Looks at the effect's world points hpoints in this frame.
    void look(const std::vector<uint8_t>& hpx, const Projector& hproj, const clMatrix& htruck,
              const std::vector<clVector3>& hpoints)
    {
        for (const clVector3& w : hpoints) {
            int x = 0, y = 0;
            if (m_places.size() >= 4000 || !hproj.at(w, &x, &y)) continue;
            m_places.push_back(toTruck(htruck, w));
            add(hpx, x, y, m_with);
        }
    }
    // Looks at the same places about the truck in a frame without the effect.
    void control(const std::vector<uint8_t>& hpx, const Projector& hproj, const clMatrix& htruck)
    {
        for (const clVector3& l : m_places) {
            int x = 0, y = 0;
            if (hproj.at(toWorld(htruck, l), &x, &y)) add(hpx, x, y, m_without);
        }
    }
    // Small pieces: the pixel at each point against the ring of pixels
    // hring away around it, in the same frame.
    void lookAgainstRing(const std::vector<uint8_t>& hpx, const Projector& hproj, const std::vector<clVector3>& hpoints,
                         int hring)
    {
        for (const clVector3& w : hpoints) {
            int x = 0, y = 0;
            if (m_places.size() >= 4000 || !hproj.at(w, &x, &y) || x < hring || y < hring || x >= kWidth - hring ||
                y >= kHeight - hring) {
                continue;
            }
            m_places.push_back(w);
            for (int c = 0; c < 3; ++c) m_with.c[c] += pixelAt(hpx, x, y)[c];
            m_with.n += 1;
            for (int k = -hring; k < hring; ++k) {
                for (const uint8_t* q : {pixelAt(hpx, x + k, y - hring), pixelAt(hpx, x + hring, y + k),
                                         pixelAt(hpx, x - k, y + hring), pixelAt(hpx, x - hring, y - k)}) {
                    for (int c = 0; c < 3; ++c) m_without.c[c] += q[c];
                    m_without.n += 1;
                }
            }
        }
    }
    int places() const { return int(m_places.size()); }
    // The change's length and its angle (degrees) to where it should point.
    void change(uint32_t hrgb, bool hadditive, double* hlength, double* hangle) const
    {
        double a[3], b[3];
        mean(m_with, a);
        mean(m_without, b);
        colourChange(a, b, hrgb, hadditive, hlength, hangle);
    }
    // Also counts the places (3 x 3 pixels) showing one of these exact
    // colours: pieces drawn unlit in their model's colour, flying among many
    // of their own in a cloud of their kind, where a mean would mix them.
    void countExact(std::vector<uint32_t> hrgb) { m_exact = std::move(hrgb); }
    int exactWith() const { return m_with.exact; }
    int exactWithout() const { return m_without.exact; }
    std::string describe(uint32_t hrgb) const
    {
        double a[3], b[3];
        mean(m_with, a);
        mean(m_without, b);
        char text[160];
        std::snprintf(text, sizeof text, "%d places: with %.0f %.0f %.0f, without %.0f %.0f %.0f, effect %06X",
                      places(), a[0], a[1], a[2], b[0], b[1], b[2], unsigned(hrgb));
        return text;
    }

private:
    struct Sum {
        double c[3] = {0, 0, 0};
        double n = 0;
        int exact = 0;
    };
    void add(const std::vector<uint8_t>& hpx, int hx, int hy, Sum& hs) const
    {
        bool exact = false;
        for (int y = std::max(0, hy - 1); y <= std::min(kHeight - 1, hy + 1); ++y) {
            for (int x = std::max(0, hx - 1); x <= std::min(kWidth - 1, hx + 1); ++x) {
                const uint8_t* px = pixelAt(hpx, x, y);
                for (int c = 0; c < 3; ++c) hs.c[c] += px[c];
                hs.n += 1;
                for (uint32_t rgb : m_exact) {
                    exact |= std::abs(px[0] - int(rgb >> 16 & 0xFF)) <= 12 &&
                             std::abs(px[1] - int(rgb >> 8 & 0xFF)) <= 12 && std::abs(px[2] - int(rgb & 0xFF)) <= 12;
                }
            }
        }
        hs.exact += exact ? 1 : 0;
    }
    static void mean(const Sum& hs, double* hout)
    {
        for (int c = 0; c < 3; ++c) hout[c] = hs.n > 0 ? hs.c[c] / hs.n : 0.0;
    }

    std::vector<clVector3> m_places;
    std::vector<uint32_t> m_exact;
    Sum m_with, m_without;
};

// The live objects of a smoke or debris pool within 600 of the truck.
template <class M>
std::vector<clVector3> poolPoints(const M& hmanager, int hpool, const clVector3& hat)
{
    std::vector<clVector3> out;
    hmanager.pool(hpool).forEachLive([&](const clEffectObject& o) {
        const clVector3 w = o.getWorldTrans();
        const float dx = w.x - hat.x, dz = w.z - hat.z;
        if (dx * dx + dz * dz < 600.0f * 600.0f) out.push_back(w);
    });
    return out;
}

// The live debris pieces of pools hfirst to hlast.
std::vector<clVector3> debrisPoints(int hfirst, int hlast, const clVector3& hat)
{
    std::vector<clVector3> out;
    for (int k = hfirst; k <= hlast; ++k) {
        const std::vector<clVector3> some = poolPoints(clCarBrokenPieceManager::getInstance(), k, hat);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

// The live water effects of one kind (0 droplets, 3 bow waves), at the
// middle of what is drawn.
std::vector<clVector3> waterPoints(int hkind)
{
    std::vector<clVector3> out;
    for (const stEffect* e : clEffectWater::getInstance().impl().eff_use[hkind]) {
        if (hkind == 0) {
            out.emplace_back(e->droplet.pos_x, e->droplet.pos_y, e->droplet.pos_z);
        } else {
            const stSplash& s = e->tatenami;
            out.emplace_back(s.pos_x, s.pos_y + 5.0f * s.scl_y, s.pos_z);
        }
    }
    return out;
}

int livePuffs(const clCarSmokeManager& hm, std::initializer_list<int> hpools)
{
    int n = 0;
    for (int k : hpools) n += hm.pool(k).liveNum();
    return n;
}

// Puffs of a pool riding a tyre: the own truck's (computer cars' puffs
// stand in the world).
int ownPuffs(int hpool)
{
    int n = 0;
    clCarSmokeManager::getInstance().pool(hpool).forEachLive(
        [&](const clEffectObject& o) { n += o.m_pTargetTrans != nullptr ? 1 : 0; });
    return n;
}

// A finished scene kept with the camera and the truck's posture it was seen
// with, to look at later as the look without an effect.
struct Snapshot {
    std::vector<uint8_t> px;
    std::optional<Projector> proj;
    clMatrix truck;
    void control(PlaceProbe& hprobe) const
    {
        if (proj) hprobe.control(px, *proj, truck);
    }
};

// Skid-mark pieces of the own truck's marks, fresh and clear of the truck:
// the middle of each piece and the road either side of it.
struct MarkPiece {
    clVector3 mid, left, right;
};
std::vector<MarkPiece> freshMarks(clCarEffector& hfx, const clVector3& htruck)
{
    std::vector<MarkPiece> out;
    for (int k = 0; k < 4; ++k) {
        const std::vector<NNS_PRIM3D_PCT>& band = hfx.getSqueal().band(k);
        const std::vector<clCarEffSqueal::_stSquealData>& data = hfx.getSqueal().data(k);
        for (size_t i = 0; i + 1 < band.size(); i += 2) {
            if (data[i].m_alpha < 0.3f) continue;
            const clVector3 a(band[i].Pos.x, band[i].Pos.y, band[i].Pos.z);
            const clVector3 b(band[i + 1].Pos.x, band[i + 1].Pos.y, band[i + 1].Pos.z);
            const clVector3 mid((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
            const float dx = mid.x - htruck.x, dz = mid.z - htruck.z;
            if (dx * dx + dz * dz < 30.0f * 30.0f) continue;
            const clVector3 across(a.x - b.x, a.y - b.y, a.z - b.z);
            out.push_back({mid, clVector3(mid.x + across.x * 1.5f, mid.y + across.y * 1.5f, mid.z + across.z * 1.5f),
                           clVector3(mid.x - across.x * 1.5f, mid.y - across.y * 1.5f, mid.z - across.z * 1.5f)});
        }
    }
    return out;
}

// Of the pieces that project, how many look darker than hpercent of the
// road beside them (hdark) and how many were looked at; the dark ones join
// hdark_pieces once each.
void darkerThanRoad(const std::vector<uint8_t>& hpx, const Projector& hproj, const std::vector<MarkPiece>& hpieces,
                    int* hdark, int* hsamples, int hpercent = 85, std::vector<MarkPiece>* hdark_pieces = nullptr)
{
    for (const MarkPiece& m : hpieces) {
        int mx, my, lx, ly, rx, ry;
        if (!hproj.at(m.mid, &mx, &my) || !hproj.at(m.left, &lx, &ly) || !hproj.at(m.right, &rx, &ry)) continue;
        ++*hsamples;
        const int road = std::max(luma(pixelAt(hpx, lx, ly)), luma(pixelAt(hpx, rx, ry)));
        if (luma(pixelAt(hpx, mx, my)) * 100 >= road * hpercent) continue;
        ++*hdark;
        if (hdark_pieces == nullptr) continue;
        const auto same = [&](const MarkPiece& o) { return o.mid.x == m.mid.x && o.mid.z == m.mid.z; };
        if (std::none_of(hdark_pieces->begin(), hdark_pieces->end(), same)) hdark_pieces->push_back(m);
    }
}

// A run of the own truck: the frames after the start it lasts, the
// driver's own say over the centre-line driver's (recording only), and what
// the test does about the truck at frame t (recording and replay alike).
struct TruckRun {
    const char* name = "";  // of a second run on a stage
    int frames = 0;
    std::function<void(racerig::Pad&, int)> controls;
    std::function<void(clRace&, clCarObject&, int)> world;
    std::function<float(float)> offset;  // the driver's from the centre line, by u
    // The frames whose picture the test reads (what it knows by then may
    // decide); every other frame is drawn into one pixel.
    std::function<bool(int)> read = [](int) { return false; };
};

// The driver brakes hard at frame hfrom for 45 frames, then lets the truck
// stand with neither pedal.
void brakeToAStop(racerig::Pad& hpad, int ht, int hfrom)
{
    if (ht < hfrom) return;
    hpad.accel = 0.0f;
    hpad.brake = ht < hfrom + 45 ? 1.0f : 0.0f;
}

const char* const kStageUnit[] = {"grd", "jun", "ice", "fac"};

class RaceEffects : public RaceScenePicture {
protected:
    static std::string runFile(emStageId hstage, const TruckRun& hrun)
    {
        return std::string(KELMOR_SOURCE_DIR) + "/tests/race/reference/race_fx_" + kStageUnit[hstage] +
               (*hrun.name != 0 ? "_" : "") + hrun.name + "_run.log";
    }

    // Records the own truck's run on hstage: a single race with three
    // computer cars, the centre-line driver at the wheel.
    void record(emStageId hstage, const TruckRun& hrun)
    {
        racerig::RaceSetupParam s;
        s.stage = hstage;
        s.computer_cars = 3;
        racerig::World w(s, true);
        writeData(w, true);
        std::string error;
        ASSERT_TRUE(demodata::writeEffectModels(w.dir(), &error)) << error;
        w.rule().setTime(600.0f);
        std::srand(1);
        racerig::CentreLineDriver driver(hstage);
        if (hrun.offset) driver.setOffset(hrun.offset);
        // Loaded as a played race is, ground bumps and all, as the replay is.
        testsupport::RaceLoad load;
        ASSERT_EQ(load.id(), SEQ_ID_EXIT);
        int start = 0;
        run(w, SeqSingleRace, [&](clRace& r, int frame) {
            clCarObject* car = r.getCar(r.getActiveMachineId());
            if (car == nullptr) return false;
            if (r.m_cnt <= 0 && start == 0) start = frame;
            driver.drive(*car, &w.pad(0));
            if (start == 0) return true;
            const int t = frame - start;
            if (hrun.controls) hrun.controls(w.pad(0), t);
            if (hrun.world) hrun.world(r, *car, t);
            return t < hrun.frames;
        });
        const clCarDriveLog2* held = nsGameReplay::GameReplayLog();
        ASSERT_NE(held, nullptr);
        clCarDriveLog2 log;
        log.InitLog(held->m_iGameModeId, held->m_iStageId, held->m_iCarId, held->m_iEnemyCarNum,
                    held->m_iRandomSeed, int(held->getFrame()));
        ASSERT_TRUE(log.StartRec());
        for (unsigned i = 0; i < held->getFrame(); ++i) {
            stDriveLogFrameData_ d{};
            ASSERT_TRUE(held->ReadLog(i, &d));
            ASSERT_TRUE(log.UpdateRec(d));
        }
        ASSERT_TRUE(log.endSaveLog(runFile(hstage, hrun).c_str()));
    }

    // The stage's recorded run replayed as the attract replay plays it;
    // hframe sees the race, the own truck and the frames since the start
    // (0 = the first frame after the count) until it returns false. Every
    // frame the effect pools hold finite places.
    void race(emStageId hstage, const TruckRun& hrun, const std::function<bool(clRace&, clCarObject&, int)>& hframe)
    {
        if (std::getenv("KELMOR_RECORD_RUN") != nullptr) {
            record(hstage, hrun);
            if (HasFatalFailure()) return;
        }
        racerig::RaceSetupParam s;
        s.stage = hstage;
        racerig::World w(s, false);
        writeData(w, true);
        std::string error;
        ASSERT_TRUE(demodata::writeEffectModels(w.dir(), &error)) << error;
        const std::string demo = w.dir() + "/" + nsGameReplay::GameReplayDemoFile(hstage);
        ASSERT_TRUE(demodata::makeDirs(std::filesystem::path(demo).parent_path().string(), &error)) << error;
        ASSERT_TRUE(std::filesystem::exists(runFile(hstage, hrun)))
            << runFile(hstage, hrun) << ": no recorded run; KELMOR_RECORD_RUN=1 records it";
        std::filesystem::copy_file(runFile(hstage, hrun), demo);
        std::srand(1);
        int start = 0;
        run(
            w, [&] { return SeqReplayDemoRace(hstage); },
            [&](clRace& r, int frame) {
                clCarObject* car = r.getCar(r.getActiveMachineId());
                if (car == nullptr) return false;
                if (frame == 1) {
                    rule().setTime(600.0f);
                    EXPECT_FALSE(r.isAdvUsePointCamera()) << "the replay is seen from the chase camera";
                }
                if (r.m_cnt <= 0 && start == 0) start = frame;
                EXPECT_TRUE(poolsFinite()) << "frame " << frame;
                if (start == 0) {
                    // The count runs down a step a frame to the start's 0.
                    m_whole.ahead(-r.m_cnt, hrun.read);
                    return true;
                }
                const int t = frame - start;
                if (hrun.world) hrun.world(r, *car, t);
                const bool going = hframe(r, *car, t) && t < hrun.frames;
                m_whole.ahead(t, hrun.read);
                return going;
            },
            &m_whole);
        EXPECT_GT(start, 0) << "the replay never started";
    }
    // The finished scene of a frame the run reads.
    std::vector<uint8_t> scene(const clRace& hrace) const { return m_whole.scene(hrace); }
    static clGameRule& rule() { return clRaceService::getInstance().getGameRule(); }
    static bool poolsFinite()
    {
        bool ok = true;
        const clCarSmokeManager& sm = clCarSmokeManager::getInstance();
        for (int k = 0; k < clCarSmokeManager::POOL_NUM; ++k) {
            sm.pool(k).forEachLive([&](const clEffectObject& o) {
                ok &= std::isfinite(o.m_Trans.x) && std::isfinite(o.m_Trans.y) && std::isfinite(o.m_Trans.z);
            });
        }
        return ok;
    }
    static void expectStored(const std::vector<uint8_t>& hpx, const std::string& hname)
    {
        std::string message;
        EXPECT_TRUE(matchesStored(hpx, "race", hname, &message)) << message;
        if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) dumpPicture(hpx, (dump + hname + ".ppm").c_str());
    }
    // The effect shows in its colour where it is: a change of at least
    // hlength towards it, within 30 degrees.
    static void expectChange(const PlaceProbe& hprobe, const char* hmodel, bool hadditive, double hlength,
                             const char* hwhat)
    {
        const uint32_t rgb = demodata::effectRgb(hmodel);
        double length = 0, angle = 0;
        hprobe.change(rgb, hadditive, &length, &angle);
        EXPECT_GT(hprobe.places(), 100) << hwhat;
        EXPECT_GT(length, hlength) << hwhat << ": " << hprobe.describe(rgb);
        EXPECT_LT(angle, 30.0) << hwhat << ": " << hprobe.describe(rgb);
    }

    // The brake light while the truck brakes (frames hfrom + 5 to hfrom +
    // 40) and before and after: lit red only while braking.
    struct BrakeGlow {
        int before = -1, braking = 100000, after = -1;
        // The frames it looks at.
        static bool reads(int ht, int hfrom)
        {
            return (ht >= hfrom - 10 && ht < hfrom) || (ht >= hfrom + 5 && ht < hfrom + 40) ||
                   (ht >= hfrom + 50 && ht < hfrom + 60);
        }
        void look(const std::vector<uint8_t>& hpx, clCarEffector& hfx, int ht, int hfrom)
        {
            const Projector proj;
            int x = 0, y = 0;
            if (!proj.at(hfx.getLight().getDrawPos(), &x, &y)) return;
            const int red = countAround(hpx, x, y, 20, brakeRed);
            if (ht >= hfrom - 10 && ht < hfrom) before = std::max(before, red);
            if (ht >= hfrom + 5 && ht < hfrom + 40) braking = std::min(braking, red);
            if (ht >= hfrom + 50 && ht < hfrom + 60) after = std::max(after, red);
        }
        void expect() const
        {
            EXPECT_EQ(before, 0) << "no brake glow before braking";
            EXPECT_GT(braking, 8) << "the brake light glows while the truck brakes";
            EXPECT_EQ(after, 0) << "no brake glow once the pedal is up";
        }
    };

    WholeFrames m_whole;
};

// Canyon: an orb launched where the truck is (as a graded landing launches
// it) flies to the gauge's corner and is reported on arrival; the flame and
// ring show behind the truck once it boosts; the dirt road's smoke shows in
// its pool's colour, against the same places about the truck once it has
// braked to a stop.
TEST_F(RaceEffects, CanyonOrbBoostAndDust)
{
    const int launch = 10, boost = 60, brake = 150;
    TruckRun drive;
    drive.frames = brake + 110;
    drive.controls = [&](racerig::Pad& pad, int t) {
        if (t == boost - 1) pad.next = SW_BOOST;
        brakeToAStop(pad, t, brake);
    };
    drive.world = [&](clRace& r, clCarObject& car, int t) {
        if (t == launch) clBoostBonusManager::getInstance().createBonus(car.getCarLogic_()->m_tns, 0.2f);
        if (t == boost - 1) rule().setBoostPower(emPlayerId(r.getActiveMachineId()), 1.0f);
    };
    // The orb's flight (it arrives by launch + 33), the debris, the picture
    // and the flame; the smoke; the truck standing.
    drive.read = [&](int t) {
        return (t >= launch - 1 && t <= boost + 6) || (t >= 100 && t < brake) || t == drive.frames - 1;
    };
    int arrived = -1, reports = 0, corner_red = 0, empty_corner = -1;
    int blue_before = 0, blue_boosting = 0, mud = 0;
    PlaceProbe smoke, debris;
    std::vector<uint8_t> shot;
    race(STAGE_ID_GRAND_CANYON, drive, [&](clRace& r, clCarObject& car, int t) {
        clCarEffector* fx = car.getEffector_().getCarEffector();
        if (fx == nullptr) return false;
        clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
        const clPlayerCar& p = *car.getCarLogic_();
        const clCarSmokeManager& sm = clCarSmokeManager::getInstance();
        if (orbs.getFinishList()[0] != 0.0f) {
            ++reports;
            if (arrived < 0) arrived = t;
            EXPECT_EQ(orbs.getFinishList()[0], 0.2f);
        }
        mud += livePuffs(sm, {14, 15});
        if (!drive.read(t)) return true;
        const std::vector<uint8_t> px = scene(r);
        // The scene is drawn at 960 x 576; the orbs fly in the screen's
        // 1280 x 768 coordinates.
        const float to_scene = float(kWidth) / float(clSqAppConf::DEFAULT_SCREEN_XSIZE);
        const clBoostBonusManager::clObject& o = orbs.object(0);
        if (t == launch - 1) {
            float tx = 0, ty = 0;
            clBoostBonusManager::clObject::target(orbs.getBoostPer(), &tx, &ty);
            empty_corner = countAround(px, int(tx * to_scene), int(ty * to_scene), 40, orbRed);
        }
        if (o.isUse() && o.getPos(0).x > 0.8f * clSqAppConf::DEFAULT_SCREEN_XSIZE &&
            o.getPos(0).y < 0.25f * clSqAppConf::DEFAULT_SCREEN_YSIZE) {
            corner_red = std::max(
                corner_red, countAround(px, int(o.getPos(0).x * to_scene), int(o.getPos(0).y * to_scene), 12, orbRed));
        }
        if (t == 38) shot = px;

        // The flame: blue of the boost body and ring around the mufflers.
        const Projector proj;
        if (t >= boost - 5 && t <= boost + 6) {
            int blue = 0;
            for (const clVector3& m : fx->getMufflerPos()) {
                int x = 0, y = 0;
                if (proj.at(m, &x, &y)) blue += countAround(px, x, y, 60, boostBlue);
            }
            if (t >= boost - 5 && t <= boost) blue_before = std::max(blue_before, blue);
            // The chase camera closes in once the boost starts, and within
            // a few frames the truck's back leaves the picture: the body and
            // ring show in the first of them.
            if (t > boost + 1) blue_boosting = std::max(blue_boosting, blue);
        }

        // Smoke of the dirt road while the truck runs, against the same
        // places about it once it stands.
        if (t >= 100 && t < brake) smoke.look(px, proj, p.m_posture, poolPoints(sm, 0, p.m_tns));
        // Small pieces are looked at before the boost: its close camera and
        // blur leave them at the picture's lower edge, smeared.
        if (t >= 20 && t < boost - 2) debris.lookAgainstRing(px, proj, debrisPoints(0, 5, p.m_tns), 5);
        if (t == drive.frames - 1) {
            EXPECT_EQ(ownPuffs(0), 0) << "the standing truck raises nothing";
            smoke.control(px, proj, p.m_posture);
        }
        return true;
    });
    EXPECT_EQ(empty_corner, 0) << "nothing red at the gauge's corner before the orb";
    EXPECT_GT(corner_red, 100) << "the orb's head in the gauge's corner";
    EXPECT_EQ(arrived, launch + 33) << "arrival at the 33rd update";
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(blue_before, 0);
    EXPECT_GT(blue_boosting, 50) << "the boost body and ring behind the truck";
    expectChange(smoke, "ef_ch_smoke2.lno", false, 10.0, "dirt smoke");
    expectChange(debris, "broken_piece/ef_E/ef_b_col01.lno", false, 3.0, "dirt debris");
    EXPECT_EQ(mud, 0) << "no mud off the mud patch";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_grd_38");
}

// Factory: the skid marks behind the sliding truck lie darker on the road
// than the road beside them; a computer car set against the own truck's side
// throws sparks there. The truck then brakes to a stop: its brake light
// glows while it brakes; the asphalt raises no smoke. Once it stands, over a
// second after the slide, it is set back where it was just before the slide:
// the places seen marked show plain road.
TEST_F(RaceEffects, FactorySkidMarksSparksAndBrakeLight)
{
    const int slide = 215, contact = 230, brake = 250;
    // Marks are laid from 204 on; the road's two squares differ by a fifth.
    const int kBefore = 200, kSettle = 5, kMarked = 60;
    TruckRun drive;
    drive.frames = brake + 140;
    drive.controls = [&](racerig::Pad& pad, int t) { brakeToAStop(pad, t, brake); };
    drive.world = [&](clRace& r, clCarObject& car, int t) {
        if (t >= contact && t < contact + 4 && !r.getEnemyCars().empty()) {
            // A computer car alongside, overlapping the own truck's left side.
            const clPlayerCar& p = *car.getCarLogic_();
            clMatrix m = p.m_posture;
            const float* x = m.list;
            clVector3 at(p.m_tns.x + x[0] * 14.0f, p.m_tns.y, p.m_tns.z + x[2] * 14.0f);
            m.setTrans(&at);
            r.getEnemyCars()[0]->getCarLogic_()->setPostureWithTranslate(&m);
        }
    };
    int dark = 0, samples = 0, yellow_before = -1, yellow_after = 0, sparks = 0;
    int own_puffs = 0, stopped = -1, back = -1, gone_dark = 0, gone_samples = 0;
    // The slide, the sparks, the brake light and the road seen again.
    drive.read = [&](int t) {
        return (t >= 205 && t <= 225) || (t >= contact - 1 && t <= contact + 6 && t != contact) ||
               BrakeGlow::reads(t, brake) || (back > 0 && t == back + kSettle);
    };
    std::vector<MarkPiece> seen;  // pieces seen plainly marked in the slide
    clMatrix seen_from;
    BrakeGlow glow;
    std::vector<uint8_t> shot;
    race(STAGE_ID_FACTORY, drive, [&](clRace& r, clCarObject& car, int t) {
        clCarEffector* fx = car.getEffector_().getCarEffector();
        if (fx == nullptr) return false;
        const bool read = drive.read(t);
        const std::vector<uint8_t> px = read ? scene(r) : std::vector<uint8_t>();
        const Projector proj;
        clPlayerCar& p = *car.getCarLogic_();
        if (t >= 205 && t <= 225) {
            // Each fresh piece of mark clear of the truck, over the frames
            // of a slide: its middle against the road either side of it.
            const std::vector<MarkPiece> fresh = freshMarks(*fx, p.m_tns);
            darkerThanRoad(px, proj, fresh, &dark, &samples);
            // Plainly marked: far darker than the road's own squares differ.
            int marked = 0, looked = 0;
            darkerThanRoad(px, proj, fresh, &marked, &looked, kMarked, &seen);
            if (t == slide) shot = px;
        }
        if (t == kBefore) seen_from = p.m_posture;

        if (back < 0 && stopped > 0) {
            // Over a second after the last marks seen in the slide were
            // laid, the truck set back at rest where it was just before the
            // slide, so the chase camera looks down the marked road again.
            back = t;
            setBackAtRest(p, seen_from);
        }
        if (back > 0 && t == back + kSettle) darkerThanRoad(px, proj, seen, &gone_dark, &gone_samples, kMarked);
        int cx = 0, cy = 0;
        if (t >= contact - 1 && t <= contact + 6 && t != contact) {
            const int yellow = proj.at(p.m_tns, &cx, &cy) ? countAround(px, cx, cy, 150, sparkYellow) : 0;
            int live = 0;
            for (int g = 0; g < 3; ++g) live += clCarSparkManager::getInstance().groupSize(g);
            if (t == contact - 1) yellow_before = yellow;
            if (t > contact) {
                yellow_after = std::max(yellow_after, yellow);
                sparks = std::max(sparks, live);
            }
        }
        if (t > brake && stopped < 0 && p.m_speed < 0.5f) stopped = t;
        own_puffs += ownPuffs(0);
        if (BrakeGlow::reads(t, brake)) glow.look(px, *fx, t, brake);
        return true;
    });
    EXPECT_GT(samples, 60);
    EXPECT_GT(dark, samples * 3 / 4) << "skid marks darker than the road beside them";
    EXPECT_GT(sparks, 0);
    EXPECT_EQ(yellow_before, 0);
    EXPECT_GT(yellow_after, 100) << "sparks at the truck's side";
    EXPECT_GT(stopped, brake) << "the truck stands";
    EXPECT_GT(seen.size(), 30u) << "pieces plainly marked in the slide";
    EXPECT_GT(back, 225 + 60) << "set back over a second after the last marks seen were laid";
    EXPECT_GT(gone_samples, int(seen.size()) / 2) << "the places seen marked in view again";
    EXPECT_EQ(gone_dark, 0) << "the marks are gone: road-coloured where they were";
    EXPECT_EQ(own_puffs, 0) << "asphalt raises no smoke";
    glow.expect();
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_fac_" + std::to_string(slide));
}

// A stage's mud patch: the truck throws mud in its stage's mud colour and
// mud pieces in theirs, each against the same places about it once it has
// braked to a stop on the patch; the other stage's mud pools stay empty.
struct MudPatch {
    emStageId stage;
    // Where the truck is set at the start, and the place it heads straight
    // for (u below 0: it drives there from the grid along the centre line,
    // on a longer run).
    float u, offset, aim_u, aim_offset;
    int from, shot, brake;  // frames after the start: the patch comes near; the stored picture; the brake
    int cloud, other_cloud;    // smoke pools
    int pieces, other_pieces;  // the first of two debris pools
    const char* cloud_model;
    const char* piece_models[2];
};
const MudPatch kMudPatches[] = {
    // The canyon's patch lies in a left bend, left of the centre line: the
    // truck runs straight along it from some 380 before it.
    {STAGE_ID_GRAND_CANYON, 11.8f, 0.0f, 12.75f, 20.0f, 110, 140, 160, 14, 15, 8, 10, "ef_ch_gc_doro.lno",
     {"ef_ch_gc_dorohane_a.lno", "ef_ch_gc_dorohane_b.lno"}},
    {STAGE_ID_FACTORY, -1.0f, 0.0f, 0.0f, 0.0f, 900, 940, 950, 15, 14, 10, 8, "ef_ch_fc_doro.lno",
     {"ef_ch_fc_dorohane_a.lno", "ef_ch_fc_dorohane_b.lno"}},
};

void PrintTo(const MudPatch& hm, std::ostream* os) { *os << kStageUnit[hm.stage]; }

class RaceEffectsMud : public RaceEffects, public ::testing::WithParamInterface<MudPatch> {};

TEST_P(RaceEffectsMud, TheTruckThrowsItsStagesMudOnThePatch)
{
    const MudPatch& m = GetParam();
    const bool placed = m.u >= 0.0f;
    TruckRun drive;
    drive.name = "mud";
    drive.frames = m.brake + 110;
    drive.controls = [&](racerig::Pad& pad, int t) {
        if (placed) pad.steer = 0.0f;
        brakeToAStop(pad, t, m.brake);
    };
    if (placed) {
        drive.world = [&](clRace&, clCarObject& car, int t) {
            if (t == 0) racerig::placeTruck(car, m.stage, m.u, m.offset, m.aim_u, m.aim_offset);
        };
    }
    int on_mud = 0, other_mud = 0;
    bool stands_on_mud = false;
    PlaceProbe cloud, pieces;
    std::vector<uint8_t> shot;
    pieces.countExact({demodata::effectRgb(m.piece_models[0]), demodata::effectRgb(m.piece_models[1])});
    // Near the patch up to the brake, the stored picture, the truck standing.
    drive.read = [&](int t) { return (t >= m.from && t < m.brake) || t == m.shot || t == drive.frames - 1; };
    race(m.stage, drive, [&](clRace& r, clCarObject& car, int t) {
        if (t < m.from) return true;
        const clPlayerCar& p = *car.getCarLogic_();
        const clCarSmokeManager& sm = clCarSmokeManager::getInstance();
        other_mud += livePuffs(sm, {m.other_cloud}) +
                     int(debrisPoints(m.other_pieces, m.other_pieces + 1, p.m_tns).size());
        if (!drive.read(t)) return true;
        const std::vector<uint8_t> px = scene(r);
        const Projector proj;
        if (t < m.brake && (p.m_left_grdid & MUD1) != 0) {
            ++on_mud;
            cloud.look(px, proj, p.m_posture, poolPoints(sm, m.cloud, p.m_tns));
            pieces.look(px, proj, p.m_posture, debrisPoints(m.pieces, m.pieces + 1, p.m_tns));
        }
        if (t == m.shot) shot = px;
        if (t == drive.frames - 1) {
            stands_on_mud = p.m_speed < 0.5f && (p.m_left_grdid & MUD1) != 0;
            EXPECT_EQ(ownPuffs(m.cloud), 0) << "the standing truck raises nothing";
            cloud.control(px, proj, p.m_posture);
            pieces.control(px, proj, p.m_posture);
        }
        return true;
    });
    EXPECT_GT(on_mud, 10) << "the truck runs over the mud patch";
    EXPECT_TRUE(stands_on_mud);
    expectChange(cloud, m.cloud_model, false, 10.0, "mud");
    // Pieces in their cloud's colour would pass for the cloud.
    const uint32_t cloud_rgb = demodata::effectRgb(m.cloud_model);
    for (const char* piece : m.piece_models) {
        const uint32_t rgb = demodata::effectRgb(piece);
        int apart = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            apart = std::max(apart, std::abs(int(rgb >> sh & 0xFF) - int(cloud_rgb >> sh & 0xFF)));
        }
        EXPECT_GT(apart, 40) << piece << " against " << m.cloud_model;
    }
    EXPECT_GT(pieces.places(), 100);
    EXPECT_GT(pieces.exactWith(), pieces.places() / 5) << "mud pieces in their own colour where they fly";
    EXPECT_EQ(pieces.exactWithout(), 0) << "and none of it there without them";
    EXPECT_EQ(other_mud, 0) << "each stage's mud only on its own stage";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, std::string("race_fx_") + kStageUnit[m.stage] + "_mud");
}

INSTANTIATE_TEST_SUITE_P(Stages, RaceEffectsMud, ::testing::ValuesIn(kMudPatches),
                         [](const ::testing::TestParamInfo<MudPatch>& hinfo) {
                             return std::string(kStageUnit[hinfo.param.stage]);
                         });

// Jungle: the soil road's smoke and debris show in their pools' colours
// (against the truck standing at the start); driving through the river, the
// truck throws droplets and bow waves that show bright over the water
// around it, against the same places once it stands in the river.
TEST_F(RaceEffects, JungleDustAndRiverSplashes)
{
    const int brake = 415;
    TruckRun drive;
    drive.frames = brake + 75;
    drive.controls = [&](racerig::Pad& pad, int t) { brakeToAStop(pad, t, brake); };
    int wet = -1, splash = 0, before = -1, mud = 0;
    // The truck at the start, the soil road, the river before the truck
    // reaches it and while it drives through, the truck standing.
    drive.read = [&](int t) {
        return t == 0 || (t >= 100 && t < 150) || (t >= 290 && t <= 300) ||
               (wet >= 0 && t >= wet + 5 && t < brake) || (wet >= 0 && t == wet + 15) || t == drive.frames - 1;
    };
    PlaceProbe smoke, debris, droplets, waves;
    Snapshot at_start;
    std::vector<uint8_t> shot;
    race(STAGE_ID_JUNGLE_MOUNTAIN, drive, [&](clRace& r, clCarObject& car, int t) {
        const clPlayerCar& p = *car.getCarLogic_();
        const clCarSmokeManager& sm = clCarSmokeManager::getInstance();
        mud += livePuffs(sm, {14, 15});
        int live = 0;
        for (int k = 0; k < 4; ++k) live += clEffectWater::getInstance().impl().liveNum(k);
        const bool read = drive.read(t);
        if (wet < 0 && live >= 10) wet = t;
        if (!read) return true;
        const std::vector<uint8_t> px = scene(r);
        const Projector proj;
        if (t == 0) at_start = {px, proj, p.m_posture};
        if (t >= 100 && t < 150) {
            smoke.look(px, proj, p.m_posture, poolPoints(sm, 4, p.m_tns));
            debris.lookAgainstRing(px, proj, debrisPoints(0, 5, p.m_tns), 5);
        }
        int cx = 0, cy = 0;
        const int bright = proj.at(p.m_tns, &cx, &cy) ? countAround(px, cx, cy, 150, splashBlue) : 0;
        if (t >= 290 && t <= 300) before = std::max(before, bright);
        if (wet >= 0 && t >= wet + 5 && t < brake) {
            droplets.look(px, proj, p.m_posture, waterPoints(0));
            waves.look(px, proj, p.m_posture, waterPoints(3));
        }
        if (wet >= 0 && t == wet + 15) {
            splash = bright;
            shot = px;
        }
        if (t == drive.frames - 1) {
            droplets.control(px, proj, p.m_posture);
            waves.control(px, proj, p.m_posture);
        }
        return true;
    });
    at_start.control(smoke);
    expectChange(smoke, "ef_ch_smoke3.lno", false, 10.0, "soil smoke");
    // The chase camera sits low behind the truck: the soil's pieces lie flat
    // on the road under its smoke, too thin there for a colour mean (the
    // canyon test measures the same pieces' colour). Here they must fly in
    // sight.
    EXPECT_GT(debris.places(), 1000) << "soil debris in sight: " << debris.describe(demodata::effectRgb("broken_piece/ef_E/ef_b_col01.lno"));
    EXPECT_EQ(mud, 0) << "no mud off the canyon and the factory";
    EXPECT_GT(wet, 300) << "the truck reaches the river";
    EXPECT_LT(wet, brake - 20);
    EXPECT_EQ(before, 0);
    EXPECT_GT(splash, 200) << "splashes around the truck";
    expectChange(droplets, "ef_ch_shibuki_c.lno", true, 20.0, "droplets");
    expectChange(waves, "ef_ch_tatenami.lno", true, 20.0, "bow waves");
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_jun_river");
}

// Ice: the herd running beside the course raises snow dust: where its
// nearer puffs are, the picture shows the snow dust's bluish white, a colour
// rare in the scene; the truck's tyres throw up the same snow behind it,
// and snow clods. Braking to a stop, its brake light glows.
TEST_F(RaceEffects, IceHerdDustTyreSnowAndBrakeLight)
{
    const int brake = 230;
    TruckRun drive;
    drive.frames = brake + 110;
    drive.controls = [&](racerig::Pad& pad, int t) { brakeToAStop(pad, t, brake); };
    int puffs = 0, dusty = 0, dust_px = 0, all_px = 0, spray = 0, frames = 0, mud = 0;
    // The herd beside the course, then the brake light.
    drive.read = [&](int t) { return (t >= 160 && t < 220) || BrakeGlow::reads(t, brake); };
    PlaceProbe clods;
    BrakeGlow glow;
    std::vector<uint8_t> shot;
    race(STAGE_ID_ICE_SNOW, drive, [&](clRace& r, clCarObject& car, int t) {
        if (t < 160) return true;
        mud += livePuffs(clCarSmokeManager::getInstance(), {14, 15});
        if (!drive.read(t)) return true;
        const std::vector<uint8_t> px = scene(r);
        const Projector proj;
        const clPlayerCar& p = *car.getCarLogic_();
        const clVector3& at = p.m_tns;
        if (t < 220) {
            clCarSmokeManager::getInstance().pool(clCarSmokeManager::POOL_CARIBOU).forEachLive(
                [&](const clEffectObject& o) {
                    int x = 0, y = 0;
                    const clVector3 w = o.getWorldTrans();
                    const float dx = w.x - at.x, dz = w.z - at.z;
                    if (dx * dx + dz * dz > 1600.0f * 1600.0f || !proj.at(w, &x, &y)) return;
                    ++puffs;
                    dusty += countAround(px, x, y, 2, snowDust) >= 8 ? 1 : 0;
                });
            ++frames;
            if (const clCarEffector* fx = car.getEffector_().getCarEffector()) {
                for (int k = 2; k < 4; ++k) {
                    int x = 0, y = 0;
                    if (proj.at(fx->getTirePos()[k], &x, &y)) spray += countAround(px, x, y, 40, snowDust);
                }
            }
            dust_px += countAround(px, kWidth / 2, kHeight / 2, std::max(kWidth, kHeight), snowDust);
            all_px += kWidth * kHeight;
            clods.lookAgainstRing(px, proj, debrisPoints(6, 7, at), 5);
        }
        if (t == 200) shot = px;
        clCarEffector* fx = car.getEffector_().getCarEffector();
        if (fx != nullptr && BrakeGlow::reads(t, brake)) glow.look(px, *fx, t, brake);
        return true;
    });
    EXPECT_GT(puffs, 300);
    EXPECT_GT(dusty, puffs / 4) << "dust at the herd's puffs";
    EXPECT_LT(dust_px, all_px / 50) << "the snow dust's colour is rare";
    EXPECT_GT(spray, frames * 400) << "snow about the rear tyres";
    expectChange(clods, "broken_piece/ef_E/ef_b_col04.lno", false, 3.0, "snow clods");
    EXPECT_EQ(mud, 0) << "no mud off the canyon and the factory";
    glow.expect();
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_ice_200");
}

// Ice, a run along the left lanes over an ice patch: while the tyres of both
// sides are on the ice no smoke rides them, in any pool, where on the snow
// before and after the patch they raise it all along; the picture on the
// patch matches its stored one. The smoke's own pixels: the run replayed
// twice more without debris, once without smoke, read at the same frames;
// about the tyres the two differ on the snow, towards the smoke's colour,
// and not at all on the ice.
TEST_F(RaceEffects, IcePatchRaisesNoSmoke)
{
    const int on_patch = 880;
    TruckRun drive;
    drive.name = "patch";
    drive.frames = 960;
    drive.offset = [](float u) { return u > 2.6f && u < 3.8f ? 120.0f : 0.0f; };
    int snow_frames = 0, snow_puffs = 0, snow_bare = 0, ice_frames = 0, ice_puffs = 0;
    std::vector<uint8_t> shot;
    // Both sides on one ground for three frames: the effector's last puffs
    // were made there; 0 on mixed ground.
    struct Ground {
        int run = 0;
        unsigned last = 0;
        unsigned at(const clPlayerCar& hp)
        {
            const unsigned g = unsigned(hp.m_left_grdid) == unsigned(hp.m_right_grdid) ? unsigned(hp.m_left_grdid) : 0;
            run = g == last ? run + 1 : 0;
            last = g;
            return run >= 3 ? g : 0;
        }
    };
    Ground ground;
    drive.read = [&](int t) { return t == on_patch; };
    race(STAGE_ID_ICE_SNOW, drive, [&](clRace& r, clCarObject& car, int t) {
        if (t == on_patch) shot = scene(r);
        const unsigned g = ground.at(*car.getCarLogic_());
        if (t < 700) return true;
        int own = 0;
        for (int k = 0; k < clCarSmokeManager::POOL_NUM; ++k) own += ownPuffs(k);
        if (g == SNOW1) {
            ++snow_frames;
            snow_puffs += own;
            snow_bare += own == 0 ? 1 : 0;
        } else if (g == ICE1) {
            ++ice_frames;
            ice_puffs += own;
        }
        return true;
    });
    EXPECT_GT(snow_frames, 100);
    EXPECT_GT(snow_puffs, snow_frames * 2) << "snow smoke rides the tyres";
    EXPECT_EQ(snow_bare, 0);
    EXPECT_GT(ice_frames, 60) << "the tyres run over the patch";
    EXPECT_EQ(ice_puffs, 0) << "no smoke over the ice";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_ice_patch");

    struct Look {
        std::vector<uint8_t> px;
        std::vector<std::pair<int, int>> tyres;  // scene pixels
        clMatrix posture;
        unsigned ground = 0;
    };
    drive.read = [](int t) { return t >= 780 && t <= 950 && t % 10 == 0; };
    const auto replay = [&](bool hsmoke) {
        std::map<int, Look> looks;
        Ground at;
        race(STAGE_ID_ICE_SNOW, drive, [&](clRace& r, clCarObject& car, int t) {
            if (t == 0) {
                clCarBrokenPieceManager::getInstance().setNoBreakPieceFlg(true);
                clCarSmokeManager::getInstance().setNoSmokeFlg(!hsmoke);
            }
            const unsigned g = at.at(*car.getCarLogic_());
            clCarEffector* fx = car.getEffector_().getCarEffector();
            if (!drive.read(t) || fx == nullptr) return true;
            Look& l = looks[t];
            l.px = scene(r);
            l.posture = car.getCarLogic_()->m_posture;
            l.ground = g;
            const Projector proj;
            for (int k = 0; k < 4; ++k) {
                int x = 0, y = 0;
                if (proj.at(fx->getTirePos()[k], &x, &y)) l.tyres.emplace_back(x, y);
            }
            return true;
        });
        return looks;
    };
    const std::map<int, Look> with = replay(true), without = replay(false);
    // Pixels about the tyres that differ between the two, and their mean
    // colours in each.
    for (unsigned kind : {unsigned(SNOW1), unsigned(ICE1)}) {
        const char* what = kind == SNOW1 ? "snow" : "ice";
        int frames = 0, changed = 0;
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        for (const auto& [t, l] : with) {
            if (l.ground != kind) continue;
            const auto other = without.find(t);
            ASSERT_NE(other, without.end()) << t;
            const Look& o = other->second;
            ASSERT_EQ(std::memcmp(l.posture.list, o.posture.list, sizeof l.posture.list), 0) << "the same run, t " << t;
            ++frames;
            std::vector<bool> seen(size_t(kWidth) * kHeight, false);
            for (const auto& [tx, ty] : l.tyres) {
                for (int y = std::max(0, ty - 30); y < std::min(kHeight, ty + 30); ++y) {
                    for (int x = std::max(0, tx - 30); x < std::min(kWidth, tx + 30); ++x) {
                        if (seen[size_t(y) * kWidth + x]) continue;
                        seen[size_t(y) * kWidth + x] = true;
                        const uint8_t *p = pixelAt(l.px, x, y), *q = pixelAt(o.px, x, y);
                        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) <= 6) continue;
                        ++changed;
                        for (int c = 0; c < 3; ++c) {
                            a[c] += p[c];
                            b[c] += q[c];
                        }
                    }
                }
            }
        }
        EXPECT_GE(frames, 6) << what;
        if (kind == ICE1) {
            EXPECT_EQ(changed, 0) << "no smoke about the tyres on the ice";
            continue;
        }
        EXPECT_GT(changed, frames * 200) << "smoke about the tyres on the snow";
        for (int c = 0; c < 3; ++c) {
            a[c] /= std::max(changed, 1);
            b[c] /= std::max(changed, 1);
        }
        double length = 0, angle = 0;
        colourChange(a, b, demodata::effectRgb("ef_ch_snowsmoke.lno"), false, &length, &angle);
        EXPECT_GT(length, 20.0) << what;
        EXPECT_LT(angle, 30.0) << "towards the snow smoke's colour";
    }
}

}  // namespace
