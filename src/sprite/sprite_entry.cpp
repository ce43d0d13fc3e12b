/*
 * Turns sprite entries into four corners and texture coordinates for a batcher. The root entry
 * holds image id, UVs, colours and optional corner offsets. Each subclass builds corners in
 * applyUser from the image's size, and apply() runs applyUser once until a placement setter clears
 * m_apply. clSpriteEntry places by pivot, scale and rotation, and clSpriteRectIndexEntry narrows
 * it to one grid cell. The matrix entries map corners through a 2 x 3 matrix, and the UV variant
 * takes its image, UVs, scale and pivot from a catalogue UV record.
 */
#include "sprite/sprite_entry.h"

#include <cmath>

#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"

namespace {

// Zero when the image resource manager is not live, which collapses quads to a point and makes the
// normalized cell sizes zero.
float sizeOf(int file_id, bool x)
{
    if (!clImageResourceManager::isLive()) {
        return 0.0f;
    }
    const clImageResourceManager& m = clImageResourceManager::getInstance();
    return x ? m.getSizeX(file_id) : m.getSizeY(file_id);
}

}  // namespace

// The global id is converted once, by whichever language the catalogue answers at construction.
// Default UVs cover the whole image in the order left-top, right-top, right-bottom, left-bottom.
clSpriteRootEntry::clSpriteRootEntry(int hfile_id, bool hconvert)
    : m_file_id(hconvert ? GlobalImageIdToRegionImageId(hfile_id) : hfile_id),
      m_vertex{},
      m_uv{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
      m_modulate_color{1.0f, 1.0f, 1.0f, 1.0f},
      m_offset_color{0.0f, 0.0f, 0.0f, 0.0f},
      m_blend_mode(nsSprite::BLEND_MODE_NONE),
      m_apply(false),
      _bAddVtx(false),
      _vAddVtx{}
{
}

void clSpriteRootEntry::fileSize_(float* w, float* h) const
{
    *w = sizeOf(m_file_id, true);
    *h = sizeOf(m_file_id, false);
}

void clSpriteRootEntry::setUV(const clRect2f& huv)
{
    m_uv[0] = {huv.m_lt.x, huv.m_lt.y};
    m_uv[1] = {huv.m_rb.x, huv.m_lt.y};
    m_uv[2] = {huv.m_rb.x, huv.m_rb.y};
    m_uv[3] = {huv.m_lt.x, huv.m_rb.y};
}

void clSpriteRootEntry::setUV(const clPoint2f* uv)
{
    for (int k = 0; k < 4; ++k) {
        m_uv[k] = uv[k];
    }
}

void clSpriteRootEntry::setRotateUV(float r)
{
    // Rotates the current UVs about the texture centre, so repeated calls add up; with r = π/2, c
    // ≈ 0 and s ≈ 1, corner (0, 0) gives u = v = -0.5 and becomes (0, 1).
    float c = std::cos(r);
    float s = std::sin(r);
    for (clPoint2f& p : m_uv) {
        float u = p.x - 0.5f;
        float v = p.y - 0.5f;
        p = {0.5f + u * c + v * s, 0.5f - u * s + v * c};
    }
}

void clSpriteRootEntry::setOffsetVertex(const clPoint2f* vtx)
{
    // m_apply is not cleared here, so the offsets reach the corners only at the first apply after
    // a placement setter or requestApply.
    _bAddVtx = true;
    for (int k = 0; k < 4; ++k) {
        _vAddVtx[k] = vtx[k];
    }
}

void clSpriteRootEntry::setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha,
                                          int offsetRed, int offsetGreen, int offsetBlue, int offsetAlpha)
{
    // A factor of 256 gives 1.0, 255 gives about 0.996, and an offset of 128 gives 0.5; colours
    // are not part of applyUser, so m_apply is left as it is.
    const float k = 1.0f / 256.0f;
    m_modulate_color = {factorRed * k, factorGreen * k, factorBlue * k, factorAlpha * k};
    m_offset_color = {offsetRed * k, offsetGreen * k, offsetBlue * k, offsetAlpha * k};
}

void clSpriteRootEntry::apply()
{
    if (!m_apply) {
        applyUser();
        m_apply = true;
    }
}

clSpriteEntry::clSpriteEntry(int hfile_id, bool hconvert)
    : clSpriteRootEntry(hfile_id, hconvert), m_position{0, 0, 0}, m_scale{1, 1}, m_center{0, 0}, m_rot(0.0f)
{
}

void clSpriteEntry::setPosition(float hx, float hy, float hz)
{
    m_position = {hx, hy, hz};
    m_apply = false;
}

void clSpriteEntry::setScale(float hx, float hy)
{
    m_scale = {hx, hy};
    m_apply = false;
}

void clSpriteEntry::setCenter(float hx, float hy)
{
    m_center = {hx, hy};
    m_apply = false;
}

void clSpriteEntry::applyUser()
{
    float w, h;
    fileSize_(&w, &h);
    // With a 64 x 32 image and centre (0.5, 0.5), cx = 32 and cy = 16, giving corners (-32, -16)
    // to (32, 16); offsets are then added in image pixels, before scale and rotation.
    float cx = w * m_center.x;
    float cy = h * m_center.y;
    clPoint2f p[4] = {{-cx, -cy}, {w - cx, -cy}, {w - cx, h - cy}, {-cx, h - cy}};
    float c = std::cos(m_rot);
    float s = std::sin(m_rot);
    for (int k = 0; k < 4; ++k) {
        if (_bAddVtx) {
            p[k].x += _vAddVtx[k].x;
            p[k].y += _vAddVtx[k].y;
        }
        float x = p[k].x * m_scale.x;
        float y = p[k].y * m_scale.y;
        if (m_rot != 0.0f) {
            float rx = x * c - y * s;
            float ry = x * s + y * c;
            x = rx;
            y = ry;
        }
        m_vertex.m_p[k] = {x + m_position.x, y + m_position.y, m_position.z};
    }
}

