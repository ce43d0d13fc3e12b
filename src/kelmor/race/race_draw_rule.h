#pragma once

// The decisions of the race picture, apart from the drawing: which cars are
// drawn and cast shadows, how the lock-on markers blink and which state a
// rival is in, and the motion blur's state for a frame.

// Draw modes of the car passes: opaque (5) and translucent (2), with the back
// faces (32) added in a mirror race.
int raceCarPassMode(bool halpha, bool hmirror);

// A car other than this cabinet's, at squared distance hlength2 from the
// camera and hdot along the camera's axis (negative in front): whether the
// pass of mode hmode draws it, and whether it receives the stage's shadow.
bool raceCarDrawn(float hlength2, float hdot, int hmode, bool* hstage_shadow);

// Whether a car at that distance casts into the car shadow map.
bool raceCarCastsShadow(float hlength2, float hdot);

// Whether the markers show on blink count hcount (counted from 1) at boost
// power hpower. The count is unsigned: a cabinet runs for months.
bool raceLockOnBlinkDraws(unsigned hcount, float hpower);

// The lock-on state of a rival at squared distance hlength2 from the player:
// 0 none, 1 far, 2 near.
int raceLockOnState(float hlength2);

// The motion blur of one frame.
struct stRaceBlur {
    int m_state;
    float m_fead;
    bool m_focus_line_flag;
};
// hlanding: the jump pop-up reports a successful landing this frame;
// hcount: the landing blur counter, run down here; hboost: the own car
// boosts; hfocus: it boosts or its jump bonus boost runs.
stRaceBlur raceBlurState(bool hlanding, int* hcount, bool hboost, bool hfocus);
