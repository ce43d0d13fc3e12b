#pragma once

#include <memory>

#include "kelmor/console/console_object.h"
#include "kelmor/console/race_land_data.h"
#include "base/game_def-kelmor.h"
#include "sprite/sprite_entry.h"

class clSpriteManager;

// The team-work panel that closes a unison team's result: the referee's
// team-work percentage as a sweeping circular meter, a number and a spoken
// and written comment, the race's unison stars spiralling into the meter a
// degree each, and the finishing position. Holding start skips each wait.
class clRaceConsoleResultChemistry {
public:
    struct sMeterMoveStruct {
        int _nCount = 0;
        int _nCountMax = 0;
        int _nType = 0;
        int _nStartDeg = 0;
        int _nGoalDeg = 0;
    };
    struct sMeterStarStruct {
        bool _bUse = false;
        float _fX = 0.0f, _fY = 0.0f;
        int _nAnimeFrame = 0;
        int _nFrame = 0;
        float _fStartLen = 0.0f, _fLen = 0.0f;
        float _fRot = 0.0f, _fRotSpeed = 0.0f;
        std::unique_ptr<clConsoleAnimObj> _pAnimeStar;
    };
    static constexpr int MOVE_MAX = 16;
    static constexpr int STAR_MAX = 64;
    static const int chem_percent_pos[10];
    static const int comment_table[24];
    static const int image_number_id_1[10];
    static const int image_th[5];
    static const int image_number_id_2[10];
    static const int cn_image_id_list[3];
    static const int rank_in_images[4];

    explicit clRaceConsoleResultChemistry(clSpriteManager* hsprite_manager);
    virtual ~clRaceConsoleResultChemistry();
    clRaceConsoleResultChemistry(const clRaceConsoleResultChemistry&) = delete;
    clRaceConsoleResultChemistry& operator=(const clRaceConsoleResultChemistry&) = delete;

    void setChemistry(bool bVSRace, nsKelmorGameDef::emStageId nStageId, float fPlayerTime, bool bGoalFlag,
                      int nPlayerRank, const clRaceConsoleJumpPop::cRaceLandData* pLandingData, int rankin_rank);
    void update();
    void draw();
    bool isEnd() const { return _bEnd; }

    // The meter tint of an angle while the script runs, RGBA.
    static unsigned meterColor(int hdeg);
    // Builds the meter script for the current random draws.
    void makeMeterScript_();

    int _kSubMode = 0;
    int _nPlayerDeg = 0;
    int _nDispDeg = 0;
    int _nOldDispDeg = 0;
    int _nWaitTimer = 0;
    int _nChemistryVal = 0;
    int _nComment = 0;
    int _nPlayerRank = 0;
    int _nPlayerRankingRank = 0;
    unsigned _nMeterColor = 255;
    int _nMeterFlushCount = 0;
    bool _bGoal = false;
    std::unique_ptr<clSpriteManager> m_mete_mask_sprite_manager[3];
    std::unique_ptr<clConsoleAnimObj> m_chem_obj;
    std::unique_ptr<clConsoleAnimObj> m_chem_rank;
    std::unique_ptr<clConsoleAnimObj> m_chem_graph_r_obj;
    std::unique_ptr<clConsoleAnimObj> m_chem_graph_r_mask_obj;
    std::unique_ptr<clConsoleAnimObj> m_chem_scale_obj;
    clSpriteEntry m_meta_mask;
    bool _bEnd = false;
    bool _bPlayMeterSE = false;
    int _nMoveID = 0;
    int _nMoveEndID = 0;
    sMeterMoveStruct _MeterMoveArray[MOVE_MAX];
    sMeterStarStruct _MeterStarArray[STAR_MAX];
    int _nStarNum = 0;
    int _nStarLineNum = 2;
    int _nStartStarDeg = 0;

private:
    bool wait_(int hframes, bool hstart);
    void showAngle_(int hdeg);
    void countSound_();
    void stopSound_();
    void setRank_();
    void setDigits_();
    void playVoice_(const char* hname);
    void meterScript_(bool hstart);
    void starFlight_(bool hstart);
    void startStars_();
    void panel_(int hfirst, int hframes, ANM hmode);
};
