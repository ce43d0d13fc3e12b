/*
 * Reads one car's camera constants from its script into clSqRaceCameraConf. The car id selects one
 * of six scripts, most keys are read as plain floats, the four fields of view go through
 * readRaceFov, and a few values are clamped or checked against others. A script that is missing or
 * fails sets only the fields of view and the drift factor, to defaults. DRIFT_FOV_PER is checked
 * against the race and bonnet fields of view already read, so those two are read before it. Every
 * message starts with one prefix and names the file.
 */
#include "kelmor/race/sq_race_camera_conf.h"

#include <algorithm>
#include <cstdio>

#include "kelmor/race/sq_race_conf.h"
#include "kernel/sq_object.h"

namespace nsRaceCameraConf {

// scriptName indexes this list directly by car id 0 to 5.
const char* const l_camera_list[6] = {
    "data-kelmor/config/camera_q1r_conf.nut", "data-kelmor/config/camera_q1s_conf.nut",
    "data-kelmor/config/camera_q2r_conf.nut", "data-kelmor/config/camera_q2s_conf.nut",
    "data-kelmor/config/camera_q3r_conf.nut", "data-kelmor/config/camera_q3s_conf.nut",
};

}  // namespace nsRaceCameraConf

namespace {

// Every message about a camera script begins so, whatever reads the key.
const char* const WHAT = "camera constants";
// The field of view given to all four cameras when the script cannot be read.
const float FOV_DEFAULT = 45.0f;
// A drift that neither widens nor narrows the view.
const float DRIFT_FOV_PER_DEFAULT = 1.0f;

}  // namespace

// Ids outside 0 to 5 fall back to the first script, so scriptName(7) and scriptName(-1) both give
// index 0.
const char* clSqRaceCameraConf::scriptName(int hcar_id)
{
    return nsRaceCameraConf::l_camera_list[(hcar_id >= 0 && hcar_id < 6) ? hcar_id : 0];
}

