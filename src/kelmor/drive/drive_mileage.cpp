/*
 * Turns a stage's mileage model into a closed ring of gate planes and measures how far a car has
 * come along it. build_ loads the model through clDriveMesh, picks the gate nodes, orders them by
 * name, derives each gate's geometry with stDrivePlaneShape and chains the gate centres into
 * running distances. The object is marked initialised only when every one of those steps passes.
 * Queries then find the car's forward gate by nearest centre in x-z, optionally limited to the
 * stretch around last frame's gate, and interpolate between that gate and the one before it.
 * chkStartPlaneCross_ tests moves across plane 0 for lap counting.
 */
#include "kelmor/drive/drive_mileage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/log_text.h"
#include "kelmor/drive/drive_plane_shape.h"
#include "nn/nnnode.h"

using namespace nsKelmorGameDef;

// Indexed by stage id; the range check in the stage constructor keeps every lookup inside this
// table.
const char* const clDriveMileage::l_stage_drive_mileage_file_name[STAGE_ID_TERMINAL] = {
    "data-kelmor/drive/stage_1/maileage_grd_Mileage_plane.lno",
    "data-kelmor/drive/stage_2/Scene_jun_mileage_plane_080419.lno",
    "data-kelmor/drive/stage_3/scenes_maileage_ice_ice_mileage_plane.lno",
    "data-kelmor/drive/stage_4/mileage_factory_fac_mileage_plane.lno",
};

namespace {

typedef nsSystem::nsMath::clVector3f clVector3f;

// Square root of a squared length; zero, negative or NaN input gives 0, so a degenerate link adds
// no length.
float lengthOr0(float hsq) { return hsq > 0.0f ? std::sqrt(hsq) : 0.0f; }

// Normalised when the length is usable, unchanged otherwise.
clVector3f normalised(const clVector3f& v)
{
    float sq = v.m_x * v.m_x + v.m_y * v.m_y + v.m_z * v.m_z;
    float len = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    // Written as a negated test so that a NaN length, like a zero one, returns v as it was.
    if (!(len > 0.0f)) return v;
    return clVector3f(v.m_x / len, v.m_y / len, v.m_z / len);
}

// Where the line through P along d meets the gate line through S along V.
void meet(float px, float pz, float dx, float dz, const clVector3f& s, const clVector3f& v, float* hx, float* hz)
{
    // det is zero when d and V are parallel; there is then no single meeting point, and the origin
    // is written.
    float det = v.m_z * dx - dz * v.m_x;
    if (det == 0.0f) {
        *hx = 0.0f;
        *hz = 0.0f;
        return;
    }
    // c and h are each line's constant in cross-product form (points Q with Qz*dx - Qx*dz equal to
    // c, and likewise h for the gate), and Cramer's rule solves the pair.
    float c = pz * dx - px * dz;
    float h = s.m_z * v.m_x - s.m_x * v.m_z;
    *hx = (v.m_x * c - h * dx) / det;
    *hz = (v.m_z * c - h * dz) / det;
}

}  // namespace

clDriveMileage::clDriveMileage(emStageId hstage_id) : m_stage_id(hstage_id)
{
    // An id outside the table leaves the object uninitialised with no mesh, so every query gives
    // its not-initialised answer.
    if (hstage_id < 0 || hstage_id >= STAGE_ID_TERMINAL) {
        std::fprintf(stderr, "mileage: no model for stage %d\n", static_cast<int>(hstage_id));
        return;
    }
    build_(l_stage_drive_mileage_file_name[hstage_id]);
}

clDriveMileage::clDriveMileage(emStageId hstage_id, const char* hmodel_file) : m_stage_id(hstage_id)
{
    // No range check here: the file name is used as given and hstage_id is only stored.
    build_(hmodel_file);
}

clDriveMileage::~clDriveMileage() = default;

