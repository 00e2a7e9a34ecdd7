// An off-screen render target: an RGBA8 texture and a 24-bit depth renderbuffer
// behind one framebuffer object. The game view draws every frame into one.
#pragma once

class GLRenderTarget {
public:
    GLRenderTarget(float width, float height);  // stores the size and creates the GL objects
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    bool create();
    void bindRenderTarget();
    void unbindRenderTarget();
    void bindTexture();
    void unbindTexture();
    float width() const { return m_Width; }
    float height() const { return m_Height; }
    float aspectWbyH() const { return m_Width / m_Height; }
    // Writes the target's pixels, top row first, as an 8-bit RGBA PNG file.
    bool saveToPNGNamed(const char* path);
    bool isOk() const { return m_bOk; }
    unsigned textureName() const { return m_TextureName; }
    unsigned renderBuffer() const { return m_RenderBuffer; }

private:
    float m_Width, m_Height;
    unsigned m_TextureName = 0;
    unsigned m_DepthTextureName = 0;
    unsigned m_RenderBuffer = 0;
    bool m_bOk = false;
};
