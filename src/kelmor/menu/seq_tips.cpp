/*
 * Runs the loading screen shown before a race or a replay demo: it draws tips pages and a loading
 * bar while the stage models, the region's sprite files, the car displays, the fragile objects and
 * the ground bumps are made ready. clTips runs clPimpl::run on its fiber, and that method only
 * sets phase flags and yields. The loading itself happens in clPimpl::draw, which the graphics
 * layer calls back once per draw pass and which realises files within a time budget. When loading
 * ends, run waits for the tips to finish or for a start press, then for the network sync if one is
 * needed, and then requests the exit sequence. SeqAllTips and SeqReplayDemoRaceLoad set the
 * file-scope load mode, flow and sync-timer values before runScreen, because clPimpl copies them
 * when it is constructed.
 */
#include "kelmor/menu/seq_tips.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "carcore/grdcoll.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/car/car_disp_container.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/effect_manager.h"
#include "kelmor/effect/fgl_eff_model.h"
#include "kelmor/fragile/fragile_manager.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/device/head_led.h"
#include "kelmor/menu/loading_bar.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/stage_param.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/debug_font.h"
#include "kernel/fbo.h"
#include "kernel/file_load_manager.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/jvs.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/sq_object.h"
#include "kernel/stream_manager.h"
#include "kernel/tallowmir/smptex.h"
#include "kernel/timer.h"
#include "netbox/network.h"
#include "service/menu_input.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_id.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;
using namespace nsMenuSeq;

