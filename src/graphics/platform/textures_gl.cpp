// Texture records and their GL objects: creation (lazy for blobs and CPU pixels),
// the binding cache, uploads from PNG, "RAW " and PVR blobs, and freeing.
#include "graphics/graphics.h"
#include "graphics/image_blob.h"
#include "graphics/image_ops.h"
#include "graphics/platform/device_gl.h"
#include "graphics/platform/gl.h"
#include "graphics/png_decode.h"
#include "graphics/pvrtc.h"
#include "graphics/render_states.h"
#include "graphics/texture.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps a linked list of texture records and makes their GL textures and framebuffers. A record
// from a blob or from CPU pixels starts without a GL name; SetTexture notices that at the first
// bind, and _CreateTexture then picks the upload path from the blob's kind. Render targets get
// their GL objects at once. The binding cache spares repeated binds, so code that binds a texture
// directly must call _InvalidateTextureState around it. FlushTexture drops only the GL side, which
// the next bind rebuilds, while FreeTexture ends the record too.
Texture* Texture::ms_pFirst = nullptr;
// pLastTexture is what was last asked for, and null goes with texturing switched off.
// pLastActualTexture is what was last bound in GL, and it survives a spell of untextured drawing.
TextureBindState g_TextureBinding;

namespace {
constexpr int kMaxCPUTextureSide = 2048;

Texture* NewLinkedTexture()
{
    // kNoGLName means the GL object is still to be made, which is the value SetTexture tests for.
    // It is not the same as 0, GL's default texture. New records go in at the head of the list.
    auto* texture = new Texture;
    texture->glTexture = kNoGLName;
    texture->glFramebuffer = kNoGLName;
    texture->next = Texture::ms_pFirst;
    Texture::ms_pFirst = texture;
    return texture;
}

bool HasGLName(uint32_t name) { return name != kNoGLName && name != 0; }

// Works on whichever texture is bound. GL keeps these parameters in the texture object, so they
// are set again at each real bind. Neither minifying filter reads mipmap levels, so a texture with
// only level 0 is complete.
void ApplyTextureSettings()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, g_GLStates.g_TextureFilterMag ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, g_GLStates.g_TextureFilterMin ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    g_GLStates.g_TextureWrapModeU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    g_GLStates.g_TextureWrapModeV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

// Leaves the new texture bound without telling the cache, so callers invalidate the cache first.
GLuint GenAndBind()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}

void UploadRGBA8(int width, int height, const void* pixels)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

bool LoadTextureFromPNG(Texture* texture)
{
    int width = 0, height = 0;
    // The last argument allows scaling, unless the record was created as not scalable. A null
    // result leaves glTexture at kNoGLName, so SetTexture binds 0 and creation is tried again at a
    // later bind.
    unsigned char* pixels = ReadPNGFile(texture->blob, static_cast<int>(texture->blobSize), &width, &height,
                                        (texture->flags & kTextureNoScale) == 0);
    if (pixels == nullptr) {
        dbg_csol->Output("LoadTextureFromPNG :: a PNG error occured\n");
        return false;
    }
    _InvalidateTextureState();
    // The record holds the decoded size times g_TextureScale, while GL gets the decoded size
    // itself. A picture decoded to 256 wide at a scale of 2 is recorded as 512.
    SetTextureSize(texture, width * g_TextureBinding.g_TextureScale, height * g_TextureBinding.g_TextureScale, 1);
    GLuint name = GenAndBind();
    UploadRGBA8(width, height, pixels);
    // The pixels belong to the decoder. glTexImage2D has copied them by the time it returns, so
    // they can go now but not earlier.
    FreePNGFile();
    texture->glTexture = name;
    texture->format = eTextureFormat_RGBA8;
    return true;
}

void CreateFromRaw(Texture* texture)
{
    BlobLayout layout;
    // A layout that can't be read returns before a GL name is made, so nothing leaks and the
    // record keeps its old size.
    if (!ReadRawLayout(texture->blob, texture->blobSize, layout)) return;
    SetTextureSize(texture, layout.width, layout.height, 1);
    GLuint name = GenAndBind();
    const unsigned char* texels = texture->blob + layout.dataOffset;
    if (layout.rawFormat == 1) {
        texture->format = eTextureFormat_RGBA4;
        // 16-bit rows are packed without gaps.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, layout.width, layout.height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                     texels);
        // Back to GL's default of 4, which the other uploads count on. Under that default a row of
        // 3 texels of 16 bits, 6 bytes long, would be read as 8 and each later row would be
        // shifted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        texture->format = eTextureFormat_RGBA8;
        UploadRGBA8(layout.width, layout.height, texels);
    }
    texture->glTexture = name;
}

