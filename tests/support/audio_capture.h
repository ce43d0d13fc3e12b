#pragma once

#include <string>
#include <vector>

// Hearing the audio kit in tests: its call trace, and what it plays through
// OpenAL Soft's loopback device, one frame's block at a time.
namespace testsupport {

// Records every traced kit call while it lives.
class AudioCallLog {
public:
    AudioCallLog();
    ~AudioCallLog();
    AudioCallLog(const AudioCallLog&) = delete;
    AudioCallLog& operator=(const AudioCallLog&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // Lines that start with prefix.
    int count(const std::string& prefix) const;
    std::vector<std::string> matching(const std::string& prefix) const;
    void clear() { m_lines.clear(); }

private:
    static void sink(const char* line, void* user);
    std::vector<std::string> m_lines;
};

// One block of the four speakers (front left, front right, rear left, rear right).
struct AudioBlock {
    std::vector<float> s;  // interleaved
    int frames() const { return static_cast<int>(s.size() / 4); }
    float at(int frame, int ch) const { return s[static_cast<size_t>(frame) * 4 + ch]; }
    float rms(int ch) const;
    float peak(int ch) const;
    // Amplitude of the sine at freq on channel ch (a Goertzel filter).
    float tone(int ch, double freq) const;
    AudioBlock& operator+=(const AudioBlock& o);
};

// Chooses the loopback output for the kit while it lives; create the sound
// managers after it.
class LoopbackAudio {
public:
    LoopbackAudio();
    ~LoopbackAudio();
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    // Renders n sample frames (one game frame by default).
    AudioBlock render(int n = 800);
};

}  // namespace testsupport
