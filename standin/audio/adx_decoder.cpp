/*
 * Decodes ADX streams through FFmpeg, from a regular file or a caller-held memory block, using I/O
 * callbacks. open_ first reads and checks the header itself, shortens the sample total to the data
 * actually present, and records the loop. Only then does it build the format and codec contexts.
 * read hands out interleaved float frames from a pending buffer that decodeMore_ refills, cut at
 * the loop end or the total. At the loop end, loopBack_ reopens the stream and decodes up to the
 * loop start. Notes about damage are printed at most once per stream, and decodeAll turns a whole
 * memory stream into mono samples.
 */
#include "standin/audio/adx_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/regular_file.h"
#include "standin/av_stdio.h"

namespace {
const int kIoBufferSize = 4096;
// A stream read from disk as it plays: over an hour of music.
const long long kMaxStreamFileBytes = 1LL << 30;

// Reads header fields, which are big-endian.
uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Where the loop fields of a version 3 and a version 4 header sit: the
// enabled word, then the first sample of the loop, its byte, and the sample
// after its end.
const int kLoopFieldsV3 = 0x18;
const int kLoopFieldsV4 = 0x24;
// The header bytes read up front: enough to cover the version 4 loop fields, 0x34 bytes in all.
const int kHeadBytes = kLoopFieldsV4 + 16;
// A block holds 32 samples of one channel in 18 bytes: a scale, then 4 bits a sample.
const int kBlockBytes = 18;
// The number of frames in the data is bytes / (18 * channels) * 32. For example, 1000 stereo bytes
// hold 27 whole blocks, which is 864 frames.
const int kBlockFrames = 32;
// Each pass of a loop starts the decoder again: a loop shorter than this is
// damage, not music, and would stall the mixing.
const int64_t kMinLoopFrames = 1024;
}  // namespace

clAdxDecoder::~clAdxDecoder()
{
    close();
}

// Resets every field as well as freeing resources, so one object can be opened again. rewind
// relies on this.
void clAdxDecoder::close()
{
    if (m_fmt != nullptr) {
        // The context was opened with AVFMT_FLAG_CUSTOM_IO, so closing it leaves the I/O context
        // alone, and that context is freed below.
        avformat_close_input(&m_fmt);
    }
    if (m_io != nullptr) {
        // The buffer is freed through the context's own pointer, since FFmpeg may have replaced
        // the buffer that was first allocated.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    avcodec_free_context(&m_codec);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_mem = nullptr;
    m_mem_size = 0;
    m_pos = 0;
    m_stream = -1;
    m_rate = m_channels = 0;
    m_total = m_given = 0;
    m_loop_start = m_loop_end = 0;
    m_note.clear();
    m_note_said = false;
    m_name.clear();
    m_end = false;
    m_pending.clear();
    m_pending_pos = 0;
}

bool clAdxDecoder::openFile(const char* path, std::string* error)
{
    close();
    long long size = 0;
    m_file = openRegularStream(path, kMaxStreamFileBytes, &size, error);
    if (m_file == nullptr) {
        return false;
    }
    m_name = path;
    if (!open_(error)) {
        *error = std::string(path) + ": " + *error;
        close();
        return false;
    }
    return true;
}

bool clAdxDecoder::openMemory(const uint8_t* data, size_t size, std::string* error)
{
    close();
    m_mem = data;
    m_mem_size = size;
    m_name = "a stream in memory";
    if (!open_(error)) {
        close();
        return false;
    }
    return true;
}

// The read callback FFmpeg uses and open_ uses for the raw header. A file defers to avStdioRead. A
// memory block is copied from m_pos, and the callback returns AVERROR_EOF once m_pos reaches the
// end.
int clAdxDecoder::readPacket_(void* opaque, uint8_t* buf, int size)
{
    clAdxDecoder* d = static_cast<clAdxDecoder*>(opaque);
    if (d->m_file != nullptr) {
        return avStdioRead(d->m_file, buf, size);
    }
    if (d->m_pos < 0 || static_cast<size_t>(d->m_pos) >= d->m_mem_size) {
        return AVERROR_EOF;
    }
    const size_t left = d->m_mem_size - static_cast<size_t>(d->m_pos);
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buf, d->m_mem + d->m_pos, n);
    d->m_pos += static_cast<int64_t>(n);
    return static_cast<int>(n);
}

// Memory seeks may land anywhere from 0 to the size, the end included. AVSEEK_SIZE returns the
// block's length, and AVSEEK_FORCE is stripped because it only carries a hint.
int64_t clAdxDecoder::seek_(void* opaque, int64_t offset, int whence)
{
    clAdxDecoder* d = static_cast<clAdxDecoder*>(opaque);
    if (d->m_file != nullptr) {
        return avStdioSeek(d->m_file, offset, whence);
    }
    whence &= ~AVSEEK_FORCE;
    const int64_t size = static_cast<int64_t>(d->m_mem_size);
    int64_t to;
    switch (whence) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = d->m_pos + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
    }
    if (to < 0 || to > size) {
        return -1;
    }
    d->m_pos = to;
    return to;
}

