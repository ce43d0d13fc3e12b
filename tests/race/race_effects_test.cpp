// The effects in whole races as the game draws them: a race on each stage
// with the centre-line driver at the wheel and rand seeded, the finished
// scene read back after chosen frames. Probes look where an effect should
// be (a world point projected with the camera the race drew with) for the
// demo colour of that effect, against the same look before it was there;
// chosen frames match stored pictures (KELMOR_WRITE_REFERENCE=1 rewrites).
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datawriter/effect_models.h"
#include "kelmor/car_enemy_object.h"
#include "kelmor/car_object.h"
#include "kelmor/effect/boost_bonus_manager.h"
#include "kelmor/effect/car_eff_squeal.h"
#include "kelmor/effect/car_effector.h"
#include "kelmor/effect/car_smoke_manager.h"
#include "kelmor/effect/car_spark_manager.h"
#include "kelmor/effect/effect_water.h"
#include "kelmor/effect/effect_water_impl.h"
#include "kelmor/enemycar.h"
#include "kelmor/playercar.h"
#include "kelmor/race/seq_race.h"
#include "kernel/graphics.h"
#include "race/race_scene_picture.h"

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

int luma(const uint8_t* hc) { return hc[0] * 3 + hc[1] * 6 + hc[2]; }

// The demo colours' looks over the stages' grounds: the boost body and ring
// (blue), sparks (bright yellow), splashes (light blue over the river), the
// herd's snow dust (bluish white), the orb head (red).
bool boostBlue(const uint8_t* hc) { return hc[2] > 150 && hc[2] > hc[0] + 60 && hc[1] > hc[0]; }
bool sparkYellow(const uint8_t* hc) { return hc[0] > 170 && hc[1] > hc[0] * 3 / 4 && hc[2] + 50 < hc[1]; }
bool splashBlue(const uint8_t* hc) { return hc[2] >= 145 && hc[1] >= 95 && hc[2] > hc[0] + 50; }
bool snowDust(const uint8_t* hc) { return hc[0] > 90 && hc[2] > 110 && hc[2] >= hc[0] + 20; }
bool orbRed(const uint8_t* hc) { return hc[0] > 200 && hc[1] < hc[0] * 2 / 3 && hc[2] < hc[0] * 2 / 3; }

class RaceEffects : public RaceScenePicture {
protected:
    // A single race on hstage with three computer cars and ten minutes on
    // the clock, the centre-line driver at the wheel; hframe sees the race,
    // the own car and the frames since the start (0 = the first frame after
    // the count) until it returns false. Every frame the effect pools hold
    // finite places.
    void race(emStageId hstage, const std::function<bool(clRace&, clCarObject&, int)>& hframe)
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
        int start = 0;
        run(w, SeqSingleRace, [&](clRace& r, int frame) {
            clCarObject* car = r.getCar(r.getActiveMachineId());
            if (car == nullptr) return false;
            if (r.m_cnt <= 0 && start == 0) start = frame;
            driver.drive(*car, &w.pad(0));
            EXPECT_TRUE(poolsFinite()) << "frame " << frame;
            return start == 0 || hframe(r, *car, frame - start);
        });
        EXPECT_GT(start, 0) << "the race never started";
    }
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
};

