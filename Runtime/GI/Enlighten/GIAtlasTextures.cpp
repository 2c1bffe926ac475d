/*
 * Creates, marks for upload and destroys the textures that several systems share through one atlas
 * record. Once a system commits new output, it sets the record's pending bytes, and its destructor
 * drops its references. ReleaseAtlasTextures destroys the textures only when that count has
 * reached zero, so a system must be gone before its atlas can be.
 */
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"

#include <cstring>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr uint32_t kGITextureHideFlags = 61;
}

void AtlasedSystem::UpdateOutput()
{
    if (!HasNewOutput())
        return;
    CommitOutput();
    if (m_Atlas != nullptr)
    {
        // Slots 0 and 1 hold the two outputs; slot 2, the RGBX texture, is left as it is.
        m_Atlas->m_Pending[0] = 1;
        m_Atlas->m_Pending[1] = 1;
    }
}

AtlasedSystem::~AtlasedSystem()
{
    if (m_Atlas != nullptr)
        m_Atlas->m_ReferenceCount.fetch_sub(2, std::memory_order_seq_cst);
}

Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t type, const char* name)
{
    Texture2D* texture = CreateTexture2DFromCode(kGITextureHideFlags);
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0u, 1, -1, 0))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    const bool lightmap = type == 2 || type == kGITextureTypeOutput;
    texture->SetLightmapFormat(lightmap ? 2 : 0);
    texture->SetColorSpace(lightmap ? 0 : 1);
    // Unsharing comes before the clear, so the zeros go into data this texture alone holds.
    texture->UnshareTextureData();
    SharedTextureData* data = texture->GetTextureData();
    if (data != nullptr && data->GetData() != nullptr)
        std::memset(data->GetData(), 0, data->GetDataSize());
    texture->Apply(false, false);
    if (type == 0 || type == 1 || type == 2 || type == 7)
        texture->SetFilterMode(0);
    return texture;
}

bool ReleaseAtlasTextures(SystemAtlasTextures& record)
{
    if (record.m_ReferenceCount.load(std::memory_order_seq_cst) > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return false;
    }
    for (int32_t& id : record.m_Textures)
    {
        if (id != 0)
        {
            // The texture may already be gone; the identifier is cleared either way, so a second
            // release finds nothing to destroy.
            if (Object* texture = Object::IDToPointer(id))
                DestroySingleObject(texture);
        }
        id = 0;
    }
    return true;
}