bool clAdxDecoder::open_(std::string* error)
{
    // Damage is reported by us, once, naming the file; FFmpeg's own notes would repeat it.
    av_log_set_level(AV_LOG_QUIET);
    // The header's own fields first: they bound what FFmpeg is asked to do.
    uint8_t head[kHeadBytes] = {};
    const int got = readPacket_(this, head, sizeof head);
    // Needs at least 16 bytes, and bytes 0 and 1 must be 0x80 and 0x00.
    if (got < 16 || head[0] != 0x80 || head[1] != 0x00) {
        *error = "not an ADX stream";
        return false;
    }
    const int channels = head[7];
    const uint32_t rate = be32(head + 8);
    // Accepts only encoding type 3 with 18-byte blocks and 4-bit samples, one or two channels, and
    // 1000 to 96000 Hz.
    if (head[4] != 3 || head[5] != 18 || head[6] != 4 || channels < 1 || channels > 2 || rate < 1000 || rate > 96000) {
        *error = "unsupported ADX header";
        return false;
    }
    m_total = be32(head + 12);
    // The header ends where the audio starts, two bytes past the copyright
    // offset. A file cut short holds fewer whole blocks than its header's
    // samples: the sound ends with its data, and that is said whether it
    // loops or not.
    const int header_end = ((head[2] << 8) | head[3]) + 4;
    const int64_t bytes = seek_(this, 0, AVSEEK_SIZE);
    const int64_t present =
        bytes > header_end ? (bytes - header_end) / (kBlockBytes * channels) * kBlockFrames : 0;
    std::string cut;
    // A negative size means the source could not report its length, so the header's total is kept.
    if (bytes >= 0 && present < m_total) {
        cut = "its data ends at sample " + std::to_string(present) + ", before the " + std::to_string(m_total) +
              " its header gives";
        m_total = present;
    }
    // The loop, when the header holds one.
    const int fields = head[0x12] == 3 ? kLoopFieldsV3 : (head[0x12] == 4 ? kLoopFieldsV4 : 0);
    // The loop is used only if the header reaches past its fields, the bytes read cover them, and
    // the enabled word is not zero.
    if (fields > 0 && header_end >= fields + 16 && got >= fields + 16 && be32(head + fields) != 0) {
        // The start sample is at +4 and the end sample at +12. The byte offset at +8 is skipped.
        setLoop_(be32(head + fields + 4), be32(head + fields + 12));
    }
    if (!cut.empty()) {
        // Combines the short-data note with any note from setLoop_. If setLoop_ said nothing, the
        // loop that results is described instead.
        m_note = cut + (m_note.empty() ? (m_loop_end > 0 ? loopsOver_() : std::string()) : "; " + m_note);
    }
    // The header read moved the position, and FFmpeg must start reading from byte 0.
    if (seek_(this, 0, SEEK_SET) != 0) {
        *error = "cannot rewind";
        return false;
    }

    uint8_t* iobuf = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    m_io = iobuf ? avio_alloc_context(iobuf, kIoBufferSize, 0, this, &clAdxDecoder::readPacket_, nullptr,
                                      &clAdxDecoder::seek_)
                 : nullptr;
    m_fmt = avformat_alloc_context();
    if (m_io == nullptr || m_fmt == nullptr) {
        // Once the I/O context exists it owns the buffer, and close frees it. Otherwise the buffer
        // is freed here.
        av_free(m_io == nullptr ? iobuf : nullptr);
        *error = "out of memory";
        return false;
    }
    m_fmt->pb = m_io;
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* fmt = av_find_input_format("adx");
    if (avformat_open_input(&m_fmt, nullptr, fmt, nullptr) < 0) {
        // FFmpeg frees a caller-supplied context when opening fails, so the pointer is cleared to
        // keep close from freeing it again.
        m_fmt = nullptr;  // freed by FFmpeg on failure
        *error = "cannot read the ADX stream";
        return false;
    }
    if (m_fmt->nb_streams < 1 || m_fmt->streams[0]->codecpar->codec_id != AV_CODEC_ID_ADPCM_ADX) {
        *error = "no ADX audio";
        return false;
    }
    m_stream = 0;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_ADX);
    m_codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, m_fmt->streams[0]->codecpar) < 0 ||
        avcodec_open2(m_codec, codec, nullptr) < 0) {
        *error = "cannot start the ADX decoder";
        return false;
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr) {
        *error = "out of memory";
        return false;
    }
    // Rate and channels come from the header checked above, not from FFmpeg. Every output frame
    // therefore has m_channels samples.
    m_rate = static_cast<int>(rate);
    m_channels = channels;
    return true;
}

