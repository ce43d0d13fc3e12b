/*
 * Rolls the staff names up the screen over the race replay for a fixed count of frames, then asks
 * for SEQ_ID_EXIT. The pimpl takes over the graphics draw callback and keeps the one it replaced,
 * so the replay is still drawn beneath the names each frame. Its run, on the fiber's side, counts
 * m_wait down, drives the fades and polls START, while draw moves the names by m_move_y on each
 * call. SeqEnding starts the replay demo before the screen, then restores the 2P setup and frees
 * the race resources after it.
 */
#include "kelmor/menu/ending.h"

#include <GL/gl.h>

#include <array>

#include "kelmor/car/draw_object_cache.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/playdemo/race_play_demo.h"
#include "kelmor/race/game_io.h"
#include "kernel/app_system.h"
#include "kernel/debug_font.h"
#include "kernel/draw_line.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;
using namespace nsMenuSeq;

namespace {

// One name of the roll: which image it shows and how far below the previous name it sits.
struct sEndingName {
    int id;        // global image id
    float offset;  // extra gap before this name, in pixels
};

// Listed in roll order; each name sits 40 pixels below the one before plus its own offset, summed
// by the constructor.
const sEndingName ending_name_tbl[clEnding::NAME_NUM] = {
    {642, 0},   {263, 0},   {352, 100}, {2410, 0},  {206, 50},  {1553, 0},  {1278, 0},  {209, 50},  {421, 0},
    {962, 0},   {353, 50},  {1214, 0},  {2220, 0},  {1374, 50}, {2723, 0},  {351, 50},  {697, 0},   {179, 0},
    {354, 50},  {706, 0},   {2580, 0},  {277, 0},   {360, 50},  {1816, 0},  {248, 0},   {742, 50},  {432, 0},
    {212, 50},  {1915, 0},  {1624, 0},  {2447, 0},  {1031, 0},  {2521, 0},  {1682, 0},  {1130, 0},  {205, 0},
    {2209, 100}, {631, 0},  {211, 50},  {2080, 0},  {1874, 50}, {659, 50},  {835, 0},   {657, 50},  {129, 0},
    {656, 0},   {1398, 50}, {837, 0},   {216, 50},  {127, 0},   {217, 50},  {128, 0},   {654, 50},  {2369, 0},
    {414, 0},   {2161, 0},  {989, 0},   {1073, 0},  {1220, 50}, {1930, 0},  {210, 50},  {2079, 0},  {2650, 50},
    {2657, 350}, {472, 250},
};
// The last name's image outside the first region.
const int LAST_NAME_ID = 472;
const int LAST_NAME_ID_OTHER_REGION = 2363;

const char* const ENDING_BGM = "data-global/sound/bgm/course4_1.adx";
const int ANIME_ID_ENDING_FRAME = 9;
// The roll stops for the last frames; a skip is allowed once 60 have run.
const int ROLL_STOP = 137;
const int SKIP_FROM = clEnding::ENDING_FRAMES - 60;

// Null when the sound manager is not live, so the callers load, play and stop no music.
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

void setFade(float hfrom, float hto, float htime)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(hfrom, hto, htime, true);
    }
}

// Only the entry whose id equals LAST_NAME_ID is checked; any region code other than 0 swaps it.
int nameImage(int hi)
{
    const int id = ending_name_tbl[hi].id;
    if (id == LAST_NAME_ID && clAppSystem::isLive() && clAppSystem::getInstance().getRegionCode() != 0) {
        return LAST_NAME_ID_OTHER_REGION;
    }
    return id;
}

}  // namespace

class clEnding::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;

    int m_wait = ENDING_FRAMES;
    float m_width = 0.0f;
    float m_pos_y = 0.0f;
    std::array<float, NAME_NUM> m_shift_y{};
    int m_srm_id = -1;
    float m_move_y = 0.0f;
    std::vector<std::unique_ptr<clSpriteEntry>> m_name_tbl;
    std::unique_ptr<clSpriteAnime> m_frame_anime;
    clGraphics::clCallback* m_race_cb = nullptr;
    bool _bFirstDraw = true;
};

clEnding::clPimpl::clPimpl()
{
    if (clGraphics::isLive()) {
        clGraphics& g = clGraphics::getInstance();
        // Kept so draw can still call the race's callback under the names, since this object
        // becomes the installed callback.
        m_race_cb = g.getCallback();
        g.setCallback(this);
    }
    m_frame_anime = std::make_unique<clSpriteAnime>();
    m_frame_anime->setAnime(ANIME_ID_ENDING_FRAME, ANM_FLOOP, 0, 0, 10000);
    m_frame_anime->loadSprite();
    float gaps = 0.0f;
    // gaps already holds the current name's own offset, so the first two names get 0 and 40 and
    // the third, with offset 100, gets 80 + 100 = 180.
    for (int i = 0; i < NAME_NUM; ++i) {
        m_name_tbl.push_back(std::make_unique<clSpriteEntry>(GlobalImageIdToRegionImageId(nameImage(i)), false));
        gaps += ending_name_tbl[i].offset;
        m_shift_y[i] = 40.0f * static_cast<float>(i) + gaps;
    }
    m_width = gaps;
    // Spreads the distance over 1722 frames of roll: name 63 has m_shift_y 4070, so the step is
    // 4750/1722, about 2.76 pixels, and that name ends 680 pixels above its start, at y 220.
    m_move_y = (680.0f + m_shift_y[63]) / 1722.0f;

    // Starts black; run fades in on its second pass.
    setFade(0, 0, 1);
    if (clStreamManager* sm = streams()) {
        sm->createStreamObj(1);
        m_srm_id = sm->load(ENDING_BGM, false);
        // A failed load leaves a negative handle, which the destructor checks before stopping.
        if (m_srm_id >= 0) {
            sm->play(m_srm_id);
        }
    }
}

