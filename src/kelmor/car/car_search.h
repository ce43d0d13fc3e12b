#pragma once

#include <vector>

#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

enum emSearchRaderId {
    SR_ID_BRAKE_FAN = 0,
    SR_ID_EVASION_FAN = 1,
    SR_ID_TERMINAL = 2,
};

struct clCarSearchResult {
    typedef nsSystem::nsMath::clVector3f clVector3f;

    clCarSearchResult() : player_id(nsKelmorGameDef::PLAYER_ID_NO), pos(0.0f), dir(0.0f), angle(0.0f), distance(0.0f), lf(0) {}
    void reset() { player_id = nsKelmorGameDef::PLAYER_ID_NO; }

    nsKelmorGameDef::emPlayerId player_id;
    clVector3f pos;
    clVector3f dir;
    float angle;     // cosine between the fan's centre line and the car
    float distance;  // on the ground, from this car
    int lf;          // side of the centre line: +1 or -1
};

// Nearest first; an empty record never sorts before a valid one.
struct clCarSearchCompareFunc {
    bool operator()(const clCarSearchResult& ha, const clCarSearchResult& hb) const
    {
        return ha.player_id >= 0 && (hb.player_id < 0 || ha.distance < hb.distance);
    }
};

// A fan-shaped radar fixed to one car, over the other cars of the race, as
// their referee records place them. T is the car's physics class.
template <class T>
class clCarSearch {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    clCarSearch(emSearchRaderId hrader_id, T* hcar_logic);
    // The same, from another script file (tests).
    clCarSearch(emSearchRaderId hrader_id, T* hcar_logic, const char* hfile);

    int update();
    int getSearchHitCarNum() const { return m_search_hit_car_num; }
    const clCarSearchResult& getResultShortest() const { return m_search_hit_car_list[0]; }
    const clCarSearchResult& getResult(int hi) const
    {
        return hi >= 0 && hi < m_search_hit_car_num ? m_search_hit_car_list[hi] : m_search_hit_car_list[0];
    }

    float getOutRange() const { return m_fan_out_range; }
    float getInRange() const { return m_fan_in_range; }
    float getAzimuth() const { return m_fan_azimuth; }
    float getAngle() const { return m_fan_angle; }
    float getOffsetCenter() const { return m_fan_offset_center; }

private:
    void read(const char* hfile);

    T& m_car_logic;
    emSearchRaderId m_rader_id;
    float m_fan_out_range;
    float m_fan_in_range;
    float m_fan_azimuth;
    float m_fan_angle;
    float m_fan_offset_center;
    std::vector<clCarSearchResult> m_search_hit_car_list;
    int m_search_hit_car_num;
};

namespace nsCarSearch {

// A measured wall: from start to the hit, with the unit direction and the
// length. All zero until a wall is found.
class clRay {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;
    clVector3f m_start{0.0f};
    clVector3f m_end{0.0f};
    clVector3f m_dir{0.0f};
    float m_length = 0.0f;
};

// The nearest wall on each side of a car, from its referee record: rays of
// 200 to 1000 units along the flat left axis and against it, 15 above the
// car. A side where no ray hits keeps its ray as it was.
void measureWallX(nsKelmorGameDef::emPlayerId hid, clRay* hleft, clRay* hright);

}  // namespace nsCarSearch

class clPlayerCar;
class clEnemyCar;
extern template class clCarSearch<clPlayerCar>;
extern template class clCarSearch<clEnemyCar>;
