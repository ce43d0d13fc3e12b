#pragma once

// An object that takes the place of an image inside an animation: the
// animation hands it the placement and colour it computes for that image
// instead of drawing the image.
class clSpriteAnimeReplace {
public:
    virtual ~clSpriteAnimeReplace() {}
    virtual bool isMatrixType() const { return false; }
    virtual void setScale(float x, float y) = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void setZ(float z) = 0;
    virtual void setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha, int offsetRed,
                                   int offsetGreen, int offsetBlue, int offsetAlpha) = 0;
};

// Only records what it is handed, so that its owner can draw text or digits
// at the placeholder.
class clSpriteAnimeDummyBox : public clSpriteAnimeReplace {
public:
    void setScale(float x, float y) override
    {
        scale_x_ = x;
        scale_y_ = y;
    }
    void setPosition(float x, float y) override
    {
        pos_x_ = x;
        pos_y_ = y;
    }
    void setZ(float) override {}
    void setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha, int offsetRed,
                           int offsetGreen, int offsetBlue, int offsetAlpha) override
    {
        fac_r_ = factorRed;
        fac_g_ = factorGreen;
        fac_b_ = factorBlue;
        fac_a_ = factorAlpha;
        off_r_ = offsetRed;
        off_g_ = offsetGreen;
        off_b_ = offsetBlue;
        off_a_ = offsetAlpha;
    }
    virtual void addPosition(float dx, float dy)
    {
        pos_x_ += dx;
        pos_y_ += dy;
    }

    void setOffsetPosX(float x) { offset_pos_x_ = x; }
    void setOffsetPosY(float y) { offset_pos_y_ = y; }
    float getOffsetPosX() const { return offset_pos_x_; }
    float getOffsetPosY() const { return offset_pos_y_; }
    float getPosX() const { return pos_x_; }
    float getPosY() const { return pos_y_; }
    float getScaleX() const { return scale_x_; }
    float getScaleY() const { return scale_y_; }
    int getFactorRed() const { return fac_r_; }
    int getFactorGreen() const { return fac_g_; }
    int getFactorBlue() const { return fac_b_; }
    int getFactorAlpha() const { return fac_a_; }
    int getOffsetRed() const { return off_r_; }
    int getOffsetGreen() const { return off_g_; }
    int getOffsetBlue() const { return off_b_; }
    int getOffsetAlpha() const { return off_a_; }

protected:
    float pos_x_ = 0.0f, pos_y_ = 0.0f;
    float offset_pos_x_ = 0.0f, offset_pos_y_ = 0.0f;
    float scale_x_ = 1.0f, scale_y_ = 1.0f;
    int fac_r_ = 255, fac_g_ = 255, fac_b_ = 255, fac_a_ = 255;
    int off_r_ = 0, off_g_ = 0, off_b_ = 0, off_a_ = 0;
};
