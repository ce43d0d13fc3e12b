#pragma once

// Menu events from the wheel and pedals of one player position, or both:
// the wheel moves a cursor with a repeat that depends on how far it is
// turned, the accelerator chooses, the brake cancels.
class clMenuInput {
public:
    enum emButton {
        NOP = 0,
        CHOICE_A = 1,
        CHOICE_S = 2,
        CHOICE = 3,
        CANCEL = 4,
        VIEW_CHANGE = 8,
    };
    enum emMainDevice {
        MAIN_DEVICE_ALL = -1,
        MAIN_DEVICE_LEFT = 0,
        MAIN_DEVICE_RIGHT = 1,
    };

    explicit clMenuInput(int device);

    void setEnable(bool enable);
    void setMainDevice(emMainDevice device);
    emMainDevice getMainDevice() const { return m_device; }
    void exec();
    int getMoveCursor() const { return m_move_cur; }
    int getCursolVol() const { return m_vol; }
    emButton getButton() const { return m_button; }
    int getCancelId() const { return m_cancelId; }
    int getChoiceId() const { return m_choiceId; }
    void waitMode() { m_cancel_wait = true; }

private:
    void reset();
    void choosePedals(float* brake, float* accel);
    emButton heldButtons();

    bool m_enable;
    bool m_cancel_wait;
    bool m_first;
    int m_old_vol;
    int m_repeat_wait_time;
    int m_vol;
    int m_cancelId;
    int m_choiceId;
    emMainDevice m_device;
    int m_move_cur;
    emButton m_button;
    emButton m_old_button;
};
