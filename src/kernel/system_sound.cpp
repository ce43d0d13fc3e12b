/*
 * Plays the cabinet's fixed system cues through the shared SE manager. create makes the one
 * instance on the first call. The constructor loads the system cue sheet into its own slot,
 * reserves the locked handles, creates one SE per sound and sets its volume. play and stop map a
 * sound id to its stored handle once valid_ accepts it. The destructor gives the handles and the
 * sheet back only while the sound manager is live.
 */
#include "kernel/system_sound.h"

#include <cstdio>

#include "kernel/sound_manager.h"

const char* const SystemCueSheetFile = "data-global/sound/se/system.csb";

namespace {
// Cue of each system sound: coin and credit share one on two SEs.
const int kCue[clSystemSound::SYS_SOUND_NUM] = {1, 1, 56};
}  // namespace

bool clSystemSound::create()
{
    // Later calls keep the first instance and still return true.
    if (sm_instance == nullptr) {
        sm_instance = new clSystemSound();
    }
    return true;
}

clSystemSound::clSystemSound()
{
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    se.loadCueSheet(SystemCueSheetFile, SYSTEM_CUE_SHEET_SLOT);
    se.createSEHandle(SE_HANDLE_MAX, true);
    // The container is sized to SE_HANDLE_MAX (4), but only the first SYS_SOUND_NUM (3) entries
    // get handles, so entry 3 stays 0.
    m_se_id_container.assign(SE_HANDLE_MAX, 0);
    for (int i = 0; i < SYS_SOUND_NUM; ++i) {
        const int handle = se.create(kCue[i], SYSTEM_CUE_SHEET_SLOT, true, true);
        m_se_id_container[static_cast<size_t>(i)] = handle;
        se.setVolume(handle, m_sound_volume.getSEVolume(SYSTEM_VOLUME_SHEET, kCue[i]), true);
    }
}

clSystemSound::~clSystemSound()
{
    // Skipped when the sound manager is no longer live, so teardown never calls into a manager
    // that has gone.
    if (clSoundManager::isLive()) {
        clSEManager& se = clSoundManager::getInstance().getSEManager();
        se.all_destroy(true);
        se.destroySEHandle(true);
        se.unloadCueSheet(SYSTEM_CUE_SHEET_SLOT);
    }
}

bool clSystemSound::valid_(int hsound_id) const
{
    // A cast can push an id outside the enum, so the range is checked. For example, 3 is refused
    // and logged.
    if (hsound_id < 0 || hsound_id >= SYS_SOUND_NUM || !clSoundManager::isLive()) {
        std::fprintf(stderr, "system sound: sound %d refused\n", hsound_id);
        return false;
    }
    return true;
}

void clSystemSound::play(_emSystemSound hsound_id)
{
    if (!valid_(hsound_id)) {
        return;
    }
    clSEManager& se = clSoundManager::getInstance().getSEManager();
    const int handle = m_se_id_container[static_cast<size_t>(hsound_id)];
    // Stop, then play: the later request wins, so a sounding one restarts.
    se.stop(handle, true);
    se.play(handle, true);
}

void clSystemSound::stop(_emSystemSound hsound_id)
{
    if (!valid_(hsound_id)) {
        return;
    }
    clSoundManager::getInstance().getSEManager().stop(m_se_id_container[static_cast<size_t>(hsound_id)], true);
}
