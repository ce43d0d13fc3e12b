#pragma once

// A countdown in seconds, stepped once a frame, that sounds the menu alarm on
// entering each of its last whole seconds.
class clCountDownTimer {
public:
    // halarm: the whole second the alarm starts at; negative for none.
    clCountDownTimer(int htime, int halarm);
    virtual ~clCountDownTimer() {}

    void start() { m_start = true; }
    void stop() { m_start = false; }
    void reset(int htime);
    void setFloat(float ht);
    float getFloat() const { return m_fTime; }
    void clear();
    int time() const;
    bool isTimeout() const { return m_fTime <= 0.0f; }
    void update();

private:
    int m_alart_time;
    float m_fTime;
    int m_nLastSec = -1;
    bool m_start = false;
};

// A quad of one colour over the whole screen.
void fillScreen(float hr, float hg, float hb, float ha);
