#include "datawriter/result_sprites.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include <algorithm>

#include "datawriter/sprite_set.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

// 5 x 7 capitals, digits and signs, one row a byte, bit 4 the leftmost column.
const std::map<char, std::array<uint8_t, 7>> l_glyphs = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

struct Label {
    int id;
    const char* text;
};
// The grade comments (one line under the grade letter) say a word to the
// player; the position wheels behind the place digit are plain art.
const Label l_labels[] = {
    {18, "RD+"},
    {37, "DO NOT GIVE UP!"},
    {47, "ST"},
    {62, "S"},
    {95, "1"},
    {96, "4"},
    {112, "NEXT TIME!"},
    {157, "SOLID DRIVE"},
    {186, "7D2"},
    {198, "RD"},
    {204, "TH"},
    {256, "5D"},
    {281, "6"},
    {319, "Q2B"},
    {324, "EXCELLENT"},
    {327, "5"},
    {371, "B"},
    {388, "0D"},
    {408, "6"},
    {447, "Q2B"},
    {492, "A"},
    {494, "NO TD"},
    {543, "4P"},
    {576, "2"},
    {613, "2"},
    {641, "5D2"},
    {645, "4"},
    {673, "TD"},
    {715, "1"},
    {720, "Q2A"},
    {723, "2"},
    {724, "1"},
    {738, "9"},
    {781, "Q1B"},
    {801, "Q1A"},
    {819, "8"},
    {821, "9"},
    {833, "ND+"},
    {845, "YOU CAN DO BETTER"},
    {865, "8"},
    {877, "5"},
    {883, "AMAZING"},
    {908, "1"},
    {915, "Q3B"},
    {916, "0"},
    {924, "2"},
    {937, "2"},
    {938, "3"},
    {939, "0"},
    {940, "1"},
    {941, "6"},
    {942, "7"},
    {943, "4"},
    {944, "5"},
    {956, "7"},
    {958, "4D"},
    {973, "9"},
    {978, "7"},
    {981, "8"},
    {982, "8"},
    {998, "Q1B"},
    {1002, "WELL DRIVEN!"},
    {1054, "1D"},
    {1069, "C"},
    {1093, "2"},
    {1094, "3"},
    {1095, "0"},
    {1096, "1"},
    {1097, "6"},
    {1098, "7"},
    {1099, "4"},
    {1101, "8"},
    {1102, "9"},
    {1124, "BRONZE+"},
    {1158, "FANTASTIC"},
    {1162, "SILVER+"},
    {1181, "Q2A"},
    {1248, "TRY AGAIN!"},
    {1253, "USE YOUR BOOST"},
    {1255, "TRY A FASTER LINE"},
    {1362, "ND"},
    {1373, "GOLD+"},
    {1424, "TH00"},
    {1488, "9"},
    {1500, "GHOST"},
    {1501, "WIN"},
    {1542, "TD"},
    {1548, "1"},
    {1625, "Q3B"},
    {1662, "Q3A"},
    {1668, "2"},
    {1681, "5"},
    {1701, "GREAT DRIVING!"},
    {1705, "GREAT RUN!"},
    {1706, "SUPERB DRIVING!"},
    {1751, "9"},
    {1760, "4"},
    {1761, "0"},
    {1762, "5"},
    {1817, "SSS"},
    {1891, "E"},
    {1907, "SS"},
    {1923, "GOOD"},
    {1924, "3"},
    {1963, "KEEP PRACTISING"},
    {1969, "KEEP AT IT"},
    {1971, "NOT BAD"},
    {2004, "ND"},
    {2028, "7"},
    {2052, "6"},
    {2064, "2P"},
    {2176, "GOOD RUN"},
    {2182, "PERFECT RUN!"},
    {2183, "VERY GOOD!"},
    {2192, "1D2"},
    {2194, "3+"},
    {2245, "3"},
    {2247, "3D"},
    {2258, "4D2"},
    {2272, "SILVER"},
    {2277, "Q1A"},
    {2291, "GOLD"},
    {2307, "2D2"},
    {2325, "3D2"},
    {2365, "NO TD"},
    {2392, "3"},
    {2403, "Q3A"},
    {2408, "9D2"},
    {2451, "3P"},
    {2517, "8"},
    {2524, "0D2"},
    {2527, "RD"},
    {2542, "3"},
    {2543, "D"},
    {2544, "2+"},
    {2547, "8D2"},
    {2555, "4"},
    {2561, "0"},
    {2575, "MIND THE CORNERS"},
    {2626, "1P"},
    {2658, "3"},
    {2666, "5"},
    {2669, "4"},
    {2670, "NICE RUN!"},
    {2673, "6"},
    {2686, "BRONZE"},
    {2705, "7"},
    {2712, "LAP"},
    {2726, "0"},
    {2727, "2D"}
};