void CreateFromPVR(Texture* texture)
{
    BlobLayout layout;
    if (!ReadPVRLayout(texture->blob, texture->blobSize, layout)) return;
    SetTextureSize(texture, layout.width, layout.height, 1);
    // The blocks are decompressed on the CPU before the upload, so the GL texture is plain RGBA8.
    texture->format = eTextureFormat_RGBA8;
    // Must come before the upload call, which writes into whichever texture is bound.
    GLuint name = GenAndBind();
    GLUploadPVRTTexture(0, 0, texture->blob, texture->blobSize);
    texture->glTexture = name;
}

void CreateFromPixels(Texture* texture)
{
    log_csol->Output("Texture #1 %d,%d\n", texture->width, texture->height);
    if (texture->cpuPixels == nullptr) {
        // A render target whose GL objects were dropped: its former contents are lost.
        CreateRenderTargetObjects(texture);
        return;
    }
    log_csol->Output("Texture #2 %d,%d\n", texture->width, texture->height);
    GLErrorCheck("GLError  #1");
    GLuint name = 0;
    glGenTextures(1, &name);
    GLErrorCheck("GLError  #2");
    glBindTexture(GL_TEXTURE_2D, name);
    GLErrorCheck("GLError  #3");
    UploadRGBA8(texture->width, texture->height, texture->cpuPixels);
    GLErrorCheck("GLError  #4");
    texture->glTexture = name;
}

// Makes the GL texture of a record at its first use.
void _CreateTexture(Texture* texture)
{
    // The creators below bind textures directly. Clearing the cache also makes SetTexture carry
    // out its own bind and settings afterwards, even if this record was the last one bound.
    _InvalidateTextureState();
    if (texture->blob == nullptr) {
        CreateFromPixels(texture);
        return;
    }
    switch (GetBlobKind(texture->blob, texture->blobSize)) {
    case BlobKind::PNG:
        log_csol->Output("Texture #3 %d,%d\n", texture->width, texture->height);
        GLErrorCheck("GLError  #5");
        LoadTextureFromPNG(texture);
        GLErrorCheck("GLError  #6");
        break;
    case BlobKind::Raw: CreateFromRaw(texture); break;
    case BlobKind::PVR: CreateFromPVR(texture); break;
    // glTexture stays kNoGLName, so SetTexture falls back to binding 0.
    case BlobKind::None: dbg_csol->Output("FAILED\n"); break;
    }
}

void DeleteGLObjects(Texture* texture)
{
    if (HasGLName(texture->glTexture)) {
        GLuint name = texture->glTexture;
        glDeleteTextures(1, &name);
    }
    if (HasGLName(texture->glFramebuffer)) {
        GLuint name = texture->glFramebuffer;
        // The framebuffer's name has to be passed on before it is deleted, since GL may hand the
        // same name out again.
        ForgetRenderBuffer(static_cast<int>(name));
        glDeleteFramebuffers(1, &name);
    }
    // With kNoGLName back in place, the next SetTexture builds the GL objects anew.
    texture->glTexture = kNoGLName;
    texture->glFramebuffer = kNoGLName;
}

// A freed or flushed record must not stay in the binding cache: its address or its GL
// name can come back for another texture.
void ForgetBinding(Texture* texture)
{
    if (g_TextureBinding.pLastTexture == texture || g_TextureBinding.pLastActualTexture == texture)
        _InvalidateTextureState();
}
}  // namespace

// Packs width - 1 into bits 0 to 12, height - 1 into bits 13 to 25 and levels - 1 into bits 26 to
// 31. The clamps keep each value inside its field, so 0 packs like 1 and 9000 like 8192. For 256 x
// 128 with one level the result is 255 | 127 << 13, or 0xFE0FF.
uint32_t PackTextureSize(int width, int height, int levels)
{
    auto field = [](int n) { return static_cast<uint32_t>(std::clamp(n, 1, 8192) - 1); };
    return field(width) | field(height) << 13 | (static_cast<uint32_t>(std::clamp(levels, 1, 64) - 1) << 26);
}

