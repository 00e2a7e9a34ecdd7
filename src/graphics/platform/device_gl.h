// Helpers the GL half of the device shares between its files.
#pragma once

#include <cstdint>

struct Texture;

// Binds g_CurrentFrameBuffer, or the primary render target's framebuffer while none is current.
void BindCurrentFramebuffer();
// Gives a render-target texture an empty RGBA8 GL texture of its size and a framebuffer
// with it as colour attachment, reporting each failing step with its label.
void CreateRenderTargetObjects(Texture* texture);
// The GL error pending, or 0.
unsigned PendingGLError();
// The rectangle of a texture's CPU-side pixels as a new managed block; found is false
// (and the result null) when the texture has none.
uint32_t* CopyCPUSideRect(Texture* texture, int x, int y, int w, int h, bool& found);
