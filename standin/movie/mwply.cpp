/*
 * Plays an MPEG program stream file behind the middleware's movie calls, using FFmpeg with a
 * custom I/O context that reads a stdio file. mwPlyCreateSofdec checks and copies the creation
 * parameters. mwPlyStartFname opens the file, picks the first MPEG-1 or MPEG-2 video stream, opens
 * a single-threaded decoder and decodes the first picture ahead into next. Each mwPlyUpdateTime
 * advances one display tick and moves next into cur once its due time has passed, decoding the
 * picture after it. A new cur is handed out once through mwPlyGetCurFrm until mwPlyRelCurFrm, and
 * it can be scaled into a caller buffer as BGRA.
 */
#include "standin/movie/mwply.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <string>

#include "base/regular_file.h"
#include "standin/av_stdio.h"

namespace {

const int kIoBufferSize = 32768;
const long long kMaxMovieBytes = 1LL << 31;
const int kWorkSize = 4096;
// Upper bound for max_width and max_height at creation and for each side of the converter's
// output.
const int kMaxSide = 4096;
// A damaged time stamp never holds a picture longer than this.
const double kMaxFrameGap = 1.0;

// Clock steps per second, shared by every player; mwPlyInitSfdFx sets it.
float l_vhz = 59.94f;

}  // namespace

struct MwplyTag {
    MwsfdCrePrm cprm{};
    long stat = MWE_PLY_STAT_STOP;
    int out_vol = 0;
    std::string fname;

    std::FILE* file = nullptr;
    AVIOContext* io = nullptr;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* cur = nullptr;   // the picture on show
    AVFrame* next = nullptr;  // decoded, not yet due
    SwsContext* sws = nullptr;
    int stream = -1;
    int pitch = 0;
    int height = 0;

    // mwPlyUpdateTime raises it to 0 on its first call, which shows the first picture, due at 0.
    long long ticks = -1;  // clock steps since the start; the first is time 0
    double frame_time = 1.0 / 30.0;
    double cur_due = 0.0;
    double next_due = 0.0;
    int64_t first_pts = AV_NOPTS_VALUE;
    bool have_cur = false;
    bool have_next = false;
    bool input_end = false;
    bool new_picture = false;
    // The count of pictures accepted from the decoder; it drives fno and the choice of the
    // previous due time.
    int decoded = 0;
};