// The one place that keeps the plain and the packed size in step. Only the packed form is clamped.
void SetTextureSize(Texture* texture, int width, int height, int levels)
{
    texture->width = width;
    texture->height = height;
    texture->packedSize = PackTextureSize(width, height, levels);
}

void _InvalidateTextureState()
{
    g_TextureBinding.pLastTexture = nullptr;
    g_TextureBinding.pLastActualTexture = nullptr;
    // A null pLastTexture has to mean that texturing is off in GL, because SetTexture returns
    // early when asked for null while the cache already holds null.
    glDisable(GL_TEXTURE_2D);
}

void UpdateCurrentTextureSettings()
{
    if (g_TextureBinding.pLastTexture != nullptr && g_TextureBinding.pLastActualTexture != nullptr)
        ApplyTextureSettings();
}

// Needs the record's width and height set beforehand. It also serves to rebuild a target whose GL
// objects were flushed.
void CreateRenderTargetObjects(Texture* texture)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    GLErrorCheck("glGenTextures");
    glBindTexture(GL_TEXTURE_2D, name);
    GLErrorCheck("glBindTexture");
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLErrorCheck("glTexParameterf");
    // Null pixels reserve the storage without filling it. The framebuffer needs that storage to be
    // complete.
    UploadRGBA8(texture->width, texture->height, nullptr);
    GLErrorCheck("glTexImage2D");
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    GLErrorCheck("glGenFramebuffersOES");
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLErrorCheck("glBindFramebufferOES(1)");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    GLErrorCheck("glFramebufferTexture2DOES");
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("Ooops frame buffer Kaput 0x%04x (%d)\n", status, status);
        std::fflush(stdout);
        // Nothing can be drawn into it: the texture is left without a framebuffer.
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = kNoGLName;
    } else {
        // A new target starts transparent black, not with whatever the memory held.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys both the scissor test and the colour mask, so each is opened up for it;
        // otherwise part of the picture or some channels would keep stray contents.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Graphics::SetRenderState(eRS_ColourWriteEnable, g_GLStates.g_ColourWriteEnable);
        // The scissor test is left on, whatever it was before.
        glEnable(GL_SCISSOR_TEST);
    }
    texture->glTexture = name;
    texture->glFramebuffer = framebuffer;
    // The new framebuffer was bound above only for its set-up, so drawing has to go back to the
    // current target.
    BindCurrentFramebuffer();
    GLErrorCheck("glBindFramebufferOES(2)");
    // The texture is bound now, behind the cache's back.
    _InvalidateTextureState();
}

Texture* Graphics::CreateTexture(int width, int height, int levels, int flags, int format)
{
    GLErrorCheck("CreateTexture");
    if (width <= 0 || height <= 0) {
        // Never uploaded: binding it binds GL's default texture.
        Texture* texture = NewLinkedTexture();
        // All ones is also what PackTextureSize gives for 8192 x 8192 with 64 levels, matching the
        // sizes set below.
        texture->packedSize = 0xFFFFFFFFu;
        texture->width = texture->height = 8192;
        // 0 and not kNoGLName, so that SetTexture doesn't try to create anything. HasGLName
        // rejects 0 as well, which keeps CopySurface and DeleteGLObjects away from GL's default
        // texture.
        texture->glTexture = 0;
        texture->glFramebuffer = 0;
        texture->format = format;
        return texture;
    }
    Texture* texture = NewLinkedTexture();
    texture->format = format;
    _InvalidateTextureState();
    if (!(flags & eTextureFlags_RenderTarget)) {
        int w = GetPOW2Size(width), h = GetPOW2Size(height);
        SetTextureSize(texture, w, h, levels);
        log_csol->Output("Texture is new texture - %d,%d\n", w, h);
        // Only CPU memory is taken here; the upload waits for the first SetTexture. The cast comes
        // first so that the product is worked out in size_t and not in int.
        texture->cpuBlock = MemoryManager::Alloc(static_cast<size_t>(w) * h * 4 + 16, __FILE__, __LINE__, false);
        texture->cpuPixels = static_cast<uint32_t*>(texture->cpuBlock);
        return texture;
    }
    // A render target keeps the exact size asked for and gets no CPU pixels. Null cpuPixels is how
    // CreateFromPixels and CopySurface later tell it apart.
    SetTextureSize(texture, width, height, 64);
    log_csol->Output("Texture is a render target - %d,%d\n", width, height);
    CreateRenderTargetObjects(texture);
    return texture;
}

