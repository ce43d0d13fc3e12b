#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "datawriter/post_shaders.h"
#include "datawriter/sprite_set.h"
#include "datawriter/std_shader.h"
#include "fbo_param_list.h"
#include "kernel/debug_font.h"
#include "kernel/fbo.h"
#include "kernel/graphics.h"
#include "sprite/image_resource_manager.h"
#include "sprite/mmtexctrl.h"
#include "sprite/sprite_data.h"

// The graphics frame at 1280 x 768 with the debug font, the demo sprite set
// and our shaders, from a folder of its own, made once for the program.
struct BenchFrame {
    BenchFrame()
    {
        char tmpl[] = "/tmp/kelmor-bench-XXXXXX";
        dir = mkdtemp(tmpl) != nullptr ? tmpl : "";
        std::string error;
        ok = !dir.empty() && demodata::writeSpriteSet(dir, &error) && demodata::writeStandardShader(dir, &error) &&
             demodata::writePostShaders(dir, &error) && chdir(dir.c_str()) == 0 &&
             clGraphics::create(clGraphicParam(1280, 768, 60, true)) && clDebugFont::create(16, 16) &&
             mmCreateTextureControler() &&
             clImageResourceManager::create(ImageListGet(), ImageListMemberGet()) != nullptr;
    }
    std::string dir;
    bool ok = false;
};

inline BenchFrame& benchFrame()
{
    static BenchFrame f;
    return f;
}

// The off-screen buffers at the frame's size, made once for the program.
inline bool benchOffscreenBuffers()
{
    fboParamListSetSize(1280, 768, 1280, 768);
    return clFrameBufferObjectManager::isLive() ||
           clFrameBufferObjectManager::create(l_fbo_param_list, DRAW_BUFFER_ID_TERMINAL);
}
