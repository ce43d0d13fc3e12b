/*
 * Turns float signals into ADX files with libavcodec, patches those files to loop, packs cues into
 * the kit's cue-sheet format and synthesizes the demo signals. encodeAdx feeds 16-bit frames to
 * the encoder, flushes it and stamps the sample count into the header. setAdxLoop rebuilds that
 * 36-byte header as a 52-byte version 3 header, so it expects encodeAdx's output as is.
 * cueSheetBytes writes a header and one entry per cue before a tail of curves and ADX data that
 * the entries point into.
 */
#include "datawriter/sound_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "standin/audio/cue_sheet.h"

namespace demodata {

namespace {

const double kPi = 3.14159265358979323846;

void put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Stores the float's bit pattern through put32, so 1.0f becomes 00 00 80 3F.
void putf(std::vector<uint8_t>* out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    put32(out, v);
}

// Clamps to -1..1 before scaling, so 1.5 gives 32767 and -1 gives -32767; lrint rounds to nearest.
int16_t pcm(float v)
{
    const float c = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<int16_t>(std::lrint(c * 32767.0f));
}

// Collects every packet the encoder has ready; EAGAIN (wants more input) and EOF (fully flushed)
// both end the loop as success, and any other error ends it as failure.
bool drain(AVCodecContext* ctx, AVPacket* pkt, std::vector<uint8_t>* out)
{
    for (;;) {
        const int r = avcodec_receive_packet(ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            return true;
        }
        if (r < 0) {
            return false;
        }
        out->insert(out->end(), pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
}

}  // namespace

bool encodeAdx(const std::vector<float>& samples, int channels, int rate, std::vector<uint8_t>* out,
               std::string* error)
{
    out->clear();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ADPCM_ADX);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Each later step checks ok, so a failure here skips straight to the cleanup at the end.
    bool ok = ctx != nullptr && pkt != nullptr && frame != nullptr;
    if (ok) {
        ctx->sample_rate = rate;
        ctx->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&ctx->ch_layout, channels);
        ok = avcodec_open2(ctx, codec, nullptr) >= 0;
    }
    // Samples per channel: 12000 interleaved stereo floats give 6000.
    const size_t total = channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    size_t done = 0;
    if (ok) {
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        ok = av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
    }
    while (ok && done < total) {
        const int n = ctx->frame_size;
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok) {
            break;
        }
        int16_t* dst = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                const size_t k = done + static_cast<size_t>(i);
                // The last frame is padded with silence past total, so the encoded stream can run
                // up to one frame longer than the signal.
                dst[i * channels + c] = k < total ? pcm(samples[k * channels + c]) : 0;
            }
        }
        ok = avcodec_send_frame(ctx, frame) >= 0 && drain(ctx, pkt, out);
        done += static_cast<size_t>(n);
    }
    if (ok) {
        // Sending null flushes the encoder, and drain then collects the remaining packets.
        ok = avcodec_send_frame(ctx, nullptr) >= 0 && drain(ctx, pkt, out);
    }
    // The encoder leaves the sample count open; the file says how long it is.
    if (ok && out->size() >= 16) {
        // Bytes 12 to 15 take total big-endian, so 12000 samples give 00 00 2E E0; output shorter
        // than 16 bytes counts as a failure.
        for (int i = 0; i < 4; ++i) {
            (*out)[12 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
        }
    } else if (ok) {
        ok = false;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    if (!ok) {
        *error = "ADX encoding failed";
    }
    return ok;
}

bool setAdxLoop(std::vector<uint8_t>* adx, uint32_t begin, uint32_t end, std::string* error)
{
    // FFmpeg writes a 36-byte header with no room for the loop fields.
    const size_t old_end = 36, new_end = 0x34;
    if (adx->size() < old_end || (*adx)[0] != 0x80 || (*adx)[2] != 0 || (*adx)[3] != old_end - 4 || begin >= end) {
        *error = "not an ADX file to give a loop";
        return false;
    }
    const uint32_t channels = (*adx)[7];
    // The first 0x14 bytes, including the channel count and the sample count, carry over; the rest
    // of the new header starts zeroed.
    std::vector<uint8_t> head(adx->begin(), adx->begin() + 0x14);
    head.resize(new_end, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    // Samples come 32 to an 18-byte block per channel.
    auto byteOf = [&](uint32_t sample) { return uint32_t(new_end) + sample / 32 * 18 * channels; };
    head[3] = static_cast<uint8_t>(new_end - 4);  // the copyright offset
    head[0x12] = 3;                               // version
    head[0x17] = 1;                               // loop enabled (16-bit)
    put32(0x18, 1);                               // loop enabled
    // For stereo race music, begin 24000 lands at byte 52 + 750 × 36 = 27052, and end 96000 at 52
    // + 3000 × 36 = 108052.
    put32(0x1c, begin);
    put32(0x20, byteOf(begin));
    put32(0x24, end);
    put32(0x28, byteOf(end));
    std::memcpy(&head[new_end - 6], "(c)CRI", 6);
    // Everything after the old 36-byte header follows unchanged, so the audio data moves 16 bytes
    // later.
    head.insert(head.end(), adx->begin() + long(old_end), adx->end());
    adx->swap(head);
    return true;
}

// Each cue's entry is eight 32-bit little-endian words: number, flags, volume, pitch, curve
// offset, point count, wave offset and wave size. Offsets count from the start of the file, and
// the tail begins past the header and the full table at tail_start.
std::vector<uint8_t> cueSheetBytes(const std::vector<SoundCue>& cues)
{
    std::vector<uint8_t> tail;
    const size_t tail_start = cuesheet::kHeaderSize + cues.size() * cuesheet::kCueSize;
    std::vector<uint8_t> table;
    for (const SoundCue& c : cues) {
        const uint32_t curve_off = static_cast<uint32_t>(tail_start + tail.size());
        for (const SoundCurvePoint& p : c.curve) {
            put32(&tail, static_cast<uint32_t>(p.control));
            put32(&tail, static_cast<uint32_t>(p.pitch));
            putf(&tail, p.volume);
        }
        const uint32_t wave_off = static_cast<uint32_t>(tail_start + tail.size());
        tail.insert(tail.end(), c.adx.begin(), c.adx.end());
        put32(&table, static_cast<uint32_t>(c.number));
        put32(&table, c.loop ? cuesheet::kFlagLoop : 0);
        putf(&table, c.volume);
        put32(&table, static_cast<uint32_t>(c.pitch));
        // An empty curve is stored with offset 0 rather than where it would have started.
        put32(&table, c.curve.empty() ? 0 : curve_off);
        put32(&table, static_cast<uint32_t>(c.curve.size()));
        put32(&table, wave_off);
        put32(&table, static_cast<uint32_t>(c.adx.size()));
    }
    std::vector<uint8_t> out = {'K', 'C', 'S', 'B'};
    put32(&out, cuesheet::kVersion);
    put32(&out, static_cast<uint32_t>(cues.size()));
    put32(&out, static_cast<uint32_t>(tail_start + tail.size()));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::vector<float> toneWave(double freq, double seconds, int rate, float amp)
{
    // 0.5 s at 24000 Hz gives 12000 samples, in which a 300 Hz tone holds exactly 150 periods.
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i) {
        w[i] = amp * static_cast<float>(std::sin(2.0 * kPi * freq * double(i) / rate));
    }
    return w;
}

namespace {

// White noise through a two-pole resonator of pole radius r: a hiss centred
// on freq, the narrower the closer r is to 1.
std::vector<double> resonantNoise(double freq, size_t n, int rate, uint32_t seed, double r)
{
    std::vector<double> y(n);
    const double a1 = 2.0 * r * std::cos(2.0 * kPi * freq / rate);
    const double a2 = -r * r;
    double y1 = 0.0, y2 = 0.0;
    // Mixes the seed so that neighbouring seeds start far apart; the + 1 keeps seed 0 from
    // starting xorshift at 0, where it would stay.
    uint32_t x = seed * 2654435761u + 1u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const double in = (double(x) / 4294967296.0 - 0.5) * (1.0 - r);
        y[i] = in + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y[i];
    }
    return y;
}

}  // namespace

std::vector<float> noiseBurst(double freq, double seconds, int rate, uint32_t seed, float amp)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    // The pole radius is fixed at 0.998 and the result is not normalised, so the 8× gain can pass
    // 1, and pcm clamps such peaks.
    const std::vector<double> y = resonantNoise(freq, n, rate, seed, 0.998);
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i) {
        // A 10 ms fade in and out: at 24000 Hz, samples within 240 of either end ramp linearly.
        const double env = std::min(1.0, std::min(double(i), double(n - i)) / (0.01 * rate));
        w[i] = static_cast<float>(amp * 8.0 * y[i] * env);
    }
    return w;
}

