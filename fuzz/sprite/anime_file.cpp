// The .anm reader and the animation player over any bytes: load checks,
// stepping in every mode, drawing into replacement objects and texture
// references. The first byte picks raw input or patches over a writer-made
// file (reaching the records behind a valid table without a corpus).
#include <cstdint>
#include <cstring>
#include <vector>

#include "datawriter/anm_writer.h"
#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"

namespace {

std::vector<uint8_t> sample()
{
    std::vector<demodata::AnmFrame> f(4);
    for (int i = 0; i < 4; ++i) {
        demodata::AnmRecord r;
        r.image = i == 3 ? -2 : 2 + i;
        r.a20 = float(i);
        r.blend = uint32_t(7 + i);
        f[size_t(i)].records = {r, r};
    }
    return demodata::writeAnm(f);
}

void patch(std::vector<uint8_t>& img, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 3 <= size; i += 3) {
        size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % img.size();
        img[at] = data[i + 2];
    }
}

// A manager over the language's list: loads count without a texture table.
void bindImages()
{
    if (!clImageResourceManager::isLive()) {
        clImageResourceManager::create(ImageListGet(), ImageListMemberGet());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    bindImages();
    std::vector<uint8_t> img;
    if (data[0] & 1) {
        img.assign(data + 1, data + size);
    } else {
        img = sample();
        patch(img, data + 1, size - 1);
    }
    const uint8_t mode = size > 1 ? data[1] : 0;
    static const ANM modes[] = {ANM_STOP, ANM_ERASE, ANM_FBEGIN, ANM_FEND, ANM_FERASE, ANM_FLOOP,
                                ANM_FREPET, ANM_BBEGIN, ANM_BEND, ANM_BERASE, ANM_BLOOP, ANM_BREPET};
    clSpriteAnime a(nullptr);
    clSpriteAnimeDummyBox box;
    a.setImageReplace(GlobalImageIdToRegionImageId(1236) == 3 ? 1237 : 1236, &box);
    a.setAnimeData(img.data(), int(img.size()), modes[mode % 12], (mode >> 4) & 3, 0, (mode & 8) ? -2 : 10000);
    a.setColorTransform(255, 128, 0, 255, 300, -20, 0, 99);
    a.setRotate(float(mode));
    a.loadSprite();
    for (int i = 0; i < 12; ++i) {
        a.update();
        a.draw(nsSprite::BLEND_MODE_NONE, i == 3 ? 1e30f : 1.0f);
    }
    a.freeSprite();
    return 0;
}
