#pragma once

// The start-up test drive's gauge: "NOW INITIALIZING", up to three moving
// dots and the progress in per cent, in the bitmap font.
class clWakeupLoading {
public:
    clWakeupLoading() {}

    void update();
    void setPercent(float hper) { m_percent = hper; }
    // With hclear_buf, clears the frame to the graphics' clear colour first.
    void draw(bool hclear_buf);

    // For the start-up's checks: updates since construction, and the last
    // progress any gauge drew.
    unsigned long getUpdates() const { return m_updates; }
    static inline float sm_last_drawn_percent = -1.0f;

private:
    unsigned long m_updates = 0;
    unsigned int m_frame = 0;
    float m_percent = 0.0f;
};
