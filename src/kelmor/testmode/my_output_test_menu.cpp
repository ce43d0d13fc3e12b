#include "kelmor/testmode/my_output_test_menu.h"

#include <initializer_list>

#include "kelmor/testmode/my_item.h"
#include "kernel/jvs.h"

namespace {

// The page's lamp bit and the general-output bit it drives, in the order applied.
const Uint8 l_gut0_led_list[7][2] = {
    {0x01, 0x80},  // start lamp
    {0x02, 0x08},  // view change lamp
    {0x04, 0x10},  // boost lamp
    {0x40, 0x02},  // boost lock
    {0x10, 0x20},  // left driver lamp
    {0x20, 0x04},  // right driver lamp
    {0x08, 0x40},  // seat lamp
};
// Bit 0x01 of the second byte is not ours; 0x80 of the second releases the seat.
const Uint8 l_gout0_kept = 0x01;
const Uint8 l_gout1_seat_free = 0x80;

bool boardFound() { return clJVS::isLive() && clJVS::foundNode(); }

}  // namespace

MY_OUTPUT_TEST_MENU::MY_OUTPUT_TEST_MENU()
    : m_LedOut0(0),
      tcli_MenuTitle("OUTPUT TEST"),
      tcli_StartLamp("START LAMP       ", 1),
      tcli_ViewChangeLamp("VIEW CHANGE LAMP ", 2),
      tcli_BoostLamp("BOOST LAMP       ", 3),
      tcli_DriverLampL("DRIVER LAMP LEFT ", 5),
      tcli_DriverLampR("DRIVER LAMP RIGHT", 6),
      tcli_HeadLamp("SEAT LAMP        ", 4),
      tcli_BoostLock("BOOST LOCK       ", 7),
      m_LedOut1(1),
      tcli_SeatLock("SEAT LOCK        ", 1),
      tcli_MenuExit("EXIT                     ", nullptr),
      tcli_MenuGuide1("SELECT WITH SERVICE BUTTON", 0),
      tcli_MenuGuide2("AND PRESS TEST BUTTON", 0)
{
    for (TCL_OUTPUT_LED_ITEM* lamp : {&tcli_StartLamp, &tcli_ViewChangeLamp, &tcli_BoostLamp, &tcli_DriverLampL,
                                      &tcli_DriverLampR, &tcli_HeadLamp, &tcli_BoostLock}) {
        lamp->SetLedOutPointer(&m_LedOut0);
    }
    tcli_SeatLock.SetLedOutPointer(&m_LedOut1);
    AddItem(&tcli_MenuTitle);
    for (TCL_ITEM* line : std::initializer_list<TCL_ITEM*>{&tcli_StartLamp, &tcli_ViewChangeLamp, &tcli_BoostLamp,
                                                           &tcli_BoostLock, &tcli_DriverLampL, &tcli_DriverLampR,
                                                           &tcli_SeatLock, &tcli_HeadLamp, &tcli_MenuExit}) {
        line->SetCaptionAlign(TCL_TEXT_ALIGN_LEFT);
        AddItem(line);
    }
    tcli_MenuGuide1.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    tcli_MenuGuide2.SetCaptionAlign(TCL_TEXT_ALIGN_SCREEN_CENTER);
    AddItem(&tcli_MenuGuide1);
    AddItem(&tcli_MenuGuide2);
    SetCursor(-1);
}

void MY_OUTPUT_TEST_MENU::Reset()
{
    // Nothing is saved or restored: every visit starts and ends dark and locked.
    m_LedOut0 = 0;
    m_LedOut1 = 1;
    if (!boardFound()) {
        return;
    }
    clJVS::lock();
    GeneralOutput0 &= l_gout0_kept;
    GeneralOutput1 &= Uint8(~l_gout1_seat_free);
    clJVS::unlock();
}

void MY_OUTPUT_TEST_MENU::OnTick(TCL_EVENT Event)
{
    if (TestModeDecideCursor(*this, Event) == nullptr) {
        TCL_MENU::OnTick(Event);
        return;
    }
    if (!boardFound()) {
        return;
    }
    for (const Uint8(&pair)[2] : l_gut0_led_list) {
        clJVS::lock();
        if (m_LedOut0 & pair[0]) {
            GeneralOutput0 |= pair[1];
        } else {
            GeneralOutput0 &= Uint8(~pair[1]);
        }
        clJVS::unlock();
    }
    clJVS::lock();
    if (m_LedOut1 & 0x01) {
        GeneralOutput1 &= Uint8(~l_gout1_seat_free);
    } else {
        GeneralOutput1 |= l_gout1_seat_free;
    }
    clJVS::unlock();
}
