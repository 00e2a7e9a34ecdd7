// Copies a render target into the window pixel for pixel, for a picture shown at the
// target's own size on whole pixels: a framebuffer blit, or on a renderer that draws in
// system memory a copy through memory that needs no rendering pass. Such a renderer is
// also told apart here, since frames of the window's own size are drawn straight into
// the window there.
#pragma once

#include <vector>

class GLRenderTarget;

class WindowCopy {
public:
    enum Method {
        kQuad,           // no copy: the picture is drawn as a textured quad
        kBlit,           // glBlitFramebuffer from the target
        kThroughMemory,  // the target's rows read top first, then copied as a block
    };
    // What suits the current context: through memory on Mesa's software rasterizers (a
    // blit there between a target, whose rows grow upwards, and the window, stored top row
    // first, is a rendering pass of every rasterizer thread), the quad for a multisampled
    // window, else the blit.
    static Method Choose();
    // True on Mesa's software rasterizers under X11 with a single-sampled window: there any
    // copy of a frame into the window costs a pass of the rasterizer threads or a read of
    // the picture, while the window's back buffer keeps its pixels across a swap (the
    // window system copies it out), so it can stand for the target: a frame of the window's
    // own size is drawn straight into it.
    static bool FramesIntoWindow();

    WindowCopy() = default;
    ~WindowCopy();
    WindowCopy(const WindowCopy&) = delete;
    WindowCopy& operator=(const WindowCopy&) = delete;

    // Copies the target to the window framebuffer (bound for drawing), its bottom left
    // pixel at (x, bottom) counted in GL's way from the window's bottom left. Every GL
    // setting the copy needs is put back; false when the method cannot copy (kQuad, or the
    // staging framebuffer is incomplete): the caller draws the quad.
    bool copy(const GLRenderTarget& target, int x, int bottom, Method method);

private:
    bool prepare(int width, int height);
    void release();

    unsigned m_Texture = 0, m_Framebuffer = 0;
    int m_Width = 0, m_Height = 0;
    bool m_Complete = false;
    std::vector<unsigned char> m_Rows;  // the target's pixels, top row first, BGRA
};
