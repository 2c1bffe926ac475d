/*
 * Makes and frees the updater and the texture handle through the kit's allocator. Control of an
 * updater passes to the texture created from it, whose Release frees the updater first and then
 * itself, so a handed-over updater must not be released separately.
 */
#include "Runtime/GI/Enlighten/KorvaGPUTexture.h"

KorvaGPUTextureUpdater* KorvaGPUTextureUpdater::Create(int32_t format, int32_t rowPitch, int32_t width, int32_t height, void* texels,
                                                       int32_t colorSpace, int32_t kind, int32_t outputIndex)
{
    return Geo::GeoNew<KorvaGPUTextureUpdater>("KorvaGPUTextureUpdater", format, rowPitch, width, height, texels, colorSpace, kind,
                                               outputIndex);
}

void KorvaGPUTextureUpdater::Release()
{
    Geo::GeoDelete(this, "KorvaGPUTextureUpdater this");
}

KorvaGPUTexture* KorvaGPUTexture::Create(KorvaGPUTextureUpdater* updater)
{
    return updater != nullptr ? Geo::GeoNew<KorvaGPUTexture>("KorvaGPUTexture", updater) : nullptr;
}

void KorvaGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    Geo::GeoDelete(this, "KorvaGPUTexture this");
}
