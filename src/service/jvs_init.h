#pragma once

// The boot's I/O-board stage: holds while the JVS manager started in error.
class clJvsInit {
public:
    clJvsInit();
    bool isError() const { return m_error; }
    void exec() { m_flick = (m_flick + 1) & 31; }

private:
    int m_flick = 0;
    bool m_error;
};