namespace {

// AVIO callbacks; opaque is the player passed to avio_alloc_context.
int readPacket(void* opaque, uint8_t* buf, int size)
{
    return avStdioRead(static_cast<MwplyTag*>(opaque)->file, buf, size);
}

int64_t seekFile(void* opaque, int64_t offset, int whence)
{
    return avStdioSeek(static_cast<MwplyTag*>(opaque)->file, offset, whence);
}

// Works on a partly opened player, because every pointer is checked or handed to a free call that
// accepts null. fmt is closed before io because fmt->pb points at io. Timing fields are reset, but
// frame_time keeps its value.
void closeFile(MwplyTag* p)
{
    if (p->fmt != nullptr) {
        avformat_close_input(&p->fmt);
    }
    if (p->io != nullptr) {
        av_freep(&p->io->buffer);
        avio_context_free(&p->io);
    }
    avcodec_free_context(&p->codec);
    av_packet_free(&p->packet);
    av_frame_free(&p->cur);
    av_frame_free(&p->next);
    sws_freeContext(p->sws);
    p->sws = nullptr;
    if (p->file != nullptr) {
        std::fclose(p->file);
        p->file = nullptr;
    }
    p->stream = -1;
    p->ticks = -1;
    p->cur_due = p->next_due = 0.0;
    p->first_pts = AV_NOPTS_VALUE;
    p->have_cur = p->have_next = p->input_end = p->new_picture = false;
    p->decoded = 0;
}

void fail(MwplyTag* p, const std::string& why)
{
    std::fprintf(stderr, "movie %s: %s\n", p->fname.c_str(), why.c_str());
    closeFile(p);
    p->stat = MWE_PLY_STAT_ERROR;
}

// The next picture into p->next with the time it is due; false at the end.
bool decodeNext(MwplyTag* p)
{
    while (true) {
        const int r = avcodec_receive_frame(p->codec, p->next);
        if (r == 0) {
            // Each picture is checked against the player's limits, since a stream can change size
            // after the header was checked.
            if (p->next->width < 1 || p->next->height < 1 || p->next->width > p->cprm.max_width ||
                p->next->height > p->cprm.max_height) {
                av_frame_unref(p->next);
                continue;  // a damaged size never reaches the converter
            }
            // The default due time is one frame after the previous picture; for the first picture
            // prev is -frame_time, giving 0. A time stamp is used only if it falls within [prev,
            // prev + 1 s]. At 30 fps with cur_due 0.5, a stamp of 0.55 is taken, while 2.0 is
            // rejected in favour of 0.5333.
            const double prev = p->decoded == 0 ? -p->frame_time : p->cur_due;
            double due = prev + p->frame_time;
            const int64_t pts = p->next->best_effort_timestamp;
            const AVRational tb = p->fmt->streams[p->stream]->time_base;
            if (pts != AV_NOPTS_VALUE && tb.num > 0 && tb.den > 0) {
                if (p->first_pts == AV_NOPTS_VALUE) {
                    p->first_pts = pts;
                }
                const double t = static_cast<double>(pts - p->first_pts) * tb.num / tb.den;
                if (std::isfinite(t) && t >= prev && t <= prev + kMaxFrameGap) {
                    due = t;
                }
            }
            p->next_due = due < 0.0 ? 0.0 : due;
            ++p->decoded;
            return true;
        }
        // EAGAIN means the decoder wants input; any other result, or EAGAIN once input has ended,
        // stops decoding.
        if (r != AVERROR(EAGAIN) || p->input_end) {
            return false;  // the end, or a decoder that cannot go on
        }
        if (av_read_frame(p->fmt, p->packet) < 0) {
            p->input_end = true;
            // A null packet starts draining, so the decoder hands out the pictures it still holds.
            avcodec_send_packet(p->codec, nullptr);
            continue;
        }
        // Packets of other streams are dropped; every packet is unreferenced before the next read.
        if (p->packet->stream_index == p->stream) {
            avcodec_send_packet(p->codec, p->packet);  // a refused packet is skipped
        }
        av_packet_unref(p->packet);
    }
}

bool openMovie(MwplyTag* p, std::string* error)
{
    long long size = 0;
    p->file = openRegularStream(p->fname.c_str(), kMaxMovieBytes, &size, error);
    if (p->file == nullptr) {
        return false;
    }
    // Damage is reported once by us, naming the file.
    av_log_set_level(AV_LOG_QUIET);
    uint8_t* iobuf = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    p->io = iobuf ? avio_alloc_context(iobuf, kIoBufferSize, 0, p, &readPacket, nullptr, &seekFile) : nullptr;
    p->fmt = avformat_alloc_context();
    if (p->io == nullptr || p->fmt == nullptr) {
        // The buffer is freed here only when the I/O context was never made; otherwise the later
        // closeFile frees it through io.
        av_free(p->io == nullptr ? iobuf : nullptr);
        *error = "out of memory";
        return false;
    }
    p->fmt->pb = p->io;
    p->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The program stream demuxer is forced instead of probing the format.
    if (avformat_open_input(&p->fmt, nullptr, av_find_input_format("mpeg"), nullptr) < 0) {
        p->fmt = nullptr;  // freed by FFmpeg on failure
        *error = "not an MPEG program stream";
        return false;
    }
    if (avformat_find_stream_info(p->fmt, nullptr) < 0) {
        *error = "cannot read the streams";
        return false;
    }
    // The first MPEG-1 or MPEG-2 video stream is chosen; any audio stream is ignored.
    for (unsigned i = 0; i < p->fmt->nb_streams; ++i) {
        const AVCodecID id = p->fmt->streams[i]->codecpar->codec_id;
        if (id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO) {
            p->stream = static_cast<int>(i);
            break;
        }
    }
    if (p->stream < 0) {
        *error = "no MPEG video stream";
        return false;
    }
    const AVCodecParameters* par = p->fmt->streams[p->stream]->codecpar;
    if (par->width > p->cprm.max_width || par->height > p->cprm.max_height) {
        *error = "picture " + std::to_string(par->width) + " x " + std::to_string(par->height) +
                 " larger than the player's " + std::to_string(p->cprm.max_width) + " x " +
                 std::to_string(p->cprm.max_height);
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    p->codec = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (p->codec == nullptr || avcodec_parameters_to_context(p->codec, par) < 0) {
        *error = "cannot start the video decoder";
        return false;
    }
    // Decoding runs inside the caller's frame, in turn with everything else.
    p->codec->thread_count = 1;
    if (avcodec_open2(p->codec, codec, nullptr) < 0) {
        *error = "cannot start the video decoder";
        return false;
    }
    // Only rates from 1 to 120 fps are taken; otherwise frame_time keeps its current value, which
    // starts at 1/30 s.
    const AVRational rate = p->fmt->streams[p->stream]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        const double fps = static_cast<double>(rate.num) / rate.den;
        if (fps >= 1.0 && fps <= 120.0) {
            p->frame_time = 1.0 / fps;
        }
    }
    p->packet = av_packet_alloc();
    p->cur = av_frame_alloc();
    p->next = av_frame_alloc();
    if (p->packet == nullptr || p->cur == nullptr || p->next == nullptr) {
        *error = "out of memory";
        return false;
    }
    // The first picture is decoded ahead, so a player in PLAYING always has a picture due at time
    // 0.
    if (!decodeNext(p)) {
        *error = "no picture";
        return false;
    }
    p->have_next = true;
    return true;
}

// Brings the picture due at the clock's time on show.
void advance(MwplyTag* p)
{
    if (p->stat != MWE_PLY_STAT_PLAYING || p->ticks < 0) {
        return;
    }
    // now is in seconds, with 1e-6 added so that rounding cannot hold back a picture due exactly
    // on a tick; at 59.94 Hz tick 2 gives 0.03337 s, which shows the 30 fps picture due at 0.0333.
    const double now = static_cast<double>(p->ticks) / l_vhz + 1e-6;
    // When several pictures are due, all but the last are passed through cur without being handed
    // out.
    while (p->have_next && p->next_due <= now) {
        std::swap(p->cur, p->next);
        av_frame_unref(p->next);
        p->cur_due = p->next_due;
        p->have_cur = true;
        p->new_picture = true;
        p->have_next = decodeNext(p);
    }
    // Play ends once the last picture has been shown for one frame time; a last picture due at
    // 10.0 at 30 fps ends play at 10.0333.
    if (!p->have_next && now >= p->cur_due + p->frame_time) {
        p->stat = MWE_PLY_STAT_PLAYEND;
    }
}

}  // namespace

