/*
 * Builds and serves the route data for the race's computer drivers. The constructor makes twelve
 * clPimpl sets, one for each (stage, mode, members) row of l_race_mode_idx_list. Each set reads
 * its stage's route model and collects the plane nodes whose names hold "drive_". For each route
 * letter, it gathers the nodes named with that letter's pass-point pattern and places them at the
 * route origin's translation plus their own. It then fills their speed limits from the set's CSV
 * table. setupRaceMode() chooses a set through setIndex(), the header's accessors read that set,
 * and any set that fails to load raises isError().
 */
#include "kelmor/drive/drive_load_node_list.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log_text.h"
#include "kelmor/drive/drive_mesh.h"
#include "nn/nnnode.h"
#include "service/csv_load.h"

using namespace nsKelmorGameDef;

// This is indexed by stage id; each stage belongs to three sets and every set reads its own copy,
// so each model file is read three times.
const char* const clDriveLoadNodeList::l_stage_drive_file_name[STAGE_ID_TERMINAL] = {
    "data-kelmor/drive/stage_1/root_grd.lno",
    "data-kelmor/drive/stage_2/root_jun.lno",
    "data-kelmor/drive/stage_3/root_ice.lno",
    "data-kelmor/drive/stage_4/root_fac.lno",
};

// The factory has no two-member single table: set 10 reads the one-member one.
const char* const clDriveLoadNodeList::l_point_param_csv_name_tbl[SET_NUM] = {
    "data-kelmor/config/ecar_point_param/ecar_point_param_grd_single_1p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_grd_single_2p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_grd_versus.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_jun_single_1p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_jun_single_2p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_jun_versus.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_ice_single_1p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_ice_single_2p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_ice_versus.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_fac_single_1p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_fac_single_1p.csv",
    "data-kelmor/config/ecar_point_param/ecar_point_param_fac_versus.csv",
};

// Each stage has six entries: mode 0 with one and two members, mode 1 with one and two, then mode
// 2 with one and two. Mode 1 shares mode 0's tables, and mode 2 uses one table for both member
// counts. Example: stage 2, mode 2, one member is entry 12 + 4 + 0 = 16, set 8, the ice versus
// table.
const int clDriveLoadNodeList::l_point_param_csv_name_tbl_idx[STAGE_ID_TERMINAL * 6] = {
    0, 1, 0, 1, 2,  2,  3, 4, 3, 4, 5,  5,  //
    6, 7, 6, 7, 8,  8,  9, 10, 9, 10, 11, 11,
};

namespace {

typedef nsSystem::nsMath::clVector3f clVector3f;

// (stage, mode, members) of the twelve sets, in build order.
const int l_race_mode_idx_list[clDriveLoadNodeList::SET_NUM][3] = {
    {0, 0, 1}, {0, 0, 2}, {0, 2, 1}, {1, 0, 1}, {1, 0, 2}, {1, 2, 1},
    {2, 0, 1}, {2, 0, 2}, {2, 2, 1}, {3, 0, 1}, {3, 0, 2}, {3, 2, 1},
};

const int ROUTE_LETTERS = 20;  // A to T

// Copies the template and writes the route letter over character 5, which is the 'A' in both
// templates below: route 2 gives "null_C_" and "ROOT_C_point".
std::string pattern(const char* hform, int hroot)
{
    std::string p = hform;
    p[5] = static_cast<char>('A' + hroot);
    return p;
}
std::string passPointPattern(int hroot) { return pattern("null_A_", hroot); }
std::string originName(int hroot) { return pattern("ROOT_A_point", hroot); }

bool contains(const std::string& hname, const std::string& hpart) { return hname.find(hpart) != std::string::npos; }

// The route whose pass-point pattern a name holds first, A to T; -1 when none.
int routeLetter(const std::string& hname)
{
    // The search runs in letter order, so a name holding both "null_A_" and "null_C_" counts as
    // route A.
    for (int r = 0; r < ROUTE_LETTERS; ++r) {
        if (contains(hname, passPointPattern(r))) return r;
    }
    return -1;
}

bool hasDigit(const std::string& hcell)
{
    for (char c : hcell) {
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// A cell with no digit reads as 0, and strtof reads only the leading number, so " 12.5km" gives
// 12.5.
float number(const std::string& hcell) { return hasDigit(hcell) ? std::strtof(hcell.c_str(), nullptr) : 0.0f; }

// These are fallbacks returned by reference for indexes outside the lists; being static, they stay
// valid for as long as a caller holds the reference.
const clDriveLoadNodeList::clPimpl::clPlaneName l_no_plane;
const clVector3f l_no_point(0.0f, 0.0f, 0.0f);
const std::string l_no_name;

}  // namespace

int clDriveLoadNodeList::clPimpl::planeNumber(const char* hname)
{
    if (hname == nullptr) return -1;
    const char* p = hname;
    while (*p != '\0' && !(*p >= '1' && *p <= '9')) ++p;
    if (*p == '\0') return -1;
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 0x7fffffffL / 10) break;  // nothing real is this long; keep it finite
    }
    return static_cast<int>(v);
}

