#include "datawriter/card_labels.h"

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "datawriter/console_set.h"
#include "datawriter/error_cards.h"
#include "datawriter/rank_sprites.h"
#include "datawriter/result_sprites.h"
#include "sprite/sprite_id.h"

namespace demodata {

namespace {

using namespace nsSpriteId;

struct Label {
    int id;
    const char* text;
};

// Hand labels, one table a screen family, where the catalogue name does not
// say what the picture says.
const Label l_attract_labels[] = {
    {IMAGE_ID_ATR_WARNING,
     "WARNING\nTHE SEAT OF THIS GAME MOVES.\nFASTEN THE SEAT BELT AND HOLD THE WHEEL WITH BOTH HANDS.\n"
     "DO NOT PLAY IF YOU ARE UNWELL, PREGNANT OR UNDER THE INFLUENCE OF ALCOHOL."},
    {IMAGE_ID_ATR_LOGO_KELMOR, "KELMOR"},
    {IMAGE_ID_ATR_LOGO_ORVA_JP, "ORVA"},
    {IMAGE_ID_ATR_LOGO_ORVA_US, "ORVA"},
    {IMAGE_ID_ATR_LOGO_CRI, "MOVIES BY CRI"},
    {IMAGE_ID_ATR_LOGO_VX, "VEHICLES LICENSED BY VX"},
    {IMAGE_ID_ATR_RATING, "AGE RATING\nSUITABLE FOR ALL AGES"},
    {IMAGE_ID_INSERT_PART_A, "INSERT"},
    {IMAGE_ID_INSERT_PART_B, "PRESS START"},
    {IMAGE_ID_INSERT_PART_LANG2, "INSERT COIN"},
    {IMAGE_ID_INSERT_MORE, "INSERT MORE COINS"},
    {IMAGE_ID_CREDIT_SLASH, "/"},
    {IMAGE_ID_CREDIT_WORD, "CREDIT"},
    {IMAGE_ID_FREE_PLAY, "FREE PLAY"},
    {IMAGE_ID_LINK_AD_2, "2 CABINETS LINKED"},
    {IMAGE_ID_LINK_AD_2_SUB, "UP TO 2 PLAYERS"},
    {IMAGE_ID_LINK_AD_3, "3 CABINETS LINKED"},
    {IMAGE_ID_LINK_AD_3_SUB, "UP TO 3 PLAYERS"},
    {IMAGE_ID_LINK_AD_4, "4 CABINETS LINKED"},
    {IMAGE_ID_LINK_AD_4_SUB, "UP TO 4 PLAYERS"},
};

const Label l_menu_labels[] = {
    {IMAGE_ID_SEL_2SEL_NUMBER_1P_DUMMY, "1P"},
    {IMAGE_ID_SEL_2SEL_NUMBER_1P_LEFT, "1P"},
    {IMAGE_ID_SEL_MODE_SELECT_DUMMY, "MODE"},
    {IMAGE_ID_SEL_STAGE_SELECT_A_DUMMY, "STAGE"},
    {IMAGE_ID_SEL_CAR_ICON_DUMMY, "CAR"},
    {IMAGE_ID_SEL_CAR_PART_NAME_DUMMY, "CAR"},
    {IMAGE_ID_SEL_WAIT_MESS_A, "SINGLE PLAY"},
    {IMAGE_ID_SEL_WAIT_MESS_C, "CANCELLED"},
    {IMAGE_ID_SEL_WAIT_MESS_D2, "REMATCH 2 PLAYERS"},
    {IMAGE_ID_SEL_WAIT_MESS_D3, "REMATCH 3 PLAYERS"},
    {IMAGE_ID_SEL_WAIT_MESS_D4, "REMATCH 4 PLAYERS"},
    {IMAGE_ID_SEL_WAIT_CREDIT_CREDIT, "CREDIT TO START"},
    {IMAGE_ID_SEL_WAIT_CREDIT_CONTINUE_CUS, "CREDIT TO CONTINUE"},
    {IMAGE_ID_SEL_CONTINUE_WIN, "WINS"},
    // A player panel: one's own shows YOU, shining through its frames, grey
    // once the player has entered; the entry mark says what entering is on
    // its screen.
    {IMAGE_ID_SEL_WAIT_YOU_CUS, "YOU"},
    {IMAGE_ID_SEL_WAIT_YOU_W1_CUS, "YOU"},
    {IMAGE_ID_SEL_WAIT_YOU_W2_CUS, "YOU"},
    {IMAGE_ID_SEL_WAIT_YOU_W3_CUS, "YOU"},
    {IMAGE_ID_SEL_WAIT_GLAY_YOU, "YOU"},
    {IMAGE_ID_SEL_WAIT_ENTRY, "ENTRY"},
    {IMAGE_ID_SEL_WAIT_REMATCH, "REMATCH"},
    {IMAGE_ID_SEL_WAIT_PLAY, "PLAYING"},
};

// The message screen's notices (the race set-up's seat notices, the start-up
// and the first menu message) and the loading screen's seat notice.
const Label l_notice_labels[] = {
    {IMAGE_ID_SEL_ERROR_MESSAGE, "PLEASE WAIT A MOMENT"},
    {IMAGE_ID_SEL_ERROR_STARTUP_01, "STARTING UP\nPLEASE WAIT"},
    {IMAGE_ID_CONS_MOTION_STOP, "THE SEAT'S MOTION IS STOPPED"},
    {IMAGE_ID_CONS_MOTION_RESUME, "THE SEAT'S MOTION RESUMES"},
    {IMAGE_ID_CONS_NOTICE_CHECK, "CHECKING THE SEAT"},
    {IMAGE_ID_CONS_NOTICE_HOLD, "HOLD ON TO THE WHEEL"},
    {IMAGE_ID_CONS_NOTICE_WAIT, "PLEASE WAIT"},
    {IMAGE_ID_CONS_NOTICE_BELT, "FASTEN YOUR SEAT BELT"},
    {IMAGE_ID_CONS_NOTICE_FLOOR, "KEEP YOUR FEET ON THE FLOOR"},
    {IMAGE_ID_CONS_NOTICE_SEAT, "SIT WELL BACK IN YOUR SEAT"},
    {IMAGE_ID_SEL_PL_MESSAGE_SEAT, "THE SEAT MOVES\nSIT WELL BACK IN YOUR SEAT"},
};

const Label l_close_labels[] = {
    {IMAGE_ID_SEL_CONTINUE_MES_A, "CONTINUE?"},
    {IMAGE_ID_SEL_CONTINUE_MES_B, "CONTINUE?"},
    {IMAGE_ID_SEL_CONTINUE_MES_C, "VERSUS MATCH"},
    {IMAGE_ID_SEL_GO_BELT, "GAME OVER"},
};

// The car select's big panel: the class of the car under the cursor and
// what that class drives like.
const Label l_car_labels[] = {
    {IMAGE_ID_SEL_CAR_WORD_Q1_CUS, "CLASS 1"},
    {IMAGE_ID_SEL_CAR_WORD_Q2_CUS, "CLASS 2"},
    {IMAGE_ID_SEL_CAR_WORD_Q3_CUS, "CLASS 3"},
    {IMAGE_ID_SEL_CAR_WORD2_Q1_CUS, "EASY TO HANDLE"},
    {IMAGE_ID_SEL_CAR_WORD2_Q2_CUS, "BALANCED"},
    {IMAGE_ID_SEL_CAR_WORD2_Q3_CUS, "FOR EXPERTS"},
    // The variant's own line: its type and the exhausts its body carries
    // (the boost flames come out of them).
    {IMAGE_ID_SEL_CAR_WORD2_Q1A_CUS, "TYPE A\n1 EXHAUST"},
    {IMAGE_ID_SEL_CAR_WORD2_Q1B_CUS, "TYPE B\n1 EXHAUST"},
    {IMAGE_ID_SEL_CAR_WORD2_Q2A_CUS, "TYPE A\n1 EXHAUST"},
    {IMAGE_ID_SEL_CAR_WORD2_Q2B_CUS, "TYPE B\n4 EXHAUSTS"},
    {IMAGE_ID_SEL_CAR_WORD2_Q3A_CUS, "TYPE A\n2 EXHAUSTS"},
    {IMAGE_ID_SEL_CAR_WORD2_Q3B_CUS, "TYPE B\n4 EXHAUSTS"},
    // A truck's name is its code, on its icon and on the big panel.
    {IMAGE_ID_SEL_CAR_ICON_Q1A_CUS, "Q1A"},
    {IMAGE_ID_SEL_CAR_ICON_Q1B_CUS, "Q1B"},
    {IMAGE_ID_SEL_CAR_ICON_Q2A_CUS, "Q2A"},
    {IMAGE_ID_SEL_CAR_ICON_Q2B_CUS, "Q2B"},
    {IMAGE_ID_SEL_CAR_ICON_Q3A_CUS, "Q3A"},
    {IMAGE_ID_SEL_CAR_ICON_Q3B_CUS, "Q3B"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q1A_CUS, "Q1A"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q1B_CUS, "Q1B"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q2A_CUS, "Q2A"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q2B_CUS, "Q2B"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q3A_CUS, "Q3A"},
    {IMAGE_ID_SEL_CAR_NAME_2_Q3B_CUS, "Q3B"},
};

// The stage select: each stage's name, pictures and map stand for the stage; its
// length is the lap along the course's centre line as the course compiler
// measures it (ten world units a metre), in kilometres and in miles.
const Label l_stage_labels[] = {
    {IMAGE_ID_SEL_STAGE_NAME_L_CAN, "GRAND CANYON"},
    {IMAGE_ID_SEL_STAGE_NAME_L_JUN, "JUNGLE MOUNTAIN"},
    {IMAGE_ID_SEL_STAGE_NAME_L_VAL, "ICE SNOW"},
    {IMAGE_ID_SEL_STAGE_NAME_L_HIL, "FACTORY"},
    {IMAGE_ID_SEL_STAGE_IMAGE_CAN_1, "GRAND CANYON"},
    {IMAGE_ID_SEL_STAGE_IMAGE_CAN_2, "GRAND CANYON"},
    {IMAGE_ID_SEL_STAGE_IMAGE_CAN_3, "GRAND CANYON"},
    {IMAGE_ID_SEL_STAGE_IMAGE_JUN_1, "JUNGLE MOUNTAIN"},
    {IMAGE_ID_SEL_STAGE_IMAGE_JUN_2, "JUNGLE MOUNTAIN"},
    {IMAGE_ID_SEL_STAGE_IMAGE_JUN_3, "JUNGLE MOUNTAIN"},
    {IMAGE_ID_SEL_STAGE_IMAGE_VAL_1, "ICE SNOW"},
    {IMAGE_ID_SEL_STAGE_IMAGE_VAL_2, "ICE SNOW"},
    {IMAGE_ID_SEL_STAGE_IMAGE_VAL_3, "ICE SNOW"},
    {IMAGE_ID_SEL_STAGE_IMAGE_HIL_1, "FACTORY"},
    {IMAGE_ID_SEL_STAGE_IMAGE_HIL_2, "FACTORY"},
    {IMAGE_ID_SEL_STAGE_IMAGE_HIL_3, "FACTORY"},
    {IMAGE_ID_SEL_STAGE_MAP_CAN, "COURSE MAP"},
    {IMAGE_ID_SEL_STAGE_MAP_JUN, "COURSE MAP"},
    {IMAGE_ID_SEL_STAGE_MAP_VAL, "COURSE MAP"},
    {IMAGE_ID_SEL_STAGE_MAP_HIL, "COURSE MAP"},
    {IMAGE_ID_SEL_STAGE_DATA_CAN, "2.69 KM"},
    {IMAGE_ID_SEL_STAGE_DATA_JUN, "2.90 KM"},
    {IMAGE_ID_SEL_STAGE_DATA_VAL, "4.33 KM"},
    {IMAGE_ID_SEL_STAGE_DATA_HIL, "5.21 KM"},
    {IMAGE_ID_SEL_STAGE_DATA_CAN_MILE, "1.67 MILES"},
    {IMAGE_ID_SEL_STAGE_DATA_JUN_MILE, "1.80 MILES"},
    {IMAGE_ID_SEL_STAGE_DATA_VAL_MILE, "2.69 MILES"},
    {IMAGE_ID_SEL_STAGE_DATA_HIL_MILE, "3.24 MILES"},
    {IMAGE_ID_SEL_STAGE_DATA_EASY, "EASY"},
    {IMAGE_ID_SEL_STAGE_DATA_NORMAL, "NORMAL"},
    {IMAGE_ID_SEL_STAGE_DATA_HARD, "HARD"},
    {IMAGE_ID_SEL_STAGE_DATA_SUPERHARD, "SUPER HARD"},
    {IMAGE_ID_SEL_STAGE_DATA_LAP_1, "1 LAP"},
    {IMAGE_ID_SEL_STAGE_DATA_LAP_2, "2 LAPS"},
    {IMAGE_ID_SEL_STAGE_DATA_LAP_3, "3 LAPS"},
    {IMAGE_ID_SEL_STAGE_DATA_LAP_4, "4 LAPS"},
    // The badge over the stage select while VIEW is held.
    {IMAGE_ID_CONS_GAMEMODE_MIRROR_CUS, "MIRROR COURSE"},
};

// The tips before a race: one piece of advice each; the speed tips name the
// unit the cabinet shows.
const Label l_tips_labels[] = {
    {IMAGE_ID_SEL_TIPS_SPEED, "TIP\nKEEP YOUR SPEED UP THROUGH THE CORNERS"},
    {IMAGE_ID_SEL_TIPS_SPEED_MILE, "TIP\nKEEP ABOVE 60 MPH THROUGH THE CORNERS"},
    {IMAGE_ID_SEL_TIPS_SPEED_KM, "TIP\nKEEP ABOVE 100 KM/H THROUGH THE CORNERS"},
    {IMAGE_ID_SEL_TIPS_JUMP, "TIP\nLAND ON ALL FOUR WHEELS FOR LANDING POINTS"},
    {IMAGE_ID_SEL_TIPS_JUMP_MILE, "TIP\nLAND ON ALL FOUR WHEELS FOR LANDING POINTS"},
    {IMAGE_ID_SEL_TIPS_JUMP_KM, "TIP\nLAND ON ALL FOUR WHEELS FOR LANDING POINTS"},
    {IMAGE_ID_SEL_TIPS_BOOST, "TIP\nPRESS BOOST WHEN THE GAUGE IS FULL"},
    {IMAGE_ID_SEL_TIPS_BOOST_MILE, "TIP\nPRESS BOOST WHEN THE GAUGE IS FULL"},
    {IMAGE_ID_SEL_TIPS_BOOST_KM, "TIP\nPRESS BOOST WHEN THE GAUGE IS FULL"},
    {IMAGE_ID_SEL_TIPS3_TIME, "TIP\nPASS EACH CHECKPOINT FOR EXTRA TIME"},
    {IMAGE_ID_SEL_TIPS3_RANK, "TIP\nFINISH HIGH TO ENTER THE RANKING"},
};

const Label l_navi_labels[] = {
    {IMAGE_ID_COS_MAP_YOU, "YOU"},
    {IMAGE_ID_COS_MAP_BOSS, "RIVAL"},
    {IMAGE_ID_COS_MAP_BOSS2, "RIVAL"},
    {IMAGE_ID_COS_DRIVERCHANGE_MESS1_CUS, "DRIVER CHANGE"},
    {IMAGE_ID_COS_DRIVERCHANGE_MESS2_CUS, "CHANGE DRIVERS"},
    {IMAGE_ID_COS_DRIVERCHANGE_MESS3_CUS, "CHANGE NOW"},
};

// The race console's words: the boost warning (the file that the console
// puts in its place in some cabinets too) and the time's heading.
const Label l_console_labels[] = {
    {IMAGE_ID_CONS_WARNING_BOOST_01_CUS, "BOOST FULL"},
    {IMAGE_ID_ATR_ROCK, "BOOST FULL"},
    {IMAGE_ID_CONS_WARNING_BOOST_02_CUS, "PRESS BOOST"},
    {IMAGE_ID_CONS_WARNING_BOOST_02_MDX_CUS, "PRESS BOOST"},
    {IMAGE_ID_CONS_TIME_PART_224, "TIME"},
    // Cells the time bar leaves out that the result panels take for headings.
    {IMAGE_ID_CONS_TIME_PART_516, "TIME"},
    {IMAGE_ID_CONS_TIME_PART_927, "PTS"},
    // And one the time attack's best time takes for its heading.
    {IMAGE_ID_CONS_TIME_PART_1482, "BEST"},
    // Name plates over a rival: the computer car's place.
    {IMAGE_ID_CONS_KEL_CP_1ST, "1ST"},
    {IMAGE_ID_CONS_KEL_CP_2ND, "2ND"},
    {IMAGE_ID_CONS_KEL_CP_3RD, "3RD"},
    {IMAGE_ID_CONS_KEL_CP_4TH, "4TH"},
    {IMAGE_ID_CONS_KEL_CP_5TH, "5TH"},
};

// The unison result: the comment line's heading until the team's comment
// takes its place, one comment of three for each band of team work (A 100%,
// B 90s, C 80s, D 70s, E 60s, F 50s, G 20% to 49%, H below); the time
// attack's mark of a place on the board, and its glow.
const Label l_result_labels[] = {
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT, "TEAM WORK"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_A1, "PERFECT TEAM WORK!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_A2, "TWO DRIVERS, ONE MIND!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_A3, "IN PERFECT STEP!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_B1, "GREAT TEAM WORK!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_B2, "ALMOST PERFECT!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_B3, "A REAL TEAM!"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_C1, "FINE TEAM WORK"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_C2, "WELL MATCHED"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_C3, "GOOD PARTNERS"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_D1, "GOOD TEAM WORK"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_D2, "NICE DRIVING TOGETHER"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_D3, "GETTING THERE"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_E1, "NOT BAD"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_E2, "KEEP IN STEP"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_E3, "WATCH YOUR PARTNER"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_F1, "HALF IN STEP"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_F2, "TURN TOGETHER"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_F3, "TALK TO EACH OTHER"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_G1, "OUT OF STEP"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_G2, "PULLING APART"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_G3, "TRY TO AGREE"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_H1, "NO TEAM WORK"},
    {IMAGE_ID_SEL_RESULT_CHEM_COMMENT_H2, "EACH ON THEIR OWN"},
    {IMAGE_ID_SEL_RESULT_TA_RANK_IN, "RANK IN"},
    {IMAGE_ID_SEL_RESULT_TA_RANK_IN_ADD, "RANK IN"},
};

// Frames, plates, glows and sparks the name does not give away.
const int l_plain[] = {IMAGE_ID_SEL_WAIT_GLAY_W_1, IMAGE_ID_SEL_WAIT_GLAY_W_2, IMAGE_ID_SEL_WAIT_GLAY_W_3,
                       IMAGE_ID_SEL_CAR_EFF_Q1_CUS, IMAGE_ID_SEL_CAR_EFF_Q2_CUS, IMAGE_ID_SEL_CAR_EFF_Q3_CUS,
                       IMAGE_ID_SEL_TIPS_SPARK, IMAGE_ID_SEL_RESULT_POSITION_WHEEL,
                       IMAGE_ID_SEL_RESULT_POSITION_WHEEL_2, IMAGE_ID_SEL_RESULT_POSITION_WHEEL_3,
                       IMAGE_ID_CONS_JUMP_EFF_1,
                       // The name entry's dial body and its arrows: the letters are the font's.
                       IMAGE_ID_SEL_NAME_DIAL, IMAGE_ID_SEL_NAME_ARROW,
                       // A member's wheel icon in unison: it turns with the wheel.
                       IMAGE_ID_COS_HANDLE_1_MDX_CUS,
                       // The team-work graph and its back.
                       IMAGE_ID_SEL_RESULT_CHEM_GRAPH_R, IMAGE_ID_SEL_RESULT_CHEM_GRAPH_R_B,
                       // A player panel's shape is its colour; its label says whose it is.
                       IMAGE_ID_SEL_WAIT_1P_SHAPE, IMAGE_ID_SEL_WAIT_2P_SHAPE, IMAGE_ID_SEL_WAIT_3P_SHAPE,
                       IMAGE_ID_SEL_WAIT_4P_SHAPE, IMAGE_ID_SEL_WAIT_1P_SHAPE_ADD, IMAGE_ID_SEL_WAIT_2P_SHAPE_ADD,
                       IMAGE_ID_SEL_WAIT_3P_SHAPE_ADD, IMAGE_ID_SEL_WAIT_4P_SHAPE_ADD,
                       // A rival's arrow is its colour.
                       IMAGE_ID_CONS_KEL_RED, IMAGE_ID_CONS_KEL_BLUE, IMAGE_ID_CONS_KEL_YELLOW,
                       IMAGE_ID_CONS_KEL_GREEN};

// The ending's roll: a heading, then the people under it.
const char* const l_roll_heads[] = {"PRODUCER", "DIRECTOR", "GAME DESIGN", "PROGRAM", "COURSE DESIGN",
                                    "TRUCK DESIGN", "SOUND", "MUSIC", "TESTING", "SPECIAL THANKS"};
const char* const l_roll_names[] = {"A. HOLM", "B. VARGA", "C. OKAFOR", "D. LINDQVIST", "E. MORAN", "F. TANAKA",
                                    "G. ROSSI", "H. NOVAK", "I. SILVA", "J. KOWALSKI", "K. BERG"};

// Words that only say where a picture belongs (its screen, a variant, a
// placeholder) and say nothing to a player.
const std::set<std::string> l_quiet = {"atr", "sel", "cons", "cos", "ef",   "cus",   "add",   "wait",
                                       "common", "shape", "dummy", "image", "data", "name", "mes", "mess",
                                       "go", "2sel", "part", "l", "s", "kel", "stage", "result"};
// Words after which a short last word is one glyph of a set of digits or
// letters ("sel_common_time_3" is the countdown's 3).
const std::set<std::string> l_glyph_sets = {"digit", "time", "credit", "win", "chem",    "num",  "place", "rank",
                                            "position", "position2", "speed", "combo", "n", "n1", "n2", "n3",
                                            "meter", "top", "eff", "pos"};
// Words of a picture that only decorates.
const std::set<std::string> l_decor = {"frame", "plate", "bar", "bg", "window", "window2", "panel", "slot",
                                       "mask", "gra"};
const std::map<std::string, std::string> l_words = {
    {"can", "GRAND CANYON"}, {"jun", "JUNGLE MOUNTAIN"}, {"val", "ICE SNOW"}, {"hil", "FACTORY"},
    {"teki", "RIVAL"},       {"glay", ""},           {"ta", "TIME ATTACK"}, {"vs", "VERSUS"},
    {"uni", "UNISON"},       {"mdx", "TEAM"},
};

// One glyph of a set: a digit or two with perhaps a letter ("6a"), a
// letter, or a place's ending.
bool glyph(const std::string& w)
{
    if (w == "st" || w == "nd" || w == "rd" || w == "th" || (w.size() == 1 && std::isalnum(uint8_t(w[0])))) {
        return true;
    }
    return w.size() == 2 && std::isdigit(uint8_t(w[0])) && std::isalnum(uint8_t(w[1]));
}

std::vector<std::string> words(const std::string& name)
{
    std::vector<std::string> w;
    std::stringstream in(name);
    for (std::string t; std::getline(in, t, '_');) {
        w.push_back(t);
    }
    return w;
}

std::string upper(std::string s)
{
    for (char& c : s) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

std::map<int, std::string> names()
{
    std::map<int, std::string> m;
#define KELMOR_CARD_NAME(sym, id, name) m[id] = name;
    KELMOR_SPRITE_IMAGES(KELMOR_CARD_NAME)
#undef KELMOR_CARD_NAME
    return m;
}

const std::string* nameOf(int global_id)
{
    static const std::map<int, std::string> m = names();
    auto at = m.find(global_id);
    return at == m.end() ? nullptr : &at->second;
}

const char* handLabel(int global_id)
{
    static const std::map<int, const char*> m = [] {
        std::map<int, const char*> t;
        auto add = [&t](const auto& table) {
            for (const Label& l : table) {
                t[l.id] = l.text;
            }
        };
        add(l_attract_labels);
        add(l_menu_labels);
        add(l_close_labels);
        add(l_notice_labels);
        add(l_navi_labels);
        add(l_car_labels);
        add(l_stage_labels);
        add(l_tips_labels);
        add(l_console_labels);
        add(l_result_labels);
        return t;
    }();
    auto at = m.find(global_id);
    return at == m.end() ? nullptr : at->second;
}

// The labels the screens' own tables give: the result panels, the error
// display, the ranking boards and name entry, the race console.
const char* tableLabel(int global_id)
{
    for (const char* l : {resultCardLabel(global_id), errorCardLabel(global_id), rankCardLabel(global_id),
                          consoleCardLabel(global_id), handLabel(global_id)}) {
        if (l != nullptr) {
            return l;
        }
    }
    return nullptr;
}

bool decorName(const std::string& name)
{
    for (const std::string& w : words(name)) {
        if (l_decor.count(w)) {
            return true;
        }
    }
    return false;
}

// A line of the ending's roll ("sel_ending_name_07"): every sixth a heading,
// the others names; empty for any other picture.
std::string rollLabel(const std::string& name)
{
    const std::string prefix = "sel_ending_name_";
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 2 ||
        !std::isdigit(uint8_t(name[prefix.size()])) || !std::isdigit(uint8_t(name[prefix.size() + 1]))) {
        return std::string();
    }
    const size_t i = size_t(std::stoi(name.substr(prefix.size(), 2)));
    return i % 6 == 0 ? l_roll_heads[(i / 6) % std::size(l_roll_heads)]
                      : l_roll_names[(i * 7 + i / 6) % std::size(l_roll_names)];
}

}  // namespace

std::string labelFromName(const std::string& name)
{
    std::vector<std::string> w = words(name);
    while (!w.empty() && (w.back() == "cus" || w.back() == "add")) {
        w.pop_back();
    }
    if (w.size() >= 2 && glyph(w.back()) && l_glyph_sets.count(w[w.size() - 2])) {
        return upper(w.back());
    }
    // A car's pictures all stand for the car: its name is its code.
    for (const std::string& t : w) {
        if (t.size() == 3 && t[0] == 'q' && (t[1] >= '1' && t[1] <= '3') && (t[2] == 'a' || t[2] == 'b')) {
            return upper(t);
        }
    }
    std::string out, last;
    for (size_t i = 0; i < w.size(); ++i) {
        // A number of three digits or more is the sheet's own numbering of
        // its parts ("cons_time_part_224"), not a word of the picture.
        const bool numbering = w[i].size() >= 3 && w[i].find_first_not_of("0123456789") == std::string::npos;
        if (l_quiet.count(w[i]) || numbering) {
            continue;
        }
        // An arrow's side is its picture; its frame number says nothing.
        if (w[i] == "arrow" && i + 1 < w.size() && (w[i + 1] == "l" || w[i + 1] == "r")) {
            return w[i + 1] == "l" ? "<" : ">";
        }
        auto word = l_words.find(w[i]);
        const std::string t = word != l_words.end() ? word->second : upper(w[i]);
        // A word said twice ("credit_credit") is said once.
        if (!t.empty() && t != last) {
            out += (out.empty() ? "" : " ") + t;
            last = t;
        }
    }
    return out;
}

bool isPlainCard(int global_id)
{
    if (tableLabel(global_id) != nullptr) {
        return false;
    }
    for (int id : l_plain) {
        if (id == global_id) {
            return true;
        }
    }
    const std::string* name = nameOf(global_id);
    return name != nullptr && decorName(*name);
}

bool isNameLabel(int global_id)
{
    const std::string* name = nameOf(global_id);
    return tableLabel(global_id) == nullptr && cardLabel(global_id) != nullptr &&
           (name == nullptr || rollLabel(*name).empty());
}

const char* cardLabel(int global_id)
{
    if (const char* l = tableLabel(global_id)) {
        return l;
    }
    if (isPlainCard(global_id)) {
        return nullptr;
    }
    static std::map<int, std::string> from_names;
    auto at = from_names.find(global_id);
    if (at == from_names.end()) {
        const std::string* name = nameOf(global_id);
        std::string label;
        if (name != nullptr) {
            label = rollLabel(*name);
            if (label.empty()) {
                label = labelFromName(*name);
            }
        }
        at = from_names.emplace(global_id, label).first;
    }
    return at->second.empty() ? nullptr : at->second.c_str();
}

}  // namespace demodata
