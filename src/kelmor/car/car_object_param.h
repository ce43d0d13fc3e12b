/*
 * Plain record of what one car actor is told about its car: player slot, car type and id, cabinet
 * colour, start x and z, heading and ghost flag. isPlayerCar accepts ids from
 * CAR_ID_PLAYER_CAR_TOP through CAR_ID_PLAYER_CAR_END, both ends included.
 */
#pragma once

#include "base/game_def-kelmor.h"

// What the race tells a car actor about its car.
struct clCarObjectParam {
    nsKelmorGameDef::emPlayerId m_player_id = nsKelmorGameDef::PLAYER_ID_1;
    nsKelmorGameDef::emCarType m_car_type = nsKelmorGameDef::CAR_TYPE_Q1;
    nsKelmorGameDef::emCarId m_car_id = nsKelmorGameDef::CAR_ID_Q1_A;
    nsKelmorGameDef::emCabinetColor m_color = static_cast<nsKelmorGameDef::emCabinetColor>(0);
    float m_x = 0.0f;
    float m_z = 0.0f;
    float m_dir = 0.0f;
    bool m_ghost = false;

    bool isPlayerCar() const
    {
        return m_car_id >= nsKelmorGameDef::CAR_ID_PLAYER_CAR_TOP && m_car_id <= nsKelmorGameDef::CAR_ID_PLAYER_CAR_END;
    }
};
