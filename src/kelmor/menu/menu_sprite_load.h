#pragma once

// References on the menus' sprite images, taken when the menu graphics load
// and dropped when they are freed. Below the menu core, which loads its own
// animations with them.

// Takes or drops one reference on every image of an animation.
void loadAnimeSprites(int hanime_id);
void freeAnimeSprites(int hanime_id);
// One more reference on a global image; its texture loads at the first.
void loadImageSprite(int himage_id);
// One reference less (the texture goes at 0), or outright.
void freeImageSprite(int himage_id, bool houtright);
