/*
 * Plays a frame table of sprite records. Each frame row gives a first record and a record count,
 * and each record holds an image or UV id, an affine matrix, colour factors and offsets, and a
 * blend attribute. setAnime loads and checks a file, or setAnimeData takes caller-held bytes;
 * startRange_ then picks the range and play mode. update advances frames by the interval, and draw
 * turns the current frame's records into batcher entries through the object's own transform.
 * Replacement maps redirect record images, and loadSprite/freeSprite take and give back the image
 * references the records need.
 */
#include "sprite/sprite_anime.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/graphics.h"
#include "base/regular_file.h"
#include "base/saturate.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_data.h"
#include "sprite/sprite_entry.h"
#include "sprite/sprite_manager.h"

namespace {

int l_frame_count = 1;

// Slightly above 1/255, so that own × record / 255 comes out whole.
const float K = 0.0039216317f;

const int IMAGE_ID_MAX = 2728;

// Adds in 64 bits and clamps to the int range; for example, INT_MAX + 5 stays INT_MAX.
int add_(int a, int b)
{
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}

// Bit 0x80 of a mode marks play toward lower frame numbers.
bool backward(int anm)
{
    return (anm & 0x80) != 0;
}

nsSprite::emBlendMode attributeBlend(uint32_t attribute)
{
    if (attribute == 8) {
        return nsSprite::BLEND_MODE_ADD;
    }
    if (attribute == 9) {
        return nsSprite::BLEND_MODE_SUB;
    }
    return nsSprite::BLEND_MODE_NONE;
}

}  // namespace

// memcpy reads the int at any byte offset, whatever its alignment.
int32_t stSpriteAnimeHeader::word_(long offset) const
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(this) + offset, 4);
    return v;
}

stSpriteAnimeData stSpriteAnimeHeader::getData(int f, int k) const
{
    int first = word_(HEAD_BYTES + ROW_BYTES * f);
    // Records start after the header and the frame table, and a frame's k-th record is number
    // first + k among them. With 10 frames and first 4, record k = 1 lies past HEAD_BYTES, 10 rows
    // and 5 records.
    long offset = HEAD_BYTES + long(ROW_BYTES) * getFrames() + long(RECORD_BYTES) * (long(first) + k);
    stSpriteAnimeData d;
    std::memcpy(&d, reinterpret_cast<const char*>(this) + offset, sizeof d);
    return d;
}

// Returns the previous value. The new one is used by ranges started later with an interval above
// 9999.
int SpriteAnimeFramerateSet(int frame)
{
    int old = l_frame_count;
    l_frame_count = frame;
    return old;
}

clSpriteAnime::clSpriteAnime(clSpriteManager* manager) : manager_(manager)
{
    // When no manager is given and clGraphics is live, its SPRITE_PRW_0 batcher is used; otherwise
    // manager_ stays null.
    if (manager_ == nullptr && clGraphics::isLive()) {
        manager_ = clGraphics::getInstance().m_sprite_manager_adrs[clGraphics::SPRITE_PRW_0];
    }
}

clSpriteAnime::~clSpriteAnime() {}

bool clSpriteAnime::checkData_(const void* data, int data_size)
{
    // data_size 0 means the size is unknown: only the frame count is checked, and no row or record
    // is measured against a length.
    if (data == nullptr || (data_size != 0 && data_size < stSpriteAnimeHeader::HEAD_BYTES)) {
        return false;
    }
    const stSpriteAnimeHeader* h = static_cast<const stSpriteAnimeHeader*>(data);
    int n = h->getFrames();
    if (n < 1 || n > ANIME_FRAME_MAX) {
        return false;
    }
    if (data_size == 0) {
        return true;
    }
    // 8 bytes are counted per frame row and 64 per record. With 3 frames the table ends at
    // HEAD_BYTES + 24, and a frame with first 2 and 2 images needs table_end + 256 bytes.
    long long table_end = stSpriteAnimeHeader::HEAD_BYTES + 8LL * n;
    if (table_end > data_size) {
        return false;
    }
    for (int f = 0; f < n; ++f) {
        int first, images;
        h->getIndex(f, &first, &images);
        // An empty frame names no record, wherever its row points.
        if (images < 0 || (images > 0 && (first < 0 || table_end + 64LL * (static_cast<long long>(first) + images) >
                                                            data_size))) {
            return false;
        }
    }
    return true;
}

