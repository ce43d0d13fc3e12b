/*
 * SeqRanking runs the attract ranking screen of one stage as a fiber in a free slot of the
 * application's frame loop. The screen's pimpl registers itself as the graphics draw callback and
 * starts the ranking music in its constructor. Its destructor stops the music, tears down the
 * stream and releases the callback. The fiber yields each frame until the rank manager's run
 * returns true, then asks for SEQ_ID_EXIT and kills itself. setid must come before build, because
 * build reads the stored stage.
 */
#include "kelmor/menu/menu_ranking.h"

#include <sys/stat.h>

#include <cstdio>

#include "kelmor/records/game_backup.h"
#include "kelmor/menu/menu_rank_manager.h"
#include "kelmor/menu/menu_seq.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kernel/graphics.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/sq_object.h"
#include "kernel/stream_manager.h"
#include "service/application.h"

using namespace nsKelmorGameDef;

namespace {

const char* const CONFIG_FILE = "data-kelmor/attract/config.nut";
const char* const BGM_FILE = "data-global/sound/bgm/kl_hana_09a.adx";
const int BGM_VOLUME_ID = 22;

// Null without a sound manager; every stream step below is skipped then.
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

// Any stat failure counts as absent, not only a missing file.
bool exists(const char* hname)
{
    struct stat st;
    return ::stat(hname, &st) == 0;
}

}  // namespace

class clRanking::clPimpl : public clGraphics::clCallback {
public:
    clPimpl();
    ~clPimpl() override;
    void run(clFiber& hfiber);
    void draw() override;
    void setid(emStageId hstage) { m_stage_id = hstage; }

    int m_nBgmId = -1;
    emStageId m_stage_id = STAGE_ID_TOP;
    std::unique_ptr<clRankManager> m_rank_manager;
};

clRanking::clPimpl::clPimpl()
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setCallback(this);
    }
    float bgm_volume = 0.0f;
    // A missing or unreadable config leaves the music at volume 0.
    if (exists(CONFIG_FILE)) {
        clSQObject conf(CONFIG_FILE, 1024);
        bgm_volume = conf.isError() ? 0.0f : conf.get<float>("BGM_VOLUME");
    }
    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    const float master = volume[VOLUME_CONF_STREAM];
    clStreamManager* st = streams();
    // Returning here leaves m_nBgmId at -1, so the destructor skips the stream teardown for the
    // music.
    if (st == nullptr) {
        return;
    }
    st->setMasterVolume(master);
    st->createStreamObj(1);
    m_nBgmId = st->load(BGM_FILE, false);
    if (m_nBgmId >= 0) {
        // Always started, silently when the attract sound is off.
        float volume = 0.0f;
        if (clBackup::isLive() && clBackup::getInstance().getGameIo().m_adv_sound != 0) {
            // For example, a config volume of 0.8 and a BGM setting of 0.5 play at 0.4.
            volume = bgm_volume * clSoundVolume().getBGMVolume(BGM_VOLUME_ID);
        }
        st->setVolume(m_nBgmId, volume);
        st->play(m_nBgmId);
    }
}

// The music is stopped before it is destroyed, and the master volume goes back to 1.0. The
// callback is cleared only while it is still this one, so a later screen's callback stays in
// place.
clRanking::clPimpl::~clPimpl()
{
    if (clStreamManager* st = streams()) {
        if (m_nBgmId >= 0) {
            if (st->isPlay(m_nBgmId)) {
                st->stop(m_nBgmId);
            }
            st->destroy(m_nBgmId);
            m_nBgmId = -1;
        }
        st->destroyStreamObj();
        st->setMasterVolume(1.0f);
    }
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
    m_rank_manager.reset();
}

void clRanking::clPimpl::run(clFiber& hfiber)
{
    // A manager not yet built only yields, so frames that run before build draw and do nothing.
    while (m_rank_manager == nullptr || !m_rank_manager->run()) {
        hfiber.yield();
    }
    nsMenuSeq::requestSeq(SEQ_ID_EXIT);
}

void clRanking::clPimpl::draw()
{
    if (m_rank_manager != nullptr) {
        m_rank_manager->draw();
    }
}

clRanking::clRanking() : m_pimpl(std::make_unique<clPimpl>()) {}

clRanking::~clRanking() = default;

void* clRanking::run(void*)
{
    m_pimpl->run(*this);
    kill();
    return nullptr;
}

void clRanking::setid(emStageId hstage) { m_pimpl->setid(hstage); }

void clRanking::build() { m_pimpl->m_rank_manager = std::make_unique<clRankManager>(m_pimpl->m_stage_id, false); }

emSeqId SeqRanking(emStageId hstage_id)
{
    clApplication& app = clApplication::getInstance();
    clFiberControl* slot = app.getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        // The attract loop goes on to its next step rather than stopping here.
        const emSeqId pending = nsMenuSeq::pendingSeq();
        std::fprintf(stderr, "ranking screen: no free fiber slot; stage %d is not shown\n", int(hstage_id));
        return pending != SEQ_ID_NOTHING ? pending : SEQ_ID_EXIT;
    }
    // Here the fiber starts before setid and build; build must follow setid, or the board uses
    // STAGE_ID_TOP.
    clRanking* screen = slot->place<clRanking>();
    slot->start<clRanking>(nullptr);
    screen->setid(hstage_id);
    screen->build();
    app.runPre();
    app.run();
    app.runPost();
    // The id that ends the frame loop, normally SEQ_ID_EXIT from run.
    return app.getSequencer()->getSeqId();
}