namespace {

// Counts of yielded frames before loading starts and after it ends.
const int FIRST_WAIT = 2;
const int LAST_WAIT = 2;
// Passed to syncRace as its wait, and also the number of frames syncEnd_ will wait when the sync
// timer is in use.
const int SYNC_WAIT = 300;
// How long one draw pass may realise files of a list.
const int64_t SPRITE_LOAD_US = 31833;
// Time budget, in microseconds, for one draw pass of the model list.
const int64_t MODEL_LOAD_US = 30833;
const tdSwitch START_SWITCH = 0x400;
const tdSwitch START_SWITCH_ALT = 0x40;

// Written by the two Seq functions and read by the clPimpl constructor and run, so each value must
// be set before runScreen.
emLoadMode l_load_mode = LOAD_MODE_TIPS;
emGNFlowStatus l_flow = GNF_NO;
bool l_sync_wait_timer_use = false;

// A list of files to realise.
struct stFileData {
    // Points to m_num names that this struct does not own; the lists are static arrays or cached
    // vectors that outlive every loader.
    const char* const* m_files;
    int m_num;
};

struct stFileHeader {
    stFileData m_sprite_files;
    stFileData m_files;
};

// The stage lists: the stage's four models, then its textures (only
// counted: the models name them).
#define STAGE_TEXTURES(dir)                                                                                     \
    dir "dirt.dds", dir "grass.dds", dir "snow.dds", dir "ice.dds", dir "metal.dds", dir "water.dds",          \
        dir "sky.dds", dir "cloud.dds", dir "ground.dds", dir "landmark_a.dds", dir "landmark_b.dds"
// Each stage list has fifteen names: four .lno models and eleven textures. trans loads only the
// models, because the textures are not under data-kelmor/data/; the textures still count toward
// the list's size.
const char* const l_stage1_si_files[] = {
    "data-kelmor/stage_1/grd_bkg.lno", "data-kelmor/stage_1/grd_drop_shadow.lno", "data-kelmor/stage_1/grd_road.lno",
    "data-kelmor/stage_1/grd_sky.lno", STAGE_TEXTURES("data-kelmor/stage_1/")};
const char* const l_stage2_si_files[] = {
    "data-kelmor/stage_2/jun_bkg.lno", "data-kelmor/stage_2/jun_drop_shadow.lno", "data-kelmor/stage_2/jun_road.lno",
    "data-kelmor/stage_2/jun_sky.lno", STAGE_TEXTURES("data-kelmor/stage_2/")};
const char* const l_stage3_si_files[] = {
    "data-kelmor/stage_3/ice_bkg.lno", "data-kelmor/stage_3/ice_drop_shadow.lno", "data-kelmor/stage_3/ice_road.lno",
    "data-kelmor/stage_3/ice_sky.lno", STAGE_TEXTURES("data-kelmor/stage_3/")};
const char* const l_stage4_si_files[] = {
    "data-kelmor/stage_4/fac_bkg.lno", "data-kelmor/stage_4/fac_drop_shadow.lno", "data-kelmor/stage_4/fac_road.lno",
    "data-kelmor/stage_4/fac_sky.lno", STAGE_TEXTURES("data-kelmor/stage_4/")};
#undef STAGE_TEXTURES

// N comes from the array's type, so every stage list yields m_num = 15.
template <size_t N>
stFileData fileData(const char* const (&hlist)[N])
{
    return {hlist, int(N)};
}

// Indexed by stage id in fileHeader, which uses it only after checking the id against
// STAGE_ID_TOP..STAGE_ID_END.
const stFileData l_stage_si_files[STAGE_ID_TERMINAL] = {fileData(l_stage1_si_files), fileData(l_stage2_si_files),
                                                        fileData(l_stage3_si_files), fileData(l_stage4_si_files)};

// The region's sprite list: every texture file of the language's sprite
// folder in catalogue order, then every animation file. Made from the
// catalogue's tables once, so it always names what the tree holds.
stFileData regionSpriteFiles(int hlanguage)
{
    // One cached list per region index, so hlanguage must be 0, 1 or 2. Each list is built on the
    // first call and never changed after that, so the pointer returned by data() stays valid.
    static std::vector<const char*> s_lists[3];
    std::vector<const char*>& list = s_lists[hlanguage];
    if (list.empty()) {
        const nsSpriteData::stLanguageTables& t = nsSpriteData::tables(hlanguage);
        // Holds copies of the names already taken, so a file that several rows share is listed
        // only once. The list itself stores the tables' own pointers.
        std::set<std::string> seen;
        // Rows 0 and 1 are skipped, which matches the id >= 2 rule that trans and clDrawTips use
        // for real images.
        for (int r = 2; r < t.m_image_member; ++r) {
            const clImageResourceManager::stFileData& row = t.m_image_list[r];
            // An atlas cell's picture lives in its sheet's file.
            if (row.m_atlas_id == 0 && row.m_file_name[0] != '\0' && seen.insert(row.m_file_name).second) {
                list.push_back(row.m_file_name);
            }
        }
        for (int a = 0; a < t.m_anime_member; ++a) {
            if (t.m_anime[a][0] != '\0' && seen.insert(t.m_anime[a]).second) {
                list.push_back(t.m_anime[a]);
            }
        }
    }
    return {list.data(), int(list.size())};
}

// l_file_si_headers: by stage x 3 + region (1 US, 2 CN, 0 otherwise). A
// stage outside the four loads no stage list.
stFileHeader fileHeader(emStageId hstage, int hregion)
{
    // The sprite list always comes from the region. The stage list stays {nullptr, 0} when the
    // stage is out of range, and its loader is then finished from the start, because 0 == 0.
    stFileHeader h{regionSpriteFiles(hregion), {nullptr, 0}};
    if (hstage >= STAGE_ID_TOP && hstage <= STAGE_ID_END) {
        h.m_files = l_stage_si_files[hstage];
    } else {
        std::fprintf(stderr, "tips: no stage %d; no stage list is loaded\n", int(hstage));
    }
    return h;
}

// Texture name pairs that swap flag textures for their CN_ versions. The list ends with a
// {nullptr, nullptr} entry and is installed only while the model list loads for the CN language.
const SMPTEX_REPLACE sStageReplaceTexture[] = {
    {"flag.dds", "CN_flag.dds"},
    {"flag_no.dds", "CN_flag_no.dds"},
    {"flag_inc.dds", "CN_flag_inc.dds"},
    {"fac_flag.dds", "CN_fac_flag.dds"},
    {nullptr, nullptr},
};

// Global image ids that the constructor maps to region ids and loads, and that the destructor
// frees. The same ids are the sources that changeTips replaces.
const int l_tips_use_images[5] = {573, 9, 44, 2056, 1205};

int languageMode()
{
    // Falls back to the JP language when no backup object is live.
    return clBackup::isLive() ? clBackup::getInstance().getGameIo().m_language_mode : LANGUAGE_MODE_JP;
}

// Gives the region index that regionSpriteFiles and fileHeader use: 1 for US, 2 for CN and 0 for
// every other language.
int regionOf(int hlanguage) { return hlanguage == LANGUAGE_MODE_US ? 1 : hlanguage == LANGUAGE_MODE_CN ? 2 : 0; }

bool speedInMiles()
{
    // Without a live backup object, speed is taken as kilometres.
    return clBackup::isLive() && clBackup::getInstance().getGameIo().m_speed_meter_mark == 1;
}

// Uses the system clock when graphics is not live, so the timers still run.
clClock& frameClock() { return clGraphics::isLive() ? clGraphics::getInstance().getClock() : clClock::system(); }

// Returns nullptr when no game IO object is live; every caller checks the result before using it.
clGameIo* gameIo() { return clGameIo::isLive() ? &clGameIo::getInstance() : nullptr; }

void setStartLamp(bool hon)
{
    if (clJVS::isLive()) {
        // Does nothing unless the JVS object is live.
        hon ? clJVS::setGOut(GOUT0_BIT_START_LAMP) : clJVS::clearGOut(GOUT0_BIT_START_LAMP);
    }
}

}  // namespace

