#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The menus' sprites in the demo sprite set: the time display, the loading
// gauge, the decide button and the start-up gauge's font.
namespace demodata {

// A record of the mask image mask_id stretched over w x h at (x, y),
// tinted rgb.
AnmRecord plate(int language, int mask_id, float x, float y, float w, float h, uint32_t rgb);

// False for an animation that is not the menus'.
bool menuAnime(int anime_id, int language, std::vector<AnmFrame>* frames);

// The font sheet (1024 x 512 RGBA, top row first): white 5 x 7 glyphs of our
// own, six pixels a dot, centred in 16 x 8 cells of 44 x 48 from the top
// left; cell c - 32 holds character c. Unknown characters are blank.
std::vector<uint8_t> menuFontPixels();
// The font sheet's cell size in pixels.
constexpr int MENU_FONT_CELL_W = 44;
constexpr int MENU_FONT_CELL_H = 48;
// Whether the font's glyph of c inks its dot (column, row) of 5 x 7.
bool menuFontDot(char c, int column, int row);

// Placement of the loading gauge: the bar's left, top, width and height. The
// bar ends 4 pixels short of the window's right edge, under its frame's
// right side: the black sheet slides past it off the screen.
constexpr float MENU_LOADING_X = 676.0f;
constexpr float MENU_LOADING_Y = 640.0f;
constexpr float MENU_LOADING_W = 600.0f;
constexpr float MENU_LOADING_H = 32.0f;
// Colour of the bar that the black sheet uncovers.
constexpr uint32_t MENU_LOADING_RGB = 0xF0C020;
// Colour of the gauge's frame.
constexpr uint32_t MENU_LOADING_FRAME_RGB = 0x909090;

// The credit prompt: its request (512 x 32) at x 384, and under it the
// credits a play needs and their words (192 x 48 at x 536), above the player
// panels and below a result message.
constexpr float MENU_CREDIT_REQUEST_Y = 440.0f;
constexpr float MENU_CREDIT_ROW_Y = 476.0f;

// A player panel of the wait entry and the versus continue stands around
// the point the screen places it at: 224 x 152, so four fit side by side at
// the screens' 236 apart. The window round the panels (image 842 for four,
// its three- and two-panel forms the same) is the four-panel row's, 8
// taller and wider on each side; the rows of fewer stand in its middle.
constexpr float MENU_PANEL_HALF_W = 112.0f;
constexpr float MENU_PANEL_HALF_H = 76.0f;
// One side's 8 beyond a panel's edge.
constexpr float MENU_PANEL_WINDOW_X = 286.0f - MENU_PANEL_HALF_W - 8.0f;
constexpr float MENU_PANEL_WINDOW_SCALE_X = (994.0f - 286.0f + 2.0f * (MENU_PANEL_HALF_W + 8.0f)) / 256.0f;
constexpr float MENU_PANEL_WINDOW_SCALE_Y = (2.0f * (MENU_PANEL_HALF_H + 8.0f)) / 128.0f;

}  // namespace demodata
