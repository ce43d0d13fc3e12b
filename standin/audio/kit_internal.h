#pragma once

#include <cmath>
#include <mutex>

// Shared inside the kit: the output drives the mixing of voices and streams.

namespace aukit {

// Every kit call holds the kit's lock: on a real device the output's own
// thread mixes while the frame loop changes what plays.
std::recursive_mutex& kitMutex();
struct KitLock {
    std::lock_guard<std::recursive_mutex> guard{kitMutex()};
};

// Opens the output chosen with auKitSetOutput; each open needs one close.
void outputOpen();
void outputClose();
// Mixes and hands over what the output needs now: one frame's block for the
// loopback and silent outputs; a real device is fed by the output's thread.
void outputStep();
// The kit's own messages (to stderr), prefixed with the kit's name.
void report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Call trace for tests: each traced kit call as one line, when a sink is set.
bool tracing();
void trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void effectSet(int slot, int type);
void effectParameter(int slot, int property, const void* data, int size);
void effectVolume(int slot, int volume);

// Mixers, called by the output for each block of n sample frames. dry holds
// n frames of the four speakers; wet[k] n mono samples for effect slot k.
void mixVoices(float* dry, float* const* wet, int n);
void mixStreams(float* dry, int n);
// True while the sound-effect kit is initialised (it then drives the output).
bool voicesLive();

// Linear gain from a level: silent when not finite.
inline float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace aukit
