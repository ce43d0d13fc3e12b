#include "datawriter/console_set.h"

#include <algorithm>
#include <map>
#include <iterator>
#include <string>

#include "datawriter/sprite_set.h"
#include "kelmor/console/console_anime_table.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

using nsConsoleAnime::emRange;

struct Layout {
    int id;
    float x, y;
    std::vector<int> slots;
    bool body;
    // The size each slot is drawn at: words wider than a digit get room.
    float card_w = 32.0f, card_h = 32.0f;
    // A time's gaps (indices into slots) that hold its colon and its point.
    int colon_at = -1, point_at = -1;
    // The gap that holds a slash between a place and the field.
    int slash_at = -1;
    // A UV record of the console's sheets the body carries as its word, or 0.
    int word_uv = 0;
};

// Bodies sit so that each part shows apart from the others once the parts'
// own positions are added (the dial's parts are 880 pixels to the right).
const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> l = {
        // The time left: its heading, then its digits. The bar's frame and
        // glow pieces are left out: the body stands for them.
        {206, 40, 40, {224, 1724, 1721, 1722}, true},
        // The times stand right of the mini-map, whose markers run over its
        // whole panel, the best time under the total and the lap lines under
        // both, clear of the messages in the middle. The total time,
        // m ss sss: the glow layer would lie over the face.
        {245, 300, 100, {2634, 0, 2633, 2125, 0, 2631, 2630, 2629}, true, 32.0f, 32.0f, 1, 4},
        // A lap line: its lap number, then its time, running or fixed (the
        // fixed digits stand where the running ones do). The lines are 30
        // pixels apart: lower cards keep them from touching. The two pieces
        // every line is given once, whatever its state, are its frame: the
        // body stands for them.
        {208, 316, 190, {2628, 0, 2634, 0, 2633, 2125, 0, 2631, 2630, 2629}, true, 32.0f, 26.0f, 3, 6},
        // The stage's best time under its heading; its glow layer, as the
        // total time's, is left out.
        {77, 300, 140, {1482, 634, 0, 1629, 80, 0, 1271, 1768, 1490}, true, 32.0f, 32.0f, 2, 5},
        // The start, time-up and goal messages: no body, see l_messages.
        {152, 400, 260, {2475, 1224, 2688, 1225}, false},
        {219, 400, 260, {1222}, false},
        {100, 400, 260, {531}, false},
        // The lap: its number, a slash and the laps of the race; the glow
        // layers lie under their digits.
        {123, 1000, 40, {967, 36, 519}, true},
        // The final lap's banner, with its words on a cell of its own.
        {216, 800, 200, {}, true, 128.0f, 48.0f, -1, -1, -1, 295},
        {192, -200, 600, {}, true},
        // The speed and its unit; the gauge's word stands on the gauge
        // (see l_own_places).
        {237, -200, 660, {814, 1103, 1904, 2624}, true},
        // The boost meter says its state when full (the wheel) and while
        // boosting, on cells of their own: the cells the time bar enters
        // for its frame pieces would show the words in the bar. The
        // charging meter's animation is also the mask the console draws
        // over every state: it draws nothing, and charging is the gauge's
        // own panel.
        {162, 0, 0, {}, false},
        {104, 250, 560, {}, true, 88.0f, 44.0f, -1, -1, -1, 293},
        {178, 80, 0, {}, true, 88.0f, 44.0f, -1, -1, -1, 294},
        {185, 0, 0, {}, false},
        {25, 0, 600, {1011, 1014, 1013}, true},
        {222, -300, 480, {345, 597, 1460, 805, 751, 1840, 2043, 702, 109, 540}, true},
        {204, 440, 480, {687, 1837}, true, 192.0f, 48.0f},
        // The position: the place (two small digits, or the large one in
        // the units' place), its ending, a slash and the field; in Chinese
        // the place's prefix first. The glow layers lie under their cards.
        {98, 880, 120, {2390, 2622, 2679, 1152, 0, 1605, 2088}, true, 32.0f, 32.0f, -1, -1, 4},
        {88, 400, 340, {}, true},
        {75, 400, 400, {784, 476, 2493, 428, 475, 875}, true},
        {148, 320, 560, {}, true},
        {93, 640, 40, {2593, 511, 1748, 1070, 2105, 1598, 2026, 1735, 2409, 2634, 2125, 2631, 2630, 2629, 2628}, true},
    };
    return l;
}

