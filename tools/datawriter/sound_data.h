#pragma once

#include <string>

// The demo tree's sound: the four cue sheets with every cue the game plays,
// the music and voice streams, and the volume scripts. Every sound has a
// signature frequency from its id so that tests can tell them apart.
namespace demodata {

// Short and at modest rates: the tree is written by every run and many tests.
const int kCueRate = 24000;
const int kMusicRate = 24000;
const double kMusicSeconds = 1.0;
// The race music is longer and loops after its first second.
const double kRaceMusicSeconds = 4.0;
const double kRaceMusicLoopStart = 1.0;
bool isRaceMusic(int stream);
const int kVoiceRate = 16000;
const double kVoiceSeconds = 0.25;
const double kLoopCueSeconds = 0.5;
const double kOneShotCueSeconds = 0.25;

// Signature frequencies (Hz).
double cueFrequency(int sheet, int cue);
double musicFrequency(int stream);  // root of a chord loop, stereo
double voiceFrequency(int voice);   // centre of a spoken-like sweep

// Writes data-global/sound/ and data-kelmor/sound/ under dir.
bool writeSoundData(const std::string& dir, std::string* error);

}  // namespace demodata
