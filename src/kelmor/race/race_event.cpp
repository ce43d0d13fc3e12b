/*
 * Loads a stage's event zones from its scripts and, each frame, uses the zone holding the player's
 * car to derive HDR, ambient sound and reverb settings. The constructor opens the setup, stage
 * area and function scripts together, reads the defaults, then asks the script for each zone's
 * corners and kind and builds the matching area. Values are read by name from the script's slots
 * after a script function has been called to set them. setCarPosition stores the position that
 * update_ tests; the first zone of each list whose chkArea accepts it drives calcHDR, calcCueParam
 * or calcReverb by the weight its calcWeight returns.
 */
#include "kelmor/race/race_event.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;

namespace {

// Indexed by stage id 0 to 3; areaFileName returns a separate fallback file for any other id.
const char* const l_event_area_file[4] = {
    "data-kelmor/config/race_event_st01.nut",
    "data-kelmor/config/race_event_st02.nut",
    "data-kelmor/config/race_event_st03.nut",
    "data-kelmor/config/race_event_st04.nut",
};

// Script values that are not finite read as 0, like a missing slot: they
// would poison every blend they take part in.
float readFloat(clSQObject& hsq, const std::string& hkey)
{
    float v = hsq.get<float>(hkey.c_str());
    return std::isfinite(v) ? v : 0.0f;
}

// Keys are the prefix plus a name, so DEF_ gives DEF_GAMMA. The five fields are read in the order
// calcHDR later walks as consecutive floats.
void readHDR(clSQObject& hsq, const char* hprefix, stHDRParam* hout)
{
    std::string p(hprefix);
    hout->m_gamma_threshold = readFloat(hsq, p + "GAMMA");
    hout->m_luminance_threshold = readFloat(hsq, p + "LUMINANCE");
    hout->m_depth_offset = readFloat(hsq, p + "DEPTH_OFFSET");
    hout->m_depth_max = readFloat(hsq, p + "DEPTH_MAX");
    hout->m_depth_scale = readFloat(hsq, p + "DEPTH_SCALE");
}

void readLight(clSQObject& hsq, const char* hprefix, sParallelLight* hout)
{
    std::string p(hprefix);
    // Zeroed first, so any field not read below stays 0.
    std::memset(hout, 0, sizeof *hout);
    hout->m_dir[0] = readFloat(hsq, p + "DIR_X");
    hout->m_dir[1] = readFloat(hsq, p + "DIR_Y");
    hout->m_dir[2] = readFloat(hsq, p + "DIR_Z");
    const char* rgba = "RGBA";
    for (int i = 0; i < 4; ++i) {
        // Keys such as DEF_L1_COL_R and DEF_L1_AMB_A, one per color channel.
        hout->m_color[i] = readFloat(hsq, p + "COL_" + rgba[i]);
        hout->m_ambient[i] = readFloat(hsq, p + "AMB_" + rgba[i]);
    }
    hout->m_inten = readFloat(hsq, p + "INTEN");
    hout->m_used = hsq.get<bool>((p + "USED").c_str());
}

void readCorners(clSQObject& hsq, const char* hprefix, stVector3* hout)
{
    for (int i = 0; i < 4; ++i) {
        // Keys run from IN_P1X to IN_P4Z for the four corners.
        std::string p = std::string(hprefix) + "P" + char('1' + i);
        hout[i].x = readFloat(hsq, p + "X");
        hout[i].y = readFloat(hsq, p + "Y");
        hout[i].z = readFloat(hsq, p + "Z");
    }
}

void readReverb(clSQObject& hsq, const char* hprefix, stReverbParam* hout)
{
    std::string p(hprefix);
    auto f = [&](const char* k) { return readFloat(hsq, p + k); };
    // Integer slots go through get<int> and have no finiteness filter.
    auto i = [&](const char* k) { return int32_t(hsq.get<int>((p + k).c_str())); };
    std::memset(hout, 0, sizeof *hout);
    // The environment is fixed at 3 and the flags at 63; neither is read from the script.
    hout->m_environment = 3;
    hout->m_environment_size = f("ENVIRONMENTSIZE");
    hout->m_environment_diffusion = f("ENVIRONMENTDIFFUSION");
    hout->m_room = i("ROOM");
    hout->m_room_hf = i("ROOMHF");
    hout->m_room_lf = i("ROOMLF");
    hout->m_decay_time = f("DECAYTIME");
    hout->m_decay_hf_ratio = f("DECAYHFRATIO");
    hout->m_decay_lf_ratio = f("DECAYLFRATIO");
    hout->m_reflections = i("REFLECTIONS");
    hout->m_reflections_delay = f("REFLECTIONSDELAY");
    hout->m_reflections_pan_x = f("VREFLECTIONSPANX");
    hout->m_reflections_pan_y = f("VREFLECTIONSPANY");
    hout->m_reflections_pan_z = f("VREFLECTIONSPANZ");
    hout->m_reverb = i("REVERB");
    hout->m_reverb_delay = f("REVERBDELAY");
    hout->m_reverb_pan_x = f("REVERBPANX");
    hout->m_reverb_pan_y = f("REVERBPANY");
    hout->m_reverb_pan_z = f("REVERBPANZ");
    hout->m_echo_time = f("ECHOTIME");
    hout->m_echo_depth = f("ECHODEPTH");
    hout->m_modulation_time = f("MODULATIONTIME");
    hout->m_modulation_depth = f("MODULATIONDEPTH");
    hout->m_air_absorption_hf = f("AIRABSORPTIONHF");
    hout->m_hf_reference = f("HFREFERENCE");
    hout->m_lf_reference = f("LFREFERENCE");
    hout->m_room_rolloff_factor = f("ROOMROLLOFFFACTOR");
    hout->m_flags = 63;
}

// Returns false when the function is absent or its call fails; finish runs only after a selected
// function has been called.
bool callWith(clSQObject& hsq, const char* hname, int harg)
{
    if (!hsq.selectFunction(hname)) {
        return false;
    }
    hsq.pushInt(harg);
    bool ok = hsq.callFunction(0);
    hsq.finish();
    return ok;
}

}  // namespace

