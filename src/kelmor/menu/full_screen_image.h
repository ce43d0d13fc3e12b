#pragma once

#include "kernel/graphics.h"
#include "sprite/sprite_entry.h"

// A screen that shows one catalogue image over the whole picture: the image
// is the frame's draw callback from construction to destruction.
class clFullScreenImage : public clGraphics::clCallback {
public:
    // hdebug: a line of debug text drawn with the image, or null.
    clFullScreenImage(int himage_id, const char* hdebug);
    ~clFullScreenImage() override;
    clFullScreenImage(const clFullScreenImage&) = delete;
    clFullScreenImage& operator=(const clFullScreenImage&) = delete;
    void draw() override;

private:
    clSpriteEntry m_image;
    const char* m_debug;
};
