/*
 * Checks how the light table becomes fixed-function OpenGL lighting state. Before each test the
 * fixture opens a 64 x 64 window, resets the table with nnInitLight and clears the light matrix. A
 * test then fills slots with the nnSet* calls and calls nnPutLightSettings, which sends the
 * switched-on slots to GL. It reads the result back from GL queries, from the nngLight table and
 * from the per-class counters and fall-off arrays. One test drives the setters without the
 * fixture's window, and the last one covers the fog calls.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "nn/nnlight.h"
#include "nn/nnmath.h"
#include "nn/nnsystem.h"
#include "support/gl_window.h"

namespace {

// Gives every lit test a fresh GL window and a light table in its initial state, so no test sees
// slots, switches or a light matrix left by another.
class NnLightGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT inside SetUp stops the test before its body when the window cannot be opened, so
        // no GL query runs without a context.
        ASSERT_TRUE(m_win.open(64, 64));
        nnInitLight();
        // A null light matrix means positions and directions are sent as given; one test installs
        // a view matrix to see them moved.
        nnSetLightMatrix(nullptr);
    }
    // The helpers take a GL light number counted from GL_LIGHT0, not a table slot; the tests show
    // that the two differ.
    static bool enabled(int n) { return glIsEnabled(GLenum(GL_LIGHT0 + n)) == GL_TRUE; }
    static void lightv(int n, GLenum what, GLfloat* out) { glGetLightfv(GLenum(GL_LIGHT0 + n), what, out); }
    // Only the first component is returned, which suits single-valued queries such as
    // GL_SPOT_CUTOFF or the attenuations.
    static GLfloat lightf(int n, GLenum what)
    {
        GLfloat v[4] = {0, 0, 0, 0};
        glGetLightfv(GLenum(GL_LIGHT0 + n), what, v);
        return v[0];
    }
    testsupport::GlWindow m_win;
};

}  // namespace

TEST_F(NnLightGL, NothingEnabledDisablesEveryGLLight)
{
    // Every GL light is switched on first, so the put has to switch each one off itself rather
    // than leave GL's state alone.
    for (int n = 0; n < 8; ++n) {
        glEnable(GLenum(GL_LIGHT0 + n));
    }
    nnPutLightSettings();
    for (int n = 0; n < 8; ++n) {
        EXPECT_FALSE(enabled(n)) << n;
    }
    EXPECT_EQ(nngNumParallelLight + nngNumPointLight + nngNumSpotLight, 0);
    GLfloat amb[4];
    // With no light on, the global ambient still reads GL's 0.2 in red and 1 in alpha.
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, amb);
    EXPECT_FLOAT_EQ(amb[0], 0.2f);
    EXPECT_FLOAT_EQ(amb[3], 1.0f);
}

// Parallel lights are numbered in GL before point lights, so the slot-5 parallel light becomes GL
// light 0 and the slot-0 point light becomes GL light 1.
TEST_F(NnLightGL, LightsTakeGLNumbersInClassOrder)
{
    // A point light in slot 0, a parallel light in slot 5.
    NNS_LIGHT_POINT point = {};
    NNS_RGBA white = {1, 1, 1, 1};
    NNS_VECTOR at = {0, 5, 0};
    nnSetUpPointLight(&point, &white, 1, &at, 0, 10);
    nnSetLight(0, &point, NNE_LIGHTTYPE_POINT);
    nnSetLightSwitch(0, NNE_TRUE);
    NNS_LIGHT_PARALLEL par = {};
    NNS_VECTOR down = {0, -1, 0};
    nnSetUpParallelLight(&par, &white, 1, &down);
    nnSetLight(5, &par, NNE_LIGHTTYPE_PARALLEL);
    nnSetLightSwitch(5, NNE_TRUE);
    nnSetLight(9, &par, NNE_LIGHTTYPE_PARALLEL);  // no such slot: ignored
    nnPutLightSettings();

    EXPECT_EQ(nngNumParallelLight, 1);
    EXPECT_EQ(nngNumPointLight, 1);
    GLfloat pos[4];
    lightv(0, GL_POSITION, pos);
    // The direction (0, -1, 0) is negated to the position (0, 1, 0), and w = 0 makes GL treat it
    // as a directional light.
    EXPECT_FLOAT_EQ(pos[1], 1.0f) << "the parallel light shines from -direction";
    EXPECT_FLOAT_EQ(pos[3], 0.0f);
    lightv(1, GL_POSITION, pos);
    EXPECT_FLOAT_EQ(pos[1], 5.0f);
    EXPECT_FLOAT_EQ(pos[3], 1.0f);
    // The point light's fall-off starts at 0 and ends at 10; with a start of 0 the quadratic
    // attenuation is sent as 1e12.
    EXPECT_FLOAT_EQ(lightf(1, GL_QUADRATIC_ATTENUATION), 1e12f) << "fall-off from 0";
    // 0.1 is 1 / (end - start) = 1 / (10 - 0).
    EXPECT_FLOAT_EQ(nngPointLightFallOffScale[0], 0.1f);
    EXPECT_FLOAT_EQ(nngPointLightFallOffEnd[0], 10.0f);
    // A non-spot light is sent with GL's 180-degree cut-off, meaning no cone.
    EXPECT_FLOAT_EQ(lightf(0, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_TRUE(enabled(0) && enabled(1));
    EXPECT_FALSE(enabled(2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NnLightGL, AFifthLightOfAClassIsSwitchedOff)
{
    // After nnInitLight these five slots all count as parallel lights. Only four lights of a class
    // are sent, so the fifth slot's table entry is switched off and GL light 4 stays off.
    for (int n = 0; n < 5; ++n) {
        nnSetLightSwitch(n, NNE_TRUE);
    }
    nnPutLightSettings();
    EXPECT_EQ(nngNumParallelLight, 4);
    EXPECT_EQ(nngLight.LightData[4].bEnable, NNE_FALSE);
    EXPECT_TRUE(enabled(3));
    EXPECT_FALSE(enabled(4));
}

TEST_F(NnLightGL, IntensityScalesColoursButNotAlpha)
{
    nnSetLightSwitch(2, NNE_TRUE);
    // Diffuse (0.25, 0.5, 0.125) times intensity 2 gives (0.5, 1, 0.25), while the alpha of 0.5 is
    // not scaled.
    nnSetLightDiffuseGL(2, 0.25f, 0.5f, 0.125f);
    nnSetLightAlpha(2, 0.5f);
    // Ambient 0.1 times 2 reads back as 0.2, and its alpha stays 1.
    nnSetLightAmbientGL(2, 0.1f, 0.1f, 0.1f);
    nnSetLightIntensity(2, 2);
    nnPutLightSettings();
    GLfloat c[4];
    lightv(0, GL_DIFFUSE, c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[2], 0.25f);
    EXPECT_FLOAT_EQ(c[3], 0.5f);
    lightv(0, GL_AMBIENT, c);
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    lightv(0, GL_SPECULAR, c);
    // The specular read back is also multiplied by the intensity of 2.
    EXPECT_FLOAT_EQ(c[0], 2.0f);
}

TEST_F(NnLightGL, SpotsTakeTheirAnglesAndTheLightMatrix)
{
    NNS_LIGHT_TARGET_SPOT spot = {};
    NNS_RGBA white = {1, 1, 1, 1};
    NNS_VECTOR pos = {0, 10, 0}, target = {0, 0, 0};
    // Angles count 65536 to a turn: the inner angle 0x1000 is 22.5 degrees and the outer angle
    // 0x2000 is 45 degrees. The fall-off runs from 2 to 12.
    nnSetUpTargetSpotLight(&spot, &white, 1, &pos, &target, 0x1000, 0x2000, 2, 12);
    nnSetLight(3, &spot, NNE_LIGHTTYPE_TARGET_SPOT);
    nnSetLightSwitch(3, NNE_TRUE);
    nnSetLightSwitch(6, NNE_TRUE);
    nnSetLightType(6, NNE_LIGHTTYPE_ROTATION_SPOT);
    nnSetLightAngle(6, 0x800, 0x800);  // no angle to fade over
    NNS_MATRIX view;
    nnMakeTranslateMatrix(&view, 0, 0, -20);
    nnSetLightMatrix(&view);
    nnPutLightSettings();

    // Both the target spot in slot 3 and the rotation spot in slot 6 count as spot lights; slot 3
    // becomes GL light 0.
    EXPECT_EQ(nngNumSpotLight, 2);
    // The cut-off is the outer angle, 45 degrees, and the exponent is left at 0.
    EXPECT_FLOAT_EQ(nngLight.LightData[3].SpotCutoff, 45.0f);
    EXPECT_EQ(nngLight.LightData[3].SpotExponent, 0.0f);
    EXPECT_FLOAT_EQ(lightf(0, GL_SPOT_CUTOFF), 45.0f);
    GLfloat p[4];
    lightv(0, GL_POSITION, p);
    // The position (0, 10, 0), moved by the translation (0, 0, -20), reads back as (0, 10, -20).
    EXPECT_FLOAT_EQ(p[1], 10.0f);
    EXPECT_FLOAT_EQ(p[2], -20.0f) << "stored in eye space of the light matrix";
    lightv(0, GL_SPOT_DIRECTION, p);
    // The direction runs from the position to the target, (0, -10, 0), normalised to (0, -1, 0).
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    // 0.1 is 1 / (12 - 2).
    EXPECT_FLOAT_EQ(nngSpotLightFallOffScale[0], 0.1f);
    // The scale is 1 / (cos outer - cos inner); since cos 45 degrees is smaller than cos 22.5
    // degrees, it is negative.
    EXPECT_NEAR(nngSpotLightAngleScale[0], 1.0f / (nnCos(0x2000) - nnCos(0x1000)), 1e-3f);
    // Equal inner and outer angles leave nothing to fade over, so the scale is the fixed value
    // -1e12.
    EXPECT_EQ(nngSpotLightAngleScale[1], -1e12f);
    // The rotation spot becomes GL light 1 and is sent with no quadratic attenuation.
    EXPECT_FLOAT_EQ(lightf(1, GL_QUADRATIC_ATTENUATION), 0.0f);
}

// GL refuses a cut-off between 90 and 180 degrees (and exponents outside 0
// to 128): what is sent stays in GL's range and inside the light's cone.
TEST_F(NnLightGL, SpotValuesGLRefusesAreSentInItsRange)
{
    // For rotation spots, the outer field is the angle passed to nnSetLightAngle. For raw GL
    // lights, cutoff and exponent are passed directly. want* is what GL must report back.
    struct Case {
        const char* what;
        NNF_LIGHTTYPE type;
        Angle32 outer;  // rotation spot: by angle; raw GL light: cutoff and exponent
        Float cutoff, exponent;
        Float wantCutoff, wantExponent;
    } cases[] = {
        {"outer angle 135 degrees", NNE_LIGHTTYPE_ROTATION_SPOT, 0x6000, 0, 0, 90, 0},
        {"outer angle 90 degrees", NNE_LIGHTTYPE_ROTATION_SPOT, 0x4000, 0, 0, 90, 0},
        {"outer angle 30 degrees", NNE_LIGHTTYPE_ROTATION_SPOT, 0x1555, 0, 0, 0x1555 * 360.0f / 65536, 0},
        {"outer angle 180 degrees", NNE_LIGHTTYPE_ROTATION_SPOT, 0x8000, 0, 0, 180, 0},
        {"outer angle 270 degrees", NNE_LIGHTTYPE_ROTATION_SPOT, 0xC000, 0, 0, 90, 0},
        {"raw light, cutoff 120", NNE_LIGHTTYPE_STANDARD_GL, 0, 120, 5, 90, 5},
        {"raw light, cutoff -3, exponent 300", NNE_LIGHTTYPE_STANDARD_GL, 0, -3, 300, 0, 128},
        {"raw light, exponent -1", NNE_LIGHTTYPE_STANDARD_GL, 0, 45, -1, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is reset for each case, so one case's type or angles cannot leak into the
        // next.
        nnInitLight();
        nnSetLightType(0, c.type);
        nnSetLightSwitch(0, NNE_TRUE);
        if (c.type == NNE_LIGHTTYPE_ROTATION_SPOT) {
            // The inner angle stays 0x800 (11.25 degrees); only the outer angle changes between
            // cases.
            nnSetLightAngle(0, 0x800, c.outer);
        } else {
            nnSetLightSpotEffectGL(0, c.exponent, c.cutoff);
        }
        nnPutLightSettings();
        // A cut-off or exponent outside GL's range would raise GL_INVALID_VALUE here.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_NEAR(lightf(0, GL_SPOT_CUTOFF), c.wantCutoff, 1e-3f);
        EXPECT_NEAR(lightf(0, GL_SPOT_EXPONENT), c.wantExponent, 1e-3f);
    }
}

// No window is opened: the setters below only write the nngLight table and compute sizes.
TEST(NnLight, SettersWorkOnTheTable)
{
    nnInitLight();
    nnSetLightRotation(1, NNE_ROTATETYPE_XYZ, 0, 0x4000, 0);  // a quarter turn about Y
    // A quarter turn about Y leaves the direction along -x with no z part.
    EXPECT_NEAR(nngLight.LightData[1].Direction.x, -1.0f, 1e-4f);
    EXPECT_NEAR(nngLight.LightData[1].Direction.z, 0.0f, 1e-4f);
    // Turning by x = 0x4000 in ZXY order points the direction along +y.
    nnSetLightRotation(1, NNE_ROTATETYPE_ZXY, 0x4000, 0, 0);
    EXPECT_NEAR(nngLight.LightData[1].Direction.y, 1.0f, 1e-4f);
    nnSetLightFallOff(2, 4, 8);
    // A fall-off from 4 to 8 stores a quadratic attenuation of 1/16.
    EXPECT_FLOAT_EQ(nngLight.LightData[2].QuadraticAttenuation, 1.0f / 16);
    // Slots 8 and -1 are outside the table; the calls return without writing anything.
    nnSetLightSwitch(8, NNE_TRUE);  // past the table
    nnSetLightPosition(-1, 1, 1, 1);
    // These are the expected buffer sizes, in bytes, for a rotation spot and for light type 0x40.
    EXPECT_EQ(nnEstimateLightBufferSize(NNE_LIGHTTYPE_ROTATION_SPOT), 68u);
    EXPECT_EQ(nnEstimateLightBufferSize(0x40), 100u);

    NNS_LIGHT_STANDARD_GL raw = {};
    NNS_RGBA amb = {0.1f, 0.2f, 0.3f, 1}, dif = {1, 1, 1, 1};
    const Float at[4] = {1, 2, 3, 1};
    NNS_VECTOR dir = {0, 0, -1};
    // The raw light has its own ambient, a position with w = 1, a direction along -z, exponent 4,
    // cut-off 30, and attenuations 1, 0.5 and 0.
    nnSetUpStandardLightGL(&raw, &amb, &dif, &dif, at, &dir, 4, 30, 1, 0.5f, 0);
    nnSetLightIntensity(7, 3);
    nnSetLight(7, &raw, NNE_LIGHTTYPE_STANDARD_GL);
    // Setting a raw GL light puts the slot's intensity back to 1, although it was set to 3 just
    // before.
    EXPECT_EQ(nngLight.LightData[7].Intensity, 1.0f);
    EXPECT_EQ(nngLight.LightData[7].Ambient.g, 0.2f) << "a raw light keeps its ambient";
    EXPECT_EQ(nngLight.LightData[7].SpotCutoff, 30.0f);
    EXPECT_EQ(nngLight.LightData[7].LinearAttenuation, 0.5f);
}

TEST_F(NnLightGL, FogOffStartsBeyondTheFarClip)
{
    // The far clip distance is written directly; the fog-off values below are derived from it.
    nngClip3d.f_clip = 500;
    nnSetFogLinearGL(10, 100);
    nnSetFogColor(0.5f, 0.25f, 0);
    nnSetFogSwitch(NNE_TRUE);
    EXPECT_EQ(nnGetFogSwitch(), NNE_TRUE);
    nnPutFogSwitchGL(nnGetFogSwitch());
    GLfloat v[4];
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    glGetFloatv(GL_FOG_START, v);
    EXPECT_EQ(v[0], 10.0f);
    glGetFloatv(GL_FOG_END, v);
    EXPECT_EQ(v[0], 100.0f);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_LINEAR);
    glGetFloatv(GL_FOG_COLOR, v);
    EXPECT_EQ(v[1], 0.25f);
    // The fog colour's alpha reads back as 1, though only r, g and b were given.
    EXPECT_EQ(v[3], 1.0f);

    nnPutFogSwitchGL(NNE_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    glGetFloatv(GL_FOG_START, v);
    // With fog off, it starts at the far clip (500) and ends one unit beyond it (501), so nothing
    // inside the view is fogged.
    EXPECT_EQ(v[0], 500.0f);
    glGetFloatv(GL_FOG_END, v);
    EXPECT_EQ(v[0], 501.0f);
    nnSetFogExp2GL(0.5f);
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP2);
    EXPECT_EQ(nngFogDensity, 0.5f);
    // The fog switch is left off so later tests do not draw with fog.
    nnSetFogSwitch(NNE_FALSE);
}