const char* clRaceEvent::areaFileName(int hstage_id)
{
    return (hstage_id >= 0 && hstage_id < 4) ? l_event_area_file[hstage_id] : "data-kelmor/config/race_event_dummy.nut";
}

clRaceEvent::clRaceEvent(emStageId hstage_id) : m_stage_id(hstage_id)
{
    m_player_position.zero();
    // Zeroed before the reads, so fields the reads do not set stay 0.
    std::memset(&m_hdr_param_def, 0, sizeof m_hdr_param_def);
    std::memset(&m_hdr_param, 0, sizeof m_hdr_param);
    std::memset(&m_reverb_param, 0, sizeof m_reverb_param);

    // The setup, area and function files are opened in that order into one script object.
    clSQObject sq("data-kelmor/config/race_event_setup.nut", 1024);
    sq.addOpen(areaFileName(hstage_id));
    sq.addOpen("data-kelmor/config/race_event_func.nut");

    // The reads below run even when this call fails, taking whatever the slots hold.
    callWith(sq, "getDefaultHdrParam", 0);
    readHDR(sq, "DEF_", &m_hdr_param_def);
    readLight(sq, "DEF_L1_", &m_light_prl1_def);
    readLight(sq, "DEF_L2_", &m_light_prl2_def);

    // A zero or negative count reads no zone, and a count above AREA_DATA_MAX is clipped after a
    // message.
    int num = sq.get<int>("AREA_DATA_NUM");
    if (num > AREA_DATA_MAX) {
        std::fprintf(stderr, "race event: stage %d asks for %d zones; only the first %d are read\n",
                     int(hstage_id), num, AREA_DATA_MAX);
        num = AREA_DATA_MAX;
    }
    for (int i = 0; i < num; ++i) {
        // A zone whose plane call fails is skipped while later indices are still read.
        if (!callWith(sq, "getAreaPlane", i)) {
            continue;
        }
        stVector3 in_p[4], out_p[4];
        readCorners(sq, "IN_", in_p);
        readCorners(sq, "OUT_", out_p);
        // EVENT 0 builds an HDR zone, 2 an ambient sound zone and 3 a reverb zone; any other value
        // builds nothing.
        switch (sq.get<int>("EVENT")) {
        case 0: {
            std::unique_ptr<clHDREventArea> area(new clHDREventArea());
            // The call's result is not checked; the IN_ and OUT_ sets are read either way.
            callWith(sq, "getHdrParam", i);
            readHDR(sq, "IN_", &area->m_in_param);
            readHDR(sq, "OUT_", &area->m_out_param);
            std::memcpy(area->m_in_p, in_p, sizeof in_p);
            std::memcpy(area->m_out_p, out_p, sizeof out_p);
            m_hdr_area_list.push_back(std::move(area));
            break;
        }
        case 2: {
            std::unique_ptr<clSEAmbEventArea> area(new clSEAmbEventArea());
            callWith(sq, "getSoundParam", i);
            area->m_ambient_se_id = sq.get<int>("CUE_NO");
            area->m_in_ics = sq.get<int>("IN_ICS");
            area->m_out_ics = sq.get<int>("OUT_ICS");
            std::memcpy(area->m_in_p, in_p, sizeof in_p);
            std::memcpy(area->m_out_p, out_p, sizeof out_p);
            m_ambse_area_list.push_back(std::move(area));
            break;
        }
        case 3: {
            std::unique_ptr<clReverbEventArea> area(new clReverbEventArea());
            callWith(sq, "getReverbParam", i);
            // The inner set serves both edges; the OUT_ slots take no part.
            readReverb(sq, "IN_", &area->m_in_reverb_param);
            area->m_out_reverb_param = area->m_in_reverb_param;
            std::memcpy(area->m_in_p, in_p, sizeof in_p);
            std::memcpy(area->m_out_p, out_p, sizeof out_p);
            m_reverb_area_list.push_back(std::move(area));
            break;
        }
        default:
            break;
        }
    }
}

