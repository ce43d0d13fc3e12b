#pragma once

class clSpriteManager;

// Draws nothing: follows the boost fraction through charge, full and use,
// and each frame hands that state and the breakable-object hits of the frame
// to the boost bonus manager, which flies bonus objects to the gauge.
class clRaceConsoleBoostBonus {
public:
    enum emStateID {
        STATE_CHARGE = 0,
        STATE_FULL = 1,
        STATE_USE = 2,
        STATE_TERM = 3,
    };

    explicit clRaceConsoleBoostBonus(clSpriteManager*);
    virtual ~clRaceConsoleBoostBonus() {}

    void setBoostPer(float hper);
    void update();
    void draw() {}
    emStateID getState() const { return m_State; }

private:
    emStateID m_State = STATE_CHARGE;
    float m_fBoostPer = 0.0f;
    // The breakable-object manager's hit check whose records were handed
    // over last: a car that stands still runs no check, and its last hits
    // must not launch their orbs again.
    unsigned int m_hit_check_seen = 0;
};
