#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/sound/race_sound.h"
#include "support/test_support.h"

class clSpriteManager;

namespace resulttest {

// The demo sprite set and the race scripts in one folder for the whole test
// program, the working folder of every test; the catalogue's language (CN
// by default) with its image manager; and a
// race service for the mode, the members and the team's sub mode.
class ResultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void language(int hlanguage);
    void race(nsKelmorGameDef::emGameMode hmode, int hmembers = 1,
              nsKelmorGameDef::emSubMode2P hsub = nsKelmorGameDef::SUBMODE_2P_NO);
    clGameRule& rule();
    clGameRule::clCarWork::stSoloWork& solo(int hmember, int hplayer = 0);
    clRaceSound& sound();

    // The region id a global image is drawn as, and what a slot of an
    // animation is replaced by (0: not replaced).
    static int region(int hglobal);
    static int shown(const clConsoleAnimObj& hobj, int hslot);
    // References the image manager holds, over all rows.
    static long references();
    // Updates and draws a screen until the condition holds: the frames it
    // took, or -1 when it does not within hmost frames.
    template <class S>
    static int until(S& s, const std::function<bool()>& done, int hmost)
    {
        for (int f = 0; f < hmost; ++f) {
            if (done()) {
                return f;
            }
            s.update();
            s.draw();
        }
        return done() ? hmost : -1;
    }

    static std::string* sm_dir;
    std::unique_ptr<testsupport::WorkingFolder> m_in;
};

// A landing history from levels; left[i] tells who landed.
cRaceLandData landings(const std::vector<int>& hlevels, const std::vector<bool>& hleft = {});

}  // namespace resulttest
