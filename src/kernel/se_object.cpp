/*
 * Drives one kit player. The constructor creates it and sets its priority mode. reset clears every
 * queued value, and update turns the request bits raised since the last frame into kit calls, then
 * applies the queued play and stop in order. Finally update clears the bits and counters so the
 * next frame starts empty.
 */
#include "kernel/se_object.h"

#include <cmath>

#include "base/UtilDefs.h"

clSEObject::clSEObject() : m_auply(criAuPly_Create(nullptr)), m_pause(false)
{
    criAuPly_SetPriorityMode(m_auply, CRIAUPLY_PRIORITY_HIGHER_LAST);
    // reset sets every field except m_auply and m_pause; m_pause starts false from the initialiser
    // list.
    reset();
}

clSEObject::~clSEObject()
{
    criAuPly_Destroy(m_auply);
}

void clSEObject::reset()
{
    m_cue_sheet = nullptr;
    m_cue_id = -1;
    m_ply_volume = 1.0f;
    m_ply_pitch = 0;
    m_ics_volume = 1.0f;
    m_ics_volume_part_id = 0;
    m_ics_pitch = 0;
    m_ics_pitch_part_id = 0;
    m_ics_ctrl = 0;
    m_eax_slot = -1;
    m_eax_volume = 0;
    m_pos_x = m_pos_y = m_pos_z = 0.0f;
    m_lis_x = m_lis_y = m_lis_z = 0.0f;
    m_dir = 0.0f;
    m_dist = 0.0f;
    m_pan_pos = 0.0f;
    m_is_pan3d = false;
    m_priority = false;
    m_request_command = 0;
    m_play_request = 0;
    m_stop_request = 0;
    m_request_num = 0;
    m_used = false;
}

void clSEObject::setDryLevels_()
{
    float dx = m_lis_x - m_pos_x;
    float dy = m_lis_y - m_pos_y;
    float dz = m_lis_z - m_pos_z;
    FloatValueIsNaN(dx);
    FloatValueIsNaN(dy);
    FloatValueIsNaN(dz);
    const float d = std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz));
    // Linear falloff to zero at m_dist: with m_dist 10 and d 4 the gain is 0.6, and with d at or
    // past 10 it is 0. When m_dist is 0, the test d < 0 never holds, so the gain is 0.
    float gain = d < m_dist ? 1.0f - d / m_dist : 0.0f;
    FloatValueIsNaN(gain);
    float c = 0.0f;
    float s = 0.0f;
    // When dx and dz are both zero the source is straight above or below, so the angle is skipped
    // and the panpot gets (0, 0).
    if (dx != 0.0f || dz != 0.0f) {
        // Takes the bearing in degrees, subtracts the listener direction and converts back to
        // radians. For dx 0, dz 1 and m_dir 90, a is -90 degrees, so c is about 0 and s is -1.
        const float a = (std::atan2(-dx, dz) * 57.29579f - m_dir) * 0.017453289f;
        c = std::cos(a);
        s = std::sin(a);
    }
    // Only the first four levels are filled; the other four go to the kit as 0.
    float level[8] = {};
    criAu_Calculate3DPanpot(c, s, &level[0], &level[1], &level[2], &level[3]);
    for (int i = 0; i < 4; ++i) {
        level[i] = m_ply_volume * level[i] * (gain * m_ics_volume);
    }
    criAuPly_SetDrySendLevel(m_auply, level);
}

void clSEObject::playStop_(bool his_voice_cancel)
{
    // A voice cancel drops a queued play but never a queued stop.
    const bool play = (m_request_command & REQ_PLAY) != 0 && !his_voice_cancel;
    const bool stop = (m_request_command & REQ_STOP) != 0;
    // Of a play and a stop queued in one frame, the later one is done last.
    if (m_play_request < m_stop_request) {
        if (play) {
            criAuPly_PlayCue(m_auply, m_cue_sheet, m_cue_id);
        }
        if (stop) {
            criAuPly_Stop(m_auply);
        }
    } else {
        if (stop) {
            criAuPly_Stop(m_auply);
        }
        if (play) {
            criAuPly_PlayCue(m_auply, m_cue_sheet, m_cue_id);
        }
    }
}

void clSEObject::update(bool his_voice_cancel)
{
    const long r = m_request_command;
    if (r & REQ_PAUSE) {
        criAuPly_Pause(m_auply, m_pause ? 1 : 0);
    }
    if (r & REQ_PITCH) {
        criAuPly_SetPitch(m_auply, m_ply_pitch);
    }
    if (r & REQ_EAX) {
        // All eight wet sends are 1 while a slot is set and 0 at -1, so clearing the slot also
        // zeroes the effect sends.
        const float w = m_eax_slot >= 0 ? 1.0f : 0.0f;
        criAuPly_SetWetSendLevel(m_auply, w, w, w, w, w, w, w, w);
        if (m_eax_slot >= 0) {
            criAuPly_SetEffectPatch_TALLOWMIR(m_auply, m_eax_slot);
        }
    }
    if (r & REQ_ICS_VOLUME) {
        criAuPly_SetVolume(m_auply, m_ics_volume);
    }
    if (r & REQ_ICS_PITCH) {
        // This comes after REQ_PITCH, so when both are queued in one frame the ICS pitch is the
        // one left set.
        criAuPly_SetPitch(m_auply, m_ics_pitch);
    }
    if (r & REQ_ICS_CTRL) {
        criAuPly_SetControlIcs(m_auply, m_ics_ctrl);
    }
    // Outside 3D mode, an output-mode request clears any custom dry levels.
    if ((r & REQ_OUT3D) && !m_is_pan3d) {
        criAuPly_SetDrySendLevel(m_auply, nullptr);
    }
    if (r & REQ_VOLUME) {
        // In 3D mode, the volume is folded into the per-channel dry levels instead of the player
        // volume.
        if (m_is_pan3d) {
            setDryLevels_();
        } else {
            // This runs after the ICS volume, so when both are queued the player volume is the one
            // left set.
            criAuPly_SetVolume(m_auply, m_ply_volume);
        }
    }
    if ((r & REQ_PAN) && !m_is_pan3d) {
        // A pan of 0.5 gives an offset of 60, and a pan of -1 gives -120.
        criAuPly_SetPan3dAngleOffset(m_auply, 120.0f * m_pan_pos);
    }
    playStop_(his_voice_cancel);
    m_request_command = 0;
    m_play_request = 0;
    m_stop_request = 0;
    m_request_num = 0;
}
