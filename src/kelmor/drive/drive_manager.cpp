/*
 * Builds the route planes of one stage and answers the geometric questions cars ask of them. The
 * constructor sets up the process's node lists for the race, reads the stage's next-plane order
 * from a script into a name map, fills the 24 car-slot routes, then calls load_. load_ reads the
 * route model, turns each mesh into a plane through buildPlane_, resolves follower names to
 * indices and keeps a flat list of main-line crossing segments. checkPassPlane_ tests a move
 * against a plane's segment, nearestPlane_ scans the segment list for forward and rear lookups,
 * and searchTarget walks a plane's followers for a driver's next target.
 */
#include "kelmor/drive/drive_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log_text.h"
#include "kelmor/drive/drive_plane_shape.h"
#include "kernel/app_system.h"
#include "kernel/sq_object.h"

using namespace nsKelmorGameDef;

// Indexed by stage id; the constructor reads it only after checking that the id lies in [0,
// STAGE_ID_TERMINAL).
const char* const clDrive::l_stage_drive_next_plane_order_nut[STAGE_ID_TERMINAL] = {
    "data-kelmor/drive/nut/drive_grd_next_plane_order.nut",
    "data-kelmor/drive/nut/drive_jun_next_plane_order.nut",
    "data-kelmor/drive/nut/drive_ice_next_plane_order.nut",
    "data-kelmor/drive/nut/drive_fac_next_plane_order.nut",
};
// Added to every stage's order script; it supplies the functions that nut_loadNextPlaneOrder_
// calls by name.
const char* const clDrive::l_stage_drive_next_plane_order_function_nut =
    "data-kelmor/drive/nut/drive_next_plane_order_function.nut";

namespace {

typedef nsSystem::nsMath::clVector3f clVector3f;

// More followers or planes than any course has: a script asking for this
// many is broken, not long.
const int MAX_SCRIPT_LIST = 65536;

// The length of m_pass_ptn_car_list; getPassPatternIndex treats a shorter list as not filled and
// answers 0.
const int CAR_SLOTS = 24;

// Scales to length 1, e.g. (3,0,4) becomes (0.6,0,0.8). A zero or NaN squared length fails the
// test and the vector comes back unchanged, so a degenerate normal never divides by zero.
clVector3f unit(const clVector3f& v)
{
    float sq = v.m_x * v.m_x + v.m_y * v.m_y + v.m_z * v.m_z;
    if (!(sq > 0.0f)) return v;
    float len = std::sqrt(sq);
    return clVector3f(v.m_x / len, v.m_y / len, v.m_z / len);
}

}  // namespace

// Each step needs the one before: load_ refuses to run until m_load_nut is set, and m_load_nut is
// set only after the order script has been read and the slots filled. Any early return leaves
// m_initialized false.
clDrive::clDrive(emStageId hstage_id, emGameMode hmode, int hplay_member, const std::vector<int>& hslot_routes)
{
    if (hstage_id < 0 || hstage_id >= STAGE_ID_TERMINAL) {
        std::fprintf(stderr, "routes: no route for stage %d\n", static_cast<int>(hstage_id));
        return;
    }
    // Built at start-up; a program part that runs without start-up (a tool,
    // a test) gets it here.
    clDriveLoadNodeList::create();
    clDriveLoadNodeList& nodes = clDriveLoadNodeList::getInstance();
    m_drive_node_list = &nodes;
    nodes.setupRaceMode(hstage_id, hmode, hplay_member);

    // Fails only for a null path; a script that does not run still counts as read, with an empty
    // order.
    if (!nut_loadNextPlaneOrder_(l_stage_drive_next_plane_order_nut[hstage_id])) return;
    m_nut_car_config.m_pass_ptn_car_list.assign(CAR_SLOTS, 0);
    // Routes past slot 23 are dropped; slots the caller leaves out keep route 0.
    for (size_t i = 0; i < hslot_routes.size() && i < CAR_SLOTS; ++i) {
        m_nut_car_config.m_pass_ptn_car_list[i] = hslot_routes[i];
    }
    m_load_nut = true;
    if (load_(clDriveLoadNodeList::l_stage_drive_file_name[hstage_id])) {
        m_load = m_initialized = true;
    }
}

clDrive::~clDrive() { m_initialized = false; }