clRaceEvent::~clRaceEvent() {}

void clRaceEvent::setCarPosition(int hplayer_id, float hx, float hy, float hz)
{
    // update_ reads this position, so it is set before update_ each frame.
    m_player_id = hplayer_id;
    m_player_position.init(hx, hy, hz);
}

void clRaceEvent::calcHDR(const clHDREventArea& harea)
{
    // Zeroed first, so a car that gets no weight, or a blend that is not finite, leaves every HDR
    // parameter at 0.
    std::memset(&m_hdr_param, 0, sizeof m_hdr_param);
    float t = 0.0f;
    if (!harea.calcWeight(m_player_position, &t)) {
        return;
    }
    // Treats the five fields of each set as an array in declaration order.
    const float* in = &harea.m_in_param.m_gamma_threshold;
    const float* out = &harea.m_out_param.m_gamma_threshold;
    float r[5];
    for (int i = 0; i < 5; ++i) {
        // Linear blend from the inner set toward the outer: in 1.0, out 3.0 and t 0.25 give 1.5.
        r[i] = in[i] + t * (out[i] - in[i]);
        // Parameters far apart can overflow the blend: that zone then gives 0.
        if (!std::isfinite(r[i])) return;
    }
    std::memcpy(&m_hdr_param, r, sizeof r);
}

void clRaceEvent::calcCueParam(const clSEAmbEventArea& harea)
{
    float t = 0.0f;
    if (!harea.calcWeight(m_player_position, &t)) {
        return;
    }
    // When no weight is given, the cue stays at update_'s -1 and m_ambse_ics keeps its earlier
    // value.
    m_ambse_cue_no = harea.m_ambient_se_id;
    // In 64 bits: the difference of two script ints can leave int's range.
    double add = double(int64_t(harea.m_out_ics) - int64_t(harea.m_in_ics)) * double(float(t));
    // Example: in 100, out 300 and t 0.5 give add = 100 and v = 200. The conversion truncates
    // toward zero, so an add of -2.7 gives -2.
    int64_t v = int64_t(harea.m_in_ics) + int64_t(float(add));
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    m_ambse_ics = int(v);
}

void clRaceEvent::calcReverb(const clReverbEventArea& harea)
{
    // Zeroed so a car without weight gets an all-zero reverb; with weight, t plays no part and the
    // inner set is copied whole.
    std::memset(&m_reverb_param, 0, sizeof m_reverb_param);
    float t = 0.0f;
    if (!harea.calcWeight(m_player_position, &t)) {
        return;
    }
    m_reverb_param = harea.m_in_reverb_param;
}

void clRaceEvent::update_()
{
    // An empty list leaves its id untouched. Otherwise list order decides, so the earlier of two
    // overlapping zones wins.
    if (!m_hdr_area_list.empty()) {
        m_hdr_area_id = -1;
        for (size_t i = 0; i < m_hdr_area_list.size(); ++i) {
            if (m_hdr_area_list[i]->chkArea(m_player_position)) {
                m_hdr_area_id = int(i);
                // With no zone holding the car the id becomes -1, while m_hdr_param keeps what the
                // last calcHDR call wrote.
                calcHDR(*m_hdr_area_list[i]);
                break;
            }
        }
    }
    if (!m_ambse_area_list.empty()) {
        m_ambse_area_id = -1;
        // The cue is reset every frame, so it reads -1 unless a zone gives weight this frame.
        m_ambse_cue_no = -1;
        for (size_t i = 0; i < m_ambse_area_list.size(); ++i) {
            if (m_ambse_area_list[i]->chkArea(m_player_position)) {
                m_ambse_area_id = int(i);
                calcCueParam(*m_ambse_area_list[i]);
                break;
            }
        }
    }
    if (!m_reverb_area_list.empty()) {
        m_reverb_area_id = -1;
        for (size_t i = 0; i < m_reverb_area_list.size(); ++i) {
            if (m_reverb_area_list[i]->chkArea(m_player_position)) {
                m_reverb_area_id = int(i);
                calcReverb(*m_reverb_area_list[i]);
                break;
            }
        }
    }
}