clSqRaceCameraConf::clSqRaceCameraConf(nsKelmorGameDef::emCarId hcar_id)
{
    const char* file = scriptName(hcar_id);
    clSQObject sq(file, 1024);
    if (sq.isError()) {
        // Fields of view of 0 give no picture: only they take a default.
        std::fprintf(stderr,
                     "%s: \"%s\" is missing or fails; its values stay 0, its fields of view %g and "
                     "DRIFT_FOV_PER %g\n",
                     WHAT, file, double(FOV_DEFAULT), double(DRIFT_FOV_PER_DEFAULT));
        // On failure only the fields of view and the drift factor are set; the other members stay
        // as the class declares them.
        m_jump_camera_fov = m_race_camera_fov = m_race_bonnet_camera_fov = m_race_cockpit_camera_fov = FOV_DEFAULT;
        m_fDriftFovPer = DRIFT_FOV_PER_DEFAULT;
        return;
    }
    // f reads a key with no check; fov hands the key to readRaceFov with the prefix and file for
    // its messages.
    auto f = [&](const char* key) { return sq.get<float>(key); };
    auto fov = [&](const char* key) { return readRaceFov(sq, WHAT, file, key); };

    m_jump_camera_xangle = f("JUMP_CAMERA_XANGLE");
    m_jump_camera_fov = fov("JUMP_CAMERA_FOV");
    m_jump_camera_pos_x = f("JUMP_CAMERA_POS_X");
    m_jump_camera_pos_y = f("JUMP_CAMERA_POS_Y");
    m_jump_camera_pos_z = f("JUMP_CAMERA_POS_Z");
    m_race_camera_pos_x = f("RACE_CAMERA_POS_X");
    m_race_camera_pos_y = f("RACE_CAMERA_POS_Y");
    m_race_camera_pos_z = f("RACE_CAMERA_POS_Z");
    m_race_camera_fov = fov("RACE_CAMERA_FOV");
    m_race_camera_rot_x = f("RACE_CAMERA_ROT_X");
    m_race_camera_delay = f("RACE_CAMERA_DELAY");
    m_race_camera_delay_min = f("RACE_CAMERA_DELAY_MIN");
    m_race_camera_delay_max = f("RACE_CAMERA_DELAY_MAX");
    m_race_bonnet_camera_pos_x = f("RACE_BONNET_CAMERA_POS_X");
    m_race_bonnet_camera_pos_y = f("RACE_BONNET_CAMERA_POS_Y");
    m_race_bonnet_camera_pos_z = f("RACE_BONNET_CAMERA_POS_Z");
    m_race_bonnet_camera_fov = fov("RACE_BONNET_CAMERA_FOV");
    m_race_bonnet_camera_rot_x = f("RACE_BONNET_CAMERA_ROT_X");
    m_race_bonnet_camera_delay = f("RACE_BONNET_CAMERA_DELAY");
    m_race_bonnet_camera_delay_min = f("RACE_BONNET_CAMERA_DELAY_MIN");
    m_race_bonnet_camera_delay_max = f("RACE_BONNET_CAMERA_DELAY_MAX");
    m_race_cockpit_camera_pos_x = f("RACE_COCKPIT_CAMERA_POS_X");
    m_race_cockpit_camera_pos_y = f("RACE_COCKPIT_CAMERA_POS_Y");
    m_race_cockpit_camera_pos_z = f("RACE_COCKPIT_CAMERA_POS_Z");
    m_race_cockpit_camera_fov = fov("RACE_COCKPIT_CAMERA_FOV");
    m_race_cockpit_camera_rot_x = f("RACE_COCKPIT_CAMERA_ROT_X");
    m_race_cockpit_camera_delay = f("RACE_COCKPIT_CAMERA_DELAY");
    m_race_cockpit_camera_delay_min = f("RACE_COCKPIT_CAMERA_DELAY_MIN");
    m_race_cockpit_camera_delay_max = f("RACE_COCKPIT_CAMERA_DELAY_MAX");
    m_fBoostModeToBoostPer = f("BOOST_MODE_TO_BOOST_PER");
    m_fBoostModeToRacePer = f("BOOST_MODE_TO_RACE_PER");
    // The boost widening is kept as the factor minus 1, held to 0 to 5: 1.3 gives 0.3, 0.8 gives 0
    // and 7 gives 5.
    m_fBoostFovBViewPer = std::max(std::min(f("BOOST_FOV_B_VIEW_PER") - 1.0f, 5.0f), 0.0f);
    m_fBoostFovDViewPer = std::max(std::min(f("BOOST_FOV_D_VIEW_PER") - 1.0f, 5.0f), 0.0f);
    m_fBoostPosBViewY = f("BOOST_B_CAMERA_POS_Y");
    m_fBoostPosBViewZ = f("BOOST_B_CAMERA_POS_Z");
    m_fBoostPosDViewY = f("BOOST_D_CAMERA_POS_Y");
    m_fBoostPosDViewZ = f("BOOST_D_CAMERA_POS_Z");
    m_fBoostEffectBViewPer = f("BOOST_EFFECT_B_VIEW_PER");
    m_fBoostEffectDViewPer = f("BOOST_EFFECT_D_VIEW_PER");
    m_fBoostEffectAttenuationPer = f("BOOST_EFFECT_ATTENUATION_PER");
    m_fDriftModeToDriftPer = f("DRIFT_MODE_TO_DRIFT_PER");
    m_fDriftModeToRacePer = f("DRIFT_MODE_TO_RACE_PER");
    // This read follows the race and bonnet fields of view because it tests against them; moved
    // above them, it would test values not yet read.
    m_fDriftFovPer = readDriftFovPer_(sq, file);
    m_fDriftPosY = f("DRIFT_CAMERA_POS_Y");
    m_fDriftPosZ = f("DRIFT_CAMERA_POS_Z");
    // Any nonzero value turns the flag on.
    m_bQuakeFlagFlying = f("CAMERA_QUAKE_FLAG_FLYING") != 0.0f;
    m_fQuakeBViewPer = f("CAMERA_QUAKE_BIRD_VIEW_PER");
    m_fQuakeDViewPer = f("CAMERA_QUAKE_DRIVER_VIEW_PER");
    m_fQuakeAttenuation = f("CAMERA_QUAKE_ATTENUATION");
    m_fQuakeBoostX = f("CAMERA_QUAKE_BOOST_X");
    m_fQuakeBoostY = f("CAMERA_QUAKE_BOOST_Y");
    m_fQuakeBoostZ = f("CAMERA_QUAKE_BOOST_Z");
    m_fQuakeHitFragileX = f("CAMERA_QUAKE_HIT_FRAGILE_X");
    m_fQuakeHitFragileY = f("CAMERA_QUAKE_HIT_FRAGILE_Y");
    m_fQuakeHitFragileZ = f("CAMERA_QUAKE_HIT_FRAGILE_Z");
    m_fQuakeHitCarX = f("CAMERA_QUAKE_HIT_CAR_X");
    m_fQuakeHitCarY = f("CAMERA_QUAKE_HIT_CAR_Y");
    m_fQuakeHitCarZ = f("CAMERA_QUAKE_HIT_CAR_Z");
    m_fQuakeHitWallX = f("CAMERA_QUAKE_HIT_WALL_X");
    m_fQuakeHitWallY = f("CAMERA_QUAKE_HIT_WALL_Y");
    m_fQuakeHitWallZ = f("CAMERA_QUAKE_HIT_WALL_Z");
}

// The view's angle at full drift is the base times this factor: it must keep
// both bases a usable field of view, at least a degree and under 180.
float clSqRaceCameraConf::readDriftFovPer_(clSQObject& hsq, const char* hfile) const
{
    const char* key = "DRIFT_FOV_PER";
    // Both bases must stay usable, so the smaller one is tested against the lower bound and the
    // larger one against 180.
    const float wide = std::max(m_race_camera_fov, m_race_bonnet_camera_fov);
    const float narrow = std::min(m_race_camera_fov, m_race_bonnet_camera_fov);
    float v = 0.0f;
    // A missing key or a non-number gives the neutral factor 1.
    if (!hsq.findFloat(key, &v)) {
        std::fprintf(stderr, "%s: \"%s\" %s is missing or not a number; %g is used\n", WHAT, hfile, key,
                     double(DRIFT_FOV_PER_DEFAULT));
        return DRIFT_FOV_PER_DEFAULT;
    }
    // With bases 60 and 45, v = 1.5 gives 67.5 and 90 and is kept when RACE_FOV_MIN is at most
    // 67.5; v = 3.5 takes the wider view to 210, so the result falls back to 1.
    if (narrow * v >= RACE_FOV_MIN && wide * v < 180.0f) {
        return v;
    }
    std::fprintf(stderr,
                 "%s: \"%s\" %s = %g takes the %g- and %g-degree views to %g and %g degrees, outside %g to under "
                 "180; %g is used\n",
                 WHAT, hfile, key, double(v), double(narrow), double(wide), double(narrow * v), double(wide * v),
                 double(RACE_FOV_MIN), double(DRIFT_FOV_PER_DEFAULT));
    return DRIFT_FOV_PER_DEFAULT;
}
