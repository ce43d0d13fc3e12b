/*
 * The image calls act only while the resource manager is live, and they skip image id 1. The
 * animation calls build a throwaway sprite animation over the given animation and let it load or
 * free its sprites.
 */
#include "kelmor/menu/menu_sprite_load.h"

#include "sprite/image_resource_manager.h"
#include "sprite/sprite_anime.h"
#include "sprite/sprite_data.h"

void loadImageSprite(int himage_id)
{
    if (clImageResourceManager::isLive() && himage_id != 1) {
        clImageResourceManager::getInstance().load(GlobalImageIdToRegionImageId(himage_id));
    }
}

void freeImageSprite(int himage_id, bool houtright)
{
    if (clImageResourceManager::isLive() && himage_id != 1) {
        clImageResourceManager::getInstance().free(GlobalImageIdToRegionImageId(himage_id), !houtright);
    }
}

void loadAnimeSprites(int hanime_id)
{
    clSpriteAnime a;
    a.setAnime(hanime_id, ANM_FLOOP, 0, 0, 10000);
    a.loadSprite();
}

void freeAnimeSprites(int hanime_id)
{
    clSpriteAnime a;
    a.setAnime(hanime_id, ANM_FLOOP, 0, 0, 10000);
    a.freeSprite();
}
