// The movie player over the middleware stand-in: movies made by FFmpeg's own
// encoders in the test (MPEG-2 in a DVD program stream, not the demo writer's
// MPEG-1), our demo movie, and damaged files.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "datawriter/movie_writer.h"
#include "kernel/tallowmir/ca_play_sfd.h"
#include "support/test_support.h"

namespace {

// Top half of picture k, RGB; the bottom half is always grey.
const unsigned kTopColours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
const unsigned kGrey = 0x808080;

void paintYuv(AVFrame* f, int y0, int y1, unsigned rgb)
{
    const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    const int y = int(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0 + 0.5);
    const int u = int(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0 + 0.5);
    const int v = int(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0 + 0.5);
    for (int row = y0; row < y1; ++row) {
        for (int x = 0; x < f->width; ++x) {
            f->data[0][row * f->linesize[0] + x] = uint8_t(y);
            f->data[1][(row / 2) * f->linesize[1] + x / 2] = uint8_t(u);
            f->data[2][(row / 2) * f->linesize[2] + x / 2] = uint8_t(v);
        }
    }
}

// hframes pictures of w x h at 25 a second, MPEG-2 in the "vob" muxer.
void encodeMpeg2(const std::string& path, int w, int h, int hframes)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* oc = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&oc, nullptr, "vob", path.c_str()), 0);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVStream* st = avformat_new_stream(oc, nullptr);
    c->width = w;
    c->height = h;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 25};
    c->framerate = AVRational{25, 1};
    c->gop_size = 6;
    c->max_b_frames = 2;
    c->bit_rate = 2000000;
    ASSERT_GE(avcodec_open2(c, codec, nullptr), 0);
    ASSERT_GE(avcodec_parameters_from_context(st->codecpar, c), 0);
    st->time_base = c->time_base;
    ASSERT_GE(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(oc, nullptr), 0);
    AVFrame* f = av_frame_alloc();
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    ASSERT_GE(av_frame_get_buffer(f, 0), 0);
    AVPacket* pkt = av_packet_alloc();
    for (int k = 0; k <= hframes; ++k) {
        if (k < hframes) {
            ASSERT_GE(av_frame_make_writable(f), 0);
            paintYuv(f, 0, h / 2, kTopColours[k % 4]);
            paintYuv(f, h / 2, h, kGrey);
            f->pts = k;
        }
        ASSERT_GE(avcodec_send_frame(c, k < hframes ? f : nullptr), 0);
        while (avcodec_receive_packet(c, pkt) == 0) {
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            ASSERT_GE(av_interleaved_write_frame(oc, pkt), 0);
        }
    }
    ASSERT_GE(av_write_trailer(oc), 0);
    avio_closep(&oc->pb);
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    avformat_free_context(oc);
}

bool near(const uint8_t* px, unsigned rgb, int tol = 24)
{
    return std::abs(px[0] - int((rgb >> 16) & 255)) <= tol && std::abs(px[1] - int((rgb >> 8) & 255)) <= tol &&
           std::abs(px[2] - int(rgb & 255)) <= tol && px[3] == 255;
}

struct Player {
    caPlaySFD sfd;
    std::vector<uint8_t> frame = std::vector<uint8_t>(1280 * 720 * 4);
    Player(int w = 1280, int h = 720)
    {
        sfd.initMw();
        EXPECT_EQ(sfd.create(w, h), 0);
    }
    ~Player()
    {
        sfd.destroy();
        sfd.finishMw();
    }
    const uint8_t* at(int x, int y) const { return &frame[(size_t(y) * 1280 + x) * 4]; }
};