std::vector<float> noiseLoop(double freq, double seconds, int rate, uint32_t seed, double width, float amp)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    // Run the resonator in for a second so the loop starts at its level.
    const size_t lead = static_cast<size_t>(rate);
    // The lead samples are computed and then discarded; width 0.005 gives pole radius 0.995.
    const std::vector<double> y = resonantNoise(freq, lead + n, rate, seed, 1.0 - width);
    // Scaling by the loop's own peak makes its loudest sample exactly amp; the tiny floor guards a
    // silent run.
    double peak = 1e-12;
    for (size_t i = lead; i < lead + n; ++i) peak = std::max(peak, std::fabs(y[i]));
    std::vector<float> w(n);
    for (size_t i = 0; i < n; ++i) {
        w[i] = static_cast<float>(amp * y[lead + i] / peak);
    }
    return w;
}

std::vector<float> engineWave(double freq, double seconds, int rate, float amp)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<float> w(n);
    // The firing note and two overtones, whole periods when freq is.
    for (size_t i = 0; i < n; ++i) {
        const double p = 2.0 * kPi * freq * double(i) / rate;
        w[i] = amp * static_cast<float>(0.6 * std::sin(p) + 0.3 * std::sin(2.0 * p) + 0.1 * std::sin(3.0 * p));
    }
    return w;
}

