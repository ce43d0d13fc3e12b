#pragma once

#include "carcore/vector3f.h"
#include "base/game_def-kelmor.h"

enum emSearchDirection {
    SD_NON = -1,
    SD_LEFT = 0,
    SD_RIGHT = 1,
    SD_ALL = 2,
    SD_TERMINAL = 2,
};

// A horizontal ring sector in front of one car, split into a left and a
// right half, that tells on which side another car lies.
class clSearchFan {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    clSearchFan();
    virtual ~clSearchFan() {}

    bool init(nsKelmorGameDef::emPlayerId hplayer_id, float hout_range, float hin_range, float hangle,
              float hcenter_offset, int = 0);
    void update(const clVector3f& hsearch_dir);
    void updateSearchAnotherCar(const clVector3f& hapex, const clVector3f& hsearch_dir);
    emSearchDirection searchCar(nsKelmorGameDef::emPlayerId htarget, const clVector3f& hsearch_dir);

    float getOutRange() const { return m_fan_out_range; }
    float getInRange() const { return m_fan_in_range; }
    float getAngle() const { return m_fan_angle; }
    float getCenterOffset() const { return m_fan_center_offset; }
    emSearchDirection getSearchAnotherCar() const { return m_sd_another_car; }
    bool isInitialized() const { return m_initialized; }

private:
    // Which half of the fan at hapex looking along hdir holds the offset
    // ho, with the ring's ends included or not.
    emSearchDirection side(const clVector3f& ho, const clVector3f& hdir, bool hinclusive) const;
    clVector3f apexOf(const clVector3f& hdir) const;

    nsKelmorGameDef::emPlayerId m_player_id;
    bool m_initialized;
    float m_fan_out_range;
    float m_fan_in_range;
    float m_fan_angle;
    float m_fan_center_offset;
    emSearchDirection m_sd_another_car;
};

// Every car slot's search fan, shaped by the car operation script. Built
// with the race; nothing calls it during a race, so every fan answers SD_NON.
class clRaceCarOperationManager {
public:
    typedef nsSystem::nsMath::clVector3f clVector3f;

    clRaceCarOperationManager();
    // The same, from another script file (tests).
    explicit clRaceCarOperationManager(const char* hfile);
    virtual ~clRaceCarOperationManager() {}

    void update() { update_(); }
    emSearchDirection getSearchAnotherCar(nsKelmorGameDef::emPlayerId hid) const { return getSearchAnotherCar_(hid); }
    emSearchDirection searcCar(nsKelmorGameDef::emPlayerId hid1, nsKelmorGameDef::emPlayerId hid2)
    {
        return searcCar_(hid1, hid2);
    }

    float getFanAzimuth() const { return m_fan_azimuth; }
    const clSearchFan& getSearchFan(int hi) const { return m_search_fan[hi]; }

private:
    void update_();
    emSearchDirection getSearchAnotherCar_(nsKelmorGameDef::emPlayerId hid) const;
    emSearchDirection searcCar_(nsKelmorGameDef::emPlayerId hid1, nsKelmorGameDef::emPlayerId hid2);
    clVector3f searchDirection(int hid) const;

    float m_fan_azimuth;
    clSearchFan m_search_fan[24];
};
