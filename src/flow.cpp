/*
 * Runs the cabinet's whole game flow as nested loops. SeqMain repeats SeqFlowMaster, which
 * alternates the attract cycle of SeqFlowTitleLoop with the menu chain of SeqFlowMenu, followed by
 * tips, loading, race, ending, continue and game over. Every screen is reached through the l_seqs
 * table, which FlowSetSequences can replace, and any screen that returns SEQ_ID_TEST_MODE unwinds
 * every loop. Each singleton is checked with isLive before use, so the flow keeps running when
 * some of them are absent. st_stage and l_clock are state kept between calls.
 */
#include "flow.h"

// The platform types before Xlib's Bool macro (through the graphics header).
#include "kelmor/testmode/seq_testmode.h"

#include <unistd.h>

#include <cstdio>

#include "kelmor/records/bookkeeping.h"
#include "kelmor/sound/volume_conf_master.h"
#include "kelmor/device/coin.h"
#include "kelmor/records/game_backup.h"
#include "kelmor/device/head_led.h"
#include "kelmor/device/kelmor_device-motion_stop.h"
#include "kernel/kelmor_device-sheet.h"
#include "kelmor/menu/advertise_movie.h"
#include "kelmor/menu/car_select2.h"
#include "kelmor/menu/continue_single.h"
#include "kelmor/menu/continue_versus.h"
#include "kelmor/menu/ending.h"
#include "kelmor/menu/game_over.h"
#include "kelmor/menu/logo.h"
#include "kelmor/menu/menu_core.h"
#include "kelmor/menu/menu_ffb.h"
#include "kelmor/menu/menu_led.h"
#include "kelmor/menu/menu_ranking.h"
#include "kelmor/menu/mode_select.h"
#include "kelmor/menu/players_select.h"
#include "kelmor/menu/rating.h"
#include "kelmor/menu/seq_error_disp.h"
#include "kelmor/menu/seq_loading.h"
#include "kelmor/menu/seq_tips.h"
#include "kelmor/menu/stage_select.h"
#include "kelmor/menu/title.h"
#include "kelmor/menu/wait_entry.h"
#include "kelmor/menu/warning.h"
#include "kelmor/playdemo/seq_race_demo.h"
#include "kelmor/race/game_io.h"
#include "kelmor/race/seq_race.h"
#include "kernel/app_system.h"
#include "base/clock.h"
#include "kernel/debug_font.h"
#include "kernel/error_disp.h"
#include "kernel/fader.h"
#include "kernel/graphics.h"
#include "kernel/jvs.h"
#include "kernel/sound_manager.h"
#include "kernel/sound_volume.h"
#include "kernel/sq_app_conf.h"
#include "kernel/sq_object.h"
#include "base/root_path.h"
#include "netbox/network.h"
#include "service/application.h"
#include "soak_report.h"
#include "sprite/image_resource_manager.h"

using namespace nsKelmorGameDef;

