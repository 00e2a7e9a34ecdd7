// Deferred render states: what is pending, what is sent, and in what order.
#include "graphics/device_fixture.h"

#include "graphics/graphics.h"
#include "graphics/graphics_3d.h"
#include "graphics/platform/gl.h"
#include "graphics/render_device.h"
#include "graphics/render_states.h"

namespace {
// Room for one value: a name that returns several, such as GL_VIEWPORT, would write past it. If
// OpenGL rejects the name, the result stays 0.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLfloat Float(GLenum name)
{
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}
}  // namespace

class RenderStateTest : public DeviceTest {};

TEST_F(RenderStateTest, RequestingTheAppliedValueLeavesNothingPending)
{
    GR_Device_Set_Blend_Ext(5, 6);
    EXPECT_EQ(g_States.RenderDirtyMask(), 0u);
    // A state is pending while its requested value differs from the applied one, and bit n of the
    // mask stands for state n. Asking for the applied value again therefore clears the bit without
    // a flush.
    g_States.SetRenderState(eRS_AlphaBlendEnable, 0);
    EXPECT_EQ(g_States.RenderDirtyMask(), 1u << eRS_AlphaBlendEnable);
    g_States.SetRenderState(eRS_AlphaBlendEnable, 1);
    EXPECT_EQ(g_States.RenderDirtyMask(), 0u) << "set and set back before a flush costs nothing";
    g_States.SetSamplerState(0, eSS_AddressU, 0);
    // The sampler mask is 64 bits wide, so the 1 is widened before the shift. For stage 0 the bit
    // is the state's own number.
    EXPECT_EQ(g_States.SamplerDirtyMask(), uint64_t{1} << eSS_AddressU);
    g_States.SetSamplerState(0, eSS_AddressU, 1);
    EXPECT_EQ(g_States.SamplerDirtyMask(), 0u);
}

TEST_F(RenderStateTest, FrontEndRequestsTheSpecifiedStates)
{
    struct Case {
        const char* name;
        void (*request)();
        eRenderState state;
        unsigned value;
    };
    // Each row checks one state, which is why the subtractive blend appears twice. The write mask
    // has one bit per channel from red upwards: red and blue give 1 + 4 = 5.
    const Case cases[] = {
        {"subtractive blend source", [] { GR_Device_Set_Blend(3); }, eRS_SrcBlend, 1},
        {"subtractive blend destination", [] { GR_Device_Set_Blend(3); }, eRS_DestBlend, 4},
        {"unknown blend is normal", [] { GR_Device_Set_Blend(7); }, eRS_DestBlend, 6},
        {"additive blend", [] { GR_Device_Set_Blend(1); }, eRS_DestBlend, 2},
        {"colour write mask", [] { GR_Device_Set_Colour_Write_Enable(true, false, true, false); },
         eRS_ColourWriteEnable, 5},
        {"z buffer stays off in 2D", [] { SetZBuffer(true); }, eRS_ZEnable, 0},
        {"culling", [] { GR_Device_Set_Culling(true); }, eRS_CullMode, 2},
        {"flat shading", [] { GR_Device_Set_Shading(false); }, eRS_ShadeMode, 1},
        {"fog on is linear", [] { GR_Device_Set_Fog(true, 0x0000FF, 10, 100); }, eRS_FogTableMode, 3},
        {"fog colour gets full alpha", [] { GR_Device_Set_Fog(true, 0x0000FF, 10, 100); }, eRS_FogColour, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request();
        // Nothing has been flushed, so the value is read from the pending side.
        EXPECT_EQ(g_States.Pending(c.state), c.value);
        // Later rows must not inherit a request: fog or culling left on would carry over into the
        // next case.
        testgfx::ResetSettings();
    }
}

TEST_F(RenderStateTest, FlushSendsTheStatesToGL)
{
    GR_Device_Set_Blend(1);
    GR_Device_Set_Culling(true);
    GR_Device_Set_Fog(true, 0x0000FF, 10, 100);
    // The requests above are only recorded; the queries below would still see the old values
    // without this flush.
    Graphics::Flush();
    EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Culling was requested as mode 2, and the winding it stands for reaches OpenGL through the
    // front face setting.
    EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CW);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(Integer(GL_FOG_MODE), GL_LINEAR);
    EXPECT_EQ(Float(GL_FOG_START), 10.0f);
    GLfloat fog[4];
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_EQ(fog[0], 1.0f) << "red comes from the lowest byte of the script colour";
    EXPECT_EQ(fog[2], 0.0f);
}