// Works through one file list, a file at a time.
class clFileLoader {
public:
    explicit clFileLoader(const stFileData& hdata) : m_data(hdata), _nRealizeListSize(hdata.m_num) {}
    // Stops and releases everything in the shared file load manager, not only this list's files.
    // Both loaders do this when they are destroyed.
    virtual ~clFileLoader()
    {
        if (clFileLoadManager::isLive()) {
            clFileLoadManager::getInstance().stop();
            clFileLoadManager::getInstance().releaseAll();
        }
    }
    int getEntryMember() const { return _nRealizeListSize; }
    int getRealizeCount() const { return _nRealizeCount; }
    bool isTransOver() const { return _nRealizeCount == _nRealizeListSize; }

    // Realises the next file; one that fails to load is counted all the same.
    void trans()
    {
        // Precondition: the list must not be finished, because the name is read at index
        // _nRealizeCount.
        const char* name = m_data.m_files[_nRealizeCount];
        if (std::strstr(name, ".lno") != nullptr) {
            if (clDrawObjectCache::isLive()) {
                clDrawObjectCache::load(name, clDrawObjectCache::LOAD_KEY_RACE, clDrawObjectCache::kLOAD_DEFAULT);
            }
        } else if (std::strstr(name, ".dds") != nullptr && std::strstr(name, "data-kelmor/data/") != nullptr &&
                   clImageResourceManager::isLive()) {
            clImageResourceManager& images = clImageResourceManager::getInstance();
            const int id = images.getFilenameToReagionImageId(name);
            // Ids below 2 are never loaded; the lookup yields such an id for a name it does not
            // know.
            if (id >= 2) {
                images.load(id);
            }
        }
        ++_nRealizeCount;
    }

    // Realises files until the list is through or hlimit_us has passed; at
    // least one file.
    void realise(int64_t hlimit_us)
    {
        clClock& clock = frameClock();
        const int64_t start = clock.monotonicUs();
        // The check comes before trans, so a finished or empty list realises nothing. Otherwise at
        // least one file is done even when that file alone goes over the budget.
        while (!isTransOver()) {
            trans();
            if (clock.monotonicUs() - start > hlimit_us) {
                break;
            }
        }
    }

private:
    stFileData m_data;
    int _nRealizeCount = 0;
    int _nRealizeListSize;
};

class clDrawInterface {
public:
    // Each default hook does nothing, and the default isBound is true, so a plain interface ends
    // its waits at once.
    virtual void setLoadOffset(float) {}
    virtual ~clDrawInterface() {}
    virtual bool isBound() const { return true; }
    virtual void startPressStart() {}
    virtual void hidePressStart() {}
    virtual void run() = 0;
    virtual void draw() = 0;
    void callRun() { run(); }
    void callDraw() { draw(); }
};

// The tips pages, the loading bar and the press-start prompt.
class clDrawTips : public clDrawInterface {
public:
    explicit clDrawTips(bool hadv);
    ~clDrawTips() override;