namespace {

const char* const RESULT_BGM = "data-global/sound/bgm/result.adx";
const int RESULT_BGM_VOLUME_ID = 18;
// A seat that never reports its rest position is given up after this long.
const int64_t PARK_LIMIT_US = 10 * 1000000;

// The attract cycle; index 1 is the title after the logo, 4 the one after the movie.
const emSeqId adv_seq_id_list[] = {
    SEQ_ID_LOGO_TOP, SEQ_ID_TITLE,   SEQ_ID_RATING,    SEQ_ID_ATRACT_DEMO, SEQ_ID_TITLE,
    SEQ_ID_PLAY_DEMO, SEQ_ID_RANKING, SEQ_ID_PLAY_DEMO, SEQ_ID_RANKING,
};
// Nine entries; advance() wraps the index modulo this count.
const int ADV_MAX = int(sizeof adv_seq_id_list / sizeof adv_seq_id_list[0]);

// The stage used by the demo and the ranking; -1 means not yet chosen, in which case the title
// loop picks it from the machine id.
int st_stage = -1;

// Fixes SeqErrorDisp's arguments so the cancel slot is a plain call: the DISP_MENU_12 screen,
// SEQ_ID_CAR_SELECT and 3.0f.
emSeqId lCancelVersus() { return SeqErrorDisp(nsSeqErrorDisp::DISP_MENU_12, SEQ_ID_CAR_SELECT, 3.0f); }
emSeqId lTestMode() { return SeqTestMode(); }

// Positional: each function must sit where its member stands in stFlowSequences, so a member added
// there shifts every later entry.
const stFlowSequences l_game_sequences = {
    lTestMode,       SeqWarning,        SeqLogo,         SeqTitle,           SeqRating,
    SeqAdvertiseMovie, SeqReplayDemoRace, SeqRanking,    SeqWaitEntry,       SeqPlayersSelect,
    SeqModeSelect,   SeqModeSelect2P,   SeqCarSelect2,   SeqStageSelect,
    lCancelVersus,   SeqAllTips,        SeqLoading,      SeqSingleRace,      SeqTimeAttackRace,
    SeqVersusRace,   SeqEnding,         SeqContinue,     SeqVersusContinue,  SeqGameOver,
    SeqDisconnectNetwork,
};
const stFlowSequences* l_seqs = &l_game_sequences;
// When this is null, ParkSeat uses clClock::system().
clClock* l_clock = nullptr;

// Each sequence's end goes to the log: where the flow went, for the engineer.
emSeqId logged(const char* hname, emSeqId hid)
{
    std::printf("%s: ended with sequence id %d\n", hname, static_cast<int>(hid));
    std::fflush(stdout);
    return hid;
}

bool isRaceId(int hid)
{
    return hid == SEQ_ID_SINGLE_RACE || hid == SEQ_ID_VERSUS_RACE || hid == SEQ_ID_TIMEATTACK_RACE;
}

bool isContinueYes(int hid)
{
    return hid == SEQ_ID_CONTINUE_SINGLE_GAME_YES || hid == SEQ_ID_CONTINUE_VERSUS_GAME_YES ||
           hid == SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME;
}

emRegionCode region()
{
    // Without an application system the region counts as Japan, so the warning screen runs and the
    // US-only rating screen is skipped.
    return clAppSystem::isLive() ? clAppSystem::getInstance().getRegionCode() : REGION_CODE_JP;
}

void setJumpFlag(bool hflag)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().setJumpFlag(hflag);
    }
}

void setTitleLoopFlag(bool hflag)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().setTitleLoopFlag(hflag);
    }
}

void setVersusMenuFlag(bool hflag)
{
    if (clApplication::isLive()) {
        clApplication::getInstance().setVersusMenuFlag(hflag);
    }
}

void freeImages()
{
    if (clImageResourceManager::isLive()) {
        clImageResourceManager::getInstance().freeAll(false);
    }
}

// Entries are taken from connected cabinets only.
void entryEnable()
{
    if (clNetwork::isLive()) {
        clNetwork& net = clNetwork::getInstance();
        for (int i = 0; i < clNetwork::MEMBER; ++i) {
            // A cabinet that drops out has its entry disabled on the next call; connected cabinets
            // are not the only ones touched.
            net.setEntryEnable(i, net.isConnect(i));
        }
    }
}

void deleteAlert() { clMotionControlAlert::destroy(); }

// The motion-stop alert for the sides a player sits on.
void createAlert()
{
    // The default is the left side only. A navigator or two players give both sides, and a single
    // player whose main player is not 0 gives the right side only.
    bool left = true;
    bool right = false;
    if (clGameIo::isLive()) {
        const clGameIo& io = clGameIo::getInstance();
        if (io.getNavigator() || io.getPlayMember() == 2) {
            right = true;
        } else if (io.getMainPlayer() != 0) {
            left = false;
            right = true;
        }
    }
    clMotionControlAlert::create(left, right);
}

