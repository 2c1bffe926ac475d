/*
 * Turns a scene's lighting and atmosphere settings into the global state that rendering reads.
 * ApplyRenderSettings is the central path: it writes light defaults, fog, the halo texture and the
 * default reflection outward, and recomputes the derived ambient probe and specular colour kept in
 * the object. It runs when the active scene changes, or on a default load of the instance that
 * holds the manager slot. The ambient vectors take a second path, SetupAmbient, which uploads what
 * the last apply derived. Device and pass context are each optional, and work that needs an absent
 * one is skipped.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"

KORVA_IMPLEMENT_OBJECT_CLASS(RenderSettings)

namespace
{
// The built-in keywords of the three fog modes.
constexpr int32_t kKeywordFogLinear = 15;
constexpr int32_t kKeywordFogExp = 16;
constexpr int32_t kKeywordFogExp2 = 17;
// Scales of the exponential fogs: 1 / sqrt(ln 2) and 1 / ln 2.
constexpr float kFogExp2Scale = 1.2011224f;
constexpr float kFogExpScale = 1.442695f;

bool s_ActiveSceneCallbackRegistered = false;

// Converts whatever the active colour space is, unlike ForActiveColorSpace; the ambient probe
// needs this because it is built from linear colours in both spaces. Alpha passes through
// unchanged.
ColorRGBAf ToLinearRGB(const ColorRGBAf& color)
{
    return ColorRGBAf(ShaderGammaToLinear(color.r), ShaderGammaToLinear(color.g), ShaderGammaToLinear(color.b), color.a);
}

// Linear RGB in linear space, as stored in gamma space.
ColorRGBAf ForActiveColorSpace(const ColorRGBAf& color)
{
    return GetActiveColorSpace() == kLinearColorSpace ? ToLinearRGB(color) : color;
}

// Scenes also load in programs without a device or pass context (tools,
// headless tests): their settings then reach only the fields.
void SetBuiltinVector(int32_t index, float x, float y, float z, float w)
{
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinVector(index) = {x, y, z, w};
}

void SetBuiltinColor(int32_t index, const ColorRGBAf& color)
{
    SetBuiltinVector(index, color.r, color.g, color.b, color.a);
}

// Returns instance ID 0 when the built-in texture is not found. ApplyRenderSettings looks it up
// again while the spot cookie resolves to null, so a failed lookup in ResetToDefaults is not
// final.
InstanceID FindSoftTexture()
{
    const Object* soft = GetBuiltinResourceManager().GetResource(Texture2D::GetClassRecordStatic(), "Soft.psd");
    return soft != nullptr ? soft->GetInstanceID() : 0;
}

// Ignores both handles and applies whichever settings hold the manager slot at the time of the
// call. The null check matters because the callback outlives CleanupClass and the slot may be
// empty.
void ApplyActiveSceneRenderSettings(SceneHandle /*previous*/, SceneHandle /*next*/)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplyRenderSettings();
}
} // namespace

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : RenderSettingsBase(label, mode)
{
    // ResetToDefaults assigns neither probe, so zeroing them here is what gives a new object
    // defined coefficients before a read or an apply.
    m_AmbientProbe.SetZero();
    m_FinalAmbientProbe.SetZero();
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::RegisterClass()
{
    SetClassImplementation(kClassID, "RenderSettings",
                           MakeClassImplementation<RenderSettings>({&InitializeClass, &PostInitializeClass, &CleanupClass}));
}

void RenderSettings::InitializeClass()
{
    // Older field names are mapped to newer ones. Data stored as m_Ambient is thus found as
    // m_AmbientLight, which Transfer reads for version 1 and hands to UpgradeStoredForm.
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<RenderSettings>::Get());
    // The light list and the two probe managers live from here until CleanupClass. GetSun and
    // ApplyRenderSettings check for null because they can run outside that span.
    CreateLightList();
    CreateReflectionProbeManager();
    CreateLightProbeProxyVolumeManager();
    // Stays registered after the clean-up: one entry for the process.
    if (!s_ActiveSceneCallbackRegistered)
        s_ActiveSceneCallbackRegistered = GetGlobalCallbacks().activeSceneChanged.Register(&ApplyActiveSceneRenderSettings);
}

