/*
 * Drives the seat lamp from a mode chosen by init, plus the race state read each frame. create
 * builds the single instance only when a seat device exists and starts with the lamp off. The
 * constructor registers it as a frame device so that run is called once a frame. run dispatches on
 * the mode: steady or blinking for attract and menu phases, and race-state rules for single races,
 * linked races and results. The free helpers below return defaults when a service is absent, so
 * each rule still runs.
 */
#include "kelmor/device/head_led.h"

#include <cstdio>

#include "kernel/kelmor_device-sheet.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/race_service.h"
#include "kernel/input_device.h"
#include "netbox/network.h"

using namespace nsKelmorGameDef;

struct clHeadLed::stPimpl {
    // Set by the race through setStop; while true, single-race lighting depends on the accelerator
    // alone.
    bool m_stop_flag = true;
    // Blink count-down shared by blink_; init_ loads it and the shock reset clears it.
    int m_wait = 0;
    emLedCheck m_led = LED_NO_ACTION;
    bool m_attr_bgm = false;
    // A missing input device is reported once per instance.
    bool m_no_device_said = false;
};

namespace {

// Null without a seat device, so setLamp and transmit then do nothing.
clKelmorSheetDevice* seat()
{
    return clKelmorSheetDevice::isLive() ? &clKelmorSheetDevice::getInstance() : nullptr;
}

void setLamp(bool hon)
{
    if (clKelmorSheetDevice* s = seat()) {
        s->setLamp(hon);
    }
}

void transmit()
{
    if (clKelmorSheetDevice* s = seat()) {
        s->transData();
    }
}

// The cabinets in this cabinet's match room; -1 when it is in none.
int matchMember()
{
    return clNetwork::isLive() ? clNetwork::getInstance().getMatchMember() : -1;
}

emPlayerId ownCar()
{
    // The player 1 car when the game I/O service is absent.
    return clGameIo::isLive() ? clGameIo::getInstance().getActiveMachineId() : PLAYER_ID_1;
}

clGameRule* raceRule()
{
    return clRaceService::isLive() ? &clRaceService::getInstance().getGameRule() : nullptr;
}

}  // namespace

bool clHeadLed::create()
{
    // A second create keeps the existing instance and reports success.
    if (sm_instance != nullptr) {
        return true;
    }
    if (seat() == nullptr) {
        std::fprintf(stderr, "head lamp: there is no seat device to light\n");
        return false;
    }
    sm_instance = new clHeadLed();
    setLamp(false);
    return true;
}

clHeadLed::clHeadLed() : m_pimpl(std::make_unique<stPimpl>())
{
    clFrameDevice::attach(SLOT_HEAD_LED, this);
}

clHeadLed::~clHeadLed()
{
    clFrameDevice::detach(SLOT_HEAD_LED, this);
}

void clHeadLed::init(emLedCheck led, int wait)
{
    if (isLive()) {
        getInstance().init_(led, wait);
    }
}

void clHeadLed::init_(emLedCheck led, int wait)
{
    // The shock mode is accepted only over a plain single race; over any other mode the call is
    // ignored.
    if (led == LED_SINGLE_RACE_SHOCK && m_pimpl->m_led != LED_SINGLE_RACE) {
        return;
    }
    m_pimpl->m_led = led;
    m_pimpl->m_wait = wait;
    m_pimpl->m_attr_bgm = false;
}

void clHeadLed::setStop(bool hstop)
{
    if (isLive()) {
        getInstance().m_pimpl->m_stop_flag = hstop;
    }
}

void clHeadLed::setAttrBGM(bool hflag)
{
    m_pimpl->m_attr_bgm = hflag;
}

emLedCheck clHeadLed::getLed() const
{
    return m_pimpl->m_led;
}

// Counts m_wait down once a frame and lights the lamp while it stays above ht, reloading hp below
// zero. For blink_(40, 19) the lamp is on for waits 39 to 20 and off for 19 to -1, a 41-frame
// period.
void clHeadLed::blink_(int hp, int ht)
{
    --m_pimpl->m_wait;
    setLamp(m_pimpl->m_wait > ht);
    if (m_pimpl->m_wait < 0) {
        m_pimpl->m_wait = hp;
    }
}

