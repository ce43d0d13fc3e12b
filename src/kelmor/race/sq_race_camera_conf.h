#pragma once

#include "base/game_def-kelmor.h"

class clSQObject;

// The camera tuning of one player car model, read once from its script.
// A missing script or key leaves 0 (false) there, except where 0 would give
// no picture: the fields of view and the drift's factor of them are checked
// by key and take a default, with a message.
class clSqRaceCameraConf {
public:
    explicit clSqRaceCameraConf(nsKelmorGameDef::emCarId hcar_id);
    // The script of a car id: computer cars (and anything outside the six
    // player cars) take the first car's.
    static const char* scriptName(int hcar_id);

    float m_jump_camera_xangle = 0.0f;
    float m_jump_camera_fov = 0.0f;
    float m_jump_camera_pos_x = 0.0f;
    float m_jump_camera_pos_y = 0.0f;
    float m_jump_camera_pos_z = 0.0f;
    float m_race_camera_pos_x = 0.0f;
    float m_race_camera_pos_y = 0.0f;
    float m_race_camera_pos_z = 0.0f;
    float m_race_camera_fov = 0.0f;
    float m_race_camera_rot_x = 0.0f;
    float m_race_camera_delay = 0.0f;
    float m_race_camera_delay_min = 0.0f;
    float m_race_camera_delay_max = 0.0f;
    float m_race_bonnet_camera_pos_x = 0.0f;
    float m_race_bonnet_camera_pos_y = 0.0f;
    float m_race_bonnet_camera_pos_z = 0.0f;
    float m_race_bonnet_camera_fov = 0.0f;
    float m_race_bonnet_camera_rot_x = 0.0f;
    float m_race_bonnet_camera_delay = 0.0f;
    float m_race_bonnet_camera_delay_min = 0.0f;
    float m_race_bonnet_camera_delay_max = 0.0f;
    float m_race_cockpit_camera_pos_x = 0.0f;
    float m_race_cockpit_camera_pos_y = 0.0f;
    float m_race_cockpit_camera_pos_z = 0.0f;
    float m_race_cockpit_camera_fov = 0.0f;
    float m_race_cockpit_camera_rot_x = 0.0f;
    float m_race_cockpit_camera_delay = 0.0f;
    float m_race_cockpit_camera_delay_min = 0.0f;
    float m_race_cockpit_camera_delay_max = 0.0f;
    float m_fBoostModeToBoostPer = 0.0f;
    float m_fBoostModeToRacePer = 0.0f;
    float m_fBoostFovBViewPer = 0.0f;
    float m_fBoostFovDViewPer = 0.0f;
    float m_fBoostPosBViewY = 0.0f;
    float m_fBoostPosBViewZ = 0.0f;
    float m_fBoostPosDViewY = 0.0f;
    float m_fBoostPosDViewZ = 0.0f;
    float m_fBoostEffectBViewPer = 0.0f;
    float m_fBoostEffectDViewPer = 0.0f;
    float m_fBoostEffectAttenuationPer = 0.0f;
    float m_fDriftModeToDriftPer = 0.0f;
    float m_fDriftModeToRacePer = 0.0f;
    float m_fDriftFovPer = 0.0f;
    float m_fDriftPosY = 0.0f;
    float m_fDriftPosZ = 0.0f;
    bool m_bQuakeFlagFlying = false;
    float m_fQuakeBViewPer = 0.0f;
    float m_fQuakeDViewPer = 0.0f;
    float m_fQuakeAttenuation = 0.0f;
    float m_fQuakeBoostX = 0.0f;
    float m_fQuakeBoostY = 0.0f;
    float m_fQuakeBoostZ = 0.0f;
    float m_fQuakeHitFragileX = 0.0f;
    float m_fQuakeHitFragileY = 0.0f;
    float m_fQuakeHitFragileZ = 0.0f;
    float m_fQuakeHitCarX = 0.0f;
    float m_fQuakeHitCarY = 0.0f;
    float m_fQuakeHitCarZ = 0.0f;
    float m_fQuakeHitWallX = 0.0f;
    float m_fQuakeHitWallY = 0.0f;
    float m_fQuakeHitWallZ = 0.0f;

private:
    float readDriftFovPer_(clSQObject& hsq, const char* hfile) const;
};