    // Clamps the value to 0..1, so for example 1.3 draws as 1.0.
    void setLoadOffset(float hv) override { m_loading_bar.setOffset(hv < 0.0f ? 0.0f : hv > 1.0f ? 1.0f : hv); }
    bool isBound() const override { return m_bEndTips; }
    void startPressStart() override
    {
        // The loading bar is hidden once the prompt starts, except in advertise mode, where draw
        // shows the bar regardless.
        m_bStart_press_start = true;
        m_bShow_LoadingBar = false;
    }
    void hidePressStart() override { m_bStart_press_start = false; }
    void run() override { m_loading_bar.update(); }
    void draw() override;

    // Shared by every instance. Each advertise-mode instance takes the current set and then moves
    // the index on, cycling 0, 1, 2, 3, 4, 0.
    static inline int m_adv_tips_index = 0;

private:
    void changeTips(int hset);
    void changeNextTips();
    void freeLayers();
    std::unique_ptr<clSpriteAnime> layer(int hanime);

    // Declared before m_loading_bar, which receives its address, and destroyed after every anime
    // layer that draws with it.
    clSpriteManager m_sprite_manager{128};
    clLoadingBar m_loading_bar{&m_sprite_manager};
    bool m_bEndTips = false;
    bool m_bStart_press_start = false;
    bool m_bAdv;
    bool m_bShow_LoadingBar = true;
    int m_TipsTexIndex = -1;
    int m_TipsDispNum = 0;
    int m_TipsIndex = 0;
    int m_nTipsAnimMax = 0;
    int m_nTipsCount = 0;
    clTimer m_timer;
    std::unique_ptr<clSpriteAnime> m_anime_back, m_anime, m_anime_front;
    std::unique_ptr<clSpriteAnime> m_anime_press_start;
    int m_use_images[5] = {};
};

namespace {

struct stTipsSet {
    // The back, middle and front anime ids of one tips set, and how many pages its middle layer
    // has.
    int back, middle, front, pages;
};

const stTipsSet l_tips_sets[5] = {
    {181, 39, 154, 3}, {238, 180, 255, 2}, {48, 82, 140, 2}, {29, 84, 257, 2}, {102, 160, 99, 2},
};

}  // namespace

clDrawTips::clDrawTips(bool hadv) : m_bAdv(hadv)
{
    for (int i = 0; i < 5; ++i) {
        m_use_images[i] = GlobalImageIdToRegionImageId(l_tips_use_images[i]);
        if (clImageResourceManager::isLive() && m_use_images[i] >= 2) {
            clImageResourceManager::getInstance().load(m_use_images[i]);
        }
    }
    // Outside advertise mode, the first play shows set 0. After a continue the constructor picks
    // set 1 for versus and set 2 for anything else.
    int set = 0;
    if (m_bAdv) {
        set = m_adv_tips_index;
        m_adv_tips_index = m_adv_tips_index >= 4 ? 0 : m_adv_tips_index + 1;
    } else if (const clGameIo* io = gameIo()) {
        if (io->getContinueCount() != 0) {
            set = io->getGameMode() == GAME_MODE_VERSUS ? 1 : 2;
        }
    }
    changeTips(set);
    m_anime_press_start = layer(nsSpriteId::ANIME_ID_ATR_TITLE_PRESS_START);
    m_anime_press_start->setAnimeParam(ANM_FLOOP, 200, 60, 10000);
    m_anime_press_start->setScale(1.6f, 1.6f);
    m_anime_press_start->setPosition(-384.0f, m_bAdv ? -689.6f : -467.6f);
    // Overrides the -1 that changeTips leaves, so the first set begins on page 0, at the anime's
    // first frame of 1.
    m_TipsTexIndex = 0;
    m_timer.startReal(frameClock());
}

clDrawTips::~clDrawTips()
{
    freeLayers();
    // The prompt layer is freed separately because freeLayers handles only the three tips layers.
    m_anime_press_start->freeSprite();
    m_anime_press_start.reset();
    if (clImageResourceManager::isLive()) {
        for (int id : m_use_images) {
            if (id >= 2) {
                clImageResourceManager::getInstance().free(id, true);
            }
        }
    }
}

std::unique_ptr<clSpriteAnime> clDrawTips::layer(int hanime)
{
    auto a = std::make_unique<clSpriteAnime>(&m_sprite_manager);
    a->setAnime(hanime, ANM_FBEGIN, 1, 1, 10000);
    return a;
}

void clDrawTips::freeLayers()
{
    for (auto* a : {&m_anime_back, &m_anime, &m_anime_front}) {
        if (*a) {
            (*a)->freeSprite();
            a->reset();
        }
    }
}

