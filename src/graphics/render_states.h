// Render and sampler states in the Direct3D vocabulary, and the manager that defers
// them: setters only change pending values, and the next batch flush sends to GL
// just the states whose pending value differs from the applied one.
#pragma once

#include <cstdint>

enum eRenderState : int {
    eRS_None0 = 0,
    eRS_ZEnable = 1,
    eRS_FillMode = 2,
    eRS_ShadeMode = 3,
    eRS_ZWriteEnable = 4,
    eRS_AlphaTestEnable = 5,
    eRS_SrcBlend = 6,
    eRS_DestBlend = 7,
    eRS_CullMode = 8,
    eRS_None9 = 9,
    eRS_AlphaRef = 10,
    eRS_AlphaFunc = 11,
    eRS_AlphaBlendEnable = 12,
    eRS_FogEnable = 13,
    eRS_None14 = 14,
    eRS_FogColour = 15,
    eRS_FogTableMode = 16,
    eRS_FogStart = 17,
    eRS_FogEnd = 18,
    eRS_None19 = 19,
    eRS_None20 = 20,
    eRS_Lighting = 21,
    eRS_None22 = 22,
    eRS_None23 = 23,
    eRS_ColourWriteEnable = 24,
    eRS_Count = 25,
};

enum eSamplerState : int {
    eSS_MagFilter = 0,
    eSS_MinFilter = 1,
    eSS_AddressU = 2,
    eSS_AddressV = 3,
};

class RenderStateManager {
public:
    static constexpr int kSamplerEntries = 32;  // 8 stages x 4 states

    RenderStateManager();
    void SetRenderState(eRenderState state, unsigned value);
    void SetSamplerState(int stage, eSamplerState state, unsigned value);
    // Sends every pending state in ascending number and makes it applied.
    void Flush();
    // Marks every meaningful state pending and flushes, to bring GL in line with the applied values.
    void Force();

    bool IsDirty() const { return m_RenderDirty != 0 || m_SamplerDirty != 0; }
    uint32_t RenderDirtyMask() const { return m_RenderDirty; }
    uint64_t SamplerDirtyMask() const { return m_SamplerDirty; }
    unsigned Applied(eRenderState state) const { return m_Applied[state]; }
    unsigned Pending(eRenderState state) const { return m_Pending[state]; }
    unsigned AppliedSampler(int entry) const { return m_AppliedSampler[entry]; }

private:
    uint32_t m_RenderDirty = 0;
    unsigned m_Applied[eRS_Count];
    unsigned m_Pending[eRS_Count];
    uint64_t m_SamplerDirty = 0;
    unsigned m_AppliedSampler[kSamplerEntries];
    unsigned m_PendingSampler[kSamplerEntries];
};

extern RenderStateManager g_States;

// D3D values to GL ones.
int ConvertBlend(int blend, int* extra);
int ConvertComparison(int comparison);
int ConvertCull(int cull);
float ConvertFogMode(int fog);

// What Graphics::SetRenderState last sent to GL, kept for other code (the overlay
// restores them); GLStateMirror{} is a fresh context's.
struct GLStateMirror {
    int g_ZEnable = 0, g_LightingEnable = 0, g_FogState = 0, g_CullMode = 0;
    unsigned g_ColourWriteEnable = 15;
    unsigned g_AlphaRef = 128;
    int g_SrcBlend = 0, g_DestBlend = 0;  // GL_ZERO
    unsigned g_AlphaFunc = 0x0204;        // GL_GREATER
    // Texture settings of stage 0, applied to every texture when it is bound.
    unsigned g_TextureFilterMag = 0, g_TextureFilterMin = 0, g_TextureWrapModeU = 1, g_TextureWrapModeV = 1;
    bool g_TextureModulate = true;  // texels times the vertex colour (else the texel alone)
};
extern GLStateMirror g_GLStates;
