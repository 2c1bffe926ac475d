/*
 * Checks where a shader property's value comes from when several places could supply it. The
 * lookups try the material sheet, then the global sheet, then the device's built-in values, and
 * end at a default. Each lookup also fills a report that packs the kind of source and the position
 * within it. In the expectations kind 0 is the material, 1 the global sheet, 2 a built-in, 3 no
 * property at all and 4 a default. Textures add a rule of their own: a binding must also fit the
 * requested dimension.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"

namespace
{
using QuenlarTesting::PropertyID;

class QuenlarValueTest : public testing::Test
{
protected:
    static uint32_t Kind(uint64_t report) { return GetShaderValueSourceKind(report); }
    static uint32_t Position(uint64_t report) { return GetShaderValueSourcePosition(report); }

    QuenlarTesting::QuenlarEnvironment m_Environment;
    // The two sheets start empty for each test; the lookups get them by pointer and either may be
    // null.
    ShaderPropertySheet m_Material{MemLabel::Shader};
    ShaderPropertySheet m_Global{MemLabel::Shader};
};

// Default textures with ids that show their dimension.
class NumberedDefaultTextures : public ShaderTextureQueries
{
public:
    NumberedDefaultTextures()
    {
        for (int32_t d = 0; d < 7; ++d)
            m_Records[d] = {900 + d, d};
    }
    const ShaderTexEnv* GetDefaultTexEnv(int32_t dimension) const override
    {
        // A dimension outside 0 to 6 gets record 0 instead of reading past the array.
        return &m_Records[dimension >= 0 && dimension < 7 ? dimension : 0];
    }

private:
    ShaderTexEnv m_Records[7];
};

TEST_F(QuenlarValueTest, FloatsVectorsMatricesAndBuffers)
{
    int32_t timeIndex = -1;
    ASSERT_TRUE(FindBuiltinVector("_Time", timeIndex));
    // The four components differ, so reading 0.25 as a float proves that x was taken.
    m_Environment.device->GetBuiltinVector(timeIndex) = {0.25f, 5.0f, 10.0f, 15.0f};
    const int32_t time = PropertyID("_Time");
    const int32_t color = PropertyID("_Color");
    const int32_t lights = PropertyID("_Lights");
    const int32_t data = PropertyID("_Data");
    // Set first only to push _Color to position 1, so that the reported position can't be right by
    // being 0.
    m_Material.SetFloat(PropertyID("_Other"), 0, 3.0f);
    m_Material.SetFloat(color, 0, 2.0f);
    // The same property is a float in the material and a vector in the global sheet, which shows
    // that each lookup searches values of its own type.
    m_Global.SetVector(color, {1, 2, 3, 4}, 0);
    const ShaderVector4f five[5] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}};
    // Five vectors stored under one property; the lookup returns the address of the first and a
    // count of 5.
    m_Material.SetArray(lights, kShaderPropertyVector, five, sizeof(ShaderVector4f), 5);
    // The material does have an entry for this buffer, but its handle is 0, which counts as
    // unbound.
    m_Material.SetBuffer(data, 0, 0);
    m_Global.SetBuffer(data, 7, 0);

    uint64_t report = kShaderValueSourceUnset;
    ShaderValueWithCount value = Quenlar::FindFloatValue(&m_Material, &m_Global, time, report);
    EXPECT_EQ(*static_cast<const float*>(value.value), 0.25f) << "a built-in vector as a float: its x";
    // The built-in reports a count of 1, whereas the single float from a sheet below reports 0; a
    // caller has to accept both.
    EXPECT_EQ(value.count, 1);
    EXPECT_EQ(Kind(report), 2u);
    EXPECT_EQ(Position(report), static_cast<uint32_t>(timeIndex));

    value = Quenlar::FindFloatValue(&m_Material, &m_Global, color, report);
    EXPECT_EQ(*static_cast<const float*>(value.value), 2.0f);
    EXPECT_EQ(Kind(report), 0u);
    EXPECT_EQ(Position(report), 1u) << "the second float of the material";
    EXPECT_EQ(value.count, 0);

    value = Quenlar::FindVectorValue(&m_Material, &m_Global, color, report);
    EXPECT_EQ(static_cast<const float*>(value.value)[3], 4.0f);
    // The float of the same name in the material does not hide the global vector.
    EXPECT_EQ(Kind(report), 1u);
    value = Quenlar::FindVectorValue(&m_Material, &m_Global, lights, report);
    EXPECT_EQ(value.count, 5);
    // Four floats per vector, so float 16 is the x of the fifth one.
    EXPECT_EQ(static_cast<const float*>(value.value)[16], 5.0f);

    value = Quenlar::FindFloatValue(&m_Material, &m_Global, -1, report);
    EXPECT_EQ(Kind(report), 3u) << "id -1 is no property, not a default";
    EXPECT_EQ(Position(report), 0xFFFFFFFFu);
    value = Quenlar::FindMatrixValue(&m_Material, &m_Global, -1, report);
    EXPECT_EQ(Kind(report), 3u);
    // With no property to read, the matrix lookup still returns a usable pointer, to an identity
    // matrix; the same holds for a missing property below.
    EXPECT_EQ(static_cast<const float*>(value.value)[0], 1.0f);
    EXPECT_EQ(static_cast<const float*>(value.value)[1], 0.0f);
    value = Quenlar::FindMatrixValue(&m_Material, &m_Global, PropertyID("_Missing"), report);
    // A real property that nobody has set reports kind 4, unlike the id of -1.
    EXPECT_EQ(Kind(report), 4u);
    EXPECT_EQ(static_cast<const float*>(value.value)[15], 1.0f);
    // The returned pointer can be dereferenced even when nothing is found; the handle is then 0.
    EXPECT_EQ(*Quenlar::FindBufferValue(&m_Material, &m_Global, -1, report), 0);
    EXPECT_EQ(Kind(report), 3u);

    EXPECT_EQ(*Quenlar::FindBufferValue(&m_Material, &m_Global, data, report), 7) << "handle 0 does not hide the global buffer";
    EXPECT_EQ(Kind(report), 1u);
    EXPECT_EQ(Position(report), static_cast<uint32_t>(m_Global.FindBuffer(data)));
}

TEST_F(QuenlarValueTest, Textures)
{
    NumberedDefaultTextures defaults;
    // The object is local to this test, so it has to be uninstalled again at the end.
    SetShaderTextureQueries(&defaults);
    int32_t whiteIndex = -1;
    ASSERT_TRUE(FindBuiltinTexture("white", whiteIndex));
    m_Environment.device->SetBuiltinTexture(whiteIndex, 55, 2);
    const int32_t mainTex = PropertyID("_MainTex");
    const int32_t cube = PropertyID("_Cube");

    // An unbound material texture whose default is the built-in white.
    const ShaderTexturePropertyDeclaration whiteDefault = {2, "white"};
    m_Material.AddTextureProperty(mainTex, &whiteDefault);
    // Gives the global sheet a fitting texture too, so the next lookup has to choose between it
    // and the material's declared default.
    m_Global.SetTextureWithID(mainTex, 77, 2, 0);
    uint64_t report = kShaderValueSourceUnset;
    const ShaderTexEnv* env = Quenlar::FindTextureValue(&m_Material, &m_Global, mainTex, 2, report);
    EXPECT_EQ(env->textureID, 55) << "the built-in white wins over the global sheet";
    EXPECT_EQ(GetShaderValueSourceKind(report), 2u);
    EXPECT_EQ(GetShaderValueSourcePosition(report), static_cast<uint32_t>(whiteIndex));

    // A cube map asked as 2D: the global texture when it fits, else the 2D default.
    m_Material.SetTextureWithID(cube, 40, 4, 0);
    // The material holds dimension 4 and the global sheet nothing, so the answer is 900 + 2 = 902,
    // reported as a default.
    EXPECT_EQ(Quenlar::FindTextureValue(&m_Material, &m_Global, cube, 2, report)->textureID, 902);
    EXPECT_EQ(GetShaderValueSourceKind(report), 4u);
    m_Global.SetTextureWithID(cube, 41, 2, 0);
    EXPECT_EQ(Quenlar::FindTextureValue(&m_Material, &m_Global, cube, 2, report)->textureID, 41);
    EXPECT_EQ(GetShaderValueSourceKind(report), 1u);
    // With any dimension accepted, the material's cube map fits again and comes before the global
    // texture.
    EXPECT_EQ(Quenlar::FindTextureValue(&m_Material, &m_Global, cube, 1, report)->textureID, 40) << "dimension 1 takes any";
    EXPECT_EQ(GetShaderValueSourceKind(report), 0u);

    // Id -1 for a texture reports kind 4 with the default of its dimension.
    env = Quenlar::FindTextureValue(&m_Material, &m_Global, -1, 3, report);
    EXPECT_EQ(env->textureID, 903);
    // Floats, matrices and buffers report kind 3 for this id; textures don't make that
    // distinction.
    EXPECT_EQ(GetShaderValueSourceKind(report), 4u);

    // Built-in ids directly; a binding of another dimension is passed over.
    const int32_t whiteID = static_cast<int32_t>(FastPropertyName::kTextureTag | static_cast<uint32_t>(whiteIndex));
    EXPECT_EQ(Quenlar::FindTextureValue(nullptr, nullptr, whiteID, 2, report)->textureID, 55);
    EXPECT_EQ(FindBuiltinTexEnv(whiteIndex, 4), nullptr);
    EXPECT_EQ(FindBuiltinTexEnv(whiteIndex, 1)->textureID, 55);

    ShaderTextureBinding binding;
    // The unit and the sampler index are passed through unchanged; only the texture id is
    // resolved.
    TexEnv::ResolveTextureID(ShaderTexEnv{0, 3}, 2, 5, binding);
    EXPECT_EQ(binding.unitIndex, 2);
    EXPECT_EQ(binding.samplerIndex, 5);
    EXPECT_EQ(binding.textureID, 903u) << "an unbound 3D record takes the default 3D texture";
    // A record with a nonzero id keeps it, and the defaults are not consulted.
    TexEnv::ResolveTextureID(ShaderTexEnv{12, 3}, 0, 0, binding);
    EXPECT_EQ(binding.textureID, 12u);
    SetShaderTextureQueries(nullptr);
}

TEST_F(QuenlarValueTest, InstalledLookupsServeParameterPacking)
{
    // Compares addresses, not behaviour: parameter packing must go through this very object.
    EXPECT_EQ(&GetShaderValueLookups(), &Quenlar::GetValueLookups());
    m_Material.SetFloat(PropertyID("_Cutoff"), 0, 0.75f);
    uint64_t report = kShaderValueSourceUnset;
    // The material has the value, so a null global sheet does no harm.
    EXPECT_EQ(*static_cast<const float*>(GetShaderValueLookups().FindFloatValue(&m_Material, nullptr, PropertyID("_Cutoff"), report).value),
              0.75f);
    EXPECT_EQ(GetShaderValueSourceKind(report), 0u);
}
} // namespace
