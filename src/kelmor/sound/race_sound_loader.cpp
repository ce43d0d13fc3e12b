/*
 * Loads the race's three cue sheets into slots 0 to 2 when the singleton is built, and creates and
 * destroys the race's SE handles and stream objects on request. The constructor resets the
 * managers before loading. The destructor releases handles and sheets only while the sound manager
 * is live. The constructor does not call createHandle; callers must call it themselves.
 */
#include "kelmor/sound/race_sound_loader.h"

#include "kelmor/sound/race_sound_table.h"
#include "kernel/sound_manager.h"

bool clRaceSoundLoader::create()
{
    // A second call keeps the existing instance and still returns true.
    if (sm_instance == nullptr) {
        sm_instance = new clRaceSoundLoader();
    }
    return true;
}

clRaceSoundLoader::clRaceSoundLoader() : m_stage_id(nsKelmorGameDef::STAGE_ID_GRAND_CANYON)
{
    resetManager();
    loadSheet();
}

clRaceSoundLoader::~clRaceSoundLoader()
{
    if (clSoundManager::isLive()) {
        deleteHandle();
        unloadSheet();
    }
}

void clRaceSoundLoader::loadSheet()
{
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    int stage = m_stage_id;
    // Clamps the stage into the sheet table: -1 becomes 0, 4 becomes 3, and 2 stays 2.
    stage = stage < 0 ? 0 : (stage >= nsRaceSound::StageSheetNum ? nsRaceSound::StageSheetNum - 1 : stage);
    se.loadCueSheet("data-global/sound/se/common.csb", 0);
    se.loadCueSheet(nsRaceSound::l_StageSheet[stage], 1);
    se.loadCueSheet("data-global/sound/se/menu.csb", 2);
}

void clRaceSoundLoader::unloadSheet()
{
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    for (int slot = 0; slot < nsRaceSound::RaceSheetNum; ++slot) {
        se.unloadCueSheet(slot);
    }
}

void clRaceSoundLoader::createHandle()
{
    clSoundManager::getInstance().getSEManager().createSEHandle(RACE_SE_HANDLE_NUM, false);
    clSoundManager::getInstance().getStreamManager().createStreamObj(RACE_STREAM_OBJ_NUM);
}

void clRaceSoundLoader::deleteHandle()
{
    clStreamManager& st = clSoundManager::getInstance().getStreamManager();
    st.all_destroy();
    st.destroyStreamObj();
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    se.all_destroy(false);
    se.destroySEHandle(false);
}

void clRaceSoundLoader::resetManager()
{
    clSoundManager::getInstance().getSEManager().reset();
    clSoundManager::getInstance().getStreamManager().all_destroy();
}