void clSpriteAnime::setAnime(int anmid, ANM anm, int start, int size, int interval)
{
    flag_ &= ~FLAG_BOUND;
    // An id out of range sets the load error and leaves header_ and the current range as they
    // were.
    if (anmid < 0 || anmid >= nsSpriteData::ANIME_GLOBAL_MAX) {
        flag_ |= FLAG_LOAD_ERROR;
        return;
    }
    _nAnimeID = anmid;
    setAnime(AnimeFileNameGet(anmid), anm, start, size, interval);
}

void clSpriteAnime::setAnime(const char* file_name, ANM anm, int start, int size, int interval)
{
    flag_ &= ~FLAG_BOUND;
    std::vector<char> bytes;
    long long n = 0;
    int fd = openRegularFile(file_name, &n);
    // Files of 8 bytes or less, or larger than an int can hold, are refused before any read.
    if (fd < 0 || n <= 8 || n > INT_MAX) {
        if (fd >= 0) {
            close(fd);
        }
        flag_ |= FLAG_LOAD_ERROR;
        return;
    }
    bytes.assign(size_t(n), 0);
    bool whole = readFully(fd, bytes.data(), bytes.size()) == n;
    close(fd);
    if (!whole || !checkData_(bytes.data(), int(bytes.size()))) {
        if (whole) {
            std::fprintf(stderr, "sprite animation %s: damaged frame table or records\n", file_name);
        }
        flag_ |= FLAG_LOAD_ERROR;
        return;
    }
    // The bytes reach buffer_ only after they pass, so a refused file keeps the previous animation
    // and its buffer alive.
    buffer_.swap(bytes);
    setAnimeData(buffer_.data(), int(buffer_.size()), anm, start, size, interval);
}

void clSpriteAnime::setAnimeData(const void* data, int data_size, ANM anm, int start, int size, int interval)
{
    if (!checkData_(data, data_size)) {
        flag_ |= FLAG_LOAD_ERROR;
        return;
    }
    header_ = static_cast<const stSpriteAnimeHeader*>(data);
    buffer_end_ = data_size == 0 ? reinterpret_cast<const char*>(~uintptr_t(0))
                                 : static_cast<const char*>(data) + data_size;
    flag_ &= ~FLAG_LOAD_ERROR;
    startRange_(anm, start, size, interval);
}

void clSpriteAnime::setAnimeParam(ANM anm, int start, int size, int interval)
{
    if (header_ == nullptr) {
        flag_ |= FLAG_RANGE_ERROR;
        return;
    }
    startRange_(anm, start, size, interval);
}

void clSpriteAnime::startRange_(ANM anm, int start, int size, int interval)
{
    const int n = header_->getFrames();
    anm_ = anm;
    if (anm == ANM_STOP) {
        flag_ |= FLAG_BOUND;
    }
    // size 0 plays to the last frame; for example, start 2 of 10 frames gives size 8.
    if (size == 0) {
        size = n - start;
    }
    if (start < 0 || size < 0 || static_cast<long long>(start) + size > n) {
        flag_ |= FLAG_RANGE_ERROR;
        return;
    }
    flag_ &= ~(FLAG_RANGE_ERROR | FLAG_BOUND | FLAG_ERASE);
    frame_size_ = size;
    // Backward modes begin at the range's last frame, so start 2 with size 8 gives frame 9.
    frame_start_ = backward(anm) ? start + size - 1 : start;
    frame_ = frame_start_;
    frame_count_ = size;
    // An interval above 9999 takes the rate set by SpriteAnimeFramerateSet, with the count at 0 so
    // that the first update already steps.
    if (interval > 9999) {
        interval_source_ = l_frame_count;
        interval_count_ = 0;
    } else {
        interval_source_ = interval;
        interval_count_ = interval;
    }
    draw_frame_ = frame_;
    if (anm == ANM_ERASE) {
        flag_ |= FLAG_ERASE;
    }
}