bool clDrive::nut_loadNextPlaneOrder_(const char* hfile)
{
    if (hfile == nullptr) return false;
    m_nut_plane_name_list.clear();
    clSQObject nut(hfile, 1024);
    if (nut.isError()) std::fprintf(stderr, "%s: the next-plane order does not run; no plane has followers\n", hfile);
    nut.addOpen(l_stage_drive_next_plane_order_function_nut);
    if (nut.isError()) {
        std::fprintf(stderr, "%s: the next-plane functions do not run; no plane has followers\n",
                     l_stage_drive_next_plane_order_function_nut);
    }
    // The script hands each answer back through a named global, so every call is finished before
    // its value is read.
    nut.call(0, "s", "getPlaneListSize"); nut.finish();
    int n = nut.get<int>("PLANE_LIST_SIZE");
    if (n < 0 || n > MAX_SCRIPT_LIST) {
        std::fprintf(stderr, "%s: %d planes with followers; the order is not read\n", hfile, n);
        n = 0;
    }
    for (int i = 0; i < n; ++i) {
        nut.call(0, "sd", "getPlaneName", i); nut.finish();
        std::string name = nut.get<const char*>("PLANE_NAME");
        nut.call(0, "ss", "getNextPlaneListSize", name.c_str()); nut.finish();
        int m = nut.get<int>("NEXT_PLANE_LIST_SIZE");
        if (m < 0 || m > MAX_SCRIPT_LIST) {
            std::fprintf(stderr, "%s: plane %s has %d followers; it gets none\n", hfile, LogText(name).c_str(), m);
            m = 0;
        }
        // operator[] makes the entry even when m is 0; a plane name that the script gives twice
        // keeps only the followers read last.
        std::vector<std::string>& next = m_nut_plane_name_list[name];
        next.resize(static_cast<size_t>(m));
        for (int j = 0; j < m; ++j) {
            nut.call(0, "ssd", "getNextPlaneName", name.c_str(), j); nut.finish();
            next[static_cast<size_t>(j)] = nut.get<const char*>("NEXT_PLANE_NAME");
        }
    }
    return true;
}

bool clDrive::load_(const char* hfile)
{
    // Refused off the main thread while the app system runs, and refused a second time once
    // loaded.
    if (clAppSystem::isLive() && !clAppSystem::getInstance().isMainThread()) return false;
    if (m_load || hfile == nullptr || !m_load_nut || m_drive_node_list == nullptr) return false;
    std::string name = hfile;
    if (name.compare(0, 3, "//:") == 0) name.erase(0, 3);

    m_mesh.reset(new clDriveMesh(name.c_str()));
    if (!m_mesh->isInitialized()) return false;  // the reader has said why
    m_mesh_num = m_mesh->getMeshListSize();

    const clDriveLoadNodeList& nodes = *m_drive_node_list;
    // Mesh i must be route plane i, because names and numbers are taken from the node list by the
    // same index.
    if (nodes.getPlaneNum() != m_mesh_num) {
        std::fprintf(stderr, "%s: %d meshes for %d route planes; the stage has no route\n", name.c_str(), m_mesh_num,
                     nodes.getPlaneNum());
        return false;
    }
    for (int i = 0; i < m_mesh_num; ++i) {
        // buildPlane_ reads the first four vertex positions of each mesh.
        if (m_mesh->getMesh(i).m_num_vertex < 4) {
            std::fprintf(stderr, "%s: route plane %s has under four corners; the stage has no route\n", name.c_str(),
                         LogText(nodes.getPlaneName(i)).c_str());
            return false;
        }
    }
    // Planes are built into a local list and moved in only when every one succeeds, so a failure
    // leaves m_plane_list as it was.
    std::vector<clPlane> planes(static_cast<size_t>(m_mesh_num));
    for (int i = 0; i < m_mesh_num; ++i) {
        clPlane& p = planes[static_cast<size_t>(i)];
        if (!buildPlane_(m_mesh->getMesh(i), &p)) {
            std::fprintf(stderr, "%s: route plane %s holds a value that is not a finite number; the stage has no route\n",
                         name.c_str(), nodes.getPlaneName(i).c_str());
            return false;
        }
        p.m_idx = i;
        p.m_name = nodes.getPlaneName(i);
        p.m_plane_no = nodes.getPlaneNo(i);
    }
    for (clPlane& p : planes) {
        auto it = m_nut_plane_name_list.find(p.m_name);
        if (it == m_nut_plane_name_list.end()) continue;
        // An index here that lies outside the plane list is skipped later by getPlane in
        // searchTarget.
        for (const std::string& next : it->second) p.m_next_plane_idx_list.push_back(nodes.getPlaneIndex(next));
    }
    m_plane_list = std::move(planes);

    // Only the main line takes part in the searches: numbers ending in 0 or
    // 1 (a negative one too), below 9000.
    m_search_list.clear();
    for (const clPlane& p : m_plane_list) {
        // E.g. 120 and 121 pass, 125 and 9000 do not; -5 % 10 is -5, so -5 passes.
        if (p.m_plane_no > 8999 || p.m_plane_no % 10 > 1) continue;
        stSearchPlane sp;
        sp.lx = p.m_seg_left.m_x, sp.lz = p.m_seg_left.m_z;
        sp.rx = p.m_seg_right.m_x, sp.rz = p.m_seg_right.m_z;
        float dx = sp.rx - sp.lx, dz = sp.rz - sp.lz;
        float sq = dx * dx + dz * dz;
        // A segment of zero length keeps a zero direction, so nearestPlane_ measures to its left
        // end as to a point.
        sp.len = sq > 0.0f ? std::sqrt(sq) : 0.0f;
        sp.dx = sp.len > 0.0f ? dx / sp.len : dx;
        sp.dz = sp.len > 0.0f ? dz / sp.len : dz;
        sp.nx = p.normal3d.m_x, sp.nz = p.normal3d.m_z;
        sp.idx = p.m_idx;
        m_search_list.push_back(sp);
    }
    return true;
}