Texture* Graphics::CreateTextureFromFile(unsigned char* blob, unsigned size, ImageInfo* info, int format, bool scalable)
{
    Texture* texture = NewLinkedTexture();
    // The blob is kept by pointer and read again when the GL texture is made, also after a flush,
    // so it must outlive the record. FreeTexture releases it only if ownsBlob is set.
    texture->blob = blob;
    texture->blobSize = size;
    texture->format = format;
    if (!scalable) texture->flags = kTextureNoScale;
    // Reads just the size and format from the blob, with no decoding and no GL call. It has to run
    // before info is filled. If it fails, the record is still returned, with the format passed in.
    _SetTextureInfo(texture);
    if (info != nullptr) {
        info->width = texture->width;
        info->height = texture->height;
        info->bitsPerPixel = texture->format == eTextureFormat_RGBA8 ? 32 : 16;
        info->format = texture->format;
    }
    return texture;
}

Texture* Graphics::CreateTextureFromData(unsigned char* pixels, int width, int height, ImageInfo* info, int)
{
    if (info != nullptr) {
        info->width = GetPOW2Size(width);
        info->height = GetPOW2Size(height);
        info->bitsPerPixel = 32;
        info->format = eTextureFormat_RGBA8;
    }
    Texture* texture = CreateTexture(width, height, 1, eTextureFlags_None, eTextureFormat_RGBA8);
    // Copies the picture into the record's own store, so the caller keeps its pixels. For an empty
    // size CreateTexture gives the placeholder record and this call returns at once.
    CopySurface(texture, 0, width, height, pixels);
    return texture;
}

// The source rows are tightly packed, width pixels each. A 100 x 60 picture in a 128 x 64 store
// takes row 1 from source pixel 100 to store pixel 128, and the last 28 columns and 4 rows are
// cleared to 0.
bool Graphics::CopySurface(Texture* texture, int, int width, int height, void* pixels)
{
    if (texture == nullptr || width <= 0 || height <= 0) return true;
    // Pictures larger than the store are cut to it.
    int rows = std::min(height, texture->height), columns = std::min(width, texture->width);
    const auto* source = static_cast<const uint32_t*>(pixels);
    if (texture->cpuPixels != nullptr) {
        if (width < texture->width || height < texture->height)
            std::memset(texture->cpuPixels, 0, static_cast<size_t>(texture->width) * texture->height * 4);
        for (int y = 0; y < rows; ++y)
            std::memcpy(texture->cpuPixels + static_cast<size_t>(y) * texture->width,
                        source + static_cast<size_t>(y) * width, static_cast<size_t>(columns) * 4);
    }
    log_csol->Output("Check TextureID\n");
    // Without a GL name there is nothing to refresh yet: the first SetTexture uploads the CPU
    // pixels just written.
    if (HasGLName(texture->glTexture)) {
        _InvalidateTextureState();
        glBindTexture(GL_TEXTURE_2D, texture->glTexture);
        log_csol->Output("Check glTexParameterf\n");
        log_csol->Output("Check glTexImage2D\n");
        if (texture->cpuPixels != nullptr) {
            UploadRGBA8(texture->width, texture->height, texture->cpuPixels);
        } else {
            // A render target keeps no CPU pixels: the picture goes straight into its GL texture.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, source);
            // Row length is global GL state, so it goes back to 0, meaning rows as long as the
            // upload is wide. It was set because columns can be smaller than width when the
            // picture was cut.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        _InvalidateTextureState();
    }
    log_csol->Output("finished!!\n");
    return true;
}

void Graphics::FreeTexture(Texture* texture)
{
    if (texture == nullptr) return;
    // A pending batch must not keep a pointer to the dead record. Vertices still waiting in it are
    // then drawn untextured.
    if (g_Batch.g_pLastTexture == texture) g_Batch.g_pLastTexture = nullptr;
    // Has to come before the GL names are deleted and the record goes away.
    ForgetBinding(texture);
    DeleteGLObjects(texture);
    if (texture->ownsBlob) MemoryManager::Free(texture->blob);
    MemoryManager::Free(texture->cpuBlock);
    // Walks the links and not the records, so removing the head needs no special case.
    for (Texture** link = &Texture::ms_pFirst; *link != nullptr; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            break;
        }
    }
    delete texture;
}

