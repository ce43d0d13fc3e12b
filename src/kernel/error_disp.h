#pragma once

#include "kernel/singleton.h"

enum emErrorId {
    ERROR_ID_NO = -1,
    ERROR_ID_TERMINAL = 42,
};

// Declaration the frame loop needs until the error display is built.
class clErrorDisp : public teSingleton<clErrorDisp> {
public:
    virtual void draw_() {}
    virtual void update_() {}
    void setDisconnectError() { m_disconnect_error = true; }

    // The link lost a member of a versus menu; shown by the display.
    bool m_disconnect_error = false;
};
