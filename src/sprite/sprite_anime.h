#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "sprite/sprite_anime_replace.h"
#include "sprite/sprite_types.h"

class clSpriteManager;

// One image record of an .anm file (64 bytes, little-endian).
struct stSpriteAnimeData {
    int32_t image_;  // region image id, or minus a region UV id
    float affine00_, affine01_, affine10_, affine11_, affine20_, affine21_;
    int32_t factor_red_, factor_green_, factor_blue_, factor_alpha_;
    int32_t offset_red_, offset_green_, offset_blue_, offset_alpha_;
    uint32_t blend_attribute_;
};
static_assert(sizeof(stSpriteAnimeData) == 64, "an .anm record is 64 bytes");

// An .anm file image read in place: the frame count, the largest image
// count, a table of {first record, image count} per frame, then the records.
// Reads copy the bytes out, so the image may sit at any address.
class stSpriteAnimeHeader {
public:
    static const int HEAD_BYTES = 8;
    static const int ROW_BYTES = 8;
    static const int RECORD_BYTES = 64;

    int getFrames() const { return word_(0); }
    // Frame f's table row: first record and image count.
    void getIndex(int f, int* first, int* images) const
    {
        *first = word_(HEAD_BYTES + ROW_BYTES * f);
        *images = word_(HEAD_BYTES + ROW_BYTES * f + 4);
    }
    int getImages(int f) const { return word_(HEAD_BYTES + ROW_BYTES * f + 4); }
    // Record k of frame f.
    stSpriteAnimeData getData(int f, int k) const;

private:
    int32_t word_(long offset) const;
};

// Play modes: forward below 128, backward twins with bit 7 set.
enum ANM {
    ANM_STOP = 1,
    ANM_ERASE = 2,
    ANM_FBEGIN = 3,
    ANM_FEND = 4,
    ANM_FERASE = 5,
    ANM_FLOOP = 6,
    ANM_FREPET = 7,
    ANM_BBEGIN = 131,
    ANM_BEND = 132,
    ANM_BERASE = 133,
    ANM_BLOOP = 134,
    ANM_BREPET = 135,
};

// Plays one sprite animation: steps its frames once per tick and turns the
// records of the frame shown into sprite entries of a batcher.
class clSpriteAnime : public clSpriteAnimeReplace {
public:
    enum emFlag {
        FLAG_LOAD_ERROR = 0x0001,
        FLAG_RANGE_ERROR = 0x0002,
        FLAG_BOUND = 0x4000,
        FLAG_ERASE = 0x8000,
    };
    static const int ANIME_FRAME_MAX = 65535;

    // A null manager selects the shared batcher of the graphics frame.
    explicit clSpriteAnime(clSpriteManager* manager = nullptr);
    ~clSpriteAnime() override;

    void setAnime(int anmid, ANM anm, int start, int size, int interval);
    void setAnime(const char* file_name, ANM anm, int start, int size, int interval);
    // data_size 0: the caller vouches for the image, whose end is not known.
    void setAnimeData(const void* data, int data_size, ANM anm, int start, int size, int interval);
    void setAnimeParam(ANM anm, int start, int size, int interval);

    void update();
    virtual void draw(nsSprite::emBlendMode blend_mode, float alpha_scale);

    void setScale(float x, float y) override;
    void setPosition(float x, float y) override;
    void setZ(float z) override;
    void setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha, int offsetRed,
                           int offsetGreen, int offsetBlue, int offsetAlpha) override;

    void setPosition(float x, float y, float z)
    {
        setPosition(x, y);
        setZ(z);
    }
    void addPosition(float dx, float dy)
    {
        pos_x_ += dx;
        pos_y_ += dy;
    }
    void addPosition(float dx, float dy, float dz)
    {
        addPosition(dx, dy);
        pos_z_ += dz;
    }
    void getPosition(float* x, float* y) const
    {
        *x = pos_x_;
        *y = pos_y_;
    }
    void getPosition(float* x, float* y, float* z) const
    {
        getPosition(x, y);
        *z = pos_z_;
    }
    void setOffsetPosX(float x) { offset_pos_x_ = x; }
    void setOffsetPosY(float y) { offset_pos_y_ = y; }
    float getOffsetPosX() const { return offset_pos_x_; }
    float getOffsetPosY() const { return offset_pos_y_; }
    void setRotate(float degrees);
    void setRotateUV(float degrees);
    void setOffsetVertex(const clPoint2f* vtx);
    void clearOffsetVertex() { _bAddVtx = false; }
    void setSpriteManager(clSpriteManager* manager) { manager_ = manager; }
    int getAnimeID() const { return _nAnimeID; }
    bool isBound() const { return (flag_ & FLAG_BOUND) != 0; }
    void clrBound() { flag_ &= ~FLAG_BOUND; }
    int getFlag() const { return flag_; }
    int getFrame() const { return frame_; }
    int getDrawFrame() const { return draw_frame_; }
    ANM getAnm() const { return anm_; }

    // Replacements, by global ids of the language in force.
    void setImageReplace(int src_imgid, int dst_imgid);
    void setImageReplaceUV(int src_imgid, int dst_imgid);
    void setImageReplace(int src_imgid, clSpriteAnimeReplace* sprfont);
    // What an image of the given global id is drawn as: a region image id,
    // minus a region UV id, or 0 when it is not replaced.
    int getImageReplace(int src_imgid) const;

    // One texture reference per image occurrence in every frame of the data.
    void loadSprite();
    void freeSprite();

private:
    // False when the image's frame table or a record a row names lies
    // outside its data_size bytes, or its frame count is out of range.
    static bool checkData_(const void* data, int data_size);
    void startRange_(ANM anm, int start, int size, int interval);
    // dst: a region image id, minus a region UV id, or 0 to restore.
    void replaceImage_(int src_imgid, int dst);
    void referenceSprites_(bool load);
    bool isImageId_(int id) const;
    void enter_(class clSpriteRootEntry& e);

    clSpriteManager* manager_;
    std::vector<char> buffer_;
    const char* buffer_end_ = nullptr;
    const stSpriteAnimeHeader* header_ = nullptr;
    int _nAnimeID = -1;
    ANM anm_ = ANM_ERASE;
    int flag_ = FLAG_LOAD_ERROR;
    int frame_start_ = 0;
    int frame_size_ = 0;
    int interval_source_ = 0;
    int draw_frame_ = 0;
    int frame_ = 0;
    int frame_count_ = 0;
    int interval_count_ = 0;
    float scale_x_ = 1.0f, scale_y_ = 1.0f;
    float rotate_ = 0.0f;
    float pos_x_ = 0.0f, pos_y_ = 0.0f, pos_z_ = 0.0f;
    float offset_pos_x_ = 0.0f, offset_pos_y_ = 0.0f;
    std::map<int, int> image_replace_;
    std::map<int, clSpriteAnimeReplace*> image_replace_font_;
    std::set<int> absent_said_;  // absent replacement images already reported
    int fac_r_ = 255, fac_g_ = 255, fac_b_ = 255, fac_a_ = 255;
    int off_r_ = 0, off_g_ = 0, off_b_ = 0, off_a_ = 0;
    float _fRotateUV = 0.0f;
    bool _bRotateUV = false;
    bool _bAddVtx = false;
    clPoint2f _vAddVtx[4] = {};
};

// Sets the global animation step (ticks per frame, or minus the extra
// frames per tick) for ranges started afterwards; returns the old step.
int SpriteAnimeFramerateSet(int frame);