// Keeps the record, its blob and its CPU pixels, from which the next SetTexture rebuilds the
// texture. A render target comes back cleared.
void Graphics::FlushTexture(Texture* texture)
{
    if (texture == nullptr) return;
    ForgetBinding(texture);
    DeleteGLObjects(texture);
}

void Graphics::UpdateTexture(Texture* texture)
{
    if (texture != nullptr) texture->flags &= ~1u;
}

void Graphics::SetTexture(int, Texture* texture)
{
    if (texture == g_TextureBinding.pLastTexture || !g_Device.g_GraphicsInitialised) return;
    if (texture != nullptr) {
        // Creation clears the cache and switches texturing off, so it must precede the enable and
        // the comparison below.
        if (texture->glTexture == kNoGLName) _CreateTexture(texture);
        glEnable(GL_TEXTURE_2D);
        if (texture != g_TextureBinding.pLastActualTexture) {
            // Still kNoGLName here means creation failed, and GL's default texture is bound in its
            // place.
            glBindTexture(GL_TEXTURE_2D, texture->glTexture == kNoGLName ? 0 : texture->glTexture);
            ++g_TextureBinding.g_numTextureSwaps;
            ApplyTextureSettings();
            g_TextureBinding.pLastActualTexture = texture;
        }
    } else {
        // The binding itself stays and pLastActualTexture still names it. Going from a texture to
        // null and back to the same texture costs an enable, but no second bind or swap count.
        glDisable(GL_TEXTURE_2D);
    }
    g_TextureBinding.pLastTexture = texture;
}

void Graphics::SetTextureBlending(bool modulate)
{
    // Vertices already batched must be drawn under the old mode, and the flush reads
    // g_TextureModulate to choose how to draw them, so it comes before both changes.
    Flush();
    g_GLStates.g_TextureModulate = modulate;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modulate ? GL_MODULATE : GL_REPLACE);
}

bool getTextureInfo(Texture* texture)
{
    int width = 0, height = 0;
    if (!ReadPNGSize(texture->blob, static_cast<int>(texture->blobSize), &width, &height)) return false;
    SetTextureSize(texture, width, height, 1);
    texture->format = eTextureFormat_RGBA8;
    return true;
}

// Returns false and leaves the record untouched if the blob is unknown or its header can't be
// read. The formats set here match those the creators set when they upload.
bool _SetTextureInfo(Texture* texture)
{
    BlobLayout layout;
    switch (GetBlobKind(texture->blob, texture->blobSize)) {
    case BlobKind::PNG: return getTextureInfo(texture);
    case BlobKind::Raw:
        if (!ReadRawLayout(texture->blob, texture->blobSize, layout)) return false;
        SetTextureSize(texture, layout.width, layout.height, 1);
        texture->format = layout.rawFormat == 1 ? eTextureFormat_RGBA4 : eTextureFormat_RGBA8;
        return true;
    case BlobKind::PVR:
        if (!ReadPVRLayout(texture->blob, texture->blobSize, layout)) return false;
        SetTextureSize(texture, layout.width, layout.height, 1);
        texture->format = eTextureFormat_RGBA8;
        return true;
    case BlobKind::None: break;
    }
    return false;
}

// Uploads to the texture bound at the time, which the caller must have arranged. Anything but a
// readable PVR blob is dropped silently. The picture is unpacked into a temporary RGBA block of 4
// bytes a pixel.
void GLUploadPVRTTexture(int, int, const void* blob, uint32_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(blob);
    BlobLayout layout;
    if (GetBlobKind(bytes, size) != BlobKind::PVR || !ReadPVRLayout(bytes, size, layout)) return;
    auto* rgba = static_cast<unsigned char*>(
        MemoryManager::Alloc(static_cast<size_t>(layout.width) * layout.height * 4, __FILE__, __LINE__, false));
    PVRTCDecompress(bytes + layout.dataOffset, layout.pvrBitsPerPixel == 2, layout.width, layout.height, rgba);
    UploadRGBA8(layout.width, layout.height, rgba);
    MemoryManager::Free(rgba);
}

