#pragma once

#include <cstdint>
#include <vector>

#include "datawriter/anm_writer.h"

// The race console's demo data: the UV sheets its records cut and the
// animations its parts play.
namespace demodata {

// True for the animations the console plays.
bool isConsoleAnime(int anime_id);
// Frames of a console animation in one language (0 JP, 1 US, 2 CN): enough
// for every range the console plays of it. Each frame draws a body tinted by
// the range the frame lies in and the placeholder slots of that range side
// by side on it.
std::vector<AnmFrame> consoleAnime(int anime_id, int language);
int consoleAnimeFrames(int anime_id);

// Where a console animation lays out its body in its own coordinates (top
// left), and the size of its body.
struct ConsoleLayout {
    float x, y, w, h;
};
ConsoleLayout consoleLayout(int anime_id);
// The tint of the body in frame f: 0xRRGGBB.
uint32_t consoleBodyTint(int anime_id, int frame);
// Where slot s of range-or-file sits in frame f: top left of its 32 x 32 box;
// false when the frame does not draw that slot.
bool consoleSlotPlace(int anime_id, int frame, int slot_image, float* x, float* y);

// True for the console packs drawn as sheets of UV cells.
bool isConsoleUvSheet(int global_id);
// RGBA pixels of a UV sheet of one language: every UV record that cuts it
// is a card showing its record number, on a dark ground; top row first.
std::vector<uint8_t> consoleUvSheetPixels(int global_id, int language, int width, int height);
// What a console picture or UV record stands for ("7", "3+", "ND", "KM/H"),
// or null.
const char* consoleCardLabel(int global_id);
const char* consoleUvCardLabel(int uv_id);
// The card colour of a UV record.
uint32_t consoleUvCardColor(int uv_id);

}  // namespace demodata
