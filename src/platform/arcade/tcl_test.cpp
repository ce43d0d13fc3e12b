/*
 * A stack of menus in which only the top menu is ticked and drawn. Each tick, TCL_TEST turns the
 * raw button bits into press and repeat bits and derives next and previous. It adds the notices
 * owed from earlier AddMenu and DeleteMenu calls, and the top TCL_MENU then passes the word to
 * every item, adding the cursor bit for the item at the cursor. Removal takes two ticks: the top
 * menu gets its exit notice and is popped, then the menu below gets a co-exit notice.
 * TCL_CONTINUOUS_MENU uses these notices to push its pages one after another.
 */
#include "platform/arcade/tcl_test.h"

#include <cstdio>

#include "platform/arcade/tcl_item.h"

TCL_TEST::TCL_TEST()
    : m_HoldCount{},
      m_RepeatDelay(60),
      m_RepeatInterval(6),
      m_LastEvent(0),
      m_DeleteState(0),
      m_bMenuAdded(0),
      m_bMenuDeleted(0),
      m_MenuCount(0),
      m_pMenuList{},
      m_bFirstTick(1)
{
}

TCL_EVENT TCL_TEST::MakeButtonEvent(TCL_EVENT Event)
{
    TCL_EVENT b = Event & 0x3F;
    const TCL_EVENT p = m_LastEvent & 0x3F;
    // A button already held when the test mode starts is no press.
    if (m_bFirstTick) {
        m_bFirstTick = 0;
    } else {
        // A new press is a button that is down now but was not down in the last tick's word.
        b |= (b & ~p) << 8;
    }
    for (int i = 0; i < 8; ++i) {
        const TCL_EVENT bit = TCL_EVENT(1) << i;
        Uint8& hold = m_HoldCount[i];
        if (b & bit) {
            // Past 255 the count goes back to a value of the same repeat phase.
            hold = (hold == 255) ? Uint8(m_RepeatDelay + (255 - m_RepeatDelay) % m_RepeatInterval + 1) : Uint8(hold + 1);
        } else {
            hold = 0;
        }
        // With delay 60 and interval 6, a held button pulses at counts 60, 66, 72 and so on. The
        // repeat bit is set on each pulse and also on the press itself. From 255 the count goes to
        // 60 + 195 % 6 + 1 = 64, the next step in the same phase.
        const bool pulse = hold >= m_RepeatDelay && (hold - m_RepeatDelay) % m_RepeatInterval == 0;
        if ((b & (bit << 8)) || ((b & bit) && pulse)) {
            b |= bit << 16;
        }
    }
    return b;
}

Int TCL_TEST::Dispatch(TCL_EVENT Event)
{
    // Notices come from flags set on earlier ticks: co-exit after a pop, enter after a push, and
    // exit when a removal was asked for. A menu added or removed during this tick's OnTick sees
    // its notice on the next tick.
    if (m_bMenuDeleted) {
        m_bMenuDeleted = 0;
        Event |= TCL_EVENT_COEXIT;
    }
    if (m_bMenuAdded) {
        m_bMenuAdded = 0;
        Event |= TCL_EVENT_ENTER;
    }
    if (m_DeleteState == 1) {
        m_DeleteState = 2;
        Event |= TCL_EVENT_EXIT;
    }
    if (m_MenuCount > 0) {
        m_pMenuList[m_MenuCount - 1]->OnTick(Event);
        // The menu that has just received its exit notice is popped in the same tick.
        if (m_DeleteState == 2) {
            DeleteMenuPost();
        }
    }
    m_LastEvent = Event;
    return m_MenuCount;
}

Int TCL_TEST::OnTick(TCL_EVENT Event)
{
    TCL_EVENT b = MakeButtonEvent(Event);
    // Only new presses move the cursor; repeats do not.
    if (b & TclPress(TCL_EVENT_SELECT) || b & TclPress(TCL_EVENT_DOWN)) {
        b |= TCL_EVENT_NEXT;
    }
    if (b & TclPress(TCL_EVENT_UP)) {
        b |= TCL_EVENT_PREVIOUS;
    }
    return Dispatch(b);
}

TCL_LOCATOR TCL_TEST::OnRender(const TCL_LOCATOR& locator)
{
    if (m_MenuCount <= 0) {
        return locator;
    }
    return m_pMenuList[m_MenuCount - 1]->OnRender(locator);
}

Int TCL_TEST::AddMenu(TCL_MENU* menu)
{
    if (menu == nullptr || m_MenuCount >= MENU_MAX) {
        return -1;
    }
    m_pMenuList[m_MenuCount] = menu;
    menu->m_pTest = this;
    m_bMenuAdded = 1;
    return m_MenuCount++;
}

void TCL_TEST::DeleteMenu() { m_DeleteState = 1; }

void TCL_TEST::DeleteMenuPost()
{
    m_bMenuDeleted = 1;
    m_DeleteState = 0;
    if (m_MenuCount > 0) {
        --m_MenuCount;
    }
}

TCL_MENU::TCL_MENU() : m_pTest(nullptr), m_Cursor(-1), m_ItemCount(0), m_pItemList{} {}