struct Slot {
    int image;
    float x, y;
    float sx = 1.0f, sy = 1.0f;
};

// A piece of a panel: its slots and the frames that draw them.
struct Piece {
    std::vector<Slot> slots;
    std::vector<std::pair<int, int>> frames;  // first and last frame, inclusive
};

struct Layout {
    int frames;
    std::vector<Piece> pieces;
    // Frames in which the whole panel slides: {first, last, dx per frame}.
    std::vector<std::pair<std::pair<int, int>, float>> slides;
};

std::vector<Slot> row(const std::vector<int>& images, float x, float y, float dx)
{
    std::vector<Slot> s;
    for (size_t i = 0; i < images.size(); ++i) {
        s.push_back({images[i], x + dx * float(i), y});
    }
    return s;
}

// A time's digit slots from tens of minutes to thousandths, dx apart, each
// w x h: the colon after the minutes and the point after the seconds stand
// in gaps of their own, half a digit wide, level with the digits.
std::vector<Slot> timeRow(const std::vector<int>& images, float x, float y, float dx, float w, float h)
{
    const float gap = dx - w, mark = w / 2.0f;
    std::vector<Slot> s;
    float at = x;
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t left = images.size() - i;
        if (left == 5 || left == 3) {
            const int image = left == 5 ? nsSpriteId::IMAGE_ID_SEL_TIME_COLON : nsSpriteId::IMAGE_ID_SEL_TIME_POINT;
            s.push_back({image, at, y, mark / float(TIME_MARK_W), h / float(TIME_MARK_H)});
            at += mark + gap;
        }
        s.push_back({images[i], at, y});
        at += dx;
    }
    return s;
}

const std::vector<int> TIME_SLOTS = {1761, 1548, 576, 2392, 96, 1762, 2052};
const std::vector<int> PLAIN = {2028, 2517, 738, 388, 1054, 2727, 2247};
const std::vector<int> SECOND = {186, 2547, 2408, 2524, 2192, 2307, 2325};
const std::vector<int> LANDING_12 = {931, 1959, 549, 264, 746, 1863, 2092, 1003, 1900, 1631, 2227, 89};
const std::vector<int> LANDING_13_24 = {343, 181, 2146, 282, 1421, 897, 2502, 800, 1422, 1349, 2122, 2343};
const std::vector<int> TAKEDOWN_10 = {1993, 501, 147, 2465, 183, 311, 1607, 1685, 661, 675};
const std::vector<int> TAKEDOWN_LEFT = {1993, 501, 147, 2465, 183, 311, 1607, 1685};
const std::vector<int> TAKEDOWN_RIGHT = {661, 675, 54, 2728, 1160, 2618, 2320, 1646};

// The position pictures of each rank class: rank 4 to 9, 2 and 3, 1, 10 to 99;
// the place's ending stands at the foot of its digits, as on the ranking
// board (2ND and 3RD bring their own).
std::vector<Slot> positionSlots(int cls, float x, float y)
{
    using namespace nsSpriteId;
    switch (cls) {
    case 0:
        return {{725, x - 140, y - 10}, {982, x, y}, {IMAGE_ID_SEL_RESULT_RANK_TH, x + 136, y + 144}};
    case 1:
        return {{1133, x - 140, y - 10}, {924, x, y}, {2544, x, y + 200}, {2004, x + 130, y + 120}, {833, x + 130, y + 190}};
    case 2:
        return {{908, x, y}, {IMAGE_ID_SEL_RESULT_RANK_ST, x + 136, y + 144}};
    default:
        return {{937, x - 50, y + 20}, {939, x + 50, y + 20}, {IMAGE_ID_SEL_RESULT_RANK_TH, x + 150, y + 116}};
    }
}

