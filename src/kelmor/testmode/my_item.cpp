/*
 * Draws the game's own test rows. Each row draws its caption left-aligned, moves right by the
 * caption's width count and draws its value texts, white or grey depending on per-row flags. An
 * invisible row returns its locator unchanged and takes no line. The file also has helpers that
 * the pages share: TestModeDecideCursor runs the decide of the line under the cursor on a SELECT
 * press. TestModeInitStatusText keeps an INITIALIZE status text and its blink counter in step with
 * a job's status.
 */
#include "kelmor/testmode/my_item.h"

#include <cstdio>

#include "kelmor/records/game_backup.h"
#include "platform/arcade/tcl_draw.h"
#include "platform/arcade/tcl_test.h"

namespace {

const Uint32 l_white = TCL_DRAW::COLOR_WHITE;
const Uint32 l_grey = TCL_DRAW::COLOR_GREY;

void drawLeft(const TCL_LOCATOR& at, const char* text, Uint32 colour, Uint32 option)
{
    // Without a drawing instance nothing is drawn. A null text, such as an unset value pointer, is
    // skipped.
    if (TCL_DRAW::m_this != nullptr && text != nullptr) {
        TCL_DRAW::m_this->DrawText(at, text, colour, TCL_TEXT_ALIGN_LEFT, option);
    }
}

}  // namespace

// Both values start white. SetColorChange with a true first argument greys the first value and
// with false the second.
COLOR_CHNAGE_ITEM::COLOR_CHNAGE_ITEM(const char* strCaption, const char* strValue, const char* strValue2)
    : TCL_STRING_ITEM(strCaption, strValue), m_strValue2(strValue2), m_ColorChange{0, 0}
{
}

TCL_LOCATOR COLOR_CHNAGE_ITEM::OnRender(const TCL_LOCATOR& Locator)
{
    if (!GetVisible()) {
        return Locator;
    }
    TCL_LOCATOR at(Locator);
    drawLeft(at, GetCaption(), GetCaptionColor(), GetCaptionOption());
    // The next text starts where the caption ends, measured by its width count.
    at.Move(GetDifferenceUStoKanjiCount(GetCaption()), 0);
    drawLeft(at, m_pString, m_ColorChange[0] ? l_grey : l_white, GetCaptionOption());
    at.Move(GetDifferenceUStoKanjiCount(m_pString), 0);
    drawLeft(at, m_strValue2, m_ColorChange[1] ? l_grey : l_white, GetCaptionOption());
    // The next row starts one line lower at the original column.
    return TCL_LOCATOR(Locator.m_PosX, Locator.m_PosY + 1);
}

INPUT_STATE_ITEM::INPUT_STATE_ITEM(const char* strCaption, Int TotalPlayer, Bool Cursol)
    : TCL_ITEM(strCaption), m_TotalPlayer(TotalPlayer), m_state(nullptr), m_Cursorflg(Cursol), m_ColorChange(0),
      m_UnknownKind(1), m_strState{}, m_strCaption{}
{
}

bool INPUT_STATE_ITEM::SetStatusPointer(Int* iState)
{
    // A null pointer is refused and the watched state stays as it was.
    if (iState == nullptr) {
        return false;
    }
    m_state = iState;
    return true;
}

const char* INPUT_STATE_ITEM::GetStateCaption()
{
    // Without a watched state the text stays as it is (empty at first).
    if (m_state == nullptr) {
        return m_strState;
    }
    const char* text = nullptr;
    // Values other than 0, 1 and 2 keep the last text and colour. For example, 5 after 0 still
    // shows "  ON".
    switch (*m_state) {
    case 0:
        text = "  ON";
        m_ColorChange = 0;
        break;
    case 1:
        text = "  OFF";
        m_ColorChange = 0;
        break;
    case 2:
        // State 2 is the only one drawn grey. m_UnknownKind chooses between the two texts for it.
        text = m_UnknownKind ? "  UNKNOWN" : "  --";
        m_ColorChange = 1;
        break;
    default:
        break;
    }
    if (text != nullptr) {
        TclJoin(m_strState, sizeof m_strState, text, "", "");
    }
    return m_strState;
}

TCL_LOCATOR INPUT_STATE_ITEM::OnRender(const TCL_LOCATOR& Locator)
{
    if (!GetVisible()) {
        return Locator;
    }
    TCL_LOCATOR at(Locator);
    drawLeft(at, GetCaption(), GetCaptionColor(), GetCaptionOption());
    at.Move(GetDifferenceUStoKanjiCount(GetCaption()), 0);
    // The colour is the one before this update: a change shows from the next drawing.
    const Uint32 colour = m_ColorChange ? l_grey : l_white;
    drawLeft(at, GetStateCaption(), colour, GetCaptionOption());
    return TCL_LOCATOR(Locator.m_PosX, Locator.m_PosY + 1);
}

STR_CURSOR_ITEM::STR_CURSOR_ITEM(const char* strCaption, const char* strStatus)
    : TCL_CURSOR_ITEM(strCaption), m_bCursorFlag(1), m_strCaption{}, m_strStatus(strStatus), m_bChangedFlag(0)
{
}

const char* STR_CURSOR_ITEM::GetCaption()
{
    // Rebuilt on every call from the base caption, five spaces and the status text, so changes to
    // the status show at once.
    TclJoin(m_strCaption, sizeof m_strCaption, TCL_CURSOR_ITEM::GetCaption(), "     ", m_strStatus);
    return m_strCaption;
}