void clDrawTips::changeTips(int hset)
{
    m_TipsIndex = hset;
    // An out-of-range set draws set 0, while m_TipsIndex still records the value that was asked
    // for.
    const stTipsSet& t = l_tips_sets[hset >= 0 && hset <= 4 ? hset : 0];
    m_anime_back = layer(t.back);
    m_anime = layer(t.middle);
    m_anime_front = layer(t.front);
    const int language = languageMode();
    const bool miles = speedInMiles();
    // Images are replaced only when the speed unit differs from the language's usual one: miles
    // under JP or CN, or kilometres under US. For example, under JP with miles, image 573 becomes
    // 923.
    const bool jp_miles = (language == LANGUAGE_MODE_JP || language == LANGUAGE_MODE_CN) && miles;
    const bool us_km = language == LANGUAGE_MODE_US && !miles;
    if (t.middle == 39 && (jp_miles || us_km)) {
        m_anime->setImageReplace(573, jp_miles ? 923 : 1594);
        m_anime->setImageReplace(9, jp_miles ? 862 : 803);
        m_anime->setImageReplace(44, jp_miles ? 2591 : 1911);
    } else if (t.middle == 82 && (jp_miles || us_km)) {
        m_anime->setImageReplace(2056, jp_miles ? 2417 : 572);
        m_anime->setImageReplace(1205, jp_miles ? 514 : 1632);
    }
    // changeTips never frees old layers, so a caller that already has layers must call freeLayers
    // first, as changeNextTips does.
    m_anime_back->loadSprite();
    m_anime->loadSprite();
    m_anime_front->loadSprite();
    m_nTipsAnimMax = t.pages;
    m_bEndTips = false;
    // Leaves the page at -1, so the next advance in draw moves it to page 0.
    m_TipsTexIndex = -1;
}

void clDrawTips::changeNextTips()
{
    int set = 1;
    const clGameIo* io = gameIo();
    // After a continue, this picks set 2 for versus and set 1 otherwise, the reverse of the
    // constructor's choice. Without a continue, the two-player sub-mode picks set 3 or 4, and set
    // 1 is the fallback, which also covers a missing IO object.
    if (io != nullptr && io->getContinueCount() != 0) {
        set = io->getGameMode() == GAME_MODE_VERSUS ? 2 : 1;
    } else if (io != nullptr) {
        switch (io->getTwoPlayerSubMode()) {
        case SUBMODE_2P_UNISON_MODE: set = 3; break;
        case SUBMODE_2P_DRIVER_CHANGE: set = 4; break;
        default: set = 1; break;
        }
    }
    freeLayers();
    changeTips(set);
}

