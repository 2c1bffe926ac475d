#include "Runtime/Textures/TexturePage.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
Texture* AsTexture(Object& object)
{
    return dynamic_cast<Texture*>(&object);
}

Texture2D* AsTexture2D(Object& object)
{
    return dynamic_cast<Texture2D*>(&object);
}

RenderTexture* AsRenderTexture(Object& object)
{
    return dynamic_cast<RenderTexture*>(&object);
}
} // namespace

Object* TexturePage::ConstructTexture2D(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObject<Texture2D>(label, mode);
}

int32_t TexturePage::TextureGetDataWidth(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetDataWidth() : 0;
}

int32_t TexturePage::TextureGetDataHeight(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetDataHeight() : 0;
}

Vector2f TexturePage::TextureGetTexelSize(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetTexelSize() : Vector2f();
}

int32_t TexturePage::TextureGetGPUWidth(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetGPUWidth() : 0;
}

int32_t TexturePage::TextureGetGPUHeight(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetGPUHeight() : 0;
}

bool TexturePage::TextureHasMipMap(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr && found->HasMipMap();
}

int32_t TexturePage::TextureGetDimension(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetDimension() : 0;
}

bool TexturePage::TextureIsAlphaOnly(Object& texture)
{
    Texture2D* found = AsTexture2D(texture);
    return found != nullptr && &found->GetClassRecord() == &Texture2D::GetClassRecordStatic() &&
           found->GetTextureFormat() == kTexFormatAlpha8;
}

int32_t TexturePage::TextureGetUsageMode(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetUsageMode() : 0;
}

bool TexturePage::TextureIsNoScaling(Object& texture)
{
    // A texture that keeps a non-power-of-two size on the device is drawn unscaled.
    Texture* found = AsTexture(texture);
    return found != nullptr && found->SupportsNPOT();
}

bool TexturePage::TextureInitTexture(Object& texture, int32_t width, int32_t height, int32_t format, bool mipmap, int32_t imageCount,
                                     int32_t mipCount, intptr_t nativeTexture)
{
    Texture2D* found = AsTexture2D(texture);
    if (found == nullptr)
        return false;
    return found->InitTexture(width, height, format, mipmap ? Texture2D::kMipMaps : 0u, imageCount, mipCount, nativeTexture);
}

bool TexturePage::TextureLoadImage(Object& texture, const uint8_t* bytes, size_t length)
{
    Texture2D* found = AsTexture2D(texture);
    return found != nullptr && LoadImageIntoTexture(*found, bytes, length, false, false);
}

int32_t TexturePage::TextureGetWrapMode(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetWrapMode() : 0;
}

bool TexturePage::TextureIsReadable(Object& texture)
{
    Texture2D* found = AsTexture2D(texture);
    return found != nullptr && found->IsReadable();
}

void TexturePage::TextureSetColorSpace(Object& texture, int32_t colorSpace)
{
    if (Texture* found = AsTexture(texture))
        found->SetColorSpace(colorSpace);
}

void TexturePage::TextureUpdateImageData(Object& texture)
{
    if (Texture2D* found = AsTexture2D(texture))
        found->UpdateImageData();
}

bool TexturePage::TextureIsUploaded(Object& texture)
{
    Texture2D* found = AsTexture2D(texture);
    return found != nullptr && found->IsUploaded();
}

void TexturePage::TextureSetUnreloadable(Object& texture, bool unreloadable)
{
    if (Texture2D* found = AsTexture2D(texture))
        found->SetIsUnreloadable(unreloadable);
}

uint32_t TexturePage::TextureGetDeviceID(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetTextureID() : 0;
}

int32_t TexturePage::TextureGetUploadColorSpace(Object& texture)
{
    Texture* found = AsTexture(texture);
    return found != nullptr ? found->GetUploadColorSpace() : 0;
}