void clDriveMileage::build_(const char* hmodel_file)
{
    // The mesh stays owned by this object even when a later check fails; each failure returns
    // before m_initialized is set, so a partly built ring is never used.
    m_mesh.reset(new clDriveMesh(hmodel_file));
    if (!m_mesh->isInitialized()) return;
    const NNS_NODENAMELIST* names = m_mesh->getNodeNameList();
    int n = m_mesh->getMeshListSize();

    // Gate names to the running count of gate nodes: the k-th gate node owns mesh k.
    std::map<std::string, int> gates;
    int count = 0;
    // A node counts as a gate when its name holds "mileage" and not "plane". Node order decides
    // which mesh a gate owns; name order, through the map, decides course order.
    for (int i = 0; i < names->nNode; ++i) {
        const char* name = nnGetNodeName(names, i);
        if (name == nullptr || std::strstr(name, "plane") != nullptr || std::strstr(name, "mileage") == nullptr) {
            continue;
        }
        // A repeated name would give two nodes one course position, so the build stops.
        if (!gates.emplace(name, count).second) {
            std::fprintf(stderr, "%s: two gates named %s\n", hmodel_file, LogText(name).c_str());
            return;
        }
        ++count;
    }
    // Every gate must own exactly one mesh, and the ring needs at least two gates so each has a
    // distinct next one.
    if (count != n || count < 2) {
        std::fprintf(stderr, "%s: %d gates for %d meshes (at least two, one mesh each)\n", hmodel_file, count, n);
        return;
    }
    std::vector<stPlane> planes(static_cast<size_t>(n));
    size_t i = 0;
    // std::map iterates in ascending name order, so the smallest name becomes planes[0], the start
    // plane. For nodes met as x_mileage_02 then x_mileage_01, mesh 1 fills planes[0] and mesh 0
    // fills planes[1].
    for (const auto& g : gates) {
        const clDriveMesh::clMesh& mesh = m_mesh->getMesh(g.second);
        // buildPlane_ reads corners 0 to 3, so a gate needs at least four vertices, and only
        // strips are accepted.
        if (mesh.m_triangle_type != NNE_PRIM_TRIANGLE_STRIP || mesh.m_num_vertex < 4) {
            std::fprintf(stderr, "%s: gate %s is not a strip of four vertices\n", hmodel_file, LogText(g.first).c_str());
            return;
        }
        if (!buildPlane_(mesh, &planes[i++])) {
            std::fprintf(stderr, "%s: gate %s holds a value that is not a finite number\n", hmodel_file,
                         LogText(g.first).c_str());
            return;
        }
    }

    // Each plane's std_mileage is the centre-to-centre distance from plane 0 up to it, and the
    // last plane links back to plane 0, so total is the ring's full length. Example: centres
    // (0,0), (3,0) and (3,4) in x-z give links 3, 4 and 5, std_mileage 0, 3 and 7, and a stage
    // mileage of 12.
    float total = 0.0f;
    for (size_t k = 0; k < planes.size(); ++k) {
        stPlane& p = planes[k];
        const stPlane& next = planes[(k + 1) % planes.size()];
        p.std_mileage = total;
        clVector3f d(next.center2d.m_x - p.center2d.m_x, next.center2d.m_y - p.center2d.m_y,
                     next.center2d.m_z - p.center2d.m_z);
        p.between_centers_length = lengthOr0(d.m_x * d.m_x + d.m_y * d.m_y + d.m_z * d.m_z);
        p.between_centers_vector = normalised(d);
        total += p.between_centers_length;
    }
    // Finite corners can still lie so far apart that a length overflows.
    if (!std::isfinite(total)) {
        std::fprintf(stderr, "%s: the gates' lengths add up to no finite number\n", hmodel_file);
        return;
    }
    // Members are assigned only after every check has passed.
    m_stage_mileage = total;
    m_plane_list = std::move(planes);
    m_initialized = true;
}

bool clDriveMileage::buildPlane_(const clDriveMesh::clMesh& hmesh, stPlane* hplane)
{
    // The strip's first four vertices are taken as the corners A to D.
    clVector3f p[4];
    for (int k = 0; k < 4; ++k) {
        const float* v = hmesh.position(k);
        p[k] = clVector3f(v[0], v[1], v[2]);
    }
    stDrivePlaneShape shape(p);
    shape.copyTo(hplane);
    // The plane is filled even when this returns false; the caller then abandons the whole build.
    return shape.isFinite();
}

// The plane whose centre lies nearest in x-z among hcount planes from hfrom
// on (wrapping), if any lies nearer than the square root of *hbest.
int clDriveMileage::nearestPlane_(const clVector3f& hpos, int hfrom, int hcount, float* hbest) const
{
    const int n = static_cast<int>(m_plane_list.size());
    int cand = -1;
    for (int i = 0; i < hcount; ++i) {
        // The double modulo also wraps negative starts: with n = 10, hfrom = -3 visits planes 7,
        // 8, 9, 0 and on.
        const int k = ((hfrom + i) % n + n) % n;
        const clVector3f& c = m_plane_list[static_cast<size_t>(k)].center2d;
        float dx = c.m_x - hpos.m_x, dz = c.m_z - hpos.m_z;
        float d = dx * dx + 0.0f * 0.0f + dz * dz;
        // *hbest is both threshold and result: it ends holding the best squared distance, ties
        // keep the earlier plane, and -1 is returned when nothing beats the incoming value.
        if (d < *hbest) {
            *hbest = d;
            cand = k;
        }
    }
    return cand;
}

