#pragma once

#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"

// The texture services answered from the texture classes: 2D textures made,
// initialised, sized, sampled and reloaded, render textures sized, bound and
// released, and the temporary render-texture pool. Objects that are not
// textures answer as the default does. Main thread.
class TexturePage : public TextureServices
{
public:
    Object* ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode) override;
    int32_t TextureGetDataWidth(Object& texture) override;
    int32_t TextureGetDataHeight(Object& texture) override;
    Vector2f TextureGetTexelSize(Object& texture) override;
    int32_t TextureGetGPUWidth(Object& texture) override;
    int32_t TextureGetGPUHeight(Object& texture) override;
    bool TextureHasMipMap(Object& texture) override;
    int32_t TextureGetDimension(Object& texture) override;
    bool TextureIsAlphaOnly(Object& texture) override;
    int32_t TextureGetUsageMode(Object& texture) override;
    bool TextureIsNoScaling(Object& texture) override;
    bool TextureInitTexture(Object& texture, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTexture) override;
    int32_t TextureGetWrapMode(Object& texture) override;
    bool TextureIsReadable(Object& texture) override;
    void TextureSetColorSpace(Object& texture, int32_t colorSpace) override;
    bool TextureLoadImage(Object& texture, const uint8_t* bytes, size_t length) override;
    void TextureUpdateImageData(Object& texture) override;
    bool TextureIsUploaded(Object& texture) override;
    void TextureSetUnreloadable(Object& texture, bool unreloadable) override;
    uint32_t TextureGetDeviceID(Object& texture) override;
    int32_t TextureGetUploadColorSpace(Object& texture) override;
    ColorRGBAf Texture2DGetPixelBilinear(Object& texture, int32_t image, float u, float v) override;
    void ReloadAllTextures() override;
    // The built-in white texture once it exists.
    Object* GetWhiteTexture() override;

    int32_t RenderTextureGetWidth(Object& renderTexture) override;
    int32_t RenderTextureGetHeight(Object& renderTexture) override;
    RenderSurfaceBase* RenderTextureGetColorSurface(Object& renderTexture) override;
    RenderSurfaceBase* RenderTextureGetDepthSurface(Object& renderTexture) override;
    void RenderTextureRelease(Object& renderTexture) override;
    void SetBackBufferActive() override;
    void GarbageCollectRenderTextures(int32_t ageInFrames) override;
    void ReleaseAllRenderTextures() override;
    void CreateTemporaryRenderTexturePool() override;
    void DestroyTemporaryRenderTexturePool() override;
};

// The procedural-texture system lives above textures; a configuration that has
// it installs these entries (none in the player, so loading finds no system).
struct ProceduralTextureSystemHooks
{
    bool (*isBusy)() = nullptr;
    void (*update)(uint32_t flags) = nullptr;
};
// Null removes them. Main thread.
void SetProceduralTextureSystemHooks(const ProceduralTextureSystemHooks* hooks);

// What loading asks of textures: the streamed uploads (from the upload
// manager), the pool's collection at the end of an asynchronous scene load and
// the procedural-texture system through its hooks.
class TextureLoadingPage : public ILoadingTextureServices
{
public:
    bool HasSubstanceSystem() override;
    bool IsSubstanceSystemBusy() override;
    // Stopping skips the system's animation step (flag bit 0).
    void UpdateSubstanceSystem(bool stopping) override;
    void ApplyUploadQualitySettings() override;
    bool IsUploadPending(uint64_t uploadCommand, uint64_t fence) override;
    bool GetPendingUpload(Object& object, uint64_t& command, uint64_t& fence) override;
    void GarbageCollectRenderTexturePool() override;
};

// What property sheets ask of the textures they bind, from the textures
// themselves, with the built-in default textures and decode constants.
class TextureShaderQueries : public ShaderTextureQueries
{
public:
    const Texture* ResolveTexture(int32_t instanceID) const override;
    uint32_t GetTextureID(const Texture& texture) const override;
    int32_t GetDimension(const Texture& texture) const override;
    float GetTexelSizeX(const Texture& texture) const override;
    float GetTexelSizeY(const Texture& texture) const override;
    int32_t GetDataWidth(const Texture& texture) const override;
    int32_t GetDataHeight(const Texture& texture) const override;
    int32_t GetGPUWidth(const Texture& texture) const override;
    int32_t GetGPUHeight(const Texture& texture) const override;
    int32_t GetUsageMode(const Texture& texture) const override;
    int32_t GetColorSpace(const Texture& texture) const override;
    // The built-in defaults per dimension and the decode constants.
    const ShaderTexEnv* GetDefaultTexEnv(int32_t dimension) const override;
    void ComputeTextureDecodeValues(int32_t usageMode, bool linear, float out[4]) const override;
};

// The pages RegisterTexturesModule installs.
TexturePage& GetTexturePage();
TextureShaderQueries& GetTextureShaderQueries();
TextureLoadingPage& GetTextureLoadingPage();

// Installs Texture, Texture2D, Cubemap, Texture3D, Texture2DArray and RenderTexture in the class registration list (before the
// registration), as the engine classes do.
void RegisterTextureClassImplementations();
