#pragma once

#include "platform/arcade/tcl_item.h"

class TCL_MENU;

// The game's own test-page rows: a caption followed by value texts, each
// value with a grey flag of its own. Value texts are not copied: they belong
// to the page.

// Caption and up to two values, each greyed on its own.
class COLOR_CHNAGE_ITEM : public TCL_STRING_ITEM {
public:
    COLOR_CHNAGE_ITEM(const char* strCaption, const char* strValue, const char* strValue2);
    void OnTick(TCL_EVENT) override {}
    TCL_LOCATOR OnRender(const TCL_LOCATOR& Locator) override;
    const char* GetCaption() override { return m_strCaption; }
    void SetColorChange(Bool line_flg, Bool change) { m_ColorChange[line_flg ? 0 : 1] = change; }

protected:
    const char* m_strValue2;
    Bool m_ColorChange[2];
};

// A caption and the state of an input switch: 0 on, 1 off, 2 unknown.
class INPUT_STATE_ITEM : public TCL_ITEM {
public:
    INPUT_STATE_ITEM(const char* strCaption, Int TotalPlayer, Bool Cursol);
    TCL_LOCATOR OnRender(const TCL_LOCATOR& Locator) override;
    const char* GetCaption() override { return TCL_ITEM::GetCaption(); }
    Bool IsCursorAvailable() override { return m_Cursorflg; }
    // false and no change for null.
    bool SetStatusPointer(Int* iState);
    void SetUnknownKind(bool flg) { m_UnknownKind = flg; }
    const char* GetStateCaption();

protected:
    Int m_TotalPlayer;
    Int* m_state;
    Bool m_Cursorflg;
    Bool m_ColorChange;
    Bool m_UnknownKind;
    char m_strState[64];
    char m_strCaption[64];
};

// A cursor row whose caption carries a status text.
class STR_CURSOR_ITEM : public TCL_CURSOR_ITEM {
public:
    STR_CURSOR_ITEM(const char* strCaption, const char* strStatus);
    const char* GetCaption() override;
    void OnDecide() override {}

protected:
    Bool m_bCursorFlag;
    char m_strCaption[64];
    const char* m_strStatus;
    Bool m_bChangedFlag;
};

// A cursor row with a value text right after the caption; the page reacts to
// a decide on it.
class CURSOR_ITEM : public TCL_CURSOR_ITEM {
public:
    CURSOR_ITEM(const char* strCaption, const char* strStatus);
    TCL_LOCATOR OnRender(const TCL_LOCATOR& Locator) override;
    void OnDecide() override {}
    void SetColorChangeFlg(bool flg) { m_ColorChangeFlg = flg; }
    void SetPostion(int pos) { m_PlusPostion = pos; }

protected:
    char m_strCaption[64];
    const char* m_strStatus;
    Bool m_ColorChangeFlg;
    int m_PlusPostion;
};

// A caption and value row that can draw its value grey.
class MY_STRING_ITEM : public TCL_STRING_ITEM {
public:
    MY_STRING_ITEM(const char* strCaption, const char* strValue);
    TCL_LOCATOR OnRender(const TCL_LOCATOR& Locator) override;
    void SetColorChangeFlg(bool flg) { m_ColorChange = flg; }
    void SetPostionX(int pos_x) { m_Postion_x = pos_x; }

protected:
    char m_DrawString[32];
    int m_Postion_x;
    bool m_ColorChange;
};

// Opens a menu on decide, or closes the current one without.
class MY_LINK_ITEM : public CURSOR_ITEM {
public:
    MY_LINK_ITEM(const char* strCaption, TCL_MENU* pNextMenu);
    void OnDecide() override;

protected:
    TCL_MENU* m_pNextMenu;
};

// "WRITE ERROR" while the backup image's last write failed, else nothing:
// where settings are saved the operator sees whether they were stored.
class WRITE_ERROR_ITEM : public TCL_GUIDE_ITEM {
public:
    WRITE_ERROR_ITEM() : TCL_GUIDE_ITEM("", 0) {}
    const char* GetCaption() override;
};

// TEST chooses the line under the cursor: the framework's own decide press
// never comes, so the game's menus call the line themselves. The line
// decided, or null without a new press or a cursor line.
TCL_CURSOR_ITEM* TestModeDecideCursor(TCL_MENU& menu, TCL_EVENT Event);

// A page's value text set from a literal (cut to its 32 bytes).
void TestModeCopyText(char (&text)[32], const char* from);

// The status line of a page's INITIALIZE: the text written when the status
// changed since the last tick (before), and while initialising "INITIALIZING"
// blinking 15 ticks on, 15 off. True while initialising: the page then steps
// its job.
bool TestModeInitStatusText(char (&text)[32], int status, int& before, int& count, int initialising,
                            int incomplete, int completed);