// The start, time-up and goal messages: one large card in the middle of the
// screen for each thing said, over the frames that say it (the count
// reaches GO as the race lets the cars go, past frame 180).
struct Message {
    int anime_id, slot, first, last;
};
const Message l_messages[] = {
    {152, 2475, 0, 60}, {152, 1224, 61, 120}, {152, 2688, 121, 180}, {152, 1225, 181, 100000},
    {219, 1222, 0, 100000}, {100, 531, 0, 100000},
};
const float MESSAGE_SIZE = 128.0f;
const float MESSAGE_X = 640.0f - MESSAGE_SIZE / 2.0f, MESSAGE_Y = 384.0f - MESSAGE_SIZE / 2.0f;

// The message slot's frames, or null for a slot that is no message.
const Message* messageOf(int anime_id, int slot)
{
    for (const Message& m : l_messages) {
        if (m.anime_id == anime_id && m.slot == slot) {
            return &m;
        }
    }
    return nullptr;
}

// Ranges that draw only some of their animation's slots: the slots the
// console writes for that range. A change draws the slots that hold the old
// value in the first half of its range only, and those of the new value in
// the second half only, so that the display at rest reads one value.
struct RangeSlots {
    std::vector<int> slots;
    std::vector<int> old_value, new_value;
};

const std::map<emRange, RangeSlots>& rangeSlots()
{
    using namespace nsConsoleAnime;
    // Position: the total (1605, 2088), a large digit with its suffix, or
    // two small digits; first place is the file's own "1ST" (1390, 1274).
    static const std::vector<int> change = {1605, 2088, 58, 928, 2583, 2421, 1152, 113, 2390};
    static const std::vector<int> first = {1605, 2088, 58, 2583, 1152, 113, 2390, 1390, 986, 1274, 456};
    static const std::vector<int> two = {1605, 2088, 2622, 2679, 1771, 2067, 677, 2431, 1152, 113, 2390};
    static const std::vector<int> lap = {967, 36, 519, 1400, 1580, 1697, 2367};
    // A lap line shows the digits the console writes for its state: the
    // running time while the lap runs, the fixed time once it is fixed.
    static const std::vector<int> lap_run = {2628, 2634, 2633, 2125, 2631, 2630, 2629};
    static const std::vector<int> lap_fix = {2628, 1552, 1273, 1550, 1551, 1556, 1557};
    static const std::map<emRange, RangeSlots> m = {
        {RANGE_TIME_LIMIT, {{224, 1721, 1722}, {}, {}}},
        {RANGE_POINT_ROW_1, {{1011}, {}, {}}},
        {RANGE_POINT_ROW_2, {{1014, 1013}, {}, {}}},
        {RANGE_POS_START_2DIG, {{1605, 2088, 2622, 2679, 1152, 113, 2390}, {}, {}}},
        {RANGE_POS_RISE_2DIG, {two, {2679, 677}, {1771, 2431}}},
        {RANGE_POS_FALL_2DIG, {two, {1771, 2431}, {2679, 677}}},
        {RANGE_POS_START_1DIG, {{1605, 2088, 58, 1152}, {}, {}}},
        {RANGE_POS_RISE_FIRST, {first, {58, 2583, 1152, 113, 2390}, {1390, 986, 1274, 456}}},
        {RANGE_POS_FIRST_LOOP, {{1605, 2088, 1390, 986, 1274, 456}, {}, {}}},
        {RANGE_POS_RISE_1DIG, {change, {58, 2583}, {928, 2421}}},
        {RANGE_POS_FALL_1DIG, {change, {58, 2583}, {928, 2421}}},
        {RANGE_POS_RISE_2TO1,
         {{1605, 2088, 2622, 2679, 2067, 677, 58, 2583, 1152, 113, 2390}, {2622, 2679, 2067, 677},
          {58, 2583, 1152, 113, 2390}}},
        {RANGE_POS_FALL_1TO2,
         {{1605, 2088, 58, 2583, 2622, 2679, 2067, 677, 1152, 113, 2390}, {58, 2583},
          {2622, 2679, 2067, 677, 1152, 113, 2390}}},
        {RANGE_LAP_LINE_RUN, {lap_run, {}, {}}},
        {RANGE_LAP_LINE_FIX, {lap_fix, {}, {}}},
        {RANGE_LAP_OPEN, {{967, 36, 519}, {}, {}}},
        {RANGE_LAP_CHANGE, {lap, {967, 1580}, {1400, 2367, 1697}}},
        {RANGE_LAP_FINAL, {lap, {967, 1580}, {1400, 2367, 1697}}},
        {RANGE_LAP_FINAL_LOOP, {{1400, 36, 519, 2367, 1697}, {}, {}}},
        {RANGE_EXTEND_CHECK, {{2593, 511, 1748, 1070, 2105, 1598, 2026, 1735, 2409}, {}, {}}},
    };
    return m;
}

