#pragma once

#include "sprite/sprite_types.h"

// One sprite to enter into a batcher: image file, corners, texture
// coordinates, colours and blend mode. Each class turns its own placement
// fields into the four corners in applyUser, which the batcher calls when
// m_apply is false; setters that move the sprite clear m_apply.
class clSpriteRootEntry {
public:
    // hconvert: hfile_id is a global image id, turned into the region id of
    // the language in force; otherwise it is a region id already.
    clSpriteRootEntry(int hfile_id, bool hconvert);
    virtual ~clSpriteRootEntry() {}

    virtual void applyUser() {}

    void setUV(const clRect2f& huv);
    void setUV(const clPoint2f* uv);
    void setRotateUV(float r);
    void setOffsetVertex(const clPoint2f* vtx);
    void setBlendMode(nsSprite::emBlendMode mode) { m_blend_mode = mode; }
    void setModulateColor(float r, float g, float b, float a) { m_modulate_color = {r, g, b, a}; }
    void setOffsetColor(float r, float g, float b, float a) { m_offset_color = {r, g, b, a}; }
    // Factors and offsets in 1/256 (256 is full scale).
    void setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha, int offsetRed,
                           int offsetGreen, int offsetBlue, int offsetAlpha);
    void requestApply() { m_apply = false; }
    void apply();

    int m_file_id;
    clPolygon3f m_vertex;
    clPoint2f m_uv[4];
    clColor4f m_modulate_color;
    clColor4f m_offset_color;
    nsSprite::emBlendMode m_blend_mode;
    bool m_apply;
    bool _bAddVtx;
    clPoint2f _vAddVtx[4];

protected:
    // The file's quad size in screen pixels.
    void fileSize_(float* w, float* h) const;
};

// Placed by position, scale, pivot and rotation.
class clSpriteEntry : public clSpriteRootEntry {
public:
    clSpriteEntry(int hfile_id, bool hconvert);
    void applyUser() override;

    void setPosition(float hx, float hy, float hz);
    void setScale(float hx, float hy);
    void setCenter(float hx, float hy);

    clPoint3f m_position;
    clPoint2f m_scale;
    clPoint2f m_center;  // pivot as a fraction of the image size
    float m_rot;         // radians
};

// One cell of an image divided into a grid (bitmap-font text).
class clSpriteRectIndexEntry : public clSpriteEntry {
public:
    clSpriteRectIndexEntry(int hfile_id, int hx_member, int hy_member, float hleft, float htop, float hx_size,
                           float hy_size, bool hconvert);

    // Scale 1 draws one cell at its pixel size.
    void setScale(float x, float y);
    // False, keeping the cell shown, for a cell beyond the grid.
    bool setIndex(unsigned int hindex);

    const int m_x_member;
    const int m_y_member;
    const float m_left;
    const float m_top;
    const float m_x_size;
    const float m_y_size;
    const float m_normalize_x_size;
    const float m_normalize_y_size;
};

// Placed by a 2 x 3 matrix: (x, y) -> (x·ax.x + y·ax.y + t.x, x·ay.x + y·ay.y + t.y).
class clSpriteMatrixEntry : public clSpriteRootEntry {
public:
    clSpriteMatrixEntry(int hfile_id, bool hconvert);
    void applyUser() override;
    // m_ax.x, m_ax.y, m_ay.x, m_ay.y, m_t.x, m_t.y
    void setMatrix(const float* m);

    clPoint2f m_ax;
    clPoint2f m_ay;
    clPoint2f m_t;
};

// A UV record of the catalogue placed by a matrix.
class clSpriteMatrixEntryUV : public clSpriteMatrixEntry {
public:
    clSpriteMatrixEntryUV(int huv_id, bool hconvert);
    void applyUser() override;
    void setCenter(float hx, float hy);

    float m_sx;
    float m_sy;
    clPoint2f m_center;
};