std::vector<float> voiceSweep(double freq, double seconds, int rate, float amp)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<float> w(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // Syllables of 0.125 s, the pitch gliding a little up and down in each.
        const double syl = std::fmod(t, 0.125) / 0.125;
        const double f = freq * (1.0 + 0.01 * std::sin(2.0 * kPi * syl));
        // Pitch is integrated into phase, so the ±1% glide bends the note without jumps.
        phase += 2.0 * kPi * f / rate;
        const double env = std::sin(kPi * syl);
        w[i] = static_cast<float>(amp * env * std::sin(phase));
    }
    return w;
}

std::vector<float> chordLoop(double freq, double seconds, int rate, float amp)
{
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<float> w(n * 2);
    // Whole periods of each partial over the loop (the root an even multiple of 1/seconds, so the fifth fits too).
    const double base = 2.0 * std::round(freq * seconds / 2.0) / seconds;
    // For freq 130 and 4 s, the root stays 2 × round(260) / 4 = 130 Hz, with a fifth of 195 Hz and
    // an octave of 260 Hz, so every partial has a whole number of periods.
    const double f[3] = {base, base * 1.5, base * 2.0};
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double l = std::sin(2.0 * kPi * f[0] * t) + 0.5 * std::sin(2.0 * kPi * f[1] * t);
        const double r = std::sin(2.0 * kPi * f[0] * t) + 0.5 * std::sin(2.0 * kPi * f[2] * t);
        // Left is root plus fifth and right is root plus octave, interleaved L, R; dividing by 1.5
        // keeps each within amp.
        w[2 * i] = static_cast<float>(amp * l / 1.5);
        w[2 * i + 1] = static_cast<float>(amp * r / 1.5);
    }
    return w;
}

}  // namespace demodata
