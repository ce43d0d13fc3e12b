/*
 * Loads per-ground-kind car and force-feedback parameters from a Squirrel script and answers
 * lookups by index or attribute. load runs the script and builds one record for each row of
 * GRD_ATTR_TBL, in table order, by reading eight keys named after that row. It then closes the VM.
 * create makes the single instance, and its constructor loads the table. An out-of-range index
 * returns the default record, and find returns the first record that shares a bit with the
 * attribute.
 */
#include "kelmor/car/grd_attr_data.h"

#include <cstdio>

#include "carcore/s_util.h"

// When load succeeds, m_data_table follows this order row by row, so the same index works for
// both, and find prefers earlier rows.
const clGrdAttrData::stGrdAttrTbl clGrdAttrData::GRD_ATTR_TBL[GRD_ATTR_TBL_SIZE] = {
    {DART1, "DART1"},
    {DART2, "DART2"},
    {MUD1, "MUD1"},
    {WIRENETTING1, "WIRENETTING1"},
    {GRASS1, "GRASS1"},
    {PUDDLE1, "PUDDLE1"},
    {RIVER1, "RIVER1"},
    {WOOD1, "WOOD1"},
    {SNOW1, "SNOW1"},
    {SNOWPOWDER1, "SNOWPOWDER1"},
    {HEAVYSNOW1, "HEAVYSNOW1"},
    {ICE1, "ICE1"},
    {ICE2, "ICE2"},
    {ASPHALT1, "ASPHALT1"},
    {IRONPLATE1, "IRONPLATE1"},
    {RUBBLE1, "RUBBLE1"},
    {ROCK, "ROCK"},
    {STONE_FLOOR, "STONE_FLOOR"},
    {SOIL, "SOIL"},
    {OIL, "OIL"},
    {JUMP1, "JUMP1"},
    {SLOPE, "SLOPE"},
};

// Values follow stGrdAttrData's field order: attribute 0, both scales 1, and every force-feedback
// value 0.
const stGrdAttrData clGrdAttrData::DEFAULT_DATA = {0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

clGrdAttrData* clGrdAttrData::create()
{
    sm_instance = new clGrdAttrData();
    return sm_instance;
}

clGrdAttrData::clGrdAttrData()
{
    load();
}

clGrdAttrData::~clGrdAttrData() {}

void clGrdAttrData::load()
{
    // Clearing first lets load run again without duplicating rows.
    m_data_table.clear();
    bool ok = false;
    HSQUIRRELVM v = sqRunScript(FILE_PATH, &ok);
    // A missing or broken script leaves the table empty: every reader falls
    // to its own default.
    if (!ok) {
        if (v != nullptr) {
            sq_close(v);
        }
        return;
    }
    static const char* const patterns[8] = {
        "%s_CAR_SPEED_SCALE",     "%s_CAR_MUE_SCALE",     "%s_VISCOSITY_MAX_ACCEL",
        "%s_VISCOSITY_SATURATE",  "%s_VIBRATE_INTERVAL",  "%s_VIBRATE_TRQ",
        "%s_SHEET_VIBRATE_INTERVAL", "%s_SHEET_VIBRATE_TRQ",
    };
    for (const stGrdAttrTbl& row : GRD_ATTR_TBL) {
        // A missing key keeps the default record's value (scales 1, the rest 0).
        stGrdAttrData rec = DEFAULT_DATA;
        rec.m_attribute = row.attr;
        float* fields[8] = {
            &rec.m_speed_scale,           &rec.m_mue_scale,        &rec.m_viscosity_max_accel,
            &rec.m_viscosity_saturate,    &rec.m_vibrate_interval, &rec.m_vibrate_trq,
            &rec.m_sheet_vibrate_interval, &rec.m_sheet_vibrate_trq,
        };
        // patterns[i] fills fields[i], so the two arrays must list their entries in the same
        // order. For example, "SNOW1" with the first pattern gives "SNOW1_CAR_SPEED_SCALE". The
        // longest key, "SNOWPOWDER1_SHEET_VIBRATE_INTERVAL", is 34 characters and fits key[64].
        for (int i = 0; i < 8; ++i) {
            char key[64];
            std::snprintf(key, sizeof key, patterns[i], row.name);
            sqReadFloat(v, FILE_PATH, key, fields[i]);
        }
        m_data_table.push_back(rec);
    }
    sq_close(v);
}

const stGrdAttrData* clGrdAttrData::getGrdAttrDataPtr(int hindex) const
{
    if (hindex < 0 || hindex >= size()) {
        return &DEFAULT_DATA;
    }
    return &m_data_table[static_cast<size_t>(hindex)];
}

stGrdAttrData* clGrdAttrData::getGrdAttrDataPtr(int hindex)
{
    if (hindex < 0 || hindex >= size()) {
        // The non-const version hands out m_default, so a caller can write to the record without
        // touching DEFAULT_DATA; each out-of-range call resets it.
        m_default = DEFAULT_DATA;
        return &m_default;
    }
    return &m_data_table[static_cast<size_t>(hindex)];
}

const stGrdAttrData* clGrdAttrData::find(tdGroundAttribute hattr) const
{
    for (const stGrdAttrData& rec : m_data_table) {
        // A bitwise test, so a value that combines several kinds matches the earliest row holding
        // any of its bits.
        if (rec.m_attribute & hattr) {
            return &rec;
        }
    }
    return nullptr;
}