// The landing icons' dummies in two rows of six: an icon (160 x 40, drawn
// 48 left of its dummy) never reaches the next.
std::vector<Slot> landingRows(const std::vector<int>& dummies, float x, float y)
{
    std::vector<Slot> s;
    for (size_t i = 0; i < dummies.size(); ++i) {
        s.push_back({dummies[i], x + 168.0f * float(i % 6), y + 50.0f * float(i / 6)});
    }
    return s;
}

// The headings of the time and the points: the demo set borrows two cells of
// the race console's time bar, which the bar itself leaves out.
const int HEADING_TIME = 516, HEADING_POINTS = 927;

// Panel, in frames 1 to 389 (and leave); the common pieces of the rankings.
Layout rankingLayout(bool mdx, bool versus)
{
    Layout l;
    l.frames = 390;
    const std::pair<int, int> all{1, 389};
    l.pieces.push_back({timeRow(TIME_SLOTS, 420, 170, 40, 32, 48), {all}});
    if (mdx) {
        l.pieces.push_back({row(versus ? PLAIN : SECOND, 130, 250, 40), {all}});
        l.pieces.push_back({row(versus ? SECOND : PLAIN, 730, 250, 40), {all}});
        l.pieces.push_back({row(LANDING_13_24, 60, 330, 46), {{201, 389}}});
        l.pieces.push_back({row(LANDING_12, 660, 330, 46), {{201, 389}}});
    } else {
        l.pieces.push_back({{{HEADING_TIME, 340, 160}, {HEADING_POINTS, 340, 240}}, {all}});
        l.pieces.push_back({row(PLAIN, 420, 250, 40), {all}});
        l.pieces.push_back({landingRows(LANDING_12, 190, 330), {{201, 389}}});
    }
    if (versus) {
        l.pieces.push_back({{{2277, 960, 120}}, {all}});
        const std::vector<std::pair<int, int>> takedown_frames = {{259, 339}, {371, 389}};
        if (mdx) {
            l.pieces.push_back({row(TAKEDOWN_LEFT, 60, 430, 66), takedown_frames});
            l.pieces.push_back({row(TAKEDOWN_RIGHT, 660, 430, 66), takedown_frames});
            l.pieces.push_back({{{2365, 100, 520}, {1542, 380, 520}, {958, 520, 520}, {256, 556, 520},
                                 {494, 700, 520}, {673, 980, 520}, {2258, 1120, 520}, {641, 1156, 520}},
                                takedown_frames});
        } else {
            l.pieces.push_back({row(TAKEDOWN_10, 160, 430, 100), takedown_frames});
            l.pieces.push_back({{{2365, 300, 520}, {1542, 620, 520}, {958, 760, 520}, {256, 796, 520}},
                                takedown_frames});
        }
    } else {
        l.pieces.push_back({{{492, 980, 120}, {1704, 380, 430}}, {{203, 389}}});
    }
    l.slides = {{{1, 20}, 0.0f}, {{371, 389}, 40.0f}};
    return l;
}

Layout positionLayout(bool banner, float x, float y)
{
    // Ranges by rank class: banner {4-9, 2, 1, 10-99, 3}; number with appear, hold and leave.
    Layout l;
    if (banner) {
        l.frames = 800;
        const int starts[5] = {1, 161, 321, 481, 641};
        const int cls[5] = {0, 1, 2, 3, 1};
        for (int i = 0; i < 5; ++i) {
            l.pieces.push_back({positionSlots(cls[i], x, y), {{starts[i], starts[i] + 158}}});
            l.slides.push_back({{starts[i], starts[i] + 14}, -60.0f});
        }
    } else {
        l.frames = 340;
        const int starts[5] = {1, 71, 141, 211, 281};
        const int cls[5] = {0, 1, 2, 1, 3};
        for (int i = 0; i < 5; ++i) {
            l.pieces.push_back({positionSlots(cls[i], x, y), {{starts[i], starts[i] + 58}}});
            l.slides.push_back({{starts[i], starts[i] + 10}, -40.0f});
            l.slides.push_back({{starts[i] + 40, starts[i] + 58}, 30.0f});
        }
    }
    return l;
}

