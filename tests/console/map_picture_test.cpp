/*
 * Checks each of the four stages' mini-maps as pixels. A course file is loaded and built, the own
 * car is placed a third of the way along its stations and the computer car two thirds along. The
 * map is updated past its intro, drawn through the sprite manager and read back. The own marker's
 * centre is found by colour and compared with its projection. Then a fixed 336 by 700 region is
 * compared with the stored reference, and the picture got is written under the binary directory.
 */
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "console_fixture.h"
#include "datawriter/course.h"
#include "datawriter/sprite_set.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_map_projection.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window.h"
#include "support/picture.h"
#include "support/test_support.h"

namespace {

using namespace nsKelmorGameDef;

// The map of each stage drawn under Xvfb with the own car and the leading
// computer car on the road: the picture matches its stored reference and
// the own marker stands within 3 pixels of its projection.
class ConsoleMapPicture : public ConsoleTest {
protected:
    // File stems for the course and reference names, indexed by stage id 0 to 3.
    static const char* const units[4];

    static void clear()
    {
        glViewport(0, 0, 1280, 768);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // rgba has red in its top byte, while the card colour has red in bits 16 to 23, hence the two
    // different shifts. Each channel may differ by at most 12.
    static bool isCard(uint32_t rgba, int hglobal)
    {
        const uint32_t c = demodata::spriteCardColor(hglobal);
        for (int k = 0; k < 3; ++k) {
            if (std::abs(int((c >> (16 - 8 * k)) & 0xFF) - int((rgba >> (24 - 8 * k)) & 0xFF)) > 12) return false;
        }
        return true;
    }
    // The middle of the card-coloured pixels near (x, y) of the sprite space.
    static bool cardCentre(const testsupport::Picture& p, int hglobal, float x, float y, float* cx, float* cy)
    {
        // Averages the matching pixels in the 61 by 61 square around (x, y). Fewer than 50 matches
        // counts as not found. The added 0.5 turns a pixel index into a pixel centre: pixels 10
        // and 11 average 10.5, which becomes 11.0.
        double sx = 0, sy = 0;
        int n = 0;
        const uint32_t c = demodata::spriteCardColor(hglobal);
        for (int py = int(y) - 30; py <= int(y) + 30; ++py) {
            for (int px = int(x) - 30; px <= int(x) + 30; ++px) {
                if (px < 0 || py < 0 || px >= p.w || py >= p.h) continue;
                const uint8_t* q = &p.rgb[(size_t(py) * size_t(p.w) + size_t(px)) * 3];
                const uint32_t rgba = (uint32_t(q[0]) << 24) | (uint32_t(q[1]) << 16) | (uint32_t(q[2]) << 8);
                if (isCard(rgba, hglobal)) {
                    sx += px;
                    sy += py;
                    ++n;
                }
            }
        }
        (void)c;
        if (n < 50) return false;
        *cx = float(sx / n) + 0.5f;
        *cy = float(sy / n) + 0.5f;
        return true;
    }
};

const char* const ConsoleMapPicture::units[4] = {"grd", "jun", "ice", "fac"};

TEST_F(ConsoleMapPicture, EachStageShowsItsRoadAndTheMarkersOnIt)
{
    for (int st = 0; st < 4; ++st) {
        SCOPED_TRACE(units[st]);
        startRace(GAME_MODE_SINGLE, emStageId(st));
        course::Course c;
        std::string error;
        ASSERT_TRUE(course::loadCourse(std::string(KELMOR_SOURCE_DIR) + "/courses/" + units[st] + ".course", &c,
                                       &error))
            << error;
        const course::Built b = course::buildCourse(c);
        const course::Station& own_at = b.stations[b.stations.size() / 3];
        const course::Station& rival_at = b.stations[b.stations.size() * 2 / 3];
        // Rank 0 makes car 4 the leading computer car, the one the map marks as the rival.
        rule().mimp_car_list[4].m_rank = 0;
        clSpriteManager sm(256);
        clRaceConsoleMap map(&sm, GAME_MODE_SINGLE, own(), emStageId(st));
        // 45 updates, one past the 44-update intro, with both positions fed on every frame.
        for (int f = 0; f < 45; ++f) {
            map.setPosition(own(), clVector3(own_at.x, own_at.y, own_at.z));
            map.setPosition(emPlayerId(4), clVector3(rival_at.x, rival_at.y, rival_at.z));
            map.update();
        }
        clear();
        sm.begin();
        map.draw();
        sm.end();
        sm.draw();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const testsupport::Picture shot = testsupport::readBackBuffer(1280, 768);
        float x, y;
        nsConsoleMap::calcWorldPosToImagePos(st, false, own_at.x, own_at.z, &x, &y);
        y += 80.0f;
        float cx, cy;
        ASSERT_TRUE(cardCentre(shot, clRaceConsoleMap::player_marker[0], x, y, &cx, &cy));
        EXPECT_NEAR(cx, x, 3.0f);
        EXPECT_NEAR(cy, y, 3.0f);
        // The map region against its reference.
        testsupport::Picture region;
        region.w = 336;
        region.h = 700;
        // Copies rows 40 to 739, taking the first 336 pixels of each row.
        for (int py = 40; py < 40 + region.h; ++py) {
            const uint8_t* row = &shot.rgb[size_t(py) * 1280 * 3];
            region.rgb.insert(region.rgb.end(), row, row + region.w * 3);
        }
        std::string message;
        const std::string name = std::string("map_") + units[st];
        EXPECT_TRUE(testsupport::matchesReference(region,
                                                  std::string(KELMOR_SOURCE_DIR) + "/tests/console/reference/" +
                                                      name + ".png",
                                                  std::string(KELMOR_BINARY_DIR) + "/" + name + "_got.png", &message))
            << message;
    }
}

}  // namespace