void RenderSettings::PostInitializeClass()
{
    // Programs that start the classes without a device (tools, headless
    // tests) have nothing to upload them to.
    if (IsGfxDevice())
        CreateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    DestroyLightList();
    DestroyReflectionProbeManager();
    DestroyLightProbeProxyVolumeManager();
    UnregisterObjectTransferFunctions(kClassID);
}

// Assigns no value here to the skybox material, the sun, the generated reflection or the ambient
// probe. The cookie lookup goes through the built-in resource manager.
void RenderSettings::ResetToDefaults()
{
    RenderSettingsBase::ResetToDefaults();
    m_Fog = false;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie.instanceID = FindSoftTexture();
    m_HaloTexture.instanceID = 0;
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection.instanceID = 0;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderSettings::CheckConsistency()
{
    RenderSettingsBase::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    // Keeps the linear fog range at least 0.01 long by moving the end, never the start: start 50
    // with end 20 becomes end 50.01. ApplyFog divides by this range.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    RenderSettingsBase::AwakeAfterLoad(mode);
    // Settings of a scene that is not active must not overwrite the global state, so they stay in
    // the fields until the active-scene callback applies them.
    if (mode == kDefaultAwakeFromLoad && GetManagerByIndex(kManagerTableIndex) == this)
        ApplyRenderSettings();
}

// Brings data of version 6 or older to the current meaning. Transfer passes 1, 4, 5 or 6, the
// smallest of these that covers the stored version: version 3 arrives as 4, skips the first step
// and runs the others. The steps build on each other, so their order matters.
void RenderSettings::UpgradeStoredForm(int32_t storedVersion, bool hasAmbientLight, const ColorRGBAf& ambientLight)
{
    if (storedVersion <= 1)
    {
        // Version 1 had a single ambient colour, so it is spread over all three and the mode
        // becomes flat. Without a stored colour, the sky colour already in the object is used.
        if (hasAmbientLight)
            m_AmbientSkyColor = ambientLight;
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    // Flat data up to version 4 keeps its colour in the equator field, while UpdateAmbientProbe
    // reads the sky field in flat mode. After the version 1 step both are equal, and this changes
    // nothing.
    if (storedVersion <= 4 && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (storedVersion <= 5)
    {
        // UpdateAmbientProbe decodes the intensity from gamma in skybox mode, so a linear value
        // must be encoded first. This has to precede the loop below, which multiplies by the
        // result.
        if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == kLinearColorSpace)
            m_AmbientIntensity = ShaderLinearToGamma(m_AmbientIntensity);
        m_ReflectionIntensity = ShaderLinearToGamma(m_ReflectionIntensity);
    }
    // The flat and trilight paths of UpdateAmbientProbe do not read the intensity, so it is baked
    // into the colours: a channel of 0.5 with intensity 2 becomes 1.0. Alpha is scaled too.
    for (ColorRGBAf* color : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
    {
        color->r *= m_AmbientIntensity;
        color->g *= m_AmbientIntensity;
        color->b *= m_AmbientIntensity;
        color->a *= m_AmbientIntensity;
    }
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return PPtr<Material>(m_SkyboxMaterial.instanceID);
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return PPtr<Texture2D>(m_SpotCookie.instanceID);
}

Object* RenderSettings::GetSun() const
{
    // Until the light component exists, any live or loadable object the
    // reference names counts as the sun.
    if (Object* sun = PPtr<Object>(m_Sun.instanceID))
        return sun;
    // Null before InitializeClass has created the list and after CleanupClass has destroyed it.
    const LightList* lights = GetLightList();
    return lights != nullptr ? lights->FindMainLightOfScene(false) : nullptr;
}

ColorRGBAf RenderSettings::GetLightmodelAmbient() const
{
    const ColorRGBAf sky = ForActiveColorSpace(m_AmbientSkyColor);
    return ColorRGBAf(sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, sky.a * 0.5f);
}

// Can be called repeatedly, since each step overwrites its earlier result. It does not upload the
// ambient vectors; SetupAmbient does that later from the fields refreshed here.
void RenderSettings::ApplyRenderSettings()
{
    if (ShaderPassContext* context = GetDefaultPassContextPtr())
        ApplyLightProperties(context->properties);
    if (GetSpotCookie() == nullptr)
        m_SpotCookie.instanceID = FindSoftTexture();
    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    RefreshLightHalosAndFlares(0);
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
    {
        // Mode 0 selects the generated skybox cubemap, and any other value the custom one. The
        // default is set before Rebuild.
        const InstanceID cubemap = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.instanceID : m_CustomReflection.instanceID;
        probes->SetDefaultReflection(cubemap, m_ReflectionIntensity);
        probes->Rebuild();
    }
    UpdateIndirectSpecularColor();
}

// Gives the shared sheet defined values for when no light has set its own: white textures for the
// light and shadow map, and a light colour of zero.
void RenderSettings::ApplyLightProperties(ShaderPropertySheet& properties)
{
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    properties.SetTexture(names.lightTextureB0.index, GetAttenuationTexture());
    properties.SetTexture(names.lightTexture0.index, GetWhiteTexture());
    properties.SetTexture(names.shadowMapTexture.index, GetWhiteTexture());
    properties.SetFloat(names.lightAsQuad.index, 0, 0.0f);
    properties.SetVector(names.lightPos.index, {0.0f, 0.0f, 0.0f, 1.0f}, 0);
    properties.SetVector(names.lightDir.index, {0.0f, 0.0f, 1.0f, 0.0f}, 0);
    properties.SetVector(names.lightColor.index, {0.0f, 0.0f, 0.0f, 0.0f}, 0);
    properties.SetVector(names.lightmapHDR.index, {0.0f, 0.0f, 0.0f, 0.0f}, 0);
    properties.SetVector(names.dynamicLightmapHDR.index, {0.0f, 0.0f, 0.0f, 0.0f}, 0);
}

void RenderSettings::UpdateAmbientProbe()
{
    SphericalHarmonicsL2& final = m_FinalAmbientProbe;
    final.SetZero();
    // Skybox mode without a skybox material does not use the stored probe; it falls through and is
    // treated as flat, using the sky colour.
    const bool skybox = m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr;
    if (skybox)
    {
        final.AddWeighted(m_AmbientProbe, ShaderGammaToLinear(m_AmbientIntensity));
        return;
    }
    // A custom probe is copied as it is, without the ambient intensity.
    if (m_AmbientMode == kAmbientCustom)
    {
        final = m_AmbientProbe;
        return;
    }
    ColorRGBAf sky = ToLinearRGB(m_AmbientSkyColor);
    ColorRGBAf equator = ToLinearRGB(m_AmbientEquatorColor);
    ColorRGBAf ground = ToLinearRGB(m_AmbientGroundColor);
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
    {
        equator = sky;
        ground = sky;
    }
    // The equator colour is the uniform base, and the lights from above and below add only the
    // difference from it, which may be negative. In flat mode both differences are zero, leaving
    // just the base.
    final.AddAmbient(equator.r, equator.g, equator.b);
    final.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), sky.r - equator.r, sky.g - equator.g, sky.b - equator.b);
    final.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), ground.r - equator.r, ground.g - equator.g, ground.b - equator.b);
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float channel[3];
    for (int index = 0; index < 3; ++index)
    {
        // Takes coefficient 0, the constant term, from the stored probe and not from the final
        // one, so the ambient intensity has no effect here. With 0.4 and a reflection intensity of
        // 0.5 the channel is 0.2, gamma-encoded in gamma space.
        channel[index] = m_AmbientProbe.Get(index, 0) * m_ReflectionIntensity;
        if (GetActiveColorSpace() == kGammaColorSpace)
            channel[index] = ShaderLinearToGamma(channel[index]);
    }
    m_IndirectSpecularColor = ColorRGBAf(channel[0], channel[1], channel[2], m_ReflectionIntensity);
}

