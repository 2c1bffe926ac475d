#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassRecord.h"

class Object;
struct RenderSurfaceBase;

// What the internal calls of the texture classes and other modules need of
// textures; the texture module installs the page that answers them.
// The defaults stand for a player without textures: nothing made, sizes and
// values 0, initialisation refused, nothing readable. Textures come as Object,
// as programs below the texture module name them, and the texture calls take
// every kind. Main thread.
//
// What loading asks of textures, from the loading thread and the main-thread
// integration, is the second interface below.
class TextureServices
{
public:
    virtual ~TextureServices() = default;

    // Storage under the label and a default 2D texture in it, not yet
    // registered: the caller gives it its instance identifier and defaults.
    // Null when none can be made.
    virtual Object* ConstructTexture2D(MemoryLabel /*label*/, ObjectCreationMode /*mode*/) { return nullptr; }

    // The texture kind's own answers.
    virtual int32_t TextureGetDataWidth(Object& /*texture*/) { return 0; }
    virtual int32_t TextureGetDataHeight(Object& /*texture*/) { return 0; }
    // For a 2D texture 1/width and 1/height, or its stored values.
    virtual Vector2f TextureGetTexelSize(Object& /*texture*/) { return Vector2f(); }
    // What GUI drawing asks to place a texture whose data is padded: the
    // stored (GPU) size, mip levels, dimension (2 = 2D), usage mode (6 = data
    // padded in a larger texture) and whether it draws unscaled at any size.
    virtual int32_t TextureGetGPUWidth(Object& /*texture*/) { return 0; }
    virtual int32_t TextureGetGPUHeight(Object& /*texture*/) { return 0; }
    virtual bool TextureHasMipMap(Object& /*texture*/) { return false; }
    virtual int32_t TextureGetDimension(Object& /*texture*/) { return 0; }
    // True for exactly a 2D texture (not a derived class) in the 8-bit alpha
    // format, such as a font's glyph atlas: the UI shader then adds white to
    // its colour.
    virtual bool TextureIsAlphaOnly(Object& /*texture*/) { return false; }
    virtual int32_t TextureGetUsageMode(Object& /*texture*/) { return 0; }
    virtual bool TextureIsNoScaling(Object& /*texture*/) { return false; }
    // False for invalid parameters. Scripts pass an image count of 1 and -1
    // for the value after it.
    virtual bool TextureInitTexture(Object& /*texture*/, int32_t /*width*/, int32_t /*height*/, int32_t /*format*/, bool /*mipmap*/,
                                    int32_t /*imageCount*/, int32_t /*-1 from scripts*/, intptr_t /*nativeTexture*/)
    {
        return false;
    }

    // Decodes PNG or JPEG bytes into a 2D texture, resizing it to the image;
    // false when they do not decode (the texture then holds the decoder's
    // placeholder).
    virtual bool TextureLoadImage(Object& /*texture*/, const uint8_t* /*bytes*/, size_t /*length*/) { return false; }

    // ---- What a font's atlas needs of its 2D texture ----
    // Rebuilds the mipmaps and uploads.
    virtual void TextureUpdateImageData(Object& /*texture*/) {}
    // Whether the texture has been uploaded, and marking its content as only
    // on the device.
    virtual bool TextureIsUploaded(Object& /*texture*/) { return false; }
    virtual void TextureSetUnreloadable(Object& /*texture*/, bool /*unreloadable*/) {}
    // The device texture and the colour space uploads pass; 0 without one.
    virtual uint32_t TextureGetDeviceID(Object& /*texture*/) { return 0; }
    virtual int32_t TextureGetUploadColorSpace(Object& /*texture*/) { return 0; }

    // Stored fields.
    virtual int32_t TextureGetWrapMode(Object& /*texture*/) { return 0; }
    virtual bool TextureIsReadable(Object& /*texture*/) { return false; }
    virtual int32_t RenderTextureGetWidth(Object& /*renderTexture*/) { return 0; }
    virtual int32_t RenderTextureGetHeight(Object& /*renderTexture*/) { return 0; }
    // A render texture's colour and depth surfaces (null until it is created),
    // and the release of its GPU surfaces.
    virtual RenderSurfaceBase* RenderTextureGetColorSurface(Object& /*renderTexture*/) { return nullptr; }
    virtual RenderSurfaceBase* RenderTextureGetDepthSurface(Object& /*renderTexture*/) { return nullptr; }
    virtual void RenderTextureRelease(Object& /*renderTexture*/) {}

    // 0 linear, 1 gamma; the texture applies its settings again when the
    // space changed.
    virtual void TextureSetColorSpace(Object& /*texture*/, int32_t /*colorSpace*/) {}
    // The bilinear sample of the image at (u, v).
    virtual ColorRGBAf Texture2DGetPixelBilinear(Object& /*texture*/, int32_t /*image*/, float /*u*/, float /*v*/) { return ColorRGBAf(); }
    // The built-in 4x4 white texture.
    virtual Object* GetWhiteTexture() { return nullptr; }

    // ---- Frame loop, start-up and shutdown ----

    // The back buffer as render target, the render-texture pools.
    virtual void SetBackBufferActive() {}
    virtual void GarbageCollectRenderTextures(int32_t /*ageInFrames*/) {}
    virtual void ReleaseAllRenderTextures() {}
    // Unloads every texture object from the device and uploads it again.
    virtual void ReloadAllTextures() {}
    virtual void CreateTemporaryRenderTexturePool() {}
    virtual void DestroyTemporaryRenderTexturePool() {}
};

// The installed TextureServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
TextureServices& GetTextureServices();
void SetTextureServices(TextureServices* services);
bool IsDefaultTextureServices();

// What the loading thread and the main-thread integration need of the texture
// subsystem: the upload queue and the procedural-texture system. Called from
// both threads.
class ILoadingTextureServices
{
public:
    virtual ~ILoadingTextureServices() = default;
    // Passes the quality level's upload time slice and buffer size on.
    virtual void ApplyUploadQualitySettings() {}
    // True when the upload has moved past the fence.
    virtual bool IsUploadPending(uint64_t /*uploadCommand*/, uint64_t /*fence*/) { return true; }
    // The procedural-texture system: present, busy, and its per-frame work.
    virtual bool HasSubstanceSystem() { return false; }
    virtual bool IsSubstanceSystemBusy() { return false; }
    virtual void UpdateSubstanceSystem(bool /*stopping*/) {}
    // The procedural-texture system's count of loads, one per load operation.
    virtual void CountSubstanceLoad() {}
    // A texture's upload in flight: true with its command and fence.
    virtual bool GetPendingUpload(Object& /*object*/, uint64_t& /*command*/, uint64_t& /*fence*/) { return false; }
    // Releases the temporary render textures no one uses (age 0 frames).
    virtual void GarbageCollectRenderTexturePool() {}
};

// The installed ILoadingTextureServices or the default; null restores the default; the
// default answers as an engine without the provider. Any thread.
ILoadingTextureServices& GetLoadingTextureServices();
void SetLoadingTextureServices(ILoadingTextureServices* services);
bool IsDefaultLoadingTextureServices();