// Slots drawn at another slot's place: the new value where the old one
// stood, the file's own first place and the large digit where the place's
// units stand, a glow layer under its card.
int placeOf(int anime_id, int slot)
{
    static const std::map<int, int> position = {{58, 2679},  {928, 2679}, {1771, 2679}, {1390, 2679}, {1274, 1152},
                                                {2583, 2679}, {2421, 2679}, {2431, 2679}, {986, 2679},  {677, 2679},
                                                {2067, 2622}, {113, 1152},  {456, 1152}};
    static const std::map<int, int> lap = {{1400, 967}, {1580, 967}, {2367, 967}, {1697, 519}};
    static const std::map<int, int> lap_line = {{1552, 2634}, {1273, 2633}, {1550, 2125},
                                                {1551, 2631}, {1556, 2630}, {1557, 2629}};
    const std::map<int, int>* m = anime_id == 98    ? &position
                                  : anime_id == 123 ? &lap
                                  : anime_id == 208 ? &lap_line
                                                    : nullptr;
    if (m == nullptr) {
        return slot;
    }
    auto at = m->find(slot);
    return at == m->end() ? slot : at->second;
}

// Slots that stand apart from their animation's row: the gauge's word on
// the gauge's panel (animation 192's body), the speed's row under it.
struct OwnPlace {
    int anime_id, slot;
    float x, y, w, h;
};
const OwnPlace l_own_places[] = {{237, 2049, -196, 604, 56, 32}, {237, 1749, -196, 604, 56, 32}};

const OwnPlace* ownPlace(int anime_id, int slot)
{
    for (const OwnPlace& p : l_own_places) {
        if (p.anime_id == anime_id && p.slot == slot) {
            return &p;
        }
    }
    return nullptr;
}

// Slots the console always fills with another picture, which the batcher
// draws at that picture's own size: their records are scaled for it, so
// that what shows fills the slot.
int shownIn(int anime_id, int slot)
{
    if (anime_id == nsSpriteId::ANIME_ID_CONS_BOOST_WARNING_CUS) {
        return slot == 687 ? 1238 : slot == 1837 ? 2406 : slot;
    }
    return slot;
}

const Layout* layoutOf(int anime_id)
{
    for (const Layout& l : layouts()) {
        if (l.id == anime_id) {
            return &l;
        }
    }
    return nullptr;
}

// The first range of the animation that holds frame f; -1 for none.
int rangeAt(int anime_id, int f)
{
    for (int r = 0; r < nsConsoleAnime::RANGE_TERMINAL; ++r) {
        const nsConsoleAnime::stRange& g = nsConsoleAnime::l_range[r];
        if (g.m_anime_id == anime_id && f >= g.m_first && f < g.m_end) {
            return r;
        }
    }
    return -1;
}