bool clDrive::buildPlane_(const clMesh& hmesh, clPlane* hplane) const
{
    clPlane& pl = *hplane;
    for (int k = 0; k < 4; ++k) {
        const float* v = hmesh.position(k);
        pl.m_pos[k] = clVector3f(v[0], v[1], v[2]);
    }
    // stDrivePlaneShape works from the four corners and copies its results into the plane before
    // normal3d is read below.
    const stDrivePlaneShape shape(pl.m_pos);
    shape.copyTo(&pl);
    // The centre is the mesh's vertex average, not the mean of these four corners.
    pl.m_center = clVector3f(hmesh.m_center[0], hmesh.m_center[1], hmesh.m_center[2]);

    // Half the horizontal distance between the two highest corners.
    const clVector3f* q[4] = {&pl.m_pos[0], &pl.m_pos[1], &pl.m_pos[2], &pl.m_pos[3]};
    // stable_sort keeps corners of equal height in order. If the two highest share x and z, the
    // third is used: e.g. highest corners (0,10,0) and (8,10,6) give dx 8, dz 6, length 10, half
    // width 5.
    std::stable_sort(q, q + 4, clCompareFunc());
    float dx = q[1]->m_x - q[0]->m_x, dz = q[1]->m_z - q[0]->m_z;
    if (dx == 0.0f && dz == 0.0f) {
        dx = q[2]->m_x - q[0]->m_x;
        dz = q[2]->m_z - q[0]->m_z;
    }
    float sq = dx * dx + dz * dz;
    pl.m_half_width = sq > 0.0f ? std::sqrt(sq) * 0.5f : 0.0f;
    const clVector3f* c = pl.m_pos;
    // When corners 0 and 1 are level, the height is read against corner 2; e.g. y values 10, 10, 0
    // give a half height of 5.
    pl.m_half_height = (c[0].m_y == c[1].m_y ? std::fabs(c[0].m_y - c[2].m_y) : std::fabs(c[0].m_y - c[1].m_y)) * 0.5f;

    const clVector3f& n = pl.normal3d;
    pl.m_up = clVector3f(0.0f, 1.0f, 0.0f);
    // The normal is turned a quarter in the ground plane, e.g. normal (0,0,1) gives left (1,0,0);
    // the crossing segment then runs w either side of the centre at height 0.
    pl.m_left = unit(clVector3f(n.m_z, 0.0f, -n.m_x));
    const float w = pl.m_half_width;
    pl.m_seg_left = clVector3f(pl.m_center.m_x + w * pl.m_left.m_x, 0.0f, pl.m_center.m_z + w * pl.m_left.m_z);
    pl.m_seg_right = clVector3f(pl.m_center.m_x - w * pl.m_left.m_x, 0.0f, pl.m_center.m_z - w * pl.m_left.m_z);
    return shape.isFinite() && std::isfinite(pl.m_center.m_x) && std::isfinite(pl.m_center.m_y) &&
           std::isfinite(pl.m_center.m_z) && std::isfinite(pl.m_half_width) && std::isfinite(pl.m_half_height);
}

