#pragma once

#include <memory>

#include "base/game_def-kelmor.h"
#include "kelmor/menu/menu_rank_team_manager.h"
#include "kelmor/menu/menu_rank_time_manager.h"

// The ranking board of one stage: its time-attack and team-work boards of
// twenty rows, one shown at a time. The attract board shows both over the
// stage's background; the after-race board shows the entered row's board,
// lets the first three places skip the roll-in and ends on a start press.
class clRankManager {
public:
    static const int RANK_MAX = 20;
    static const int ATTRACT_WAIT = 600;
    static const int AFTER_RACE_WAIT = 300;
    static const int MARK = 170;

    clRankManager(nsKelmorGameDef::emStageId hstage_id, bool hrank_flag);
    ~clRankManager();
    clRankManager(const clRankManager&) = delete;
    clRankManager& operator=(const clRankManager&) = delete;

    void setGameMode(nsKelmorGameDef::emGameMode hmode);
    void setStageId(nsKelmorGameDef::emStageId hstage);
    void setRankType(bool htype);
    void setRankEntry(int hrank_num, int hmode, bool hflag);
    bool run();
    void draw();
    void voiceStart(int hrank_num);
    void getNextStage(nsKelmorGameDef::emStageId hstage);

    int getMode() const { return m_mode; }
    int getVoiceId() const { return m_voice_id; }
    nsKelmorGameDef::emStageId getStageId() const { return m_stage_id; }
    const clTimeAttack_Rank& timeRow(int hi) const { return *m_rank_time[hi]; }
    const clTeamWork_Rank& teamRow(int hi) const { return *m_rank_team[hi]; }

private:
    nsKelmorGameDef::emStageId m_stage_id;
    int m_wait;
    int m_mode = 0;
    int m_my_rank = 0;
    int m_voice_id = -1;
    bool m_close = false;
    bool m_rank_flag;
    std::unique_ptr<clTimeAttack_Rank> m_rank_time[RANK_MAX];
    std::unique_ptr<clTeamWork_Rank> m_rank_team[RANK_MAX];
};