void clSpriteAnime::update()
{
    // The frame drawn is the one reached before this update's step, so draw lags update by one
    // call.
    draw_frame_ = frame_;
    if (header_ == nullptr) {
        return;
    }
    // A negative interval means several frames per call. For example, -2 gives 3 steps, and since
    // interval_count_ is reset to -2, every update passes the test below.
    const int steps = interval_source_ < 0 ? 1 - interval_source_ : 1;
    if (--interval_count_ > 0) {
        return;
    }
    interval_count_ = interval_source_;
    for (int i = 0; i < steps; ++i) {
        // frame_count_ counts the frames left in the range, including the current one. For
        // example, size 3 forward from 0 steps to 1, then 2, and the third step reaches the end.
        if (--frame_count_ > 0) {
            frame_ += backward(anm_) ? -1 : 1;
            continue;
        }
        // Every end of range sets FLAG_BOUND, whatever the mode does next.
        flag_ |= FLAG_BOUND;
        switch (anm_) {
        case ANM_STOP:
            return;
        case ANM_ERASE:
        case ANM_FERASE:
        case ANM_BERASE:
            flag_ |= FLAG_ERASE;
            return;
        case ANM_FEND:
        case ANM_BEND:
            anm_ = ANM_STOP;
            return;
        case ANM_FBEGIN:
        case ANM_BBEGIN:
            frame_ = frame_start_;
            anm_ = ANM_STOP;
            return;
        case ANM_FLOOP:
        case ANM_BLOOP:
            frame_ = frame_start_;
            frame_count_ = frame_size_;
            return;
        case ANM_FREPET:
        case ANM_BREPET:
            if (frame_size_ <= 1) {
                // A one-frame ping-pong stays on its frame instead of leaving it.
                frame_count_ = frame_size_;
                return;
            }
            // Flipping bit 0x80 turns a forward repeat into a backward one and back, without
            // showing the end frame twice. For example, size 3 ending on 2 moves to 1 with 2
            // frames left, giving 2, 1, 0, 1, 2.
            anm_ = static_cast<ANM>(anm_ ^ 0x80);
            frame_count_ = frame_size_ - 1;
            frame_ += backward(anm_) ? -1 : 1;
            continue;
        default:
            // A mode this player does not know stops where it is.
            anm_ = ANM_STOP;
            return;
        }
    }
}

bool clSpriteAnime::isImageId_(int id) const
{
    int list = clImageResourceManager::isLive() ? clImageResourceManager::getInstance().getFileListSize()
                                                : ImageListMemberGet();
    // Ids 0 and 1 name no file, so the 1 that setImageReplace stores for a missing image is never
    // drawn.
    return id >= 2 && id <= IMAGE_ID_MAX && id < list;
}