void clDrawTips::draw()
{
    const long diff = m_timer.getRealDiff_nMicro();
    DebugString(3, 32, "DIFF TIME : %.3f", double(diff) / 1000000.0);
    DebugString(3, 33, "DIFF FRAME: %3d", m_nTipsCount);
    // A page advances after more than three seconds or more than 90 draw passes. Page k shows
    // frame 2k + 1, so pages 0, 1 and 2 show frames 1, 3 and 5.
    if (!m_bEndTips && (diff > 2999999 || m_nTipsCount > 90)) {
        if (m_TipsTexIndex < m_nTipsAnimMax - 1) {
            ++m_TipsTexIndex;
            m_anime->setAnimeParam(ANM_FBEGIN, 2 * m_TipsTexIndex + 1, 1, 10000);
            m_timer.startReal(frameClock());
        } else if (m_bAdv || m_TipsDispNum == 1) {
            m_bEndTips = true;
        } else {
            m_TipsDispNum = 1;
            changeNextTips();
        }
        m_nTipsCount = 0;
    }
    ++m_nTipsCount;
    m_anime_back->update();
    m_anime->update();
    m_anime_front->update();
    m_anime_press_start->update();

    // The console layer is cleared to transparent black, and then the default buffer to opaque
    // black with its depth.
    if (clFrameBufferObjectManager::isLive()) {
        clFrameBufferObjectManager& fbo = clFrameBufferObjectManager::getInstance();
        fbo.bind(DRAW_BUFFER_ID_CONSOLE_LAYER);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fbo.unbind();
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_sprite_manager.begin();
    m_anime_back->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_anime->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    m_anime_front->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    if (m_bAdv || m_bShow_LoadingBar) {
        m_loading_bar.draw();
    }
    // The start prompt is never drawn in advertise mode.
    if (m_bStart_press_start && !m_bAdv) {
        m_anime_press_start->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    }
    m_sprite_manager.end();
    m_sprite_manager.draw();
}

class clTips::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;

private:
    // Updates the loading bar and then yields the fiber until the next frame; each wait loop in
    // run moves on one frame at a time through this method.
    void frame_(clFiber& hfiber)
    {
        m_draw->callRun();
        hfiber.yield();
    }
    void waitPressStart_(clFiber& hfiber);
    void syncEnd_(clFiber& hfiber);

    // Phase flags set by run on the fiber and read by draw on the next draw pass; they tell draw
    // which loading step to do.
    bool m_load_sprite = false;
    bool m_load_model = false;
    std::unique_ptr<clFileLoader> m_file_loader;
    std::unique_ptr<clFileLoader> m_sprite_file_loader;
    std::unique_ptr<clDrawInterface> m_draw;
    emGNFlowStatus m_flow;
    bool m_sync = false;
    // Copied from the file-scope value at construction. When it is true, syncEnd_ gives up after
    // SYNC_WAIT frames.
    bool m_sync_wait_timer_use;
    int m_sync_wait = SYNC_WAIT;
    std::vector<clCarObjectParam> m_car_object_param;
    int m_car_object_count = 0;
    bool m_load_car_object = false;
    bool m_load_fragile_nut = false;
    bool m_load_groundbump_nut = false;
    bool m_load_end = false;
    emStageId m_stage = STAGE_ID_NO;
};

clTips::clPimpl::clPimpl() : m_flow(l_flow), m_sync_wait_timer_use(l_sync_wait_timer_use)
{
    if (clGraphics::isLive()) {
        // Registers this object so graphics calls draw once per pass; the destructor removes the
        // registration.
        clGraphics::getInstance().setCallback(this);
    }
    clEffectManager::create(false);
    clFglEffModelList::create();
    // The model cache, the shared car displays and the shadow maps, made here
    // while start-up does not make them.
    nsRaceScene::startUpCarModels();

    const clGameIo* io = gameIo();
    m_stage = io != nullptr ? io->getStageId() : STAGE_ID_NO;
    // The stage list depends on the stage and the sprite list on the language's region. Both
    // loaders are made before run starts.
    const stFileHeader header = fileHeader(m_stage, regionOf(languageMode()));
    m_file_loader = std::make_unique<clFileLoader>(header.m_files);
    m_sprite_file_loader = std::make_unique<clFileLoader>(header.m_sprite_files);

    if (l_load_mode == LOAD_MODE_PLAY_DEMO) {
        // A demo has no cars to build; it syncs whenever the flow is not GNF_NO.
        m_sync = m_flow != GNF_NO;
        m_draw = std::make_unique<clDrawTips>(true);
        return;
    }
    m_draw = std::make_unique<clDrawTips>(false);
    if (io == nullptr) {
        return;
    }
    if (io->getGameMode() == GAME_MODE_VERSUS) {
        // In versus, one car display is made for each network match member, and the end of the
        // screen always waits for sync.
        for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
            const emPlayerId id = static_cast<emPlayerId>(i);
            if (clNetwork::isLive() && clNetwork::getInstance().isMatchMember(i)) {
                m_car_object_param.push_back(
                    nsRaceScene::gridCarParam(id, id, io->getCarId(id), io->getCabinetColor(id)));
            }
        }
        m_sync = true;
    } else {
        // The race's own car takes the display keyed as the race keys it.
        const emPlayerId own = io->getActiveMachineId();
        m_car_object_param.push_back(nsRaceScene::gridCarParam(own, own, io->getCarId(own), CABINET_COLOR_TERMINAL));
    }
}

clTips::clPimpl::~clPimpl()
{
    // The callback is cleared only while it still points here, so a newer object's registration is
    // left in place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    m_car_object_param.clear();
    m_draw.reset();
    // Destroying each loader stops and releases the file load manager.
    m_sprite_file_loader.reset();
    m_file_loader.reset();
}