namespace {
// The CPU-side pixels of a texture and the row stride they are laid out with.
uint32_t* CPUSidePixels(Texture* texture, bool& decoded, int& width, int& height)
{
    // When decoded comes back true the pixels are the PNG decoder's, and the caller must call
    // FreePNGFile after using them. Otherwise they belong to the record or its blob and must not
    // be freed. Width and height are meaningful only with a non-null result.
    decoded = false;
    if (texture->cpuPixels != nullptr) {
        width = texture->width;
        height = texture->height;
        return texture->cpuPixels;
    }
    BlobLayout layout;
    switch (GetBlobKind(texture->blob, texture->blobSize)) {
    case BlobKind::PNG: {
        unsigned char* pixels = ReadPNGFile(texture->blob, static_cast<int>(texture->blobSize), &width, &height, true);
        decoded = pixels != nullptr;
        return reinterpret_cast<uint32_t*>(pixels);
    }
    case BlobKind::Raw:
        // The result is an array of 32-bit pixels, so 16-bit raw blobs give null, as do PVR blobs.
        if (!ReadRawLayout(texture->blob, texture->blobSize, layout) || layout.rawFormat == 1) return nullptr;
        width = layout.width;
        height = layout.height;
        return reinterpret_cast<uint32_t*>(texture->blob + layout.dataOffset);
    default: return nullptr;
    }
}

// Uploads level 0, then halves the picture in place and uploads each smaller level,
// stopping before a level made from a side below 4.
void gluBuild2DMipmaps(int width, int height, uint32_t* pixels)
{
    int level = 0;
    UploadRGBA8(width, height, pixels);
    // A 16 x 8 picture gives levels of 16 x 8, 8 x 4 and 4 x 2, then stops as the height is below
    // 4. The caller's pixels are overwritten on the way.
    while (width >= 4 && height >= 4) {
        int w = width / 2, h = height / 2;
        HalfTextureRGBA(w, h, pixels, width, height, pixels);
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        width = w;
        height = h;
    }
}
}  // namespace

uint32_t* _GetCPUSideTextureData(Texture* texture, bool& decoded)
{
    int width = 0, height = 0;
    return CPUSidePixels(texture, decoded, width, height);
}

// Copies the rectangle out of the CPU-side pixels; parts outside the picture come back as 0.
uint32_t* CopyCPUSideRect(Texture* texture, int x, int y, int w, int h, bool& found)
{
    bool decoded = false;
    int width = 0, height = 0;
    uint32_t* source = CPUSidePixels(texture, decoded, width, height);
    found = source != nullptr;
    if (source == nullptr) return nullptr;
    // The caller owns this block and frees it through MemoryManager. Skipped pixels are never
    // written, so the zeros outside the picture depend on the block starting out cleared.
    auto* result =
        static_cast<uint32_t*>(MemoryManager::Alloc(static_cast<size_t>(w) * h * 4, __FILE__, __LINE__, true));
    for (int row = 0; row < h; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= height) continue;
        for (int column = 0; column < w; ++column) {
            // With x = -2 and w = 4, columns 0 and 1 are skipped and columns 2 and 3 take source
            // columns 0 and 1.
            int sx = x + column;
            if (sx >= 0 && sx < width)
                result[static_cast<size_t>(row) * w + column] = source[static_cast<size_t>(sy) * width + sx];
        }
    }
    // Only after the copy, since source points into the decoder's pixels.
    if (decoded) FreePNGFile();
    return result;
}

// Loads a PNG at once, with mipmaps, and not at first use. Returns the GL name, or -1 when
// decoding fails, in which case the record's size, format and GL name stay as they were.
int loadTexture(Texture* texture)
{
    _InvalidateTextureState();
    kvPNGFile file;
    file.data = texture->blob;
    file.size = static_cast<int>(texture->blobSize);
    if (!ReadPNG(&file)) {
        dbg_csol->Output("a PNG error occured\n");
        return -1;
    }
    SetTextureSize(texture, file.width, file.height, 1);
    GLuint name = GenAndBind();
    log_csol->Output("width=%d, height=%d, stride=%d bit_depth=%d, color_type=%d\n", file.width, file.height,
                     file.rowBytes, 8, PNG_COLOR_TYPE_RGBA);
    gluBuild2DMipmaps(file.width, file.height, reinterpret_cast<uint32_t*>(file.pixels));
    // These pixels belong to the local file record, so FreePNG releases them and not FreePNGFile.
    // The mipmap builder has overwritten them by now.
    FreePNG(&file);
    texture->glTexture = name;
    texture->format = eTextureFormat_RGBA8;
    return static_cast<int>(name);
}