int clDriveMileage::getForwardPlaneIndex_(const clVector3f& car_position) const
{
    if (!m_initialized) return -1;
    const int n = static_cast<int>(m_plane_list.size());
    // A bound on the squared x-z distance, about 2828 units; a car farther than that from every
    // centre gets -1 from nearestPlane_, which std::max turns into plane 0.
    float best = 8000000.0f;
    return forwardOf_(std::max(0, nearestPlane_(car_position, 0, n, &best)), car_position);
}

int clDriveMileage::forwardOf_(int hcand, const clVector3f& car_position) const
{
    const stPlane& p = m_plane_list[static_cast<size_t>(hcand)];
    float px = car_position.m_x, pz = car_position.m_z;
    // The offset from car to gate centre, projected on the gate's x-z normal. Positive means the
    // centre still lies ahead along the normal, so this gate is forward; zero or negative means
    // the car is at or past it, and the next gate in the ring is forward.
    float ahead = (p.center2d.m_x - px) * p.normal2d.m_x + 0.0f * p.normal2d.m_y + (p.center2d.m_z - pz) * p.normal2d.m_z;
    if (ahead > 0.0f) return hcand;
    return (hcand + 1) % static_cast<int>(m_plane_list.size());
}

int clDriveMileage::getForwardPlaneIndexFrom(int hprev_forward, const clVector3f& car_position) const
{
    // The whole-ring answer comes first; it is both the usual result and every fallback. An
    // uninitialised object gives -1 here, which is returned unchanged.
    const int whole = getForwardPlaneIndex_(car_position);
    const int n = static_cast<int>(m_plane_list.size());
    if (whole < 0 || hprev_forward < 0 || hprev_forward >= n) return whole;
    // Distance around the ring: with n = 20, plane 1 against a previous plane 19 is 18 apart one
    // way and 2 the other, so gap is 2.
    int gap = std::abs(whole - hprev_forward);
    gap = std::min(gap, n - gap);
    // A car passes at most a gate or two between frames.
    if (gap <= 2) return whole;
    // The window runs from three planes before the previous forward plane to three after it, seven
    // in all, or all n when the ring is smaller; with hprev_forward 5 that is planes 2 to 8.
    const int reach = 3;
    float best = 8000000.0f;
    const int cand = nearestPlane_(car_position, hprev_forward - reach, std::min(n, 2 * reach + 1), &best);
    if (cand < 0) return whole;
    // A car put down away from its own road (farther from the nearest gate
    // of its last stretch than a gate is wide) takes the whole course's answer.
    const float width = m_plane_list[static_cast<size_t>(cand)].segment2d_length;
    // Both sides are squared: the car's distance to the candidate centre against that gate's base
    // length.
    if (best > width * width) return whole;
    return forwardOf_(cand, car_position);
}

float clDriveMileage::calcMileage_(int lap_count, const clVector3f& car_position) const
{
    return mileageAt_(lap_count, getForwardPlaneIndex_(car_position), car_position);
}

float clDriveMileage::calcMileageFrom(int lap_count, const clVector3f& car_position, int* hforward) const
{
    // When uninitialised, *hforward is left as it was; hforward must point at a valid int.
    if (!m_initialized) return 0.0f;
    *hforward = getForwardPlaneIndexFrom(*hforward, car_position);
    return mileageAt_(lap_count, *hforward, car_position);
}