TEST_F(RenderStateTest, AlphaReferenceGoesOutBeforeTheFunction)
{
    GR_Device_Set_Alpha_Test_Func(3);  // equal
    GR_Device_Set_Alpha_Test_Ref(51);
    Graphics::Flush();
    // OpenGL takes function and reference in one call, so sending the reference also sends a
    // function, greater-than. With both pending, the function has to go out last for equal to
    // survive.
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_EQUAL);
    EXPECT_FLOAT_EQ(Float(GL_ALPHA_TEST_REF), 51 / 255.0f);
    // Changing only the reference makes the function greater-than again.
    GR_Device_Set_Alpha_Test_Ref(102);
    Graphics::Flush();
    // This time the reference alone was pending, so nothing followed to put equal back.
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_FLOAT_EQ(Float(GL_ALPHA_TEST_REF), 102 / 255.0f);
}

TEST_F(RenderStateTest, ResetRebuildsStatesAndInterpolationFollowsTheWindowFlags)
{
    GR_Device_Set_Texture_Interpolation(true);
    GR_Device_Set_Blend(1);
    Graphics::Flush();
    EXPECT_TRUE(GR_Device_Get_Texture_Interpolation());
    // The log is compared whole, which fixes the order of the steps: surfaces are freed first,
    // then the device is reset and cleared, and the settings are set up last.
    std::string log = ConsoleOutput([] { EXPECT_TRUE(GR_Device_Reset()); });
    EXPECT_EQ(log, "Free all surfaces\nGraphics::Reset()\nGraphics::Clear()\nD3D Settings Init\n");
    // The device was opened with flags 0: no interpolation.
    EXPECT_FALSE(GR_Device_Get_Texture_Interpolation());
    EXPECT_EQ(g_States.Applied(eRS_DestBlend), 2u) << "the remembered blend survives the reset";
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
}

// The settings' reset puts what a game changed back to the start values and sends them,
// where the device reset keeps them.
TEST_F(RenderStateTest, SettingsResetSendsTheStartValues)
{
    GR_Device_Set_Blend(1);
    GR_Device_Set_Culling(true);
    GR_Device_Set_Alpha_Test_Func(3);
    GR_Device_Set_Perspective(false);
    Graphics::Flush();
    GR_Device_Settings_Reset();
    // The reset leaves its values pending until this flush, and the two OpenGL queries at the end
    // depend on it.
    Graphics::Flush();
    EXPECT_EQ(g_RenderSettings.set_sblend, 5);
    EXPECT_EQ(g_RenderSettings.set_dblend, 6);
    EXPECT_FALSE(g_RenderSettings.set_cull);
    EXPECT_EQ(GR_Device_Get_Alpha_Test_Func(), 5u);
    EXPECT_TRUE(g_RenderSettings.set_perspective);
    EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_CULL_FACE), GL_FALSE);
}

TEST_F(RenderStateTest, ConversionsFollowTheTables)
{
    int extra = 0;
    EXPECT_EQ(ConvertBlend(11, &extra), GL_SRC_ALPHA_SATURATE);
    // The variable started at 0, so -1 proves that the function wrote to it. The next call shows
    // that the pointer may also be null.
    EXPECT_EQ(extra, -1);
    EXPECT_EQ(ConvertBlend(12, nullptr), GL_ZERO);
    EXPECT_EQ(ConvertComparison(7), GL_GEQUAL);
    EXPECT_EQ(ConvertComparison(0), GL_ALWAYS);
    EXPECT_EQ(ConvertCull(1), GL_CCW);
    // Mode 3 has no winding and gives -1, whereas the fog conversion answers an unknown mode such
    // as 9 with linear.
    EXPECT_EQ(ConvertCull(3), -1);
    EXPECT_EQ(ConvertFogMode(2), static_cast<float>(GL_EXP2));
    EXPECT_EQ(ConvertFogMode(9), static_cast<float>(GL_LINEAR));
}

TEST_F(RenderStateTest, ThreeDModeSwitchesTheWishesAndTheDepth)
{
    EXPECT_TRUE(GR_3D_Set_Mode(true));
    // The depth buffer request that 2D mode holds at 0 goes through once 3D mode is on.
    EXPECT_EQ(g_States.Pending(eRS_ZEnable), 1u);
    GR_3D_Set_Depth(20000);
    // Depth is clamped to 16000 either side of 0, so 20000 becomes 16000.
    EXPECT_EQ(g_3D.GR_Depth, 16000.0f);
    GR_3D_Set_Depth(-20000);
    EXPECT_EQ(g_3D.GR_Depth, -16000.0f);
    EXPECT_TRUE(GR_3D_Set_Mode(false));
    EXPECT_EQ(g_States.Pending(eRS_ZEnable), 0u);
    GR_3D_Set_Depth(50);
    // Back in 2D mode the depth given is ignored and 0 is stored, even for 50, which is well
    // inside the range.
    EXPECT_EQ(g_3D.GR_Depth, 0.0f);
}