// Canyon: an orb launched where the truck is (as a graded landing launches
// it) flies to the gauge's corner and is reported on arrival; the flame and
// ring show behind the truck once it boosts.
TEST_F(RaceEffects, CanyonOrbToTheGaugeAndBoostFlame)
{
    const int launch = 10, boost = 60;
    int arrived = -1, reports = 0, corner_red = 0, empty_corner = -1;
    int blue_before = 0, blue_boosting = 100000;
    std::vector<uint8_t> shot;
    race(STAGE_ID_GRAND_CANYON, [&](clRace& r, clCarObject& car, int t) {
        clCarEffector* fx = car.getEffector_().getCarEffector();
        if (fx == nullptr) return false;
        const std::vector<uint8_t> px = finishedScene(r);
        clBoostBonusManager& orbs = clBoostBonusManager::getInstance();
        // The scene is drawn at 960 x 576; the orbs fly in the screen's
        // 1280 x 768 coordinates.
        const float to_scene = float(kWidth) / float(clSqAppConf::DEFAULT_SCREEN_XSIZE);
        const clBoostBonusManager::clObject& o = orbs.object(0);
        if (t == launch - 1) {
            float tx = 0, ty = 0;
            clBoostBonusManager::clObject::target(orbs.getBoostPer(), &tx, &ty);
            empty_corner = countAround(px, int(tx * to_scene), int(ty * to_scene), 40, orbRed);
        }
        if (t == launch) orbs.createBonus(car.getCarLogic_()->m_tns, 0.2f);
        if (o.isUse() && o.getPos(0).x > 0.8f * clSqAppConf::DEFAULT_SCREEN_XSIZE &&
            o.getPos(0).y < 0.25f * clSqAppConf::DEFAULT_SCREEN_YSIZE) {
            corner_red = std::max(
                corner_red, countAround(px, int(o.getPos(0).x * to_scene), int(o.getPos(0).y * to_scene), 12, orbRed));
        }
        if (orbs.getFinishList()[0] != 0.0f) {
            ++reports;
            if (arrived < 0) arrived = t;
            EXPECT_EQ(orbs.getFinishList()[0], 0.2f);
        }
        if (t == 38) shot = px;

        // The flame: blue of the boost body and ring around the mufflers.
        const Projector proj;
        int blue = 0;
        for (const clVector3& m : fx->getMufflerPos()) {
            int x = 0, y = 0;
            if (proj.at(m, &x, &y)) blue += countAround(px, x, y, 60, boostBlue);
        }
        if (t >= boost - 5 && t <= boost) blue_before = std::max(blue_before, blue);
        if (t > boost + 1) blue_boosting = std::min(blue_boosting, blue);
        if (t == boost) {
            const emPlayerId own = emPlayerId(r.getActiveMachineId());
            rule().setBoostPower(own, 1.0f);
            EXPECT_TRUE(rule().startBoost(own));
        }
        return t < boost + 6;
    });
    EXPECT_EQ(empty_corner, 0) << "nothing red at the gauge's corner before the orb";
    EXPECT_GT(corner_red, 100) << "the orb's head in the gauge's corner";
    EXPECT_EQ(arrived, launch + 33) << "arrival at the 33rd update";
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(blue_before, 0);
    EXPECT_GT(blue_boosting, 50) << "the boost body and ring behind the truck";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_grd_38");
}

