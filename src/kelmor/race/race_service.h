#pragma once

#include <memory>
#include <vector>

#include "kelmor/race/game_io.h"
#include "kelmor/race/game_rule.h"
#include "kelmor/race/jump_action_area_manager.h"
#include "kelmor/race/race_car_collition_reaction.h"
#include "kelmor/race/race_car_operation_manager.h"
#include "kelmor/race/race_event.h"
#include "kelmor/race/race_managers.h"
#include "kelmor/race/sq_race_conf.h"
#include "kelmor/sound/race_sound.h"
#include "base/singleton.h"

// Owns every manager of one race, built in a fixed order because several of
// them reach the others through the service while they are built. A race
// sequence creates it before the race fiber starts and destroys it after.
class clRaceService : public teSingleton<clRaceService> {
public:
    // Builds and publishes the service, then its managers; nothing when one
    // exists. False, and no service, when the stage has no usable start line.
    static bool create(bool his_race);

    clRaceService();
    ~clRaceService() override;
    clRaceService(const clRaceService&) = delete;
    clRaceService& operator=(const clRaceService&) = delete;

    // Rebuilds every manager in order; false when the stage cannot be raced.
    bool init(bool his_race);
    // The referee's gate points: both ends of each lap line, at the ground
    // height under its middle. False, with a message, for a stage without a
    // usable start line.
    static bool makeGatePoints(const clGameIo::sStageParam& hparam,
                               std::vector<nsSystem::nsMath::clVector3f>* hpoints);

    // Test seam: the managers in the order the last init built them.
    const std::vector<const char*>& getBuildOrder() const { return m_build_order; }

    const clSqRaceConf& getRaceConf() const { return *m_race_conf; }
    clRaceEnamyCarStatusManager& getRaceEnamyCarStatusManager() { return *m_race_enemycar_status_manager; }
    clRaceEnemyCarCommManager& getRaceEnemyCarCommManager() { return *m_race_enemycar_comm_manager; }
    clDrive& getDrive() { return *m_drive; }
    clDriveMileage& getDriveMileage() { return *m_drive_mileage; }
    clRaceCarOperationManager& getRaceCarOperationManager() { return *m_race_car_operation_manager; }
    clGameRule& getGameRule() { return *m_game_rule; }
    const clGameRule& getGameRule() const { return *m_game_rule; }
    clJumpActionAreaManager& getJumpActionAreaManager() { return *m_jump_action_area_manager; }
    clRaceEvent& getRaceEvent() { return *m_race_event; }
    clRaceSound& getRaceSound() { return *m_race_sound; }
    clRaceCarBattleManager& getRaceCarBattleManager() { return *m_race_car_battle_manager; }
    clRaceCarCollitionReaction& getRaceCarCollitionReaction() { return *m_race_car_collition_reaction; }

    std::unique_ptr<clSqRaceConf> m_race_conf;
    std::unique_ptr<clRaceEnamyCarStatusManager> m_race_enemycar_status_manager;
    std::unique_ptr<clRaceEnemyCarCommManager> m_race_enemycar_comm_manager;
    std::unique_ptr<clDrive> m_drive;
    std::unique_ptr<clDrive> m_center_drive;  // never built
    std::unique_ptr<clDriveMileage> m_drive_mileage;
    std::unique_ptr<clRaceCarOperationManager> m_race_car_operation_manager;
    std::unique_ptr<clGameRule> m_game_rule;
    std::unique_ptr<clJumpActionAreaManager> m_jump_action_area_manager;
    std::unique_ptr<clRaceEvent> m_race_event;
    std::unique_ptr<clRaceSound> m_race_sound;
    std::unique_ptr<clRaceCarBattleManager> m_race_car_battle_manager;
    std::unique_ptr<clRaceCarCollitionReaction> m_race_car_collition_reaction;

private:
    std::vector<const char*> m_build_order;
};
