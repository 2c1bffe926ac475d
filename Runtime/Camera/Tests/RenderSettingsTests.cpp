/*
 * Exercises RenderSettings on a null graphics device: a test sets fields, calls an apply or update
 * method, then reads back the built-in vectors held by the device and the fog keywords of the
 * default pass context. The fixture creates that global state before each of its tests and
 * destroys it afterwards, along with the objects listed for it. Stored forms take another path: an
 * older record goes into a memory stream with a type tree of its own layout and is read into
 * freshly reset settings, which runs the upgrade steps. Where results depend on the colour space,
 * a scope object sets it. The two skybox geometry tests at the end run without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Keyword indices for fog modes 1, 2 and 3 in that order, so the index is 14 plus the mode.
constexpr int32_t kFogKeywords[3] = {15, 16, 17};

// Makes itself the active colour space source for as long as it lives. The destructor sets the
// source to null and not to the one before, so scopes must not overlap: ending an inner one would
// also end the outer one's effect. That is why tests that need both spaces close the first in a
// block of its own.
class ColorSpaceScope : public IActiveColorSpaceSource
{
public:
    explicit ColorSpaceScope(int32_t space) : m_Space(space) { SetActiveColorSpaceSource(this); }
    ~ColorSpaceScope() { SetActiveColorSpaceSource(nullptr); }
    int32_t GetActiveColorSpace() const override { return m_Space; }

private:
    int32_t m_Space;
};

// Creates an object through its class record, without a reset or an awake call; callers do those
// themselves when a test needs them. The caller also owns the result and either puts it in m_Made
// or destroys it.
template <class T> T& Make()
{
    return *static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Holds the device, the graphics caps and the pass context for one test. GoogleTest constructs a
// new fixture object per test, so vectors and keywords set by one test don't reach the next.
class RenderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = InitializeNullGfxDevice();
        CreateDefaultPassContext();
    }
    void TearDown() override
    {
        // The objects go first, while the device and the pass context still exist; the rest is
        // undone in the reverse order of SetUp. An object a test has already destroyed must not be
        // in this list, or it would be destroyed twice.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    // The reset looks up soft textures that don't exist here, and the local capture keeps those
    // messages out of the test output. A test that wants to count them has to create and reset its
    // settings itself.
    RenderSettings& MakeSettings()
    {
        LogCapture quiet; // no "Soft.psd" without a resource file
        RenderSettings& settings = Make<RenderSettings>();
        settings.ResetToDefaults();
        m_Made.push_back(&settings);
        return settings;
    }
    // Writes the older record and reads it back by a tree built from that same record, so fields
    // are matched by the old layout and the version stored in it decides which upgrades run. The
    // target is reset first; a field the record lacks therefore keeps its default. Each call makes
    // new settings, so cases in one test don't affect each other.
    RenderSettings& Upgraded(OlderRenderSettings old)
    {
        TypeTree tree;
        BuildObjectTypeTree(old, "RenderSettings", tree);
        MemoryStream stream;
        stream.Write(old);
        RenderSettings& settings = MakeSettings();
        stream.ConvertingRead(settings, tree);
        return settings;
    }
    // Reads from the device and not from the settings, so a check through it shows that a value
    // was really sent.
    static GfxDevice::BuiltinVector Vector(int32_t index) { return GetGfxDevice().GetBuiltinVector(index); }
    // Compares with GoogleTest's float tolerance of 4 units in the last place, and puts the
    // vector's shader name in the message, since a failure here would otherwise not tell which
    // vector was wrong.
    static void ExpectVector(int32_t index, float x, float y, float z, float w)
    {
        const GfxDevice::BuiltinVector v = Vector(index);
        EXPECT_FLOAT_EQ(v.x, x) << GetBuiltinVectorParamName(index);
        EXPECT_FLOAT_EQ(v.y, y) << GetBuiltinVectorParamName(index);
        EXPECT_FLOAT_EQ(v.z, z) << GetBuiltinVectorParamName(index);
        EXPECT_FLOAT_EQ(v.w, w) << GetBuiltinVectorParamName(index);
    }
    static bool Keyword(int32_t index) { return GetDefaultPassContext().keywords.IsEnabled(index); }

    GfxDevice* m_Device = nullptr;
    std::vector<Object*> m_Made;
};

// The constants and the name table must stay in step: moving an entry in just one of them would
// send a value to the shaders under another's name.
TEST_F(RenderSettingsTest, BuiltinVectorIndicesNameTheirValues)
{
    const std::pair<int32_t, const char*> rows[] = {
        {kBuiltinVectorLightmodelAmbient, "glstate_lightmodel_ambient"},
        {kBuiltinVectorWorldSpaceLightPos0, "_WorldSpaceLightPos0"},
        {kBuiltinVectorLightColor0, "_LightColor0"},
        {kBuiltinVectorFogStart, "korva_FogStart"},
        {kBuiltinVectorFogEnd, "korva_FogEnd"},
        {kBuiltinVectorFogDensity, "korva_FogDensity"},
        {kBuiltinVectorFogColor, "korva_FogColor"},
        {kBuiltinVectorFogParams, "korva_FogParams"},
        {kBuiltinVectorAmbientSky, "korva_AmbientSky"},
        {kBuiltinVectorAmbientEquator, "korva_AmbientEquator"},
        {kBuiltinVectorAmbientGround, "korva_AmbientGround"},
        {kBuiltinVectorIndirectSpecColor, "korva_IndirectSpecColor"},
    };
    for (const auto& [index, name] : rows)
        EXPECT_STREQ(GetBuiltinVectorParamName(index), name);
}

TEST_F(RenderSettingsTest, AFreshResetAppliedSwitchesFogOff)
{
    RenderSettings& settings = MakeSettings();
    EXPECT_FALSE(settings.m_Fog);
    EXPECT_EQ(settings.m_FogMode, 3);
    EXPECT_EQ(settings.m_AmbientMode, 0);
    EXPECT_EQ(settings.m_DefaultReflectionResolution, 128);
    EXPECT_EQ(settings.m_IndirectSpecularColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Switched on beforehand, because in a new context the checks below could pass without
    // ApplyRenderSettings doing anything.
    for (int32_t keyword : kFogKeywords)
        GetDefaultPassContext().keywords.Enable(keyword);
    settings.ApplyRenderSettings();
    // With fog off, fixed values replace the stored start, end and density: 10000, 20000 and 0,
    // each in all four components. The colour is still the stored one.
    ExpectVector(kBuiltinVectorFogStart, 10000.0f, 10000.0f, 10000.0f, 10000.0f);
    ExpectVector(kBuiltinVectorFogEnd, 20000.0f, 20000.0f, 20000.0f, 20000.0f);
    ExpectVector(kBuiltinVectorFogDensity, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(kBuiltinVectorFogParams, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(kBuiltinVectorFogColor, 0.5f, 0.5f, 0.5f, 1.0f);
    for (int32_t keyword : kFogKeywords)
        EXPECT_FALSE(Keyword(keyword)) << keyword;
}

TEST_F(RenderSettingsTest, FogModesWriteTheirParametersAndKeyword)
{
    struct Row
    {
        int32_t mode;
        float start, end, density;
        float params[4];
        int32_t keyword; // -1 for none
    };
    // The first two parameters are density / sqrt(ln 2) and density / ln 2, the factors that turn
    // powers of e into powers of 2. The last two are -1 / (end - start) and end / (end - start),
    // and only mode 1 fills them: for 0 to 100 they are -0.01 and 1, which gives -0.01 * 50 + 1 =
    // 0.5 halfway. The first row's range of about 0.00005 is too short to divide by, so both stay
    // 0.
    const Row rows[] = {
        {1, 10.0f, 10.00005f, 0.5f, {0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f}, 15}, // |e - s| <= 0.0001
        {1, 0.0f, 100.0f, 0.25f, {0.25f * 1.2011224f, 0.25f * 1.442695f, -0.01f, 1.0f}, 15},
        {2, 0.0f, 100.0f, 0.25f, {0.25f * 1.2011224f, 0.25f * 1.442695f, 0.0f, 0.0f}, 16},
        {3, 0.0f, 100.0f, 0.25f, {0.25f * 1.2011224f, 0.25f * 1.442695f, 0.0f, 0.0f}, 17},
        {7, 5.0f, 100.0f, 0.25f, {0.25f * 1.2011224f, 0.25f * 1.442695f, 0.0f, 0.0f}, -1}, // outside 1-3
    };
    RenderSettings& settings = MakeSettings();
    // The rows share one settings object on purpose: each mode has to switch off the keyword of
    // the row before. Going from mode 1 to 2 clears 15 and sets 16, and mode 7 leaves none of the
    // three on.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        settings.m_FogMode = row.mode;
        settings.m_LinearFogStart = row.start;
        settings.m_LinearFogEnd = row.end;
        settings.m_FogDensity = row.density;
        // Fog is already on from the second row, yet the new values must still reach the device,
        // so SetUseFog has to apply even when the flag doesn't change.
        settings.SetUseFog(true);
        ExpectVector(kBuiltinVectorFogStart, row.start, row.start, row.start, row.start);
        ExpectVector(kBuiltinVectorFogEnd, row.end, row.end, row.end, row.end);
        ExpectVector(kBuiltinVectorFogDensity, row.density, row.density, row.density, row.density);
        ExpectVector(kBuiltinVectorFogParams, row.params[0], row.params[1], row.params[2], row.params[3]);
        for (int32_t keyword : kFogKeywords)
            EXPECT_EQ(Keyword(keyword), keyword == row.keyword) << keyword;
    }
    // The stored start is still 5 from the last row; the device must nevertheless get the fixed
    // value for fog off.
    settings.SetUseFog(false);
    EXPECT_FALSE(settings.GetUseFog());
    ExpectVector(kBuiltinVectorFogStart, 10000.0f, 10000.0f, 10000.0f, 10000.0f);
}

TEST_F(RenderSettingsTest, FogColourIsLinearInLinearSpace)
{
    RenderSettings& settings = MakeSettings();
    settings.m_FogColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
    {
        ColorSpaceScope linear(kLinearColorSpace);
        // Fog is off after the reset, and the colour is written all the same. Only red, green and
        // blue are converted: alpha stays 0.5 in both spaces.
        settings.ApplyFog();
        ExpectVector(kBuiltinVectorFogColor, ShaderGammaToLinear(0.5f), ShaderGammaToLinear(0.25f), 1.0f, 0.5f);
    }
    ColorSpaceScope gamma(kGammaColorSpace);
    settings.ApplyFog();
    ExpectVector(kBuiltinVectorFogColor, 0.5f, 0.25f, 1.0f, 0.5f);
}

// Limits shown by the rows: the end is at least the start plus 0.01, density and halo strength lie
// in 0 to 1, bounces in 1 to 5, and the resolution is at least 2. In the first row the end lies
// before the start, so 5 becomes 10 + 0.01 = 10.01. Values already in range, such as 300 and 256,
// come through unchanged.
TEST_F(RenderSettingsTest, CheckConsistencyClampsOutOfRangeValues)
{
    struct Row
    {
        float start, end, density, halo;
        int32_t bounces, resolution;
        float endAfter, densityAfter, haloAfter;
        int32_t bouncesAfter, resolutionAfter;
    };
    const Row rows[] = {
        {10.0f, 5.0f, 0.5f, 0.5f, 0, 1, 10.01f, 0.5f, 0.5f, 1, 2},
        {0.0f, 300.0f, 2.0f, -1.0f, 9, 256, 300.0f, 1.0f, 0.0f, 5, 256},
        {0.0f, 0.005f, -0.5f, 3.0f, 3, 2, 0.01f, 0.0f, 1.0f, 3, 2},
    };
    RenderSettings& settings = MakeSettings();
    for (const Row& row : rows)
    {
        settings.m_LinearFogStart = row.start;
        settings.m_LinearFogEnd = row.end;
        settings.m_FogDensity = row.density;
        settings.m_HaloStrength = row.halo;
        settings.m_ReflectionBounces = row.bounces;
        settings.m_DefaultReflectionResolution = row.resolution;
        settings.CheckConsistency();
        EXPECT_FLOAT_EQ(settings.m_LinearFogEnd, row.endAfter);
        EXPECT_FLOAT_EQ(settings.m_FogDensity, row.densityAfter);
        EXPECT_FLOAT_EQ(settings.m_HaloStrength, row.haloAfter);
        EXPECT_EQ(settings.m_ReflectionBounces, row.bouncesAfter);
        EXPECT_EQ(settings.m_DefaultReflectionResolution, row.resolutionAfter);
    }
}

TEST_F(RenderSettingsTest, AmbientModesMakeTheirFinalProbe)
{
    RenderSettings& settings = MakeSettings();
    // Gives all 27 coefficients different non-zero values, 0.01 to 0.27, so that a swapped,
    // skipped or scaled one shows up in the comparisons below.
    for (int index = 0; index < 27; ++index)
        settings.m_AmbientProbe.m_Coefficients[index] = 0.01f * float(index + 1);
    // Different from 1, so it shows which modes apply the intensity when they make the probe: flat
    // gives 1.0 for a sky red of 1.0, not 2.0.
    settings.m_AmbientIntensity = 2.0f;

    // Flat: the constant term only, whatever the equator and ground.
    settings.m_AmbientMode = RenderSettings::kAmbientFlat;
    settings.m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    settings.m_AmbientEquatorColor = ColorRGBAf(0.3f, 0.7f, 0.1f, 1.0f);
    settings.m_AmbientGroundColor = ColorRGBAf(0.9f, 0.2f, 0.6f, 1.0f);
    settings.UpdateAmbientProbe();
    // A reference to the probe inside the settings, so it shows the result of each later
    // UpdateAmbientProbe call without being fetched again. To keep one result for comparison it
    // has to be copied, as is done for trilight.
    const SphericalHarmonicsL2& final = settings.GetFinalAmbientProbe();
    EXPECT_FLOAT_EQ(final.Get(0, 0), 1.0f);
    for (int channel = 0; channel < 3; ++channel)
        for (int coefficient = channel == 0 ? 1 : 0; coefficient < 9; ++coefficient)
            EXPECT_EQ(final.Get(channel, coefficient), 0.0f) << channel << " " << coefficient;

    // Skybox without a material behaves as flat.
    settings.m_AmbientMode = RenderSettings::kAmbientSkybox;
    settings.UpdateAmbientProbe();
    const SphericalHarmonicsL2 flat = final;
    EXPECT_FLOAT_EQ(final.Get(0, 0), 1.0f);

    // Custom copies the stored probe, without the intensity.
    settings.m_AmbientMode = RenderSettings::kAmbientCustom;
    settings.UpdateAmbientProbe();
    // Compared exactly, since a copy involves no arithmetic. Had the intensity been applied, the
    // first coefficient would be 0.02 and not 0.01.
    for (int index = 0; index < 27; ++index)
        EXPECT_EQ(final.m_Coefficients[index], settings.m_AmbientProbe.m_Coefficients[index]);

    // Any mode outside 0, 1, 3, 4 is trilight.
    settings.m_AmbientMode = RenderSettings::kAmbientTrilight;
    settings.UpdateAmbientProbe();
    const SphericalHarmonicsL2 trilight = final;
    EXPECT_NE(trilight.Get(1, 1), 0.0f) << "the sky-to-ground gradient lies along y";
    // Switching from trilight to 7 must leave the probe exactly as it was, which shows that an
    // unknown mode takes the same branch.
    settings.m_AmbientMode = 7;
    settings.UpdateAmbientProbe();
    for (int index = 0; index < 27; ++index)
        EXPECT_EQ(final.m_Coefficients[index], trilight.m_Coefficients[index]);

    // Skybox with a material: the stored probe times the linear intensity.
    Material& sky = Make<Material>();
    m_Made.push_back(&sky);
    // Settings refer to other objects by instance ID, so storing the ID is all it takes to set the
    // material.
    settings.m_SkyboxMaterial.instanceID = sky.GetInstanceID();
    settings.m_AmbientMode = RenderSettings::kAmbientSkybox;
    settings.UpdateAmbientProbe();
    for (int index = 0; index < 27; ++index)
        EXPECT_FLOAT_EQ(final.m_Coefficients[index], settings.m_AmbientProbe.m_Coefficients[index] * ShaderGammaToLinear(2.0f));
    (void)flat;
}

TEST_F(RenderSettingsTest, IndirectSpecularColourFollowsTheSkybox)
{
    RenderSettings& settings = MakeSettings();
    // Coefficient 0 is the constant term of each colour channel, and the result is made from these
    // three alone: term times reflection intensity, so 0.5 * 0.5 = 0.25 for red and 0.25 * 0.5 =
    // 0.125 for green. The intensity itself becomes alpha.
    settings.m_AmbientProbe.Get(0, 0) = 0.5f;
    settings.m_AmbientProbe.Get(1, 0) = 0.25f;
    settings.m_AmbientProbe.Get(2, 0) = 0.0f;
    settings.m_ReflectionIntensity = 0.5f;
    // Starts as white so that the black expected without a skybox material can't be left over from
    // the reset, which gives the same black.
    settings.m_IndirectSpecularColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    settings.UpdateIndirectSpecularColor();
    EXPECT_EQ(settings.GetIndirectSpecularColor(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)) << "no skybox material";

    Material& sky = Make<Material>();
    m_Made.push_back(&sky);
    settings.m_SkyboxMaterial.instanceID = sky.GetInstanceID();
    {
        ColorSpaceScope linear(kLinearColorSpace);
        settings.UpdateIndirectSpecularColor();
        EXPECT_EQ(settings.GetIndirectSpecularColor(), ColorRGBAf(0.25f, 0.125f, 0.0f, 0.5f));
    }
    // In gamma space the products are converted, not the inputs, and alpha is left as it is.
    // SetupAmbient then sends the stored colour without converting it again.
    ColorSpaceScope gamma(kGammaColorSpace);
    settings.UpdateIndirectSpecularColor();
    EXPECT_EQ(settings.GetIndirectSpecularColor(), ColorRGBAf(ShaderLinearToGamma(0.25f), ShaderLinearToGamma(0.125f), 0.0f, 0.5f));
    settings.SetupAmbient();
    ExpectVector(kBuiltinVectorIndirectSpecColor, ShaderLinearToGamma(0.25f), ShaderLinearToGamma(0.125f), 0.0f, 0.5f);
}

// The colour is converted first and halved afterwards; halving first would give a different result
// because the curve isn't linear. Alpha is halved but never converted. The equator vector is
// converted but not halved, so its alpha of 0.25 arrives unchanged.
TEST_F(RenderSettingsTest, LightmodelAmbientHalvesEveryComponent)
{
    RenderSettings& settings = MakeSettings();
    settings.m_AmbientSkyColor = ColorRGBAf(0.5f, 0.2f, 1.0f, 1.0f);
    settings.m_AmbientEquatorColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f);
    {
        ColorSpaceScope gamma(kGammaColorSpace);
        EXPECT_EQ(settings.GetLightmodelAmbient(), ColorRGBAf(0.25f, 0.1f, 0.5f, 0.5f));
    }
    ColorSpaceScope linear(kLinearColorSpace);
    EXPECT_EQ(settings.GetLightmodelAmbient(), ColorRGBAf(ShaderGammaToLinear(0.5f) * 0.5f, ShaderGammaToLinear(0.2f) * 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(settings.GetAmbientSkyColor(), ColorRGBAf(0.5f, 0.2f, 1.0f, 1.0f)) << "as stored";
    settings.SetupAmbient();
    ExpectVector(kBuiltinVectorLightmodelAmbient, ShaderGammaToLinear(0.5f) * 0.5f, ShaderGammaToLinear(0.2f) * 0.5f, 0.5f, 0.5f);
    ExpectVector(kBuiltinVectorAmbientEquator, ShaderGammaToLinear(0.5f), ShaderGammaToLinear(0.5f), ShaderGammaToLinear(0.5f), 0.25f);
}

// A stored ID can outlive its object, so GetSun has to resolve it on each call and fall back when
// nothing is found.
TEST_F(RenderSettingsTest, GetSunPrefersALiveSetSun)
{
    RenderSettings& settings = MakeSettings();
    EXPECT_EQ(settings.GetSun(), nullptr) << "none set and no light in the list";
    // A material is enough here, as the lookup goes by instance ID and returns the object found.
    // It stays out of m_Made because the test destroys it itself.
    Material& sun = Make<Material>();
    settings.m_Sun.instanceID = sun.GetInstanceID();
    EXPECT_EQ(settings.GetSun(), &sun);
    DestroySingleObject(&sun);
    EXPECT_EQ(settings.GetSun(), nullptr) << "a dead sun falls back to the (empty) light list";
}

TEST_F(RenderSettingsTest, ApplyHandsTheDefaultReflectionToTheProbeManager)
{
    RenderSettings& settings = MakeSettings();
    ReflectionProbeManager* probes = GetReflectionProbeManager();
    ASSERT_NE(probes, nullptr) << "made by the class hook";
    ASSERT_NE(GetLightList(), nullptr);
    ASSERT_NE(GetLightProbeProxyVolumeManager(), nullptr);
    // Two different IDs make it plain which reference was handed over: the generated one in the
    // mode set by the reset, the custom one in mode 1.
    settings.m_GeneratedSkyboxReflection.instanceID = 11;
    settings.m_CustomReflection.instanceID = 22;
    settings.m_ReflectionIntensity = 0.75f;
    const int32_t rebuilds = probes->GetRebuildCount();
    LogCapture quiet;
    settings.ApplyRenderSettings();
    EXPECT_EQ(probes->GetDefaultReflection(), 11);
    EXPECT_FLOAT_EQ(probes->GetDefaultReflectionIntensity(), 0.75f);
    settings.m_DefaultReflectionMode = 1;
    settings.ApplyRenderSettings();
    EXPECT_EQ(probes->GetDefaultReflection(), 22);
    // Each apply asks for one rebuild, even the second, where only the reflection mode changed.
    EXPECT_EQ(probes->GetRebuildCount(), rebuilds + 2);
}

TEST_F(RenderSettingsTest, SoftTextureLookupsLogWhenTheResourceIsMissing)
{
    // Must exist before the reset so that it catches the first message. Reading the cookie doesn't
    // look the resource up again, so the count is still 1 after GetSpotCookie and grows only at
    // apply.
    LogCapture capture;
    RenderSettings& settings = Make<RenderSettings>();
    m_Made.push_back(&settings);
    settings.ResetToDefaults();
    EXPECT_EQ(settings.m_SpotCookie.instanceID, 0);
    EXPECT_EQ(settings.GetSpotCookie(), nullptr);
    EXPECT_EQ(LogCapture::Count("The resource Soft.psd could not be loaded from the resource file!"), 1);
    settings.ApplyRenderSettings();
    EXPECT_EQ(LogCapture::Count("The resource Soft.psd could not be loaded from the resource file!"), 2) << "looked up again at apply";
}

// Settings take effect only while they sit in their manager slot, and when loading they also need
// the default awake mode. The steps add one condition at a time, with keyword 16 as the sign that
// fog mode 2 was applied; after the last scene change mode 3 has to replace it with 17.
TEST_F(RenderSettingsTest, TheActiveScenesSettingsApplyWhenTheSceneChanges)
{
    RenderSettings& settings = MakeSettings();
    settings.m_Fog = true;
    settings.m_FogMode = 2;
    LogCapture quiet;
    GetGlobalCallbacks().activeSceneChanged.Invoke(0, 1);
    EXPECT_FALSE(Keyword(16)) << "not the manager of slot 25";
    settings.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(Keyword(16));
    SetGameManagerInTable(RenderSettings::kManagerTableIndex, &settings);
    EXPECT_EQ(GetRenderSettings(), &settings);
    settings.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_FALSE(Keyword(16)) << "only the default awake mode applies";
    settings.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(Keyword(16));
    settings.m_FogMode = 3;
    GetGlobalCallbacks().activeSceneChanged.Invoke(1, 2);
    EXPECT_FALSE(Keyword(16));
    EXPECT_TRUE(Keyword(17));
    // The table keeps a plain pointer, so the slot is emptied before TearDown destroys the
    // settings.
    SetGameManagerInTable(RenderSettings::kManagerTableIndex, nullptr);
}

// Field order, type names and version are part of the stored format, so a change in any of them
// must come with a new version and an upgrade step. The values set first differ from the reset
// ones, so a field lost on the way would be noticed.
TEST_F(RenderSettingsTest, StoredFormHas26FieldsAndRoundTrips)
{
    RenderSettings& original = MakeSettings();
    original.m_Fog = true;
    original.m_FogMode = 1;
    original.m_AmbientMode = 4;
    original.m_AmbientProbe.m_Coefficients[26] = 0.5f;
    original.m_IndirectSpecularColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    TypeTree tree;
    FindObjectTransferFunctions(RenderSettings::kClassID)->generateTypeTree(original, tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 7);
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        names.push_back(child.Name());
        types.push_back(child.Type());
    }
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "m_Fog");
    EXPECT_EQ(types[11], "PPtr<Material>");
    EXPECT_EQ(names[22], "m_AmbientProbe");
    EXPECT_EQ(types[22], "SphericalHarmonicsL2");
    EXPECT_EQ(types[24], "PPtr<Light>");
    EXPECT_EQ(names.back(), "m_IndirectSpecularColor");
    const TypeTreeIterator probe = tree.Root().Children();
    TypeTreeIterator field = probe;
    // Steps to field 22 counting from 0, the ambient probe, whose children are its coefficients.
    // Their names are padded to two places, hence the space in the first; ten steps further comes
    // the eleventh.
    for (int index = 0; index < 22; ++index)
        field = field.Next();
    EXPECT_STREQ(field.Children().Name(), "sh[ 0]");
    EXPECT_STREQ(field.Children().Next().Next().Next().Next().Next().Next().Next().Next().Next().Next().Name(), "sh[10]");

    MemoryStream stream;
    stream.Write(original);
    // bool aligned, 5 colours, 27 + 13 four-byte values, six references of 12.
    EXPECT_EQ(stream.Bytes().size(), 4u + 5u * 16u + (27u + 13u) * 4u + 6u * 12u);
    RenderSettings& converted = MakeSettings();
    stream.ConvertingRead(converted, tree);
    // Writing the converted settings again and comparing bytes covers every stored field at once,
    // without a check for each.
    MemoryStream again;
    again.Write(converted);
    EXPECT_EQ(again.Bytes(), stream.Bytes());
    EXPECT_EQ(converted.m_AmbientProbe.m_Coefficients[26], 0.5f);
    EXPECT_EQ(converted.m_AmbientMode, 4) << "no upgrade at the current version";
}

// The steps build on each other, so an older file passes through more of them. The final
// multiplication by the ambient intensity takes in alpha too: it ends at 0.5 where the intensity
// is 0.5 and stays 1.0 in the cases that set the intensity to 1 to keep that step out of the
// result.
TEST_F(RenderSettingsTest, OlderVersionsUpgrade)
{
    ColorSpaceScope gamma(kGammaColorSpace);
    {
        // Version 1 without the ambient light: flat, all three the sky colour,
        // then multiplied by the intensity.
        OlderRenderSettings old;
        old.version = 1;
        RenderSettings& settings = Upgraded(old);
        EXPECT_EQ(settings.m_AmbientMode, 3);
        const ColorRGBAf expected(0.1f, 0.2f, 0.3f, 0.5f);
        EXPECT_EQ(settings.m_AmbientSkyColor, expected);
        EXPECT_EQ(settings.m_AmbientEquatorColor, expected);
        EXPECT_EQ(settings.m_AmbientGroundColor, expected);
    }
    for (const char* name : {"m_AmbientLight", "m_Ambient"})
    {
        // Version 1 with the ambient light, under its name or its old one.
        OlderRenderSettings old;
        old.version = 1;
        old.ambientLightName = name;
        old.ambientLight = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        old.intensity = 1.0f;
        RenderSettings& settings = Upgraded(old);
        EXPECT_EQ(settings.m_AmbientGroundColor, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f)) << name;
    }
    {
        // Version 4 in flat mode: the sky takes the equator colour.
        OlderRenderSettings old;
        old.version = 4;
        old.mode = 3;
        old.intensity = 1.0f;
        old.intensityName = "m_AmbientSkyboxAmount";
        RenderSettings& settings = Upgraded(old);
        EXPECT_EQ(settings.m_AmbientSkyColor, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        EXPECT_EQ(settings.m_AmbientIntensity, 1.0f);
    }
    {
        // Version 5 in gamma space with mode 1: the ambient intensity stays,
        // the reflection intensity goes to gamma.
        OlderRenderSettings old;
        old.version = 5;
        RenderSettings& settings = Upgraded(old);
        EXPECT_EQ(settings.m_AmbientIntensity, 0.5f);
        EXPECT_FLOAT_EQ(settings.m_ReflectionIntensity, ShaderLinearToGamma(0.5f));
        EXPECT_EQ(settings.m_AmbientSkyColor, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.5f));
    }
    {
        // Version 6: only the multiplication.
        OlderRenderSettings old;
        old.version = 6;
        RenderSettings& settings = Upgraded(old);
        EXPECT_EQ(settings.m_ReflectionIntensity, 0.5f);
        EXPECT_EQ(settings.m_AmbientGroundColor, ColorRGBAf(0.025f, 0.05f, 0.075f, 0.5f));
    }
}

// The missing fields keep what the reset in Upgraded gave them, such as the resolution of 128,
// because reading touches just the fields present in the stream.
TEST_F(RenderSettingsTest, AFileMissingHalfItsFieldsKeepsTheRestAsReset)
{
    RenderSettings& settings = Upgraded(OlderRenderSettingsForm(4));
    EXPECT_TRUE(settings.m_Fog);
    EXPECT_EQ(settings.m_FogMode, 1);
    EXPECT_EQ(settings.m_LinearFogEnd, 50.0f);
    EXPECT_EQ(settings.m_AmbientMode, 1);
    EXPECT_EQ(settings.m_AmbientSkyColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f)) << "no upgrade at version 7";
    EXPECT_EQ(settings.m_ReflectionIntensity, 1.0f);
    EXPECT_EQ(settings.m_DefaultReflectionResolution, 128);
    EXPECT_EQ(settings.m_HaloStrength, 0.5f);
}

// Differs from the version 5 case above in two ways, linear space and flat mode; here the ambient
// intensity is converted, there it stayed at 0.5.
TEST_F(RenderSettingsTest, AVersion5FileInLinearSpaceConvertsItsAmbientIntensity)
{
    ColorSpaceScope linear(kLinearColorSpace);
    OlderRenderSettings old;
    old.version = 5;
    old.mode = 3;
    RenderSettings& settings = Upgraded(old);
    EXPECT_FLOAT_EQ(settings.m_AmbientIntensity, ShaderLinearToGamma(0.5f));
}
} // namespace

namespace
{
TEST(SkyboxGeometry, TheCubeHasSixFacesOfTwoTrianglesOnTheUnitCube)
{
    for (int32_t face = 0; face < 6; ++face)
    {
        // Each face lies on one plane of the unit cube: one coordinate is the
        // same for its six vertices.
        const SkyboxCubeVertex* v = &kSkyboxCubeVertices[face * 6];
        const float axis[3] = {v[0].x, v[0].y, v[0].z};
        // Counts the coordinates shared by all six vertices. Exactly one is right: none would mean
        // the face isn't flat along an axis, two would mean it has shrunk to a line.
        int32_t fixed = 0;
        for (int32_t c = 0; c < 3; ++c)
        {
            bool same = true;
            // Picks x, y or z by index, which relies on the three floats lying next to each other
            // in the vertex.
            for (int32_t i = 0; i < 6; ++i)
                same = same && (&v[i].x)[c] == axis[c];
            fixed += same ? 1 : 0;
        }
        EXPECT_EQ(fixed, 1) << face;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    }
}

TEST(SkyboxGeometry, TheSphereIsUnitDirectionsRefinedNearTheHorizon)
{
    std::vector<SkySphereVertex> sphere;
    BuildSkySphereVertices(sphere);
    // Stops the test here if it fails, since the loop reads three vertices at a time and would run
    // past the end.
    ASSERT_EQ(sphere.size() % 3, 0u);
    // 512 triangles after three subdivisions; the horizon passes add more.
    EXPECT_GT(sphere.size(), 512u * 3u);
    int32_t nearHorizon = 0;
    for (size_t i = 0; i < sphere.size(); i += 3)
    {
        // The greatest height above or below the horizon among the three corners, so a triangle
        // counts as near only when all of it lies within 0.25.
        float largest = 0.0f;
        for (size_t k = 0; k < 3; ++k)
        {
            const SkySphereVertex& v = sphere[i + k];
            EXPECT_NEAR(Magnitude(v.position), 1.0f, 1e-5f);
            EXPECT_EQ(v.direction, v.position);
            largest = std::max(largest, std::fabs(v.position.y));
        }
        nearHorizon += largest <= 0.25f ? 1 : 0;
    }
    EXPECT_GT(nearHorizon, 0);
    std::vector<SkySphereVertex> again;
    BuildSkySphereVertices(again);
    ASSERT_EQ(again.size(), sphere.size());
    // Compares bytes, so even a difference in the last bit fails, which the tolerance used above
    // would let through. The sizes are compared first because memcmp reads that many bytes from
    // both.
    EXPECT_EQ(std::memcmp(again.data(), sphere.data(), sphere.size() * sizeof(SkySphereVertex)), 0) << "the same sphere every time";
}
} // namespace