clDriveLoadNodeList::clPimpl::clPimpl(emStageId hstage, emGameMode hmode, int hmembers)
    : m_stage_id(hstage), m_game_mode(hmode), m_play_member(hmembers)
{
    // A stage outside the table leaves the set unbuilt, and isLoaded() stays false.
    if (hstage < 0 || hstage >= STAGE_ID_TERMINAL) {
        std::fprintf(stderr, "route nodes: no route model for stage %d\n", static_cast<int>(hstage));
        return;
    }
    build_(l_stage_drive_file_name[hstage], l_point_param_csv_name_tbl[setIndex(hstage, hmode, hmembers)]);
}

clDriveLoadNodeList::clPimpl::clPimpl(emStageId hstage, emGameMode hmode, int hmembers, const char* hmodel_file,
                                      const char* hcsv_file)
    : m_stage_id(hstage), m_game_mode(hmode), m_play_member(hmembers)
{
    // Here the stage, mode and members are only stored; the files alone decide the contents.
    build_(hmodel_file, hcsv_file);
}

clDriveLoadNodeList::clPimpl::~clPimpl() = default;

void clDriveLoadNodeList::clPimpl::build_(const char* hmodel_file, const char* hcsv_file)
{
    // Each early return below comes before any list is filled, so a failed set has no planes,
    // routes or pass points.
    m_mesh.reset(new clDriveMesh(hmodel_file));
    const NNS_NODENAMELIST* names = m_mesh->getNodeNameList();
    if (!m_mesh->isInitialized() || names == nullptr) {
        // The mesh reader has said why.
        return;
    }
    const int nodes = names->nNode;
    // Translations are read by the same index as names, so the two counts must agree.
    if (m_mesh->getNodeNum() != nodes) {
        std::fprintf(stderr, "%s: %d node names for %d nodes\n", hmodel_file, nodes, m_mesh->getNodeNum());
        return;
    }
    auto nameOf = [&](int k) {
        const char* n = nnGetNodeName(names, k);
        return std::string(n != nullptr ? n : "");
    };
    // Every translation is checked before any is used, so one bad node rejects the whole set.
    for (int k = 0; k < nodes; ++k) {
        const float* t = m_mesh->getNodeTranslation(k);
        if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || !std::isfinite(t[2])) {
            std::fprintf(stderr, "%s: node %s holds a value that is not a finite number\n", hmodel_file,
                         LogText(nameOf(k)).c_str());
            return;
        }
    }

    int points = 0;
    for (int k = 0; k < nodes; ++k) {
        std::string n = nameOf(k);
        if (contains(n, "drive_")) {
            // Plane indexes follow node order; for a repeated name the map keeps the first index,
            // while the list holds both entries.
            m_plane_idx_list.emplace(n, m_plane_num);
            clPlaneName p;
            p.name = n;
            p.no = planeNumber(n.c_str());
            p.idx = m_plane_num++;
            p.is_side = contains(n, "_side_");
            m_plane_name_list.push_back(p);
        }
        if (contains(n, "_point")) ++points;
    }
    m_is_init_plane_name_list = m_is_init_plane_idx_list = true;
    // The route count is the number of names holding "_point", capped at 20. Routes are then read
    // by letter from A, so with three such names routes A, B and C are read.
    m_root_num = points < ROUTE_LETTERS ? points : ROUTE_LETTERS;
    if (points > ROUTE_LETTERS) {
        std::fprintf(stderr, "%s: %d route origins; routes past T are not read\n", hmodel_file, points);
    }

    m_pass_point_list.resize(static_cast<size_t>(m_root_num));
    m_pass_point_num.assign(static_cast<size_t>(m_root_num), 0);
    for (int r = 0; r < m_root_num; ++r) {
        const std::string pat = passPointPattern(r);
        float origin[3] = {0.0f, 0.0f, 0.0f};
        const std::string oname = originName(r);
        int o = nnGetNodeIndex(names, oname.c_str());
        // A missing origin logs a message and leaves the offset at zero.
        if (o >= 0 && o < nodes) {
            const float* t = m_mesh->getNodeTranslation(o);
            origin[0] = t[0], origin[1] = t[1], origin[2] = t[2];
        } else {
            std::fprintf(stderr, "%s: route %c has no origin %s; its points are taken as they stand\n", hmodel_file,
                         'A' + r, oname.c_str());
        }
        std::vector<clPassPoint>& route = m_pass_point_list[static_cast<size_t>(r)];
        // Pass points keep node order, and pass_point_idx is their position within this route.
        for (int k = 0; k < nodes; ++k) {
            std::string n = nameOf(k);
            if (!contains(n, pat)) continue;
            clPassPoint pp;
            pp.plane_idx = -1;
            // For a name that begins with the pattern, the tail is everything after the letter,
            // underscore included. The plane is the first one, in node order, whose name holds
            // that tail, or -1 when none does.
            const std::string tail = n.substr(6);
            for (const clPlaneName& pl : m_plane_name_list) {
                if (contains(pl.name, tail)) {
                    pp.plane_idx = pl.idx;
                    break;
                }
            }
            pp.plane_no = planeNumber(n.c_str());
            pp.root_idx = r;
            pp.pass_point_name = n;
            pp.pass_point_idx = static_cast<int>(route.size());
            const float* t = m_mesh->getNodeTranslation(k);
            pp.point = clVector3f(t[0] + origin[0], t[1] + origin[1], t[2] + origin[2]);
            route.push_back(pp);
        }
        m_pass_point_num[static_cast<size_t>(r)] = static_cast<int>(route.size());
    }
    m_is_init_pass_point_list = true;

    // The speed table is read only once the points exist, because it writes into their statuses; a
    // missing table keeps the defaults and does not fail the set.
    loadPointParam(hcsv_file);

    m_pass_point_idx_list.resize(static_cast<size_t>(m_root_num));
    for (int r = 0; r < m_root_num; ++r) {
        for (const clPassPoint& pp : m_pass_point_list[static_cast<size_t>(r)]) {
            // For a repeated pass-point name the map keeps the first index.
            m_pass_point_idx_list[static_cast<size_t>(r)].emplace(pp.pass_point_name, pp.pass_point_idx);
        }
    }
    m_is_init_pass_point_idx_list = true;
    m_is_loaded = true;
}