// Whether frame f of the animation draws the slot.
bool drawsSlot(const Layout& l, int f, int slot)
{
    const int r = rangeAt(l.id, f);
    auto own = r < 0 ? rangeSlots().end() : rangeSlots().find(emRange(r));
    if (own == rangeSlots().end()) {
        return std::find(l.slots.begin(), l.slots.end(), slot) != l.slots.end() || ownPlace(l.id, slot) != nullptr;
    }
    const RangeSlots& s = own->second;
    if (std::find(s.slots.begin(), s.slots.end(), slot) == s.slots.end()) {
        return false;
    }
    const nsConsoleAnime::stRange& g = nsConsoleAnime::l_range[r];
    const bool second_half = 2 * (f - g.m_first) >= g.m_end - g.m_first;
    auto in = [slot](const std::vector<int>& v) { return std::find(v.begin(), v.end(), slot) != v.end(); };
    return !(in(s.old_value) && second_half) && !(in(s.new_value) && !second_half);
}

// Every slot any frame of the animation draws.
std::vector<int> allSlots(const Layout& l)
{
    std::vector<int> all = l.slots;
    for (const OwnPlace& p : l_own_places) {
        if (p.anime_id == l.id) {
            all.push_back(p.slot);
        }
    }
    for (const auto& [range, s] : rangeSlots()) {
        if (nsConsoleAnime::l_range[range].m_anime_id != l.id) {
            continue;
        }
        for (int slot : s.slots) {
            if (std::find(all.begin(), all.end(), slot) == all.end()) {
                all.push_back(slot);
            }
        }
    }
    // Glow layers first: drawn on their card's own box, the card covers them.
    std::stable_partition(all.begin(), all.end(), [](int slot) {
        const char* l = consoleCardLabel(slot);
        return l != nullptr && l[0] != 0 && l[std::char_traits<char>::length(l) - 1] == '+';
    });
    return all;
}

int region(int language, int global_id)
{
    return nsSpriteData::tables(language).m_trans_sprite[global_id];
}


// What the console's pictures stand for, from the tables of the parts that
// enter them: digits (index = digit, 0 = none), their glow copies ("+"),
// suffixes and units.
struct Digits {
    int ids[10];
    const char* suffix;
};
const Digits l_image_digits[] = {
    {{2088, 2622, 1605, 105, 2685, 818, 1821, 1899, 2679, 1771}, ""},    // position, small
    {{1104, 2067, 530, 14, 1395, 911, 1119, 1630, 677, 2431}, "+"},      // and its glow
    {{0, 1390, 1626, 390, 2722, 315, 669, 2120, 928, 58}, ""},           // position, large
    {{0, 986, 662, 438, 1584, 1250, 2415, 404, 2421, 2583}, "+"},        // and its glow
    {{0, 2519, 967, 519, 1400, 0, 0, 0, 0, 0}, ""},                      // lap
    {{0, 1538, 1580, 1697, 2367, 0, 0, 0, 0, 0}, "+"},                   // and its glow
    {{814, 1103, 1904, 648, 20, 1750, 912, 838, 804, 1742}, ""},         // speed
    {{634, 1629, 80, 1271, 1768, 1490, 716, 1391, 640, 1565}, ""},       // top time
    {{308, 726, 2577, 1213, 2372, 2632, 965, 718, 1814, 1687}, "+"},     // and its glow
    {{1013, 1014, 1015, 1016, 1009, 1010, 1011, 1012, 1020, 1021}, ""},  // boost points
    {{345, 597, 1460, 805, 751, 1840, 2043, 702, 109, 540}, ""},         // boost combo
    {{1281, 784, 476, 2493, 2334, 2725, 919, 1667, 926, 1926}, ""},      // landing score
    {{1758, 428, 475, 875, 586, 848, 266, 525, 2420, 1280}, ""},         // and its second set
};
const Digits l_uv_digits[] = {
    {{211, 210, 131, 105, 207, 206, 209, 208, 71, 130}, ""},  // time left
    {{242, 141, 90, 106, 56, 76, 21, 40, 287, 4}, ""},        // total and lap times
    {{87, 92, 84, 123, 78, 82, 68, 57, 61, 64}, "+"},         // and their glow
    {{132, 99, 58, 113, 254, 259, 258, 186, 149, 197}, ""},   // time extension
    {{222, 223, 224, 225, 226, 227, 228, 229, 119, 2}, ""},   // and its second set
};
struct Word {
    int id;
    const char* text;
};
const Word l_image_words[] = {
    {1152, "TH"},  {1274, "ST"},       {1468, "ND"},       {1559, "RD"},       {113, "TH+"},  {456, "ST+"},
    {489, "ND+"},  {1769, "RD+"},      {2390, "DAI"},      {701, "DAI ST"},    {326, "DAI ND"},
    {748, "DAI RD"}, {2116, "DAI+"},   {36, "/"},          {2624, "KM/H"},     {1914, "MPH"},
    {2049, "BOOST"}, {1749, "BOOST+"},
};
// The start count, the time-up and goal messages and the time's heading
// (what the console enters in their slots); the boost meter's states and
// the final lap's banner.
const Word l_uv_words[] = {{251, "BOOST"}, {272, "BOOST+"}, {170, "3"},      {190, "2"},      {204, "1"},
                           {188, "GO!"},   {203, "TIME UP"}, {292, "GOAL"},   {194, "TIME"},   {293, "FULL"},
                           {294, "BOOSTING"}, {295, "FINAL LAP"}};