void clSpriteAnime::draw(nsSprite::emBlendMode blend_mode, float alpha_scale)
{
    if (header_ == nullptr || (flag_ & FLAG_ERASE) || draw_frame_ < 0 ||
        draw_frame_ >= header_->getFrames()) {
        return;
    }
    // rotate_ is in radians. With rotation r the object's axes are (sx·cos r, sx·sin r) and
    // (−sy·sin r, sy·cos r).
    const float c = std::cos(rotate_);
    const float s = std::sin(rotate_);
    const float m00 = scale_x_ * c, m01 = scale_x_ * s;
    const float m10 = -scale_y_ * s, m11 = scale_y_ * c;
    const float tx = pos_x_ + offset_pos_x_, ty = pos_y_ + offset_pos_y_;
    // Each font object is hidden first; only one whose record appears in this frame gets its scale
    // back below.
    for (auto& obj : image_replace_font_) {
        obj.second->setScale(0.0f, 0.0f);
    }
    const int images = header_->getImages(draw_frame_);
    for (int k = 0; k < images; ++k) {
        const stSpriteAnimeData a = header_->getData(draw_frame_, k);
        int id = a.image_;
        clSpriteAnimeReplace* object = nullptr;
        auto mapped = image_replace_.find(id);
        if (mapped != image_replace_.end()) {
            id = mapped->second;
        } else {
            auto o = image_replace_font_.find(id);
            if (o != image_replace_font_.end()) {
                object = o->second;
            }
        }
        // The record's matrix is applied before the object's. Each record axis is mapped through
        // m, and the record's translation through m plus the object's position.
        const float mat[6] = {
            a.affine00_ * m00 + a.affine01_ * m10,        a.affine10_ * m00 + a.affine11_ * m10,
            a.affine00_ * m01 + a.affine01_ * m11,        a.affine10_ * m01 + a.affine11_ * m11,
            a.affine20_ * m00 + a.affine21_ * m10 + tx,   a.affine20_ * m01 + a.affine21_ * m11 + ty,
        };
        // mat: ax.x = c00, ax.y = c10, ay.x = c01, ay.y = c11, t = (c20, c21)
        const int fr = saturateToInt32(float(fac_r_) * (float(a.factor_red_) * K));
        // Factors multiply as fractions of 255: own 255 and record 128 give 255 × (128 × K) ≈
        // 128.002. The alpha factor is scaled by alpha_scale first.
        const int fg = saturateToInt32(float(fac_g_) * (float(a.factor_green_) * K));
        const int fb = saturateToInt32(float(fac_b_) * (float(a.factor_blue_) * K));
        const int fa =
            saturateToInt32(float(saturateToInt32(float(a.factor_alpha_) * alpha_scale)) * (float(fac_a_) * K));
        // Offsets add with clamping; only the alpha offset is scaled by alpha_scale first.
        const int orr = add_(a.offset_red_, off_r_);
        const int og = add_(a.offset_green_, off_g_);
        const int ob = add_(a.offset_blue_, off_b_);
        const int oa = add_(saturateToInt32(float(a.offset_alpha_) * alpha_scale), off_a_);
        if (id < 0) {
            // INT_MIN cannot be negated, so it maps to 0 and is skipped along with the other ids
            // below 2.
            int u = id == INT_MIN ? 0 : -id;
            if (u < 2 || u >= nsSpriteData::UV_MAX) {
                continue;
            }
            // UV entries are placed from their corner and use only the record's blend attribute,
            // never the caller's blend_mode or the vertex offsets.
            clSpriteMatrixEntryUV e(u, false);
            e.setCenter(0.0f, 0.0f);
            e.setMatrix(mat);
            e.setColorTransform(fr, fg, fb, fa, orr, og, ob, oa);
            e.setBlendMode(attributeBlend(a.blend_attribute_));
            if (_bRotateUV) {
                e.setRotateUV(_fRotateUV);
            }
            enter_(e);
            continue;
        }
        if (!isImageId_(id)) {
            continue;
        }
        // A font object takes only the matrix's diagonal as its scale, so rotation and shear do
        // not reach it.
        if (object != nullptr) {
            object->setScale(mat[0], mat[3]);
            object->setPosition(mat[4], mat[5]);
            object->setColorTransform(fr, fg, fb, fa, orr, og, ob, oa);
            continue;
        }
        clSpriteMatrixEntry e(id, false);
        e.setMatrix(mat);
        e.setColorTransform(fr, fg, fb, fa, orr, og, ob, oa);
        // A caller's blend mode other than NONE overrides the record's attribute.
        e.setBlendMode(blend_mode != nsSprite::BLEND_MODE_NONE ? blend_mode : attributeBlend(a.blend_attribute_));
        if (_bAddVtx) {
            e.setOffsetVertex(_vAddVtx);
        }
        if (_bRotateUV) {
            e.setRotateUV(_fRotateUV);
        }
        enter_(e);
    }
}

// Without a batcher (no graphics frame) the entries are dropped, as a full
// batcher drops them; replacement objects are still driven.
void clSpriteAnime::enter_(clSpriteRootEntry& e)
{
    if (manager_ != nullptr) {
        manager_->entry(e);
    }
}

void clSpriteAnime::setScale(float x, float y)
{
    scale_x_ = x;
    scale_y_ = y;
}

void clSpriteAnime::setPosition(float x, float y)
{
    pos_x_ = x;
    pos_y_ = y;
}

void clSpriteAnime::setZ(float z)
{
    pos_z_ = z;
}

void clSpriteAnime::setColorTransform(int factorRed, int factorGreen, int factorBlue, int factorAlpha, int offsetRed,
                                      int offsetGreen, int offsetBlue, int offsetAlpha)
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

void clSpriteAnime::setRotate(float degrees)
{
    rotate_ = static_cast<float>(degrees * 3.14159265358979323846 / 180.0);
}

