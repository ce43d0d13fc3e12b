#pragma once

#include <vector>

#include "carcore/grdcoll_def.h"
#include "base/singleton.h"

// Parameters of one ground kind: the car's target speed and traction scales
// and the force feedback of wheel and seat on it.
struct stGrdAttrData {
    tdGroundAttribute m_attribute;
    float m_speed_scale;
    float m_mue_scale;
    float m_viscosity_max_accel;
    float m_viscosity_saturate;
    float m_vibrate_interval;
    float m_vibrate_trq;
    float m_sheet_vibrate_interval;
    float m_sheet_vibrate_trq;
};

// The per-ground-kind table, read once from the force-feedback script.
class clGrdAttrData : public teSingleton<clGrdAttrData> {
public:
    struct stGrdAttrTbl {
        tdGroundAttribute attr;
        const char* name;
    };

    static constexpr int GRD_ATTR_TBL_SIZE = 22;
    // Surfaces come before JUMP1 and SLOPE: a combined value finds its surface.
    static const stGrdAttrTbl GRD_ATTR_TBL[GRD_ATTR_TBL_SIZE];
    static const stGrdAttrData DEFAULT_DATA;
    static constexpr const char* FILE_PATH = "data-kelmor/config/steer_ffb.nut";

    static clGrdAttrData* create();

    clGrdAttrData();
    ~clGrdAttrData() override;

    void load();
    int size() const { return static_cast<int>(m_data_table.size()); }
    const stGrdAttrData& operator[](int hindex) const { return *getGrdAttrDataPtr(hindex); }
    const stGrdAttrData* getGrdAttrDataPtr(int hindex) const;
    stGrdAttrData* getGrdAttrDataPtr(int hindex);

    // The first record sharing a bit with hattr, or null: the reader then uses
    // its own default.
    const stGrdAttrData* find(tdGroundAttribute hattr) const;

    std::vector<stGrdAttrData> m_data_table;

private:
    stGrdAttrData m_default = DEFAULT_DATA;
};