// Alternates between receiving decoded frames and sending packets until it has kept some samples
// or the stream ends. The pending buffer is replaced, not appended to.
bool clAdxDecoder::decodeMore_()
{
    m_pending.clear();
    m_pending_pos = 0;
    while (!m_end) {
        int r = avcodec_receive_frame(m_codec, m_frame);
        if (r == 0) {
            // If the decoder gives fewer planes than the header declares, the missing channels
            // reuse the last plane.
            const int ch = std::min(m_frame->ch_layout.nb_channels, m_channels);
            const int n = m_frame->nb_samples;
            // Only planar 16-bit output is handled. Any other format ends the sound.
            if (m_frame->format != AV_SAMPLE_FMT_S16P || ch < 1) {
                m_end = true;
                break;
            }
            int64_t keep = n;
            const int64_t stop = m_loop_end > 0 ? m_loop_end : m_total;
            if (stop > 0) {
                // For example, with the stop at 5000, 4900 samples given and a 1024-sample frame,
                // 100 are kept.
                keep = std::max<int64_t>(0, std::min<int64_t>(n, stop - m_given));
            }
            m_pending.resize(static_cast<size_t>(keep) * m_channels);
            for (int64_t i = 0; i < keep; ++i) {
                for (int c = 0; c < m_channels; ++c) {
                    const int16_t* src = reinterpret_cast<const int16_t*>(m_frame->extended_data[std::min(c, ch - 1)]);
                    // Samples are scaled into the range -1 to below 1.
                    m_pending[static_cast<size_t>(i) * m_channels + c] = src[i] / 32768.0f;
                }
            }
            m_given += keep;
            av_frame_unref(m_frame);
            if (m_total > 0 && m_given >= m_total) {
                m_end = true;
            }
            if (keep > 0) {
                return true;
            }
            // A frame that lies wholly past the stop keeps nothing, and decoding goes on until the
            // end is confirmed.
            continue;
        }
        if (r == AVERROR_EOF) {
            m_end = true;
            break;
        }
        // The decoder wants more input.
        r = av_read_frame(m_fmt, m_packet);
        if (r < 0) {
            // With the input used up, an empty packet drains the decoder. Its last frames and then
            // AVERROR_EOF come from the receive above.
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            if (avcodec_send_packet(m_codec, m_packet) < 0) {
                m_end = true;  // damaged data ends the sound
            }
        }
        av_packet_unref(m_packet);
    }
    // The data ran out before the loop's end, so the loop is shortened to end at what was given.
    if (m_end && m_loop_end > m_given) {
        dataEndsEarly_();
    }
    return !m_pending.empty();
}

// Records the loop and writes a note when it is bad. An end past the total is pulled back to the
// total. A loop shorter than kMinLoopFrames becomes the whole stream, and a stream shorter than
// that plays once. For example, 100 to 600 becomes 0 to m_total.
void clAdxDecoder::setLoop_(int64_t hstart, int64_t hend)
{
    char note[200] = {};
    if (m_total > 0 && hend > m_total) {
        std::snprintf(note, sizeof note, "its loop ends at sample %lld, past its %lld", static_cast<long long>(hend),
                      static_cast<long long>(m_total));
        hend = m_total;
    } else if (hstart + kMinLoopFrames > hend) {
        std::snprintf(note, sizeof note, "its loop from sample %lld to %lld is under %lld samples",
                      static_cast<long long>(hstart), static_cast<long long>(hend),
                      static_cast<long long>(kMinLoopFrames));
    }
    if (hstart + kMinLoopFrames > hend) {
        hstart = 0;
        hend = m_total;
    }
    m_loop_start = hstart;
    // A loop end of 0 means no loop throughout the class.
    m_loop_end = hend >= kMinLoopFrames ? hend : 0;
    if (note[0] != '\0') {
        m_note = std::string(note) + loopsOver_();
    }
}

// The text after the cause in each note, telling how the stream will play.
std::string clAdxDecoder::loopsOver_() const
{
    if (m_loop_end == 0) {
        return "; too short to loop, it plays once";
    }
    return "; it loops from sample " + std::to_string(m_loop_start) + " to " + std::to_string(m_loop_end);
}

// The data stops before the loop's end (a file cut short, or damage): the
// loop closes over what is there.
void clAdxDecoder::dataEndsEarly_()
{
    const int64_t end = m_loop_end;
    // A start that leaves less than a minimum loop before the new end falls back to sample 0.
    if (m_loop_start + kMinLoopFrames > m_given) {
        m_loop_start = 0;
    }
    m_loop_end = m_given >= kMinLoopFrames ? m_given : 0;
    m_note = "its data ends at sample " + std::to_string(m_given) + ", before its loop's end at " +
             std::to_string(end) + loopsOver_();
    // Said at once, since this happens while decoding, after read has already said any earlier
    // note.
    sayNote_();
}