// Factory: the skid marks behind the sliding truck lie darker on the road
// than the road beside them; a computer car set against the own truck's side
// throws sparks there.
TEST_F(RaceEffects, FactorySkidMarksAndSideSparks)
{
    const int slide = 215, contact = 230;
    int dark = 0, samples = 0, yellow_before = -1, yellow_after = 0, sparks = 0;
    std::vector<uint8_t> shot;
    race(STAGE_ID_FACTORY, [&](clRace& r, clCarObject& car, int t) {
        clCarEffector* fx = car.getEffector_().getCarEffector();
        if (fx == nullptr) return false;
        const std::vector<uint8_t> px = finishedScene(r);
        const Projector proj;
        const clPlayerCar& p = *car.getCarLogic_();
        if (t >= 205 && t <= 225) {
            // Each fresh piece of mark clear of the truck, over the frames
            // of a slide: its middle against the road either side of it.
            int d = 0, n = 0;
            for (int k = 0; k < 4; ++k) {
                const std::vector<NNS_PRIM3D_PCT>& band = fx->getSqueal().band(k);
                const std::vector<clCarEffSqueal::_stSquealData>& data = fx->getSqueal().data(k);
                for (size_t i = 0; i + 1 < band.size(); i += 2) {
                    if (data[i].m_alpha < 0.3f) continue;
                    const clVector3 a(band[i].Pos.x, band[i].Pos.y, band[i].Pos.z);
                    const clVector3 b(band[i + 1].Pos.x, band[i + 1].Pos.y, band[i + 1].Pos.z);
                    const clVector3 mid((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
                    const float dx = mid.x - p.m_tns.x, dz = mid.z - p.m_tns.z;
                    if (dx * dx + dz * dz < 30.0f * 30.0f) continue;
                    const clVector3 across(a.x - b.x, a.y - b.y, a.z - b.z);
                    const clVector3 left(mid.x + across.x * 1.5f, mid.y + across.y * 1.5f, mid.z + across.z * 1.5f);
                    const clVector3 right(mid.x - across.x * 1.5f, mid.y - across.y * 1.5f, mid.z - across.z * 1.5f);
                    int mx, my, lx, ly, rx, ry;
                    if (!proj.at(mid, &mx, &my) || !proj.at(left, &lx, &ly) || !proj.at(right, &rx, &ry)) continue;
                    ++n;
                    const int road = std::max(luma(pixelAt(px, lx, ly)), luma(pixelAt(px, rx, ry)));
                    d += luma(pixelAt(px, mx, my)) * 100 < road * 85 ? 1 : 0;
                }
            }
            dark += d;
            samples += n;
            if (t == slide) shot = px;
        }
        int cx = 0, cy = 0;
        const int yellow = proj.at(p.m_tns, &cx, &cy) ? countAround(px, cx, cy, 150, sparkYellow) : 0;
        int live = 0;
        for (int g = 0; g < 3; ++g) live += clCarSparkManager::getInstance().groupSize(g);
        if (t == contact - 1) yellow_before = yellow;
        if (t > contact && t <= contact + 6) {
            yellow_after = std::max(yellow_after, yellow);
            sparks = std::max(sparks, live);
        }
        if (t >= contact && t < contact + 4 && !r.getEnemyCars().empty()) {
            // A computer car alongside, overlapping the own truck's left side.
            clMatrix m = p.m_posture;
            const float* x = m.list;
            clVector3 at(p.m_tns.x + x[0] * 14.0f, p.m_tns.y, p.m_tns.z + x[2] * 14.0f);
            m.setTrans(&at);
            r.getEnemyCars()[0]->getCarLogic_()->setPostureWithTranslate(&m);
        }
        return t < contact + 6;
    });
    EXPECT_GT(samples, 60);
    EXPECT_GT(dark, samples * 3 / 4) << "skid marks darker than the road beside them";
    EXPECT_GT(sparks, 0);
    EXPECT_EQ(yellow_before, 0);
    EXPECT_GT(yellow_after, 100) << "sparks at the truck's side";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_fac_" + std::to_string(slide));
}

// Jungle: driving through the river, the truck throws droplets and bow
// waves that show bright over the water around it.
TEST_F(RaceEffects, JungleRiverSplashes)
{
    int wet = -1, splash = 0, before = -1;
    std::vector<uint8_t> shot;
    race(STAGE_ID_JUNGLE_MOUNTAIN, [&](clRace& r, clCarObject& car, int t) {
        const std::vector<uint8_t> px = finishedScene(r);
        const Projector proj;
        int cx = 0, cy = 0;
        const int bright = proj.at(car.getCarLogic_()->m_tns, &cx, &cy) ? countAround(px, cx, cy, 150, splashBlue) : 0;
        int live = 0;
        for (int k = 0; k < 4; ++k) live += clEffectWater::getInstance().impl().liveNum(k);
        if (t >= 290 && t <= 300) before = std::max(before, bright);
        if (wet < 0 && live >= 10) wet = t;
        if (wet >= 0 && t == wet + 15) {
            splash = bright;
            shot = px;
            return false;
        }
        return t < 600;
    });
    EXPECT_GT(wet, 300) << "the truck reaches the river";
    EXPECT_EQ(before, 0);
    EXPECT_GT(splash, 200) << "splashes around the truck";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_jun_river");
}

// Ice: the herd running beside the course raises snow dust: where its
// nearer puffs are, the picture shows the dust's bluish white, a colour
// hardly found elsewhere in the scene.
TEST_F(RaceEffects, IceHerdDust)
{
    int puffs = 0, dusty = 0, dust_px = 0, all_px = 0;
    std::vector<uint8_t> shot;
    race(STAGE_ID_ICE_SNOW, [&](clRace& r, clCarObject& car, int t) {
        if (t < 160) return true;
        const std::vector<uint8_t> px = finishedScene(r);
        const Projector proj;
        const clVector3& at = car.getCarLogic_()->m_tns;
        clCarSmokeManager::getInstance().pool(clCarSmokeManager::POOL_CARIBOU).forEachLive([&](const clEffectObject& o) {
            int x = 0, y = 0;
            const clVector3 w = o.getWorldTrans();
            const float dx = w.x - at.x, dz = w.z - at.z;
            if (dx * dx + dz * dz > 1600.0f * 1600.0f || !proj.at(w, &x, &y)) return;
            ++puffs;
            dusty += countAround(px, x, y, 2, snowDust) >= 8 ? 1 : 0;
        });
        dust_px += countAround(px, kWidth / 2, kHeight / 2, std::max(kWidth, kHeight), snowDust);
        all_px += kWidth * kHeight;
        if (t == 200) shot = px;
        return t < 220;
    });
    EXPECT_GT(puffs, 300);
    EXPECT_GT(dusty, puffs / 4) << "dust at the herd's puffs";
    EXPECT_LT(dust_px, all_px / 50) << "the dust's colour is the herd's";
    ASSERT_FALSE(shot.empty());
    expectStored(shot, "race_fx_ice_200");
}

}  // namespace