void clTips::clPimpl::run(clFiber& hfiber)
{
    for (int i = 0; i < FIRST_WAIT; ++i) {
        frame_(hfiber);
    }
    const bool cn = languageMode() == LANGUAGE_MODE_CN;
    // Keeps the replace list that was in place before, so it can be put back once the models are
    // loaded.
    const SMPTEX_REPLACE* kept = cn ? smpTexSetReplaceList(sStageReplaceTexture) : nullptr;
    m_load_model = true;
    // The bar stays at half for the whole model phase, while draw realises the files on each pass.
    while (!m_file_loader->isTransOver()) {
        m_draw->setLoadOffset(0.5f);
        frame_(hfiber);
    }
    m_draw->setLoadOffset(0.5f);
    m_load_model = false;
    if (cn) {
        smpTexSetReplaceList(kept);
    }
    frame_(hfiber);

    m_load_sprite = true;
    // The second half of the bar follows the sprite count; for example, 30 of 60 files shows 0.75.
    // The loop never runs on an empty list, so the division never sees zero.
    while (!m_sprite_file_loader->isTransOver()) {
        m_draw->setLoadOffset(0.5f + 0.5f * float(m_sprite_file_loader->getRealizeCount()) /
                                         float(m_sprite_file_loader->getEntryMember()));
        frame_(hfiber);
    }
    m_draw->setLoadOffset(1.0f);
    m_load_sprite = false;
    frame_(hfiber);

    if (!m_car_object_param.empty()) {
        m_load_car_object = true;
        // draw makes one car display per pass, so this waits one frame for each car.
        while (m_car_object_count < int(m_car_object_param.size())) {
            frame_(hfiber);
        }
        m_load_car_object = false;
    }
    // The fragile and ground-bump steps each get exactly one draw pass.
    m_load_fragile_nut = true;
    frame_(hfiber);
    m_load_fragile_nut = false;
    m_load_groundbump_nut = true;
    frame_(hfiber);
    m_load_groundbump_nut = false;

    // From now on draw stops calling noSleep.
    m_load_end = true;
    for (int i = 0; i < LAST_WAIT; ++i) {
        frame_(hfiber);
    }

    const clGameIo* io = gameIo();
    const bool motion = clBackup::isLive() && clBackup::getInstance().getHardSetting().m_motion_level != 0;
    const bool versus = io != nullptr && io->getGameMode() == GAME_MODE_VERSUS;
    // A demo, a cabinet with motion set, or a versus game waits only for the tips to end. Any
    // other game also accepts a start press.
    if (l_load_mode == LOAD_MODE_PLAY_DEMO || motion || versus) {
        while (!m_draw->isBound()) {
            DebugString(30, 30, "seq_tips:Wait Tips.");
            frame_(hfiber);
        }
    } else {
        waitPressStart_(hfiber);
    }
    if (m_sync) {
        syncEnd_(hfiber);
    }
    requestSeq(SEQ_ID_EXIT);
}

void clTips::clPimpl::waitPressStart_(clFiber& hfiber)
{
    // The first 21 passes, while before runs from -20 to 0, show no prompt and ignore presses.
    // After that the lamp changes every 16 passes, following bit 4 of the count.
    int count = -20;
    for (;;) {
        if (m_draw->isBound()) {
            break;
        }
        DebugString(30, 30, "seq_tips:Wait Tips.");
        bool press = false;
        // Without the device list nothing is pressed (said once).
        if (clInputInterface* dev = inputDevice(0)) {
            // Switch 0x40 counts as start only on device id 1.
            press = dev->chkOnSW(START_SWITCH) || (dev->getDeviceID() == 1 && dev->chkOnSW(START_SWITCH_ALT));
        }
        const int before = count++;
        if (before > 0) {
            setStartLamp((count & 16) == 0);
            m_draw->startPressStart();
            if (press) {
                break;
            }
        }
        frame_(hfiber);
    }
    m_draw->hidePressStart();
    // The lamp is left off whether the wait ended by a press or by the end of the tips.
    setStartLamp(false);
}

void clTips::clPimpl::syncEnd_(clFiber& hfiber)
{
    for (;;) {
        // Alone (no link object) there is no one to wait for.
        if (!clNetwork::isLive() || clNetwork::getInstance().syncRace(m_flow, SYNC_WAIT)) {
            return;
        }
        // With the timer in use, the 301st failed check gives up, after 300 waited frames.
        if (m_sync_wait_timer_use && --m_sync_wait < 0) {
            return;
        }
        DebugString(30, 30, "seq_tips:Wait Sync.");
        frame_(hfiber);
    }
}