void deleteMenuObjects()
{
    clMenuCore::destroy();
    clMenuLED::destroy();
}

void addRunTime()
{
    if (clBackup::isLive()) {
        clBackup::getInstance().addRunTime();
        clBackup::getInstance().requestWrite();
    }
}

float resultVolume()
{
    float volume[VOLUME_CONF_NUM];
    loadVolumeConfMaster(volume);
    // The three factors multiply: a stream volume of 0.5, a BGM volume of 0.8 and a per-track
    // volume of 1.0 give 0.4.
    return volume[VOLUME_CONF_STREAM] * volume[VOLUME_CONF_BGM] * clSoundVolume().getBGMVolume(RESULT_BGM_VOLUME_ID);
}

clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

void startResultMusic()
{
    clStreamManager* st = streams();
    // Without a stream manager or a stream object nothing plays, and the flow goes on silently.
    if (st == nullptr || !st->createStreamObj(2)) {
        return;
    }
    const int id = st->load(RESULT_BGM, false);
    // A negative id means the load failed; nothing plays, but the stream object remains until
    // stopResultMusic.
    if (id >= 0) {
        st->setVolume(id, resultVolume());
        st->play(id);
    }
}

void stopResultMusic()
{
    if (clStreamManager* st = streams()) {
        st->all_destroy();
        st->destroyStreamObj();
    }
}

// Linked cabinets outside any match room whose flow is hflow.
int countFree(emGNFlowStatus hflow)
{
    if (!clNetwork::isLive()) {
        return 0;
    }
    clNetwork& net = clNetwork::getInstance();
    int n = 0;
    for (int i = 0; i < clNetwork::MEMBER; ++i) {
        // The bool adds as 0 or 1.
        n += net.isFreeMember(i) && net.getFlow(i) == hflow;
    }
    return n;
}

int freeMembers() { return clNetwork::isLive() ? clNetwork::getInstance().getFreeMember() : 0; }

}  // namespace

const stFlowSequences& FlowGameSequences() { return l_game_sequences; }
void FlowSetSequences(const stFlowSequences* hseqs) { l_seqs = hseqs != nullptr ? hseqs : &l_game_sequences; }
int FlowAttractStage() { return st_stage; }
void FlowResetAttractStage() { st_stage = -1; }
void FlowSetClock(clClock* hclock) { l_clock = hclock; }

// Nothing to tidy when the window system closes the window.
void UserSmpGlxExit() {}

void ParkSeat()
{
    if (!clKelmorSheetDevice::isLive()) {
        return;
    }
    clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
    seat.setLamp(false);
    seat.setGameStatus(KSGS_GB_MCB_DISCONNECT, true);
    seat.transData();
    // l_clock lets the wait run on another clock; otherwise the system clock is used.
    clClock& clock = l_clock != nullptr ? *l_clock : clClock::system();
    // One second passes before polling starts, after the lamp is switched off and the disconnect
    // status has been sent.
    clock.sleepUs(1000000);
    const int64_t end = clock.monotonicUs() + PARK_LIMIT_US;
    // Polling every 16 ms stops when seat.wait reports the disconnect status, on any send,
    // receive, servo, CAN or command error, or once PARK_LIMIT_US has passed.
    while (!seat.wait(KSGS_GB_MCB_DISCONNECT) && !seat.isSendError() && !seat.isReceiveError() &&
           !seat.getReceiveServoError() && !seat.getReceiveCanError() && seat.getReceiveCommandError() == KSCDE_NO) {
        if (clock.monotonicUs() >= end) {
            std::fprintf(stderr, "seat: it did not reach its rest position; given up\n");
            break;
        }
        clock.sleepUs(16000);
    }
}