std::map<int, std::string> labelMap(const Digits* digits, size_t ndigits, const Word* words, size_t nwords)
{
    std::map<int, std::string> m;
    for (size_t t = 0; t < ndigits; ++t) {
        for (int d = 0; d < 10; ++d) {
            if (digits[t].ids[d] != 0) {
                m[digits[t].ids[d]] = std::to_string(d) + digits[t].suffix;
            }
        }
    }
    for (size_t i = 0; i < nwords; ++i) {
        m[words[i].id] = words[i].text;
    }
    return m;
}

const char* find(const std::map<int, std::string>& m, int id)
{
    auto at = m.find(id);
    return at == m.end() ? nullptr : at->second.c_str();
}

const float SLOT = 32.0f;
const float SLOT_PITCH = 36.0f;
const float BODY_H = 40.0f;
const float MASK = 64.0f;  // the white mask's quad size
const float UV_CELL = 64.0f;  // a cell of the console's sheets at scale 1

// Whether frame f draws a slot at the place of the layout's slot i.
bool drawsPlace(const Layout& l, int f, size_t i)
{
    for (int slot : allSlots(l)) {
        float x, y;
        if (placeOf(l.id, slot) == l.slots[i] && consoleSlotPlace(l.id, f, slot, &x, &y)) {
            return true;
        }
    }
    return false;
}

// A time's colon and point, and a position's slash, in the gaps left for
// them while the digits after them are drawn: black dots of the mask where a
// digit card's 5 x 7 glyph (from 41 % to 83 % of its height) would have
// them. Drawn with the body's texture, they take no draw of their own.
void timeMarks(const Layout& l, int f, int mask, std::vector<AnmRecord>* out)
{
    const float top = l.y + 4.0f + 0.41f * l.card_h, row = 0.06f * l.card_h;
    // Dots two rows wide as (shift from the middle, first row, end row) of
    // the glyph's 7 rows: the colon's, the point's, and a slash's steps.
    struct Dot {
        float shift;
        int first, end;
    };
    const std::pair<int, std::vector<Dot>> marks[] = {
        {l.colon_at, {{0, 1, 3}, {0, 4, 6}}},
        {l.point_at, {{0, 5, 7}}},
        {l.slash_at, {{1.5f, 0, 2}, {0.5f, 2, 4}, {-0.5f, 4, 6}, {-1.5f, 6, 7}}}};
    for (const auto& [gap, dots] : marks) {
        if (gap < 0 || !drawsPlace(l, f, size_t(gap) + 1)) {
            continue;
        }
        const float x = l.x + 4.0f + (l.card_w + SLOT_PITCH - SLOT) * float(gap) + l.card_w / 2.0f - row;
        for (const Dot& d : dots) {
            AnmRecord dot = anmPlaced(mask, x + row * d.shift, top + row * float(d.first), 2.0f * row / MASK,
                                      row * float(d.end - d.first) / MASK);
            dot.factor[0] = dot.factor[1] = dot.factor[2] = 0;
            out->push_back(dot);
        }
    }
}

}  // namespace

