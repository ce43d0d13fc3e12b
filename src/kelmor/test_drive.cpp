/*
 * Drives one automatic race per stage at start-up, from STAGE_ID_END down to STAGE_ID_TOP, behind
 * a loading gauge. AllTestDrive sets the car and stage for each pass, creates the effect and race
 * services only if they were not live on entry, starts the race through SeqAutoDrive, and runs the
 * application loop. A clTestDriveThread fiber runs beside each race as the graphics callback: it
 * draws the race's scene and the gauge, and after each stage the services created here are torn
 * down. The loop stops early when the sequencer reads SEQ_ID_TEST_MODE, and the sprite frame rate,
 * difficulty and buffer clearing are restored afterwards.
 */
#include "kelmor/test_drive.h"

#include <algorithm>
#include <cstdio>

#include "carcore/grdcoll.h"
#include "kelmor/car/GroundBumpGenerator.h"
#include "kelmor/car/car_effects.h"
#include "kelmor/car/draw_object_cache.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/race.h"
#include "kelmor/race/race_service.h"
#include "kelmor/race/seq_race.h"
#include "kernel/fader.h"
#include "service/application.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"

using namespace nsKelmorGameDef;

const emCarId clTestDriveThread::car_id_list[STAGE_ID_TERMINAL] = {CAR_ID_Q1_A, CAR_ID_Q2_B, CAR_ID_Q3_A,
                                                                   CAR_ID_Q3_B};
// The gauge quarter for each stage. The stage at index 1 reads 2, so its gauge runs from 0.50 to
// 0.75.
const int clTestDriveThread::stage_change_list[STAGE_ID_TERMINAL] = {3, 2, 1, 0};

namespace {

void setClear(bool hon)
{
    if (clGraphics::isLive()) {
        clGraphics::getInstance().setClearBufferFlag(hon);
    }
}

emSeqId currentSeq() { return clApplication::getInstance().getSequencer()->getSeqId(); }

// The referee's mileage of the first player over the course length, 0..1.
float driveProgress()
{
    // Without the service or its rule and mileage members there is no progress to read, so the
    // gauge stays at its stage's base.
    if (!clRaceService::isLive() || clRaceService::getInstance().m_game_rule == nullptr ||
        clRaceService::getInstance().m_drive_mileage == nullptr) {
        return 0.0f;
    }
    clRaceService& service = clRaceService::getInstance();
    const float length = service.getDriveMileage().getStageMileage();
    // The negated test also catches NaN as well as zero and negative lengths. Player mileage 1500
    // on a 3000 course gives 0.5.
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    return std::clamp(service.getGameRule().getPlayerMileage(0) / length, 0.0f, 1.0f);
}

// The watcher beside the drive; without a free slot the drive runs alone.
void startWatcher(clRace* hrace)
{
    // The fiber is placed and then started, and the race pointer reaches run as hrace.
    clFiberControl* slot = clApplication::getInstance().getFiberManager()->searchFiberControlPtr();
    if (slot == nullptr) {
        std::fprintf(stderr, "test drive: no free fiber slot for the gauge; the drive runs alone\n");
        return;
    }
    slot->place<clTestDriveThread>();
    slot->start<clTestDriveThread>(hrace);
}

}  // namespace

clTestDriveThread::clTestDriveThread()
{
    if (clGraphics::isLive()) {
        // The previous callback is kept so draw can still draw the race's own scene beneath the
        // gauge.
        m_last_callback = clGraphics::getInstance().setCallback(this);
    }
}

clTestDriveThread::~clTestDriveThread()
{
    // The callback is cleared only while it is still this watcher, so a callback set since then is
    // left in place.
    if (clGraphics::isLive() && clGraphics::getInstance().getCallback() == this) {
        clGraphics::getInstance().setCallback(nullptr);
    }
}

bool clTestDriveThread::raceEnded_() const
{
    // A null slot counts as ended, so run returns at once when it is given no race.
    if (m_race_slot == nullptr) {
        return true;
    }
    const clFiberControl::emStatus state = m_race_slot->getState();
    return state != clFiberControl::FIBER_WAKE_WAIT && state != clFiberControl::FIBER_RUN;
}

