#pragma once

#include <map>

// The mixing table: a volume and a frame count per cue of each volume sheet,
// a volume per music stream and per voice stream, read from the sound scripts
// at construction and read-only afterwards.
class clSoundVolume {
public:
    enum { CUE_VOLUME_SHEET_NUM = 4 };

    struct _stSEData {
        float m_volume;
        int m_frame;
    };

    clSoundVolume();
    virtual ~clSoundVolume();

    float getSEVolume(int h_cue_sheet_no, int h_cue_no) const;
    int getSEFrame(int h_cue_sheet_no, int h_cue_no) const;
    float getBGMVolume(int h_stream_no) const;
    float getVoiceVolume(int h_stream_no) const;

private:
    std::map<int, std::map<int, _stSEData>> m_se_volume_container;
    std::map<int, float> m_bgm_volume_container;
    std::map<int, float> m_voice_volume_container;
};

// Volume scripts, by volume-sheet number.
inline const char* const l_CueVolumeFile[clSoundVolume::CUE_VOLUME_SHEET_NUM] = {
    "data-kelmor/sound/cue_volume_common.nut",
    "data-kelmor/sound/cue_volume_landform_01.nut",
    "data-kelmor/sound/cue_volume_menu.nut",
    "data-kelmor/sound/cue_volume_system.nut",
};
inline const char* const CueVolumeFuncFile = "data-kelmor/sound/cue_volume_func.nut";
inline const char* const StreamVolumeBgmFile = "data-kelmor/sound/stream_volume_bgm.nut";
inline const char* const StreamVolumeVoiceFile = "data-kelmor/sound/stream_volume_voice.nut";
inline const char* const StreamVolumeFuncFile = "data-kelmor/sound/stream_volume_func.nut";