void mwPlyInitSfdFx(MwsfdInitPrm* iprm)
{
    // A null, non-finite or below-1 refresh rate falls back to 59.94.
    l_vhz = iprm != nullptr && std::isfinite(iprm->vhz) && iprm->vhz >= 1.0f ? iprm->vhz : 59.94f;
}

void mwPlyFinishSfdFx() {}

int mwPlyCalcWorkCprmSfd(MwsfdCrePrm*)
{
    // Our decoder keeps its own state; the area only proves the caller made it.
    return kWorkSize;
}

MWPLY mwPlyCreateSofdec(MwsfdCrePrm* cprm)
{
    // The work area is checked for presence and size but never used.
    if (cprm == nullptr || cprm->ftype != 1 || cprm->work == nullptr || cprm->wksize < kWorkSize ||
        cprm->max_width < 1 || cprm->max_height < 1 || cprm->max_width > kMaxSide || cprm->max_height > kMaxSide) {
        return nullptr;
    }
    // The parameters are copied, so the caller's struct is not needed afterwards.
    MwplyTag* p = new MwplyTag;
    p->cprm = *cprm;
    return p;
}

void mwPlyDestroy(MWPLY ply)
{
    if (ply != nullptr) {
        closeFile(ply);
        delete ply;
    }
}

