#include "flow.h"

#include <cstdio>

#include "kelmor/bookkeeping.h"
#include "kelmor/draw_object_cache.h"
#include "kelmor/effect/hdr.h"
#include "kelmor/game_backup.h"
#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/continue_single.h"
#include "kelmor/menu/continue_versus.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/menu/mode_select.h"
#include "kelmor/menu/players_select.h"
#include "kelmor/menu/seq_error_disp.h"
#include "kelmor/menu/seq_loading.h"
#include "kelmor/menu/seq_tips.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/menu/title.h"
#include "kelmor/menu/wait_entry.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/seq_race.h"
#include "kernel/tallowmir/smputil.h"
#include "service/application.h"

// Nothing to tidy when the development pad ends the process.
void UserSmpGlxExit() {}

namespace {

const char* const SELECT_MAP = "data-kelmor/menu/map/selectmap2.lno";

bool isRaceId(emSeqId hid)
{
    return hid == SEQ_ID_SINGLE_RACE || hid == SEQ_ID_VERSUS_RACE || hid == SEQ_ID_TIMEATTACK_RACE;
}

}  // namespace

emSeqId SeqFlowMenu(bool henter_game, bool hafter_continue)
{
    // Until start-up loads it with the common models, the chain brings the
    // select map and lets it go again before the race makes its own cache.
    const bool own_cache = !clDrawObjectCache::isLive();
    if (own_cache) {
        clDrawObjectCache::create(8);
        clDrawObjectCache::load(SELECT_MAP, clDrawObjectCache::LOAD_KEY_DEFAULT, clDrawObjectCache::kLOAD_DEFAULT);
    }
    clHDR::initClass();
    clMenuCore::create();
    clMenuLED::create();
    clMenuFFB::create();
    clMenuCore& core = clMenuCore::getInstance();
    if (hafter_continue && clGameIo::isLive()) {
        core.setMode(clGameIo::getInstance().getGameMode());
    }
    emSeqId id = hafter_continue ? SEQ_ID_STAGE_SELECT : SeqWaitEntry(henter_game);
    for (;;) {
        if (id != SEQ_ID_TITLE && id != SEQ_ID_EXIT && !core.isLoadGraphic()) {
            core.loadGraphic();
        }
        if (!core.isPlayBGM(clMenuCore::BGM_MENU) &&
            (id == SEQ_ID_PLAYER_MEMBER_SELECT || id == SEQ_ID_MODE_SELECT || id == SEQ_ID_CAR_SELECT)) {
            core.playBGM(clMenuCore::BGM_MENU);
        }
        switch (id) {
        case SEQ_ID_PLAYER_MEMBER_SELECT: id = SeqPlayersSelect(); continue;
        case SEQ_ID_MODE_SELECT: id = SeqModeSelect(); continue;
        case SEQ_ID_MODE_SELECT_2P: id = SeqModeSelect2P(); continue;
        case SEQ_ID_CAR_SELECT: id = SeqCarSelect2(); continue;
        case SEQ_ID_STAGE_SELECT: id = SeqStageSelect(); continue;
        case SEQ_ID_CANCEL_VERSUS:
            // The match fell apart before the car select: the play goes on alone.
            if (clGameIo::isLive()) {
                clGameIo::getInstance().setGameMode(nsKelmorGameDef::GAME_MODE_SINGLE);
            }
            core.setMode(nsKelmorGameDef::GAME_MODE_SINGLE);
            clApplication::getInstance().setVersusMenuFlag(false);
            id = SeqErrorDisp(nsSeqErrorDisp::DISP_MENU_12, SEQ_ID_CAR_SELECT, 3.0f);
            continue;
        default: break;
        }
        break;
    }
    if (isRaceId(id)) {
        core.setBookkeeping();
    }
    clMenuFFB::destroy();
    clMenuLED::destroy();
    clMenuCore::destroy();
    if (own_cache) {
        clDrawObjectCache::destroy();
    }
    return id;
}

emSeqId SeqFlowRace(emSeqId hrace)
{
    if (!isRaceId(hrace)) {
        return hrace;
    }
    // The race's models, textures, cars and objects load under the tips.
    if (SeqAllTips() == SEQ_ID_TEST_MODE) {
        return SEQ_ID_TEST_MODE;
    }
    clApplication::getInstance().setVersusMenuFlag(false);
    SeqLoading();
    switch (hrace) {
    case SEQ_ID_SINGLE_RACE: return SeqSingleRace();
    case SEQ_ID_VERSUS_RACE: return SeqVersusRace();
    case SEQ_ID_TIMEATTACK_RACE: return SeqTimeAttackRace();
    default: return hrace;
    }
}

emSeqId SeqFlowClosePlay(emSeqId hrace_result)
{
    emSeqId id = hrace_result;
    for (;;) {
        if (id == SEQ_ID_TEST_MODE || id == SEQ_ID_ERROR) {
            return id;
        }
        const bool versus = clGameIo::isLive() &&
                            clGameIo::getInstance().getGameMode() == nsKelmorGameDef::GAME_MODE_VERSUS;
        id = versus ? SeqVersusContinue() : SeqContinue();
        std::printf("continue: ended with sequence id %d\n", static_cast<int>(id));
        std::fflush(stdout);
        if (id == SEQ_ID_CONTINUE_NO) {
            id = SeqGameOver();
            std::printf("game over: ended with sequence id %d\n", static_cast<int>(id));
            std::fflush(stdout);
            return id == SEQ_ID_TEST_MODE || id == SEQ_ID_ERROR ? id : SEQ_ID_EXIT;
        }
        if (id == SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME) {
            clGameIo::getInstance().setGameMode(nsKelmorGameDef::GAME_MODE_SINGLE);
        } else if (id != SEQ_ID_CONTINUE_SINGLE_GAME_YES && id != SEQ_ID_CONTINUE_VERSUS_GAME_YES) {
            return id;
        }
        if (clBookkeeping::isLive()) {
            clBookkeeping::getInstance().endPlay();
            clBookkeeping::getInstance().startPlay(true);
        }
        if (clBackup::isLive()) {
            clBackup::getInstance().write();
        }
        id = SeqFlowMenu(false, true);
        if (!isRaceId(id)) {
            return id;
        }
        id = SeqFlowRace(id);
        std::printf("race: ended with sequence id %d\n", static_cast<int>(id));
        std::fflush(stdout);
    }
}

emSeqId SeqFlowTitleToRace(int hplays)
{
    int plays = 0;
    for (;;) {
        clApplication::getInstance().setTitleLoopFlag(true);
        emSeqId id = SeqTitle(SEQ_ID_TITLE, false);
        std::printf("title: ended with sequence id %d\n", static_cast<int>(id));
        std::fflush(stdout);
        if (id == SEQ_ID_EXIT || id == SEQ_ID_EXIT_NO_SYNC) {
            continue;
        }
        if (id != SEQ_ID_ENTER_GAME) {
            return id;
        }
        ++plays;
        id = SeqFlowMenu(true);
        std::printf("menu: ended with sequence id %d\n", static_cast<int>(id));
        std::fflush(stdout);
        if (isRaceId(id)) {
            id = SeqFlowRace(id);
            std::printf("race: ended with sequence id %d\n", static_cast<int>(id));
            std::fflush(stdout);
            id = SeqFlowClosePlay(id);
        }
        if (id == SEQ_ID_TEST_MODE || id == SEQ_ID_ERROR || (hplays > 0 && plays >= hplays)) {
            return id;
        }
    }
}
