#include "kelmor/testmode/my_tcl_test.h"

Int MY_TCL_TEST::OnTick(TCL_EVENT Event)
{
    TCL_EVENT b = MakeButtonEvent(Event);
    if (b & TclPress(TCL_EVENT_DOWN)) {
        b |= TCL_EVENT_NEXT;
    }
    const TCL_EVENT both = TclPress(TCL_EVENT_DOWN) | TclPress(TCL_EVENT_SELECT);
    // The exit notice of the buttons removes nothing: only the menu hears it.
    if ((b & both) == both || (b & TclPress(TCL_EVENT_UP))) {
        b |= TCL_EVENT_EXIT;
    }
    return Dispatch(b);
}
