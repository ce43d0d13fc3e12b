/*
 * Builds the computer trucks' tuning tables as CSV text and a catch-up script, and writes them
 * under data-kelmor/config. ecarParameterCsvText and carBattleCsvText walk fixed key lists row by
 * row. For each stage and car slot they ask paramValue or battleValue for a value, so a value
 * depends only on the key, the table number, the stage and the slot. From the second stage on,
 * each stage's block of fields opens with a field holding the stage's name. writeEnemyCarTables
 * writes three parameter tables, two battle tables and the script, in that order.
 */
#include "datawriter/ecar_tables.h"

#include <cstdio>

#include "datawriter/demo_tree.h"

namespace demodata {

namespace {

// Formats with %g, so 1.0f prints as "1" and 0.5f as "0.5", with at most six significant digits.
std::string num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The truck's built-in speed curve (km/h at points 1 to 6).
const float kSpeedKm[6] = {31.1f, 62.2f, 93.4f, 124.4f, 155.5f, 245.0f};

// One parameter's value for a stage and slot.
std::string paramValue(const std::string& key, int htable, int stage, int slot)
{
    // The trucks differ a little in pace so the field spreads out; the
    // versus field runs closer to the players.
    float pace = 0.94f + 0.01f * static_cast<float>((slot * 7 + stage) % 6);
    // Base pace lies from 0.94 to 0.99, and versus raises it to 0.96 to 1.01. For example, slot 3
    // on stage 2 gives (21 + 2) % 6 = 5, so a pace of 0.99, or 1.01 in versus.
    if (htable == 2) {
        pace += 0.02f;
    }
    // Keys are tested in order and the first match returns, so each key needs exactly one line
    // that claims it.
    if (key == "Stage_ID") return std::to_string(stage);
    if (key == "ecar_ID") return std::to_string(slot);
    // Every course has routes A to C; the field shares them out.
    if (key == "base_root_ID") return std::to_string(slot % 3);
    if (key == "SPIN_ENABLE") return "1";
    if (key == "JUMP_ACCEL_LIMIT_ANGLE") return "20";
    if (key.compare(0, 12, "MODEL_SCALE_") == 0) return "1";
    if (key == "STEER_SCALE") return "1";
    // SPEED_KM_SCALE shares the prefix, so it is excluded here and answered by its own line below.
    if (key.compare(0, 9, "SPEED_KM_") == 0 && key != "SPEED_KM_SCALE") {
        // The keys run from SPEED_KM_01 to SPEED_KM_06, so the digit at index 10 selects
        // kSpeedKm[0] to kSpeedKm[5]. For example, SPEED_KM_04 at pace 0.99 gives 124.4 * 0.99,
        // about 123.156.
        int n = key[10] - '1';
        return num(kSpeedKm[n] * pace);
    }
    // The jungle's bends have no walls to hold a truck at full pace.
    if (key == "SPEED_KM_SCALE") return stage == 1 ? "0.85" : "1";
    if (key == "RESIST_RPM") return "3";
    if (key == "FRONT_FORCE_MUE") return "0";
    if (key == "MUE_MAX") return "0.3";
    if (key == "MUE_MIN") return "0.005";
    if (key == "SIDE_FORCE") return "1";
    if (key == "G_CENTER") return "0.7";
    if (key == "G_LIMIT") return "0.03";
    // A key not named above, known or not, also reads 0.
    return "0";  // W, SKID_LIMIT, G_SCALE, INVERSE_FORCE_MUE, W_K
}

// Row order of the parameter tables. Row k is numbered k + 1, and the count 28 is repeated as the
// loop bound in ecarParameterCsvText.
const char* const kParamKeys[28] = {
    "Stage_ID", "ecar_ID", "base_root_ID", "SPIN_ENABLE", "JUMP_ACCEL_LIMIT_ANGLE", "MODEL_SCALE_X",
    "MODEL_SCALE_Y", "MODEL_SCALE_Z", "STEER_SCALE", "SPEED_KM_01", "SPEED_KM_02", "SPEED_KM_03",
    "SPEED_KM_04", "SPEED_KM_05", "SPEED_KM_06", "SPEED_KM_SCALE", "RESIST_RPM", "FRONT_FORCE_MUE",
    "MUE_MAX", "MUE_MIN", "SIDE_FORCE", "W", "SKID_LIMIT", "G_CENTER", "G_LIMIT", "G_SCALE",
    "INVERSE_FORCE_MUE", "W_K",
};

// Indexed by the stage number passed to paramValue, 0 to 3. Entry 0 is never written, because the
// first stage's block has no name field.
const char* const kStageNames[4] = {"canyon", "jungle", "snow", "factory"};

// Row order of the battle tables; its 25 entries match the loop bound in carBattleCsvText.
const char* const kBattleKeys[25] = {
    "start_dash_time_limit_kids", "start_dash_time_limit_very_easy", "start_dash_time_limit_easy",
    "start_dash_time_limit_normal", "start_dash_time_limit_hard", "start_dash_time_limit_very_hard",
    "start_dash_speed_scale", "start_dash_max_speed", "max_competition_life",
    "competition_p3_range", "competition_p3_add_speed", "competition_p3_decrement_life",
    "competition_p2_range", "competition_p2_add_speed", "competition_p2_decrement_life",
    "competition_p1_range", "competition_p1_add_speed", "competition_p1_decrement_life",
    "competition_m1_range", "competition_m1_add_speed", "competition_m1_decrement_life",
    "competition_m2_range", "competition_m2_add_speed", "competition_m2_decrement_life",
    "battle_mode",
};

// The stage never enters these values; only the key, the table and the slot decide them.
std::string battleValue(const std::string& key, int htable, int slot)
{
    // The 21-character prefix covers all six difficulty keys. Slots 6, 9, 12 and so on read 120;
    // the others read 90.
    if (key.compare(0, 21, "start_dash_time_limit") == 0) return slot % 3 == 0 ? "120" : "90";
    if (key == "start_dash_speed_scale") return "1.01";
    if (key == "start_dash_max_speed") return htable == 2 ? "210" : "200";
    if (key == "max_competition_life") return "90";
    if (key == "battle_mode") return slot % 2 == 0 ? "1" : "0";  // half the field dashes
    // Each row gives the range, add-speed and life values of the three competition_<rank>_ keys.
    static const struct {
        const char* rank;
        const char* range;
        const char* add;
        const char* life;
    } ranks[5] = {
        {"p3", "80", "6", "3"}, {"p2", "30", "3", "1"}, {"p1", "100", "-10", "0"},
        {"m1", "250", "-5", "0"}, {"m2", "400", "0", "0"},
    };
    for (const auto& r : ranks) {
        std::string head = std::string("competition_") + r.rank + "_";
        if (key.compare(0, head.size(), head) == 0) {
            std::string rest = key.substr(head.size());
            // Any suffix other than range or add_speed (in the key list, only decrement_life)
            // takes the life column. For example, competition_m1_range gives 250.
            return rest == "range" ? r.range : (rest == "add_speed" ? r.add : r.life);
        }
    }
    return "0";
}

}  // namespace

// The header and each row share one layout: two leading fields, then per stage an optional
// stage-name field (stages 1 to 3 only) and 24 car fields, 2 + 3 + 96 = 101 fields a line. The
// header quotes the stage names, the rows do not.
std::string ecarParameterCsvText(int htable)
{
    std::string out = "\"No\",\"KEY\"";
    for (int s = 0; s < 4; ++s) {
        if (s > 0) out += std::string(",\"") + kStageNames[s] + "\"";
        for (int p = 0; p < 24; ++p) out += ",\"car " + std::to_string(p) + "\"";
    }
    out += "\n";
    for (int k = 0; k < 28; ++k) {
        out += std::to_string(k + 1) + ",\"" + kParamKeys[k] + "\"";
        for (int s = 0; s < 4; ++s) {
            if (s > 0) out += std::string(",") + kStageNames[s];
            for (int p = 0; p < 24; ++p) out += "," + paramValue(kParamKeys[k], htable, s, p);
        }
        out += "\n";
    }
    return out;
}

// Built like the parameter table, but with car slots 4 to 23 only, 20 per stage, so 2 + 3 + 80 =
// 85 fields a line.
std::string carBattleCsvText(int htable)
{
    std::string out = "\"No\",\"KEY\"";
    for (int s = 0; s < 4; ++s) {
        if (s > 0) out += std::string(",\"") + kStageNames[s] + "\"";
        for (int p = 4; p < 24; ++p) out += ",\"car " + std::to_string(p) + "\"";
    }
    out += "\n";
    for (int k = 0; k < 25; ++k) {
        out += std::to_string(k + 1) + ",\"" + kBattleKeys[k] + "\"";
        for (int s = 0; s < 4; ++s) {
            if (s > 0) out += std::string(",") + kStageNames[s];
            for (int p = 4; p < 24; ++p) out += "," + battleValue(kBattleKeys[k], htable, p);
        }
        out += "\n";
    }
    return out;
}

// Returns fixed text. getPaceParam sets its globals from the slot id, so PPDIS runs 300, 310, 320,
// 330 and repeats every four ids; for example, id 6 gives 320.
std::string ecarRubberNutText()
{
    return "// Catch-up: player speed window and the pace of each car slot.\n"
           "PAVR <- 200.0;\n"
           "AVR_FRAME <- 300;\n"
           "DISABLE_RUBBER_TIME <- 600;\n"
           "PPDIS <- 0.0;\nPMDIS <- 0.0;\nPCP <- 0.0;\nPCM <- 0.0;\n"
           "function getPaceParam(id)\n"
           "{\n"
           "    PPDIS = 300.0 + 10.0 * (id % 4);\n"
           "    PMDIS = 600.0;\n"
           "    PCP = 0.05;\n"
           "    PCM = 0.1;\n"
           "}\n";
}

bool writeEnemyCarTables(const std::string& dir, std::string* error)
{
    // All six files go into this one folder under dir.
    const std::string c = dir + "/data-kelmor/config/";
    // The && chain stops at the first failed write, so later files are not written. Table 1 gets a
    // parameter file but no battle file.
    return writeFile(c + "ecar_parameter_single_1p.csv", ecarParameterCsvText(0), error) &&
           writeFile(c + "ecar_parameter_single_2p.csv", ecarParameterCsvText(1), error) &&
           writeFile(c + "ecar_parameter_versus.csv", ecarParameterCsvText(2), error) &&
           writeFile(c + "car_battle_single_1p.csv", carBattleCsvText(0), error) &&
           writeFile(c + "car_battle_versus.csv", carBattleCsvText(2), error) &&
           writeFile(c + "ecar_rubber.nut", ecarRubberNutText(), error);
}

}  // namespace demodata