void clAdxDecoder::sayNote_()
{
    if (!m_note_said && !m_note.empty()) {
        m_note_said = true;
        std::fprintf(stderr, "audio kit: stream %s: %s\n", m_name.c_str(), m_note.c_str());
    }
}

// Fills out with up to n interleaved frames. It loops back at the loop end, so a looping stream
// keeps returning n frames. A count below n means the real end, or a failed loop-back.
int clAdxDecoder::read(float* out, int n)
{
    if (m_codec == nullptr) {
        return 0;
    }
    sayNote_();
    int done = 0;
    while (done < n) {
        // With nothing pending at the loop end, reading restarts from the loop start. If that
        // fails, the read ends.
        if (m_pending_pos >= m_pending.size() && m_loop_end > 0 && m_given >= m_loop_end && !loopBack_()) {
            break;
        }
        if (m_pending_pos >= m_pending.size() && !decodeMore_()) {
            if (m_loop_end > 0 && m_given >= m_loop_end) {
                // decodeMore_ has just moved the loop end to the samples given, so the next pass
                // loops back. If the data was too short to loop, the end became 0 and the read
                // breaks instead.
                continue;  // the data ended early and the loop closes there
            }
            break;
        }
        const size_t avail = (m_pending.size() - m_pending_pos) / m_channels;
        const size_t take = std::min<size_t>(avail, static_cast<size_t>(n - done));
        std::memcpy(out + static_cast<size_t>(done) * m_channels, m_pending.data() + m_pending_pos,
                    take * m_channels * sizeof(float));
        m_pending_pos += take * m_channels;
        done += static_cast<int>(take);
    }
    return done;
}

// Reopens the same source from the start. close would close the file and forget the source, so the
// source is kept aside and put back afterwards.
bool clAdxDecoder::rewind()
{
    if (m_fmt == nullptr) {
        return false;
    }
    // Reopening is cheap and brings back the decoder's predictor state too.
    FILE* file = m_file;
    m_file = nullptr;
    const uint8_t* mem = m_mem;
    const size_t mem_size = m_mem_size;
    std::string name = m_name;
    // open_ rebuilds the note from the header, and the saved flag keeps it from being printed
    // again.
    const bool said = m_note_said;
    if (file != nullptr) {
        std::rewind(file);
    }
    close();
    m_file = file;
    m_mem = mem;
    m_mem_size = mem_size;
    m_name = std::move(name);
    std::string error;
    if (!open_(&error)) {
        close();
        return false;
    }
    m_note_said = said;
    return true;
}

// The header's loop is read again by open_, so the saved loop, which may have been shortened,
// replaces it afterwards.
bool clAdxDecoder::loopBack_()
{
    // The loop in use, which the data may have shortened since the header.
    const int64_t start = m_loop_start, end = m_loop_end;
    if (!rewind()) {
        return false;
    }
    // Decoded up to the loop's start, so the predictor carries on as it did.
    m_loop_start = start;
    // While the loop end is 0, read neither loops back nor stops at the old end while skipping.
    m_loop_end = 0;
    float skip[2 * 1024];
    for (int64_t left = start; left > 0;) {
        // The skip buffer holds 1024 frames of two channels, so each pass asks for at most 1024.
        const int got = read(skip, static_cast<int>(std::min<int64_t>(left, 1024)));
        if (got <= 0) {
            return false;
        }
        left -= got;
    }
    m_loop_end = end;
    return true;
}

// Decodes a whole memory stream into mono floats, with stereo averaged. The rate comes back
// unchanged.
bool clAdxDecoder::decodeAll(const uint8_t* data, size_t size, std::vector<float>* mono, int* rate,
                             std::string* error)
{
    clAdxDecoder d;
    if (!d.openMemory(data, size, error)) {
        return false;
    }
    // A cue loops by its sheet's word, not its wave's.
    d.m_loop_end = 0;
    d.m_note.clear();
    mono->clear();
    float block[2 * 1024];
    for (;;) {
        const int got = d.read(block, 1024);
        for (int i = 0; i < got; ++i) {
            mono->push_back(d.channels() == 2 ? 0.5f * (block[2 * i] + block[2 * i + 1]) : block[i]);
        }
        // A short read can only mean the end, since no loop is active.
        if (got < 1024) {
            break;
        }
        // 60 × 96000 samples is one minute at the highest rate the header check allows.
        if (mono->size() > 60u * 96000u) {
            *error = "sound longer than a minute";
            return false;
        }
    }
    *rate = d.rate();
    return true;
}