void clSpriteAnime::setRotateUV(float degrees)
{
    _bRotateUV = true;
    _fRotateUV = static_cast<float>(degrees * 3.14159265358979323846 / 180.0);
}

void clSpriteAnime::setOffsetVertex(const clPoint2f* vtx)
{
    _bAddVtx = true;
    for (int k = 0; k < 4; ++k) {
        _vAddVtx[k] = vtx[k];
    }
}

void clSpriteAnime::replaceImage_(int src_imgid, int dst)
{
    // A source id that converts to 0 clears both maps instead of setting one entry.
    int src = GlobalImageIdToRegionImageId(src_imgid);
    if (src == 0) {
        image_replace_.clear();
        image_replace_font_.clear();
        return;
    }
    // An image or UV mapping replaces any font object for the same source; dst 0 removes the
    // mapping.
    image_replace_font_.erase(src);
    if (dst != 0) {
        image_replace_[src] = dst;
    } else {
        image_replace_.erase(src);
    }
}

void clSpriteAnime::setImageReplace(int src_imgid, int dst_imgid)
{
    int dst = GlobalImageIdToRegionImageId(dst_imgid);
    if (dst == 0 && dst_imgid != 0) {
        // The slot's own picture would show another digit or word: a
        // replacement the language lacks leaves the slot blank.
        if (absent_said_.insert(dst_imgid).second) {
            std::fprintf(stderr, "sprite animation %d: image %d is not in this language's catalogue; its slot %d shows nothing\n",
                         _nAnimeID, dst_imgid, src_imgid);
        }
        dst = 1;
    }
    replaceImage_(src_imgid, dst);
}

void clSpriteAnime::setImageReplaceUV(int src_imgid, int dst_imgid)
{
    // The region UV id is stored negated, which draw and referenceSprites_ read as a UV cell; an
    // id that converts to 0 removes the mapping.
    replaceImage_(src_imgid, -GlobalUVIdToRegionUVId(dst_imgid));
}

int clSpriteAnime::getImageReplace(int src_imgid) const
{
    auto mapped = image_replace_.find(GlobalImageIdToRegionImageId(src_imgid));
    // 0 when unmapped; a negative answer is a UV id, and 1 is a blanked slot.
    return mapped == image_replace_.end() ? 0 : mapped->second;
}

void clSpriteAnime::setImageReplace(int src_imgid, clSpriteAnimeReplace* sprfont)
{
    int src = GlobalImageIdToRegionImageId(src_imgid);
    if (src == 0) {
        image_replace_.clear();
        image_replace_font_.clear();
        return;
    }
    // Setting a font object drops any image mapping for the same source; null removes the font
    // mapping.
    image_replace_.erase(src);
    if (sprfont != nullptr) {
        image_replace_font_[src] = sprfont;
    } else {
        image_replace_font_.erase(src);
    }
}

void clSpriteAnime::referenceSprites_(bool load)
{
    if (header_ == nullptr || !clImageResourceManager::isLive()) {
        return;
    }
    clImageResourceManager& images = clImageResourceManager::getInstance();
    const clImageResourceManager::stUVData* uv = UVListGet();
    const int n = header_->getFrames();
    for (int f = 0; f < n; ++f) {
        const int count = header_->getImages(f);
        for (int k = 0; k < count; ++k) {
            // Image mappings are followed but font objects are not, so a font-replaced slot still
            // references its own picture.
            int id = header_->getData(f, k).image_;
            auto mapped = image_replace_.find(id);
            if (mapped != image_replace_.end()) {
                id = mapped->second;
            }
            if (id < 0) {
                if (id == INT_MIN || -id >= nsSpriteData::UV_MAX) {
                    continue;
                }
                // A UV cell references the image named by its row of UVListGet.
                id = uv[-id].m_image_id;
            }
            if (!isImageId_(id)) {
                continue;
            }
            // Every record counts once, so an image used in four records gets four references.
            // loadSprite and freeSprite must see the same data and image mappings for the counts
            // to balance.
            if (load) {
                images.load(id);
            } else {
                images.free(id, true);
            }
        }
    }
}

void clSpriteAnime::loadSprite()
{
    referenceSprites_(true);
}

void clSpriteAnime::freeSprite()
{
    referenceSprites_(false);
}
