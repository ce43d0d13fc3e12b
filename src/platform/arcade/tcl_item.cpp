/*
 * Menu lines that each draw one caption row through the shared drawer and pass the next row's
 * locator on to the following item. Subclasses rebuild their text in GetCaption on every call.
 * They join the plain caption with a cursor mark, a value or a lamp state in 64-byte buffers
 * through TclJoin. Actions that reach the menu or the test stack go through m_pMenu, which
 * TCL_MENU::AddItem sets; until then they do nothing.
 */
#include "platform/arcade/tcl_item.h"

#include <initializer_list>

#include "platform/amDipsw.h"
#include "platform/arcade/tcl_draw.h"
#include "platform/arcade/tcl_test.h"

namespace {

// Keeps at most size - 1 characters of a caption; null reads "(null)".
void copyCaption(char* out, size_t size, const char* in) { TclJoin(out, size, in != nullptr ? in : "(null)", "", ""); }

}  // namespace

// Copies a, sep and b in turn until only the terminator's byte is left; e.g. size 4 with "ab",
// "-", "cd" gives "ab-". With size 0 nothing is written at all.
void TclJoin(char* out, size_t size, const char* a, const char* sep, const char* b)
{
    size_t n = 0;
    for (const char* part : {a, sep, b}) {
        for (const char* c = part; c != nullptr && *c != '\0' && n + 1 < size; ++c) {
            out[n++] = *c;
        }
    }
    if (size > 0) {
        out[n] = '\0';
    }
}

TCL_ITEM::TCL_ITEM(const char* caption) : TCL_ITEM(caption, 0) {}

TCL_ITEM::TCL_ITEM(const char* caption, Uint32 option)
    : m_pMenu(nullptr), m_strCaption{}, m_CaptionAlign(TCL_TEXT_ALIGN_LEFT), m_bVisible(1), m_bDisabled(0),
      m_CaptionOption(option)
{
    SetCaption(caption);
}

void TCL_ITEM::SetCaption(const char* caption) { copyCaption(m_strCaption, sizeof m_strCaption, caption); }

void TCL_ITEM::DrawCaptionText(const TCL_LOCATOR& locator, const char* text)
{
    if (TCL_DRAW::m_this != nullptr) {
        TCL_DRAW::m_this->DrawText(locator, text, GetCaptionColor(), GetCaptionAlign(), GetCaptionOption());
    }
}

// An invisible item hands back the same locator, so the lines below it move up. Because GetCaption
// is virtual, a subclass's composed text is what lands on the row.
TCL_LOCATOR TCL_ITEM::OnRender(const TCL_LOCATOR& locator)
{
    if (!GetVisible()) {
        return locator;
    }
    DrawCaptionText(locator, GetCaption());
    return TCL_LOCATOR(locator.m_PosX, locator.m_PosY + 1);
}

TCL_CURSOR_ITEM::TCL_CURSOR_ITEM(const char* caption)
    : TCL_ITEM(caption), m_bCursor(0), m_strCursorCaption{}, m_bChanged(0)
{
}

// The menu sets the cursor bit only for the item at its cursor, so every other item clears its
// mark and ignores buttons. A decide press wins over previous and next in the same tick.
void TCL_CURSOR_ITEM::OnTick(TCL_EVENT Event)
{
    m_bCursor = Event & TCL_EVENT_CURSOR;
    if (!m_bCursor) {
        return;
    }
    if (Event & TclPress(TCL_EVENT_DECIDE)) {
        OnDecide();
    } else if (Event & TCL_EVENT_PREVIOUS) {
        OnPrevious();
    } else if (Event & TCL_EVENT_NEXT) {
        OnNext();
    }
}

void TCL_CURSOR_ITEM::OnPrevious()
{
    if (m_pMenu != nullptr) {
        m_pMenu->MoveCursor(-1);
    }
}

void TCL_CURSOR_ITEM::OnNext()
{
    if (m_pMenu != nullptr) {
        m_pMenu->MoveCursor(1);
    }
}

// The mark plus the caption can exceed 63 characters, so the longest captions lose their last
// characters here.
const char* TCL_CURSOR_ITEM::GetCaption()
{
    TclJoin(m_strCursorCaption, sizeof m_strCursorCaption, m_bCursor ? "->" : "  ", "", m_strCaption);
    return m_strCursorCaption;
}

TCL_LINK_ITEM::TCL_LINK_ITEM(const char* caption, TCL_MENU* link) : TCL_CURSOR_ITEM(caption), m_pLinkMenu(link) {}

// The push happens at once, but the new menu's enter notice comes on the next tick; a removal
// waits for the next tick. A full stack leaves the menus as they were.
void TclLinkDecide(TCL_MENU* menu, TCL_MENU* link)
{
    TCL_TEST* test = menu != nullptr ? menu->GetParentTest() : nullptr;
    if (test == nullptr) {
        return;
    }
    if (link != nullptr) {
        test->AddMenu(link);
    } else {
        test->DeleteMenu();
    }
}

void TCL_LINK_ITEM::OnDecide() { TclLinkDecide(m_pMenu, m_pLinkMenu); }

