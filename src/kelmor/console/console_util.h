#pragma once

class clRaceSound;
class clGameRule;
class clGameIo;

// What the HUD parts read of the race around them; null where there is
// none (a console on its own, the replay demo before a race).
clRaceSound* ConsoleRaceSound();
clGameRule* ConsoleGameRule();
clGameIo* ConsoleGameIo();
// The language of the sprite catalogue now (LANGUAGE_MODE_...).
int ConsoleLanguage();

// A float to an integer by truncation toward zero, held to lo..hi; a value
// that is not a number counts as lo. A plain cast of an out-of-range float
// is undefined.
int ConsoleSaturate(float hvalue, int hlo, int hhi);
int ConsoleSaturate(double hvalue, int hlo, int hhi);

// Six digits m, 10 s, s, 1/10, 1/100, 1/1000 of a time in seconds, held to
// 0 .. hmax_ms milliseconds.
void ConsoleTimeDigits(float hseconds, int hmax_ms, int hdigits[6]);