void clDriveLoadNodeList::clPimpl::loadPointParam(const char* hcsv_file)
{
    clCsvLoad csv(hcsv_file);
    if (csv.isError()) {
        std::fprintf(stderr, "%s: no speed table; every pass point keeps 300 km/h\n",
                     hcsv_file != nullptr ? hcsv_file : "(none)");
        return;
    }
    struct stRow {
        std::string name;
        std::string mode, first, second;
    };
    std::vector<stRow> rows;
    std::string cell;
    // Reading stops at the first line whose first two cells are both empty, or after maxColumn() +
    // 1 lines.
    for (int line = 0; line <= csv.maxColumn(); ++line) {
        stRow row;
        std::string raw = csv.getCell(cell, line, 0);
        if (raw.empty() && csv.getCell(cell, line, 1).empty()) break;  // the first empty line ends the table
        // Quotes and spaces are stripped only from the name cell; the mode and limit cells are
        // read as they stand.
        for (char c : raw) {
            if (c != '"' && c != ' ') row.name += c;
        }
        row.mode = csv.getCell(cell, line, 1);
        row.first = csv.getCell(cell, line, 2);
        row.second = csv.getCell(cell, line, 3);
        rows.push_back(row);
    }

    for (int r = 0; r < m_root_num; ++r) {
        const std::string pat = passPointPattern(r);
        std::vector<clPassPoint>& route = m_pass_point_list[static_cast<size_t>(r)];
        for (size_t i = 0; i < rows.size(); ++i) {
            const stRow& row = rows[i];
            if (!contains(row.name, pat)) continue;
            // A mode cell without a digit reads as mode 0, a high limit.
            int mode = hasDigit(row.mode) ? static_cast<int>(std::strtol(row.mode.c_str(), nullptr, 10)) : 0;
            if (mode < PPSM_MODE0 || mode > PPSM_MODE2) {
                std::fprintf(stderr, "%s: row %zu: speed mode %d is none of 0, 1, 2; ignored\n", hcsv_file, i + 1,
                             mode);
                continue;
            }
            int letter = routeLetter(row.name);
            if (letter < 0 || letter >= m_root_num) continue;
            // found is the index of the first pass point, on the route whose pattern the row's
            // name holds first, whose whole name appears in the row's name.
            int found = -1;
            for (const clPassPoint& pp : m_pass_point_list[static_cast<size_t>(letter)]) {
                if (contains(row.name, pp.pass_point_name)) {
                    found = pp.pass_point_idx;
                    break;
                }
            }
            if (found < 0 || found >= static_cast<int>(route.size())) continue;
            stPassPointStatus& s = route[static_cast<size_t>(found)].point_status;
            s.mode = static_cast<emPassPointStatusMode>(mode);
            s.param[0] = number(row.first);
            // Only mode 2 reads the second column. Example: mode 2 with 250 and 120 gives a high
            // limit of 250 and a low limit of 120 km/h, while mode 1 with 80 gives a low limit of
            // 80.
            s.param[1] = mode == PPSM_MODE2 ? number(row.second) : 0.0f;
            s.param[2] = 0.0f;
        }
    }
}

