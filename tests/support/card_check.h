#pragma once

#include <string>
#include <vector>

// What the demo tree's cards say where a screen shows them, and the checks
// every shown frame must pass, whether the frame is read from an animation's
// records or from what the sprite batchers drew.
namespace testsupport {

// One card on the screen: its global image id, or UV_CARD and the number of
// the console's UV record whose cell it is, and its box (x0, y0 inclusive,
// x1, y1 exclusive) in the 1280 x 768 sprite space.
const int UV_CARD = 100000;
struct PlacedCard {
    int id;
    float x0, y0, x1, y1;
};

// What a player reads on the card: its words, or the words of the UV record
// it is or the race console enters there; empty for a plain shape.
std::string cardSays(int hid);
// A demo card (not a mask, a font or a picture), and one with words.
bool isCard(int hid);
bool cardWorded(int hid);
// The card's words spell its file name, whatever gave them: written as a
// file name is (small letters, an underscore), or two or more of the
// name's words in the name's order, but for the few a picture says itself
// ("INSERT COIN"). A label table's "CAR WORD Q2" is refused so.
bool spellsItsFileName(int hid);
// The same of words hlabel on a card of catalogue name hname (empty: none).
bool spellsFileName(const std::string& hlabel, const std::string& hname);
// The card's words are its file name's, not what its picture says: they
// spell it, or they were made from it (one glyph of a set, or a picture's
// own words, may come from the name).
bool saysItsFileName(int hid);

// The checks of one frame, failures named by hwhere: a message (hmessage),
// and on every screen the race console's messages, are words, never plain
// shapes; no two worded cards lie over each other, but a card and its glow
// layer ("..._add", or the console's "+" of the card's words) on the card's
// own box count as one; no card's words are its file name's, but for one
// glyph of a set. Of an animation's frame (hdrawn false) also: no picture
// is placed twice. Of what the batchers drew (hdrawn true), each card at the
// size drawn, a copy drawn again on the same box (a layer under its mask)
// counts once; a worded card shows on the screen once, but for a glyph (a
// number's equal digits), copies of one size in a row or a column (a
// panel for each player, a board's lines, a picture sliding out beside the
// one sliding in), a ranking board's rows and a stage's picture with its
// small copy in the stage's data. Cards the game itself stands on each
// other may overlap: the mini-map's markers, a rival's arrow and name
// plate at the bottom edge, the credit line over an attract screen's
// whole-screen picture, the ending's roll over the replay race's console.
// The demo cards seen.
int expectCardsReadRight(std::vector<PlacedCard> hcards, bool hmessage, const std::string& hwhere,
                         bool hdrawn = false);

// Records the cards every sprite batcher draws, while it lives: what the
// screens really show. Recorders may overlap; each sees every card.
class DrawnCards {
public:
    DrawnCards();
    ~DrawnCards();
    DrawnCards(const DrawnCards&) = delete;
    DrawnCards& operator=(const DrawnCards&) = delete;

    // The cards drawn since the last take, in the order drawn.
    std::vector<PlacedCard> take();

private:
    std::vector<PlacedCard> m_cards;
};

}  // namespace testsupport
