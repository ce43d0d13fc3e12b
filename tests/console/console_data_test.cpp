#include <string>

#include "console_fixture.h"
#include "datawriter/console_set.h"
#include "kelmor/console/console_anime_table.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"

namespace {

// Every range the console plays lies inside its demo file in every
// language, and every animation it creates loads.
TEST(ConsoleData, EveryPlayedRangeLiesInsideItsFileInEachLanguage)
{
    const std::string dir = consoleDataDir();
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(language);
        for (int id : nsConsoleAnime::l_console_animes) {
            clSpriteAnime a(nullptr);
            a.setAnime((dir + "/" + t.m_anime[t.m_trans_anime[id]]).c_str(), ANM_FEND, 0, 0, 1);
            EXPECT_EQ(a.getFlag() & clSpriteAnime::FLAG_LOAD_ERROR, 0) << id;
        }
        for (const nsConsoleAnime::stRange& r : nsConsoleAnime::l_range) {
            clSpriteAnime a(nullptr);
            a.setAnime((dir + "/" + t.m_anime[t.m_trans_anime[r.m_anime_id]]).c_str(), r.m_mode, r.m_first,
                       r.m_end - r.m_first, 10000);
            EXPECT_EQ(a.getFlag() & (clSpriteAnime::FLAG_LOAD_ERROR | clSpriteAnime::FLAG_RANGE_ERROR), 0)
                << r.m_anime_id << " {" << r.m_first << ", " << r.m_end << "}";
        }
    }
    EXPECT_GE(demodata::consoleAnimeFrames(98), 612) << "the position file reaches frame 611";
}

}  // namespace
