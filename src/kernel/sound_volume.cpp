/*
 * Builds the mixing table by running volume scripts once at construction; later lookups only
 * search the resulting maps. For each entry index the script function is called and sets
 * root-table slots, which are then read back into the maps. Misses give 0.0 for a volume and -1
 * for a frame.
 */
#include "kernel/sound_volume.h"

#include "kernel/sq_object.h"

namespace {

const int kStackSize = 1024;

// Fills out from one stream script, keyed by STREAM_ID; a repeated id keeps the later entry's
// volume.
void readStreams(const char* file, std::map<int, float>* out)
{
    clSQObject sq(file, kStackSize);
    sq.addOpen(StreamVolumeFuncFile);
    for (int i = 0; i < sq.get<int>("STREAM_DATA_NUM"); ++i) {
        if (sq.selectFunction("getStreamVolume")) {
            sq.pushInt(i);
            sq.callFunction();
            sq.finish();
        }
        (*out)[sq.get<int>("STREAM_ID")] = sq.get<float>("VOLUME");
    }
}

}  // namespace

clSoundVolume::clSoundVolume()
{
    for (int s = 0; s < CUE_VOLUME_SHEET_NUM; ++s) {
        clSQObject sq(l_CueVolumeFile[s], kStackSize);
        sq.addOpen(CueVolumeFuncFile);
        // The count is read again before each entry, as the script may change it.
        for (int i = 0; i < sq.get<int>("CUE_DATA_NUM"); ++i) {
            if (sq.selectFunction("getCueVolume")) {
                sq.pushInt(i);
                sq.callFunction();
                sq.finish();
            }
            // If the function could not be selected, the slots are read as they stand; a repeated
            // CUE_ID keeps the last entry's values.
            m_se_volume_container[s][sq.get<int>("CUE_ID")] = {sq.get<float>("VOLUME"), sq.get<int>("FRAME")};
        }
    }
    readStreams(StreamVolumeBgmFile, &m_bgm_volume_container);
    readStreams(StreamVolumeVoiceFile, &m_voice_volume_container);
}

clSoundVolume::~clSoundVolume()
{
    m_se_volume_container.clear();
    m_bgm_volume_container.clear();
    m_voice_volume_container.clear();
}

float clSoundVolume::getSEVolume(int h_cue_sheet_no, int h_cue_no) const
{
    const auto s = m_se_volume_container.find(h_cue_sheet_no);
    if (s == m_se_volume_container.end()) {
        return 0.0f;
    }
    const auto c = s->second.find(h_cue_no);
    // Example: getSEVolume(2, 5) finds sheet 2, then cue 5 within it; a missing sheet or cue gives
    // 0.0.
    return c == s->second.end() ? 0.0f : c->second.m_volume;
}

int clSoundVolume::getSEFrame(int h_cue_sheet_no, int h_cue_no) const
{
    const auto s = m_se_volume_container.find(h_cue_sheet_no);
    if (s == m_se_volume_container.end()) {
        return -1;
    }
    const auto c = s->second.find(h_cue_no);
    // -1 on a miss keeps an absent cue apart from a stored frame count of 0.
    return c == s->second.end() ? -1 : c->second.m_frame;
}

float clSoundVolume::getBGMVolume(int h_stream_no) const
{
    const auto v = m_bgm_volume_container.find(h_stream_no);
    return v == m_bgm_volume_container.end() ? 0.0f : v->second;
}

float clSoundVolume::getVoiceVolume(int h_stream_no) const
{
    const auto v = m_voice_volume_container.find(h_stream_no);
    return v == m_voice_volume_container.end() ? 0.0f : v->second;
}
