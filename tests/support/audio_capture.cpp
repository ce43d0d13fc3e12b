/*
 * Test helpers for the audio kit. AudioCallLog installs itself as the kit's trace sink for its
 * lifetime and keeps every line it receives. LoopbackAudio switches the kit's output to loopback
 * for its lifetime and renders four-channel blocks. AudioBlock measures those blocks per channel.
 */
#include "support/audio_capture.h"

#include <cmath>

#include "standin/audio/audio_kit.h"

namespace testsupport {

AudioCallLog::AudioCallLog()
{
    // this is passed as the user pointer, and sink casts it back. Only one log can be installed at
    // a time.
    auKitSetTrace(&AudioCallLog::sink, this);
}

AudioCallLog::~AudioCallLog()
{
    // Clears the trace unconditionally, even if another log installed itself later.
    auKitSetTrace(nullptr, nullptr);
}

void AudioCallLog::sink(const char* line, void* user)
{
    static_cast<AudioCallLog*>(user)->m_lines.emplace_back(line);
}

int AudioCallLog::count(const std::string& prefix) const
{
    return static_cast<int>(matching(prefix).size());
}

std::vector<std::string> AudioCallLog::matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& l : m_lines) {
        // Matches a prefix of l. An empty prefix matches every line.
        if (l.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

float AudioBlock::rms(int ch) const
{
    double sum = 0.0;
    for (int i = 0; i < frames(); ++i) {
        sum += double(at(i, ch)) * at(i, ch);
    }
    // An empty block gives 0 instead of dividing by zero.
    return frames() > 0 ? static_cast<float>(std::sqrt(sum / frames())) : 0.0f;
}

float AudioBlock::peak(int ch) const
{
    float p = 0.0f;
    for (int i = 0; i < frames(); ++i) {
        p = std::max(p, std::fabs(at(i, ch)));
    }
    return p;
}

float AudioBlock::tone(int ch, double freq) const
{
    // w is the phase step in radians per sample at the kit's rate.
    const double w = 2.0 * 3.14159265358979323846 * freq / AUKIT_RATE;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < frames(); ++i) {
        re += at(i, ch) * std::cos(w * i);
        im += at(i, ch) * std::sin(w * i);
    }
    // The factor 2 / N makes a sine of amplitude 1 at exactly freq measure about 1.
    return frames() > 0 ? static_cast<float>(2.0 * std::sqrt(re * re + im * im) / frames()) : 0.0f;
}

AudioBlock& AudioBlock::operator+=(const AudioBlock& o)
{
    s.insert(s.end(), o.s.begin(), o.s.end());
    return *this;
}

LoopbackAudio::LoopbackAudio()
{
    auKitSetOutput(AUKIT_OUTPUT_LOOPBACK);
}

LoopbackAudio::~LoopbackAudio()
{
    auKitSetOutput(AUKIT_OUTPUT_DEVICE);
}

AudioBlock LoopbackAudio::render(int n)
{
    AudioBlock b;
    // Four interleaved channels per frame, so 800 frames need 3200 zeroed floats.
    b.s.assign(static_cast<size_t>(n) * 4, 0.0f);
    auKitRenderLoopback(b.s.data(), n);
    return b;
}

}  // namespace testsupport
