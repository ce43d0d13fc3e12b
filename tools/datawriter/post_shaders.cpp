#include "datawriter/post_shaders.h"

#include "datawriter/demo_tree.h"

namespace demodata {

namespace {

// Every pass draws a textured quad: texture coordinates and colour pass through.
const char* const l_passVert = R"(void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
)";

// Seven taps one texel apart along one axis. The texel is the change of the
// texture coordinate from one pixel to the next, so the pass blurs by source
// texels when it draws at the source's size. The weights are those of a
// dispersion of 8, normalised over the seven taps.
std::string blurFrag(const char* sampler, const char* axis, const char* derivative)
{
    std::string s = "uniform sampler2D SAMPLER;\n"
                    "\n"
                    "void main()\n"
                    "{\n"
                    "    vec2 st = gl_TexCoord[0].st;\n"
                    "    vec2 step = vec2(AXIS) * abs(DERIV(st));\n"
                    "    vec4 sum = texture2D(SAMPLER, st) * 0.179340;\n"
                    "    sum += (texture2D(SAMPLER, st + step) + texture2D(SAMPLER, st - step)) * 0.168475;\n"
                    "    sum += (texture2D(SAMPLER, st + 2.0 * step) + texture2D(SAMPLER, st - 2.0 * step)) * 0.139670;\n"
                    "    sum += (texture2D(SAMPLER, st + 3.0 * step) + texture2D(SAMPLER, st - 3.0 * step)) * 0.102185;\n"
                    "    gl_FragColor = sum;\n"
                    "}\n";
    auto replace = [&](const std::string& from, const std::string& to) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
            s.replace(at, from.size(), to);
        }
    };
    replace("SAMPLER", sampler);
    replace("AXIS", axis);
    replace("DERIV", derivative);
    return s;
}

// A cross of seven taps along each axis, averaged: one pass, both directions.
// OUT turns the blurred texel into the output of the mode.
std::string blur2Frag(const char* out)
{
    std::string s = R"(uniform sampler2D base_texture;

vec4 along(vec2 st, vec2 step)
{
    vec4 sum = texture2D(base_texture, st) * 0.179340;
    sum += (texture2D(base_texture, st + step) + texture2D(base_texture, st - step)) * 0.168475;
    sum += (texture2D(base_texture, st + 2.0 * step) + texture2D(base_texture, st - 2.0 * step)) * 0.139670;
    sum += (texture2D(base_texture, st + 3.0 * step) + texture2D(base_texture, st - 3.0 * step)) * 0.102185;
    return sum;
}

void main()
{
    vec2 st = gl_TexCoord[0].st;
    vec4 blurred = 0.5 * (along(st, vec2(abs(dFdx(st.s)), 0.0)) + along(st, vec2(0.0, abs(dFdy(st.t)))));
    gl_FragColor = OUT;
}
)";
    s.replace(s.find("OUT"), 3, out);
    return s;
}

// Glare over the base image: the glare's light above the luminance threshold,
// shaped by the gamma threshold, fades with depth between offset and max.
const char* const l_hdrFrag = R"(uniform sampler2D base_texture;
uniform sampler2D glare_texture;
uniform sampler2D depth_texture;
uniform float gamme_threshold;
uniform float luminance_threshold;
uniform float offset_depth;
uniform float max_depth;
uniform float scale_depth;
uniform float color_offset;

void main()
{
    vec2 st = gl_TexCoord[0].st;
    vec4 base = texture2D(base_texture, st);
    vec3 glare = texture2D(glare_texture, st).rgb;
    float depth = texture2D(depth_texture, st).r;
    float far = clamp((depth - offset_depth) * scale_depth, 0.0, max_depth);
    vec3 bright = max(glare - vec3(luminance_threshold), vec3(0.0));
    bright = pow(bright, vec3(max(gamme_threshold, 0.0001)));
    gl_FragColor = vec4(base.rgb + bright * (1.0 - far) + vec3(color_offset), base.a);
}
)";

}  // namespace

bool writePostShaders(const std::string& dir, std::string* error)
{
    const std::string at = dir + "/data-global/shader/";
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"gauss_x.vert", l_passVert},
        {"gauss_x.frag", blurFrag("sampler1", "1.0, 0.0", "dFdx")},
        {"gauss_y.vert", l_passVert},
        {"gauss_y.frag", blurFrag("sampler2", "0.0, 1.0", "dFdy")},
        {"gauss2.vert", l_passVert},
        {"gauss2.frag", blur2Frag("blurred")},
        {"gauss2_a_to_c.vert", l_passVert},
        {"gauss2_a_to_c.frag", blur2Frag("vec4(blurred.aaa, 1.0)")},
        {"gauss2_a.vert", l_passVert},
        {"gauss2_a.frag", blur2Frag("vec4(texture2D(base_texture, st).rgb, blurred.a)")},
        {"hdr.vert", l_passVert},
        {"hdr.frag", l_hdrFrag},
    };
    for (const auto& f : files) {
        if (!writeFile(at + f.name, f.text, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
