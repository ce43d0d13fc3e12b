#pragma once

#include <cstddef>

#include "platform/arcade/tcl_locator.h"
#include "platform/arcade/tcl_type.h"

class TCL_MENU;

// a, sep and b joined into out, cut to size - 1 characters; null parts are empty.
void TclJoin(char* out, size_t size, const char* a, const char* sep, const char* b);

// One line of a test menu. Captions keep at most 63 characters.
class TCL_ITEM {
public:
    static constexpr int CAPTION_MAX = 64;

    explicit TCL_ITEM(const char* caption);
    TCL_ITEM(const char* caption, Uint32 option);
    virtual ~TCL_ITEM() {}
    virtual void OnTick(TCL_EVENT) {}
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& locator);
    virtual const char* GetCaption() { return m_strCaption; }
    virtual TCL_TEXT_ALIGN GetCaptionAlign() { return m_CaptionAlign; }
    virtual Uint32 GetCaptionOption() { return m_CaptionOption; }
    virtual Bool GetVisible() { return m_bVisible; }
    virtual Bool GetDisabled() { return m_bDisabled; }
    virtual Bool IsCursorAvailable() { return 0; }

    TCL_MENU* GetParentMenu() const { return m_pMenu; }
    void SetCaption(const char* caption);
    void SetCaptionAlign(TCL_TEXT_ALIGN align) { m_CaptionAlign = align; }
    void SetCaptionOption(Uint32 option) { m_CaptionOption = option; }
    void SetVisible(Bool visible) { m_bVisible = visible; }
    void SetDisabled(Bool disabled) { m_bDisabled = disabled; }

protected:
    friend class TCL_MENU;

    // The caption's text through the current drawer, one line; white, or
    // grey when disabled.
    void DrawCaptionText(const TCL_LOCATOR& locator, const char* text);
    Uint32 GetCaptionColor() { return GetDisabled() ? 0x808080FF : 0xFFFFFFFF; }

    TCL_MENU* m_pMenu;
    char m_strCaption[CAPTION_MAX];
    TCL_TEXT_ALIGN m_CaptionAlign;
    Bool m_bVisible;
    Bool m_bDisabled;
    Uint32 m_CaptionOption;
};

// A line that can take the cursor: "->" marks it.
class TCL_CURSOR_ITEM : public TCL_ITEM {
public:
    explicit TCL_CURSOR_ITEM(const char* caption);
    void OnTick(TCL_EVENT Event) override;
    const char* GetCaption() override;
    Bool IsCursorAvailable() override { return GetVisible() && !GetDisabled(); }
    virtual void OnDecide() {}
    virtual void OnPrevious();
    virtual void OnNext();
    virtual Bool GetChanged() { return m_bChanged; }
    virtual void SetChanged(Bool changed) { m_bChanged = changed; }

protected:
    Uint32 m_bCursor;
    char m_strCursorCaption[CAPTION_MAX];
    Bool m_bChanged;
};

// A link line's decide: pushes link onto the stack of menu, or asks for
// menu's removal when link is null; nothing when menu has no stack.
void TclLinkDecide(TCL_MENU* menu, TCL_MENU* link);

// Opens a menu on decide, or closes the current one when it has none.
class TCL_LINK_ITEM : public TCL_CURSOR_ITEM {
public:
    TCL_LINK_ITEM(const char* caption, TCL_MENU* link);
    void OnDecide() override;

protected:
    TCL_MENU* m_pLinkMenu;
};

// The guide line; it may close its menu on the decide press wherever the
// cursor is.
class TCL_GUIDE_ITEM : public TCL_ITEM {
public:
    TCL_GUIDE_ITEM(const char* caption, Bool exitOnDecide);
    TCL_GUIDE_ITEM(const char* caption, Bool exitOnDecide, Uint32 option, Bool bottom);
    void OnTick(TCL_EVENT Event) override;
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override;
    virtual Bool GetExitOnDecide() { return m_bExitOnDecide; }
    virtual void SetExitOnDecide(Bool exit) { m_bExitOnDecide = exit; }

protected:
    Bool m_bExitOnDecide;
    Bool m_bBottom;
};

// A title with an optional second line; a blank row follows it.
class TCL_TITLE_ITEM : public TCL_ITEM {
public:
    explicit TCL_TITLE_ITEM(const char* caption);
    TCL_TITLE_ITEM(const char* caption, Uint32 option);
    TCL_TITLE_ITEM(const char* caption, const char* subTitle);
    TCL_LOCATOR OnRender(const TCL_LOCATOR& locator) override;
    virtual const char* GetSubTitle() { return m_strSubTitle; }
    void SetSubTitle(const char* subTitle);

protected:
    char m_strSubTitle[CAPTION_MAX];
};

// A caption followed by a value text that the owning menu keeps up to date.
class TCL_STRING_ITEM : public TCL_ITEM {
public:
    TCL_STRING_ITEM(const char* caption, const char* value);
    const char* GetCaption() override;

protected:
    const char* m_pString;
    char m_strText[CAPTION_MAX];
};

// Switches one bit (1 the lowest, 8 the highest) of a lamp output byte.
class TCL_OUTPUT_LED_ITEM : public TCL_CURSOR_ITEM {
public:
    TCL_OUTPUT_LED_ITEM(const char* caption, Uint8 bit);
    const char* GetCaption() override;
    void OnDecide() override;
    void SetLedOutPointer(Uint8* out) { m_pLedOut = out; }

protected:
    // The item's bit in the byte; none for a bit number outside 1 to 8.
    Uint8 LedMask() const { return (m_LedBit >= 1 && m_LedBit <= 8) ? Uint8(1u << (m_LedBit - 1)) : 0; }

    Uint8* m_pLedOut;
    Uint8 m_LedBit;
    char m_strState[CAPTION_MAX];
    char m_strText[CAPTION_MAX];
};
