/*
 * Builds the texture replacement lists of the car models on first use and hands out pointers to
 * them: one body list per stage and colour column, one tyre list per stage. Each replacement name
 * comes from a source name with its four-character extension cut off, plus the stage number and,
 * in the coloured body columns, a two-digit colour code. All lists live in one function-local
 * static, so the returned pointers stay valid for the rest of the program.
 */
#include "kelmor/car/car_disp_replist.h"

#include <deque>
#include <string>
#include <vector>

using namespace nsKelmorGameDef;

namespace {

const char* const l_body_sources[] = {
    "Q1_A_col_00.dds", "Q1_A_nor.dds", "Q1_A_ref.dds", "Q1_A_parts_alfa.dds", "Q1_A_parts_alfa_nor.dds",
    "Q1_A_parts_alfa_ref.dds", "Q1_A_parts01_col.dds", "Q1_A_parts01_nor.dds", "Q1_A_parts01_ref.dds",
    "Q1_B_col_00.dds", "Q1_B_nor.dds", "Q1_B_ref.dds", "Q2_A_col_00.dds", "Q2_A_nor.dds", "Q2_A_ref.dds",
    "Q2_B_col_00.dds", "Q2_B_nor.dds", "Q2_B_ref.dds", "Q2_B_parts_col.dds", "Q2_B_parts_nor.dds",
    "Q2_B_parts_ref.dds", "Q3_A_col_00.dds", "Q3_A_nor.dds", "Q3_A_ref.dds", "Q3_A_parts_col.dds",
    "Q3_A_parts_nor.dds", "Q3_A_parts_ref.dds", "Q3_B_col_00.dds", "Q3_B_decal.dds", "Q3_B_nor.dds",
    "Q3_B_ref.dds", "Q3_B_majolla.dds", "Q3_B_parts_col.dds", "Q3_B_parts_decal.dds", "Q3_B_parts_nor.dds",
    "Q3_B_parts_ref.dds",
};

const char* const l_tire_sources[] = {
    "Q1_A_tire_col.dds", "Q1_A_tire_nor.dds", "Q1_B_tire_col.dds", "Q1_B_tire_nor.dds",
    "Q2_A_tire_col.dds", "Q2_A_tire_nor.dds", "Q2_B_tire_col.dds", "Q2_B_tire_nor.dds",
    "Q3_A_tire_col.dds", "Q3_A_tire_nor.dds", "Q3_B_tire_col.dds", "Q3_B_tire_nor.dds",
};

// Table columns: YELLOW, GREEN, ORANGE, BLUE (colour codes 01 to 04), DEFAULT.
constexpr int COLUMN_DEFAULT = 4;

// Any colour other than these four, including a value outside the enum, shares the DEFAULT column.
int columnOf(emCabinetColor hcolor)
{
    switch (hcolor) {
    case CABINET_COLOR_YELLOW: return 0;
    case CABINET_COLOR_GREEN: return 1;
    case CABINET_COLOR_ORANGE: return 2;
    case CABINET_COLOR_BLUE: return 3;
    default: return COLUMN_DEFAULT;
    }
}

bool endsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The replacement of one body source, or "" when the table lacks it.
std::string bodyReplacement(const std::string& stem, int stage, int column)
{
    const std::string s = std::to_string(stage);
    if (column == COLUMN_DEFAULT) {
        // In the default column each source just gets its stage: "Q1_A_nor" at stage 2 becomes
        // "Q1_A_nor_2.dds". Q3_B_majolla alone gets "", so it is left out of every default table.
        return stem == "Q3_B_majolla" ? std::string() : stem + "_" + s + ".dds";
    }
    // Only columns 0 to 3 reach here, so the code is always two digits: column 1 (GREEN) gives
    // "02".
    const std::string cc = "0" + std::to_string(column + 1);
    if (endsWith(stem, "_col_00")) {
        // Cuts the trailing "00" and puts the colour code there: "Q1_A_col_00" in column 1 at
        // stage 2 gives "Q1_A_col_02_2.dds".
        return stem.substr(0, stem.size() - 2) + cc + "_" + s + ".dds";
    }
    if (stem == "Q3_B_decal" || stem == "Q2_B_parts_col" || stem == "Q3_B_parts_col" || stem == "Q3_B_parts_decal") {
        return stem + "_" + cc + "_" + s + ".dds";
    }
    if (stem == "Q3_B_majolla") {
        // This replacement carries the colour code but no stage number, so every stage uses the
        // same name.
        return "Q3_B_majolla_color_" + cc + ".dds";
    }
    return stem + "_" + s + ".dds";
}

// One list. The replacement strings are owned here and the entries point into them. A deque keeps
// each string at its address while more are pushed; a vector could move them and leave the entries
// dangling.
struct stTable {
    std::deque<std::string> names;  // stable addresses for the entries
    std::vector<SMPTEX_REPLACE> entries;

    void add(const char* hsource, const std::string& hrep)
    {
        names.push_back(hrep);
        entries.push_back({hsource, names.back().c_str()});
    }
    // Closes the list with a null pair, the end mark its readers stop at.
    void end() { entries.push_back({nullptr, nullptr}); }
};

struct stTables {
    stTable body[STAGE_ID_TERMINAL][COLUMN_DEFAULT + 1];
    stTable tire[STAGE_ID_TERMINAL];

    stTables()
    {
        for (int stage = 0; stage < STAGE_ID_TERMINAL; ++stage) {
            for (int column = 0; column <= COLUMN_DEFAULT; ++column) {
                stTable& t = body[stage][column];
                for (const char* src : l_body_sources) {
                    const std::string name(src);
                    // Drops ".dds" from the source before building the replacement name.
                    const std::string rep = bodyReplacement(name.substr(0, name.size() - 4), stage, column);
                    if (!rep.empty()) {
                        t.add(src, rep);
                    }
                }
                t.end();
            }
            for (const char* src : l_tire_sources) {
                const std::string name(src);
                tire[stage].add(src, name.substr(0, name.size() - 4) + "_" + std::to_string(stage) + ".dds");
            }
            tire[stage].end();
        }
    }
};

const stTables& tables()
{
    // Built on the first lookup of either list. C++ runs this initialisation once, even when the
    // first calls come from several threads.
    static const stTables t;
    return t;
}

}  // namespace

const SMPTEX_REPLACE* getCarBodyExtTexReplaceList(emStageId hstage, emCabinetColor hcolor)
{
    // A stage outside the enum range would index past the arrays, so it gets no list.
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        return nullptr;
    }
    return tables().body[hstage][columnOf(hcolor)].entries.data();
}

const SMPTEX_REPLACE* getCarTireExtTexReplaceList(emStageId hstage)
{
    if (hstage < STAGE_ID_TOP || hstage > STAGE_ID_END) {
        return nullptr;
    }
    return tables().tire[hstage].entries.data();
}