const char* consoleCardLabel(int global_id)
{
    static const std::map<int, std::string> m =
        labelMap(l_image_digits, std::size(l_image_digits), l_image_words, std::size(l_image_words));
    return find(m, global_id);
}

const char* consoleUvCardLabel(int uv_id)
{
    static const std::map<int, std::string> m =
        labelMap(l_uv_digits, std::size(l_uv_digits), l_uv_words, std::size(l_uv_words));
    return find(m, uv_id);
}

bool isConsoleAnime(int anime_id)
{
    return layoutOf(anime_id) != nullptr;
}

int consoleAnimeFrames(int anime_id)
{
    int end = 0;
    for (const nsConsoleAnime::stRange& r : nsConsoleAnime::l_range) {
        if (r.m_anime_id == anime_id) {
            end = std::max(end, r.m_end);
        }
    }
    // Two frames past the last range; files played whole get 60.
    return end > 0 ? end + 2 : 60;
}

ConsoleLayout consoleLayout(int anime_id)
{
    const Layout* l = layoutOf(anime_id);
    if (l == nullptr) {
        return {0, 0, 0, 0};
    }
    const float pitch = l->card_w + SLOT_PITCH - SLOT;
    const size_t cards = l->slots.size() + (l->word_uv != 0 ? 1 : 0);
    float w = std::max(MASK, 4.0f + pitch * float(cards));
    return {l->x, l->y, w, l->card_h + BODY_H - SLOT};
}

uint32_t consoleBodyTint(int anime_id, int frame)
{
    int r = rangeAt(anime_id, frame);
    if (r < 0) {
        return 0x282828;
    }
    // A dim colour of its own for each range, so that a probe tells them apart.
    uint32_t h = uint32_t(r + 1) * 2654435761u;
    return ((40 + (h >> 8) % 90) << 16) | ((40 + (h >> 16) % 90) << 8) | (40 + (h >> 24) % 90);
}

bool consoleSlotPlace(int anime_id, int frame, int slot_image, float* x, float* y)
{
    const Layout* l = layoutOf(anime_id);
    if (l == nullptr) {
        return false;
    }
    if (const Message* m = messageOf(anime_id, slot_image)) {
        *x = MESSAGE_X;
        *y = MESSAGE_Y;
        return frame >= m->first && frame <= m->last;
    }
    if (slot_image == 0 || !drawsSlot(*l, frame, slot_image)) {
        return false;
    }
    if (const OwnPlace* p = ownPlace(anime_id, slot_image)) {
        *x = p->x;
        *y = p->y;
        return true;
    }
    // Slots keep their place in the animation's full list, whichever are drawn.
    auto at = std::find(l->slots.begin(), l->slots.end(), placeOf(anime_id, slot_image));
    if (at == l->slots.end()) {
        return false;
    }
    *x = l->x + 4.0f + (l->card_w + SLOT_PITCH - SLOT) * float(at - l->slots.begin());
    *y = l->y + 4.0f;
    return true;
}