// The number a picture of the demo movie shows in its coded blocks.
int readNumber(const Player& p)
{
    int n = 0;
    for (int d = 0; d < 3; ++d) {
        int digit = 0;
        for (int b = 0; b < 4; ++b) {
            int x, y;
            demodata::movieBitCentre(1280, 720, d, b, &x, &y);
            digit = digit * 2 + (p.at(x, y)[0] > 128 ? 1 : 0);
        }
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace

// 12 pictures at 25 a second on a clock of 59.94 steps a second: picture k is
// copied at the first call whose time (n - 1) / 59.94 reaches k / 25, top row
// first, scaled to fill 1280 x 720; the end shows once the last picture's
// time is over (12 / 25 s: call 30).
TEST(Movie, AnMpeg2ProgramStreamPlaysEachPictureAtItsTimeAndEnds)
{
    testsupport::TempDir dir;
    const std::string path = dir / "colours.mpg";
    encodeMpeg2(path, 320, 240, 12);
    Player p;
    ASSERT_EQ(p.sfd.playfile(path.c_str()), 0);
    int shown = -1;
    std::vector<int> copied_at;
    int ended_at = 0;
    for (int n = 1; n <= 200 && ended_at == 0; ++n) {
        if (p.sfd.getFrame(p.frame.data(), 1280, 720) == 0) {
            ++shown;
            copied_at.push_back(n);
            EXPECT_TRUE(near(p.at(640, 60), kTopColours[shown % 4])) << "picture " << shown;
            EXPECT_TRUE(near(p.at(640, 660), kGrey)) << "picture " << shown;
        }
        const long st = p.sfd.getStatus();
        if (st == MWE_PLY_STAT_PLAYEND) {
            ended_at = n;
        } else {
            EXPECT_EQ(st, MWE_PLY_STAT_PLAYING) << "call " << n;
        }
    }
    ASSERT_EQ(copied_at.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        // The first n with (n - 1) * 25 >= k * 59.94.
        int want = 1;
        while ((want - 1) * 25.0 < k * 59.94) ++want;
        EXPECT_EQ(copied_at[k], want) << "picture " << k;
    }
    EXPECT_EQ(ended_at, 30);
}

// The demo movie at 30000/1001 pictures a second: every other clock step shows
// the next number, the marker stays in the top-left corner.
TEST(Movie, TheDemoMoviesNumberFollowsTheClockWithItsMarkerTopLeft)
{
    testsupport::TempDir dir;
    const std::string path = dir / "numbers.sfd";
    std::string error;
    ASSERT_TRUE(demodata::writeNumberedMovie(path, 1280, 720, 24, &error)) << error;
    Player p;
    ASSERT_EQ(p.sfd.playfile(path.c_str()), 0);
    int last = -1;
    int n = 1;
    for (; n <= 100 && p.sfd.getStatus() == MWE_PLY_STAT_PLAYING; ++n) {
        const bool copied = p.sfd.getFrame(p.frame.data(), 1280, 720) == 0;
        if (p.sfd.getStatus() != MWE_PLY_STAT_PLAYING) {
            break;
        }
        EXPECT_EQ(copied, n % 2 == 1) << "call " << n;
        const int want = (n - 1) / 2;
        EXPECT_EQ(readNumber(p), want) << "call " << n;
        EXPECT_TRUE(near(p.at(40, 40), demodata::MOVIE_MARKER)) << "call " << n;
        EXPECT_TRUE(near(p.at(1240, 40), demodata::MOVIE_BACKGROUND)) << "call " << n;
        EXPECT_TRUE(near(p.at(40, 680), demodata::MOVIE_BACKGROUND)) << "call " << n;
        last = want;
    }
    EXPECT_EQ(last, 23);
    // 24 pictures of 1001/30000 s: over at 0.8008 s, the 49th step's time.
    EXPECT_EQ(n, 49);
    EXPECT_EQ(p.sfd.getStatus(), MWE_PLY_STAT_PLAYEND);
}

// What comes from the data folder may be anything: each file is refused with
// a message naming it, or plays what it holds and ends, never a crash.
TEST(Movie, ADamagedOrMissingFileIsRefusedWithItsNameOrEnds)
{
    testsupport::TempDir dir;
    const std::string good = dir / "good.sfd";
    std::string error;
    ASSERT_TRUE(demodata::writeNumberedMovie(good, 320, 176, 30, &error)) << error;
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    std::mt19937 rng(7);
    std::string garbage(20000, '\0');
    for (char& c : garbage) c = char(rng());
    std::string flipped = bytes;
    for (size_t i = 100; i < flipped.size(); i += 97) flipped[i] = char(flipped[i] ^ 0x5a);
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return dir / name;
    };
    ASSERT_EQ(mkfifo((dir / "fifo.sfd").c_str(), 0644), 0);
    mkdir((dir / "folder.sfd").c_str(), 0755);
    struct Case {
        const char* name;
        std::string path;
        bool refused;  // playfile fails, with a message naming the file
    } cases[] = {
        {"missing", dir / "none.sfd", true},
        {"empty", write("empty.sfd", ""), true},
        {"garbage", write("garbage.sfd", garbage), true},
        {"a FIFO without a writer", dir / "fifo.sfd", true},
        {"a folder", dir / "folder.sfd", true},
        {"header only", write("head.sfd", bytes.substr(0, 64)), true},
        {"truncated", write("half.sfd", bytes.substr(0, bytes.size() / 2)), false},
        {"bits flipped", write("flipped.sfd", flipped), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        testing::internal::CaptureStderr();
        const int r = p.sfd.playfile(c.path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.refused) {
            EXPECT_EQ(r, -1);
            EXPECT_NE(said.find(c.path), std::string::npos) << said;
            EXPECT_EQ(p.sfd.getFrame(p.frame.data(), 1280, 720), -1);
            continue;
        }
        ASSERT_EQ(r, 0) << said;
        int n = 0;
        while (n < 600 && p.sfd.getStatus() == MWE_PLY_STAT_PLAYING) {
            p.sfd.getFrame(p.frame.data(), 1280, 720);
            ++n;
        }
        EXPECT_EQ(p.sfd.getStatus(), MWE_PLY_STAT_PLAYEND);
        EXPECT_LE(n, 2 * 30 + 2);
    }
}

// The player's size bounds the movie: a bigger one is the middleware's error;
// a size the middleware cannot make fails create, and nothing plays then.
TEST(Movie, APlayerRefusesAMovieLargerThanItsSizeAndASizeItCannotMake)
{
    testsupport::TempDir dir;
    const std::string path = dir / "colours.mpg";
    encodeMpeg2(path, 320, 240, 4);
    {
        Player small(160, 120);
        testing::internal::CaptureStderr();
        EXPECT_EQ(small.sfd.playfile(path.c_str()), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("larger"), std::string::npos);
        EXPECT_EQ(small.sfd.getStatus(), MWE_PLY_STAT_ERROR);
    }
    for (const int side : {0, -4, 100000}) {
        caPlaySFD sfd;
        sfd.initMw();
        EXPECT_EQ(sfd.create(side, side), -1) << side;
        EXPECT_EQ(sfd.playfile(path.c_str()), -1) << side;
        EXPECT_EQ(sfd.getFrame(nullptr, 1280, 720), -1) << side;
        sfd.destroy();
        sfd.finishMw();
    }
}

// Volume steps clamp to 0..255; step i is 200 log10(i / 255) tenths of a
// decibel, cut toward zero, and step 0 silence.
TEST(Movie, VolumeStepsMapToOutputLevels)
{
    const struct {
        int step;
        int level;
    } cases[] = {{-5, -960}, {0, -960}, {1, -481}, {128, -59}, {254, -0}, {255, 0}, {300, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(caPlaySFD::volumeLevel(c.step), c.level) << c.step;
    }
}
