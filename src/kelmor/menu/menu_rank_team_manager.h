#pragma once

#include "kelmor/menu/menu_rank_row.h"

// One row of a stage's team-work board: place, both names, car, team-work
// value and the motion-stop mark, read from the team-work grade every step.
class clTeamWork_Rank {
public:
    clTeamWork_Rank(nsKelmorGameDef::emStageId hstage_id, int hrank, bool hrank_flag);

    void entry(bool hrank_flag) { m_row.entry(hrank_flag); }
    void setMyRank(int hrank) { m_row.setMyRank(hrank); }
    void setRankType(bool htype) { m_row.setRankType(htype); }
    void setStage(nsKelmorGameDef::emStageId hstage) { m_row.setStage(hstage); }
    void run();
    void skipFrame(int hn);
    void draw();

    const clRankRow& row() const { return m_row; }

private:
    void refresh_();

    clRankRow m_row;
    std::string m_str[2];
};
