/*
 * Holds the start-up description of every off-screen buffer. texture() builds one attachment
 * setting, the named constants turn those into colour and depth choices, and the table pairs each
 * buffer's size and name with one colour and one depth setting. fboParamListSetSize later
 * overwrites the sizes of the screen-sized entries.
 */
#include "fbo_param_list.h"

namespace {

constexpr stDrawBufferParam::stParam texture(emColorBufferType type, emFilterMode min, emFilterMode mag,
                                             emClampMode clamp, bool mipmap = false,
                                             emTextureBorderColor border = TEXTURE_BORDER_COLOR_TERMINAL)
{
    // The positional fields follow stParam's order. The single clamp argument fills both clamp
    // slots, the draw buffer id, compare and depth-texture fields stay at their TERMINAL values,
    // and no anisotropy is set.
    return {mipmap, type,   DRAW_BUFFER_ID_TERMINAL, ANISOTROPY_NO,         min,
            mag,    clamp,  clamp,                   border,                COMPARE_MODE_TERMINAL,
            COMPARE_FUNC_TERMINAL, DEPTH_TEXTURE_MODE_TERMINAL};
}

// A depth buffer marked none.
constexpr stDrawBufferParam::stParam l_no_texture =
    texture(COLOR_BUFFER_TYPE_TERMINAL, FILTER_MODE_LINEAR, FILTER_MODE_LINEAR, CLAMP_MODE_EDGE_TO_CLAMP);
constexpr stDrawBufferParam::stParam l_main_color =
    texture(COLOR_BUFFER_TYPE_RGBA8, FILTER_MODE_LINEAR, FILTER_MODE_LINEAR, CLAMP_MODE_EDGE_TO_CLAMP);
constexpr stDrawBufferParam::stParam l_main_depth =
    texture(COLOR_BUFFER_TYPE_FLOAT_16, FILTER_MODE_NEAREST, FILTER_MODE_NEAREST, CLAMP_MODE_EDGE_TO_CLAMP);
// Border clamping with an all-ones border makes lookups outside the shadow map read ones rather
// than the edge texel.
constexpr stDrawBufferParam::stParam l_shadow_color =
    texture(COLOR_BUFFER_TYPE_RGBX8, FILTER_MODE_LINEAR, FILTER_MODE_LINEAR, CLAMP_MODE_BORDER_TO_CLAMP, false,
            TEXTURE_BORDER_COLOR_ALL1);
// No mipmaps: the composite only magnifies the glare, and a linear
// minification filter keeps the texture complete without them.
constexpr stDrawBufferParam::stParam l_glare_x_color = l_main_color;
constexpr stDrawBufferParam::stParam l_console_color =
    texture(COLOR_BUFFER_TYPE_RGBA8, FILTER_MODE_NEAREST, FILTER_MODE_NEAREST, CLAMP_MODE_EDGE_TO_CLAMP);

}  // namespace

// Entries are positional, so their order must match emDrawBufferId; each holds width, height and
// name, then the colour and depth settings. The 960 by 576 and 1280 by 768 sizes are only defaults
// until fboParamListSetSize runs.
stDrawBufferParam l_fbo_param_list[DRAW_BUFFER_ID_TERMINAL] = {
    {960, 576, "MAIN 1", {l_main_color, l_main_depth}},
    {960, 576, "MAIN 2", {l_main_color, l_main_depth}},
    {512, 512, "SHADOW", {l_shadow_color, l_no_texture}},
    {512, 512, "SHADOW_STAGE", {l_shadow_color, l_no_texture}},
    {512, 512, "SHADOW2", {l_shadow_color, l_no_texture}},
    {960, 576, "HDR", {l_main_color, l_no_texture}},
    {128, 128, "GLARE-X", {l_glare_x_color, l_no_texture}},
    {128, 128, "GLARE-Y", {l_main_color, l_no_texture}},
    {512, 512, "EFFECT", {l_main_color, l_no_texture}},
    {1280, 768, "CONSOLE_MASK_LAYER", {l_console_color, l_no_texture}},
    {1280, 768, "CONSOLE_MASK_LAYER_2", {l_console_color, l_no_texture}},
    {1280, 768, "CONSOLE_MASK_LAYER_3", {l_console_color, l_no_texture}},
};

void fboParamListSetSize(int main_xsize, int main_ysize, int screen_xsize, int screen_ysize)
{
    // The shadow, glare and effect buffers are not listed and keep their fixed sizes.
    for (emDrawBufferId id : {DRAW_BUFFER_ID_MAIN1, DRAW_BUFFER_ID_MAIN2, DRAW_BUFFER_ID_HDR}) {
        l_fbo_param_list[id].m_width = main_xsize;
        l_fbo_param_list[id].m_height = main_ysize;
    }
    for (emDrawBufferId id :
         {DRAW_BUFFER_ID_CONSOLE_LAYER, DRAW_BUFFER_ID_CONSOLE_LAYER_2, DRAW_BUFFER_ID_CONSOLE_LAYER_3}) {
        l_fbo_param_list[id].m_width = screen_xsize;
        l_fbo_param_list[id].m_height = screen_ysize;
    }
}