int SeqMain(bool htest_mode)
{
    // Test mode runs its sequence alone and skips the shutdown steps below.
    if (htest_mode) {
        l_seqs->test_mode();
        return 0;
    }
    int id = SEQ_ID_FLOW_TOP;
    // Each pass through SeqFlowMaster is followed by GameReplayFinal, and the loop repeats while
    // SeqFlowMaster returns SEQ_ID_FLOW_TOP.
    while (id == SEQ_ID_FLOW_TOP) {
        id = SeqFlowMaster();
        nsGameReplay::GameReplayFinal();
    }
    if (clErrorDisp::isLive()) {
        clErrorDisp::getInstance().setUpdateFlag(false);
    }
    // The seat is parked before the alert is removed and before the network is disconnected.
    ParkSeat();
    deleteAlert();
    setJumpFlag(false);
    l_seqs->disconnect_network();
    // The warning screen shows again after the restart.
    ::unlink(RootPath(WARNING_MARKER).c_str());
    return 0;
}

int SeqFlowMaster()
{
    if (clDebugFont::isLive()) {
        clDebugFont::getInstance().setDisp(false);
    }
    setJumpFlag(false);
    // Short-circuit: the warning screen runs only in the Japanese region, and a test-mode result
    // from it leaves at once.
    if (region() == REGION_CODE_JP && l_seqs->warning() == SEQ_ID_TEST_MODE) {
        return SEQ_ID_TEST_MODE;
    }
    if (clErrorDisp::isLive()) {
        clErrorDisp& disp = clErrorDisp::getInstance();
        disp.setUpdateFlag(true);
        if (!disp.isDispFlag()) {
            disp.setDispFlag(true);
        }
    }
    // gameover_flag is false on every fresh TOP pass, so only a game over in the US region starts
    // the next attract cycle with the rating screen.
    for (;;) {  // TOP
        bool gameover_flag = false;
        for (;;) {  // ATTRACT
            entryEnable();
            freeImages();
            if (clErrorDisp::isLive()) clErrorDisp::getInstance().setDispCon(ERROR_DISP_ADVERTISE);
            // The error display is switched to its advertise setting for the attract cycle and
            // back to its game setting for the menus.
            int m = SeqFlowTitleLoop(gameover_flag);
            if (clErrorDisp::isLive()) clErrorDisp::getInstance().setDispCon(ERROR_DISP_GAME);
            if (m == SEQ_ID_TEST_MODE) {
                return SEQ_ID_TEST_MODE;
            }
            bool back_to_top = false;
            // m is the title loop's result on the first pass and the continue screen's result
            // after that; SeqFlowMenu uses it to pick the first screen.
            for (;;) {  // MENU
                freeImages();
                const int r = logged("menu", emSeqId(SeqFlowMenu(m)));
                // The menus asked for the title: control goes back to TOP with gameover_flag left
                // false.
                if (r == SEQ_ID_TITLE) {
                    back_to_top = true;
                    break;
                }
                if (r == SEQ_ID_TEST_MODE) {
                    return SEQ_ID_TEST_MODE;
                }
                freeImages();
                // The result music plays through tips and loading and is stopped on every way out
                // of those two steps.
                startResultMusic();
                if (logged("tips", l_seqs->all_tips()) == SEQ_ID_TEST_MODE) {
                    stopResultMusic();
                    return SEQ_ID_TEST_MODE;
                }
                setVersusMenuFlag(false);
                if (logged("loading", l_seqs->loading()) == SEQ_ID_TEST_MODE) {
                    stopResultMusic();
                    return SEQ_ID_TEST_MODE;
                }
                stopResultMusic();
                emSeqId race = SEQ_ID_EXIT;
                // race stays SEQ_ID_EXIT for any menu result that is not a race id.
                switch (r) {
                case SEQ_ID_SINGLE_RACE: race = l_seqs->single_race(); break;
                case SEQ_ID_TIMEATTACK_RACE: race = l_seqs->time_attack_race(); break;
                case SEQ_ID_VERSUS_RACE: race = l_seqs->versus_race(); break;
                default: break;
                }
                logged("race", race);
                // The seat is told the play has ended before any ending runs.
                clKelmorSheetDevice::tellStatus(KSGS_PLAY_END);
                freeImages();
                if (race == SEQ_ID_TEST_MODE) {
                    deleteAlert();
                    return SEQ_ID_TEST_MODE;
                }
                // The ending runs only when the game reports one, and the head LED is put in demo
                // mode first.
                if (clGameIo::isLive() && clGameIo::getInstance().isEnding()) {
                    clKelmorSheetDevice::tellStatus(KSGS_ENDING);
                    if (clHeadLed::isLive()) clHeadLed::init(LED_DEMO, 0);
                    if (l_seqs->ending() == SEQ_ID_TEST_MODE) {
                        return SEQ_ID_TEST_MODE;
                    }
                }
                nsGameReplay::GameReplayFinal();
                // The mode is read before the continue screen, which may change it, and decides
                // whether the versus or the single continue screen is shown.
                const bool versus =
                    clGameIo::isLive() && clGameIo::getInstance().getGameMode() == GAME_MODE_VERSUS;
                if (clGameIo::isLive()) {
                    clGameIo& io = clGameIo::getInstance();
                    io.setLastStageId(io.getStageId());
                }
                clKelmorSheetDevice::tellStatus(KSGS_TRY_AGAIN);
                deleteAlert();
                if (!clMenuCore::isLive()) clMenuCore::create();
                if (!clMenuLED::isLive()) clMenuLED::create();
                clMenuCore& core = clMenuCore::getInstance();
                // The menu objects are created if missing so the continue BGM can play; the BGM is
                // stopped whatever the screen returns.
                if (!core.isPlayBGM(clMenuCore::BGM_CONTINUE)) core.playBGM(clMenuCore::BGM_CONTINUE);
                const int c = logged("continue", versus ? l_seqs->continue_versus() : l_seqs->continue_single());
                if (core.isPlayBGM(clMenuCore::BGM_CONTINUE)) core.stopBGM(clMenuCore::BGM_CONTINUE);
                if (c == SEQ_ID_TEST_MODE) {
                    deleteMenuObjects();
                    return SEQ_ID_TEST_MODE;
                }
                // Any result except SEQ_ID_CONTINUE_NO starts a new play, since test mode was
                // handled above: bookkeeping closes the old play, the backup is written and a new
                // play opens.
                if (c != SEQ_ID_CONTINUE_NO) {
                    if (clBookkeeping::isLive()) clBookkeeping::getInstance().endPlay();
                    if (clBackup::isLive()) clBackup::getInstance().write();
                    if (clBookkeeping::isLive()) clBookkeeping::getInstance().startPlay(true);
                    if (c == SEQ_ID_CONTINUE_VERSUS_GAME_ENTER_SINGLE_GAME && clGameIo::isLive()) {
                        clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
                    }
                    if (!clMenuFFB::isLive()) clMenuFFB::create();
                    // Force feedback powers both wheels for two players and otherwise only the
                    // main player's side; with no game I/O it powers the first side.
                    if (clGameIo::isLive() && clGameIo::getInstance().getPlayMember() == 2) {
                        clMenuFFB::getInstance().onPower(true, true);
                    } else {
                        const bool main0 = !clGameIo::isLive() || clGameIo::getInstance().getMainPlayer() == 0;
                        clMenuFFB::getInstance().onPower(main0, !main0);
                    }
                    if (clNetwork::isLive()) clNetwork::getInstance().initPlayInfo();
                    // The continue result becomes the menu's starting point, so a yes goes
                    // straight to stage select in SeqFlowMenu.
                    m = c;
                    continue;
                }
                // Game over.
                deleteMenuObjects();
                if (clKelmorSheetDevice::isLive()) {
                    clKelmorSheetDevice& seat = clKelmorSheetDevice::getInstance();
                    seat.setStageId(KSSI_NO);
                    seat.setPlayer(false, false);
                }
                clKelmorSheetDevice::tellStatus(KSGS_GAME_END);
                if (logged("game over", l_seqs->game_over()) == SEQ_ID_TEST_MODE) {
                    return SEQ_ID_TEST_MODE;
                }
                // Clears the output bit 0x80 that SeqFlowMenu sets.
                if (clJVS::isLive()) clJVS::clearGOut(0x80);
                if (clNetwork::isLive()) clNetwork::getInstance().initPlayInfo();
                if (clCoin::isLive()) {
                    clCoin::getInstance().setCostType(0);
                    clCoin::getInstance().creditFlash();
                }
                break;
            }
            if (back_to_top) {
                break;
            }
            // After a game over the attract loop runs again without leaving ATTRACT.
            gameover_flag = region() == REGION_CODE_US;
        }
    }
}