Layout taLayout()
{
    Layout l;
    l.frames = 470;
    l.pieces.push_back({{{HEADING_TIME, 400, 80}}, {{1, 469}}});
    l.pieces.push_back({timeRow({2561, 724, 613, 2245, 1760, 327, 408}, 480, 90, 48, 40, 56), {{1, 469}}});
    l.pieces.push_back({{{HEADING_POINTS, 400, 550}}, {{145, 469}}});
    l.pieces.push_back({row(PLAIN, 480, 560, 40), {{145, 469}}});
    l.pieces.push_back({landingRows(LANDING_12, 190, 630), {{255, 469}}});
    // The place, and the medal beside its glow (not over it) above the
    // grade, each clear of the others' words.
    l.pieces.push_back({{{1973, 1090, 310}, {2291, 1010, 150}, {1373, 1140, 150}, {1096, 880, 260}, {1093, 944, 260},
                         {204, 1010, 300}},
                        {{259, 449}}});
    l.slides = {{{1, 15}, 0.0f}, {{431, 469}, 40.0f}};
    return l;
}

Layout simpleLayout(int frames, std::vector<Slot> slots)
{
    Layout l;
    l.frames = frames;
    l.pieces.push_back({std::move(slots), {{1, frames - 1}}});
    return l;
}

bool layoutOf(int anime_id, Layout* l)
{
    switch (anime_id) {
    case 171:
        *l = rankingLayout(false, false);
        return true;
    case 91:
        *l = rankingLayout(true, false);
        return true;
    case 124:
        *l = rankingLayout(false, true);
        return true;
    case 246:
        *l = rankingLayout(true, true);
        return true;
    case 111:
        *l = positionLayout(true, 560, 200);
        return true;
    case 144:
        *l = positionLayout(false, 1060, 470);
        return true;
    case 133:
        *l = positionLayout(false, 560, 470);
        return true;
    case 117:
        *l = taLayout();
        return true;
    case 244:
        *l = simpleLayout(100, {{nsSpriteId::IMAGE_ID_SEL_RESULT_TA_LAP_HEAD, 240, 170}, {1668, 300, 170}});
        l->pieces.push_back({timeRow({2726, 95, 723, 1924, 2555, 877, 281}, 334, 170, 34, 24, 32), {{1, 99}}});
        return true;
    case 236:
        *l = simpleLayout(50, {{883, -48, -12}});
        return true;
    case 86:
    case 163:
        *l = simpleLayout(49, {{1181, -48, -16}, {2064, -24, 28}});
        return true;
    case 225:
        *l = simpleLayout(120, {{1501, -64, 470}});
        return true;
    case 110:
        // The ghost's banner stands right of the time panels, above the
        // count's messages, and comes and goes on the right: its path
        // crosses none of the HUD's words.
        *l = simpleLayout(60, {{1500, 744, 96}});
        l->slides = {{{1, 19}, -40.0f}, {{41, 59}, 40.0f}};
        return true;
    default:
        return false;
    }
}

// The panel's offset in frame f. dx 0: it comes in from the left, reaching
// its place at the slide's last frame; dx < 0: it comes in from the right,
// -dx a frame; dx > 0: it leaves to the right, dx a frame.
float slideOffset(const Layout& l, int f)
{
    for (const auto& s : l.slides) {
        const int a = s.first.first, b = s.first.second;
        if (f < a || f > b) {
            continue;
        }
        if (s.second == 0.0f) {
            return -40.0f * float(b - f);
        }
        return s.second < 0.0f ? -s.second * float(b - f) : s.second * float(f - a);
    }
    return 0.0f;
}

}  // namespace

const char* resultCardLabel(int global_id)
{
    for (const Label& l : l_labels) {
        if (l.id == global_id) {
            return l.text;
        }
    }
    return nullptr;
}

