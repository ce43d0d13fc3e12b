#include "support/card_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "datawriter/card_labels.h"
#include "datawriter/console_set.h"
#include "datawriter/sprite_set.h"
#include "kelmor/console/race_console_laptime.h"
#include "kelmor/console/race_console_map.h"
#include "kelmor/console/race_console_rival_navi.h"
#include "kelmor/console/race_console_start_finish.h"
#include "kelmor/console/race_console_time.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

namespace testsupport {

namespace {

// Every pair of the console's messages: a placeholder and the UV record it shows.
template <class F>
void forEachMessagePair(F hf)
{
    using S = clRaceConsoleStartFinish;
    for (const auto& [table, n] : {std::make_pair(S::l_start, std::size(S::l_start)),
                                   std::make_pair(S::l_timeup, std::size(S::l_timeup)),
                                   std::make_pair(S::l_goal, std::size(S::l_goal))}) {
        std::for_each(table, table + n, hf);
    }
}

// The race console's placeholders that it always fills with a UV record of
// its sheet when it starts the animation, from the console's own tables: the
// messages' parts, the time's heading and digits (here 1 2 3), the total
// time's and a lap line's fixed digits (0, filled as the line is fixed, which
// is when it draws them).
const std::map<int, int>& consoleEntered()
{
    static const std::map<int, int> m = [] {
        std::map<int, int> e;
        forEachMessagePair([&e](const clRaceConsoleStartFinish::stPair& p) { e.emplace(p.m_image, p.m_uv); });
        for (const clRaceConsoleTime::stReplace& r : clRaceConsoleTime::l_replace) {
            if (r.m_full >= 0) {
                e[r.m_image] = r.m_full;
            }
        }
        for (int i = 0; i < 6; ++i) {
            e[clRaceConsoleLapTime::SLOT_TOTAL[i]] = clRaceConsoleLapTime::NumberTable[0];
            e[clRaceConsoleLapTime::SLOT_LAP_FIX[i]] = clRaceConsoleLapTime::NumberTable[0];
        }
        return e;
    }();
    return m;
}

// A part of a message the console shows (the count, time up, the goal):
// one of the messages' placeholders, or a UV record of the sheet it puts
// there.
bool consoleMessage(int hid)
{
    static const std::set<int> m = [] {
        std::set<int> ids;
        forEachMessagePair([&ids](const clRaceConsoleStartFinish::stPair& p) {
            ids.insert(p.m_image);
            ids.insert(UV_CARD + p.m_uv);
        });
        return ids;
    }();
    return m.count(hid) > 0;
}

// Every live recorder's cards (a test may record while its rig checks).
std::vector<std::vector<PlacedCard>*> l_drawn;

// The mini-map's car markers: each stands where its car is on the map, the
// later drawn on top, so two cars side by side show overlapping markers.
bool mapMarker(int hid)
{
    using M = clRaceConsoleMap;
    if (hid == M::player_marker[0] || hid == M::enemy_marker[0] || hid == M::enemy_marker2[0] ||
        hid == M::MarkerNamePlayer) {
        return true;
    }
    return std::count(std::begin(M::MarkerNameList), std::end(M::MarkerNameList), hid) > 0 ||
           std::count(std::begin(M::MarkerColorList), std::end(M::MarkerColorList), hid) > 0;
}

// The coin display's credit line and an attract screen's picture of the
// whole screen: the logos show the credit line over their picture, and the
// warning turns it on in its last frame, over the picture it draws once more.
bool creditOverAttractPicture(int ha, int hb)
{
    using namespace nsSpriteId;
    static const std::set<int> credit = {
#define KELMOR_CREDIT_CARD(sym, id, name) id,
        KELMOR_COIN_SPRITE_IMAGES(KELMOR_CREDIT_CARD)
#undef KELMOR_CREDIT_CARD
    };
    static const std::set<int> pictures = {IMAGE_ID_ATR_WARNING,     IMAGE_ID_ATR_RATING, IMAGE_ID_ATR_LOGO_ORVA_JP,
                                           IMAGE_ID_ATR_LOGO_ORVA_US, IMAGE_ID_ATR_LOGO_CRI, IMAGE_ID_ATR_LOGO_VX};
    return (credit.count(ha) && pictures.count(hb)) || (credit.count(hb) && pictures.count(ha));
}

// A rival's arrow at the screen's bottom edge and its name plate: both are
// drawn standing on the same point, the plate over the arrow (their pictures
// share one square, the arrow below the plate).
bool naviMarkerPair(const PlacedCard& ha, const PlacedCard& hb)
{
    const int* files = clRaceConsoleRivalNavi::SpriteFile;
    auto kind = [files](int id) {
        const int i = int(std::find(files, files + clRaceConsoleRivalNavi::TextureFileNum, id) - files);
        return i < 10 ? 1 : i < clRaceConsoleRivalNavi::TextureFileNum ? 2 : 0;  // plate, arrow
    };
    const int ka = kind(ha.id), kb = kind(hb.id);
    return ka != 0 && kb != 0 && ka != kb && std::fabs(ha.x0 + ha.x1 - hb.x0 - hb.x1) < 1.0f &&
           std::fabs(ha.y1 - hb.y1) < 0.5f;
}

// Catalogue names by image id.
const std::map<int, std::string>& names()
{
    static const std::map<int, std::string> m = [] {
        std::map<int, std::string> n;
#define KELMOR_CARD_NAME(sym, id, name) n[id] = name;
        KELMOR_SPRITE_IMAGES(KELMOR_CARD_NAME)
#undef KELMOR_CARD_NAME
        return n;
    }();
    return m;
}

bool named(int hid, const std::string& hprefix)
{
    auto at = names().find(hid);
    return at != names().end() && at->second.compare(0, hprefix.size(), hprefix) == 0;
}

// The ending rolls its names over the replay race, whose console's layer is
// blended in under them.
bool rollOverReplayConsole(int ha, int hb)
{
    auto console = [](int h) { return h >= UV_CARD || named(h, "cons_"); };
    return (named(ha, "sel_ending_name_") && console(hb)) || (named(hb, "sel_ending_name_") && console(ha));
}

// Words a picture says that its file name says too.
const std::set<std::string>& ownWords()
{
    static const std::set<std::string> w = {"INSERT COIN", "PRESS START", "FREE PLAY", "RANK IN", "KM/H", "MPH",
                                            // The Chinese place: its prefix before the ending.
                                            "DAI ST", "DAI ND", "DAI RD"};
    return w;
}

// A card entirely off the 1280 x 768 screen (a board's rows before they
// scroll in): no player reads it.
bool offScreen(const PlacedCard& hc)
{
    return hc.x1 <= 0.0f || hc.x0 >= 1280.0f || hc.y1 <= 0.0f || hc.y0 >= 768.0f;
}

// One glyph of a set, or its glow: a digit, a letter, a place's ending, a
// sign. A number repeats them anywhere.
bool glyphCard(int hid)
{
    std::string w = cardSays(hid);
    if (!w.empty() && w.back() == '+') {
        w.pop_back();
    }
    return w.size() <= 2;
}

// Two copies of one worded card that a screen means to draw: at one size,
// side by side (a panel for each player, a picture sliding out beside the
// one sliding in) or one above the other (a prompt for each player, a
// heading for each line), within the unit the takedown row jiggles by; a
// ranking board's cards, one set a row, the rows sliding in one after
// another; a stage's first picture, in its panel and again, smaller, in
// the stage's data; a screen's own credit prompt (a continue, the wait
// entry) above the credit line's, which is smaller.
bool drawnTwiceSo(const PlacedCard& ha, const PlacedCard& hb)
{
    auto near = [](float a, float b) { return std::fabs(a - b) < 1.5f; };
    const bool one_size = near(ha.x1 - ha.x0, hb.x1 - hb.x0) && near(ha.y1 - ha.y0, hb.y1 - hb.y0);
    const bool row = near(ha.y0, hb.y0) || near(ha.y1, hb.y1);
    const bool column = near(ha.x0, hb.x0) || near(ha.x1, hb.x1);
    const bool stage_picture = named(ha.id, "sel_stage_image_") && names().at(ha.id).back() == '1';
    const bool credit_prompt = named(ha.id, "atr_insert_") && column;
    return (one_size && (row || column)) || named(ha.id, "sel_rank_") || (stage_picture && !one_size) ||
           credit_prompt;
}

// A glow layer ("..._add") and the card it lights: drawn on the card's own
// box, the player reads one card.
bool glowOnItsCard(const PlacedCard& ha, const PlacedCard& hb)
{
    static const std::map<int, int> card_of = [] {
        std::map<std::string, int> ids;
        for (const auto& [id, name] : names()) {
            ids[name] = id;
        }
        std::map<int, int> m;
        const std::string glow = "_add";
        for (const auto& [name, id] : ids) {
            auto base = name.size() > glow.size() && name.compare(name.size() - glow.size(), glow.size(), glow) == 0
                            ? ids.find(name.substr(0, name.size() - glow.size()))
                            : ids.end();
            if (base != ids.end()) {
                m[id] = base->second;
            }
        }
        return m;
    }();
    // Or a glow card of the console's: its words are its card's and a "+".
    auto lit = [](const PlacedCard& glow, const PlacedCard& card) {
        auto at = card_of.find(glow.id);
        const std::string words = cardSays(card.id);
        return (at != card_of.end() && at->second == card.id) || (!words.empty() && cardSays(glow.id) == words + "+");
    };
    return (lit(ha, hb) || lit(hb, ha)) && ha.x0 == hb.x0 && ha.y0 == hb.y0 && ha.x1 == hb.x1 && ha.y1 == hb.y1;
}

void logPass(const clSpriteManager::clPacket_* hpackets, int hcount)
{
    // Region ids back to global ones, in the language being drawn.
    static std::map<int, int> global;
    if (global.empty()) {
        for (int g = 2; g < nsSpriteData::IMAGE_GLOBAL_MAX; ++g) {
            global[GlobalImageIdToRegionImageId(g)] = g;
        }
    }
    for (int i = 0; i < hcount; ++i) {
        const clSpriteManager::clPacket_& p = hpackets[i];
        auto at = global.find(p.m_file_id);
        if (p.m_texture == 0 || at == global.end()) {
            continue;  // dropped by the batcher, or no catalogue image
        }
        PlacedCard c{at->second, 1e9f, 1e9f, -1e9f, -1e9f};
        if (demodata::isConsoleUvSheet(c.id)) {
            // A cell of the console's sheets: the UV record that cuts it there.
            const clImageResourceManager::stUVData* uv = UVListGet();
            for (int r = 2; r < nsSpriteData::UV_MAX; ++r) {
                if (uv[r].m_image_id == p.m_file_id && uv[r].m_uv.m_lt.x == p.m_uv[0].x &&
                    uv[r].m_uv.m_lt.y == p.m_uv[0].y && uv[r].m_uv.m_rb.x == p.m_uv[2].x &&
                    uv[r].m_uv.m_rb.y == p.m_uv[2].y) {
                    c.id = UV_CARD + r;
                    break;
                }
            }
        }
        for (const clPoint3f& v : p.m_vertex.m_p) {
            c.x0 = std::min(c.x0, v.x);
            c.y0 = std::min(c.y0, v.y);
            c.x1 = std::max(c.x1, v.x);
            c.y1 = std::max(c.y1, v.y);
        }
        for (std::vector<PlacedCard>* log : l_drawn) {
            log->push_back(c);
        }
    }
}

}  // namespace

std::string cardSays(int hid)
{
    auto at = consoleEntered().find(hid);
    const char* l = hid >= UV_CARD                     ? demodata::consoleUvCardLabel(hid - UV_CARD)
                    : at != consoleEntered().end() ? demodata::consoleUvCardLabel(at->second)
                    : demodata::isPlainCard(hid)    ? nullptr
                                                    : demodata::cardLabel(hid);
    return l != nullptr ? l : "";
}

bool spellsItsFileName(int hid)
{
    auto name = names().find(hid);
    const bool named_card = hid < UV_CARD && !consoleEntered().count(hid) && name != names().end();
    return spellsFileName(cardSays(hid), named_card ? name->second : std::string());
}

bool spellsFileName(const std::string& hlabel, const std::string& hname)
{
    // A player's words are capitals; a file name's are not.
    if (hlabel.find_first_of("_abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        return true;
    }
    if (hname.empty() || ownWords().count(hlabel)) {
        return false;
    }
    auto lower = [](std::string w) {
        std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return w;
    };
    std::vector<std::string> words, parts;
    for (std::istringstream in(hlabel); in;) {
        std::string w;
        if (in >> w) {
            words.push_back(lower(w));
        }
    }
    for (std::istringstream in(hname); in;) {
        std::string w;
        if (std::getline(in, w, '_')) {
            parts.push_back(lower(w));
        }
    }
    // One word of the name ("TIME", "YOU") is as often the picture's; two
    // or more of its words in its order read the name out.
    auto at = parts.begin();
    for (const std::string& w : words) {
        at = std::find(at, parts.end(), w);
        if (at == parts.end()) {
            return false;
        }
        ++at;
    }
    return words.size() >= 2;
}

bool saysItsFileName(int hid)
{
    const std::string l = cardSays(hid);
    const bool from_name = hid < UV_CARD && !consoleEntered().count(hid) && demodata::isNameLabel(hid) &&
                           l.size() > 2 && !ownWords().count(l);
    return from_name || spellsItsFileName(hid);
}

bool isCard(int hid)
{
    return hid >= UV_CARD || demodata::isSpriteCard(hid);
}

bool cardWorded(int hid)
{
    return isCard(hid) && !cardSays(hid).empty();
}

int expectCardsReadRight(std::vector<PlacedCard> hcards, bool hmessage, const std::string& hwhere, bool hdrawn)
{
    if (hdrawn) {
        auto same = [](const PlacedCard& a, const PlacedCard& b) {
            return a.id == b.id && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
        };
        for (size_t i = 0; i < hcards.size(); ++i) {
            hcards.erase(std::remove_if(hcards.begin() + long(i) + 1, hcards.end(),
                                        [&](const PlacedCard& b) { return same(hcards[i], b); }),
                         hcards.end());
        }
    }
    std::map<int, int> times;
    std::set<int> refused, twice;  // a card is named once a call
    std::vector<bool> worded(hcards.size());
    for (size_t i = 0; i < hcards.size(); ++i) {
        worded[i] = cardWorded(hcards[i].id);
    }
    int says = 0, cards = 0;
    for (size_t i = 0; i < hcards.size(); ++i) {
        const PlacedCard& a = hcards[i];
        if (!isCard(a.id)) {
            continue;
        }
        ++cards;
        const std::string where = hwhere + ", image " + std::to_string(a.id);
        ++times[a.id];
        // A message may stand on a window or a plate, never be a row of
        // plain shapes the size of words.
        // The console's messages are words on every screen, at any size.
        const bool backdrop = a.x1 - a.x0 >= 128 && a.y1 - a.y0 >= 128;
        EXPECT_TRUE(worded[i] || ((backdrop || !hmessage) && !consoleMessage(a.id))) << where << " is a plain shape";
        says += worded[i];
        // One glyph of a set (a digit, a letter, a place's ending) may come
        // from the name; any other words must be what the picture says, on
        // every screen: a name's words ("GRAND CANYON 1", a car's code on
        // its variant's card) read right only by chance.
        if (saysItsFileName(a.id) && refused.insert(a.id).second) {
            ADD_FAILURE() << where << " says its file name: " << cardSays(a.id);
        }
        for (size_t j = i + 1; j < hcards.size() && hdrawn && worded[i] && !glyphCard(a.id) && !offScreen(a); ++j) {
            const PlacedCard& b = hcards[j];
            if (b.id == a.id && !offScreen(b) && !drawnTwiceSo(a, b) && twice.insert(a.id).second) {
                ADD_FAILURE() << where << " is drawn twice apart: at " << a.x0 << ", " << a.y0 << " and at " << b.x0
                              << ", " << b.y0;
            }
        }
        for (size_t j = i + 1; j < hcards.size() && worded[i]; ++j) {
            const PlacedCard& b = hcards[j];
            if (!worded[j] || a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0) {
                continue;
            }
            const bool placed_so =
                (mapMarker(a.id) && mapMarker(b.id)) || naviMarkerPair(a, b) || creditOverAttractPicture(a.id, b.id) ||
                glowOnItsCard(a, b) || (hdrawn && rollOverReplayConsole(a.id, b.id));
            EXPECT_TRUE(placed_so) << where << " lies over image " << b.id;
        }
    }
    if (hmessage && cards > 0) {
        EXPECT_GT(says, 0) << hwhere << " says nothing";
    }
    for (const auto& [id, n] : times) {
        if (!hdrawn) {
            EXPECT_EQ(n, 1) << hwhere << " draws image " << id << " " << n << " times";
        }
    }
    return cards;
}

DrawnCards::DrawnCards()
{
    l_drawn.push_back(&m_cards);
    clSpriteManager::setDrawLog(logPass);
}

DrawnCards::~DrawnCards()
{
    l_drawn.erase(std::find(l_drawn.begin(), l_drawn.end(), &m_cards));
    if (l_drawn.empty()) {
        clSpriteManager::setDrawLog(nullptr);
    }
}

std::vector<PlacedCard> DrawnCards::take()
{
    std::vector<PlacedCard> out;
    out.swap(m_cards);
    return out;
}

}  // namespace testsupport
