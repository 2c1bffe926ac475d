// The texture page and the shader texture queries answered from real
// textures, as a property sheet binds them; objects that are not textures
// answer as the defaults do.
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using texture_testing::TextureTest;

const bool s_TexturePageEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

TEST_F(TextureTest, ThePageMakesInitialisesAndAnswersRealTextures)
{
    TexturePage page;
    Object* made = page.ConstructTexture2D(MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    Object::AllocateAndAssignInstanceID(made);
    m_Made.push_back(made);
    EXPECT_STREQ(made->GetClassName(), "Texture2D");
    // Checks the concrete type, which the static casts to Texture2D further down rely on.
    ASSERT_NE(dynamic_cast<Texture2D*>(made), nullptr);
    EXPECT_TRUE(made->IsDerivedFrom(ObjectStandIns::Texture::GetClassRecordStatic())) << "one record with the stand-in";

    ASSERT_TRUE(page.TextureInitTexture(*made, 32, 64, kTexFormatRGBA32, true, 1, -1, 0));
    EXPECT_EQ(page.TextureGetDataWidth(*made), 32);
    EXPECT_EQ(page.TextureGetDataHeight(*made), 64);
    EXPECT_EQ(page.TextureGetTexelSize(*made), Vector2f(1.0f / 32.0f, 1.0f / 64.0f));
    // A canvas draws only an 8-bit alpha texture (a font's) as white with its alpha.
    EXPECT_FALSE(page.TextureIsAlphaOnly(*made));
    EXPECT_TRUE(page.TextureIsReadable(*made));
    // Counted from the longer side: 64 down to 1 is seven levels.
    EXPECT_EQ(static_cast<Texture2D*>(made)->CountMipmaps(), 7);
    EXPECT_EQ(page.TextureGetWrapMode(*made), 0);
    // Reads the fill of a new texture. With every texel equal, the blend at the centre gives the
    // same 0xCD in all four channels.
    EXPECT_EQ(page.Texture2DGetPixelBilinear(*made, 0, 0.5f, 0.5f), ColorRGBAf(0xCD / 255.0f, 0xCD / 255.0f, 0xCD / 255.0f, 0xCD / 255.0f));
    {
        LogCapture capture;
        // A refused init must leave the earlier 32 x 64 texture in place.
        EXPECT_FALSE(page.TextureInitTexture(*made, 16385, 4, kTexFormatRGBA32, false, 1, -1, 0));
        EXPECT_EQ(page.TextureGetDataWidth(*made), 32);
    }

    // A reload unloads and uploads every texture.
    static_cast<Texture2D*>(made)->UploadTexture();
    // Drops the record of the upload just made, so the counts below belong to the reload alone:
    // one delete and one upload for the single texture. The Alpha8 texture is made only after
    // those counts, since another texture could change them.
    m_Device->ClearRecords();
    page.ReloadAllTextures();
    EXPECT_EQ(m_Device->deleted.size(), 1u);
    EXPECT_EQ(m_Device->uploads.size(), 1u);
    EXPECT_TRUE(page.TextureIsAlphaOnly(MakeFilled(4, 4, kTexFormatAlpha8, false)));

    Object* standIn =
        Object::AllocateAndAssignInstanceID(ProduceObject<ObjectStandIns::RenderTexture>(MemLabel::BaseObject, kCreateObjectDefault));
    m_Made.push_back(standIn);
    // With no texture behind the object, the page answers zero or false and refuses to initialise
    // it.
    EXPECT_EQ(page.TextureGetDataWidth(*standIn), 0);
    EXPECT_FALSE(page.TextureIsAlphaOnly(*standIn));
    EXPECT_FALSE(page.TextureInitTexture(*standIn, 4, 4, kTexFormatRGBA32, false, 1, -1, 0));
    EXPECT_FALSE(page.TextureIsReadable(*standIn));
    page.ReloadAllTextures(); // passes over objects that are no textures

    // A glyph atlas's format: the UI shader adds white to it.
    Object* atlas = page.ConstructTexture2D(MemLabel::BaseObject, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(atlas);
    m_Made.push_back(atlas);
    ASSERT_TRUE(page.TextureInitTexture(*atlas, 8, 8, kTexFormatAlpha8, false, 1, -1, 0));
    EXPECT_TRUE(page.TextureIsAlphaOnly(*atlas));
}

TEST_F(TextureTest, ShaderQueriesAnswerFromTheTexture)
{
    // Must come before the upload. Without support for such sizes, 100 x 60 goes to the device as
    // 128 x 64, the next powers of two.
    GetGraphicsCaps()->npotTextureSupport = 0;
    Texture2D& texture = MakeFilled(100, 60, kTexFormatRGBA32, false);
    texture.SetLightmapFormat(2);
    texture.InitColorSpace(1);
    texture.UploadTexture();
    const TextureShaderQueries queries;
    EXPECT_EQ(queries.ResolveTexture(texture.GetInstanceID()), &texture);
    EXPECT_EQ(queries.ResolveTexture(0), nullptr);
    EXPECT_EQ(queries.GetTextureID(texture), texture.GetUnscaledTextureID());
    EXPECT_EQ(queries.GetActiveTextureID(texture), texture.GetUnscaledTextureID());
    EXPECT_EQ(queries.GetDimension(texture), 2);
    // Texel size follows the data size, 1/100, and not the 128 texels on the device.
    EXPECT_FLOAT_EQ(queries.GetTexelSizeX(texture), 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(queries.GetTexelSizeY(texture), 1.0f / 60.0f);
    EXPECT_EQ(queries.GetDataWidth(texture), 100);
    EXPECT_EQ(queries.GetDataHeight(texture), 60);
    EXPECT_EQ(queries.GetGPUWidth(texture), 128);
    EXPECT_EQ(queries.GetGPUHeight(texture), 64);
    EXPECT_EQ(queries.GetUsageMode(texture), 2);
    EXPECT_EQ(queries.GetColorSpace(texture), 1);

    Object* standIn =
        Object::AllocateAndAssignInstanceID(ProduceObject<ObjectStandIns::Cubemap>(MemLabel::BaseObject, kCreateObjectDefault));
    m_Made.push_back(standIn);
    // The ID is valid and belongs to a live object, so the null result comes from the object's
    // type and not from a failed lookup.
    EXPECT_EQ(queries.ResolveTexture(standIn->GetInstanceID()), nullptr) << "a stand-in is no texture";
}
} // namespace

namespace
{
TEST_F(TextureTest, APropertySheetBindsARealTextureThroughTheQueries)
{
    // The registry has to exist before the two Init calls below give the names their indices.
    FastPropertyName::InitializeRegistry();
    SetShaderTextureQueries(&GetTextureShaderQueries());
    GetGraphicsCaps()->npotTextureSupport = 0;
    Texture2D& texture = MakeFilled(100, 60, kTexFormatRGBA32, false);
    texture.UploadTexture();
    FastPropertyName mainTex, texelSize;
    mainTex.Init("_MainTex");
    texelSize.Init("_MainTex_TexelSize");
    {
        ShaderPropertySheet sheet(MemLabel::Material);
        // The test never sets the texel size itself: the sheet gets it through the queries while
        // binding the texture.
        sheet.SetTexture(mainTex.index, &texture);
        EXPECT_EQ(sheet.GetTextureAtOffset(sheet.FindTextureProperty(mainTex.index)).textureID,
                  static_cast<int32_t>(texture.GetUnscaledTextureID()));
        EXPECT_EQ(sheet.GetTextureAtOffset(sheet.FindTextureProperty(mainTex.index)).dimension, 2);
        const int32_t index = sheet.FindInType(texelSize.index, kShaderPropertyVector);
        ASSERT_GE(index, 0);
        // Holds 1/width, 1/height, width and height of the data, so 0.01, 1/60, 100 and 60,
        // although the device size is 128 x 64.
        const ShaderVector4f value = sheet.GetVectorAt(index);
        EXPECT_FLOAT_EQ(value.x, 1.0f / 100.0f);
        EXPECT_FLOAT_EQ(value.y, 1.0f / 60.0f);
        EXPECT_EQ(value.z, 100.0f);
        EXPECT_EQ(value.w, 60.0f);
    }
    // The sheet's scope has closed by now, so it is gone before the queries are unset and the name
    // registry is torn down.
    SetShaderTextureQueries(nullptr);
    FastPropertyName::CleanupRegistry();
}
} // namespace