void TCL_MENU::OnTick(TCL_EVENT Event)
{
    // The cursor is read once, so an item that moves the cursor during the loop does not hand the
    // cursor bit to a second item this tick.
    const Int cursor = m_Cursor;
    if (Event & TCL_EVENT_COEXIT) {
        OnCoExit();
    }
    if (Event & TCL_EVENT_EXIT) {
        OnExit();
    }
    if (Event & TCL_EVENT_ENTER) {
        OnEnter();
    }
    for (Int i = 0; i < m_ItemCount; ++i) {
        m_pItemList[i]->OnTick(i == cursor ? (Event | TCL_EVENT_CURSOR) : Event);
    }
}

TCL_LOCATOR TCL_MENU::OnRender(const TCL_LOCATOR& locator)
{
    TCL_LOCATOR l(locator);
    for (Int i = 0; i < m_ItemCount; ++i) {
        l = m_pItemList[i]->OnRender(l);
    }
    return l;
}

bool TCL_MENU::IsAvailable(Int i) const { return i >= 0 && i < m_ItemCount && m_pItemList[i]->IsCursorAvailable(); }

// Looks first at position + 1 and wraps around; 0 steps returns position unchanged. With more than
// 0 steps it needs at least one available item, which callers check through k.
Int TCL_MENU::StepCursor(Int position, Int steps) const
{
    while (steps > 0) {
        position = (position + 1) % m_ItemCount;
        if (IsAvailable(position)) {
            --steps;
        }
    }
    return position;
}

Int TCL_MENU::SetCursor(Int n)
{
    const Int k = GetCursorAvailableItemCount();
    if (k == 0) {
        return m_Cursor;
    }
    n %= k;
    if (n < 0) {
        n += k;
    }
    // StepCursor never counts its starting item, so one extra step is added when item 0 is not
    // available. E.g. take items title, a, b, guide: k = 2, and SetCursor(0) takes 1 step to item
    // 1. SetCursor(-1) becomes n = 1 and takes 2 steps to item 2.
    m_Cursor = StepCursor(0, n + (IsAvailable(0) ? 0 : 1));
    return m_Cursor;
}

Int TCL_MENU::MoveCursor(Int n)
{
    const Int k = GetCursorAvailableItemCount();
    if (k == 0 || n == 0) {
        return m_Cursor;
    }
    // Without a cursor, forward starts at the first item and back at the last.
    if (m_Cursor < 0 || m_Cursor >= m_ItemCount) {
        // n = 1 becomes SetCursor(0), the first available item; n = -1 stays -1, which selects the
        // last.
        return SetCursor(n > 0 ? n - 1 : n);
    }
    // n is reduced to the range 0 to k-1, so a whole lap leaves the cursor in place; e.g. with k =
    // 3, n = -1 becomes 2 steps forward.
    n %= k;
    if (n < 0) {
        n += k;
    }
    m_Cursor = StepCursor(m_Cursor, n + (IsAvailable(m_Cursor) ? 0 : 1));
    return m_Cursor;
}

Int TCL_MENU::AddItem(TCL_ITEM* item)
{
    if (item == nullptr || m_ItemCount >= ITEM_MAX) {
        return -1;
    }
    m_pItemList[m_ItemCount] = item;
    item->m_pMenu = this;
    return m_ItemCount++;
}

Int TCL_MENU::DeleteItem()
{
    if (m_ItemCount > 0) {
        --m_ItemCount;
    }
    // A cursor on the dropped item would point past the list, so it is cleared.
    if (m_Cursor >= m_ItemCount) {
        m_Cursor = -1;
    }
    return m_ItemCount;
}

Int TCL_MENU::GetCursorAvailableItemCount() const
{
    Int k = 0;
    for (Int i = 0; i < m_ItemCount; ++i) {
        k += m_pItemList[i]->IsCursorAvailable() ? 1 : 0;
    }
    return k;
}

TCL_CONTINUOUS_MENU::TCL_CONTINUOUS_MENU() : m_pPageMenuList{}, m_PageMenuCount(0), m_PageMenuIndex(0) {}

void TCL_CONTINUOUS_MENU::OnEnter()
{
    std::printf("TCL_CONTINUOUS_MENU::OnEnter\n");
    if (m_pTest == nullptr) {
        return;
    }
    // A chain without pages has nothing to show: it leaves at once.
    if (m_PageMenuCount == 0) {
        m_pTest->DeleteMenu();
        return;
    }
    // Index 1 names the page to push on the next co-exit.
    m_PageMenuIndex = 1;
    m_pTest->AddMenu(m_pPageMenuList[0]);
}

void TCL_CONTINUOUS_MENU::OnCoExit()
{
    std::printf("TCL_CONTINUOUS_MENU::OnCoExit\n");
    if (m_pTest == nullptr) {
        return;
    }
    // With two pages: entering pushes page 0, and its leaving brings a co-exit that pushes page 1.
    // When page 1 leaves, the index equals the count, so the chain removes itself.
    if (m_PageMenuIndex < m_PageMenuCount) {
        m_pTest->AddMenu(m_pPageMenuList[m_PageMenuIndex++]);
    } else {
        m_pTest->DeleteMenu();
    }
}

Int TCL_CONTINUOUS_MENU::AddPageMenu(TCL_MENU* page)
{
    if (page == nullptr || m_PageMenuCount >= PAGE_MAX) {
        return 0;
    }
    m_pPageMenuList[m_PageMenuCount++] = page;
    return 1;
}
