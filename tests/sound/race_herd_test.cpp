// The ice stage's herd heard from the truck as the race hears it: the truck
// sets the listener from its camera, the herd's dust tells the race sound
// where the animals are, and the race sound plays the herd from the nearest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "datawriter/course.h"
#include "datawriter/sound_data.h"
#include "graphics/held_window.h"
#include "kelmor/effect/effect_manager.h"
#include "kernel/draw_object.h"
#include "sound/sounding_race.h"
#include "support/audio_capture.h"

using namespace nsKelmorGameDef;

namespace {

// The herd's cue, at its own pitch, on every speaker.
float herdLevel(const testsupport::AudioBlock& hb)
{
    const double hz = demodata::cueFrequency(1, 84);
    float sum = 0.0f;
    for (int ch = 0; ch < 4; ++ch) sum += hb.tone(ch, hz);
    return sum;
}

}  // namespace

// The truck is set down at stations all round the ice course with the herd
// held at one frame of its run; where the animals are near (from the
// course's own herd path, not from the dust or the race sound) the herd is
// heard, where they are far it is not.
TEST(RaceSoundHerd, HeardBesideTheIceCourseWhereTheAnimalsRun)
{
    ASSERT_TRUE(graphicstest::holdWindow());  // the stage model is made in GL
    course::Course ice;
    std::string error;
    ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/ice.course", &ice, &error)) << error;
    const course::Built built = course::buildCourse(ice);

    testsupport::LoopbackAudio audio;
    soundtest::SoundingRace race(STAGE_ID_ICE_SNOW);
    clDrawObject bkg((std::string(KELMOR_BINARY_DIR) + "/demo-tree/data-kelmor/stage_3/ice_bkg.lno").c_str(), nullptr,
                     nullptr);
    ASSERT_TRUE(bkg.isLoad());
    clEffectManager::getInstance().createAnimalEffector(STAGE_ID_ICE_SNOW, &bkg);
    const int herd_frame = 0;
    bkg.setObjectFrame(float(herd_frame));

    // The truck's own engine and ground noise silenced: only the herd's
    // pitch is listened for.
    race.sound().setVolumeConfig(-1, -1, 0.0f, -1, 0.0f, -1, -1, -1, -1);
    clPlayerCar& truck = *race.truck().getCarLogic_();
    // Set down on its wheels, as high over the road as on the grid.
    const float ride = truck.m_tns.y - ice.grid.y;
    const int stations = 48;
    int near = 0, far = 0;
    for (int k = 0; k < stations; ++k) {
        const course::Station st = course::stationAt(built, built.length * float(k) / float(stations));
        clMatrix m;
        m.identity();
        m.rotateAY(std::atan2(st.tx, st.tz));
        m.setTrans(st.x, st.y + ride, st.z);
        truck.setPostureWithTranslate(&m);
        // A frame for the race sound to take the dust placed from the last
        // place, one to hear the herd from this one; the dust is placed
        // after each, as the race draws.
        float level = 0.0f;
        for (int f = 0; f < 2; ++f) {
            race.frame(actorrace::In{});
            clEffectManager::getInstance().update(0);
            level = herdLevel(audio.render());
        }
        float d = 1e9f;
        for (int a = 0; a < course::kHerdAreas; ++a) {
            const course::HerdPlace h = course::herdPlace(built, a, herd_frame);
            d = std::min(d, std::sqrt((h.x - truck.m_tns.x) * (h.x - truck.m_tns.x) +
                                      (h.y - truck.m_tns.y) * (h.y - truck.m_tns.y) +
                                      (h.z - truck.m_tns.z) * (h.z - truck.m_tns.z)));
        }
        // The herd is heard within 2000 of the listener; the dust is a few
        // units off the herd's path.
        if (d < 1700.0f) {
            ++near;
            EXPECT_GT(level, 2e-4f) << "station " << k << ", the herd " << d << " away";
        } else if (d > 2300.0f) {
            ++far;
            EXPECT_LT(level, 1e-5f) << "station " << k << ", the herd " << d << " away";
        }
    }
    EXPECT_GE(near, 3);
    EXPECT_GE(far, 10);
}
