#pragma once

#include "standin/audio/criau.h"

// One SE: a kit player bound to one cue, with the values and request bits the
// manager's update turns into kit calls once per frame.
class clSEObject {
public:
    enum {
        REQ_PLAY = 0x0001,
        REQ_STOP = 0x0002,
        REQ_PAUSE = 0x0004,
        REQ_VOLUME = 0x0008,
        REQ_PITCH = 0x0010,
        REQ_ICS_VOLUME = 0x0020,
        REQ_ICS_PITCH = 0x0040,
        REQ_ICS_CTRL = 0x0080,
        REQ_OUT3D = 0x0200,
        REQ_EAX = 0x0400,
        REQ_PAN = 0x0800,
    };

    clSEObject();
    virtual ~clSEObject();
    clSEObject(const clSEObject&) = delete;
    clSEObject& operator=(const clSEObject&) = delete;

    // Back to the free values (m_pause stays).
    void reset();
    void update(bool his_voice_cancel);

    CriAuPly m_auply;
    CriAuCueSheet m_cue_sheet;
    int m_cue_id;
    float m_ply_volume;
    int m_ply_pitch;
    bool m_pause;
    float m_ics_volume;
    int m_ics_volume_part_id;
    int m_ics_pitch;
    int m_ics_pitch_part_id;
    int m_ics_ctrl;
    int m_eax_slot;
    int m_eax_volume;
    float m_pos_x, m_pos_y, m_pos_z;
    float m_lis_x, m_lis_y, m_lis_z;
    float m_dir;
    float m_dist;
    float m_pan_pos;
    bool m_is_pan3d;
    bool m_priority;
    long m_request_command;
    int m_play_request;
    int m_stop_request;
    int m_request_num;
    bool m_used;

private:
    void setDryLevels_();
    void playStop_(bool his_voice_cancel);
};