void clTips::clPimpl::draw()
{
    if (m_load_sprite) {
        // run sets only one of the two file flags at a time, so at most one list is realised per
        // pass.
        m_sprite_file_loader->realise(SPRITE_LOAD_US);
    }
    if (m_load_model) {
        m_file_loader->realise(MODEL_LOAD_US);
    }
    if (m_load_car_object && m_car_object_count < int(m_car_object_param.size())) {
        if (clCarDispContainer::isLive()) {
            // The counter advances even when the car display container is not live, so run's wait
            // for the cars still ends.
            clCarDispContainer::create(m_car_object_param[size_t(m_car_object_count)]);
        }
        ++m_car_object_count;
    }
    const bool stage = m_stage >= STAGE_ID_TOP && m_stage <= STAGE_ID_END;
    // An in-range stage implies the IO object existed at construction, and io is dereferenced here
    // on that basis. The fragile manager is created only once.
    if (m_load_fragile_nut && stage && !clFragileManager::isLive()) {
        const clGameIo* io = gameIo();
        // The objects drop onto the ground of their stage.
        clGroundColl::setGround(clGameIo::getStageParam(m_stage)->m_grd_header, nullptr);
        clFragileManager::create(io->getGameMode(), m_stage, io->getActiveMachineId(), false);
    }
    if (m_load_groundbump_nut && stage) {
        nsGameRace::GroundBumpInitialize(static_cast<nsGameRace::EnGROUND_ATTRIBUTE_STAGE_ID>(m_stage));
    }
    m_draw->callDraw();
    // Keeps the frame loop from sleeping until loading ends, so that loading passes come as often
    // as possible.
    if (!m_load_end && clGraphics::isLive()) {
        clGraphics::getInstance().noSleep();
    }
}

clTips::clTips() : m_pimpl(std::make_unique<clPimpl>()) {}

clTips::~clTips() = default;

// The fiber's entry point: it runs the whole screen and then kills the fiber.
void* clTips::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqAllTips()
{
    if (clMenuInput* in = menuInput(0)) {
        in->setEnable(true);
    }
    setStartLamp(false);
    clHeadLed::init(LED_TIPS, 0);
    // These values must be written before runScreen, because the clPimpl constructor reads them.
    l_load_mode = LOAD_MODE_TIPS;
    l_flow = GNF_LOADING_END;
    l_sync_wait_timer_use = false;
    return runScreen<clTips>("tips");
}

emSeqId SeqReplayDemoRaceLoad()
{
    float bgm_volume = 0.0f;
    {
        clSQObject conf("data-kelmor/attract/config.nut", 1024);
        if (!conf.isError()) {
            // BGM_VOLUME stays 0 when the config script fails to load.
            bgm_volume = conf.get<float>("BGM_VOLUME");
        }
    }
    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    const float master = volume[VOLUME_CONF_STREAM];
    clStreamManager* st = clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
    int handle = -1;
    if (st != nullptr) {
        st->setMasterVolume(master);
        st->createStreamObj(1);
        handle = st->load("data-global/sound/bgm/kl_hana_05.adx", false);
        if (handle >= 0) {
            float volume = 0.0f;
            // The stream plays in any case, but at a volume of zero unless the advertise sound
            // setting is on.
            if (clBackup::isLive() && clBackup::getInstance().getGameIo().m_adv_sound) {
                volume = bgm_volume * clSoundVolume().getBGMVolume(21);
            }
            st->setVolume(handle, volume);
            st->play(handle);
        }
    }
    l_load_mode = LOAD_MODE_PLAY_DEMO;
    l_flow = GNF_PLAYDEMO;
    // Bounds the demo's sync wait, so that a demo without a partner does not wait forever.
    l_sync_wait_timer_use = true;
    const emSeqId id = runScreen<clTips>("tips");
    if (st != nullptr) {
        if (handle >= 0) {
            if (st->isPlay(handle)) {
                st->stop(handle);
            }
            st->destroy(handle);
        }
        st->destroyStreamObj();
        // Puts the stream master volume back to 1.0 once the demo's BGM has been torn down.
        st->setMasterVolume(1.0f);
    }
    return id;
}
