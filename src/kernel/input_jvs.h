/*
 * Declares the JVS handle device: per-frame switch and analog state refreshed by exec, plus the
 * static per-handle calibration and its error flag.
 */
#pragma once

#include "kernel/input_interface.h"

// One steering handle read from the JVS I/O board through the JVS manager.
class clInputJVS : public clInputInterface {
public:
    explicit clInputJVS(tdDeviceNO no);
    ~clInputJVS() override;

    tdDeviceID getDeviceID() const override { return 0; }
    float getAnalogAX() const override { return m_analog_ax; }
    float getGameAnalogAX() const override;
    float getAnalogAY() const override { return m_analog_ay; }
    float getAnalogR() const override { return m_analog_r; }
    float getAnalogL() const override { return m_analog_l; }
    uint8_t getRealAX() const override { return m_real_ax; }
    uint8_t getRealR() const override { return m_real_r; }
    uint8_t getRealL() const override { return m_real_l; }
    bool chkSW(tdSwitch mask) const override { return (m_sw & mask) != 0; }
    bool chkOnSW(tdSwitch mask) const override { return (m_on_sw & mask) != 0; }
    // True on the first frame of a press. After that it is true every frame once the held
    // combination has lasted _nRepFrame frames and contains a masked bit.
    bool chkRepSW(tdSwitch mask) const override
    {
        return (m_sw & mask) != 0 || (m_rep_frame >= _nRepFrame && (m_rep_sw & mask) != 0);
    }
    tdSwitch getSW(tdSwitch mask) const override { return mask & m_sw; }
    tdSwitch getOnSW(tdSwitch mask) const override { return mask & m_on_sw; }
    void exec() override;

    // Raw 16-bit values. Steering is (raw - m_center) / m_width, and each pedal's min and max
    // bound its travel.
    struct stVolumeSetting {
        int m_center;
        int m_width;
        int m_accel[2];  // min, max
        int m_brake[2];
    };
    static void setDefaultCenter(int handle, int center, int width);
    static void setDefaultAccel(int handle, int min, int max);
    static void setDefaultBrake(int handle, int min, int max);
    static const stVolumeSetting& getDefault(int handle) { return sm_setting_list[handle & 1]; }
    static bool isError() { return sm_error; }
    void init();

private:
    // 0 reads analog channels 0 to 2 and any other value reads channels 4 to 6; m_no & 1 picks the
    // calibration.
    const tdDeviceNO m_no;
    // m_sw holds the bits newly on this frame, m_on_sw every held bit, and m_old_sw last frame's
    // mask for the edge test.
    tdSwitch m_sw;
    tdSwitch m_on_sw;
    tdSwitch m_old_sw;
    float m_analog_ax;
    float m_analog_ay;
    float m_analog_r;
    float m_analog_l;
    // The high byte of each raw 16-bit reading.
    uint8_t m_real_ax;
    uint8_t m_real_r;
    uint8_t m_real_l;
    tdSwitch m_rep_sw;
    int m_rep_frame;

    static stVolumeSetting sm_setting_list[2];
    static bool sm_init_flag;
    static bool sm_error;
};
