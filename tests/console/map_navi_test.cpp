/*
 * Tests the race console's mini-map, rival navigation markers and breakable-object icons. Each
 * test starts a race, writes cars into the rule's car list, feeds positions through setPosition
 * and steps update and draw. It then checks the sprite manager's packets, the objects' own state,
 * the recorded sound calls or pixels read back from the GL back buffer. ConsoleMapNavi places cars
 * and finds where the sprites of one image were entered. ConsoleNaviPicture adds a fixed 128 by
 * 128 3-D view for the model-drawn markers and puts the GL state back afterwards. The tests call
 * startRace before building a Map or Navi, and read packets between sm.begin plus draw and sm.end.
 */
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "console_fixture.h"
#include "datawriter/navi_sprites.h"
#include "datawriter/sprite_set.h"
#include "kelmor/console/race_console_fragile_navi.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_map_projection.h"
#include "kelmor/console/race_console_rival_navi.h"
#include "kelmor/race/game_io.h"
#include "kernel/graphics.h"
#include "kernel/tallowmir/glprocs_link.h"
#include "nn/nnmath.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_manager.h"
#include "support/picture.h"

namespace {

using namespace nsKelmorGameDef;

typedef clRaceConsoleMap Map;
typedef clRaceConsoleRivalNavi Navi;

// A sprite centre in sprite-space pixels, as spots() averages it from a packet's vertices.
struct Spot {
    float x, y;
};

class ConsoleMapNavi : public ConsoleTest {
protected:
    // Returns a reference into the rule's car list, so writes through it change what the map and
    // navi read on their next update or draw.
    clGameRule::clCarWork& car(int id) { return rule().mimp_car_list[id]; }

    // Centres of the entered sprites of one global image.
    static std::vector<Spot> spots(const clSpriteManager& sm, int hglobal)
    {
        std::vector<Spot> out;
        // Packets carry the region-local image id, so the global id is converted once before the
        // packets are compared with it.
        const int region = GlobalImageIdToRegionImageId(hglobal);
        for (int i = 0; i < sm.getPacketCount(); ++i) {
            const clSpriteManager::clPacket_& p = sm.getPacket(i);
            if (p.m_file_id != region) {
                continue;
            }
            // Each vertex adds a quarter of its x and y, which for a four-corner quad is its
            // centre: corners at x 0, 64, 64, 0 give 32.
            float x = 0, y = 0;
            for (const clPoint3f& v : p.m_vertex.m_p) {
                x += v.x / 4.0f;
                y += v.y / 4.0f;
            }
            out.push_back({x, y});
        }
        return out;
    }

    // The world point whose rotated position is (hx', hz') on a stage.
    static void unrotate(int hstage, float hxr, float hzr, float* hx, float* hz)
    {
        // The angle is the stage direction plus its rotate adjustment, applied as a plain 2-D
        // rotation of (hxr, hzr); the test then expects the map to carry the result back to the
        // box corner it started from.
        const double t = double(nsConsoleMap::stage_info[hstage].m_dir + nsConsoleMap::l_stage_rotate_adjust[hstage]);
        *hx = float(hxr * std::cos(t) - hzr * std::sin(t));
        *hz = float(hxr * std::sin(t) + hzr * std::cos(t));
    }

    // 44 updates end the intro: MapMarksTheBestComputerCar expects the own marker to be drawn
    // first after the 44th update, frame index 43.
    static void introEnd(Map& m)
    {
        for (int i = 0; i < 44; ++i) m.update();
    }

    // A link value that is no enumerator, as a damaged link would store it.
    template <class E>
    static void setRaw(E& hfield, int hvalue)
    {
        // Goes through the enum's underlying type and memcpy, so the field ends up holding a
        // number that no enumerator names, with no cast to the enum type.
        std::underlying_type_t<E> v = hvalue;
        std::memcpy(&hfield, &v, sizeof v);
    }

