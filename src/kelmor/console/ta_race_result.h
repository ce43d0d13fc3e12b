#pragma once

#include <memory>

#include "base/game_def-kelmor.h"

class clSpriteManager;

// The result screen of a time-attack race: total time, lap rows, points,
// landings and, when the time enters the ranking, its place with a cup and
// the ranking voice.
class clTARaceResult {
public:
    enum { LAP_ROW_MAX = 9, LANDING_ICON_MAX = 32 };
    struct stPimpl;

    clTARaceResult(clSpriteManager* hsprite_manager, nsKelmorGameDef::emStageId stage_id);
    virtual ~clTARaceResult();
    clTARaceResult(const clTARaceResult&) = delete;
    clTARaceResult& operator=(const clTARaceResult&) = delete;

    void SetTAGoalData(nsKelmorGameDef::emStageId stage_id, int lap_num, int lap_max, int rank,
                       float lap_total_time, const float* time, int total_rank, int dayry_rank, int point,
                       const void* land_data);
    void update();
    void TaGoalProc();
    void draw();
    void TaGoalDraw();
    int GetRaceStatus() const;
    void SetCloseTAGoal();
    void changeTexture_point(int disp_point);

    std::unique_ptr<stPimpl> m_pPimpl;
};
