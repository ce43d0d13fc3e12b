/*
 * Encodes a short MPEG-1 program stream of numbered test frames in memory and writes it out. Each
 * frame is painted in YUV 4:2:0 with a background, a marker square in the top-left corner, the
 * frame number in a 3 x 5 digit font, and below it four square blocks per decimal digit that hold
 * the digit's bits. movieMarkerSide and movieBitCentre give the positions of the marker and the
 * blocks, and paintFrame draws them at those positions. encodeNumberedMovie drives the libav
 * encoder and muxer into a dynamic buffer, and writeNumberedMovie caches the result under a mutex.
 */
#include "datawriter/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "datawriter/demo_tree.h"

namespace demodata {

namespace {

// Digits 0 to 9 in a font of 3 x 5 cells, rows from the top, bit 2 the left.
const uint8_t kDigitFont[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited range, as MPEG video is decoded.
Yuv toYuv(unsigned rgb)
{
    // Example: white 0xFFFFFF gives y = 16 + 219 = 235, and u = v = 128 because each chroma row's
    // coefficients sum to zero.
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    const double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
    const double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
    const double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
    return {uint8_t(y + 0.5), uint8_t(u + 0.5), uint8_t(v + 0.5)};
}

// Clipped to the frame. Each pixel writes its luma and the chroma sample of its 2 x 2 block, so a
// rectangle with odd edges repaints the chroma it shares with its neighbours.
void fillRect(AVFrame* f, int x0, int y0, int w, int h, unsigned rgb)
{
    const Yuv c = toYuv(rgb);
    // Parts of a small picture's layout fall outside it.
    for (int y = std::max(y0, 0); y < y0 + h && y < f->height; ++y) {
        for (int x = std::max(x0, 0); x < x0 + w && x < f->width; ++x) {
            f->data[0][y * f->linesize[0] + x] = c.y;
            f->data[1][(y / 2) * f->linesize[1] + x / 2] = c.u;
            f->data[2][(y / 2) * f->linesize[2] + x / 2] = c.v;
        }
    }
}

// w / 20 rounded down to a multiple of 16, at least 16. For w = 640 this is 32; for w = 320 and
// below it is 16.
int cellSide(int w) { return w / 20 / 16 * 16 > 0 ? w / 20 / 16 * 16 : 16; }

void paintFrame(AVFrame* f, int n)
{
    const int w = f->width, h = f->height;
    fillRect(f, 0, 0, w, h, MOVIE_BACKGROUND);
    const int m = movieMarkerSide(w);
    fillRect(f, 0, 0, m, m, MOVIE_MARKER);
    const int digits[3] = {n / 100 % 10, n / 10 % 10, n % 10};
    // The readable number in the middle.
    const int px = cellSide(w) / 2;
    // Three digits of 3 cells with a 1-cell gap make 11 cells, centred across the width. For w =
    // 640, px = 16 and x0 = 320 - 88 = 232.
    const int x0 = w / 2 - (11 * px) / 2, y0 = h / 3 - 5 * px / 2;
    for (int d = 0; d < 3; ++d) {
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                // 4 >> col picks bit 2 for the left column and bit 0 for the right.
                if (kDigitFont[digits[d]][row] & (4 >> col)) {
                    fillRect(f, x0 + (d * 4 + col) * px, y0 + row * px, px, px, MOVIE_BIT_ON);
                }
            }
        }
    }
    // The coded blocks below it.
    const int c = cellSide(w);
    for (int d = 0; d < 3; ++d) {
        for (int b = 0; b < 4; ++b) {
            int x, y;
            movieBitCentre(w, h, d, b, &x, &y);
            // b = 0 is the digit's highest bit. For example, 5 (0101) paints off, on, off, on.
            fillRect(f, x - c / 2, y - c / 2, c, c, (digits[d] >> (3 - b)) & 1 ? MOVIE_BIT_ON : MOVIE_BIT_OFF);
        }
    }
}

// Pulls every packet the encoder has ready. EAGAIN and EOF end the loop normally; any other error,
// or a failed write, answers false.
bool drain(AVCodecContext* ctx, AVFormatContext* oc, AVStream* st, AVPacket* pkt)
{
    for (;;) {
        const int r = avcodec_receive_packet(ctx, pkt);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            return true;
        }
        if (r < 0) {
            return false;
        }
        av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(oc, pkt) < 0) {
            return false;
        }
    }
}

}  // namespace

// w / 8 rounded down to a multiple of 16, at least 16. For w = 640 this is 80.
int movieMarkerSide(int w) { return w / 8 / 16 * 16 > 0 ? w / 8 / 16 * 16 : 16; }