int clDriveLoadNodeList::clPimpl::getNodeNum() const
{
    // This is zero when the mesh or its name list is missing, so getNodeName() then answers "" for
    // every index.
    const NNS_NODENAMELIST* names = m_mesh ? m_mesh->getNodeNameList() : nullptr;
    return names != nullptr ? names->nNode : 0;
}

const char* clDriveLoadNodeList::clPimpl::getNodeName(int hnode) const
{
    if (hnode < 0 || hnode >= getNodeNum()) return "";
    const char* n = nnGetNodeName(m_mesh->getNodeNameList(), hnode);
    return n != nullptr ? n : "";
}

const clDriveLoadNodeList::clPimpl::clPlaneName& clDriveLoadNodeList::clPimpl::planeName_(int hplane) const
{
    if (hplane < 0 || hplane >= static_cast<int>(m_plane_name_list.size())) return l_no_plane;
    return m_plane_name_list[static_cast<size_t>(hplane)];
}

int clDriveLoadNodeList::clPimpl::getPassPointNum(int hroot) const
{
    return hroot >= 0 && hroot < m_root_num ? m_pass_point_num[static_cast<size_t>(hroot)] : 0;
}

const clPassPoint* clDriveLoadNodeList::clPimpl::getPassPoint(int hroot, int hindex) const
{
    if (hroot < 0 || hroot >= m_root_num) return nullptr;
    const std::vector<clPassPoint>& route = m_pass_point_list[static_cast<size_t>(hroot)];
    return hindex >= 0 && hindex < static_cast<int>(route.size()) ? &route[static_cast<size_t>(hindex)] : nullptr;
}