namespace {

// The text broken at blanks and new lines into lines of at most cols
// characters; empty when a word is longer than that.
std::vector<std::string> wrapCardText(const std::string& text, int cols)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line;
        size_t at = from;
        while (at < end) {
            size_t space = text.find(' ', at);
            if (space == std::string::npos || space > end) {
                space = end;
            }
            const std::string word = text.substr(at, space - at);
            at = space + 1;
            if (word.empty()) {
                continue;
            }
            if (int(word.size()) > cols) {
                return {};
            }
            if (!line.empty() && int(line.size() + 1 + word.size()) > cols) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

}  // namespace

void drawCardText(std::vector<uint8_t>& px, int width, int height, int top, const char* text, int bottom)
{
    // The largest letters at which the text, broken into lines, fits 80 %
    // of the card's width and 60 % of the band (90 % for several lines); a
    // line takes 9 cells. The band runs from top to bottom (the card's foot
    // when none is given).
    const int band = (bottom > top && bottom < height ? bottom : height) - top;
    std::vector<std::string> lines;
    int cell = std::max(1, band * 6 / 10 / 7);
    for (; cell >= 1; --cell) {
        lines = wrapCardText(text, (width * 8 / 10 / cell + 1) / 6);
        const int rows = int(lines.size()) * 9 - 2;
        const int room = band * (lines.size() > 1 ? 9 : 6) / 10;
        if (!lines.empty() && (rows * cell <= room || cell == 1)) {
            break;
        }
    }
    if (lines.empty()) {
        lines = {text};  // too long at any size: one line, cut at the card's edge
        cell = 1;
    }
    const int rows = int(lines.size()) * 9 - 2;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& t = lines[n];
        const int across = int(t.size()) * 6 - 1;
        const int x0 = (width - across * cell) / 2;
        const int y0 = top + (band - rows * cell) / 2 + int(n) * 9 * cell;
        for (int y = std::max(y0, 0); y < y0 + 7 * cell && y < height; ++y) {
            for (int x = std::max(x0, 0); x < x0 + across * cell && x < width; ++x) {
                const int cx = (x - x0) / cell, cy = (y - y0) / cell;
                auto g = l_glyphs.find(t[size_t(cx / 6)]);
                if (cx % 6 == 5 || g == l_glyphs.end() || !((g->second[size_t(cy)] >> (4 - cx % 6)) & 1)) {
                    continue;
                }
                uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
}

bool resultAnime(int anime_id, int language, std::vector<AnmFrame>* frames)
{
    Layout l;
    if (!layoutOf(anime_id, &l)) {
        return false;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    frames->assign(size_t(l.frames), AnmFrame());
    for (int f = 0; f < l.frames; ++f) {
        const float dx = slideOffset(l, f);
        for (const Piece& p : l.pieces) {
            bool shown = false;
            for (const auto& r : p.frames) {
                shown = shown || (f >= r.first && f <= r.second);
            }
            for (const Slot& s : p.slots) {
                const int region = t.m_trans_sprite[s.image];
                if (!shown || region == 0) {
                    continue;  // a picture this language lacks is left out
                }
                AnmRecord r;
                r.image = region;
                r.a00 = s.sx;
                r.a11 = s.sy;
                r.a20 = s.x + dx;
                r.a21 = s.y;
                (*frames)[size_t(f)].records.push_back(r);
            }
        }
    }
    return true;
}

bool isTimeMark(int global_id)
{
    return global_id == nsSpriteId::IMAGE_ID_SEL_TIME_COLON || global_id == nsSpriteId::IMAGE_ID_SEL_TIME_POINT;
}

std::vector<uint8_t> timeMarkPixels(int global_id, int width, int height)
{
    // A tile of its own colour with square dots in the rows where a digit
    // card's glyph has its colon's or its point's: the glyph stands from
    // 41 % to 83 % of a digit card's height, 7 rows of the 5 x 7 font.
    const uint32_t color = spriteCardColor(global_id);
    std::vector<uint8_t> px;
    px.reserve(size_t(width) * size_t(height) * 4);
    for (int p = 0; p < width * height; ++p) {
        px.insert(px.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 255});
    }
    const float top = 0.41f * float(height), row = 0.06f * float(height);
    std::vector<std::pair<int, int>> dots;  // first and last glyph row + 1
    if (global_id == nsSpriteId::IMAGE_ID_SEL_TIME_COLON) {
        dots = {{1, 3}, {4, 6}};
    } else {
        dots = {{5, 7}};
    }
    for (const auto& d : dots) {
        for (int y = int(top + row * float(d.first)); y < int(top + row * float(d.second)) && y < height; ++y) {
            for (int x = width / 4; x < width - width / 4; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return px;
}

bool resultSlotPosition(int anime_id, int global_id, float* x, float* y)
{
    Layout l;
    if (!layoutOf(anime_id, &l)) {
        return false;
    }
    for (const Piece& p : l.pieces) {
        for (const Slot& s : p.slots) {
            if (s.image == global_id) {
                *x = s.x;
                *y = s.y;
                return true;
            }
        }
    }
    return false;
}

}  // namespace demodata
