// The game view: owns the primary render target that every frame is drawn into,
// brackets each tick's drawing, and presents the target in the window, scaled into the
// largest centred rectangle of its proportions with black bars around it. Where the
// window's back buffer can stand for the target (WindowCopy::FramesIntoWindow), a frame
// of the window's own size is drawn straight into the window instead. It also draws the
// start-up splash picture.
#pragma once

#include "shell/platform/gl_render_target.h"
#include "shell/platform/window_copy.h"

#include <memory>
#include <string>

// A rectangle in view points, origin at the top left.
struct KVRectF {
    float x, y, w, h;
};

// A texture of the view's own: its natural size and the GL name (0 for none).
struct KVTexture {
    int width = 0, height = 0;
    unsigned tid = 0;
};

class KVGLView {
public:
    KVGLView();
    ~KVGLView();
    KVGLView(const KVGLView&) = delete;
    KVGLView& operator=(const KVGLView&) = delete;

    // Makes the context current and loads "splash.png" of the bundle (none when absent).
    void prepareGL();
    // A new primary target when the size differs from the current one (then cleared at
    // the next frame); the same size keeps the target and its pixels.
    void setRenderSize(int width, int height);
    float renderWidth() const { return m_RenderWidth; }
    float renderHeight() const { return m_RenderHeight; }
    void setWaitForVBlank(bool wait);

    // Binds what this tick draws into (the primary target, or the window when the frame
    // goes straight there); with splash, clears it and draws the splash picture.
    void beginRender(bool splash);
    // Binds this tick's framebuffer again (after drawing elsewhere meanwhile).
    void bindFrameTarget();
    // Whether this tick draws straight into the window (the target then holds no frame).
    bool drawsIntoWindow() const { return m_IntoWindow; }
    // Drops this tick's render targets; with flip, draws the primary target into the
    // window (its fill rectangle, renderArea) and presents it. (width, height) is the
    // size the frame was meant for: the blit is scaled unless it is the target's size.
    // beforeSwap, when given, runs between the frame's last drawing and its swap (the GL
    // work already sent off meanwhile).
    void endRender(int width, int height, bool flip, void (*beforeSwap)() = nullptr);
    // Draws the target's texture into the rectangle of the window, linear filtering only
    // when scaled and texture interpolation is on; a picture of the target's own size on
    // whole pixels is copied by windowCopyMethod instead (the same pixels).
    void renderRenderTarget(GLRenderTarget* target, const KVRectF& to, int fromWidth, int fromHeight);
    // Where the primary target goes in the current window (letterboxed unless
    // bTrackWindowSize).
    KVRectF getTrackingFillRect() const;
    // The same for a view of W x H points and a target of width-to-height ratio r.
    static KVRectF FillRect(float W, float H, float r, bool trackWindowSize);

    GLRenderTarget* renderTarget() const { return m_pRenderTarget.get(); }

    // How an unscaled picture goes into the window (chosen for the context by prepareGL).
    WindowCopy::Method windowCopyMethod = WindowCopy::kQuad;
    // Whether a frame of the window's own size is drawn straight into the window (chosen
    // for the context by prepareGL).
    bool framesIntoWindow = false;
    // When set, the target is stretched over the whole window instead of letterboxed.
    bool bTrackWindowSize = false;
    // Where the target was last drawn in the window (the mouse is mapped through it).
    KVRectF renderArea{0, 0, 0, 0};
    // The window's drawable changed size: renderArea becomes where the next frame goes,
    // so that the pointer is mapped through the new bars before that frame is drawn.
    void windowResized();

    // Saves the window's next presented frame (as drawn, bars included) as a PNG file:
    // the whole-game tests read it back.
    void captureNextFrame(const std::string& path) { m_CapturePath = path; }

    // Drawn over every frame the view shows while set (the debug window): into the target
    // of width x height, just before the target goes to the window. The target's pixels
    // are put back once the frame is shown, so the game's own picture never holds it.
    void (*overlay)(int width, int height) = nullptr;

    // Depth testing was turned on (DesktopHooks::depthWanted): the window has no depth
    // buffer, so from then on frames are drawn into the target, which has one, the frame
    // under way included.
    void depthWanted();

private:
    void renderSplash();
    void readWindowSize();
    // Moves the last frame's picture between the target and the window when frames start
    // or stop going straight into the window, so that what a frame draws over is there.
    void carryPictureOver(bool intoWindow);

    // Copies the target into m_pUnderOverlay, or back; false when no copy could be made.
    bool keepUnderOverlay();
    void restoreUnderOverlay();

    std::unique_ptr<GLRenderTarget> m_pRenderTarget;
    std::unique_ptr<GLRenderTarget> m_pUnderOverlay;  // the target's pixels under the overlay
    WindowCopy m_WindowCopy;
    float m_RenderWidth = 0, m_RenderHeight = 0;
    bool m_RequiresClear = true;
    bool m_IntoWindow = false;  // this tick draws straight into the window
    bool m_DepthUsed = false;   // depth testing has been on: frames need the target
    KVTexture m_Splash;
    int m_ViewWidth = 0, m_ViewHeight = 0;  // the window's drawable area, in pixels
    std::string m_CapturePath;
};