bool clHeadLed::run()
{
    switch (m_pimpl->m_led) {
    case LED_LOGO:
    case LED_TITLE:
    case LED_TIPS:
        setLamp(true);
        transmit();
        break;
    case LED_DEMO:
        blink_(40, 19);
        transmit();
        break;
    case LED_MENU:
        blink_(30, 14);
        transmit();
        break;
    case LED_GAME_OVER:
        // Game over only sets the lamp state; this mode sends nothing with transData.
        setLamp(false);
        break;
    case LED_OUT:
        setLamp(false);
        transmit();
        break;
    case LED_SINGLE_RACE:
    case LED_SINGLE_RACE_SHOCK:
        singleRace_();
        break;
    case LED_NOT_SINGLE_RACE:
        linkedRace_();
        break;
    case LED_RESULT:
        result_();
        break;
    default:
        break;
    }
    return true;
}

void clHeadLed::singleRace_()
{
    // Without the input-device manager the program ends, as its getInstance does.
    clInputDevice::getInstance();
    clGameRule* rule = raceRule();
    if (rule == nullptr) {
        return;
    }
    clInputInterface* device = clInputDevice::get(static_cast<unsigned>(rule->getCurrentPlayer()));
    if (device == nullptr && !m_pimpl->m_no_device_said) {
        std::fprintf(stderr, "head lamp: input device %d does not exist; its accelerator reads as released\n",
                     rule->getCurrentPlayer());
        m_pimpl->m_no_device_said = true;
    }
    const int members = matchMember();
    // Runs only for a lone cabinet: a match room of one, or no network service (-1).
    if (members != 1 && members != -1) {
        return;
    }
    const emPlayerId car = ownCar();
    // The order sets priority: boost blinks fastest, then a pending driver change or special jump,
    // then the shock reset, then the accelerator.
    if (rule->isBoostNow(car)) {
        blink_(12, 5);
        return;
    }
    const bool change_waiting =
        rule->m_play_member > 1 &&
        (rule->m_race_status == RACE_STATUS_RUNNING || rule->m_race_status == RACE_STATUS_LOSS_TIME) &&
        rule->m_driver_change_apply_wait > 0.0f;
    if (change_waiting || rule->getSpecialJumpStatus(car) == SPECIAL_JUMP_STATUS_NOW) {
        blink_(30, 14);
        return;
    }
    // The shock mode lasts one frame: the lamp goes off, and the mode returns to a plain single
    // race with its count-down cleared.
    if (m_pimpl->m_led == LED_SINGLE_RACE_SHOCK) {
        setLamp(false);
        m_pimpl->m_led = LED_SINGLE_RACE;
        m_pimpl->m_wait = 0;
        m_pimpl->m_attr_bgm = false;
        return;
    }
    const float accel = device != nullptr ? device->getAnalogR() : 0.0f;
    // Lit while the accelerator is pressed or the car is not standing still. A missing device
    // reads as 0.
    setLamp(accel > 0.0f || !m_pimpl->m_stop_flag);
}

void clHeadLed::linkedRace_()
{
    const int members = matchMember();
    clGameRule* rule = raceRule();
    // Only in a room of more than one cabinet, and only with a rule to read.
    if (members == 1 || members < 0 || rule == nullptr) {
        return;
    }
    const emPlayerId car = ownCar();
    if (rule->isBoostNow(car)) {
        blink_(20, 9);
    } else if (rule->getPlayersRank(car) != 0) {
        setLamp(true);
    } else {
        blink_(60, 29);
    }
}

void clHeadLed::result_()
{
    const int members = matchMember();
    clGameRule* rule = raceRule();
    // Steady on unless this is a multi-cabinet room with rank 0, which blinks.
    if (members == 1 || members < 0 || rule == nullptr || rule->getPlayersRank(ownCar()) != 0) {
        setLamp(true);
        return;
    }
    blink_(60, 29);
}
