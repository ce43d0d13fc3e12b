#include "race_navi_checks.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "datawriter/navi_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/car_enemy_object.h"
#include "kelmor/car/car_object.h"
#include "kelmor/console/race_console.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_map_projection.h"
#include "kelmor/race/camera.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kernel/graphics.h"
#include "support/picture.h"

using namespace nsKelmorGameDef;

namespace racenavi {

namespace {

const int kWidth = 1280, kHeight = 768;
const uint32_t kRoad = 0xD8D0B0;  // the map picture's road
const int kBlueArrow = 11;        // the texture single races mark rivals with

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb at(const testsupport::Picture& p, float x, float y)
{
    const int px = int(x), py = int(y);
    if (px < 0 || py < 0 || px >= p.w || py >= p.h) return {};
    const uint8_t* q = &p.rgb[(size_t(py) * size_t(p.w) + size_t(px)) * 3];
    return {q[0], q[1], q[2]};
}

bool near(const Rgb& c, uint32_t hrgb, int htolerance)
{
    return std::abs(c.r - int((hrgb >> 16) & 0xFF)) <= htolerance &&
           std::abs(c.g - int((hrgb >> 8) & 0xFF)) <= htolerance && std::abs(c.b - int(hrgb & 0xFF)) <= htolerance;
}

// A world point through the view onto the screen (y down); false where the
// view does not show it.
bool project(const clView& v, const clVector3& p, float* x, float* y)
{
    const float* c = v.getCameraMatrix().M;
    const float* m = v.getProjectionMatrix().M;
    float e[4], q[4];
    for (int r = 0; r < 4; ++r) e[r] = c[r] * p.x + c[4 + r] * p.y + c[8 + r] * p.z + c[12 + r];
    for (int r = 0; r < 4; ++r) q[r] = m[r] * e[0] + m[4 + r] * e[1] + m[8 + r] * e[2] + m[12 + r] * e[3];
    // Behind the camera or beyond its far plane: not drawn.
    if (q[3] <= 0.0f || q[2] > q[3] || q[2] < -q[3]) return false;
    *x = (q[0] / q[3] * 0.5f + 0.5f) * kWidth;
    *y = (0.5f - q[1] / q[3] * 0.5f) * kHeight;
    return *x >= 0.0f && *y >= 0.0f && *x < kWidth && *y < kHeight;
}

// The middle and half size of a card's pixels within 40 of (x, y): the
// middle of their bounds, which the words on the card do not move.
bool card(const testsupport::Picture& p, int hglobal, float x, float y, float* cx, float* cy, float* half)
{
    const uint32_t c = demodata::spriteCardColor(hglobal) & 0xFFFFFF;
    int n = 0, left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int py = int(y) - 40; py <= int(y) + 40; ++py) {
        for (int px = int(x) - 40; px <= int(x) + 40; ++px) {
            if (!near(at(p, float(px), float(py)), c, 12)) continue;
            ++n;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    }
    if (n < 30) return false;
    *cx = float(left + right + 1) / 2.0f;
    *cy = float(top + bottom + 1) / 2.0f;
    *half = float(right - left + 1) / 2.0f;
    return true;
}

// A map marker over its car: its card within 3 pixels of the car's place on
// the map, and the road's pixels in a ring just outside the card.
void expectMapMarker(const testsupport::Picture& p, int hstage, int hglobal, const clVector3& hpos, const char* hwho)
{
    SCOPED_TRACE(hwho);
    float x, y;
    nsConsoleMap::calcWorldPosToImagePos(hstage, false, hpos.x, hpos.z, &x, &y);
    y += 80.0f;
    float cx, cy, half;
    ASSERT_TRUE(card(p, hglobal, x, y, &cx, &cy, &half)) << "no marker near " << x << "," << y;
    EXPECT_NEAR(cx, x, 3.0f);
    EXPECT_NEAR(cy, y, 3.0f);
    int road = 0;
    for (float r = half * 1.42f + 2.0f; r < half * 1.42f + 8.0f; r += 1.0f) {
        for (int a = 0; a < 360; a += 3) {
            const float t = float(a) * 3.14159265f / 180.0f;
            road += near(at(p, x + r * std::cos(t), y + r * std::sin(t)), kRoad, 20) ? 1 : 0;
        }
    }
    EXPECT_GE(road, 4) << "the road does not pass under the marker at " << x << "," << y;
}

}  // namespace

int expectNavigation(clRace& hrace, const std::string& hname)
{
    clRaceConsole& k = *hrace.getConsole();
    clGameRule& rule = clRaceService::getInstance().getGameRule();
    const emPlayerId own = hrace.getActiveMachineId();
    const clCarObject& own_car = *hrace.getCar(own);
    const clVector3 own_pos = own_car.getPosition_();
    const float* posture = rule.mimp_car_list[own].m_posture.list;
    const clVector3 forward(posture[8], posture[9], posture[10]);

    // Three breakable icons ahead of the own car, at three frames of their
    // motion.
    stFragileIconPositions& icons = clFragileManager::getInstance().m_icon_position_list;
    icons._vParam.clear();
    for (int i = 1; i <= 3; ++i) {
        _stFragileIconPosition icon;
        const float d = 150.0f * float(i);
        icon.m_pos = clVector3(own_pos.x + d * forward.x, own_pos.y + 25.0f + d * forward.y, own_pos.z + d * forward.z);
        icon.m_object_frame = 15.0f * float(i);
        icons._vParam.push_back(icon);
    }
    icons._nNum = icons._nMax = 3;

    // The feed places the markers; the race's two draws show them.
    hrace.updateConsole();
    clGraphics& g = clGraphics::getInstance();
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g.pushView(false);
    hrace.getCamera()->setup(false);
    // The whole window, whatever the main screen's size.
    g.getView().setDrawRect(0, 0, kWidth, kHeight);
    g.getView().setup();
    const clView scene = g.getView();
    k.draw_model();
    g.popView();
    // The scene's markers alone (the HUD covers some of them).
    glFinish();
    const testsupport::Picture markers = testsupport::readBackBuffer(kWidth, kHeight);
    // What the navigation knows between its two draws.
    const clRaceConsoleRivalNavi& navi = *k.rivalNavi();
    struct Marked {
        clRaceConsoleRivalNavi::_stMakerData slot;
        bool ahead;
        bool arrow;
        float arrow_x, arrow_scale;
    };
    std::vector<Marked> marked;
    for (const auto& s : navi.work()) {
        if (!s.m_is_used) continue;
        Marked m{s, false, false, 0.0f, 0.0f};
        const clVector3 to(s.m_position.x - navi.judgePos().x, s.m_position.y - navi.judgePos().y,
                           s.m_position.z - navi.judgePos().z);
        m.ahead = to.x * forward.x + to.y * forward.y + to.z * forward.z >= 0.0f;
        m.arrow = navi.arrowPlace(s, &m.arrow_x, &m.arrow_scale);
        marked.push_back(m);
    }
    g.pushView(false);
    g.getView().setDrawRect(0, 0, kWidth, kHeight);
    g.getView().setup();
    k.draw();
    g.popView();
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const testsupport::Picture shot = testsupport::readBackBuffer(kWidth, kHeight);

    // The mini-map: the own car and the best-placed computer car.
    const int stage = int(clGameIo::getInstance().getStageId());
    expectMapMarker(shot, stage, clRaceConsoleMap::player_marker[0], own_pos, "own marker");
    const clCarEnemyObject* best = nullptr;
    for (const clCarEnemyObject* car : hrace.getEnemyCars()) {
        if (best == nullptr || rule.mimp_car_list[car->getPlayerId_()].m_rank <
                                   rule.mimp_car_list[best->getPlayerId_()].m_rank) {
            best = car;
        }
    }
    if (best != nullptr) {
        const bool first = rule.mimp_car_list[best->getPlayerId_()].m_rank == 0;
        expectMapMarker(shot, stage, first ? clRaceConsoleMap::enemy_marker[0] : clRaceConsoleMap::enemy_marker2[0],
                        best->getPosition(), "rival marker");
    }

    // Rivals ahead: the arrow's half under the middle of the marker, 30
    // above the car, and the plate's half over it; rivals behind: their
    // cards at the bottom edge.
    const uint32_t blue = demodata::naviArrowColor(kBlueArrow) & 0xFFFFFF;
    for (const Marked& m : marked) {
        const clVector3& p = m.slot.m_position;
        SCOPED_TRACE(testing::Message() << "rival at " << p.x << "," << p.y << "," << p.z << " named "
                                        << m.slot.m_name_id);
        EXPECT_EQ(m.slot.m_color_id, kBlueArrow);
        if (m.ahead) {
            const float s = 4.0f * (1.0f + 0.002f * std::sqrt(m.slot._fLength));
            float cx, cy, bx, by, ax, ay;
            if (!project(scene, clVector3(p.x, p.y + 30.0f, p.z), &cx, &cy) ||
                !project(scene, clVector3(p.x, p.y + 30.0f - s, p.z), &bx, &by) ||
                !project(scene, clVector3(p.x, p.y + 30.0f + s, p.z), &ax, &ay)) {
                continue;  // out of the view
            }
            const Rgb below = at(markers, bx, by), above = at(markers, ax, ay);
            EXPECT_TRUE(near(below, blue, 40)) << "arrow at " << bx << "," << by << ": " << below.r << ","
                                               << below.g << "," << below.b;
            EXPECT_GT(above.r + above.g + above.b, 60) << "plate at " << ax << "," << ay;
            EXPECT_FALSE(near(above, blue, 40)) << "plate at " << ax << "," << ay;
        } else if (m.arrow) {
            // Drawn with their lower edge 1 % over the bottom; nearer rivals
            // on top, each its plate over its arrow.
            const Rgb c = at(shot, m.arrow_x, kHeight - kHeight * 0.010416667f - 3.0f);
            bool any = false;
            for (const Marked& o : marked) {
                any |= near(c, demodata::spriteCardColor(clRaceConsoleRivalNavi::SpriteFile[o.slot.m_color_id]) &
                                   0xFFFFFF, 12) ||
                       near(c, demodata::spriteCardColor(clRaceConsoleRivalNavi::SpriteFile[o.slot.m_name_id]) &
                                   0xFFFFFF, 12);
            }
            EXPECT_TRUE(any) << "bottom arrow at x " << m.arrow_x;
        }
    }

    // The icons in view, each lifted by its motion's frame (2 model units
    // at frame 60, the model 18 units across at the own car and growing
    // with the distance): the checker's orange about that place.
    int icons_seen = 0;
    for (const _stFragileIconPosition& icon : icons._vParam) {
        const float dx = icon.m_pos.x - own_pos.x, dy = icon.m_pos.y - own_pos.y, dz = icon.m_pos.z - own_pos.z;
        const float s = 18.0f * (1.0f + 0.002f * std::sqrt(dx * dx + dy * dy + dz * dz));
        const clVector3 middle(icon.m_pos.x, icon.m_pos.y + 2.0f * s * icon.m_object_frame / 60.0f, icon.m_pos.z);
        float x, y;
        if (!project(scene, middle, &x, &y)) continue;
        ++icons_seen;
        // A box wider than one checker square, so it meets orange ones
        // wherever the middle falls.
        int orange = 0;
        for (int py = -8; py <= 8; ++py) {
            for (int px = -8; px <= 8; ++px) {
                const Rgb c = at(markers, x + float(px), y + float(py));
                orange += c.r >= c.g && c.g >= c.b && c.r > c.b + 20 ? 1 : 0;
            }
        }
        EXPECT_GE(orange, 8) << "icon at " << x << "," << y;
    }
    EXPECT_GE(icons_seen, 1);

    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(
        shot, std::string(KELMOR_SOURCE_DIR) + "/tests/console/reference/" + hname + ".png",
        std::string(KELMOR_BINARY_DIR) + "/" + hname + "_got.png", &message))
        << message;
    return int(marked.size());
}

}  // namespace racenavi
