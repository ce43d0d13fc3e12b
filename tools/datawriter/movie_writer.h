#pragma once

#include <string>

// The demo movie: MPEG-1 video in an MPEG program stream, encoded by FFmpeg,
// at 30000/1001 pictures a second. Every picture shows its number (from 0) as
// three decimal digits, and once more as coded blocks a probe can read, and
// a marker in the top-left corner that tells the top row from the bottom.
namespace demodata {

const int MOVIE_WIDTH = 1280;
const int MOVIE_HEIGHT = 720;
const int MOVIE_FRAMES = 90;

// Colours (RGB) of the picture's parts.
const unsigned MOVIE_BACKGROUND = 0x203060;
const unsigned MOVIE_MARKER = 0xe02020;
const unsigned MOVIE_BIT_ON = 0xffffff;
const unsigned MOVIE_BIT_OFF = 0x000000;

// The marker: a square of side w / 8 at the top-left corner.
int movieMarkerSide(int w);
// The centre of the coded block of bit hbit (0 the highest of four) of
// decimal digit hdigit (0 the hundreds) in a w x h picture, y from the top.
// A block is white for a set bit, black otherwise.
void movieBitCentre(int w, int h, int hdigit, int hbit, int* x, int* y);

// hframes numbered pictures of w x h (multiples of 16) into path.
bool writeNumberedMovie(const std::string& path, int w, int h, int hframes, std::string* error);

// data-kelmor/kelmor_adv_2Dcut.sfd under dir.
bool writeDemoMovie(const std::string& dir, std::string* error);

}  // namespace demodata
