#pragma once

#include <memory>

#include "base/singleton.h"
#include "service/application.h"

// The seat lamp's mode.
enum emLedCheck {
    LED_LOGO = 0,
    LED_TITLE = 1,
    LED_DEMO = 2,
    LED_TIPS = 3,
    LED_MENU = 4,
    LED_GAME_OVER = 5,
    LED_SINGLE_RACE = 6,
    LED_SINGLE_RACE_SHOCK = 7,
    LED_NOT_SINGLE_RACE = 8,
    LED_RESULT = 9,
    LED_OUT = 10,
    LED_NO_ACTION = 11,
    LED_TERMINAL = 12,
};

// Drives the seat lamp in every phase of the game through the seat device's
// lamp state; the frame loop runs it once a frame.
class clHeadLed : public teSingleton<clHeadLed>, public clFrameDevice {
public:
    // False without a seat device, which must exist first.
    static bool create();
    ~clHeadLed() override;

    // Selects a mode; callers run with or without an instance.
    static void init(emLedCheck led, int wait);
    bool run();
    void runFrame() override { run(); }
    // The player's car stands still; given by the race every frame.
    static void setStop(bool hstop);
    void setAttrBGM(bool hflag);
    emLedCheck getLed() const;

    struct stPimpl;

private:
    clHeadLed();
    void init_(emLedCheck led, int wait);
    void blink_(int hp, int ht);
    void singleRace_();
    void linkedRace_();
    void result_();

    std::unique_ptr<stPimpl> m_pimpl;
};