const clVector3f& clDriveLoadNodeList::clPimpl::getPassPointPos(int hroot, int hindex) const
{
    const clPassPoint* p = getPassPoint(hroot, hindex);
    return p != nullptr ? p->point : l_no_point;
}

const std::string& clDriveLoadNodeList::clPimpl::getPassPointName(int hroot, int hindex) const
{
    const clPassPoint* p = getPassPoint(hroot, hindex);
    return p != nullptr ? p->pass_point_name : l_no_name;
}

int clDriveLoadNodeList::clPimpl::getPassPointIndex(int hroot, int hplane) const
{
    if (hroot < 0 || hroot >= m_root_num) return -1;
    for (const clPassPoint& pp : m_pass_point_list[static_cast<size_t>(hroot)]) {
        if (pp.plane_idx == hplane) return pp.pass_point_idx;
    }
    return -1;
}

int clDriveLoadNodeList::clPimpl::getPlaneIndex(const std::string& hname) const
{
    auto it = m_plane_idx_list.find(hname);
    return it != m_plane_idx_list.end() ? it->second : -1;
}

bool clDriveLoadNodeList::clPimpl::getPointStatus(int hroot, int hindex, stPassPointStatus* hout) const
{
    const clPassPoint* p = getPassPoint(hroot, hindex);
    *hout = p != nullptr ? p->point_status : clPassPoint::defaultStatus();
    return true;
}

int clDriveLoadNodeList::setIndex(emStageId hstage, emGameMode hmode, int hmembers)
{
    // Input outside the table gives -1 instead of an entry.
    if (hstage < 0 || hstage >= STAGE_ID_TERMINAL || hmode < GAME_MODE_SINGLE || hmode > GAME_MODE_VERSUS ||
        hmembers < 1 || hmembers > 2) {
        return -1;
    }
    // Example: stage 1, mode 0, two members gives 6 + 0 + 1 = 7, which is set 4.
    return l_point_param_csv_name_tbl_idx[hstage * 6 + hmode * 2 + hmembers - 1];
}

bool clDriveLoadNodeList::create()
{
    // Later calls keep the existing instance.
    if (sm_instance == nullptr) sm_instance = new clDriveLoadNodeList();
    return true;
}

clDriveLoadNodeList::clDriveLoadNodeList()
{
    // All twelve sets are built here. A set that fails still takes its place, so set numbers stay
    // aligned, but it raises m_error.
    for (const auto& m : l_race_mode_idx_list) {
        m_pimpl.emplace_back(
            new clPimpl(static_cast<emStageId>(m[0]), static_cast<emGameMode>(m[1]), m[2]));
        m_error = m_error || !m_pimpl.back()->isLoaded();
    }
    // Set 0 stays selected until setupRaceMode() picks another.
    m_pimpl_idx_ptr = m_pimpl[0].get();
}

clDriveLoadNodeList::~clDriveLoadNodeList()
{
    while (!m_pimpl.empty()) m_pimpl.pop_back();
}

void clDriveLoadNodeList::setupRaceMode(emStageId hstage, emGameMode hmode, int hmembers)
{
    int set = setIndex(hstage, hmode, hmembers);
    // Bad input leaves the current selection in place.
    if (set < 0) {
        std::fprintf(stderr, "route nodes: no route set for stage %d, mode %d, %d members\n",
                     static_cast<int>(hstage), static_cast<int>(hmode), hmembers);
        return;
    }
    m_pimpl_idx = set;
    m_pimpl_idx_ptr = m_pimpl[static_cast<size_t>(set)].get();
}
