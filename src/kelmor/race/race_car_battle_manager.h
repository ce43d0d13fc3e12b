#pragma once

#include <vector>

#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

enum emBattleMode {
    BATTLE_MODE_NORMAL = 0,
    BATTLE_MODE_START_DASH = 1,
    BATTLE_MODE_COMPETITION = 2,
    BATTLE_MODE_MOTIVATION_NONE = 3,
    BATTLE_MODE_TERMINAL = 4,
};

// A computer car's place against the reference car.
enum emBattleModeCompetitionRank {
    BATTLE_MODE_COMPETITION_M2 = 0,
    BATTLE_MODE_COMPETITION_M1 = 1,
    BATTLE_MODE_COMPETITION_P1 = 2,
    BATTLE_MODE_COMPETITION_P2 = 3,
    BATTLE_MODE_COMPETITION_P3 = 4,
    BATTLE_MODE_COMPETITION_TERMINAL = 5,
};

typedef struct stCompetition_ {
    float range;
    float add_speed;
    int decrement_life;
    float probability_escape;
    float probability_evasion;
    float probability_block;
    float probability_self_attack;
    float probability_item_attack;
    float probability_connected_attack;
    float search_range;
    float search_fov;
    int search_time;
    int standby_time;
} stCompetition;

typedef struct stRaceEnamyCarBattleParam_ {
    int start_dash_time_limit;
    float start_dash_speed_scale;
    float start_dash_max_speed;
    int max_competition_life;
    stCompetition competition[BATTLE_MODE_COMPETITION_TERMINAL];
    emBattleMode battle_mode;
    emBattleModeCompetitionRank competition_rank;
    int start_dash_time;
    int competition_life;
} stRaceEnamyCarBattleParam;

namespace nsRaceCarBattleData {
extern const stRaceEnamyCarBattleParam EnamyCarBattleDataDefualt;
}

// How the computer cars behave towards the players each frame: a burst
// after the countdown, then speeding up or easing off when near the
// reference player in the running order. It acts only on the cars' force
// and temporary add force in the referee.
class clRaceCarBattleManager {
public:
    // The catch-up script's values. The race reads them at start and makes
    // no further use of them.
    class clRubber {
    public:
        struct stPaceParam {
            float ppdis;
            float pmdis;
            float pcp;
            float pcm;
            float add_speed;
        };

        explicit clRubber(const char* hnut_file);
        ~clRubber();
        clRubber(const clRubber&) = delete;
        clRubber& operator=(const clRubber&) = delete;

        // One sample of the active car's speed into the moving average.
        void uodatePlayerAvr();

        float m_pavr = 200.0f;
        float m_avr = 0.0f;
        int m_avr_frame = 300;
        float* m_avr_buff = nullptr;
        int m_avr_buff_idx = 0;
        float m_avr_sum = 0.0f;
        int m_disable_rubber_time = 600;
        int m_race_elapsed_time = 0;
        bool m_is_idx_a_rund = false;
        bool m_enable_rubber = false;
        stPaceParam m_pace_param[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL];
    };

    clRaceCarBattleManager(nsKelmorGameDef::emStageId hstage, nsKelmorGameDef::emGameMode hmode, int hplay_member);
    virtual ~clRaceCarBattleManager();
    clRaceCarBattleManager(const clRaceCarBattleManager&) = delete;
    clRaceCarBattleManager& operator=(const clRaceCarBattleManager&) = delete;

    void update() { update_(); }
    emBattleMode getBattleMode(nsKelmorGameDef::emPlayerId hid) const { return getBattleMode_(hid); }

    static const char* tableFile(nsKelmorGameDef::emGameMode hmode);
    const stRaceEnamyCarBattleParam& getParam(nsKelmorGameDef::emPlayerId hid) const
    {
        return m_enamy_car_battle_param[static_cast<size_t>(hid)];
    }
    const clRubber& getRubber() const { return m_rubber; }

private:
    void load_csv_(const char* hfile);
    void update_();
    emBattleMode getBattleMode_(nsKelmorGameDef::emPlayerId hid) const;
    void updateModeStartDash_(int hid);
    void updateModeCompetition_(int hid);
    // The machine whose rank the computer cars compare with.
    int referenceCar_() const;

    nsKelmorGameDef::emStageId m_stage_id;
    std::vector<stRaceEnamyCarBattleParam> m_enamy_car_battle_param;
    nsSystem::nsMath::clVector3f m_car_force[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL];
    nsSystem::nsMath::clVector3f m_tmp_add_force[nsKelmorGameDef::PLAYER_ALL_ID_TERMINAL];
    clRubber m_rubber;
};