// Normalized sizes are cell pixels over file pixels: a 16-pixel cell in a 256-pixel file gives
// 0.0625, or 0 when the file size is unknown.
clSpriteRectIndexEntry::clSpriteRectIndexEntry(int hfile_id, int hx_member, int hy_member, float hleft, float htop,
                                               float hx_size, float hy_size, bool hconvert)
    : clSpriteEntry(hfile_id, hconvert),
      m_x_member(hx_member),
      m_y_member(hy_member),
      m_left(hleft),
      m_top(htop),
      m_x_size(hx_size),
      m_y_size(hy_size),
      m_normalize_x_size(sizeOf(m_file_id, true) > 0.0f ? hx_size / sizeOf(m_file_id, true) : 0.0f),
      m_normalize_y_size(sizeOf(m_file_id, false) > 0.0f ? hy_size / sizeOf(m_file_id, false) : 0.0f)
{
    // This class's setScale applies, so the quad is 256 × 0.0625 = 16 pixels wide, one cell.
    setIndex(0);
    setScale(1.0f, 1.0f);
}

void clSpriteRectIndexEntry::setScale(float x, float y)
{
    // clSpriteEntry::setScale is not virtual, so a call through a clSpriteEntry pointer skips this
    // normalization.
    clSpriteEntry::setScale(x * m_normalize_x_size, y * m_normalize_y_size);
}

bool clSpriteRectIndexEntry::setIndex(unsigned int hindex)
{
    if (m_x_member <= 0) {
        return false;
    }
    // Cells run row by row: with 4 columns, index 5 is column 1, row 1. A row at or past
    // m_y_member returns false and keeps the UVs, and when m_y_member is not positive every index
    // does.
    unsigned int column = hindex % unsigned(m_x_member);
    unsigned int row = hindex / unsigned(m_x_member);
    if (row >= unsigned(m_y_member > 0 ? m_y_member : 0)) {
        return false;
    }
    float l = m_left + float(column) * m_normalize_x_size;
    float t = m_top + float(row) * m_normalize_y_size;
    setUV(clRect2f{{l, t}, {l + m_normalize_x_size, t + m_normalize_y_size}});
    return true;
}

clSpriteMatrixEntry::clSpriteMatrixEntry(int hfile_id, bool hconvert)
    : clSpriteRootEntry(hfile_id, hconvert), m_ax{1, 0}, m_ay{0, 1}, m_t{0, 0}
{
}

void clSpriteMatrixEntry::setMatrix(const float* m)
{
    m_ax = {m[0], m[1]};
    m_ay = {m[2], m[3]};
    m_t = {m[4], m[5]};
    m_apply = false;
}

void clSpriteMatrixEntry::applyUser()
{
    float w, h;
    fileSize_(&w, &h);
    // Unlike clSpriteEntry there is no pivot: the image's left-top corner sits at the matrix
    // origin, and z is always 0.
    clPoint2f p[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int k = 0; k < 4; ++k) {
        if (_bAddVtx) {
            p[k].x += _vAddVtx[k].x;
            p[k].y += _vAddVtx[k].y;
        }
        m_vertex.m_p[k] = {p[k].x * m_ax.x + p[k].y * m_ax.y + m_t.x, p[k].x * m_ay.x + p[k].y * m_ay.y + m_t.y, 0.0f};
    }
}

clSpriteMatrixEntryUV::clSpriteMatrixEntryUV(int huv_id, bool hconvert)
    : clSpriteMatrixEntry(0, false), m_sx(1.0f), m_sy(1.0f), m_center{0, 0}
{
    // An out-of-range region id falls back to UV record 0, and the record's image id replaces the
    // 0 given to the base constructor.
    int id = hconvert ? GlobalUVIdToRegionUVId(huv_id) : huv_id;
    if (id < 0 || id >= nsSpriteData::UV_MAX) {
        id = 0;
    }
    const clImageResourceManager::stUVData& r = UVListGet()[id];
    m_file_id = r.m_image_id;
    setUV(r.m_uv);
    m_sx = r.m_scale_x;
    m_sy = r.m_scale_y;
    m_center = {r.m_center_x, r.m_center_y};
}

void clSpriteMatrixEntryUV::setCenter(float hx, float hy)
{
    m_center = {hx, hy};
    m_apply = false;
}

void clSpriteMatrixEntryUV::applyUser()
{
    float w, h;
    fileSize_(&w, &h);
    // The record's scale applies after the pivot and before the matrix; corner offsets from
    // setOffsetVertex are not applied here.
    float cx = w * m_center.x;
    float cy = h * m_center.y;
    clPoint2f p[4] = {{-cx * m_sx, -cy * m_sy},
                      {(w - cx) * m_sx, -cy * m_sy},
                      {(w - cx) * m_sx, (h - cy) * m_sy},
                      {-cx * m_sx, (h - cy) * m_sy}};
    for (int k = 0; k < 4; ++k) {
        m_vertex.m_p[k] = {p[k].x * m_ax.x + p[k].y * m_ax.y + m_t.x, p[k].x * m_ay.x + p[k].y * m_ay.y + m_t.y, 0.0f};
    }
}