clEnding::clPimpl::~clPimpl()
{
    // Leaves the fader fully open for the next screen.
    setFade(1, 1, 0);
    if (clStreamManager* sm = streams()) {
        if (m_srm_id >= 0) {
            sm->stop(m_srm_id);
            sm->destroy(m_srm_id);
        }
        sm->destroyStreamObj();
    }
    // Clears the callback only while it is still this one, so a callback installed later keeps its
    // place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    if (m_frame_anime) {
        m_frame_anime->freeSprite();
    }
}

void clEnding::clPimpl::run(clFiber& hfiber)
{
    // Without an input device the ending cannot be skipped (said by the lookup).
    clInputInterface* dev = inputDevice(0);
    m_frame_anime->update();
    for (;;) {
        // The fade-out starts 60 frames before the end; the fade-in fires on the second pass,
        // because the first pass still sees m_wait at ENDING_FRAMES.
        if (m_wait == 60) {
            setFade(1, 0, 1);
        } else if (m_wait == ENDING_FRAMES - 1) {
            setFade(0, 1, 1);
        }
        --m_wait;
        // A device missing at the start is looked up again on each frame until one appears.
        dev = dev != nullptr ? dev : inputDevice(0);
        const bool skip = m_wait <= SKIP_FROM && dev != nullptr && dev->chkSW(SW_START);
        // Whether the time ran out or START was pressed, the screen then requests SEQ_ID_EXIT.
        if (m_wait <= 0 || skip) {
            break;
        }
        hfiber.yield();
    }
    requestSeq(SEQ_ID_EXIT);
}

void clEnding::clPimpl::draw()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clSpriteManager* batch = clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0);
    if (_bFirstDraw) {
        // Handed once, so every name's texture is loaded before it rolls in;
        // below the screen, where the roll starts: at the origin all of them
        // would flash on top of each other for a frame.
        for (int i = 0; i < NAME_NUM; ++i) {
            m_name_tbl[i]->setPosition(600.0f, 900.0f + m_shift_y[i], 0.0f);
            batch->entry(*m_name_tbl[i]);
        }
        _bFirstDraw = false;
    }
    // The replay scene is drawn first, so the blends, the frame and the names all go over it.
    if (m_race_cb != nullptr) {
        m_race_cb->draw();
    }
    drawFBOColorBlend(DRAW_BUFFER_ID_CONSOLE_LAYER_3, 1.5f, 0.0f, 0.0f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true);
    m_frame_anime->draw(nsSprite::BLEND_MODE_NONE, 1.0f);
    const clGameIo* io = clGameIo::isLive() ? &clGameIo::getInstance() : nullptr;
    // Mirror mode with its start flip chooses the other set of final arguments for the ending
    // blend.
    if (io != nullptr && io->isMirrorMode() && io->isMirrorModeStartFlip()) {
        drawFBOEnding(DRAW_BUFFER_ID_HDR, 0.45f, 0.01f, 0.2f, true, 1.0f, 1.0f, 0.0f, 0.0f);
    } else {
        drawFBOEnding(DRAW_BUFFER_ID_HDR, 0.45f, 0.01f, 0.2f, true, 0.0f, 1.0f, 1.0f, 0.0f);
    }
    // Each frame every name is entered at 900 plus its shift plus m_pos_y; m_pos_y only falls, so
    // the roll moves toward smaller y.
    for (int i = 0; i < NAME_NUM; ++i) {
        m_name_tbl[i]->setPosition(600.0f, m_pos_y + 900.0f + m_shift_y[i], 0.0f);
        batch->entry(*m_name_tbl[i]);
    }
    // Once m_wait reaches ROLL_STOP the names hold still. The step is taken per draw call, so the
    // roll speed follows how often draw runs.
    if (m_wait > ROLL_STOP) {
        m_pos_y -= m_move_y;
    }
    DebugString(3, 3, "ENDING");
}

clEnding::clEnding() : m_pimpl(std::make_unique<clPimpl>()) {}

clEnding::~clEnding() = default;

void* clEnding::run(void*)
{
    // Runs the pimpl's loop inside this fiber, then kills the fiber.
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

emSeqId SeqEnding()
{
    if (clKelmorSheetDevice::isLive()) {
        clKelmorSheetDevice::getInstance().setGameStatus(KSGS_ENDING, true);
    }
    clGameIo& io = clGameIo::getInstance();
    // Read before the replay demo starts; for a two-player sub-mode they are written back after
    // the screen.
    const emSubMode2P sub_mode = io.getTwoPlayerSubMode();
    const int members = io.getPlayMember();
    const emPlayerId own = io.getActiveMachineId();
    const emCarId car = io.getCarId(own);

    nsGameReplay::SetReplayDemo(true);
    nsGameReplay::SeqReplayDemoEnding();
    const emSeqId id = runScreen<clEnding>("ending");

    nsGameReplay::SetReplayDemo(false);
    if (sub_mode != SUBMODE_2P_NO) {
        io.setPlayMember(members);
        io.setTwoPlayerSubMode(sub_mode);
        io.setCarId(own, car);
    }
    // Frees the race's draw objects and all sprite images once the ending is over.
    if (clDrawObjectCache::isLive()) {
        clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
    }
    if (clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().freeAll(false);
    }
    return id;
}
