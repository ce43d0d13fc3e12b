/*
 * Builds the shared fixture for the console result tests. Once per program it writes the demo
 * sprite set, race scripts and car tune scripts into one temporary folder. Each test then works in
 * that folder, opens a single-player Grand Canyon play, and gets an image manager for the CN
 * language. race() later starts a fresh game and race service, and the helpers read the race's
 * rule, sound and image state. TearDown destroys the singletons one by one, ending with the
 * backup, so the next test starts from scratch.
 */
#include "result_fixture.h"

#include "datawriter/car_tune.h"
#include "datawriter/race_scripts.h"
#include "datawriter/sprite_set.h"
#include "kelmor/records/bookkeeping.h"
#include "support/records.h"
#include "kelmor/drive/drive_load_node_list.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_service.h"
#include "kelmor/records/game_backup.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "support/race_harness.h"

namespace resulttest {

namespace {
// A backup image holding only the language, installed as the process's one.
class LanguageBackup : public clBackup {
public:
    // Destroys any existing backup first, then installs a new instance with only the language mode
    // set.
    static void install(int hlanguage)
    {
        clBackup::destroy();
        LanguageBackup* b = new LanguageBackup();
        b->m_data.m_game_io.m_language_mode = hlanguage;
        clBackup::sm_instance = b;
    }
};
}  // namespace

std::string* ResultTest::sm_dir = nullptr;

void ResultTest::SetUpTestSuite()
{
    // sm_dir is set only after every write succeeds, so later suites reuse the folder. After a
    // failure it stays null, and each SetUp stops at its ASSERT_NE.
    if (sm_dir != nullptr) {
        return;
    }
    // Kept for the whole program: writing the sprite set takes a while.
    static testsupport::TempDir dir;
    std::string error;
    // The && chain stops at the first failing step, so error holds that step's message.
    ASSERT_TRUE(demodata::writeSpriteSet(dir.path(), &error) && raceharness::copyRaceScripts(dir.path(), &error) &&
                demodata::writeCarTuneScripts(dir.path(), &error))
        << error;
    sm_dir = new std::string(dir.path());
}

void ResultTest::SetUp()
{
    ASSERT_NE(sm_dir, nullptr);
    m_in.reset(new testsupport::WorkingFolder(*sm_dir));
    testsupport::openPlay(nsKelmorGameDef::GAME_MODE_SINGLE, nsKelmorGameDef::STAGE_ID_GRAND_CANYON);
    // Every test starts in CN; a test may call language() again to switch.
    language(nsKelmorGameDef::LANGUAGE_MODE_CN);
}

void ResultTest::TearDown()
{
    clRaceService::destroy();
    // The route's node list outlives the race (start-up makes it); read from
    // this folder it has no planes, and the next test's races would keep it.
    clDriveLoadNodeList::destroy();
    clGameIo::destroy();
    clBookkeeping::destroy();
    clImageResourceManager::destroy();
    // Unlatches after destroying the image manager, in the same order language() uses, so no
    // language stays latched into the next test.
    SpriteLanguageUnlatch();
    clBackup::destroy();
    m_in.reset();
}

void ResultTest::language(int hlanguage)
{
    // Drops the manager and unlatches first, so create() below runs after the new language is
    // installed.
    clImageResourceManager::destroy();
    SpriteLanguageUnlatch();
    LanguageBackup::install(hlanguage);
    ASSERT_NE(clImageResourceManager::create(ImageListGet(), ImageListMemberGet()), nullptr);
}

void ResultTest::race(nsKelmorGameDef::emGameMode hmode, int hmembers, nsKelmorGameDef::emSubMode2P hsub)
{
    // The sub mode is set on the fresh game before the race service is created, so create(true)
    // sees it.
    raceharness::freshGame(hmode, nsKelmorGameDef::STAGE_ID_GRAND_CANYON, hmembers).setTwoPlayerSubMode(hsub);
    ASSERT_TRUE(clRaceService::create(true));
}

clGameRule& ResultTest::rule()
{
    return clRaceService::getInstance().getGameRule();
}

clGameRule::clCarWork::stSoloWork& ResultTest::solo(int hmember, int hplayer)
{
    // Indexed by player first, then member, with no bounds check.
    return rule().mimp_car_list[hplayer].m_solo_work[hmember];
}

clRaceSound& ResultTest::sound()
{
    return clRaceService::getInstance().getRaceSound();
}

int ResultTest::region(int hglobal)
{
    return GlobalImageIdToRegionImageId(hglobal);
}

int ResultTest::shown(const clConsoleAnimObj& hobj, int hslot)
{
    return hobj.anime().getImageReplace(hslot);
}

long ResultTest::references()
{
    const clImageResourceManager& m = clImageResourceManager::getInstance();
    long n = 0;
    // Rows 0 and 1 are left out of the sum.
    for (int i = 2; i < m.getFileListSize(); ++i) {
        n += m.getFileCtrl(i).m_reference_count;
    }
    return n;
}

cRaceLandData landings(const std::vector<int>& hlevels, const std::vector<bool>& hleft)
{
    cRaceLandData d;
    for (size_t i = 0; i < hlevels.size(); ++i) {
        // Missing hleft entries count as false: levels {1,4} with left {true} give addGood(true),
        // then addAmazing(false).
        const bool left = i < hleft.size() && hleft[i];
        switch (hlevels[i]) {
        case 1:
            d.addGood(left);
            break;
        case 2:
            d.addExcellent(left);
            break;
        case 3:
            d.addFantastic(left);
            break;
        // Any level other than 1 to 3, such as 0, 5 or a negative, is recorded as amazing.
        default:
            d.addAmazing(left);
            break;
        }
    }
    return d;
}

}  // namespace resulttest