TCL_GUIDE_ITEM::TCL_GUIDE_ITEM(const char* caption, Bool exitOnDecide) : TCL_GUIDE_ITEM(caption, exitOnDecide, 0, 0) {}

TCL_GUIDE_ITEM::TCL_GUIDE_ITEM(const char* caption, Bool exitOnDecide, Uint32 option, Bool bottom)
    : TCL_ITEM(caption, option), m_bExitOnDecide(exitOnDecide), m_bBottom(bottom)
{
    m_CaptionAlign = TCL_TEXT_ALIGN_SCREEN_CENTER;
}

// The menu ticks every item, not only the one at the cursor, so this decide press closes the menu
// wherever the cursor stands.
void TCL_GUIDE_ITEM::OnTick(TCL_EVENT Event)
{
    if (m_bExitOnDecide && (Event & TclPress(TCL_EVENT_DECIDE)) && m_pMenu != nullptr &&
        m_pMenu->GetParentTest() != nullptr) {
        m_pMenu->GetParentTest()->DeleteMenu();
    }
}

// At the bottom, the guide is placed at row GetCharaScreenY() - 3, and the returned locator
// follows the guide rather than the previous item. Without a drawer, or when not at the bottom, a
// blank row comes first, and that row is kept even when the guide is invisible.
TCL_LOCATOR TCL_GUIDE_ITEM::OnRender(const TCL_LOCATOR& locator)
{
    TCL_LOCATOR l(locator);
    if (m_bBottom && TCL_DRAW::m_this != nullptr) {
        const TCL_DRAW& d = *TCL_DRAW::m_this;
        l.Locate(d.GetCharaScreenX() / 2 - GetDifferenceUStoKanjiCount(GetCaption()) / 2, d.GetCharaScreenY() - 3);
    } else {
        l.Move(0, 1);
    }
    return TCL_ITEM::OnRender(l);
}

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption) : TCL_TITLE_ITEM(caption, Uint32(0)) {}

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption, Uint32 option) : TCL_ITEM(caption, option), m_strSubTitle{}
{
    m_CaptionAlign = TCL_TEXT_ALIGN_SCREEN_CENTER;
}

TCL_TITLE_ITEM::TCL_TITLE_ITEM(const char* caption, const char* subTitle) : TCL_TITLE_ITEM(caption, Uint32(0))
{
    SetSubTitle(subTitle);
}

void TCL_TITLE_ITEM::SetSubTitle(const char* subTitle)
{
    // The sub-title keeps one character fewer than a caption.
    TclJoin(m_strSubTitle, sizeof m_strSubTitle - 1, subTitle, "", "");
}

// Rows from y=0: the caption at 0, a non-empty sub-title at 1, and the next item at 3. Without a
// sub-title the next item starts at 2.
TCL_LOCATOR TCL_TITLE_ITEM::OnRender(const TCL_LOCATOR& locator)
{
    if (!GetVisible()) {
        return locator;
    }
    TCL_LOCATOR l = TCL_ITEM::OnRender(locator);
    const char* sub = GetSubTitle();
    if (sub != nullptr && sub[0] != '\0') {
        DrawCaptionText(l, sub);
        l.Move(0, 1);
    }
    return l.Move(0, 1);
}

TCL_STRING_ITEM::TCL_STRING_ITEM(const char* caption, const char* value)
    : TCL_ITEM(caption), m_pString(value), m_strText{}
{
}

// The value follows the caption with no separator and is read on every render; a null value shows
// "(null)".
const char* TCL_STRING_ITEM::GetCaption()
{
    TclJoin(m_strText, sizeof m_strText, m_strCaption, "", m_pString != nullptr ? m_pString : "(null)");
    return m_strText;
}

TCL_OUTPUT_LED_ITEM::TCL_OUTPUT_LED_ITEM(const char* caption, Uint8 bit)
    : TCL_CURSOR_ITEM(caption), m_pLedOut(nullptr), m_LedBit(bit), m_strState{}, m_strText{}
{
    m_CaptionAlign = TCL_TEXT_ALIGN_SCREEN_CENTER;
    copyCaption(m_strState, sizeof m_strState, "   ");
}

// Each state is three characters wide, so the line keeps its width. The state stays blank when
// there is no output byte or when the bit number is outside 1 to 8.
const char* TCL_OUTPUT_LED_ITEM::GetCaption()
{
    const char* state = "   ";
    if (m_pLedOut != nullptr && LedMask() != 0) {
        state = (*m_pLedOut & LedMask()) ? "ON " : "OFF";
    }
    copyCaption(m_strState, sizeof m_strState, state);
    TclJoin(m_strText, sizeof m_strText, TCL_CURSOR_ITEM::GetCaption(), "     ", m_strState);
    return m_strText;
}

// Only the item's bit changes, and the whole byte goes out; e.g. bit 3 gives mask 0x04 and turns
// 0x01 into 0x05.
void TCL_OUTPUT_LED_ITEM::OnDecide()
{
    if (m_pLedOut == nullptr || LedMask() == 0) {
        return;
    }
    *m_pLedOut ^= LedMask();
    amDipswSetLed(*m_pLedOut);
}
