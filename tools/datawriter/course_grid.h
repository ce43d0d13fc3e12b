#pragma once

#include <memory>
#include <string>
#include <vector>

#include "carcore/grdcoll_def.h"

// Ground mesh to collision grid: the tables of the stage collision units,
// built in memory (for the course compiler and for test fixtures) and
// checked against the rules the queries rely on.
namespace coursegrid {

struct Triangle {
    stVector3 v[3];
    tdGroundAttribute attr;
};

// A grid with its own storage; header() points into it.
class GroundGrid {
public:
    GroundGrid() = default;
    // The header and cells point into this object's own vectors.
    GroundGrid(const GroundGrid&) = delete;
    GroundGrid& operator=(const GroundGrid&) = delete;

    const stGroundCollHeader* header() const { return &m_header; }

    stGroundCollHeader m_header{};
    std::vector<stGroundColl> m_cells;               // split_x * split_z + terminating entry
    std::vector<stGroundCollPlane> m_planes;         // every cell's triangles, cell by cell
    std::vector<stGroundCollWallLine> m_lines;       // every cell's wall lines, cell by cell
    stGroundCollPlane m_dummy{};
    stGroundCollWallLine m_wl_dummy{};
};

const float kCellSize = 150.0f;

// The triangle as one entry of a cell: winding turned upward, unit edges,
// normal and plane constant; wall bits are set by buildGroundGrid.
stGroundCollPlane makePlane(const Triangle& t);

// Lists each triangle in every cell its x/z rectangle overlaps, in mesh order;
// edges that no other triangle shares become wall edges and wall lines.
std::unique_ptr<GroundGrid> buildGroundGrid(const std::vector<Triangle>& mesh, float cell = kCellSize);

// Checks a grid (compiled-in or built) against the mesh it came from.
// Returns an empty string when every rule holds, else the first breach.
std::string checkGroundGrid(const stGroundCollHeader& g, const std::vector<Triangle>& mesh);

// The first triangle of the mesh under (x, z), or -1; used by the course
// checks without the game's queries.
int triangleUnder(const std::vector<Triangle>& mesh, float x, float z);

}  // namespace coursegrid