ColorRGBAf TexturePage::Texture2DGetPixelBilinear(Object& texture, int32_t image, float u, float v)
{
    Texture2D* found = AsTexture2D(texture);
    return found != nullptr ? found->GetPixelBilinear(image, u, v) : ColorRGBAf();
}

void TexturePage::ReloadAllTextures()
{
    Texture::ReloadAll(true, true, false);
}

Object* TexturePage::GetWhiteTexture()
{
    return ::GetWhiteTexture();
}

int32_t TexturePage::RenderTextureGetWidth(Object& renderTexture)
{
    RenderTexture* found = AsRenderTexture(renderTexture);
    return found != nullptr ? found->GetWidth() : 0;
}

int32_t TexturePage::RenderTextureGetHeight(Object& renderTexture)
{
    RenderTexture* found = AsRenderTexture(renderTexture);
    return found != nullptr ? found->GetHeight() : 0;
}

RenderSurfaceBase* TexturePage::RenderTextureGetColorSurface(Object& renderTexture)
{
    RenderTexture* found = AsRenderTexture(renderTexture);
    return found != nullptr ? found->GetColorSurface() : nullptr;
}

RenderSurfaceBase* TexturePage::RenderTextureGetDepthSurface(Object& renderTexture)
{
    RenderTexture* found = AsRenderTexture(renderTexture);
    return found != nullptr ? found->GetDepthSurface() : nullptr;
}

void TexturePage::RenderTextureRelease(Object& renderTexture)
{
    if (RenderTexture* found = AsRenderTexture(renderTexture))
        found->Release();
}

void TexturePage::SetBackBufferActive()
{
    RenderTexture::SetActive(nullptr);
}

void TexturePage::GarbageCollectRenderTextures(int32_t ageInFrames)
{
    if (RenderTexturePool* pool = GetRenderTexturePool())
        pool->GarbageCollect(ageInFrames);
}

void TexturePage::ReleaseAllRenderTextures()
{
    RenderTexture::ReleaseAll();
}

void TexturePage::CreateTemporaryRenderTexturePool()
{
    RenderTexture::CreateSurfaceRegistry();
    TemporaryRenderTexturePool::Create();
}

void TexturePage::DestroyTemporaryRenderTexturePool()
{
    if (RenderTexturePool* pool = GetRenderTexturePool())
        pool->ReleaseAll();
    TemporaryRenderTexturePool::Destroy();
}

namespace
{
const ProceduralTextureSystemHooks* s_ProceduralHooks = nullptr;
}

void SetProceduralTextureSystemHooks(const ProceduralTextureSystemHooks* hooks)
{
    s_ProceduralHooks = hooks;
}

bool TextureLoadingPage::HasSubstanceSystem()
{
    return s_ProceduralHooks != nullptr;
}

bool TextureLoadingPage::IsSubstanceSystemBusy()
{
    return s_ProceduralHooks != nullptr && s_ProceduralHooks->isBusy != nullptr && s_ProceduralHooks->isBusy();
}

void TextureLoadingPage::UpdateSubstanceSystem(bool stopping)
{
    if (s_ProceduralHooks != nullptr && s_ProceduralHooks->update != nullptr)
        s_ProceduralHooks->update(stopping ? 1u : 0u);
}

void TextureLoadingPage::ApplyUploadQualitySettings()
{
    if (AsyncUploadManager* manager = GetAsyncUploadManager())
        manager->ApplyQualitySettings();
}

bool TextureLoadingPage::IsUploadPending(uint64_t uploadCommand, uint64_t fence)
{
    return AsyncUploadManager::IsUploadPending(reinterpret_cast<const TextureUploadRequest*>(uploadCommand), static_cast<uint32_t>(fence));
}

bool TextureLoadingPage::GetPendingUpload(Object& object, uint64_t& command, uint64_t& fence)
{
    const TextureUploadFence upload = AsyncUploadManager::GetTextureUpload(object);
    if (upload.request == nullptr)
        return false;
    command = reinterpret_cast<uint64_t>(upload.request);
    fence = upload.fence;
    return true;
}

