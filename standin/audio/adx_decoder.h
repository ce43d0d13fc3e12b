#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;

// One ADX file decoded by FFmpeg, read from a file or from memory the caller
// holds, samples handed out as floats at the file's own rate. The header's
// sample count ends the sound, so the padding of the last block never plays
// and a loop meets itself without a gap. A header with a loop plays on from
// the loop's end to its start, for ever. A loop that ends past the sound or
// past the data present closes over the data there; one under 1024 frames,
// which would stall the mixing, gives way to the whole sound. Data shorter
// than the header's samples ends the sound there, looped or not. Each is
// said once, naming the file.
class clAdxDecoder {
public:
    clAdxDecoder() = default;
    ~clAdxDecoder();
    clAdxDecoder(const clAdxDecoder&) = delete;
    clAdxDecoder& operator=(const clAdxDecoder&) = delete;

    bool openFile(const char* path, std::string* error);
    bool openMemory(const uint8_t* data, size_t size, std::string* error);
    void close();

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Up to n frames of interleaved samples; fewer only at the end.
    int read(float* out, int n);
    // At the end once nothing is left to give and no loop can start again.
    bool atEnd() const
    {
        return m_end && m_pending_pos >= m_pending.size() && !(m_loop_end > 0 && m_given >= m_loop_end);
    }
    // Back to the first sample.
    bool rewind();

    // A whole short sound as mono samples (channels averaged).
    static bool decodeAll(const uint8_t* data, size_t size, std::vector<float>* mono, int* rate, std::string* error);

private:
    bool open_(std::string* error);
    bool decodeMore_();
    bool loopBack_();
    void setLoop_(int64_t hstart, int64_t hend);
    std::string loopsOver_() const;
    void dataEndsEarly_();
    void sayNote_();

    FILE* m_file = nullptr;
    const uint8_t* m_mem = nullptr;
    size_t m_mem_size = 0;
    int64_t m_pos = 0;

    AVIOContext* m_io = nullptr;
    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_total = 0;  // frames in the file; 0 when the header does not say
    int64_t m_given = 0;  // frames handed out since the start
    int64_t m_loop_start = 0, m_loop_end = 0;  // the loop in use; no loop when the end is 0
    std::string m_name;                        // for messages
    std::string m_note;                        // what was wrong with the header, said once
    bool m_note_said = false;
    bool m_end = false;
    std::vector<float> m_pending;
    size_t m_pending_pos = 0;

    static int readPacket_(void* opaque, uint8_t* buf, int size);
    static int64_t seek_(void* opaque, int64_t offset, int whence);
};