void movieBitCentre(int w, int h, int hdigit, int hbit, int* x, int* y)
{
    // Each digit takes 4 blocks and a 1-cell gap, so three digits span 14 cells without the last
    // gap. For w = 640, h = 480 (c = 32), digit 1 bit 2 is centred at x = 96 + 7 * 32 + 16 = 336,
    // y = 288 + 16 = 304.
    const int c = cellSide(w);
    *x = (w - 14 * c) / 2 + (hdigit * 5 + hbit) * c + c / 2;
    // Clear of the credit line that the attract loop draws near the bottom.
    *y = h * 5 / 8 / 16 * 16 + c / 2;
}

namespace {

// All objects are allocated first and each later step runs only while ok holds. Cleanup at the end
// runs on every path.
bool encodeNumberedMovie(int w, int h, int hframes, std::vector<uint8_t>* out)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVFormatContext* oc = nullptr;
    avformat_alloc_output_context2(&oc, nullptr, "mpeg", nullptr);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVStream* st = oc ? avformat_new_stream(oc, nullptr) : nullptr;
    bool ok = ctx != nullptr && pkt != nullptr && frame != nullptr && st != nullptr;
    if (ok) {
        ctx->width = w;
        ctx->height = h;
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        // 30000 / 1001 frames a second; frame n has pts n in this time base.
        ctx->time_base = AVRational{1001, 30000};
        ctx->framerate = AVRational{30000, 1001};
        ctx->gop_size = 15;
        ctx->max_b_frames = 0;
        ctx->thread_count = 1;
        ctx->bit_rate = 8000000;
        // A fixed fine quantiser: the blocks keep their colours.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        // Quantiser 2 expressed in lambda units. With AV_CODEC_FLAG_QSCALE the encoder reads it
        // from each frame's quality field, which is why it is also set at the frame loop.
        ctx->global_quality = FF_QP2LAMBDA * 2;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) {
            ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        ok = avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
    }
    if (ok) {
        st->time_base = ctx->time_base;
        st->avg_frame_rate = ctx->framerate;
        frame->width = w;
        frame->height = h;
        frame->format = AV_PIX_FMT_YUV420P;
        // The muxer's buffer model, so it need not guess one.
        size_t props_size = 0;
        AVCPBProperties* props = av_cpb_properties_alloc(&props_size);
        ok = props != nullptr;
        if (ok) {
            // Given in bits: 224 KiB.
            props->buffer_size = 224 * 1024 * 8;
            props->max_bitrate = ctx->bit_rate;
            ok = av_stream_add_side_data(st, AV_PKT_DATA_CPB_PROPERTIES, reinterpret_cast<uint8_t*>(props),
                                         props_size) >= 0;
            if (!ok) {
                // On success the stream owns props; it is freed here only when attaching fails.
                av_free(props);
            }
        }
        ok = ok && av_frame_get_buffer(frame, 0) >= 0 && avio_open_dyn_buf(&oc->pb) >= 0 &&
             avformat_write_header(oc, nullptr) >= 0;
    }
    for (int n = 0; ok && n < hframes; ++n) {
        ok = av_frame_make_writable(frame) >= 0;
        if (ok) {
            paintFrame(frame, n);
            frame->pts = n;
            frame->quality = ctx->global_quality;
            ok = avcodec_send_frame(ctx, frame) >= 0 && drain(ctx, oc, st, pkt);
        }
    }
    // A null frame flushes the encoder, and the final drain collects its remaining packets before
    // the trailer.
    ok = ok && avcodec_send_frame(ctx, nullptr) >= 0 && drain(ctx, oc, st, pkt) && av_write_trailer(oc) >= 0;
    if (oc != nullptr && oc->pb != nullptr) {
        uint8_t* bytes = nullptr;
        // Hands over the whole buffer and its size; it is copied out only when everything
        // succeeded, then freed.
        const int n = avio_close_dyn_buf(oc->pb, &bytes);
        oc->pb = nullptr;
        if (ok && n > 0) {
            out->assign(bytes, bytes + n);
        }
        av_free(bytes);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_free_context(oc);
    // An empty stream also counts as failure.
    return ok && !out->empty();
}

}  // namespace

bool writeNumberedMovie(const std::string& path, int w, int h, int hframes, std::string* error)
{
    // Every demo tree a process writes holds the same movie: it is encoded once.
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, std::vector<uint8_t>> made;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> hold(lock);
        // operator[] inserts an empty entry on first use. An entry left empty by a failed encode
        // is tried again on the next call.
        std::vector<uint8_t>& m = made[std::make_tuple(w, h, hframes)];
        if (m.empty() && !encodeNumberedMovie(w, h, hframes, &m)) {
            *error = path + ": MPEG-1 encoding failed";
            return false;
        }
        // Copied under the lock so that the file write runs outside it.
        bytes = m;
    }
    return writeFile(path, bytes, error);
}

bool writeDemoMovie(const std::string& dir, std::string* error)
{
    return writeNumberedMovie(dir + "/data-kelmor/kelmor_adv_2Dcut.sfd", MOVIE_WIDTH, MOVIE_HEIGHT, MOVIE_FRAMES,
                              error);
}

}  // namespace demodata
