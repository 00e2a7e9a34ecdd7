// Render and sampler states applied to OpenGL at once, and the D3D-to-GL conversions.
#include "graphics/display.h"
#include "graphics/graphics.h"
#include "graphics/platform/gl.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"

#include <cstring>

// Turns Direct3D-style state values into immediate GL calls and mirrors those that are needed
// again later. GL takes the two blend factors in one call, and likewise the alpha comparison with
// its reference, while callers set them one at a time; the mirror supplies the other half. Clear
// reads the colour mask back from it, and TransparentTexelsDrawNothing judges the blend, alpha and
// filter settings by it. SetRenderState does not flush the batch itself.
GLStateMirror g_GLStates;
static_assert(GL_ZERO == 0 && GL_GREATER == 0x0204, "the mirror's start values are GL_ZERO and GL_GREATER");

namespace {
// Indexed by the Direct3D blend value, 1 to 11, so 5 gives GL_SRC_ALPHA. Entry 0 just fills the
// gap, and the order must not change.
const GLenum kBlendFactors[] = {
    GL_ZERO,
    GL_ZERO,
    GL_ONE,
    GL_SRC_COLOR,
    GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA_SATURATE,
};
// Indexed by the Direct3D comparison, 1 to 7, so 4 gives GL_LEQUAL. Direct3D's 8, "always", lies
// outside the table and gets GL_ALWAYS from the fallback in ConvertComparison.
const GLenum kComparisons[] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
unsigned& g_AlphaFunc = g_GLStates.g_AlphaFunc;

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0. Fog distances
// arrive packed this way in an unsigned value.
float BitsToFloat(unsigned bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// Values outside 1 to 11 become GL_ZERO. extra may be null; otherwise it receives -1.
int ConvertBlend(int blend, int* extra)
{
    if (extra) *extra = -1;
    return (blend >= 1 && blend <= 11) ? static_cast<int>(kBlendFactors[blend]) : GL_ZERO;
}

int ConvertComparison(int comparison)
{
    return (comparison >= 1 && comparison <= 7) ? static_cast<int>(kComparisons[comparison]) : GL_ALWAYS;
}

// Returns the winding to treat as the front, or -1 for no culling. GL culls back faces by default,
// so 1 makes counter-clockwise the front and clockwise triangles disappear.
int ConvertCull(int cull)
{
    if (cull == 1) return GL_CCW;
    if (cull == 2) return GL_CW;
    return -1;
}

// Gives a float because glFogf takes the mode in that form. Values other than 0, 1 and 2 mean
// linear fog.
float ConvertFogMode(int fog)
{
    if (fog == 0) return 0.0f;
    if (fog == 1) return static_cast<float>(GL_EXP);
    if (fog == 2) return static_cast<float>(GL_EXP2);
    return static_cast<float>(GL_LINEAR);
}

void Graphics::SetRenderStateEx(int state, unsigned value) { SetRenderState(static_cast<eRenderState>(state), value); }

void Graphics::SetRenderState(eRenderState state, unsigned value)
{
    switch (state) {
    case eRS_ZEnable:
        g_GLStates.g_ZEnable = value != 0;
        if (value != 0) g_Display.desktop.depthWanted();
        GL_Switch(GL_DEPTH_TEST, value != 0);
        break;
    case eRS_ZWriteEnable: glDepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
    case eRS_AlphaTestEnable: GL_Switch(GL_ALPHA_TEST, value != 0); break;
    case eRS_SrcBlend:
        g_GLStates.g_SrcBlend = ConvertBlend(static_cast<int>(value), nullptr);
        glBlendFunc(g_GLStates.g_SrcBlend, g_GLStates.g_DestBlend);
        break;
    case eRS_DestBlend:
        g_GLStates.g_DestBlend = ConvertBlend(static_cast<int>(value), nullptr);
        glBlendFunc(g_GLStates.g_SrcBlend, g_GLStates.g_DestBlend);
        break;
    case eRS_CullMode: {
        g_GLStates.g_CullMode = static_cast<int>(value);
        int front = ConvertCull(static_cast<int>(value));
        if (front < 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(front);
        }
        break;
    }
    // Setting the reference also selects GL_GREATER, so a different comparison has to be set after
    // it. The byte is scaled to 0 to 1: 128 becomes about 0.502.
    case eRS_AlphaRef:
        g_GLStates.g_AlphaRef = value;
        g_AlphaFunc = GL_GREATER;
        glAlphaFunc(GL_GREATER, static_cast<float>(value) / 255.0f);
        break;
    case eRS_AlphaFunc:
        g_AlphaFunc = ConvertComparison(static_cast<int>(value));
        glAlphaFunc(g_AlphaFunc, static_cast<float>(g_GLStates.g_AlphaRef) / 255.0f);
        break;
    case eRS_AlphaBlendEnable: GL_Switch(GL_BLEND, value != 0); break;
    case eRS_FogEnable:
        g_GLStates.g_FogState = value != 0;
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        // Density matters to the two exponential modes; linear fog uses start and end instead.
        glFogf(GL_FOG_DENSITY, 1.0f);
        GL_Switch(GL_FOG, value != 0);
        break;
    case eRS_FogColour: {
        // Red is the low byte, so 0x00FF8000 gives red 0, green about 0.5 and blue 1. The top byte
        // is ignored.
        const float colour[4] = {(value & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                                 ((value >> 16) & 0xFF) / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, colour);
        break;
    }
    case eRS_FogTableMode: glFogf(GL_FOG_MODE, ConvertFogMode(static_cast<int>(value))); break;
    case eRS_FogStart: glFogf(GL_FOG_START, BitsToFloat(value)); break;
    case eRS_FogEnd: glFogf(GL_FOG_END, BitsToFloat(value)); break;
    case eRS_Lighting:
        g_GLStates.g_LightingEnable = value != 0;
        GL_Switch(GL_LIGHTING, value != 0);
        break;
    // Bits 1, 2, 4 and 8 open red, green, blue and alpha, so 7 writes colour and leaves the
    // target's alpha alone.
    case eRS_ColourWriteEnable:
        g_GLStates.g_ColourWriteEnable = value;
        glColorMask((value & 1) ? GL_TRUE : GL_FALSE, (value & 2) ? GL_TRUE : GL_FALSE,
                    (value & 4) ? GL_TRUE : GL_FALSE, (value & 8) ? GL_TRUE : GL_FALSE);
        break;
    default:
        // Fill mode, shade mode and the unnamed states are only stored.
        break;
    }
}

// Tells whether a texel of alpha 0 is sure to leave the target unchanged, either because the alpha
// test rejects it or because blending adds nothing. Settings it cannot vouch for give false.
bool Graphics::TransparentTexelsDrawNothing()
{
    if (g_GLStates.g_TextureFilterMag == 0 || g_GLStates.g_TextureFilterMin == 0)
        return false;  // linear: neighbours blend in
    if (g_States.Applied(eRS_AlphaTestEnable) != 0) {
        // Alpha 0 fails "greater than" any reference, and "equal" or "at least" one above 0.
        if (g_AlphaFunc == GL_GREATER || g_AlphaFunc == GL_NEVER) return true;
        // With a reference of 0, alpha 0 would pass both comparisons and be drawn.
        if ((g_AlphaFunc == GL_EQUAL || g_AlphaFunc == GL_GEQUAL) && g_GLStates.g_AlphaRef > 0) return true;
    }
    if (g_States.Applied(eRS_AlphaBlendEnable) == 0) return false;
    // Even an invisible texel would write its depth and could hide what is drawn behind it later.
    if (g_States.Applied(eRS_ZEnable) != 0 && g_States.Applied(eRS_ZWriteEnable) != 0) return false;
    // With source alpha 0 the source term is 0, and the target is multiplied by 1 - 0 or by 1, so
    // it keeps its value.
    return g_GLStates.g_SrcBlend == GL_SRC_ALPHA &&
           (g_GLStates.g_DestBlend == GL_ONE_MINUS_SRC_ALPHA || g_GLStates.g_DestBlend == GL_ONE);
}

// The stage number is ignored, so one set of filter and wrap values serves them all. States other
// than these four return before the texture settings are refreshed.
void Graphics::SetSamplerState(int, eSamplerState state, unsigned value)
{
    switch (static_cast<int>(state)) {
    case eSS_MagFilter: g_GLStates.g_TextureFilterMag = value; break;
    case eSS_MinFilter: g_GLStates.g_TextureFilterMin = value; break;
    case eSS_AddressU: g_GLStates.g_TextureWrapModeU = value; break;
    case eSS_AddressV: g_GLStates.g_TextureWrapModeV = value; break;
    default: return;
    }
    UpdateCurrentTextureSettings();
}
