#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelmor/console/race_console.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/sound/race_sound.h"

// One graphics frame (1280 x 768) for the whole program, our demo sprite set
// and race scripts in a folder written once, and for each test a fresh
// texture table, an image manager of the language asked for, and the race
// service of a mode and stage when the test starts one.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The image manager bound to the catalogue of this language.
    void useLanguage(int hlanguage);
    // The race state and service of a race: the referee, the race sound.
    void startRace(nsKelmorGameDef::emGameMode hmode, nsKelmorGameDef::emStageId hstage = nsKelmorGameDef::STAGE_ID_GRAND_CANYON,
                   int hmembers = 1, nsKelmorGameDef::emSubMode2P hsub = nsKelmorGameDef::SUBMODE_2P_NO);
    clGameRule& rule();
    clRaceSound& sound();
    nsKelmorGameDef::emPlayerId own() const { return nsKelmorGameDef::PLAYER_ID_1; }
    clGameRule::clCarWork& ownCar() { return rule().mimp_car_list[own()]; }

    // The references every image row holds now, summed.
    static long referenceTotal();
    static int referencesOf(int hglobal_image);

    // What a slot of an animation is drawn as, in global ids: the image id,
    // or UV(id) for a UV record, or 0 when not replaced.
    static int UV(int huv) { return 100000 + huv; }
    static int shown(const clConsoleAnimObj& hobj, int hslot);
    // The clock m:ss.sss shown in six slots through a digit table (-1 where
    // a slot shows none of its digits).
    static std::vector<int> clock(const clConsoleAnimObj& o, const int* slots, const int* table, bool uv);
    // The remaining time's three places, -1 for a hidden place.
    static std::vector<int> timeDigits(const clRaceConsoleTime& t);
    // Steps an animation object n times.
    static void step(clConsoleAnimObj& hobj, int n);

    int m_language = nsKelmorGameDef::LANGUAGE_MODE_JP;
};

// The folder of the demo data, written once for the program.
const std::string& consoleDataDir();
