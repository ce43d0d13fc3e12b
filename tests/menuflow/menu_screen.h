#pragma once

// What the menu chain holds around its screens, so a test can start at the
// screen it is about: the select map, the menu core with its sprites, the
// menu lamps and wheel power; and one menu rig for a suite.
#include <gtest/gtest.h>

#include <string>

#include "kelmor/car/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/race/game_io.h"
#include "base/seqs.h"
#include "support/menu_rig.h"
#include "support/menu_rig_suite.h"

namespace menuflowtest {

class MenuScreens {
public:
    explicit MenuScreens(nsKelmorGameDef::emGameMode hmode)
    {
        clDrawObjectCache::create(8);
        clDrawObjectCache::load("data-kelmor/menu/map/selectmap2.lno", clDrawObjectCache::LOAD_KEY_DEFAULT,
                                clDrawObjectCache::kLOAD_DEFAULT);
        clHDR::initClass();
        clMenuCore::create();
        clMenuLED::create();
        clMenuFFB::create();
        clMenuCore::getInstance().setMode(hmode);
        clMenuCore::getInstance().loadGraphic();
        clGameIo::getInstance().setGameMode(hmode);
    }
    ~MenuScreens()
    {
        clMenuFFB::destroy();
        clMenuLED::destroy();
        clMenuCore::destroy();
        clDrawObjectCache::destroy();
    }
    MenuScreens(const MenuScreens&) = delete;
    MenuScreens& operator=(const MenuScreens&) = delete;
};

// A screen run inside MenuScreens of mode hmode; what it wrote to the error
// output in hsaid.
template <class F>
emSeqId runMenuScreen(nsKelmorGameDef::emGameMode hmode, F&& hseq, std::string* hsaid)
{
    testing::internal::CaptureStderr();
    emSeqId got;
    {
        MenuScreens screens(hmode);
        got = hseq();
    }
    *hsaid = testing::internal::GetCapturedStderr();
    return got;
}

using menurig::RigSuite;

}  // namespace menuflowtest
