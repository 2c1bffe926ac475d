/*
 * Runs the texture side of ShaderPropertySheet: each test fills a sheet through its setters, then
 * reads back the texture record and the vectors named after the texture with _ST, _TexelSize and
 * _HDR. Texture facts come from a fake query source that the fixture installs, so expected values
 * can be traced to the fake's fields. Names become ids through a registry set up for each test,
 * and the sheets are locals, gone before that registry is torn down.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/Tests/SheetTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class SheetTextureTest : public SheetRegistryTest
{
protected:
    static const ShaderTextureProperty& Record(const ShaderPropertySheet& sheet, const char* name)
    {
        // The lookup result is passed on unchecked, so the name must already be a texture of this
        // sheet.
        return sheet.GetTextureAtOffset(sheet.FindTextureProperty(ID(name)));
    }
    static ShaderVector4f Vector(const ShaderPropertySheet& sheet, const std::string& name)
    {
        // ASSERT macros need a void function, so a missing name is reported with EXPECT and the
        // index is tested again before the read. The -1 vector then makes the caller's comparison
        // fail too.
        const int32_t index = sheet.FindInType(ID(name.c_str()), kShaderPropertyVector);
        EXPECT_GE(index, 0) << name;
        return index < 0 ? ShaderVector4f{-1, -1, -1, -1} : sheet.GetVectorAt(index);
    }
    static void ExpectVector(const ShaderVector4f& v, float x, float y, float z, float w, const char* label)
    {
        // Exact comparison is needed: 1.0000005f lies four float steps from 1, which
        // EXPECT_FLOAT_EQ would accept as equal, hiding whether a value was snapped.
        EXPECT_EQ(v.x, x) << label;
        EXPECT_EQ(v.y, y) << label;
        EXPECT_EQ(v.z, z) << label;
        EXPECT_EQ(v.w, w) << label;
    }

    // Built with the fixture, so the fake answers are in place before SetUp and stay until after
    // TearDown.
    FakeSheetTextureQueries m_Queries;
};

TEST_F(SheetTextureTest, SettingATextureMakesItAndItsThreeDerivedVectors)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    FakeSheetTexture texture;
    texture.id = 42;
    texture.dimension = 2;
    texture.bindingFlags = 3;
    texture.texelX = 0.5f;
    texture.texelY = 0.25f;
    texture.dataWidth = 2;
    texture.dataHeight = 4;
    texture.usageMode = 6;
    sheet.SetTexture(ID("_MainTex"), texture.AsTexture());
    // Fatal on purpose, since the checks below index entries 0 to 3.
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    const char* names[] = {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sheet.GetNameAt(i), ID(names[i]));
        EXPECT_NE(sheet.GetDescriptorAt(i) & kShaderPropertyDerivedBit, 0u) << names[i];
    }
    // One call made all four, yet the texture comes last: entries are grouped by type, and the
    // vectors precede the textures.
    EXPECT_EQ(sheet.GetNameAt(3), ID("_MainTex"));
    const ShaderTextureProperty& record = Record(sheet, "_MainTex");
    EXPECT_EQ(record.textureID, 42);
    EXPECT_EQ(record.dimension, 2);
    // Nothing declared this property, so the declared dimension is 1, which accepts any texture,
    // and the default texture is -1.
    EXPECT_EQ(record.declaredDimension, 1);
    EXPECT_EQ(record.bindingFlags, 3);
    EXPECT_EQ(record.defaultTexture, -1);
    // These indices count from the start of the vector range, not from the start of the sheet.
    EXPECT_EQ(record.scaleOffsetIndex, 0);
    EXPECT_EQ(record.texelSizeIndex, 1);
    EXPECT_EQ(record.hdrDecodeIndex, 2);
    ExpectVector(Vector(sheet, "_MainTex_ST"), 1, 1, 0, 0, "scale-offset default");
    ExpectVector(Vector(sheet, "_MainTex_TexelSize"), 0.5f, 0.25f, 2, 4, "texel size");
    ExpectVector(Vector(sheet, "_MainTex_HDR"), 2, 6, 0, 0.5f, "decode: mode 6, not linear");

    // In linear space the texture's colour-space value is the linear flag.
    {
        // The fake is changed in place and set again, because the sheet's vectors are refreshed by
        // a set call. The scope ends with the block, so the active variant below runs without it.
        SheetColorSpaceScope linear(kLinearColorSpace);
        texture.colorSpace = 1;
        sheet.SetTexture(ID("_MainTex"), texture.AsTexture());
        ExpectVector(Vector(sheet, "_MainTex_HDR"), 2, 6, 1, 0.5f, "decode: linear");
    }

    // The active variant takes the active id and the GPU size.
    texture.activeID = 43;
    texture.gpuWidth = 8;
    texture.gpuHeight = 16;
    const float scale[2] = {2, 2};
    const float offset[2] = {0.5f, 0};
    sheet.SetActiveTextureWithPlacement(ID("_MainTex"), texture.AsTexture(), scale, offset);
    EXPECT_EQ(Record(sheet, "_MainTex").textureID, 43);
    ExpectVector(Vector(sheet, "_MainTex_TexelSize"), 0.5f, 0.25f, 8, 16, "GPU size");
    ExpectVector(Vector(sheet, "_MainTex_ST"), 2, 2, 0.5f, 0, "placement");
    // Still 4 after three set calls: each one rewrote the existing vectors instead of adding more.
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
}

TEST_F(SheetTextureTest, NoTextureClearsTheBinding)
{
    LogCapture capture;
    ShaderPropertySheet sheet(MemLabel::Material);
    const ShaderTexturePropertyDeclaration declaration{4, "white"};
    sheet.AddTextureProperty(ID("_Cube"), &declaration);
    // Null zeroes the id, dimension and flags but leaves what was declared. Dimension 0 against
    // the declared 4 does not count as a mismatch, hence the empty log at the end.
    sheet.SetTexture(ID("_Cube"), nullptr);
    const ShaderTextureProperty& record = Record(sheet, "_Cube");
    EXPECT_EQ(record.textureID, 0);
    EXPECT_EQ(record.dimension, 0);
    EXPECT_EQ(record.bindingFlags, 0);
    EXPECT_EQ(record.declaredDimension, 4);
    EXPECT_EQ(record.defaultTexture, ID("white"));
    ExpectVector(Vector(sheet, "_Cube_TexelSize"), 1, 1, 1, 1, "texel size");
    // The fake would have put 2 first and 0.5 last, so these are the sheet's own values for no
    // texture.
    ExpectVector(Vector(sheet, "_Cube_HDR"), 1, 1, 0, 0, "decode");
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(SheetTextureTest, DimensionMismatchIsLoggedAndBoundAllTheSame)
{
    LogCapture capture;
    ShaderPropertySheet sheet(MemLabel::Material);
    const ShaderTexturePropertyDeclaration declaration{2, nullptr};
    sheet.AddTextureProperty(ID("_MainTex"), &declaration);
    FakeSheetTexture cube;
    cube.id = 9;
    cube.dimension = 4;
    // Dimension 4 meets a declared 2. The message names them as cubemap and 2D, and the binding
    // still goes through.
    sheet.SetTexture(ID("_MainTex"), cube.AsTexture());
    EXPECT_EQ(capture.Count("Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"), 1);
    EXPECT_EQ(Record(sheet, "_MainTex").textureID, 9);
    EXPECT_EQ(Record(sheet, "_MainTex").dimension, 4);
    // A declared "any" takes every dimension quietly.
    sheet.SetTextureWithID(ID("_Any"), 9, 4, 0);
    // The 1 is the message from the first assignment; a complaint about _Any would make it 2.
    EXPECT_EQ(capture.Count("Dimensions must match"), 1);
}

TEST_F(SheetTextureTest, SetTextureWithIDMakesNoDerivedVectorsUntilOneIsWritten)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    sheet.SetTextureWithID(ID("_Grab"), 5, 2, 7);
    EXPECT_EQ(sheet.GetPropertyCount(), 1);
    EXPECT_EQ(Record(sheet, "_Grab").bindingFlags, 7);
    // -1 means that no such vector exists yet.
    EXPECT_EQ(Record(sheet, "_Grab").scaleOffsetIndex, -1);
    const float scale[2] = {3, 3};
    const float offset[2] = {0, 0};
    sheet.SetTextureScaleOffset(ID("_Grab"), scale, offset);
    // Only _ST was added, taking the count from 1 to 2; texel size and decode values are still
    // absent.
    EXPECT_EQ(sheet.GetPropertyCount(), 2);
    ExpectVector(Vector(sheet, "_Grab_ST"), 3, 3, 0, 0, "scale-offset");
}

TEST_F(SheetTextureTest, DeclaredDerivedVectorIsReused)
{
    ShaderPropertySheet sheet(MemLabel::Shader);
    // The vector exists before its texture does. Adding the texture adopts it at index 0, marks it
    // as derived and replaces the fives with the default, so the total is this one, two new
    // vectors and the texture: 4.
    sheet.SetVector(ID("_MainTex_ST"), ShaderVector4f{5, 5, 5, 5}, 0);
    sheet.AddTextureProperty(ID("_MainTex"), nullptr);
    EXPECT_EQ(sheet.GetPropertyCount(), 4);
    const int32_t index = sheet.FindInType(ID("_MainTex_ST"), kShaderPropertyVector);
    EXPECT_EQ(index, 0);
    EXPECT_NE(sheet.GetDescriptorAt(index) & kShaderPropertyDerivedBit, 0u);
    ExpectVector(sheet.GetVectorAt(index), 1, 1, 0, 0, "default written over it");
}

TEST_F(SheetTextureTest, ScaleAndOffsetSnapOnlyWhenBothAreClose)
{
    struct Case
    {
        float scale[2];
        float offset[2];
        float expected[4];
    };
    // Each pair is judged as a whole. In the first row the 2.0 keeps 1.0000005 from becoming 1,
    // while in the second both scales are near 1 and snap. The last two rows do the same for
    // offsets near 0.
    const Case cases[] = {
        {{1.0000005f, 2.0f}, {0, 0}, {1.0000005f, 2.0f, 0, 0}},
        {{1.0000005f, 0.9999995f}, {0, 0}, {1, 1, 0, 0}},
        {{1, 1}, {0.0000005f, 0.3f}, {1, 1, 0.0000005f, 0.3f}},
        {{1, 1}, {0.0000005f, -0.0000005f}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // A new sheet for each case, so no earlier value can satisfy a check. The texture is never
        // set: writing the placement is enough to create its _ST vector.
        ShaderPropertySheet sheet(MemLabel::Material);
        sheet.SetTextureScaleOffset(ID("_MainTex"), c.scale, c.offset);
        ExpectVector(Vector(sheet, "_MainTex_ST"), c.expected[0], c.expected[1], c.expected[2], c.expected[3], "placement");
    }
}

TEST_F(SheetTextureTest, FloatsAddedAfterATextureKeepItsDerivedIndices)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    // A plain vector beside the derived ones, so that a write through a wrong index could land on
    // it and show up in the last check.
    sheet.SetVector(ID("_Before"), ShaderVector4f{1, 2, 3, 4}, 0);
    const float scale[2] = {2, 3};
    const float offset[2] = {0.5f, 0.25f};
    sheet.SetTextureWithPlacement(ID("_MainTex"), nullptr, scale, offset);
    sheet.SetFloat(ID("_A"), 0, 1.0f);
    sheet.SetFloat(ID("_B"), 0, 2.0f);
    const ShaderTextureProperty& record = Record(sheet, "_MainTex");
    // The stored index is relative, so it must be added to the current start of the vector range,
    // which stays right even if new floats move that start.
    EXPECT_EQ(sheet.GetNameAt(sheet.GetRangeBegin(kShaderPropertyVector) + record.scaleOffsetIndex), ID("_MainTex_ST"));
    const float later[2] = {4, 4};
    sheet.SetTextureScaleOffset(ID("_MainTex"), later, offset);
    ExpectVector(Vector(sheet, "_MainTex_ST"), 4, 4, 0.5f, 0.25f, "written through the kept index");
    ExpectVector(Vector(sheet, "_Before"), 1, 2, 3, 4, "untouched");
}

TEST_F(SheetTextureTest, SizeAndDescriptionSetters)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    sheet.SetTextureWithSize(ID("_T"), 12, 64, 32, 1.0f / 64, 1.0f / 32);
    EXPECT_EQ(Record(sheet, "_T").dimension, 2);
    ExpectVector(Vector(sheet, "_T_TexelSize"), 1.0f / 64, 1.0f / 32, 64, 32, "size");
    // Id 0 means no texture, so the size passed along is ignored and the vector becomes all ones.
    sheet.SetTextureWithSize(ID("_T"), 0, 64, 32, 1.0f / 64, 1.0f / 32);
    EXPECT_EQ(Record(sheet, "_T").textureID, 0);
    ExpectVector(Vector(sheet, "_T_TexelSize"), 1, 1, 1, 1, "no texture");

    const ShaderTextureDesc desc{77, 3, 1, {0.1f, 0.2f, 10, 5}, {4, 3, 2, 1}};
    sheet.SetTextureFromDesc(ID("_D"), &desc);
    EXPECT_EQ(Record(sheet, "_D").textureID, 77);
    EXPECT_EQ(Record(sheet, "_D").dimension, 3);
    // The description's decode values are taken as given, without going through the fake's decode
    // function.
    ExpectVector(Vector(sheet, "_D_HDR"), 4, 3, 2, 1, "decode");
    sheet.SetTextureFromDesc(ID("_D"), nullptr);
    EXPECT_EQ(Record(sheet, "_D").textureID, 0);
    ExpectVector(Vector(sheet, "_D_HDR"), 1, 1, 0, 0, "cleared");

    ShaderTextureProperty env;
    env.textureID = 5;
    env.defaultTexture = 8;
    sheet.SetTextureEnv(ID("_E"), env);
    EXPECT_EQ(Record(sheet, "_E").defaultTexture, 8);
    EXPECT_EQ(Record(sheet, "_E").scaleOffsetIndex, -1);
}

TEST_F(SheetTextureTest, CopyTextureFromIntoASheetWithoutIt)
{
    SheetColorSpaceScope linear(kLinearColorSpace);
    ShaderPropertySheet other(MemLabel::Material);
    other.SetFloat(ID("_Pad"), 0, 1.0f);
    // Takes up a vector slot in the source, so positions there need not match those in the target.
    other.SetVector(ID("_Colour"), ShaderVector4f{0.5f, 0.5f, 0.5f, 1}, kShaderPropertyGammaColor);
    const ShaderTexturePropertyDeclaration declaration{2, "black"};
    other.AddTextureProperty(ID("_MainTex"), &declaration);
    other.SetTextureWithID(ID("_MainTex"), 31, 2, 4);
    const float scale[2] = {2, 2};
    const float offset[2] = {0.5f, 0};
    other.SetTextureScaleOffset(ID("_MainTex"), scale, offset);

    ShaderPropertySheet sheet(MemLabel::Material);
    sheet.CopyTextureFrom(ID("_MainTex"), other);
    const ShaderTextureProperty& record = Record(sheet, "_MainTex");
    EXPECT_EQ(record.textureID, 31);
    EXPECT_EQ(record.dimension, 2);
    EXPECT_EQ(record.declaredDimension, 2);
    EXPECT_EQ(record.bindingFlags, 4);
    EXPECT_EQ(record.defaultTexture, ID("black"));
    // Positions in the source mean nothing here, so the copied record starts with none, although
    // the vectors themselves were copied.
    EXPECT_EQ(record.scaleOffsetIndex, -1);
    EXPECT_EQ(record.texelSizeIndex, -1);
    EXPECT_EQ(record.hdrDecodeIndex, -1);
    ExpectVector(Vector(sheet, "_MainTex_ST"), 2, 2, 0.5f, 0, "copied");
    const int32_t st = sheet.FindInType(ID("_MainTex_ST"), kShaderPropertyVector);
    EXPECT_NE(sheet.GetDescriptorAt(st) & kShaderPropertyDerivedBit, 0u);
    // The next derived write finds the copied vector again.
    const float later[2] = {3, 3};
    sheet.SetTextureScaleOffset(ID("_MainTex"), later, offset);
    // The texture and its three vectors; a second _ST would make 5.
    EXPECT_EQ(sheet.GetPropertyCount(), 4);

    // A colour copies its stored (linear) value and its gamma mark.
    sheet.CopyVectorFrom(other, other.FindInType(ID("_Colour"), kShaderPropertyVector));
    const int32_t colour = sheet.FindInType(ID("_Colour"), kShaderPropertyVector);
    EXPECT_NE(sheet.GetDescriptorAt(colour) & kShaderPropertyGammaBit, 0u);
    // Written as 0.5, it must read back as 0.5, so a copy that converted it again would fail. The
    // tolerance allows for rounding in the conversion.
    EXPECT_NEAR(sheet.GetVectorAt(colour).x, 0.5f, 1e-6f);
}
} // namespace
