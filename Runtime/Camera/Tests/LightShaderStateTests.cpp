/*
 * Checks what the light setup functions hand to shaders: keyword bits and textures in a pass
 * context, and built-in vectors and matrices on the graphics device. The fixture uses the current
 * device or makes a null one, so nothing is drawn and the tests read the values back by name.
 * Lights come from Record, which keeps them in a vector until TearDown releases them. Since that
 * vector may move its elements as it grows, a test that holds several records must reserve space
 * first.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/Lights/LightAssignment.h"
#include "Runtime/Camera/Lights/LightShaderState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/TestSupport/TestLights.h"

namespace
{
class LightShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        if (!IsGfxDevice())
        {
            InitializeNullGfxDevice();
            // Remembers who made the device, so that TearDown leaves one that existed before the
            // test alone.
            m_OwnDevice = true;
        }
        // The two textures have different made-up IDs, so a test can tell from the bound ID which
        // default was chosen.
        m_Spot.textureID = 71;
        m_Spot.size = 64.0f;
        m_Attenuation.textureID = 72;
        m_Attenuation.size = 1024.0f;
    }
    void TearDown() override
    {
        // The records hold plain pointers; this gives back the reference each light got when
        // Record created it.
        for (CulledLight& record : m_Records)
            record.light->Release();
        if (m_OwnDevice)
            DestroyGfxDevice();
    }
    // Adds a light at (1, 2, 3) looking along +z with range 5. The returned reference holds only
    // until m_Records reallocates.
    CulledLight& Record(int32_t type, uint8_t cookie = 0)
    {
        LightData* light = new LightData();
        light->type = type;
        light->range = 5.0f;
        light->spotAngle = 40.0f;
        light->localToWorld = LightMatrixLookingAt(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 1.0f));
        light->finalColor = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
        TestLights::UpdateDerived(*light);
        // Set again after UpdateDerived, so the tests' expected colours do not depend on what the
        // update writes there.
        light->finalColor = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
        CulledLight& record = m_Records.emplace_back();
        record.light = light;
        record.type = type;
        record.hasCookie = cookie;
        record.position = light->localToWorld.GetPosition();
        record.range = light->range;
        record.fade = 1.0f;
        return record;
    }
    static Vector4f Vector(const char* name)
    {
        const auto& v = GetGfxDevice().GetBuiltinVector(FindBuiltinVectorIndex(name));
        return Vector4f(v.x, v.y, v.z, v.w);
    }
    int32_t BoundTexture(const ShaderPassContext& pass) const
    {
        // A negative offset means the pass has no such texture property, which is reported as -1.
        // Offset 0 is valid.
        const int32_t offset = pass.properties.FindTextureProperty(GetRenderPipelineProperties().lightTexture0.index);
        return offset < 0 ? -1 : pass.properties.GetTextureAtOffset(offset).textureID;
    }

    bool m_OwnDevice = false;
    std::vector<CulledLight> m_Records = std::vector<CulledLight>();
    LightCookieBinding m_Spot;
    LightCookieBinding m_Attenuation;
};

TEST_F(LightShaderStateTest, AdditiveLightTexturesKeywordsAndMatrix)
{
    m_Records.reserve(8);
    struct Row
    {
        const char* name;
        int32_t type;
        uint8_t cookie;
        uint64_t keywords;
        int32_t texture; // -1: nothing bound
        bool matrixWritten;
    };
    const Row rows[] = {
        {"directional without cookie", kLightDirectional, 0, kLightKeywordDirectional, -1, false},
        {"directional with cookie", kLightDirectional, 1, kLightKeywordDirectionalCookie, 90, true},
        {"spot without cookie: the default spot texture", kLightSpot, 0, kLightKeywordSpot, 71, true},
        {"point without cookie: the attenuation texture", kLightPoint, 0, kLightKeywordPoint, 72, true},
        {"point with cookie", kLightPoint, 1, kLightKeywordPointCookie, 90, true},
    };
    const int32_t matrix = FindBuiltinMatrixIndex("korva_WorldToLight");
    ASSERT_GE(matrix, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ShaderPassContext pass;
        // Starts with the whole light mask set plus one bit outside it. The setup must clear the
        // keywords of other light types and leave the foreign bit as it was.
        pass.keywords.words[0] = kLightKeywordMask | 0x100;
        CulledLight& light = Record(row.type, row.cookie);
        LightCookieBinding cookie;
        cookie.textureID = row.cookie != 0 ? 90 : 0;
        cookie.size = 32.0f;
        Matrix4x4f sentinel;
        // The value 7 at (0, 0) marks the matrix as untouched. A directional light without a
        // cookie must leave it there, while the other rows replace it.
        sentinel.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
        GetGfxDevice().GetBuiltinMatrix(matrix) = sentinel;
        SetupForwardAddLight(light, pass, &cookie, m_Spot, m_Attenuation, 0.5f);
        EXPECT_EQ(pass.keywords.words[0], row.keywords | 0x100);
        EXPECT_EQ(BoundTexture(pass), row.texture);
        EXPECT_EQ(GetGfxDevice().GetBuiltinMatrix(matrix).Get(0, 0) != 7.0f, row.matrixWritten);
        // The light's red of 0.5 times the factor 0.5 passed to the setup.
        EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.25f);
        // w tells a direction (0) from a position (1).
        EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").w, row.type == kLightDirectional ? 0.0f : 1.0f);
    }
    // The point matrix maps the light's range to 1.
    Matrix4x4f out;
    ASSERT_TRUE(CalculateWorldToLight(Record(kLightPoint), out));
    // The light is at (1, 2, 3) with range 5, so (1, 2, 8) lies exactly on its range and must land
    // at distance 1.
    const Vector3f edge = out.MultiplyPoint3(Vector3f(1.0f, 2.0f, 8.0f));
    EXPECT_NEAR(Magnitude(edge), 1.0f, 1e-5f);
}

TEST_F(LightShaderStateTest, BaseLightsWithoutVertexLights)
{
    ForwardLightBlock block;
    block.sh.SetZero();
    ShaderPassContext pass;
    // The keyword is set beforehand to show that a block without vertex lights switches it off.
    pass.keywords.words[0] = kLightKeywordVertexLights;
    SetupForwardBaseLights(block, pass, m_Spot, m_Attenuation);
    EXPECT_EQ(pass.keywords.words[0] & kLightKeywordVertexLights, 0u);
    // Empty slots get attenuation 1 and, as checked below, colour 0, so they add no light.
    const Vector4f atten = Vector("korva_4LightAtten0");
    EXPECT_EQ(atten.x, 1.0f);
    EXPECT_EQ(atten.w, 1.0f);
    for (const char* name : {"korva_LightColor0", "korva_LightColor3", "_LightColor0", "_WorldSpaceLightPos0"})
        EXPECT_EQ(Vector(name).x, 0.0f) << name;
}

TEST_F(LightShaderStateTest, BaseLightsWithFadedVertexLights)
{
    m_Records.reserve(4);
    // These pointers into m_Records are kept across the three calls; the reserve above keeps them
    // valid.
    CulledLight* lights[3] = {&Record(kLightPoint), &Record(kLightPoint), &Record(kLightDirectional)};
    // A block of one pixel light and two vertex lights.
    dynamic_array<uint8_t> buffer;
    // The block is a header followed directly by its array of light pointers, so the buffer needs
    // room for both. A copy of the header alone would lose the lights.
    buffer.resize_initialized(sizeof(ForwardLightBlock) + 3 * sizeof(CulledLight*), 0);
    ForwardLightBlock& block = *new (buffer.data()) ForwardLightBlock();
    block.sh.SetZero();
    block.pixelLightCount = 1;
    block.vertexLightCount = 2;
    block.pixelFade = 0.25f;
    block.vertexFade = 0.5f;
    block.mainLight = lights[2];
    block.mainLightOcclusion = 0.5f;
    std::copy(lights, lights + 3, reinterpret_cast<CulledLight**>(buffer.data() + sizeof(ForwardLightBlock)));
    block.vertexLightCount = 2;
    ShaderPassContext pass;
    SetupForwardBaseLights(block, pass, m_Spot, m_Attenuation);
    EXPECT_NE(pass.keywords.words[0] & kLightKeywordVertexLights, 0u);
    // Slot 0 gets 0.5 x (1 - 0.25) = 0.375, and slot 1 gets 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Vector("korva_LightColor0").x, 0.5f * 0.75f) << "1 - pixel fade";
    EXPECT_FLOAT_EQ(Vector("korva_LightColor1").x, 0.5f * 0.5f) << "the vertex fade";
    EXPECT_FLOAT_EQ(Vector("korva_4LightAtten0").y, 25.0f / 25.0f);
    EXPECT_FLOAT_EQ(Vector("korva_4LightAtten0").z, 1.0f);
    // Red 0.5 times the main light's occlusion 0.5.
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.25f) << "the main light's occlusion";
    EXPECT_NE(pass.keywords.words[0] & kLightKeywordDirectional, 0u);
}

TEST_F(LightShaderStateTest, VertexLitKeywords)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> types;
        uint64_t keywords;
    };
    // One spot is enough to select the spot keyword, even among points. Without spots a point
    // selects the point keyword, and directionals alone need none.
    const Row rows[] = {
        {"directionals only", {kLightDirectional, kLightDirectional}, 0},
        {"points", {kLightPoint, kLightDirectional}, kLightKeywordPoint},
        {"one spot among points", {kLightPoint, kLightSpot, kLightPoint}, kLightKeywordSpot},
        {"none", {}, 0},
    };
    // The rows add seven records in total, and each row passes pointers to its own, so the vector
    // must not reallocate in between.
    m_Records.reserve(16);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<const CulledLight*> lights;
        for (int32_t type : row.types)
            lights.push_back(&Record(type));
        ShaderPassContext pass;
        // Presetting the whole mask shows that keywords left from an earlier setup are cleared,
        // also when there are no lights.
        pass.keywords.words[0] = kLightKeywordMask;
        SetupVertexLitLights(lights.data(), int32_t(lights.size()), pass);
        EXPECT_EQ(pass.keywords.words[0], row.keywords);
        EXPECT_FLOAT_EQ(Vector("korva_VertexLightParams").x, float(row.types.size()));
        // No row has more than three lights, so slot 7 is unused and must hold the neutral values:
        // position z 1 and colour 0.
        EXPECT_EQ(Vector("korva_LightPosition7").z, 1.0f);
        EXPECT_EQ(Vector("korva_LightColor7").x, 0.0f);
    }
}

TEST_F(LightShaderStateTest, EqualCosinesGiveOne)
{
    VertexLightParameters spot;
    spot.type = kLightSpot;
    // Near 1, floats are about 6e-8 apart, while cos(5e-7) differs from 1 by only about 1.25e-13.
    // The difference of the two cosines is therefore 0 and cannot be used as a divisor.
    spot.spotAngle = 1e-6f; // cos(a/4) and cos(a/2) round to the same float
    spot.range = 2.0f;
    spot.attenuation = 6.25f;
    ShaderPassContext pass;
    SetupVertexLights(1, &spot, pass);
    const Vector4f atten = Vector("korva_LightAtten0");
    // The fallback is 1 instead of an infinity. z passes the attenuation through, and w is the
    // squared range, 2 x 2 = 4.
    EXPECT_EQ(atten.y, 1.0f);
    EXPECT_EQ(atten.z, 6.25f);
    EXPECT_EQ(atten.w, 4.0f);
}
} // namespace