void mwPlySetUpdateTimeAuto(MWPLY, int) {}

void mwPlyStartFname(MWPLY ply, const char* fname)
{
    if (ply == nullptr) {
        return;
    }
    // Restarting drops any movie being played; the status is PREP while the new file opens.
    closeFile(ply);
    ply->fname = fname != nullptr ? fname : "";
    ply->stat = MWE_PLY_STAT_PREP;
    std::string error;
    if (!openMovie(ply, &error)) {
        fail(ply, error);
        return;
    }
    ply->stat = MWE_PLY_STAT_PLAYING;
}

long mwPlyGetStat(MWPLY ply)
{
    return ply != nullptr ? ply->stat : MWE_PLY_STAT_ERROR;
}

void mwPlyUpdateTime(MWPLY ply)
{
    if (ply != nullptr && ply->stat == MWE_PLY_STAT_PLAYING) {
        // Ticks stop at PLAYEND and ERROR, so time does not advance after play ends.
        ++ply->ticks;
        advance(ply);
    }
}

void mwPlyGetCurFrm(MWPLY ply, MwsfdFrmObj* frm)
{
    if (frm == nullptr) {
        return;
    }
    *frm = MwsfdFrmObj{};
    // Without a new picture since the last release, frm stays all zero, with a null bufadr.
    if (ply == nullptr || !ply->new_picture || !ply->have_cur) {
        return;
    }
    frm->bufadr = ply->cur;
    frm->width = ply->cur->width;
    frm->height = ply->cur->height;
    // decoded counts cur plus next when next exists; decoded 5 with next present makes cur the
    // fourth picture, so fno is 3.
    frm->fno = ply->decoded - (ply->have_next ? 2 : 1);
}

void mwPlyRelCurFrm(MWPLY ply)
{
    if (ply != nullptr) {
        ply->new_picture = false;
    }
}

void mwPlyFxSetOutBufPitchHeight(MWPLY ply, int pitch, int height)
{
    if (ply != nullptr) {
        ply->pitch = pitch;
        ply->height = height;
    }
}

void mwPlyFxCnvFrmARGB8888(MWPLY ply, MwsfdFrmObj* frm, void* buf)
{
    // The frame must still point at cur; a frame taken before a later advance points elsewhere and
    // is ignored.
    if (ply == nullptr || frm == nullptr || buf == nullptr || frm->bufadr != ply->cur || !ply->have_cur) {
        return;
    }
    // Four bytes a pixel: a pitch of 2560 gives 640 pixels a row.
    const int w = ply->pitch / 4;
    const int h = ply->height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        return;
    }
    const AVFrame* f = ply->cur;
    // The cached context is reused while sizes and format stay the same, and rebuilt when they
    // change.
    ply->sws = sws_getCachedContext(ply->sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (ply->sws == nullptr) {
        return;
    }
    uint8_t* dst[4] = {static_cast<uint8_t*>(buf), nullptr, nullptr, nullptr};
    const int stride[4] = {ply->pitch, 0, 0, 0};
    sws_scale(ply->sws, f->data, f->linesize, 0, f->height, dst, stride);
}

void mwPlySetOutVol(MWPLY ply, int vol)
{
    if (ply != nullptr) {
        // The level is only stored; no sound is played.
        ply->out_vol = vol;
    }
}

int mwPlyGetOutVol(MWPLY ply)
{
    return ply != nullptr ? ply->out_vol : MWPLY_OUTVOL_SILENT;
}