std::vector<AnmFrame> consoleAnime(int anime_id, int language)
{
    const Layout* l = layoutOf(anime_id);
    std::vector<AnmFrame> frames;
    if (l == nullptr) {
        return frames;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    const int mask = region(language, nsSpriteId::IMAGE_ID_WHITE_MASK);
    const ConsoleLayout b = consoleLayout(anime_id);
    const int n = consoleAnimeFrames(anime_id);
    frames.resize(size_t(n));
    for (int f = 0; f < n; ++f) {
        std::vector<AnmRecord>& out = frames[size_t(f)].records;
        if (l->body) {
            AnmRecord body = anmPlaced(mask, b.x, b.y, b.w / MASK, b.h / MASK);
            uint32_t tint = consoleBodyTint(anime_id, f);
            body.factor[0] = int32_t(tint >> 16);
            body.factor[1] = int32_t((tint >> 8) & 0xFF);
            body.factor[2] = int32_t(tint & 0xFF);
            out.push_back(body);
        }
        if (l->word_uv != 0) {
            out.push_back(anmPlaced(-l->word_uv, b.x + 4.0f, b.y + 4.0f, l->card_w / UV_CELL, l->card_h / UV_CELL));
        }
        for (int slot : allSlots(*l)) {
            float x, y;
            // The position's suffix glow, or in Chinese its prefix, never both.
            if (anime_id == 98 && slot == (language == 2 ? 113 : 2390)) {
                continue;
            }
            const int image = region(language, slot);
            if (image == 0 || !consoleSlotPlace(anime_id, f, slot, &x, &y)) {
                continue;
            }
            const int shown = region(language, shownIn(anime_id, slot));
            const clImageResourceManager::stFileData& row = t.m_image_list[shown != 0 ? shown : image];
            const bool message = messageOf(anime_id, slot) != nullptr;
            const OwnPlace* own = ownPlace(anime_id, slot);
            const float w = message ? MESSAGE_SIZE : own != nullptr ? own->w : l->card_w;
            const float h = message ? MESSAGE_SIZE : own != nullptr ? own->h : l->card_h;
            out.push_back(anmPlaced(image, x, y, w / row.m_use_size_x, h / row.m_use_size_y));
        }
        timeMarks(*l, f, mask, &out);
    }
    return frames;
}

bool isConsoleUvSheet(int global_id)
{
    return global_id == nsSpriteId::IMAGE_ID_CONS_PACK_2 || global_id == nsSpriteId::IMAGE_ID_CONS_PACK_4 ||
           global_id == nsSpriteId::IMAGE_ID_CONS_PACK_5;
}

uint32_t consoleUvCardColor(int uv_id)
{
    return spriteCardColor(10000 + uv_id);
}

std::vector<uint8_t> consoleUvSheetPixels(int global_id, int language, int width, int height)
{
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 24;
        px[i + 3] = 255;
    }
    const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
    const int sheet = region(language, global_id);
    for (int rec = 2; rec < nsSpriteData::UV_MAX; ++rec) {
        const clImageResourceManager::stUVData& u = t.m_uv[rec];
        if (u.m_image_id != sheet) {
            continue;
        }
        const int x0 = int(u.m_uv.m_lt.x * float(width)), y0 = int(u.m_uv.m_lt.y * float(height));
        const int x1 = int(u.m_uv.m_rb.x * float(width)), y1 = int(u.m_uv.m_rb.y * float(height));
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        // The card of the record number and what it stands for, coloured as
        // the record; a record that stands for nothing (a frame, a plate)
        // is its colour alone.
        const char* label = consoleUvCardLabel(rec);
        std::vector<uint8_t> card = label != nullptr ? spriteCardPixels(rec, x1 - x0, y1 - y0, label)
                                                     : std::vector<uint8_t>(size_t(x1 - x0) * (y1 - y0) * 4, 255);
        const uint32_t c = consoleUvCardColor(rec);
        for (int y = y0; y < y1 && y < height; ++y) {
            for (int x = x0; x < x1 && x < width; ++x) {
                const uint8_t* s = &card[(size_t(y - y0) * (x1 - x0) + (x - x0)) * 4];
                uint8_t* d = &px[(size_t(y) * width + x) * 4];
                const bool ink = s[0] == 0 && s[1] == 0 && s[2] == 0;
                d[0] = ink ? 0 : uint8_t(c >> 16);
                d[1] = ink ? 0 : uint8_t(c >> 8);
                d[2] = ink ? 0 : uint8_t(c);
                d[3] = 255;
            }
        }
    }
    return px;
}

}  // namespace demodata
