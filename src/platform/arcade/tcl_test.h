#pragma once

#include "platform/arcade/tcl_locator.h"
#include "platform/arcade/tcl_type.h"

class TCL_ITEM;
class TCL_MENU;

// The stack of test menus. Each tick turns the caller's button bits into
// presses, repeats and notices and hands the word to the top menu. The stack
// does not own its menus.
class TCL_TEST {
public:
    static constexpr Int MENU_MAX = 8;

    TCL_TEST();
    virtual ~TCL_TEST() {}
    // Returns the number of menus left on the stack.
    virtual Int OnTick(TCL_EVENT Event);
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& locator);

    // The new menu's index, or -1 for null or a full stack.
    Int AddMenu(TCL_MENU* menu);
    // The top menu leaves during the next tick.
    void DeleteMenu();
    // The top menu leaves now.
    void DeleteMenuPost();

protected:
    // Button bits, new presses and repeat pulses of this tick.
    TCL_EVENT MakeButtonEvent(TCL_EVENT Event);
    // Notices, the top menu's tick and a requested removal; returns the count.
    Int Dispatch(TCL_EVENT Event);

    Uint8 m_HoldCount[8];
    Uint8 m_RepeatDelay;
    Uint8 m_RepeatInterval;
    TCL_EVENT m_LastEvent;
    Int m_DeleteState;
    Bool m_bMenuAdded;
    Bool m_bMenuDeleted;
    Int m_MenuCount;
    TCL_MENU* m_pMenuList[MENU_MAX];
    Bool m_bFirstTick;
};

// One test menu: up to 32 items in display order and a cursor. The menu does
// not own its items.
class TCL_MENU {
public:
    static constexpr Int ITEM_MAX = 32;

    TCL_MENU();
    virtual ~TCL_MENU() {}
    virtual void OnTick(TCL_EVENT Event);
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnCoExit() {}
    virtual TCL_LOCATOR OnRender(const TCL_LOCATOR& locator);
    // The n-th available item from item 0 (negative counts from the end).
    virtual Int SetCursor(Int n);
    // Forward by n available items (negative goes back).
    virtual Int MoveCursor(Int n);

    Int AddItem(TCL_ITEM* item);
    // Drops the last item; returns the new count.
    Int DeleteItem();
    TCL_TEST* GetParentTest() const { return m_pTest; }
    Int GetCursorAvailableItemCount() const;
    Int GetCursor() const { return m_Cursor; }
    Int GetItemCount() const { return m_ItemCount; }
    TCL_ITEM* GetItem(Int i) const { return (i >= 0 && i < m_ItemCount) ? m_pItemList[i] : nullptr; }

protected:
    friend class TCL_TEST;

    // Steps forward from position over the items, counting only available ones.
    Int StepCursor(Int position, Int steps) const;
    bool IsAvailable(Int i) const;

    TCL_TEST* m_pTest;
    Int m_Cursor;
    Int m_ItemCount;
    TCL_ITEM* m_pItemList[ITEM_MAX];
};

// Pages shown one after the other on top of the chain menu; when the last
// page leaves, the chain leaves too.
class TCL_CONTINUOUS_MENU : public TCL_MENU {
public:
    static constexpr Int PAGE_MAX = 16;

    TCL_CONTINUOUS_MENU();
    void OnEnter() override;
    void OnCoExit() override;
    // 1 after appending; 0 for null or a full chain.
    Int AddPageMenu(TCL_MENU* page);

protected:
    TCL_MENU* m_pPageMenuList[PAGE_MAX];
    Int m_PageMenuCount;
    Int m_PageMenuIndex;
};