    // A car in the race at a place, heading along +z.
    void place(int id, float x, float y, float z, int rank = 23)
    {
        // m_used makes the car count as in the race; the identity posture gives the heading along
        // +z that the other tests build their geometry on.
        clGameRule::clCarWork& w = car(id);
        w.m_used = true;
        w.m_tns.set(x, y, z);
        w.m_posture.identity();
        w.m_rank = rank;
    }
};

// Each case puts the own car on the start corner (m_sx, m_sz) or end corner (m_ex, m_ez) of the
// stage box, unrotated into world space. The marker is expected at picture corner (-32, 80) or
// (288, 720). Mirroring changes only x: stage 3's start corner goes from x -32 to 288 while y
// stays 80, and the picture's own x moves from 0 to 256.
TEST_F(ConsoleMapNavi, MapProjectsTheStageBoxOntoItsPictureAndMirrorsOnlyU)
{
    struct Case {
        int stage;
        bool mirror;
        bool far_corner;
        float x, y;
    };
    const Case cases[] = {
        {0, false, false, -32, 80}, {0, false, true, 288, 720}, {1, false, false, -32, 80},
        {2, false, true, 288, 720}, {3, false, false, -32, 80}, {3, true, false, 288, 80},
        {1, true, true, -32, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " mirror " << c.mirror << " far " << c.far_corner);
        startRace(GAME_MODE_SINGLE, emStageId(c.stage));
        clGameIo::getInstance().setMirrorMode(c.mirror);
        Map m(nullptr, GAME_MODE_SINGLE, own(), emStageId(c.stage));
        const nsConsoleMap::stStageInfo& s = nsConsoleMap::stage_info[c.stage];
        float x, z;
        unrotate(c.stage, c.far_corner ? s.m_ex : s.m_sx, c.far_corner ? s.m_ez : s.m_sz, &x, &z);
        m.setPosition(own(), clVector3(x, 55.0f, z));
        m.update();
        EXPECT_NEAR(m.playerMarker().getXPos(), c.x, 0.05f);
        EXPECT_NEAR(m.playerMarker().getYPos(), c.y, 0.05f);
        float sx, sy;
        m.mapAnime().anime().getPosition(&sx, &sy);
        EXPECT_EQ(sx, c.mirror ? 256.0f : 0.0f) << "the picture flips about x = 128";
    }
}

TEST_F(ConsoleMapNavi, MapMarksTheBestComputerCarOnceTheIntroHasEnded)
{
    struct Case {
        std::vector<std::pair<int, int>> cars;  // id, rank
        int marked;                             // id whose place the rival marker takes; -1 none drawn
        int image;
    };
    // With cars at ranks 0 and 3, id 4 is marked with enemy_marker. With ids 5 and 6 tied at rank
    // 1 ahead of id 4, id 5 is marked with the second image. The case without id 4 expects no
    // rival marker of either image.
    const Case cases[] = {
        {{{4, 0}, {5, 3}}, 4, Map::enemy_marker[0]},
        {{{4, 2}, {5, 1}, {6, 1}}, 5, Map::enemy_marker2[0]},  // a tie keeps the lower id
        {{{5, 0}, {6, 2}}, -1, 0},                               // no id 4: no rival drawn
    };
    for (const Case& c : cases) {
        startRace(GAME_MODE_SINGLE);
        clSpriteManager sm(64);
        Map m(&sm, GAME_MODE_SINGLE, own(), STAGE_ID_GRAND_CANYON);
        place(own(), 0, 0, 0, 1);
        m.setPosition(own(), clVector3(0, 0, 0));
        for (auto [id, rank] : c.cars) {
            // Each car gets a distinct place derived from its id, so the expected marker can be
            // worked out from the id: id 5 stands at x 500, z 250.
            place(id, 100.0f * id, 0, 50.0f * id, rank);
            m.setPosition(emPlayerId(id), clVector3(100.0f * id, 0, 50.0f * id));
        }
        // The own marker must be absent in frames 0 to 42 and drawn only in frame 43; the rival
        // marker is checked on one more draw after the loop.
        for (int f = 0; f < 44; ++f) {
            m.update();
            sm.begin();
            m.draw();
            ASSERT_EQ(spots(sm, Map::player_marker[0]).size(), f == 43 ? 1u : 0u) << "frame " << f;
            sm.end();
        }
        sm.begin();
        m.draw();
        const std::vector<Spot> boss = spots(sm, Map::enemy_marker[0]), boss2 = spots(sm, Map::enemy_marker2[0]);
        if (c.marked < 0) {
            EXPECT_TRUE(boss.empty() && boss2.empty());
        } else {
            const std::vector<Spot>& shownAs = c.image == Map::enemy_marker[0] ? boss : boss2;
            ASSERT_EQ(shownAs.size(), 1u);
            EXPECT_TRUE((c.image == Map::enemy_marker[0] ? boss2 : boss).empty());
            float x, y;
            // The expected sprite place is the projected picture position moved 80 down in y, the
            // same offset the versus test adds to the marker's own position.
            nsConsoleMap::calcWorldPosToImagePos(STAGE_ID_GRAND_CANYON, false, 100.0f * c.marked, 50.0f * c.marked, &x, &y);
            EXPECT_NEAR(shownAs[0].x, x, 0.5f);
            EXPECT_NEAR(shownAs[0].y, y + 80.0f, 0.5f);
        }
        sm.end();
    }
}

TEST_F(ConsoleMapNavi, MapTimeAttackDrawsTheGhostMarkerEvenNeverPlaced)
{
    startRace(GAME_MODE_TIMEATTACK);
    clSpriteManager sm(64);
    Map m(&sm, GAME_MODE_TIMEATTACK, own(), STAGE_ID_GRAND_CANYON);
    introEnd(m);
    sm.begin();
    m.draw();
    // Before any ghost position arrives, the time attack map still draws one enemy marker, and its
    // sprite centre sits at exactly (0, 0).
    const std::vector<Spot> ghost = spots(sm, Map::enemy_marker[0]);
    ASSERT_EQ(ghost.size(), 1u);
    EXPECT_EQ(ghost[0].x, 0.0f);
    EXPECT_EQ(ghost[0].y, 0.0f);
    sm.end();
    car(1).m_ghost = true;
    car(2).m_ghost = true;
    // Two ghost cars are fed in turn. The marker's x must equal the projection of (200, 0), the
    // place given to PLAYER_ID_3, so the later setPosition overrides the earlier one.
    m.setPosition(PLAYER_ID_2, clVector3(100, 0, 0));
    m.setPosition(PLAYER_ID_3, clVector3(200, 0, 0));
    m.update();
    float x, y;
    nsConsoleMap::calcWorldPosToImagePos(STAGE_ID_GRAND_CANYON, false, 200, 0, &x, &y);
    EXPECT_NEAR(m.enemyMarker().getXPos(), x, 1e-3f) << "the last ghost wins";
}

TEST_F(ConsoleMapNavi, MapVersusMarkersCarryTheCabinetsNamesAndColours)
{
    startRace(GAME_MODE_VERSUS);
    clGameIo& io = clGameIo::getInstance();
    io.setCabinetColor(PLAYER_ID_1, CABINET_COLOR_GREEN);
    io.setCabinetColor(PLAYER_ID_2, CABINET_COLOR_YELLOW);
    setRaw(io.m_cabinet_color[PLAYER_ID_3], 7);  // from a damaged link
    io.setCabinetColor(PLAYER_ID_4, CABINET_COLOR_ORANGE);
    clSpriteManager sm(64);
    Map m(&sm, GAME_MODE_VERSUS, own(), STAGE_ID_GRAND_CANYON);
    const std::vector<clConsoleAnimObj*>& k = m.miniMapMarkers();
    // One marker per entry. Slot 2123 is compared with name images and slot 2037 with colour
    // images. k[1] carries cabinet 2's name with colour entry 2, k[2] with the damaged colour
    // keeps 0, and k[4] shows the player name with colour entry 3.
    ASSERT_EQ(k.size(), 5u);
    EXPECT_EQ(shown(*k[1], 2123), Map::MarkerNameList[1]);
    EXPECT_EQ(shown(*k[1], 2037), Map::MarkerColorList[2]);
    EXPECT_EQ(shown(*k[2], 2037), 0) << "a colour out of range keeps the placeholder";
    EXPECT_EQ(shown(*k[4], 2123), Map::MarkerNamePlayer);
    EXPECT_EQ(shown(*k[4], 2037), Map::MarkerColorList[3]);
    m.setPosition(PLAYER_ID_2, clVector3(300, 0, 300));
    introEnd(m);
    float x, y, mx, my;
    // After the intro, marker k[1] stands at the projection of cabinet 2's place (300, 300), with
    // the usual 80 added to y.
    k[1]->anime().getPosition(&mx, &my);
    nsConsoleMap::calcWorldPosToImagePos(STAGE_ID_GRAND_CANYON, false, 300, 300, &x, &y);
    EXPECT_NEAR(mx, x, 1e-3f);
    EXPECT_NEAR(my, y + 80.0f, 1e-3f);
    // Cabinet 2 is fed, 3 and 4 are not; the own marker draws before its car is fed.
    sm.begin();
    m.draw();
    const std::vector<Spot> plates2 = spots(sm, Map::MarkerNameList[1]);
    EXPECT_EQ(plates2.size(), 1u);
    EXPECT_TRUE(spots(sm, Map::MarkerNameList[2]).empty());
    EXPECT_TRUE(spots(sm, Map::MarkerNameList[3]).empty());
    EXPECT_EQ(spots(sm, Map::MarkerNamePlayer).size(), 1u);
    sm.end();
}

TEST_F(ConsoleMapNavi, NaviFillsItsSlotsByMode)
{
    struct Feed {
        int id, rank;
        bool ghost, boost;
    };
    struct Slot {
        int index, name, color;
        bool boost;
    };
    struct Case {
        emGameMode mode;
        std::vector<Feed> feeds;
        std::vector<Slot> used;
    };
    // Single mode: five cars fed, two slots expected, with name ids 4 and 5 and colour 11. Time
    // attack: a car and a ghost fed, one slot with name 9. Versus: the boosting car 1 fills slot 1
    // with colour 12 and boost set, car 2 fills slot 2 with colour 11, and car 0's feed adds no
    // slot.
    const Case cases[] = {
        {GAME_MODE_SINGLE,
         {{4, 1, false, false}, {7, 0, false, false}, {9, 5, false, false}, {1, 2, false, false}, {0, 3, false, false}},
         {{0, 4, 11, false}, {1, 5, 11, false}}},
        {GAME_MODE_TIMEATTACK, {{2, 0, false, false}, {3, 0, true, false}}, {{0, 9, 11, false}}},
        {GAME_MODE_VERSUS, {{1, 0, false, true}, {2, 0, false, false}, {0, 0, false, true}},
         {{1, 1, 12, true}, {2, 2, 11, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        startRace(c.mode);
        clGameIo::getInstance().setCabinetColor(PLAYER_ID_2, CABINET_COLOR_YELLOW);
        setRaw(clGameIo::getInstance().m_cabinet_color[PLAYER_ID_3], -2);  // blue arrow
        Navi n(nullptr, own(), c.mode);
        for (const Feed& f : c.feeds) {
            car(f.id).m_rank = f.rank;
            car(f.id).m_ghost = f.ghost;
            car(f.id).m_boost_now = f.boost;
            n.setPosition(emPlayerId(f.id), clVector3(float(f.id), 0, 0));
        }
        size_t used = 0;
        // Every used slot is counted, so an extra slot fails the case even when the listed slots
        // hold the right values.
        for (const Navi::_stMakerData& s : n.work()) used += s.m_is_used ? 1 : 0;
        EXPECT_EQ(used, c.used.size());
        for (const Slot& s : c.used) {
            const Navi::_stMakerData& w = n.work()[size_t(s.index)];
            EXPECT_TRUE(w.m_is_used) << s.index;
            EXPECT_EQ(w.m_name_id, s.name) << s.index;
            EXPECT_EQ(w.m_color_id, s.color) << s.index;
            EXPECT_EQ(w.m_is_boostNow, s.boost) << s.index;
        }
    }
}

TEST_F(ConsoleMapNavi, NaviTakedownAlertBeepsFasterAsABoostingRivalCloses)
{
    struct Case {
        float z;          // the rival's place; the own car is at 0 heading +z
        int frames;
        int beeps;
        float volume;     // of the beeps
        bool sounding;
    };
    // L is a tenth of the counted distance: 5 gives 0.5 and 500 gives 50. A rival ahead counts
    // five times its distance: 150 ahead becomes 750, L 75, while 250 ahead becomes 1250 and falls
    // outside the search. Over 64 frames, beeping every 8th frame gives 8 beeps, every 16th gives
    // 4 and every 32nd gives 2.
    const Case cases[] = {
        {-5.0f, 64, 0, 0.0f, true},     // L 0.5: silent but sounding
        {-500.0f, 64, 8, 0.65f, true},  // L 50, not above: every 8th frame
        {-900.0f, 64, 2, 0.4f, true},   // every 32nd
        {250.0f, 64, 0, 0.0f, false},   // ahead: five times as far, beyond the search
        {150.0f, 64, 4, 0.5f, true},    // ahead within 200: L 75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        startRace(GAME_MODE_VERSUS);
        Navi n(nullptr, own(), GAME_MODE_VERSUS);
        place(own(), 0, 0, 0);
        place(1, 0, 0, c.z);
        car(1).m_boost_now = true;
        n.draw_model();  // copies the own car's place
        for (int f = 0; f < c.frames; ++f) {
            n.setPosition(PLAYER_ID_2, clVector3(0, 0, c.z));
            n.update();
            n.draw();
        }
        // Each beep is recorded with its volume, and every beep in one case must carry that case's
        // volume.
        EXPECT_EQ(int(sound().callRecord().m_takedown_alert.size()), c.beeps);
        for (float v : sound().callRecord().m_takedown_alert) EXPECT_FLOAT_EQ(v, c.volume);
        EXPECT_EQ(n.isTakedownAlert(), c.sounding);
    }
}

TEST_F(ConsoleMapNavi, NaviAlertCarriesItsCounterAndStopsWhenTheOwnCarBoosts)
{
    startRace(GAME_MODE_VERSUS);
    Navi n(nullptr, own(), GAME_MODE_VERSUS);
    place(own(), 0, 0, 0);
    car(1).m_boost_now = true;
    n.draw_model();
    auto frame = [&](float z) {
        n.setPosition(PLAYER_ID_2, clVector3(0, 0, z));
        n.update();
        n.draw();
    };
    // Five silent frames leave the counter at 5; the next frame takes it to 6, which beeps at
    // period 4, and the beep resets the counter to 0.
    for (int f = 0; f < 5; ++f) frame(-5.0f);  // silent band: the counter runs on
    ASSERT_EQ(n.getTakedownAlertCounter(), 5);
    frame(-200.0f);  // L 20, period 4: 6 has bit 4 set
    EXPECT_EQ(sound().callRecord().m_takedown_alert.size(), 1u);
    EXPECT_EQ(n.getTakedownAlertCounter(), 0);
    // The own car boosting silences the alert and records exactly one stop call.
    car(own()).m_boost_now = true;
    frame(-200.0f);
    EXPECT_FALSE(n.isTakedownAlert());
    EXPECT_EQ(sound().callRecord().m_takedown_alert_stop, 1);
    // Boost off again: the alert resumes, and the counter, cleared when the alert stopped, reads 1
    // after a single frame.
    car(own()).m_boost_now = false;
    frame(-200.0f);
    EXPECT_TRUE(n.isTakedownAlert());
    EXPECT_EQ(n.getTakedownAlertCounter(), 1) << "restarts from 0";
}

TEST_F(ConsoleMapNavi, NaviBottomArrowsForRivalsBehindTheCamera)
{
    // Own car at the origin heading +z, camera 40 behind and 10 above; the
    // side axis is +x.
    struct Case {
        float x, z;
        bool start, mirror;
        bool arrow;
        float ax, scale;
    };
    // xmin is the left edge an arrow is held to: 1280 times 0.091145836 is about 116.7 pixels. The
    // scale is (500 squared minus d squared) times 4.010695e-06 plus 0.8, with d the distance to
    // the judge point. At d 220 that gives about 1.609; from 500 on it gives 0.8. The beside cases
    // sit near 622.0 and 658.0, since the square root of 3601 is about 60.01. A scale of 0 means
    // the scale is not checked.
    const float W = 1280.0f, xmin = W * 0.091145836f;
    const Case cases[] = {
        {0, -200, false, false, false, 0, 0},                    // before the start: none
        {0, -200, true, false, true, 640, (250000.0f - 220.0f * 220.0f) * 4.010695e-06f + 0.8f},
        {0, -480, true, false, true, 640, 0.8f},  // 500 units and more
        {0, -100, true, false, true, 640, 1.7f},                 // 120 from the judge point
        {0, 100, true, false, false, 0, 0},                      // ahead of the camera
        {0, -1100, true, false, false, 0, 0},                    // beyond 1000 units
        // Beside: the rival's line along the heading meets the judge point's
        // line to the camera 60 units off.
        {1, -200, true, false, true, 640 - 0.3f * std::sqrt(3601.0f), 0},
        {1, -200, true, true, true, 640 + 0.3f * std::sqrt(3601.0f), 0},  // mirrored: the other side
        {100, -300, true, false, true, xmin, 0},                         // held to the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " start " << c.start << " mirror " << c.mirror);
        startRace(GAME_MODE_SINGLE);
        clGameIo::getInstance().setMirrorMode(c.mirror);
        clGameIo::getInstance().setMirrorModeStartFlip(c.mirror);
        Navi n(nullptr, own(), GAME_MODE_SINGLE);
        place(own(), 0, 0, 0);
        place(4, c.x, 0, c.z, 0);
        n.setStartFlag(c.start);
        n.setCameraPosition(0, 10, -40);
        n.setPosition(emPlayerId(4), clVector3(c.x, 0, c.z));
        n.draw_model();
        float x = -1, k = -1;
        // arrowPlace tells whether a bottom arrow is shown; its x and scale are only compared when
        // one is expected.
        ASSERT_EQ(n.arrowPlace(n.work()[0], &x, &k), c.arrow);
        if (c.arrow) {
            EXPECT_NEAR(x, c.ax, 0.01f);
            if (c.scale > 0) {
                EXPECT_NEAR(k, c.scale, 1e-4f);
            }
        }
    }
}

// A rival 120 units behind the judge point at the bottom edge: its arrow and
// its plate stand on one point, 64 x 1.7 pixels square, and the screen shows
// the plate above and the arrow below, neither hiding the other.
TEST_F(ConsoleMapNavi, NaviBottomEdgeShowsThePlateAboveItsArrow)
{
    startRace(GAME_MODE_SINGLE);
    clSpriteManager sm(64);
    Navi n(&sm, own(), GAME_MODE_SINGLE);
    place(own(), 0, 0, 0);
    place(4, 0, 0, -100, 2);
    n.setStartFlag(true);
    n.setCameraPosition(0, 10, -40);
    n.setPosition(emPlayerId(4), clVector3(0, 0, -100));
    n.draw_model();
    glViewport(0, 0, 1280, 768);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sm.begin();
    n.draw();
    sm.end();
    sm.draw();
    const testsupport::Picture shot = testsupport::readBackBuffer(1280, 768);
    // Pixels of a card's colour in a band of rows about x = 640.
    auto count = [&shot](int hglobal, int y0, int y1) {
        // Each channel must be within 12 levels of the card colour, which is packed with red in
        // bits 16 to 23 and compared with the first byte of each RGB pixel.
        const uint32_t c = demodata::spriteCardColor(hglobal);
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 600; x < 680; ++x) {
                const uint8_t* q = &shot.rgb[(size_t(y) * 1280 + size_t(x)) * 3];
                bool near = true;
                for (int k = 0; k < 3; ++k) near = near && std::abs(int((c >> (16 - 8 * k)) & 0xFF) - q[k]) <= 12;
                n += near;
            }
        }
        return n;
    };
    // bottom comes to about 760 and half to int(54.4), which is 54. The plate band covers rows
    // bottom-106 to bottom-56 and the arrow band rows bottom-52 to bottom-2. The 2-row margins
    // keep the edges of each sprite out of the other's band.
    const int plate = Navi::SpriteFile[6], arrow = Navi::SpriteFile[11];  // third place, blue
    const int bottom = int(768.0f - 768.0f * 0.010416667f), half = int(32.0f * 1.7f);
    EXPECT_GT(count(plate, bottom - 2 * half + 2, bottom - half - 2), 1000);
    EXPECT_EQ(count(arrow, bottom - 2 * half + 2, bottom - half - 2), 0);
    EXPECT_GT(count(arrow, bottom - half + 2, bottom - 2), 1000);
    EXPECT_EQ(count(plate, bottom - half + 2, bottom - 2), 0);
}

// A view of the window looking down -z at the car from 100 units, the 3-D
// markers drawn, the pixels read.
class ConsoleNaviPicture : public ConsoleMapNavi {
protected:
    // The camera translation (0, -30, -100) brings the world point (0, 30, 0) to 100 units
    // straight ahead, at the centre of the 128 by 128 view. The clear to all-zero makes any
    // untouched pixel read (0, 0, 0).
    void SetUp() override
    {
        ConsoleMapNavi::SetUp();
        clView& v = clGraphics::getInstance().getView();
        m_saved = v;
        v.setDrawRect(0, 0, 128, 128);
        v.setAspect(1.0f);
        v.setFov(60.0f);
        v.setClip(1.0f, 5000.0f);
        NNS_MATRIX cam;
        nnMakeTranslateMatrix(&cam, 0.0f, -30.0f, -100.0f);
        v.setCameraMatrix(cam);
        v.setup();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // The view as it was, the whole window, and the models' program,
        // culling, winding and depth test off again for the 2-D tests that
        // follow in this process.
        clGraphics::getInstance().getView() = m_saved;
        glViewport(0, 0, 1280, 768);
        _glUseProgram(0);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDisable(GL_DEPTH_TEST);
        ConsoleMapNavi::TearDown();
    }
    // glFinish makes the drawing complete before the read, and pack alignment 1 suits the single
    // 4-byte pixel. The coordinates are GL's, with rows counting up from the bottom, and only red,
    // green and blue are returned.
    static std::vector<int> pixel(int x, int y)
    {
        glFinish();
        uint8_t p[4] = {0, 0, 0, 0};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    clView m_saved;
};

TEST_F(ConsoleNaviPicture, ArrowBelowAndPlateAboveFaceTheCameraOverTheCar)
{
    startRace(GAME_MODE_VERSUS);
    clGameIo::getInstance().setCabinetColor(PLAYER_ID_2, CABINET_COLOR_YELLOW);
    Navi n(nullptr, own(), GAME_MODE_VERSUS);
    ASSERT_TRUE(n.isTextureLoaded(12));
    ASSERT_TRUE(n.isTextureLoaded(1));
    place(own(), 0, 0, -420);  // the judge point 400 units from the rival: scale 1.8
    place(1, 0, 0, 0);
    n.setPosition(PLAYER_ID_2, clVector3(0, 0, 0));
    n.draw_model();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The marker hangs 30 above the car, in the middle of the view; the
    // quad is 28.8 units across at 100 units: the arrow's half lies below
    // the centre, the plate's above.
    const uint32_t yellow = demodata::naviArrowColor(12);
    // At 100 units one unit covers 64 / (100 times tan 30 degrees), about 1.11 pixels, so the
    // 28.8-unit quad spans about 48 to 80 on each axis. Row 56 falls in the arrow's lower half,
    // (52, 72) falls in the plate, and (64, 110) lies outside the quad.
    const std::vector<int> below = pixel(64, 56);
    EXPECT_NEAR(below[0], int((yellow >> 16) & 0xFF), 24);
    EXPECT_NEAR(below[1], int((yellow >> 8) & 0xFF), 24);
    EXPECT_NEAR(below[2], int(yellow & 0xFF), 24);
    const std::vector<int> above = pixel(52, 72);
    EXPECT_GT(above[0] + above[1] + above[2], 0) << "the name plate";
    EXPECT_NE(above, below);
    const std::vector<int> outside = pixel(64, 110);
    EXPECT_EQ(outside, (std::vector<int>{0, 0, 0}));
}

TEST_F(ConsoleNaviPicture, RivalsBehindTheJudgePointLoseTheirMarkerOnlyAfterTheStart)
{
    for (bool start : {false, true}) {
        SCOPED_TRACE(start);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        startRace(GAME_MODE_SINGLE);
        Navi n(nullptr, own(), GAME_MODE_SINGLE);
        // With the own car 200 ahead of the rival, the rival's marker must show at the view centre
        // before the start and be gone after it.
        place(own(), 0, 0, 200);  // the rival is behind
        place(4, 0, 0, 0, 0);
        n.setStartFlag(start);
        n.setPosition(emPlayerId(4), clVector3(0, 0, 0));
        n.draw_model();
        const std::vector<int> p = pixel(64, 56);
        EXPECT_EQ(p[0] + p[1] + p[2] > 0, !start);
    }
}

TEST_F(ConsoleNaviPicture, BreakableIconsDrawGrowingWithDistanceFromTheOwnCar)
{
    // The icon model is a box 1 unit across: 18 units at the own car, 36 at
    // 500 units away; under the mirror view it draws its back faces.
    struct Case {
        float player_z;
        bool mirror;
        float scale;
    };
    const Case cases[] = {{0, false, 18}, {500, false, 36}, {0, true, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player_z << " mirror " << c.mirror);
        startRace(GAME_MODE_SINGLE);
        clGameIo::getInstance().setMirrorMode(c.mirror);
        clGameIo::getInstance().setMirrorModeStartFlip(c.mirror);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clRaceConsoleFragileNavi f(nullptr);
        ASSERT_TRUE(f.isModelLoaded());
        stFragileIconPositions& icons = clFragileManager::getInstance().m_icon_position_list;
        icons._vParam.assign(1, _stFragileIconPosition());
        icons._vParam[0].m_pos = clVector3(0, 30, 0);
        icons._nNum = 5;  // more than the list holds: only the one is read
        f.setPlayerPosition(clVector3(0, 30, c.player_z));
        f.update();
        f.draw();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Scans row 64 outward from the centre until a black pixel, which gives the drawn width of
        // the box's front face.
        int left = 64, right = 64;
        while (left > 0 && pixel(left - 1, 64) != std::vector<int>{0, 0, 0}) --left;
        while (right < 127 && pixel(right + 1, 64) != std::vector<int>{0, 0, 0}) ++right;
        // The box's front face, s / 2 nearer than its middle, 100 units off
        // in a 60-degree view 128 pixels high.
        const double half = 64.0 * (c.scale / 2.0) / ((100.0 - c.scale / 2.0) * std::tan(30.0 * 3.14159265 / 180.0));
        // Scale 18 gives a half width of 64 times 9 / (91 times 0.57735), about 10.96 pixels;
        // scale 36 gives 64 times 18 / (82 times 0.57735), about 24.33. The 1.5-pixel tolerance
        // covers the scan's whole-pixel steps.
        EXPECT_NEAR((right - left + 1) / 2.0, half, 1.5);
    }
}

TEST_F(ConsoleMapNavi, BreakableIconsGrowWithDistanceAndMirrorWithTheView)
{
    clRaceConsoleFragileNavi f(nullptr);
    ASSERT_TRUE(f.isModelLoaded());
    struct Case {
        float dz;
        bool mirrored;
        float scale;
        emDrawMode mode;
    };
    // The own car is at (10, 0, 0) and each icon is dz further along z: 0 gives scale 18 and 500
    // gives 36. Under mirroring the x scale is expected negated and the draw mode 39, not
    // DRAW_MODE_ALL.
    const Case cases[] = {{0, false, 18, DRAW_MODE_ALL}, {500, false, 36, DRAW_MODE_ALL}, {0, true, 18, emDrawMode(39)}};
    NNS_MATRIX cam;
    nnMakeUnitMatrix(&cam);
    f.setPlayerPosition(clVector3(10, 0, 0));
    for (const Case& c : cases) {
        _stFragileIconPosition icon;
        icon.m_pos = clVector3(10, 0, c.dz);
        NNS_MATRIX m;
        emDrawMode mode;
        f.iconPosture(cam, icon, c.mirrored, &m, &mode);
        EXPECT_FLOAT_EQ(m.M[0], c.mirrored ? -c.scale : c.scale);
        EXPECT_FLOAT_EQ(m.M[5], c.scale);
        EXPECT_EQ(m.M[14], c.dz) << "placed, not added";
        EXPECT_EQ(mode, c.mode);
    }
}

}  // namespace
