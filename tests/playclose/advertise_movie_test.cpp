// The attract loop's movie screen on the menu rig, playing the demo tree's
// movie: numbered pictures with a marker in the top-left corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "datawriter/movie_writer.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/menu/advertise_movie.h"
#include "support/menu_rig_suite.h"
#include "support/picture.h"

namespace {

const char* const kMoviePath = "data-kelmor/kelmor_adv_2Dcut.sfd";
const char* const kMusicStart = "ADXT_StartFname(";

// The movie fills the 1280 x 768 screen: movie row y is screen row y * 768 / 720.
uint32_t advMoviePixel(int x, int y) { return menurig::MenuRig::pixel(x, y * 768 / 720); }

// The number the coded blocks on the screen show, -1 when they show none.
int shownNumber()
{
    int n = 0;
    for (int d = 0; d < 3; ++d) {
        int digit = 0;
        for (int b = 0; b < 4; ++b) {
            int x, y;
            demodata::movieBitCentre(demodata::MOVIE_WIDTH, demodata::MOVIE_HEIGHT, d, b, &x, &y);
            const uint32_t p = advMoviePixel(x, y);
            const bool on = menurig::MenuRig::near(p, demodata::MOVIE_BIT_ON, 40);
            if (!on && !menurig::MenuRig::near(p, demodata::MOVIE_BIT_OFF, 40)) {
                return -1;
            }
            digit = digit * 2 + (on ? 1 : 0);
        }
        n = n * 10 + digit;
    }
    return n;
}

bool markerShown() { return menurig::MenuRig::near(advMoviePixel(40, 40), demodata::MOVIE_MARKER, 40); }

class AdvertiseMovie : public menurig::RigSuite {};

}  // namespace

// No picture in the first 14 frames; then in frame f the picture the player's
// clock has reached, one movie picture (1001/30000 s) every two frames of
// 1/59.94 s: number (f - 1) / 2, marker top-left. The music starts in frame
// 24; the end of the movie (90 pictures: frame 181) ends the screen.
TEST_F(AdvertiseMovie, PicturesFollowTheClockAndTheMoviesEndEndsTheScreen)
{
    menurig::MenuRig& rig = *s_rig;
    rig.sound().clear();
    const int from = rig.frame();
    std::vector<int> numbers;
    std::vector<bool> markers;
    std::vector<bool> backgrounds;
    int music_frame = 0;
    testsupport::Picture shot;
    int asked = 0;
    // Every frame is probed.
    rig.drawWhole([](int) { return true; });
    rig.shootAt(from + 41, &shot);
    rig.checkCards(true);
    rig.onFrame = [&](int frame) {
        const int f = frame - from;
        if (asked == 0 && clApplication::getInstance().getSequencer()->getSeqId() != SEQ_ID_NOTHING) {
            asked = f;
        }
        numbers.push_back(shownNumber());
        markers.push_back(markerShown());
        backgrounds.push_back(menurig::MenuRig::near(advMoviePixel(1240, 40), demodata::MOVIE_BACKGROUND, 40));
        if (music_frame == 0 && rig.soundCount(kMusicStart) > 0) {
            music_frame = f;
        }
    };
    EXPECT_EQ(SeqAdvertiseMovie(), SEQ_ID_EXIT);
    EXPECT_GT(rig.cardsChecked(), 0);
    // The player reports the end in its 181st step; the fiber sees it next.
    EXPECT_EQ(asked, 182);
    ASSERT_GE(numbers.size(), 181u);
    for (int f = 1; f <= 181; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        if (f <= 14) {
            EXPECT_FALSE(markers[f - 1]);
            EXPECT_FALSE(backgrounds[f - 1]);
        } else {
            EXPECT_TRUE(markers[f - 1]);
            EXPECT_TRUE(backgrounds[f - 1]);
            EXPECT_EQ(numbers[f - 1], std::min((f - 1) / 2, 89));
        }
    }
    EXPECT_EQ(music_frame, 24);
    const std::vector<std::string> starts = rig.sound().matching(kMusicStart);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NE(starts[0].find("data-global/sound/bgm/all_short1.adx"), std::string::npos) << starts[0];

    std::string message;
    EXPECT_TRUE(testsupport::matchesReference(shot,
                                              std::string(KELMOR_SOURCE_DIR) + "/tests/playclose/reference/advertise_movie.png",
                                              rig.dir() + "/got_advertise_movie.png", &message))
        << message;
}

// A movie that cannot play ends the screen in its first frame, without music.
TEST_F(AdvertiseMovie, AMissingOrDamagedMovieEndsTheScreenInItsFirstFrame)
{
    menurig::MenuRig& rig = *s_rig;
    const std::string saved = std::string(kMoviePath) + ".saved";
    ASSERT_EQ(std::rename(kMoviePath, saved.c_str()), 0);
    struct Case {
        const char* name;
        const char* content;  // null: no file
    } cases[] = {{"missing", nullptr}, {"not a movie", "this is no movie at all"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content != nullptr) {
            std::ofstream(kMoviePath) << c.content;
        }
        rig.sound().clear();
        testing::internal::CaptureStderr();
        emSeqId id = SEQ_ID_NOTHING;
        EXPECT_EQ(answerFrame([] { return SeqAdvertiseMovie(); }, &id), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(id, SEQ_ID_EXIT);
        EXPECT_NE(said.find(kMoviePath), std::string::npos) << said;
        EXPECT_EQ(rig.soundCount(kMusicStart), 0);
        std::remove(kMoviePath);
    }
    ASSERT_EQ(std::rename(saved.c_str(), kMoviePath), 0);
}

// The music's level: the attract volume (0.8) times the table's BGM entry 11
// (0.7) with the advertise sound on, silence with it off; the movie's own
// sound is never heard.
TEST_F(AdvertiseMovie, TheMusicIsSilentWithTheAdvertiseSoundOff)
{
    menurig::MenuRig& rig = *s_rig;
    stGameIo& io = clBackup::getInstance().getGameIo();
    const int was = io.m_adv_sound;
    const struct {
        int adv_sound;
        int level;  // the kit's level: 100 ln of the volume, cut toward zero
    } cases[] = {{1, -57}, {0, -960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adv_sound);
        io.m_adv_sound = c.adv_sound;
        rig.sound().clear();
        int frames = 0;
        rig.onFrame = [&](int) {
            if (++frames == 30) {
                clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_TITLE, false);
            }
        };
        EXPECT_EQ(SeqAdvertiseMovie(), SEQ_ID_TITLE);
        const std::vector<std::string> vols = rig.sound().matching("ADXT_SetOutVol(");
        ASSERT_FALSE(vols.empty());
        int adxt = 0, level = 0;
        ASSERT_EQ(std::sscanf(vols.back().c_str(), "ADXT_SetOutVol(adxt%d, %d)", &adxt, &level), 2) << vols.back();
        EXPECT_NEAR(level, c.level, 1) << vols.back();
    }
    io.m_adv_sound = was;
}