void* clTestDriveThread::run(void* hrace)
{
    clRace* race = static_cast<clRace*>(hrace);
    m_race_slot = race != nullptr ? race->m_fiber_control : nullptr;
    const emStageId stage = clGameIo::getInstance().getStageId();
    // A stage outside TOP..END falls back to the first quarter.
    const int k = stage >= STAGE_ID_TOP && stage <= STAGE_ID_END ? stage_change_list[stage] : 0;
    m_rate = 0.25f * static_cast<float>(k);
    clGraphics* g = clGraphics::isLive() ? &clGraphics::getInstance() : nullptr;

    for (int i = 0; !raceEnded_();) {
        yield();
        if (g != nullptr) {
            g->noSleep();
        }
        // Because 0 % 180 is 0, the first frame already sets the rate. Progress is then re-read
        // every 180 frames.
        if (i % SYNC_INTERVAL == 0) {
            m_rate = 0.25f * static_cast<float>(k) + 0.25f * driveProgress();
        } else if (g != nullptr) {
            // Only every 180th frame is paced: the drive runs as fast as it can.
            g->skipSync();
        }
        m_loading.update();
        if (++i >= FRAME_MAX) {
            break;
        }
    }
    // The finished stage fills its whole quarter. For k = 3 that is 1.0, and the clamp keeps it at
    // 1.0 or below.
    m_rate = std::clamp(0.25f * static_cast<float>(k + 1), 0.0f, 1.0f);
    if (g != nullptr) {
        g->skipSync();
    }
    setClear(false);
    // The stage loop in AllTestDrive stops only on SEQ_ID_TEST_MODE, so SEQ_ID_EXIT lets it go on
    // to the next stage.
    clApplication::getInstance().getSequencer()->setSeqId(SEQ_ID_EXIT, false);
    return nullptr;
}

void clTestDriveThread::draw()
{
    clGraphics& g = clGraphics::getInstance();
    g.getFader().setFade(1.0f, 1.0f, 0.0f, true);
    // The drive's scene; its race object is gone once its slot is reaped.
    const bool race_alive = m_race_slot == nullptr || m_race_slot->getState() != clFiberControl::FIBER_NOUSED;
    // With a null slot the race counts as alive, and the saved callback is drawn.
    if (m_last_callback != nullptr && race_alive) {
        m_last_callback->draw();
    }
    m_loading.setPercent(m_rate);
    m_loading.draw(true);
    g.setClearBufferFlag(false);
}

emSeqId AllTestDrive()
{
    clGameIo& io = clGameIo::getInstance();
    clApplication& app = clApplication::getInstance();
    // Only what was absent on entry is created and then destroyed per stage, so services that
    // already existed outlive the drive.
    const bool had_effects = clEffectManager::isLive();
    const bool had_fragile = clFragileManager::isLive();
    const bool had_service = clRaceService::isLive();
    const emDifficulty difficulty = io.getDifficulty();
    // Difficulty is forced for the drive and restored from difficulty after the loop.
    io.setDifficulty(DIFFICULTY_VERY_HARD);
    io.setGameMode(GAME_MODE_SINGLE);
    setClear(false);
    // The returned value is passed back after the loop to restore the sprite step.
    const int sprite_step = SpriteAnimeFramerateSet(-19);
    const emPlayerId own = io.getActiveMachineId();

    for (int s = STAGE_ID_END; s >= STAGE_ID_TOP; --s) {
        const emStageId stage = static_cast<emStageId>(s);
        io.setCarId(own, clTestDriveThread::car_id_list[stage]);
        io.setStageId(stage);
        if (!had_effects) {
            clEffectManager::create(false);
            clFglEffModelList::create();
        }
        if (!had_service) {
            // The referee finds its gate heights on the stage's ground.
            clGroundColl::setGround(clGameIo::getStageParam(stage)->m_grd_header, nullptr);
            if (!clRaceService::create(false)) {
                std::fprintf(stderr, "test drive: the race service refused stage %d\n", s);
            }
        }
        // The drive's race makes the breakable objects when there are none,
        // once its stage's ground and model cache stand.

        clRace* race = clRaceService::isLive() ? SeqAutoDrive() : nullptr;
        // With no race there is nothing to run, but the teardown below still happens.
        if (race != nullptr) {
            startWatcher(race);
            if (clImageResourceManager::isLive()) {
                clImageResourceManager::getInstance().addRefCountAll();
            }
            setClear(false);
            app.runPre();
            app.run();
            app.runPost();
        }

        if (clDrawObjectCache::isLive()) {
            // Race-keyed draw objects are freed per stage, so the next stage loads its own.
            clDrawObjectCache::releaseFromKey(clDrawObjectCache::LOAD_KEY_RACE);
        }
        if (!had_effects) {
            clFglEffModelList::destroy();
            clEffectManager::destroy();
        }
        if (!had_service) {
            clRaceService::destroy();
        }
        if (!had_fragile) {
            clFragileManager::destroy();
        }
        // The test switch ends the drive on the stage where it was seen.
        if (currentSeq() == SEQ_ID_TEST_MODE) {
            break;
        }
    }

    SpriteAnimeFramerateSet(sprite_step);
    if (clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().freeAll(false);
    }
    nsGameRace::GroundBumpFinalize();
    SeqAfterAutoDrive();
    io.setDifficulty(difficulty);
    setClear(true);
    // The caller gets whatever the last drive or the test switch left in the sequencer.
    return currentSeq();
}
