// The game view: owns the primary render target that every frame is drawn into,
// brackets each tick's drawing, and presents the target letterboxed in the window.
#pragma once

#include "shell/platform/gl_render_target.h"

#include <memory>

struct ViewRect {
    int x, y, w, h;
};

class KVGLView {
public:
    // Makes a new primary render target when the size changes.
    void setRenderSize(int width, int height);
    // Makes the context current and binds the primary target for this tick's drawing;
    // clears it to black after a resize, and when splash is true (the start-up splash
    // picture is then drawn over it).
    void beginRender(bool splash);
    // Drops this tick's render targets; with flip, draws the primary target letterboxed
    // into bounds of the window and presents it.
    void endRender(const ViewRect& bounds, bool flip);
    // Draws the target's texture into the largest rectangle of its shape centred in bounds.
    void renderRenderTarget(GLRenderTarget* target, const ViewRect& bounds);

    GLRenderTarget* renderTarget() const { return m_pRenderTarget.get(); }

private:
    std::unique_ptr<GLRenderTarget> m_pRenderTarget;
    bool m_ClearRequested = false;
};
