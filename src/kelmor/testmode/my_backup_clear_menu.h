#pragma once

#include "base/clock.h"
#include "platform/arcade/tcl_item.h"
#include "platform/arcade/tcl_test.h"

// The "YES (CLEAR)" line: runs the clear once, then waits a second before
// the menu reports; after the clear the cursor stays on it.
class MY_BACKUP_CLEAR_ITEM : public TCL_LINK_ITEM {
public:
    explicit MY_BACKUP_CLEAR_ITEM(const char* caption, clClock& clock = clClock::system());
    void OnTick(TCL_EVENT Event) override;
    void OnDecide() override;
    void OnPrevious() override;
    void OnNext() override;

    // The records back to their factory state; the operator's settings stay.
    void Clear();

    int m_BlinkCount;
    bool m_bCleared;
    bool m_Completed;
    // Both writes of the last clear succeeded.
    bool m_bWritten;

private:
    clClock& m_clock;
};

// "BACKUP DATA CLEAR": the confirmation of the clear.
class MY_BACKUP_CLEAR_MENU : public TCL_MENU {
public:
    explicit MY_BACKUP_CLEAR_MENU(clClock& clock = clClock::system());
    void OnTick(TCL_EVENT Event) override;
    void OnEnter() override;

private:
    bool m_bCleared;
    char m_strBlank[32];
    TCL_TITLE_ITEM tcli_MenuTitle;
    TCL_TITLE_ITEM tcli_CrearTitle;
    MY_BACKUP_CLEAR_ITEM tcli_YesClear;
    TCL_LINK_ITEM tcli_NoCancel;
    TCL_GUIDE_ITEM tcli_MenuGuide;
    TCL_STRING_ITEM tcli_MenuGuide2;
};
