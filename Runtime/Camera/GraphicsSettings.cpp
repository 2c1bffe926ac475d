/*
 * Answers lookups into the project's graphics settings by feature, tier or selector, mapping keys
 * outside the known range to a valid record or to 0 instead of failing. The class hooks also
 * bracket the render manager's lifetime: it starts after this class's transfer functions are
 * registered and ends before they are removed. Other code reaches the single instance through the
 * manager table and has to allow for null there.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include <algorithm>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Shaders.h"

KORVA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GraphicsSettingsBase(label, mode)
{
}

GraphicsSettings::~GraphicsSettings() = default;

void GraphicsSettings::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<GraphicsSettings>::Get());
    RenderManager::InitializeClass();
}

// Undoes InitializeClass in reverse order, so the two have to be changed together.
void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
    UnregisterObjectTransferFunctions(kClassID);
}

void GraphicsSettings::ResetToDefaults()
{
    GraphicsSettingsBase::ResetToDefaults();
    // Only the mode is written, so a loaded shader reference survives the reset.
    for (BuiltinShaderSettings* settings : {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred, &m_MotionVectors,
                                            &m_DepthNormals, &m_LightHalo, &m_LensFlare})
        settings->m_Mode = 1;
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type)
{
    switch (type)
    {
    case kDeferredReflections:
        return m_DeferredReflections;
    case kLegacyDeferredLighting:
        return m_LegacyDeferred;
    case kScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kDepthNormals:
        return m_DepthNormals;
    case kMotionVectors:
        return m_MotionVectors;
    case kLightHalo:
        return m_LightHalo;
    case kLensFlare:
        return m_LensFlare;
    // Takes kDeferredShading (0) as well as unknown keys, so 12 gives the same record as 0.
    default:
        return m_Deferred;
    }
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t type) const
{
    // Casting const away is sound because the other overload only picks a member and writes
    // nothing.
    return const_cast<GraphicsSettings*>(this)->GetBuiltinShaderSettings(type);
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier)
{
    // -1 gives tier 0 and 7 gives tier 2, so the index stays inside the array.
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier) const
{
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

InstanceID GraphicsSettings::GetSpritesDefaultMaterial(int32_t selector) const
{
    return selector == 0 ? m_SpritesDefaultMaterial.instanceID : 0;
}

void GraphicsSettings::WarmUpPreloadedShaders() const
{
    for (const auto& reference : m_PreloadedShaders)
    {
        // A reference that resolves to no object is skipped, and the rest are still warmed up.
        if (Object* collection = PPtr<Object>(reference.instanceID))
            GetShaderServices().WarmUpShaderVariantCollection(*collection);
    }
}

GraphicsSettings* GetGraphicsSettings()
{
    return GetManagerOfClass<GraphicsSettings>(GraphicsSettings::kManagerTableIndex);
}