float clDriveMileage::mileageAt_(int lap_count, int k, const clVector3f& car_position) const
{
    int n = static_cast<int>(m_plane_list.size());
    // j is the gate behind the car, k - 1 around the ring (plane n - 1 when k is 0); mileage is
    // measured from gate j toward gate k.
    int j = (k + n - 1) % n;
    const stPlane& pj = m_plane_list[static_cast<size_t>(j)];
    const stPlane& pk = m_plane_list[static_cast<size_t>(k)];
    float px = car_position.m_x, pz = car_position.m_z;
    float dx = pj.between_centers_vector.m_x, dz = pj.between_centers_vector.m_z;
    float ax, az, bx, bz;
    // A line through the car parallel to gate j's centre-to-centre direction meets both gates'
    // base lines: a on gate j, b on gate k.
    meet(px, pz, dx, dz, pj.segment2d.start, pj.segment2d_vector, &ax, &az);
    meet(px, pz, dx, dz, pk.segment2d.start, pk.segment2d_vector, &bx, &bz);
    float gsq = (bx - ax) * (bx - ax) + (bz - az) * (bz - az);
    // A zero or NaN squared gap gives 1, so the division below never divides by zero.
    float gap = gsq > 0.0f ? std::sqrt(gsq) : 1.0f;
    if (gap == 0.0f) gap = 1.0f;
    float dsq = (ax - px) * (ax - px) + (az - pz) * (az - pz);
    float dist = dsq > 0.0f ? std::sqrt(dsq) : 0.0f;
    // The car's share of the way from gate j to gate k along that line, dist / gap, is scaled onto
    // the centre-to-centre length and added to gate j's running mileage plus whole laps. Example:
    // between_centers_length 10, gap 8 and dist 2 add 2.5. dist carries no sign.
    return (static_cast<float>(lap_count) * m_stage_mileage + pj.std_mileage) + (pj.between_centers_length / gap) * dist;
}

int clDriveMileage::chkStartPlaneCross_(const clVector3f& car_position_prev, const clVector3f& car_position_now,
                                        clVector3f* cross_point, float* hdelta) const
{
    const clVector3f& prev = car_position_prev;
    const clVector3f& now = car_position_now;
    // Moves shorter than 0.001 in both x and z report no crossing, which also keeps the move
    // direction below from being zero.
    if (std::fabs(prev.m_x - now.m_x) <= 0.001f && std::fabs(prev.m_z - now.m_z) <= 0.001f) return 0;
    const stPlane& p0 = m_plane_list[0];
    const clVector3f& s = p0.segment2d.start;
    const clVector3f& e = p0.segment2d.end;
    const clVector3f& v = p0.segment2d_vector;
    const clVector3f& nrm = p0.normal2d;
    float dx = now.m_x - prev.m_x, dz = now.m_z - prev.m_z;
    // The sign of this cross product tells on which side of the line through prev along the move q
    // lies.
    auto side = [&](const clVector3f& q) { return (q.m_x - prev.m_x) * -dz + (q.m_z - prev.m_z) * dx; };
    float ts = side(s), te = side(e);
    // Both base-line ends on one side means the move's line misses the gate's span, so there is no
    // crossing.
    if ((ts > 0.0f && te > 0.0f) || (ts <= 0.0f && te <= 0.0f)) return 0;
    // a and b are prev's and now's signed distances from the gate line along normal2d; a crossing
    // needs them on opposite sides.
    float a = (prev.m_x - s.m_x) * nrm.m_x + (prev.m_z - s.m_z) * nrm.m_z;
    float b = (now.m_x - s.m_x) * nrm.m_x + (now.m_z - s.m_z) * nrm.m_z;
    if ((a > 0.0f && b > 0.0f) || (a <= 0.0f && b <= 0.0f)) return 0;
    int result;
    float fraction;
    // 2 for a move from the normal's side to the other side, 1 for the opposite direction.
    if (a > 0.0f) {
        result = 2;
        // fraction is how far along prev to now the gate line is met: a = 1 and b = -3 give 0.25.
        fraction = a / (a - b != 0.0f ? a - b : 1.0f);
    } else {
        // a <= 0 < b; a start exactly on the plane counts as behind it.
        result = 1;
        fraction = -a / (b - a != 0.0f ? b - a : 1.0f);
    }
    if (hdelta != nullptr) *hdelta = fraction;
    if (cross_point != nullptr) {
        // The meeting point of the move's line with the gate's base line, solved in the same way
        // as meet; parallel lines give the origin.
        float g = dx * v.m_z - dz * v.m_x;
        if (g != 0.0f) {
            float jj = dx * prev.m_z - dz * prev.m_x;
            float kk = v.m_x * s.m_z - s.m_x * v.m_z;
            *cross_point = clVector3f((v.m_x * jj - dx * kk) / g, 0.0f, (jj * v.m_z - kk * dz) / g);
        } else {
            *cross_point = clVector3f(0.0f, 0.0f, 0.0f);
        }
    }
    return result;
}
