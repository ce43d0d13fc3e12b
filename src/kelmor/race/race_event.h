#pragma once

#include <memory>
#include <vector>

#include "base/game_def-kelmor.h"
#include "kelmor/race/race_event_area.h"

// The environment of one stage: default glare parameters, two default
// parallel lights, and the glare, ambient-sound and reverb zones of its
// scripts. Each frame it finds the followed car among the zones and blends
// the zone's parameters across the band.
class clRaceEvent {
public:
    // More zones than this are not read: a script asking for millions would
    // stall the race's set-up.
    static const int AREA_DATA_MAX = 256;

    explicit clRaceEvent(nsKelmorGameDef::emStageId hstage_id);
    virtual ~clRaceEvent();
    clRaceEvent(const clRaceEvent&) = delete;
    clRaceEvent& operator=(const clRaceEvent&) = delete;

    void setCarPosition(int hplayer_id, float hx, float hy, float hz);
    void update() { update_(); }
    void update_();

    const stHDRParam& getHDRParam() const { return m_hdr_area_id != -1 ? m_hdr_param : m_hdr_param_def; }
    int getAmbientAreaId() const { return m_ambse_area_id; }
    void getAmbientParam(int* hcue, int* hcontrol) const
    {
        *hcue = m_ambse_cue_no;
        *hcontrol = m_ambse_ics;
    }
    int getReverbAreaId() const { return m_reverb_area_id; }
    const stReverbParam& getReverbParam() const { return m_reverb_param; }
    const sParallelLight* getAreaLight1ParamPtr() const { return &m_light_prl1_def; }
    const sParallelLight* getAreaLight2ParamPtr() const { return &m_light_prl2_def; }
    int getHDRAreaId() const { return m_hdr_area_id; }

    // The stage's zone script, the dummy one for any other stage.
    static const char* areaFileName(int hstage_id);

    int m_player_id = 0;
    clVector3 m_player_position;
    nsKelmorGameDef::emStageId m_stage_id;
    int m_hdr_area_id = -1;
    stHDRParam m_hdr_param_def;
    stHDRParam m_hdr_param;
    std::vector<std::unique_ptr<clHDREventArea>> m_hdr_area_list;
    int m_ambse_area_id = -1;
    int m_ambse_cue_no = -1;
    int m_ambse_ics = 0;
    std::vector<std::unique_ptr<clSEAmbEventArea>> m_ambse_area_list;
    sParallelLight m_light_prl1_def;
    sParallelLight m_light_prl2_def;
    int m_reverb_area_id = -1;
    stReverbParam m_reverb_param;
    std::vector<std::unique_ptr<clReverbEventArea>> m_reverb_area_list;

private:
    void calcHDR(const clHDREventArea& harea);
    void calcCueParam(const clSEAmbEventArea& harea);
    void calcReverb(const clReverbEventArea& harea);
};