void RenderSettings::ApplyFog()
{
    // Mode 0 stands for fog switched off and matches no FogMode value.
    const int32_t mode = m_Fog ? m_FogMode : 0;
    if (mode != 0)
    {
        const float d = m_FogDensity;
        const float s = m_LinearFogStart;
        const float e = m_LinearFogEnd;
        // The fields are public and can bypass CheckConsistency, so a range near zero gives 0
        // instead of a division by it. The exponential modes also get 0.
        const float r = mode == kFogLinear && std::fabs(e - s) > 0.0001f ? 1.0f / (e - s) : 0.0f;
        SetBuiltinVector(kBuiltinVectorFogStart, s, s, s, s);
        SetBuiltinVector(kBuiltinVectorFogEnd, e, e, e, e);
        SetBuiltinVector(kBuiltinVectorFogDensity, d, d, d, d);
        // In linear mode, distance * z + w falls from 1 at the start to 0 at the end: for 0 to
        // 300, z is -1/300 and w is 1, giving 0.5 at 150. The scales in x and y let a shader use
        // powers of two: 2^-(distance * y) equals e^-(distance * density).
        SetBuiltinVector(kBuiltinVectorFogParams, d * kFogExp2Scale, d * kFogExpScale, -r, e * r);
    }
    else
    {
        SetBuiltinVector(kBuiltinVectorFogStart, 10000.0f, 10000.0f, 10000.0f, 10000.0f);
        SetBuiltinVector(kBuiltinVectorFogEnd, 20000.0f, 20000.0f, 20000.0f, 20000.0f);
        SetBuiltinVector(kBuiltinVectorFogDensity, 0.0f, 0.0f, 0.0f, 0.0f);
        SetBuiltinVector(kBuiltinVectorFogParams, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    SetBuiltinColor(kBuiltinVectorFogColor, ForActiveColorSpace(m_FogColor));
    ShaderPassContext* context = GetDefaultPassContextPtr();
    if (context == nullptr)
        return;
    ShaderKeywordSet& keywords = context->keywords;
    // The keywords outlive a mode change, so all three are cleared before at most one is enabled;
    // otherwise two fog variants could be on together.
    keywords.Disable(kKeywordFogLinear);
    keywords.Disable(kKeywordFogExp);
    keywords.Disable(kKeywordFogExp2);
    if (mode == kFogLinear)
        keywords.Enable(kKeywordFogLinear);
    else if (mode == kFogExponential)
        keywords.Enable(kKeywordFogExp);
    else if (mode == kFogExponentialSquared)
        keywords.Enable(kKeywordFogExp2);
}

void RenderSettings::ApplyHaloTexture()
{
    ShaderPassContext* context = GetDefaultPassContextPtr();
    if (context == nullptr)
        return;
    // An unset or unresolvable reference falls back to the built-in halo texture.
    const Texture2D* halo = PPtr<Texture2D>(m_HaloTexture.instanceID);
    context->properties.SetTexture(GetRenderPipelineProperties().haloFalloff.index, halo != nullptr ? halo : GetHaloTexture());
}

// Changes the serialized field itself, so a caller that turns fog off for a pass must keep the old
// value and set it again.
void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetupAmbient() const
{
    SetBuiltinColor(kBuiltinVectorLightmodelAmbient, GetLightmodelAmbient());
    SetBuiltinColor(kBuiltinVectorAmbientSky, ForActiveColorSpace(m_AmbientSkyColor));
    SetBuiltinColor(kBuiltinVectorAmbientEquator, ForActiveColorSpace(m_AmbientEquatorColor));
    SetBuiltinColor(kBuiltinVectorAmbientGround, ForActiveColorSpace(m_AmbientGroundColor));
    // Uploaded without conversion, because UpdateIndirectSpecularColor has already put it in the
    // active colour space; converting again would darken it in linear space.
    SetBuiltinColor(kBuiltinVectorIndirectSpecColor, m_IndirectSpecularColor);
}

RenderSettings* GetRenderSettings()
{
    return GetManagerOfClass<RenderSettings>(RenderSettings::kManagerTableIndex);
}
