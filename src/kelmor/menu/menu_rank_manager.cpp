/*
 * Runs a stage's ranking board: twenty time-attack rows and twenty team-work rows, with m_mode
 * choosing which set runs and draws. On the attract board, run shows each set for ATTRACT_WAIT
 * frames, moves from time-attack to team-work and closes after the second set; draw also adds the
 * stage background. On the after-race board, run counts down AFTER_RACE_WAIT frames and closes on
 * time-out or on a start press below MARK. For a top-three place, a start press above MARK skips
 * the rows ahead to MARK, and the place voice plays when MARK is reached. The voice stream's id is
 * kept so a later voice or the destructor can release it.
 */
#include "kelmor/menu/menu_rank_manager.h"

#include "kelmor/menu/menu_seq.h"
#include "kelmor/race/race_service.h"
#include "kelmor/sound/race_sound.h"
#include "kernel/graphics.h"
#include "kernel/input_interface.h"
#include "kernel/sound_manager.h"
#include "kernel/stream_manager.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

using namespace nsKelmorGameDef;

namespace {

// Background sprite for each stage id, read only when the id lies in the stage range.
const int BACKGROUND[4] = {580, 1221, 2489, 1217};
const char* const VOICE_FIRST = "data-global/sound/voice/klrv_100.adx";
const char* const VOICE_OTHER = "data-global/sound/voice/klrv_119.adx";

// Null when the sound manager is down, and every voice call checks for that.
clStreamManager* streams()
{
    return clSoundManager::isLive() ? &clSoundManager::getInstance().getStreamManager() : nullptr;
}

}  // namespace

clRankManager::clRankManager(emStageId hstage_id, bool hrank_flag)
    : m_stage_id(hstage_id), m_wait(hrank_flag ? AFTER_RACE_WAIT : ATTRACT_WAIT), m_rank_flag(hrank_flag)
{
    for (int r = 0; r < RANK_MAX; ++r) {
        m_rank_time[r] = std::make_unique<clTimeAttack_Rank>(hstage_id, r, hrank_flag);
        m_rank_team[r] = std::make_unique<clTeamWork_Rank>(hstage_id, r, hrank_flag);
    }
}

clRankManager::~clRankManager()
{
    // Released, not only stopped: the board's voice would hold its stream object.
    if (m_voice_id >= 0) {
        if (clStreamManager* st = streams()) {
            st->stop(m_voice_id);
            st->destroy(m_voice_id);
        }
    }
    for (int r = RANK_MAX - 1; r >= 0; --r) {
        m_rank_team[r].reset();
    }
    for (int r = RANK_MAX - 1; r >= 0; --r) {
        m_rank_time[r].reset();
    }
}

// The mode argument is ignored; the board is set back to the time-attack set.
void clRankManager::setGameMode(emGameMode) { m_mode = 0; }

void clRankManager::setStageId(emStageId hstage)
{
    m_stage_id = hstage;
    for (int r = 0; r < RANK_MAX; ++r) {
        // Only the shown set takes the new stage; the other set keeps its old one.
        if (m_mode == 0) {
            m_rank_time[r]->setStage(hstage);
        } else if (m_mode == 1) {
            m_rank_team[r]->setStage(hstage);
        }
    }
}

void clRankManager::setRankType(bool htype)
{
    for (int r = 0; r < RANK_MAX; ++r) {
        m_rank_time[r]->setRankType(htype);
        m_rank_team[r]->setRankType(htype);
    }
}

void clRankManager::setRankEntry(int hrank_num, int hmode, bool hflag)
{
    m_mode = hmode;
    // A place outside the board marks no row.
    if (hrank_num < 0 || hrank_num >= RANK_MAX || (hmode != 0 && hmode != 1)) {
        return;
    }
    // Only the entered row is marked, but every row of the chosen set learns the entered place.
    m_my_rank = hrank_num;
    for (int r = 0; r < RANK_MAX; ++r) {
        if (hmode == 0) {
            if (r == hrank_num) m_rank_time[r]->entry(hflag);
        } else if (r == hrank_num) {
            m_rank_team[r]->entry(hflag);
        }
    }
    for (int r = 0; r < RANK_MAX; ++r) {
        if (hmode == 0) {
            m_rank_time[r]->setMyRank(hrank_num);
        } else {
            m_rank_team[r]->setMyRank(hrank_num);
        }
    }
}

