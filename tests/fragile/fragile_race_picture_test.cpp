// A breakable object through a whole race as the game draws it: on each
// stage the truck, driven along the centre line with rand seeded, hits a
// split object on its line and brakes. The finished scene is read at three
// moments: the object standing ahead; its pieces over the road with its
// explosion or fire; and, once the break and its effects are over, the same
// stretch of road seen again from where the truck first saw the object
// (the truck is set back there). Probes look for the object's colour where
// it stands (projected with the camera the race drew with) and for its
// effect's colour in the scene; the three pictures match stored ones
// (KELMOR_WRITE_REFERENCE=1 rewrites them). The referee gains the kind's
// score and boost, and the break count is the hits reported.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "datawriter/effect_models.h"
#include "datawriter/fgl_effect_models.h"
#include "datawriter/fragile_data.h"
#include "kelmor/car/car_object.h"
#include "kelmor/fragile/fragile_break_object.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/car/playercar.h"
#include "kelmor/race/seq_race.h"
#include "race/race_scene_picture.h"
#include "support/race_harness.h"
#include "support/slow_file_cache.h"

using namespace nsKelmorGameDef;
using namespace racepicture;

namespace {

// Pixels within hr of (hx, hy) for which hwant holds.
template <class F>
int countAround(const std::vector<uint8_t>& hpx, int hx, int hy, int hr, F hwant)
{
    int n = 0;
    for (int y = std::max(0, hy - hr); y < std::min(kHeight, hy + hr); ++y) {
        for (int x = std::max(0, hx - hr); x < std::min(kWidth, hx + hr); ++x) {
            n += hwant(&hpx[(size_t(y) * kWidth + size_t(x)) * 4]) ? 1 : 0;
        }
    }
    return n;
}

// The demo break effects glow orange to pale yellow: explosion, flames and
// flare.
bool fireColour(const uint8_t* hc) { return hc[0] > 200 && hc[1] > 60 && hc[2] + 40 < hc[1]; }

struct Case {
    emStageId stage;
    const char* unit;
    const char* kind;  // a split kind on the racing line, with an explosion or fire
};

void PrintTo(const Case& hc, std::ostream* os) { *os << hc.unit << " " << hc.kind; }

class FragileRacePicture : public RaceScenePicture, public ::testing::WithParamInterface<Case> {
protected:
    static void expectStored(const std::vector<uint8_t>& hpx, const std::string& hname)
    {
        ASSERT_FALSE(hpx.empty()) << hname;
        std::string message;
        EXPECT_TRUE(matchesStored(hpx, "fragile", hname, &message)) << message;
        if (const char* dump = std::getenv("KELMOR_DUMP_PICTURE")) dumpPicture(hpx, (dump + hname + ".ppm").c_str());
    }
};

// What the test reads at each moment.
struct Moment {
    int t = -1;               // frames since the start
    std::vector<uint8_t> px;  // the finished scene
    int object = -1;          // pixels of the kind's colour about the object's place
    int fire = -1;            // pixels of the effects' colour in the scene
};

TEST_P(FragileRacePicture, StandingThenInPiecesWithItsEffectThenGone)
{
    const Case& c = GetParam();
    const demodata::FragileKind* kind = nullptr;
    for (const demodata::FragileKind& k : demodata::fragileKinds()) {
        if (std::string(k.name) == c.kind) kind = &k;
    }
    ASSERT_NE(kind, nullptr);
    racerig::RaceSetupParam s;
    s.stage = c.stage;
    s.computer_cars = 0;
    racerig::World w(s, true);
    writeData(w, true);
    std::string error;
    ASSERT_TRUE(raceharness::copyWritten("fragile-data", demodata::writeFragileData, w.dir(), &error) && demodata::writeEffectModels(w.dir(), &error) &&
                demodata::writeFglEffectModels(w.dir(), &error))
        << error;
    w.rule().setTime(600.0f);
    // On the factory the race loads and draws while a slow loader is still
    // filling the file cache with its folder: the same pictures.
    std::unique_ptr<testsupport::SlowFileCache> cache;
    if (c.stage == STAGE_ID_FACTORY) {
        cache = std::make_unique<testsupport::SlowFileCache>(
            std::vector<std::string>{"data-kelmor", "./data-kelmor/console", "./data-kelmor/effect"});
    }
    std::srand(1);
    racerig::CentreLineDriver driver(c.stage);
    const auto target_kind = nsFragile::emFragileId(demodata::fragileKindId(c.kind));
    // The kind's colour, told from greys however pale it is.
    const uint8_t rgb[3] = {uint8_t(kind->colour >> 16), uint8_t(kind->colour >> 8), uint8_t(kind->colour)};
    double tolerance = 8.0;
    while (hasHue(rgb, 0xFFFFFF, tolerance * 2.0)) tolerance *= 0.8;
    const auto kindColour = [&](const uint8_t* hc) { return hasHue(hc, kind->colour, tolerance); };

    const clFragileObject* target = nullptr;
    clMatrix seen_from;
    Moment standing, pieces, gone;
    int start = 0, frames = 0, hit = -1, back = -1;
    int points0 = 0, points = 0, reported = 0, score = 0, flying = 0, target_records = 0;
    unsigned breaks = 0;
    float gauge_before = 0.0f, gauge_drift = 0.0f, gauge_gain = 0.0f, target_boost = 0.0f, kind_boost = -1.0f;
    int target_score = 0, kind_score = -1;
    bool going = true, whole = false;
    scissorFrames(true);
    w.pad(0).on_frame = [&]() {
        clRace* race = currentRace();
        if (race == nullptr || !going) return;
        ++frames;
        clCarObject* car = race->getCar(race->getActiveMachineId());
        if (car == nullptr || !clFragileManager::isLive()) return;
        clFragileManager& m = clFragileManager::getInstance();
        clPlayerCar& p = *car->getCarLogic_();
        const emPlayerId own = emPlayerId(race->getActiveMachineId());
        const auto stop = [&]() {
            going = false;
            stopSequence();
        };
        if (target == nullptr) {
            // The object of the kind nearest the grid.
            float best = 1e30f;
            for (const clFragileObject* o : m.m_FragileContainer) {
                const float dx = o->getTrans().x - p.m_tns.x, dz = o->getTrans().z - p.m_tns.z;
                if (o->getFragileName() == target_kind && dx * dx + dz * dz < best) {
                    best = dx * dx + dz * dz;
                    target = o;
                }
            }
            points0 = w.rule().getPoint(own, -1);
            if (target == nullptr) {
                ADD_FAILURE() << "no " << c.kind << " on the stage";
                stop();
                return;
            }
            kind_boost = target->getFragile().m_boost_point;
            kind_score = target->getFragile().m_score_point;
        }
        if (race->m_cnt <= 0 && start == 0) start = frames;
        const int t = start == 0 ? -1 : frames - start;
        const std::vector<uint8_t> px = whole ? finishedScene(*race) : std::vector<uint8_t>();
        const SceneProjection proj;
        const NNS_VECTOR& at = target->getTrans();
        const auto read = [&](Moment* hm) {
            hm->t = t;
            hm->px = px;
            int x = 0, y = 0;
            hm->object = proj.at(at.x, at.y + kind->h * 0.5f, at.z, &x, &y) ? countAround(px, x, y, 30, kindColour) : -1;
            hm->fire = countAround(px, kWidth / 2, kHeight / 2, kWidth, fireColour);
        };

        // The hits of this frame's check (made while the truck moves).
        const float gauge = w.rule().getBoostPower(own);
        const stFragileParams& rec = m.getHitFragileParam();
        if (t >= 0 && (p.m_tns.x != p.m_old_tns.x || p.m_tns.z != p.m_old_tns.z)) {
            for (int i = 0; i < rec._nNum; ++i) {
                score += rec._vParam[size_t(i)].m_score;
                if (rec._vParam[size_t(i)].m_fragile_id == unsigned(target_kind)) {
                    ++target_records;
                    target_boost = rec._vParam[size_t(i)].m_add_boost_per;
                    target_score = rec._vParam[size_t(i)].m_score;
                }
            }
            reported += rec._nNum;
        }
        bool up = false;
        for (const clFragileObject* o : m.m_FragileContainer) up |= o == target;
        if (!up && hit < 0) {
            hit = t;
            // Less what the gauge gains by the frame anyway.
            gauge_gain = gauge - gauge_before - gauge_drift;
        }
        gauge_drift = gauge - gauge_before;
        gauge_before = gauge;

        const float dist = std::hypot(at.x - p.m_tns.x, at.z - p.m_tns.z);
        if (hit < 0 && standing.t < 0 && dist < 110.0f && !px.empty()) {
            // Standing ahead.
            read(&standing);
            seen_from = p.m_posture;
        }
        if (hit >= 0 && t == hit + 6) {
            // In pieces, with the explosion or fire where it stood.
            read(&pieces);
            for (const clFragileBreakObject* b : m.m_FragileBreakContainer) {
                if (b != target->getBreakObject()) continue;
                for (const clRigidObject* r : b->getRigidObjects()) flying += r->getDestroyFlag() ? 0 : 1;
            }
        }
        if (back >= 0 && t == back + 90) {
            // Gone: the same stretch of road again, from where the object was
            // first seen.
            read(&gone);
            points = w.rule().getPoint(own, -1) - points0;
            breaks = m.getFragileBreakNum(own);
            stop();
            return;
        }
        if (hit >= 0 && back < 0 && t >= hit + 130) {
            EXPECT_TRUE(m.m_FragileBreakContainer.empty()) << "the break is over";
            // The truck set back there, at rest.
            back = t;
            setBackAtRest(p, seen_from);
        }
        driver.drive(*car, &w.pad(0));
        if (hit >= 0) {
            w.pad(0).accel = 0.0f;
            w.pad(0).brake = 1.0f;
        }
        // A frame read and the one before it are drawn whole (the blur reads
        // the last frame).
        whole = (hit < 0 && standing.t < 0 && dist < 150.0f) || (hit >= 0 && t >= hit + 4 && t <= hit + 5) ||
                (back >= 0 && t >= back + 88);
        scissorFrames(!whole);
        if (t > 1200) {
            ADD_FAILURE() << "the truck never hit the " << c.kind;
            stop();
        }
    };
    SeqSingleRace();
    w.pad(0).on_frame = nullptr;
    ASSERT_GE(standing.t, 0);
    ASSERT_GE(hit, 0);
    ASSERT_GE(gone.t, 0);

    EXPECT_GT(standing.object, 100) << "the object stands ahead";
    EXPECT_LT(standing.fire, 50);
    EXPECT_EQ(flying, kind->parts) << "every piece in flight";
    EXPECT_GT(pieces.fire, 500) << "its explosion or fire";
    EXPECT_LE(gone.object, 5) << "nothing where it stood";
    EXPECT_LT(gone.fire, 50) << "the effects are out";

    // Scored, gave boost and counted, once.
    EXPECT_EQ(target_records, 1);
    EXPECT_EQ(target_score, kind_score);
    EXPECT_EQ(target_boost, kind_boost);
    EXPECT_NEAR(gauge_gain, target_boost, 1e-5f);
    EXPECT_EQ(points, score);
    EXPECT_EQ(breaks, unsigned(reported));

    expectStored(standing.px, std::string("fragile_") + c.unit + "_standing");
    expectStored(pieces.px, std::string("fragile_") + c.unit + "_pieces");
    expectStored(gone.px, std::string("fragile_") + c.unit + "_gone");
}

const Case l_cases[] = {
    {STAGE_ID_GRAND_CANYON, "grd", "g_05"},
    {STAGE_ID_JUNGLE_MOUNTAIN, "jun", "g_05"},
    {STAGE_ID_ICE_SNOW, "ice", "s_15"},
    {STAGE_ID_FACTORY, "fac", "f_53"},
};

INSTANTIATE_TEST_SUITE_P(Stages, FragileRacePicture, ::testing::ValuesIn(l_cases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.unit); });

}  // namespace