int SeqFlowTitleLoop(bool hgameflag)
{
    if (clCoin::isLive()) {
        clCoin::getInstance().setDispFlag(true, true);
        clCoin::getInstance().setInsertPosition(0.0f, 0.0f);
    }
    clKelmorSheetDevice::tellStatus(KSGS_ADVERTISE);
    setJumpFlag(true);
    setTitleLoopFlag(true);
    int id = SEQ_ID_LOGO_TOP;
    // The rating screen may open the cycle; its result replaces the logo unless it is SEQ_ID_EXIT,
    // and index stays 0 either way.
    if (hgameflag) {
        const emSeqId r = l_seqs->rating();
        if (r != SEQ_ID_EXIT) {
            id = r;
        }
    }
    if (st_stage < 0) {
        // Linked cabinets start their demos on different stages.
        const int machine = clGameIo::isLive() ? int(clGameIo::getInstance().getActiveMachineId()) : 0;
        // A machine id out of range falls back to stage 0; machine 2 starts on stage 2 when that
        // stage exists.
        st_stage = (machine >= 0 && machine < STAGE_ID_TERMINAL) ? machine : 0;
    }
    int index = 0;
    // The next entry of the cycle; the rating screen is for the US only.
    auto advance = [&] {
        // Example outside the US: from index 1 (title) the next is 2 (rating), which is skipped to
        // 3 (movie); from index 8 the cycle wraps to 0, the logo.
        index = (index + 1) % ADV_MAX;
        if (adv_seq_id_list[index] == SEQ_ID_RATING && region() != REGION_CODE_US) {
            index = (index + 1) % ADV_MAX;
        }
        id = adv_seq_id_list[index];
    };
    // After a step ended by itself: the title the other free cabinets show,
    // or the next entry.
    auto attractSync = [&] {
        const int c = countFree(GNF_TITLE);
        const int d = countFree(GNF_TITLE_AFTER_ATR);
        // After the logo or the movie (index 0 and 3) the cycle always goes on to the title that
        // follows. Otherwise, when other free cabinets show a title, this one joins the title that
        // most of them show: c of 1 and d of 2 give index 4.
        if (c + d == 0 || freeMembers() <= 1 || index == 0 || index == 3) {
            advance();
            return;
        }
        index = c >= d ? 1 : 4;
        id = SEQ_ID_TITLE;
    };
    for (;;) {
        addRunTime();
        // Sync is offered only while a title screen is up.
        const bool title = id == SEQ_ID_TITLE || id == SEQ_ID_EXIT || id == SEQ_ID_TITLE_INCOIN;
        if (clApplication::isLive()) clApplication::getInstance().setOnAdvSyncFlag(title);
        if (clErrorDisp::isLive()) {
            clErrorDisp::getInstance().setAdvLogoFlag(id == SEQ_ID_TITLE || id == SEQ_ID_LOGO_TOP);
        }
        entryEnable();
        freeImages();
        if (id == SEQ_ID_LOGO_TOP) {
            // Runs once per cycle, at the logo.
            SoakReportCycle();
        }
        emSeqId r = SEQ_ID_EXIT;
        switch (id) {
        case SEQ_ID_TITLE:
        case SEQ_ID_TITLE_INCOIN:
        case SEQ_ID_EXIT:
            setJumpFlag(false);
            // index 4 tells the title that it follows the movie.
            r = logged("title", l_seqs->title(emSeqId(id), index == 4));
            // A title that ended by itself first lines up with cabinets waiting at a title, a < b
            // picking index 4 and otherwise 1, before attractSync decides the next step.
            if (r == SEQ_ID_EXIT) {
                const int a = countFree(GNF_TITLE_WAIT);
                const int b = countFree(GNF_TITLE_AFTER_ATR_WAIT);
                setJumpFlag(true);
                if (a + b > 0) {
                    index = a < b ? 4 : 1;
                }
                attractSync();
                continue;
            }
            // Ends the title without looking at other cabinets.
            if (r == SEQ_ID_EXIT_NO_SYNC) {
                advance();
                setJumpFlag(true);
                continue;
            }
            break;
        case SEQ_ID_LOGO_TOP: r = logged("logo", l_seqs->logo()); break;
        case SEQ_ID_RATING: r = logged("rating", l_seqs->rating()); break;
        case SEQ_ID_ATRACT_DEMO: r = logged("movie", l_seqs->advertise_movie()); break;
        case SEQ_ID_PLAY_DEMO: {
            // The alert and the seat parking are used only when motion is set in the hardware
            // settings and enabled for the attract demo.
            const bool motion = clBackup::isLive() && clBackup::getInstance().getHardSetting().m_motion_level != 0 &&
                                clBackup::getInstance().getGameIo().m_adv_motion != 0;
            if (motion) {
                createAlert();
                clMotionControlAlert::checkAlert();
            }
            r = logged("replay demo", l_seqs->replay_demo(emStageId(st_stage)));
            if (motion) {
                ParkSeat();
                deleteAlert();
            }
            break;
        }
        case SEQ_ID_RANKING:
            r = logged("ranking", l_seqs->ranking(emStageId(st_stage)));
            // The demo and the ranking share a stage; then the stage moves on and wraps to 0 after
            // the last one.
            st_stage = (st_stage + 1) % STAGE_ID_TERMINAL;
            break;
        default:
            // Would spin for ever: back to the start of the cycle.
            std::fprintf(stderr, "attract: unknown sequence id %d; back to the logo\n", id);
            index = 0;
            id = SEQ_ID_LOGO_TOP;
            continue;
        }
        // A step that ended by itself goes on to the next, a return to the title shows that title,
        // and any other result leaves the loop for the menus.
        if (r == SEQ_ID_EXIT) {
            attractSync();
            continue;
        }
        if (r == SEQ_ID_TITLE || r == SEQ_ID_TITLE_INCOIN) {
            id = r;
            continue;
        }
        // This is the only way out of the loop, and only it clears the title loop flag.
        setTitleLoopFlag(false);
        return r;
    }
}

