#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelmor/sound/race_sound_table.h"
#include "nn/nncollision.h"

// The breakable kinds: identifiers, the record of one kind as its kind file
// describes it, and the tables of kind files read per stage.
namespace nsFragile {

enum _emFragileId : int32_t {
    FRAGILE_ID_NONE = 0,
    FRAGILE_ID_G01 = 1, FRAGILE_ID_G02 = 2, FRAGILE_ID_G03 = 3, FRAGILE_ID_G04 = 4, FRAGILE_ID_G05 = 5,
    FRAGILE_ID_G06 = 6, FRAGILE_ID_G07 = 7, FRAGILE_ID_G08 = 8, FRAGILE_ID_G09 = 9, FRAGILE_ID_G10 = 10,
    FRAGILE_ID_G11 = 11, FRAGILE_ID_G12 = 12, FRAGILE_ID_G13 = 13, FRAGILE_ID_G14 = 14, FRAGILE_ID_G15 = 15,
    FRAGILE_ID_G16 = 16, FRAGILE_ID_G17 = 17, FRAGILE_ID_G18 = 18, FRAGILE_ID_G19 = 19, FRAGILE_ID_G20 = 20,
    FRAGILE_ID_G21 = 21, FRAGILE_ID_G22 = 22, FRAGILE_ID_G23 = 23, FRAGILE_ID_G24 = 24, FRAGILE_ID_G25 = 25,
    FRAGILE_ID_G26 = 26, FRAGILE_ID_G27 = 27, FRAGILE_ID_G28 = 28, FRAGILE_ID_G29 = 29, FRAGILE_ID_G30 = 30,
    FRAGILE_ID_G31 = 31, FRAGILE_ID_G32 = 32, FRAGILE_ID_G33 = 33, FRAGILE_ID_G34 = 34, FRAGILE_ID_G35 = 35,
    FRAGILE_ID_G36 = 36, FRAGILE_ID_G37 = 37, FRAGILE_ID_G38 = 38, FRAGILE_ID_G39 = 39, FRAGILE_ID_G40 = 40,
    FRAGILE_ID_G41 = 41, FRAGILE_ID_G42 = 42, FRAGILE_ID_G43 = 43, FRAGILE_ID_G44 = 44, FRAGILE_ID_G45 = 45,
    FRAGILE_ID_G46 = 46, FRAGILE_ID_G47 = 47, FRAGILE_ID_G48 = 48, FRAGILE_ID_G49 = 49, FRAGILE_ID_G50 = 50,
    FRAGILE_ID_G51 = 51, FRAGILE_ID_G52 = 52, FRAGILE_ID_G53 = 53, FRAGILE_ID_G54 = 54, FRAGILE_ID_G55 = 55,
    FRAGILE_ID_G56 = 56, FRAGILE_ID_G57 = 57, FRAGILE_ID_G58 = 58, FRAGILE_ID_G59 = 59, FRAGILE_ID_G60 = 60,
    FRAGILE_ID_G61 = 61, FRAGILE_ID_G62 = 62, FRAGILE_ID_G63 = 63, FRAGILE_ID_G64 = 64, FRAGILE_ID_G65 = 65,
    FRAGILE_ID_G66 = 66, FRAGILE_ID_G67 = 67, FRAGILE_ID_G68 = 68, FRAGILE_ID_G69 = 69, FRAGILE_ID_G70 = 70,
    FRAGILE_ID_G71 = 71, FRAGILE_ID_G72 = 72, FRAGILE_ID_G73 = 73, FRAGILE_ID_G74 = 74, FRAGILE_ID_G75 = 75,
    FRAGILE_ID_G76 = 76, FRAGILE_ID_G77 = 77, FRAGILE_ID_G78 = 78, FRAGILE_ID_G79 = 79, FRAGILE_ID_G80 = 80,
    FRAGILE_ID_C01 = 101, FRAGILE_ID_C02 = 102, FRAGILE_ID_C03 = 103, FRAGILE_ID_C04 = 104, FRAGILE_ID_C05 = 105,
    FRAGILE_ID_C06 = 106, FRAGILE_ID_C07 = 107, FRAGILE_ID_C08 = 108, FRAGILE_ID_C09 = 109, FRAGILE_ID_C10 = 110,
    FRAGILE_ID_C11 = 111, FRAGILE_ID_C12 = 112, FRAGILE_ID_C13 = 113, FRAGILE_ID_C14 = 114, FRAGILE_ID_C15 = 115,
    FRAGILE_ID_C16 = 116, FRAGILE_ID_C17 = 117, FRAGILE_ID_C18 = 118, FRAGILE_ID_C19 = 119, FRAGILE_ID_C20 = 120,
    FRAGILE_ID_C21 = 121, FRAGILE_ID_C22 = 122, FRAGILE_ID_C23 = 123, FRAGILE_ID_C24 = 124, FRAGILE_ID_C25 = 125,
    FRAGILE_ID_C26 = 126, FRAGILE_ID_C27 = 127, FRAGILE_ID_C28 = 128, FRAGILE_ID_C29 = 129, FRAGILE_ID_C30 = 130,
    FRAGILE_ID_C31 = 131, FRAGILE_ID_C32 = 132, FRAGILE_ID_C33 = 133, FRAGILE_ID_C34 = 134, FRAGILE_ID_C35 = 135,
    FRAGILE_ID_C36 = 136, FRAGILE_ID_C37 = 137, FRAGILE_ID_C38 = 138, FRAGILE_ID_C39 = 139, FRAGILE_ID_C40 = 140,
    FRAGILE_ID_C41 = 141, FRAGILE_ID_C42 = 142, FRAGILE_ID_C43 = 143, FRAGILE_ID_C44 = 144, FRAGILE_ID_C45 = 145,
    FRAGILE_ID_C46 = 146, FRAGILE_ID_C47 = 147, FRAGILE_ID_C48 = 148, FRAGILE_ID_C49 = 149, FRAGILE_ID_C50 = 150,
    FRAGILE_ID_C51 = 151, FRAGILE_ID_C52 = 152, FRAGILE_ID_C53 = 153, FRAGILE_ID_C54 = 154, FRAGILE_ID_C55 = 155,
    FRAGILE_ID_C56 = 156, FRAGILE_ID_C57 = 157, FRAGILE_ID_C58 = 158, FRAGILE_ID_C59 = 159, FRAGILE_ID_C60 = 160,
    FRAGILE_ID_C61 = 161, FRAGILE_ID_C62 = 162, FRAGILE_ID_C63 = 163, FRAGILE_ID_C64 = 164, FRAGILE_ID_C65 = 165,
    FRAGILE_ID_C66 = 166, FRAGILE_ID_C67 = 167, FRAGILE_ID_C68 = 168, FRAGILE_ID_C69 = 169, FRAGILE_ID_C70 = 170,
    FRAGILE_ID_C71 = 171, FRAGILE_ID_C72 = 172, FRAGILE_ID_C73 = 173, FRAGILE_ID_C74 = 174, FRAGILE_ID_C75 = 175,
    FRAGILE_ID_C76 = 176, FRAGILE_ID_C77 = 177, FRAGILE_ID_C78 = 178, FRAGILE_ID_C79 = 179, FRAGILE_ID_C80 = 180,
    FRAGILE_ID_J01 = 201, FRAGILE_ID_J02 = 202, FRAGILE_ID_J03 = 203, FRAGILE_ID_J04 = 204, FRAGILE_ID_J05 = 205,
    FRAGILE_ID_J06 = 206, FRAGILE_ID_J07 = 207, FRAGILE_ID_J08 = 208, FRAGILE_ID_J09 = 209, FRAGILE_ID_J10 = 210,
    FRAGILE_ID_J11 = 211, FRAGILE_ID_J12 = 212, FRAGILE_ID_J13 = 213, FRAGILE_ID_J14 = 214, FRAGILE_ID_J15 = 215,
    FRAGILE_ID_J16 = 216, FRAGILE_ID_J17 = 217, FRAGILE_ID_J18 = 218, FRAGILE_ID_J19 = 219, FRAGILE_ID_J20 = 220,
    FRAGILE_ID_J21 = 221, FRAGILE_ID_J22 = 222, FRAGILE_ID_J23 = 223, FRAGILE_ID_J24 = 224, FRAGILE_ID_J25 = 225,
    FRAGILE_ID_J26 = 226, FRAGILE_ID_J27 = 227, FRAGILE_ID_J28 = 228, FRAGILE_ID_J29 = 229, FRAGILE_ID_J30 = 230,
    FRAGILE_ID_J31 = 231, FRAGILE_ID_J32 = 232, FRAGILE_ID_J33 = 233, FRAGILE_ID_J34 = 234, FRAGILE_ID_J35 = 235,
    FRAGILE_ID_J36 = 236, FRAGILE_ID_J37 = 237, FRAGILE_ID_J38 = 238, FRAGILE_ID_J39 = 239, FRAGILE_ID_J40 = 240,
    FRAGILE_ID_J41 = 241, FRAGILE_ID_J42 = 242, FRAGILE_ID_J43 = 243, FRAGILE_ID_J44 = 244, FRAGILE_ID_J45 = 245,
    FRAGILE_ID_J46 = 246, FRAGILE_ID_J47 = 247, FRAGILE_ID_J48 = 248, FRAGILE_ID_J49 = 249, FRAGILE_ID_J50 = 250,
    FRAGILE_ID_J51 = 251, FRAGILE_ID_J52 = 252, FRAGILE_ID_J53 = 253, FRAGILE_ID_J54 = 254, FRAGILE_ID_J55 = 255,
    FRAGILE_ID_J56 = 256, FRAGILE_ID_J57 = 257, FRAGILE_ID_J58 = 258, FRAGILE_ID_J59 = 259, FRAGILE_ID_J60 = 260,
    FRAGILE_ID_J61 = 261, FRAGILE_ID_J62 = 262, FRAGILE_ID_J63 = 263, FRAGILE_ID_J64 = 264, FRAGILE_ID_J65 = 265,
    FRAGILE_ID_J66 = 266, FRAGILE_ID_J67 = 267, FRAGILE_ID_J68 = 268, FRAGILE_ID_J69 = 269, FRAGILE_ID_J70 = 270,
    FRAGILE_ID_J71 = 271, FRAGILE_ID_J72 = 272, FRAGILE_ID_J73 = 273, FRAGILE_ID_J74 = 274, FRAGILE_ID_J75 = 275,
    FRAGILE_ID_J76 = 276, FRAGILE_ID_J77 = 277, FRAGILE_ID_J78 = 278, FRAGILE_ID_J79 = 279, FRAGILE_ID_J80 = 280,
    FRAGILE_ID_S01 = 301, FRAGILE_ID_S02 = 302, FRAGILE_ID_S03 = 303, FRAGILE_ID_S04 = 304, FRAGILE_ID_S05 = 305,
    FRAGILE_ID_S06 = 306, FRAGILE_ID_S07 = 307, FRAGILE_ID_S08 = 308, FRAGILE_ID_S09 = 309, FRAGILE_ID_S10 = 310,
    FRAGILE_ID_S11 = 311, FRAGILE_ID_S12 = 312, FRAGILE_ID_S13 = 313, FRAGILE_ID_S14 = 314, FRAGILE_ID_S15 = 315,
    FRAGILE_ID_S16 = 316, FRAGILE_ID_S17 = 317, FRAGILE_ID_S18 = 318, FRAGILE_ID_S19 = 319, FRAGILE_ID_S20 = 320,
    FRAGILE_ID_S21 = 321, FRAGILE_ID_S22 = 322, FRAGILE_ID_S23 = 323, FRAGILE_ID_S24 = 324, FRAGILE_ID_S25 = 325,
    FRAGILE_ID_S26 = 326, FRAGILE_ID_S27 = 327, FRAGILE_ID_S28 = 328, FRAGILE_ID_S29 = 329, FRAGILE_ID_S30 = 330,
    FRAGILE_ID_S31 = 331, FRAGILE_ID_S32 = 332, FRAGILE_ID_S33 = 333, FRAGILE_ID_S34 = 334, FRAGILE_ID_S35 = 335,
    FRAGILE_ID_S36 = 336, FRAGILE_ID_S37 = 337, FRAGILE_ID_S38 = 338, FRAGILE_ID_S39 = 339, FRAGILE_ID_S40 = 340,
    FRAGILE_ID_S41 = 341, FRAGILE_ID_S42 = 342, FRAGILE_ID_S43 = 343, FRAGILE_ID_S44 = 344, FRAGILE_ID_S45 = 345,
    FRAGILE_ID_S46 = 346, FRAGILE_ID_S47 = 347, FRAGILE_ID_S48 = 348, FRAGILE_ID_S49 = 349, FRAGILE_ID_S50 = 350,
    FRAGILE_ID_S51 = 351, FRAGILE_ID_S52 = 352, FRAGILE_ID_S53 = 353, FRAGILE_ID_S54 = 354, FRAGILE_ID_S55 = 355,
    FRAGILE_ID_S56 = 356, FRAGILE_ID_S57 = 357, FRAGILE_ID_S58 = 358, FRAGILE_ID_S59 = 359, FRAGILE_ID_S60 = 360,
    FRAGILE_ID_S61 = 361, FRAGILE_ID_S62 = 362, FRAGILE_ID_S63 = 363, FRAGILE_ID_S64 = 364, FRAGILE_ID_S65 = 365,
    FRAGILE_ID_S66 = 366, FRAGILE_ID_S67 = 367, FRAGILE_ID_S68 = 368, FRAGILE_ID_S69 = 369, FRAGILE_ID_S70 = 370,
    FRAGILE_ID_S71 = 371, FRAGILE_ID_S72 = 372, FRAGILE_ID_S73 = 373, FRAGILE_ID_S74 = 374, FRAGILE_ID_S75 = 375,
    FRAGILE_ID_S76 = 376, FRAGILE_ID_S77 = 377, FRAGILE_ID_S78 = 378, FRAGILE_ID_S79 = 379, FRAGILE_ID_S80 = 380,
    FRAGILE_ID_F01 = 401, FRAGILE_ID_F02 = 402, FRAGILE_ID_F03 = 403, FRAGILE_ID_F04 = 404, FRAGILE_ID_F05 = 405,
    FRAGILE_ID_F06 = 406, FRAGILE_ID_F07 = 407, FRAGILE_ID_F08 = 408, FRAGILE_ID_F09 = 409, FRAGILE_ID_F10 = 410,
    FRAGILE_ID_F11 = 411, FRAGILE_ID_F12 = 412, FRAGILE_ID_F13 = 413, FRAGILE_ID_F14 = 414, FRAGILE_ID_F15 = 415,
    FRAGILE_ID_F16 = 416, FRAGILE_ID_F17 = 417, FRAGILE_ID_F18 = 418, FRAGILE_ID_F19 = 419, FRAGILE_ID_F20 = 420,
    FRAGILE_ID_F21 = 421, FRAGILE_ID_F22 = 422, FRAGILE_ID_F23 = 423, FRAGILE_ID_F24 = 424, FRAGILE_ID_F25 = 425,
    FRAGILE_ID_F26 = 426, FRAGILE_ID_F27 = 427, FRAGILE_ID_F28 = 428, FRAGILE_ID_F29 = 429, FRAGILE_ID_F30 = 430,
    FRAGILE_ID_F31 = 431, FRAGILE_ID_F32 = 432, FRAGILE_ID_F33 = 433, FRAGILE_ID_F34 = 434, FRAGILE_ID_F35 = 435,
    FRAGILE_ID_F36 = 436, FRAGILE_ID_F37 = 437, FRAGILE_ID_F38 = 438, FRAGILE_ID_F39 = 439, FRAGILE_ID_F40 = 440,
    FRAGILE_ID_F41 = 441, FRAGILE_ID_F42 = 442, FRAGILE_ID_F43 = 443, FRAGILE_ID_F44 = 444, FRAGILE_ID_F45 = 445,
    FRAGILE_ID_F46 = 446, FRAGILE_ID_F47 = 447, FRAGILE_ID_F48 = 448, FRAGILE_ID_F49 = 449, FRAGILE_ID_F50 = 450,
    FRAGILE_ID_F51 = 451, FRAGILE_ID_F52 = 452, FRAGILE_ID_F53 = 453, FRAGILE_ID_F54 = 454, FRAGILE_ID_F55 = 455,
    FRAGILE_ID_F56 = 456, FRAGILE_ID_F57 = 457, FRAGILE_ID_F58 = 458, FRAGILE_ID_F59 = 459, FRAGILE_ID_F60 = 460,
    FRAGILE_ID_F61 = 461, FRAGILE_ID_F62 = 462, FRAGILE_ID_F63 = 463, FRAGILE_ID_F64 = 464, FRAGILE_ID_F65 = 465,
    FRAGILE_ID_F66 = 466, FRAGILE_ID_F67 = 467, FRAGILE_ID_F68 = 468, FRAGILE_ID_F69 = 469, FRAGILE_ID_F70 = 470,
    FRAGILE_ID_F71 = 471, FRAGILE_ID_F72 = 472, FRAGILE_ID_F73 = 473, FRAGILE_ID_F74 = 474, FRAGILE_ID_F75 = 475,
    FRAGILE_ID_F76 = 476, FRAGILE_ID_F77 = 477, FRAGILE_ID_F78 = 478, FRAGILE_ID_F79 = 479, FRAGILE_ID_F80 = 480,
    FRAGILE_ID_GXX = 999,
};
typedef _emFragileId emFragileId;

enum _emHitActionType : int32_t {
    HITACTION_TYPE_NORMAL = 0,
    HITACTION_TYPE_SPLIT = 1,  // the object breaks into pieces
    HITACTION_TYPE_TERMINATE = 2,
};
typedef _emHitActionType emHitActionType;

enum _emLowSpeedActionType : int32_t {
    LOWSPEEDACTION_TYPE_PUSH = 0,
    LOWSPEEDACTION_TYPE_TIP = 1,  // a slow car does not hit the object
    LOWSPEEDACTION_TYPE_TERMINATE = 2,
};
typedef _emLowSpeedActionType emLowSpeedActionType;

enum _emCollisionType : int32_t {
    COLLISION_TYPE_BOX = 0,
    COLLISION_TYPE_SPHERE = 1,
    COLLISION_TYPE_NONE = 2,  // never hit
};
typedef _emCollisionType emCollisionType;

enum _emHitStatusFgl_Car : int32_t {
    HIT_ST_FC_NONE = 0,
    HIT_ST_FC_LOW_SPEED_HIT = 1,
    HIT_ST_FC_HIGH_SPEED_HIT = 2,
    HIT_ST_FC_TERM = 3,
};
typedef _emHitStatusFgl_Car emHitStatusFgl_Car;

// A piece count above this has no part node name.
const int PARTS_NUM_MAX = 60;

struct _stFragileSphere {
    NNS_VECTOR c;
    float r;
};

// One breakable kind, as its kind file describes it. The reader sets every
// field; a fresh record is all zero.
struct _stFragile {
    emFragileId m_fragile_name{};
    std::vector<std::string> m_filename_list;
    std::vector<std::string> m_break_filename_list;
    std::vector<std::string> m_filename_shadow_list;
    std::vector<std::string> m_break_filename_shadow_list;
    int m_parts_num{};
    float m_boost_point{};
    int m_score_point{};
    emHitActionType m_hitAction_type{};
    bool m_is_driver_change{};
    int m_hitAction_handle{};
    float m_slowdown{};
    float m_mass{};
    float m_air_regist{};
    float m_rot_power{};
    float m_hit_force{};
    float m_hit_dispersion_x{};
    float m_hit_dispersion_y{};
    float m_hit_dispersion_y_ofs{};
    float m_hit_force2{};
    float m_hit_dispersion_x2{};
    float m_hit_dispersion_y2{};
    float m_hit_dispersion_y2_ofs{};
    float m_hit_force3{};
    float m_hit_dispersion_x3{};
    float m_hit_dispersion_y3{};
    float m_hit_dispersion_y3_ofs{};
    emLowSpeedActionType m_low_speed_action_type{};
    float m_low_speed_border_sq{};
    int m_effect_type{};
    int m_effect_track_type{};
    nsRaceSound::emFragileSound m_sound{};
    emCollisionType m_collision_type{};
    NNS_BOX m_coll_box{};
    _stFragileSphere m_coll_sphere{};
};
typedef _stFragile stFragile;

// Kind-file tables, each ended by a null entry.
extern const char* const l_st00_grd_fragile_file[];
extern const char* const l_st00_fly_fragile_file[];
extern const char* const l_st01_grd_fragile_file[];
extern const char* const l_st01_fly_fragile_file[];
extern const char* const l_st02_grd_fragile_file[];
extern const char* const l_st02_fly_fragile_file[];
extern const char* const l_st03_grd_fragile_file[];
extern const char* const l_st03_fly_fragile_file[];
extern const char* const l_st04_grd_fragile_file[];
extern const char* const l_st04_fly_fragile_file[];

// The stage's two tables (grd, fly); any stage but jungle, ice and factory
// reads the canyon's.
void getStageFragileFiles(int hstage, const char* const** hgrd, const char* const** hfly);

// Degrees to the graphics library's angle units, truncated toward zero and
// held to the int range, so a turn from a file never overflows.
Angle32 toAngle(float hdeg);

// A file name taken from a script is used only when it is relative, has no
// "..", and lies under one of the data folders; otherwise the caller refuses
// the entry.
bool isDataPath(const std::string& hpath);

// One placement entry of a layout file, as getSettingData answers it.
struct _stFragileSetData {
    emFragileId m_fragile_id{};
    NNS_VECTOR m_trs{};
    NNS_VECTOR m_rot{};  // degrees about X, Y and Z
    NNS_VECTOR m_scl{};
    bool m_icon{};
    bool m_shadow{};
};
typedef _stFragileSetData stFragileSetData;

// The layout file of one group (mode_id 0, 1 or 2) of the stage: getFileNum,
// then getStageSetFile with one rand() draw among the group's files. False,
// with a message, for a group without files or a refused path.
bool readStageSetFile(int hstage, int hmode_id, std::string* hpath);
// The placement entries of a layout file, in order. An entry with a position,
// turn or scale that is not finite is skipped with a message.
std::vector<stFragileSetData> readSetData(const std::string& hlayout);
// "OFFSET_Y" of the system script.
bool readSystemOffsetY();
// The car list of kinds.
std::vector<emFragileId> readCarFragileList();

}  // namespace nsFragile

// Reads kind files.
class clSqFragileConf {
public:
    // Fills every field; false, with a message naming the file and key, when
    // a boost, slowdown, score, hit force or dispersion is out of range or
    // not a number, and the kind must not be used.
    static bool copyFragileNutTostFragile(const char* filename, nsFragile::_stFragile* pFragile);
};
