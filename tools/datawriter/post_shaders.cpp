#include "datawriter/post_shaders.h"

#include "datawriter/demo_tree.h"

#include <cmath>
#include <cstdio>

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

// The glare's blur, one axis per pass along the direction in the third and
// fourth texture coordinates; the glare runs the upward pass (0, 1) first
// and the pass across (1, 0) second, each at the source's size.
//   colour: seven taps one texel apart, the near glow (as blur2Frag).
//   alpha:  the halo, a wide blur of the light over 35 texels; the upward
//           pass starts it from the colour's luminance, the pass across
//           carries on from the alpha the upward pass left. Beyond the
//           colour's taps it reads pairs of texels in one bilinear tap.
// The full-size composite then makes one plain lookup for glow and halo.
std::string glareBlurFrag()
{
    const double sigma = 6.5;
    auto g = [&](int x) { return std::exp(-double(x) * x / (2.0 * sigma * sigma)); };
    double total = 0.0;
    for (int x = -17; x <= 17; ++x) {
        total += g(x);
    }
    char line[160];
    std::string s = R"(uniform sampler2D base_texture;

vec4 tap(vec2 st)
{
    return texture2D(base_texture, st);
}

void main()
{
    vec2 st = gl_TexCoord[0].st;
    float across = gl_TexCoord[0].p;
    vec2 step = gl_TexCoord[0].pq * vec2(abs(dFdx(st.s)), abs(dFdy(st.t)));
    vec4 c0 = tap(st);
    vec4 c1 = tap(st + step) + tap(st - step);
    vec4 c2 = tap(st + 2.0 * step) + tap(st - 2.0 * step);
    vec4 c3 = tap(st + 3.0 * step) + tap(st - 3.0 * step);
    vec3 glow = c0.rgb * 0.179340 + c1.rgb * 0.168475 + c2.rgb * 0.139670 + c3.rgb * 0.102185;
    // What the halo spreads: light in the upward pass, its own alpha across.
    vec4 light = vec4(dot(c0.rgb, vec3(0.299, 0.587, 0.114)), dot(c1.rgb, vec3(0.299, 0.587, 0.114)),
                      dot(c2.rgb, vec3(0.299, 0.587, 0.114)), dot(c3.rgb, vec3(0.299, 0.587, 0.114)));
    light = mix(light, vec4(c0.a, c1.a, c2.a, c3.a), across);
)";
    std::snprintf(line, sizeof line, "    float halo = dot(light, vec4(%.6f, %.6f, %.6f, %.6f));\n", g(0) / total,
                  g(1) / total, g(2) / total, g(3) / total);
    s += line;
    for (int x = 4; x < 17; x += 2) {
        std::snprintf(line, sizeof line,
                      "    vec4 p%d = tap(st + %.1f * step) + tap(st - %.1f * step);\n"
                      "    halo += mix(dot(p%d.rgb, vec3(0.299, 0.587, 0.114)), p%d.a, across) * %.6f;\n",
                      x, x + 0.5, x + 0.5, x, x, (g(x) + g(x + 1)) / total);
        s += line;
    }
    s += "    gl_FragColor = vec4(glow, halo);\n}\n";
    return s;
}

// The glare composite. The parameters, as the race, the menu and the attract
// scenes set them (race defaults: 1.0, 0.0, 0.99985, 0.92, 0.92, 0.05, which
// leave the picture as it is away from highlights):
const char* const l_hdrFrag = R"(// Scene colour (unit 0), its blurred 128 x 128 glare (unit 1: near glow in
// the colour, the wide halo's light in the alpha), scene depth (unit 2).
//   gamme_threshold      glare brightness (luminance 0..1) above which light
//                        blooms over the scene; 1.0 blooms only what is white.
//   color_offset         how far below gamme_threshold the bloom already
//                        starts, softly: the knee is gamme_threshold - color_offset.
//   luminance_threshold  reach of the bloom: the share of a wide halo (the
//                        glare's alpha above half the knee; white light, or
//                        the near glow's hue where that is as bright) added
//                        besides the near glow; 0 adds only the near glow.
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
    vec4 glow = texture2D(glare_texture, st);
    vec3 glare = glow.rgb;
    float depth = texture2D(depth_texture, st).r;
    float knee = gamme_threshold - color_offset;
    // The halo takes the near glow's hue where that is as bright, else it is white light.
    // A small highlight is thinned out in the wide halo, so the halo starts at half the knee.
    float near_light = dot(glare, vec3(0.299, 0.587, 0.114));
    float far_light = max(glow.a, 0.0001);
    vec3 halo = vec3(max(far_light - near_light, 0.0)) + glare * (far_light / max(near_light, far_light));
    vec3 bloom = over(glare, knee) + halo * (max(far_light - 0.5 * knee, 0.0) / far_light * 4.0 * luminance_threshold);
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
        {"gauss2.frag", glareBlurFrag()},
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