int SeqFlowMenu(int hseq_id)
{
    setJumpFlag(false);
    clKelmorSheetDevice::tellStatus(KSGS_GAME_MENU);
    if (clGraphics::isLive()) {
        clGraphics::getInstance().getFader().setFade(0.0f, 1.0f, 1.0f / 15.0f, true);
    }
    if (!clMenuCore::isLive()) clMenuCore::create();
    clMenuCore& core = clMenuCore::getInstance();
    if (!core.isPlayBGM(clMenuCore::BGM_MENU)) core.playBGM(clMenuCore::BGM_MENU);
    if (!clMenuFFB::isLive()) clMenuFFB::create();
    if (!clMenuLED::isLive()) clMenuLED::create();
    int id = SEQ_ID_WAIT_ENTRY;
    // A new game waits for entries only when it is networked and there is another free cabinet or
    // a pending entry; otherwise any match is cancelled and player count selection starts.
    if (hseq_id == SEQ_ID_ENTER_GAME) {
        const bool network = clSqAppConf::isLive() && clSqAppConf::getInstance().m_network;
        clNetwork* net = clNetwork::isLive() ? &clNetwork::getInstance() : nullptr;
        if (network && net != nullptr && (net->getFreeMember() > 1 || net->isEnterEntry())) {
            id = SEQ_ID_WAIT_ENTRY;
        } else {
            if (net != nullptr) net->requestMatchCancel();
            id = SEQ_ID_PLAYER_MEMBER_SELECT;
        }
    } else {
        // A continue restores the menu mode from the game, and a yes skips entry and goes straight
        // to stage select.
        if (clGameIo::isLive()) core.setMode(clGameIo::getInstance().getGameMode());
        id = isContinueYes(hseq_id) ? SEQ_ID_STAGE_SELECT : SEQ_ID_WAIT_ENTRY;
    }
    // The force-feedback power is waited off before its object is destroyed.
    auto endMenus = [] {
        clMenuCore::destroy();
        if (clMenuFFB::isLive()) clMenuFFB::getInstance().waitOffPower();
        clMenuFFB::destroy();
        clMenuLED::destroy();
    };
    for (;;) {
        // Waiting for entry runs without loadGraphic and repeats until another id comes back; a
        // versus mode sets the versus menu flag.
        if (id == SEQ_ID_WAIT_ENTRY) {
            entryEnable();
            id = l_seqs->wait_entry(hseq_id == SEQ_ID_ENTER_GAME);
            if (clMenuCore::getInstance().getMode() == GAME_MODE_VERSUS) setVersusMenuFlag(true);
            continue;
        }
        clMenuCore::getInstance().loadGraphic();
        // Sets the output bit 0x80 that the game-over path clears.
        if (clJVS::isLive()) clJVS::setGOut(0x80);
        const bool in_versus = clMenuCore::getInstance().getMode() == GAME_MODE_VERSUS;
        switch (id) {
        case SEQ_ID_PLAYER_MEMBER_SELECT: id = l_seqs->players_select(); break;
        case SEQ_ID_MODE_SELECT: id = l_seqs->mode_select(); break;
        case SEQ_ID_MODE_SELECT_2P: id = l_seqs->mode_select_2p(); break;
        case SEQ_ID_CAR_SELECT:
            if (in_versus) setVersusMenuFlag(true);
            id = l_seqs->car_select();
            break;
        case SEQ_ID_STAGE_SELECT:
            if (in_versus) setVersusMenuFlag(true);
            id = l_seqs->stage_select();
            createAlert();
            clMotionControlAlert::checkAlert();
            clMotionControlAlert::checkAlert();
            break;
        case SEQ_ID_CANCEL_VERSUS:
            // A versus lost its partners: the play goes on alone.
            clMenuCore::getInstance().setMode(GAME_MODE_SINGLE);
            if (clGameIo::isLive()) clGameIo::getInstance().setGameMode(GAME_MODE_SINGLE);
            setVersusMenuFlag(false);
            id = l_seqs->cancel_versus();
            break;
        case SEQ_ID_TEST_MODE:
            endMenus();
            setVersusMenuFlag(false);
            return SEQ_ID_TEST_MODE;
        default:
            // A race or the title ends the menus, with the bookkeeping recorded first.
            if (isRaceId(id) || id == SEQ_ID_TITLE) {
                clMenuCore::getInstance().setBookkeeping();
                endMenus();
                return id;
            }
            // An id the chain does not know would spin for ever.
            std::fprintf(stderr, "menu: unknown sequence id %d; back to the attract loop\n", id);
            // An unknown id is handled like the title: bookkeeping is recorded, the menus are
            // ended and the versus flag is cleared.
            clMenuCore::getInstance().setBookkeeping();
            endMenus();
            setVersusMenuFlag(false);
            return SEQ_ID_TITLE;
        }
    }
}
