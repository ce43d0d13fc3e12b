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

// Seven taps along the direction carried in the third and fourth texture
// coordinates ((1, 0) across, (0, 1) up), one source texel apart when the
// pass draws at the source's size. OUT turns the blurred texel into the
// output of the mode.
std::string blur2Frag(const char* out)
{
    std::string s = R"(uniform sampler2D base_texture;

void main()
{
    vec2 st = gl_TexCoord[0].st;
    vec2 step = gl_TexCoord[0].pq * vec2(abs(dFdx(st.s)), abs(dFdy(st.t)));
    vec4 blurred = texture2D(base_texture, st) * 0.179340;
    blurred += (texture2D(base_texture, st + step) + texture2D(base_texture, st - step)) * 0.168475;
    blurred += (texture2D(base_texture, st + 2.0 * step) + texture2D(base_texture, st - 2.0 * step)) * 0.139670;
    blurred += (texture2D(base_texture, st + 3.0 * step) + texture2D(base_texture, st - 3.0 * step)) * 0.102185;
    gl_FragColor = OUT;
}
)";
    s.replace(s.find("OUT"), 3, out);
    return s;
}

// The glare composite. The parameters, as the race, the menu and the attract
// scenes set them (race defaults: 1.0, 0.0, 0.99985, 0.92, 0.92, 0.05, which
// leave the picture as it is away from highlights):
const char* const l_hdrFrag = R"(// Scene colour (unit 0), its blurred 128 x 128 glare with mipmaps (unit 1),
// scene depth (unit 2).
//   gamme_threshold      glare brightness (luminance 0..1) above which light
//                        blooms over the scene; 1.0 blooms only what is white.
//   color_offset         how far below gamme_threshold the bloom already
//                        starts, softly: the knee is gamme_threshold - color_offset.
//   luminance_threshold  reach of the bloom: the share of a wide halo (the
//                        glare's coarse mipmap levels, above half the knee)
//                        added besides the near glow; 0 adds only the near glow.
//   offset_depth         depth from which the picture hazes towards the glare;
//                        0.99985 keeps haze to the far distance and the sky.
//   scale_depth          haze gained over the depths from offset_depth to 1.
//   max_depth            most haze anywhere (0..1).
uniform sampler2D base_texture;
uniform sampler2D glare_texture;
uniform sampler2D depth_texture;
uniform float gamme_threshold;
uniform float luminance_threshold;
uniform float offset_depth;
uniform float max_depth;
uniform float scale_depth;
uniform float color_offset;

// The part of c brighter than the knee, in c's own hue.
vec3 over(vec3 c, float knee)
{
    float lum = dot(c, vec3(0.299, 0.587, 0.114));
    return c * (max(lum - knee, 0.0) / max(lum, 0.0001));
}

void main()
{
    vec2 st = gl_TexCoord[0].st;
    vec4 base = texture2D(base_texture, st);
    vec3 glare = texture2D(glare_texture, st).rgb;
    vec3 halo = (texture2D(glare_texture, st, 3.0).rgb + texture2D(glare_texture, st, 5.0).rgb +
                 texture2D(glare_texture, st, 7.0).rgb) / 3.0;
    float depth = texture2D(depth_texture, st).r;
    float knee = gamme_threshold - color_offset;
    // A small highlight is thinned out in the coarse levels, so the halo starts at half the knee.
    vec3 bloom = over(glare, knee) + over(halo, 0.5 * knee) * (4.0 * luminance_threshold);
    float haze = clamp((depth - offset_depth) / max(1.0 - offset_depth, 0.00001) * scale_depth, 0.0, max_depth);
    gl_FragColor = vec4(mix(base.rgb, glare, haze) + bloom, base.a);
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
