#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace
{
constexpr uint64_t kShadowsDepth = uint64_t(1) << 5;
constexpr uint64_t kShadowsScreen = uint64_t(1) << 6;
constexpr uint64_t kShadowsCube = uint64_t(1) << 7;
constexpr uint64_t kShadowsSoft = uint64_t(1) << 8;
constexpr uint64_t kShadowsSplitSpheres = uint64_t(1) << 9;

void SetBit(ShaderPassContext& context, uint64_t bit, bool on)
{
    if (on)
        context.keywords.words[0] |= bit;
    else
        context.keywords.words[0] &= ~bit;
}
} // namespace

bool UseSoftScreenSpaceShadows(int32_t lightShadowType, int32_t qualityShadows, float shadowDistance, bool lowestGLES, int32_t shaderLevel)
{
    return lightShadowType == 2 && qualityShadows >= 2 && shadowDistance > 0.0f && !lowestGLES && shaderLevel >= 30;
}

bool ForcesInverseProjection(bool implicitProjection, const Matrix4x4f& projection)
{
    if (implicitProjection)
        return false;
    return projection.Get(3, 0) != 0.0f || projection.Get(3, 1) != 0.0f || projection.Get(3, 2) != 0.0f || projection.Get(3, 3) != 1.0f;
}

ScreenSpaceShadowVariant ChooseScreenSpaceShadowVariant(bool soft, bool forcedInverseProjection)
{
    if (soft)
        return forcedInverseProjection ? ScreenSpaceShadowVariant{"PCF_5x5_FORCE_INV_PROJECTION_IN_PS", "PCF_5x5"}
                                       : ScreenSpaceShadowVariant{"PCF_5x5", nullptr};
    return forcedInverseProjection ? ScreenSpaceShadowVariant{"HardShadow_FORCE_INV_PROJECTION_IN_PS", nullptr}
                                   : ScreenSpaceShadowVariant{nullptr, nullptr};
}

void SetScreenSpaceResolveKeywords(ShaderPassContext& context, bool castsShadows, int32_t shadowProjection)
{
    context.keywords.words[0] &= ~(kShadowsDepth | kShadowsScreen | kShadowsCube | kShadowsSoft | kShadowsSplitSpheres);
    SetBit(context, kShadowsSplitSpheres, castsShadows && shadowProjection == 1);
    SetBit(context, kShadowsDepth, true);
}

void SetScreenSpaceResultKeywords(ShaderPassContext& context, bool softLight, bool castsShadows, int32_t shadowProjection)
{
    SetBit(context, kShadowsSoft, softLight);
    SetBit(context, kShadowsSplitSpheres, castsShadows && shadowProjection == 1);
    SetBit(context, kShadowsDepth, false);
    SetBit(context, kShadowsCube, false);
    SetBit(context, kShadowsScreen, true);
}