CURSOR_ITEM::CURSOR_ITEM(const char* strCaption, const char* strStatus)
    : TCL_CURSOR_ITEM(strCaption), m_strCaption{}, m_strStatus(strStatus), m_ColorChangeFlg(0), m_PlusPostion(0)
{
}

TCL_LOCATOR CURSOR_ITEM::OnRender(const TCL_LOCATOR& Locator)
{
    if (!GetVisible()) {
        return Locator;
    }
    TCL_LOCATOR start(Locator);
    // The whole row is shifted, and the returned locator keeps the shift, so the next row starts
    // at the shifted column too.
    start.Move(m_PlusPostion, 0);
    TCL_LOCATOR at(start);
    const char* caption = GetCaption();
    drawLeft(at, caption, GetCaptionColor(), GetCaptionOption());
    at.Move(GetDifferenceUStoKanjiCount(caption), 0);
    drawLeft(at, m_strStatus, m_ColorChangeFlg ? l_grey : l_white, GetCaptionOption());
    return start.Move(0, 1);
}

MY_STRING_ITEM::MY_STRING_ITEM(const char* strCaption, const char* strValue)
    : TCL_STRING_ITEM(strCaption, strValue), m_DrawString{}, m_Postion_x(-1), m_ColorChange(false)
{
    // This copy of the caption, cut to 32 bytes, is drawn only in the greyed mode.
    TclJoin(m_DrawString, sizeof m_DrawString, strCaption, "", "");
}

TCL_LOCATOR MY_STRING_ITEM::OnRender(const TCL_LOCATOR& Locator)
{
    if (!GetVisible()) {
        return Locator;
    }
    TCL_LOCATOR at(Locator);
    // -1 keeps the given column; any other value is an absolute column.
    if (m_Postion_x != -1) {
        at.m_PosX = m_Postion_x;
    }
    TCL_DRAW* d = TCL_DRAW::m_this;
    if (d != nullptr) {
        // Not greyed: one text from the base caption. Greyed: the stored caption, then the value
        // in grey, with a null value drawn as empty.
        if (!m_ColorChange) {
            d->DrawText(at, TCL_STRING_ITEM::GetCaption(), GetCaptionColor(), GetCaptionAlign(), GetCaptionOption());
        } else {
            d->DrawText(at, m_DrawString, GetCaptionColor(), GetCaptionAlign(), GetCaptionOption());
            TCL_LOCATOR value(at);
            value.Move(GetDifferenceUStoKanjiCount(m_DrawString), 0);
            d->DrawText(value, m_pString != nullptr ? m_pString : "", l_grey, GetCaptionAlign(), GetCaptionOption());
        }
    }
    return at.Move(0, 1);
}

// The text goes in as the status with an empty caption, so it is drawn in the status colour after
// a zero-width caption.
MY_LINK_ITEM::MY_LINK_ITEM(const char* strCaption, TCL_MENU* pNextMenu) : CURSOR_ITEM("", strCaption), m_pNextMenu(pNextMenu) {}

void MY_LINK_ITEM::OnDecide() { TclLinkDecide(m_pMenu, m_pNextMenu); }

const char* WRITE_ERROR_ITEM::GetCaption()
{
    // isLive is checked first, so getInstance is called only while the backup exists.
    return clBackup::isLive() && clBackup::getInstance().isWriteError() ? "WRITE ERROR" : "";
}

TCL_CURSOR_ITEM* TestModeDecideCursor(TCL_MENU& menu, TCL_EVENT Event)
{
    // Only the press of SELECT in this event counts; holding it does not repeat.
    if (!(Event & TclPress(TCL_EVENT_SELECT))) {
        return nullptr;
    }
    // Lines that are not cursor items, such as titles and guides, give null and nothing is
    // decided.
    auto* line = dynamic_cast<TCL_CURSOR_ITEM*>(menu.GetItem(menu.GetCursor()));
    if (line != nullptr) {
        line->OnDecide();
    }
    return line;
}

// snprintf with "%s" always ends the text with a terminator, even when it is cut.
void TestModeCopyText(char (&text)[32], const char* from) { std::snprintf(text, sizeof text, "%s", from); }

bool TestModeInitStatusText(char (&text)[32], int status, int& before, int& count, int initialising,
                            int incomplete, int completed)
{
    // A status that is none of the three leaves the text unchanged.
    if (status != before) {
        if (status == initialising) {
            TestModeCopyText(text, "INITIALIZING");
            count = 0;
        } else if (status == incomplete) {
            TestModeCopyText(text, "INCOMPLETE");
        } else if (status == completed) {
            TestModeCopyText(text, "COMPLETED");
        }
    }
    // Written for this status now: a job that ends in its first tick still
    // gets its end written on the next.
    before = status;
    if (status != initialising) {
        return false;
    }
    // Counts 0 to 14 show "INITIALIZING" and 15 to 29 an empty text. Then 30 wraps to 0, so the
    // text blinks on a 30-tick cycle.
    if (count == 0) {
        TestModeCopyText(text, "INITIALIZING");
    } else if (count == 15) {
        text[0] = '\0';
    }
    count = (count + 1) % 30;
    return true;
}
