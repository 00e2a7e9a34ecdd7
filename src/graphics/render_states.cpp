// The deferred render-state manager.
#include "graphics/render_states.h"

#include "graphics/graphics.h"

#include <cstring>

namespace {
// Defers state changes by keeping a pending and an applied value for each state, with a dirty bit
// wherever the two differ. Setters touch only the pending side; Flush sends the dirty entries to
// Graphics and copies them to the applied side. Force marks a fixed set dirty as well, for when
// the device may have lost what was applied.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// States 1-8, 10-13, 15-18, 20, 21, 23 and 24: the ones Force sends again.
constexpr uint32_t kForcedRenderStates = 0x1B7BDFE;
// Entries 0 to 9: all four states of stages 0 and 1, and the two filters of stage 2.
constexpr uint64_t kForcedSamplerEntries = 0x3FF;
}  // namespace

RenderStateManager g_States;

RenderStateManager::RenderStateManager()
{
    // Indexed by eRenderState, so the order must match the enum; slots 6 and 7, for example, hold
    // the blend pair 5 and 6.
    const unsigned defaults[eRS_Count] = {
        0, 0, 3, 1, 1, 0, 5, 6, 0, 0, 1, 5, 1, 0, 0, 0, 1, FloatBits(0.0f), FloatBits(1.0f), 0, 0, 0, 0, 3, 15,
    };
    std::memcpy(m_Applied, defaults, sizeof m_Applied);
    std::memcpy(m_Pending, defaults, sizeof m_Pending);
    std::memset(m_AppliedSampler, 0, sizeof m_AppliedSampler);
    std::memset(m_PendingSampler, 0, sizeof m_PendingSampler);
}

void RenderStateManager::SetRenderState(eRenderState state, unsigned value)
{
    if (state < 0 || state >= eRS_Count || value == m_Pending[state]) return;
    // Going back to the applied value clears the bit: with 0 applied, setting 1 and then 0 before
    // a flush sends nothing.
    if (value != m_Applied[state])
        m_RenderDirty |= 1u << state;
    else
        m_RenderDirty &= ~(1u << state);
    m_Pending[state] = value;
}

void RenderStateManager::SetSamplerState(int stage, eSamplerState state, unsigned value)
{
    // Stage 1 with eSS_AddressU gives entry 1 * 4 + 2 = 6.
    int entry = stage * 4 + state;
    if (entry < 0 || entry >= kSamplerEntries || value == m_PendingSampler[entry]) return;
    if (value != m_AppliedSampler[entry])
        m_SamplerDirty |= uint64_t{1} << entry;
    else
        m_SamplerDirty &= ~(uint64_t{1} << entry);
    m_PendingSampler[entry] = value;
}

void RenderStateManager::Flush()
{
    for (int n = 0; m_RenderDirty != 0 && n < eRS_Count; ++n) {
        if (!(m_RenderDirty & (1u << n))) continue;
        Graphics::SetRenderState(static_cast<eRenderState>(n), m_Pending[n]);
        m_Applied[n] = m_Pending[n];
        m_RenderDirty &= ~(1u << n);
    }
    for (int e = 0; m_SamplerDirty != 0 && e < kSamplerEntries; ++e) {
        if (!(m_SamplerDirty & (uint64_t{1} << e))) continue;
        // The entry number goes in as the state: entries past 3 (other stages) store nothing.
        Graphics::SetSamplerState(e / 4, static_cast<eSamplerState>(e), m_PendingSampler[e]);
        m_AppliedSampler[e] = m_PendingSampler[e];
        m_SamplerDirty &= ~(uint64_t{1} << e);
    }
    m_RenderDirty = 0;
    m_SamplerDirty = 0;
}

void RenderStateManager::Force()
{
    // Assigning drops the bits already set, so the loops below add back waiting changes outside
    // the fixed masks, such as state 9 or sampler entry 12.
    m_RenderDirty = kForcedRenderStates;
    m_SamplerDirty = kForcedSamplerEntries;
    // What is pending goes out: the applied values, unless something is waiting to change them.
    for (int n = 0; n < eRS_Count; ++n)
        if (m_Pending[n] != m_Applied[n]) m_RenderDirty |= 1u << n;
    for (int e = 0; e < kSamplerEntries; ++e)
        if (m_PendingSampler[e] != m_AppliedSampler[e]) m_SamplerDirty |= uint64_t{1} << e;
    Flush();
}