bool clDrive::checkPassPlane_(int hplane_idx, const clVector3f& hprev, const clVector3f& hnow, clVector3f*) const
{
    const clPlane* pl = getPlane(hplane_idx);
    if (pl == nullptr) return false;
    const clVector3f& L = pl->m_seg_left;
    const clVector3f& R = pl->m_seg_right;
    const clVector3f& N = pl->normal3d;
    // s is the signed distance from the plane along its normal in x and z. The move must change
    // its sign in either direction, with 0 counted as the non-negative side.
    auto s = [&](const clVector3f& p) { return (p.m_x - L.m_x) * N.m_x + (p.m_z - L.m_z) * N.m_z; };
    float sp = s(hprev), sn = s(hnow);
    if (!((sp < 0.0f && sn >= 0.0f) || (sn < 0.0f && sp >= 0.0f))) return false;
    float dx = hnow.m_x - hprev.m_x, dz = hnow.m_z - hprev.m_z;
    // t tells which side of the line of motion a point lies on; L and R must fall on opposite
    // sides, so passing beside the segment does not count. E.g. L (-5,0), R (5,0), N (0,1), moving
    // (0,-1) to (0,1): s goes -1 to 1, t(L) is 10, t(R) is -10.
    auto t = [&](const clVector3f& q) { return (q.m_z - hprev.m_z) * dx - (q.m_x - hprev.m_x) * dz; };
    float tl = t(L), tr = t(R);
    return (tl < 0.0f && tr >= 0.0f) || (tr < 0.0f && tl >= 0.0f);
}

int clDrive::nearestPlane_(const clVector3f& hpos, bool hrear) const
{
    int result = -1;
    float best = 1.0e12f;
    const float px = hpos.m_x, pz = hpos.m_z;
    for (const stSearchPlane& sp : m_search_list) {
        // a is the distance along the segment from its left end; outside [0, len] the nearer end
        // is used.
        float a = sp.dx * (px - sp.lx) + sp.dz * (pz - sp.lz);
        float ux, uz;
        if (a < 0.0f) {
            ux = px - sp.lx, uz = pz - sp.lz;
        } else if (a > sp.len) {
            ux = px - sp.rx, uz = pz - sp.rz;
        } else {
            ux = px - (sp.lx + a * sp.dx), uz = pz - (sp.lz + a * sp.dz);
        }
        float d = ux * ux + uz * uz;
        // Forward takes segments whose normal points away from the place (side < 0), rear those it
        // points toward; a place exactly on a segment counts for neither. E.g. segment
        // (-5,0)-(5,0), normal (0,1), place (2,-3): a 7, nearest (2,0), d 9, side -3.
        float side = ux * sp.nx + uz * sp.nz;
        // Strict < keeps the first of equally near segments.
        if (d < best && (hrear ? side > 0.0f : side < 0.0f)) {
            result = sp.idx;
            best = d;
        }
    }
    // Nothing qualifies: plane 1, as the cars have always been told, when
    // there is one.
    if (result < 0) result = getPlaneNum() > 1 ? 1 : -1;
    return result;
}

int clDrive::getForwardPlaneIndex_(const clVector3f& hpos) const { return nearestPlane_(hpos, false); }

int clDrive::getRearPlaneIndex_(const clVector3f& hpos) const { return nearestPlane_(hpos, true); }

bool clDrive::searchTarget(int hplane_idx, int hroute, bool hskip_side, clVector3f* htarget,
                           stPassPointStatus* hstatus) const
{
    const clPlane* plane = getPlane(hplane_idx);
    if (plane == nullptr || m_drive_node_list == nullptr) return false;
    const clDriveLoadNodeList& nodes = *m_drive_node_list;
    // A follower with a pass point returns at once. Otherwise the loop goes on, so when none has
    // one, the target holds the last centre written.
    for (int j : plane->m_next_plane_idx_list) {
        const clPlane* next = getPlane(j);
        if (next == nullptr) continue;
        int k = nodes.getPassPointIndex(hroute, j);
        if (k >= 0) {
            *htarget = nodes.getPassPointPos(hroute, k);
            if (hstatus != nullptr) nodes.getPointStatus(hroute, k, hstatus);
            return true;
        }
        if (hstatus != nullptr) *hstatus = clPassPoint::defaultStatus();
        if (!hskip_side || !nodes.isSidePlane(j)) *htarget = clVector3f(next->m_center.m_x, 0.0f, next->m_center.m_z);
    }
    return false;
}

int clDrive::getPassPatternIndex(emPlayerId hplayer, bool hown) const
{
    const std::vector<int>& list = m_nut_car_config.m_pass_ptn_car_list;
    // Shorter only when the constructor stopped before filling the slots.
    if (list.size() < CAR_SLOTS) return 0;
    // Players 0 to 3 not asked for as their own car share slot 23: e.g. player 2 with hown false
    // reads slot 23, player 5 reads slot 5, and ids past 23 fall back to 23.
    int slot = (hplayer > 3 || hown) ? static_cast<int>(hplayer) : CAR_SLOTS - 1;
    if (slot < 0 || slot >= CAR_SLOTS) slot = CAR_SLOTS - 1;
    return list[static_cast<size_t>(slot)];
}