bool clRankManager::run()
{
    const clInputInterface* dev = nsMenuSeq::inputDevice(0);
    const bool start = dev != nullptr && dev->chkSW(SW_START);
    for (int r = 0; r < RANK_MAX; ++r) {
        if (m_mode == 0) {
            m_rank_time[r]->run();
        } else if (m_mode == 1) {
            m_rank_team[r]->run();
        }
    }
    // On the attract board m_wait counts 600 down to -1, so a set switches on its 601st call.
    // After the team-work set (m_mode 1) the board closes.
    if (!m_rank_flag) {
        if (--m_wait >= 0) {
            return m_close;
        }
        m_wait = ATTRACT_WAIT;
        if (++m_mode > 1) {
            m_close = true;
        }
        return m_close;
    }
    // On the after-race board the count goes from 300 down. A start press closes the board only
    // once m_wait is below MARK.
    --m_wait;
    if (m_wait < 0) {
        m_close = true;
    } else if (m_wait < MARK && start) {
        m_close = true;
    }
    // Example: a start press at m_wait 250 with place 2 gives n = 80. Every row of both sets skips
    // 80 frames and m_wait jumps to MARK, so the voice below starts on this same call.
    if (m_wait >= MARK && m_my_rank < 3 && start) {
        const int n = m_wait - MARK;
        m_wait = MARK;
        for (int r = 0; r < RANK_MAX; ++r) {
            m_rank_time[r]->skipFrame(n);
            m_rank_team[r]->skipFrame(n);
        }
    }
    // m_wait passes MARK once on its way down, so the voice starts once per board.
    if (m_wait == MARK && m_my_rank <= 2) {
        voiceStart(m_my_rank);
    }
    return m_close;
}

void clRankManager::voiceStart(int hrank_num)
{
    if (clStreamManager* st = streams()) {
        if (m_voice_id >= 0) {
            // The previous voice is destroyed before a new one loads, so only one stream is held.
            st->destroy(m_voice_id);
        }
        // First place gets its own voice; second and third share the other one.
        m_voice_id = st->load(hrank_num == 0 ? VOICE_FIRST : VOICE_OTHER, false);
        if (m_voice_id >= 0) {
            st->play(m_voice_id);
        }
    }
    if (clRaceService::isLive()) {
        clRaceService::getInstance().getRaceSound().playResultOneShotSE(2);
    }
}

void clRankManager::getNextStage(emStageId hstage)
{
    // Sets m_stage_id to the stage after hstage, modulo STAGE_ID_TERMINAL. Ids outside the range
    // leave it unchanged.
    if (hstage >= STAGE_ID_TOP && hstage <= STAGE_ID_END) {
        m_stage_id = emStageId((hstage + 1) % STAGE_ID_TERMINAL);
    }
}

void clRankManager::draw()
{
    if (m_close) {
        return;
    }
    if (!m_rank_flag && clGraphics::isLive()) {
        const bool ok = m_stage_id >= STAGE_ID_TOP && m_stage_id <= STAGE_ID_END;
        // An out-of-range stage id gets sprite 0 rather than an index past the table.
        clSpriteEntry bg(ok ? BACKGROUND[m_stage_id] : 0, true);
        if (clSpriteManager* sm = clGraphics::getInstance().getSpriteManager(clGraphics::SPRITE_PRW_0)) {
            sm->entry(bg);
        }
    }
    for (int r = 0; r < RANK_MAX; ++r) {
        if (m_mode == 0) {
            m_rank_time[r]->draw();
        } else if (m_mode == 1) {
            m_rank_team[r]->draw();
        }
    }
}