void TextureLoadingPage::GarbageCollectRenderTexturePool()
{
    if (RenderTexturePool* pool = GetRenderTexturePool())
        pool->GarbageCollect(0);
}

const Texture* TextureShaderQueries::ResolveTexture(int32_t instanceID) const
{
    Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
    return object != nullptr ? dynamic_cast<const Texture*>(object) : nullptr;
}

uint32_t TextureShaderQueries::GetTextureID(const Texture& texture) const
{
    return texture.GetTextureID();
}

int32_t TextureShaderQueries::GetDimension(const Texture& texture) const
{
    return texture.GetDimension();
}

float TextureShaderQueries::GetTexelSizeX(const Texture& texture) const
{
    return texture.GetTexelSize().x;
}

float TextureShaderQueries::GetTexelSizeY(const Texture& texture) const
{
    return texture.GetTexelSize().y;
}

int32_t TextureShaderQueries::GetDataWidth(const Texture& texture) const
{
    return texture.GetDataWidth();
}

int32_t TextureShaderQueries::GetDataHeight(const Texture& texture) const
{
    return texture.GetDataHeight();
}

int32_t TextureShaderQueries::GetGPUWidth(const Texture& texture) const
{
    return texture.GetGPUWidth();
}

int32_t TextureShaderQueries::GetGPUHeight(const Texture& texture) const
{
    return texture.GetGPUHeight();
}

int32_t TextureShaderQueries::GetUsageMode(const Texture& texture) const
{
    return texture.GetUsageMode();
}

int32_t TextureShaderQueries::GetColorSpace(const Texture& texture) const
{
    return texture.GetStoredColorSpace();
}

const ShaderTexEnv* TextureShaderQueries::GetDefaultTexEnv(int32_t dimension) const
{
    // The binding record starts with the id and the dimension.
    return reinterpret_cast<const ShaderTexEnv*>(&GetDefaultTexEnvRecord(dimension));
}

void TextureShaderQueries::ComputeTextureDecodeValues(int32_t usageMode, bool linear, float out[4]) const
{
    ::ComputeTextureDecodeValues(usageMode, linear, out);
}

TexturePage& GetTexturePage()
{
    static TexturePage page;
    return page;
}

TextureLoadingPage& GetTextureLoadingPage()
{
    static TextureLoadingPage page;
    return page;
}

TextureShaderQueries& GetTextureShaderQueries()
{
    static TextureShaderQueries queries;
    return queries;
}

void RegisterTextureClassImplementations()
{
    SetClassImplementation(Texture::kClassID, "Texture",
                           MakeClassImplementation<Texture>({&Texture::InitializeClass, nullptr, &Texture::CleanupClass}));
    SetClassImplementation(Texture2D::kClassID, "Texture2D",
                           MakeClassImplementation<Texture2D>({&Texture2D::InitializeClass, nullptr, &Texture2D::CleanupClass}));
    SetClassImplementation(Cubemap::kClassID, "Cubemap",
                           MakeClassImplementation<Cubemap>({&Cubemap::InitializeClass, nullptr, &Cubemap::CleanupClass}));
    SetClassImplementation(Texture3D::kClassID, "Texture3D",
                           MakeClassImplementation<Texture3D>({&Texture3D::InitializeClass, nullptr, &Texture3D::CleanupClass}));
    SetClassImplementation(
        Texture2DArray::kClassID, "Texture2DArray",
        MakeClassImplementation<Texture2DArray>({&Texture2DArray::InitializeClass, nullptr, &Texture2DArray::CleanupClass}));
    SetClassImplementation(
        RenderTexture::kClassID, "RenderTexture",
        MakeClassImplementation<RenderTexture>({&RenderTexture::InitializeClass, nullptr, &RenderTexture::CleanupClass}));
}
