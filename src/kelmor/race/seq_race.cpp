/*
 * Runs each race mode as a sequence: it prepares the replay, ghost or linked cars, creates the
 * race service, places a race on a free fiber and drives the application's frame loop until the
 * race leaves. It then tears down and returns the sequencer's current id. The flags l_demo,
 * l_initialize_race and l_initialize_count are shared with the race; the demo paths set them
 * before the race and clear them after. The service is created before the fiber starts and
 * destroyed only after the loop ends. The auto-drive path returns its race unrun.
 */
#include "kelmor/race/seq_race.h"

#include <cstdio>

#include "carcore/grdcoll.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/device/cabinet_lamps.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/device/coin.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/menu/seq_tips.h"
#include "kelmor/fragile/fragile_object.h"
#include "kelmor/playdemo/ghost_car_manager.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_scene.h"
#include "kelmor/race/race_service.h"
#include "kernel/draw_object.h"
#include "kernel/fader.h"
#include "kernel/file_load_manager.h"
#include "kernel/graphics.h"
#include "netbox/network.h"
#include "service/application.h"
#include "sprite/image_resource_manager.h"

using namespace nsKelmorGameDef;

namespace {

emSeqId currentSeq()
{
    // Without an application there is no sequencer, so SEQ_ID_NOTHING is returned.
    return clApplication::isLive() ? clApplication::getInstance().getSequencer()->getSeqId() : SEQ_ID_NOTHING;
}

// Places a race on a free fiber slot and starts its thread; null, with a
// message, when every slot is taken.
clRace* startRace()
{
    clFiberControl* slot = clApplication::getInstance().getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        std::fprintf(stderr, "race: no free fiber slot; the race does not run\n");
        return nullptr;
    }
    clRace* race = slot->place<clRace>();
    slot->start<clRace>(nullptr);
    return race;
}

bool createService()
{
    if (clRaceService::isLive()) {
        return true;
    }
    // The referee finds its gate heights on the ground of the race's stage.
    const emStageId stage = clGameIo::getInstance().getStageId();
    // A stage id outside the stage range skips this step, leaving whatever ground was set before.
    if (stage >= STAGE_ID_TOP && stage <= STAGE_ID_END) {
        clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
    }
    // A demo builds the service with his_race false.
    if (!clRaceService::create(!l_demo)) {
        std::fprintf(stderr, "race: the race service refused the stage; the race does not run\n");
        return false;
    }
    return true;
}

// The common block of every race sequence.
emSeqId runRace()
{
    if (!createService()) {
        return SEQ_ID_ERROR;
    }
    clRace* race = startRace();
    if (race == nullptr) {
        // With no fiber the loop never runs, so the service and ground bumps are released here.
        clRaceService::destroy();
        nsGameRace::GroundBumpFinalize();
        return SEQ_ID_ERROR;
    }
    race->setMaster();
    clApplication& app = clApplication::getInstance();
    app.runPre();
    app.run();
    app.runPost();
    // Ground bumps end before the service is destroyed, and the returned id is the one the race
    // left in the sequencer.
    nsGameRace::GroundBumpFinalize();
    clRaceService::destroy();
    return currentSeq();
}

}  // namespace

emSeqId SeqSingleRace()
{
    nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1);
    return runRace();
}

emSeqId SeqTimeAttackRace()
{
    // The ghost store is set up before the replay recorder. When the recorder does not start, no
    // race runs and the current id is returned, but the ghost store is still finalized.
    nsGameReplay::GhostCar_Initialize(18000);
    emSeqId id = currentSeq();
    if (nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_REC, 3600, -1)) {
        id = runRace();
    }
    nsGameReplay::GhostCar_Finalize(clGameIo::getInstance().isEnding());
    return id;
}

emSeqId SeqVersusRace()
{
    clGameIo& io = clGameIo::getInstance();
    // Each terminal slot takes the link's car id only while the network is live; a slot whose id
    // lies outside CAR_ID_TOP to CAR_ID_END keeps its car.
    for (int i = 0; i < PLAYER_ID_TERMINAL; ++i) {
        if (!clNetwork::isLive()) {
            break;
        }
        const int car = clNetwork::getInstance().getCarId(i);
        // The link's word is outside input: only a car that exists is taken.
        if (car >= CAR_ID_TOP && car <= CAR_ID_END) {
            io.setCarId(static_cast<emPlayerId>(i), static_cast<emCarId>(car));
        }
    }
    return runRace();
}

emSeqId SeqReplayDemoRace(emStageId hstage)
{
    l_demo = true;
    // The flags are reset on entry and again on exit, so the demo leaves no state for the next
    // race.
    l_initialize_race = false;
    l_initialize_count = 0;
    clCoin::setDispAdFlag(false);
    emSeqId id = currentSeq();
    if (nsGameReplay::GameReplayInit(nsGameReplay::enGAME_REPLAY_MODE_PLAY, 1800, hstage)) {
        // START during the loading screen leaves it for the title: that id,
        // not the one of the step before the demo, leaves the demo too.
        id = SeqReplayDemoRaceLoad();
        // Only SEQ_ID_EXIT from the loading step runs the race. Any other id skips it and releases
        // the ground bumps and fragile objects.
        if (id == SEQ_ID_EXIT) {
            clCoin::setDispAdFlag(true);
            clCoin::setAdSize(false);
            id = runRace();
        } else {
            nsGameRace::GroundBumpFinalize();
            clFragileManager::destroy();
        }
        nsGameReplay::GameReplayFinal();
    }
    // This teardown runs whether or not the race ran. It drops the race-keyed models, the images,
    // fragile objects, effects and the scene's own car models, restores clipping, stops and
    // releases file loads, and sets the fader.
    clCoin::setDispAdFlag(false);
    clCoin::setAdSize(false);
    if (clDrawObjectCache::isLive()) {
        clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
    }
    if (clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().freeAll(false);
    }
    clFragileManager::destroy();
    clEffectManager::destroy();
    nsRaceScene::endCarModels();
    DrawObjectClipFlagSet(true);
    fragile_clip_flag = true;
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(false);
    }
    if (clFileLoadManager::isLive()) {
        clFileLoadManager::getInstance().stop();
        clFileLoadManager::getInstance().releaseAll();
    }
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(1.0f, 1.0f, 0.0f, true);
    }
    l_demo = false;
    l_initialize_race = false;
    l_initialize_count = 0;
    clHeadLed::init(LED_LOGO, 0);
    return id;
}

// Sets the flags and builds the race with its test settings, but neither creates the service nor
// runs the frame loop. The caller runs the race and then calls SeqAfterAutoDrive.
clRace* SeqAutoDrive()
{
    l_demo = true;
    l_initialize_race = true;
    l_initialize_count = 0;
    clRace* race = startRace();
    if (race == nullptr) {
        return nullptr;
    }
    race->setMaster();
    race->setNoTimeSubtract();
    race->setTestAutoDrive();
    race->setModelInitMode();
    return race;
}

void SeqAfterAutoDrive()
{
    l_demo = false;
    l_initialize_race = false;
    l_initialize_count = 0;
}
