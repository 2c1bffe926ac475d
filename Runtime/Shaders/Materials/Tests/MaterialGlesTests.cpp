// Materials drawn on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 64 x 64, level 2), read from one file our writer makes: the baked
// "Test/Tint" (vertex colour times _Color, default white), the built-in error
// shader, a material with a saved _Color and one without a shader. A
// full-screen triangle in white goes through each pass and every pixel is
// read back; a held snapshot keeps drawing its colour after the material
// changed.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
using Rgba = std::array<uint8_t, 4>;
constexpr int32_t kGlesSide = 64;

class MaterialGlesClasses : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override { RegisterMaterialFileClasses(registry); }
    void AfterStartup() override { Shader::RegisterTransfers(); }
    void BeforeShutdown() override { Shader::UnregisterTransfers(); }
};
const ::testing::Environment* const s_MaterialGlesClasses = KORVA_TEST_ENVIRONMENT(new MaterialGlesClasses);

int32_t ColorID()
{
    FastPropertyName color;
    color.Init("_Color");
    return color.index;
}

class MaterialsGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Environment.Start(kGLLevelES3, kGlesSide)) << m_Environment.Shell().GetLastError();
        Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
        SetShaderAssetHooks(&GetMaterialShaderAssetHooks());

        // The file: the error shader first, as a player loads it before any
        // scene, then the tint shader and the two materials.
        std::vector<BakedShaderRecord> records;
        std::string error;
        ASSERT_TRUE(ReadNamedBakedShaders({KORVA_MATERIAL_SHADER_FIXTURE, KORVA_MATERIAL_BUILTIN_SHADERS},
                                          {"Hidden/Internal-Error", "Test/Tint"}, records, error))
            << error;
        std::vector<uint8_t> bytes;
        {
            MaterialFileWriter writer;
            writer.AddShader(records[0]);
            Shader* tint = writer.AddShader(records[1]);
            Material* saved = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
            saved->SetName("Tinted");
            saved->SetShader(tint);
            saved->GetSavedProperties().m_Colors[ColorID()] = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
            Material* plain = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
            plain->SetName("Plain");
            writer.AddMaterial(*saved);
            writer.AddMaterial(*plain);
            ASSERT_TRUE(writer.Write(false, bytes));
            DestroySingleObject(saved);
            DestroySingleObject(plain);
        }
        ASSERT_TRUE(ReadMaterialFile(bytes, true, m_File));
        AwakeMaterialFile(m_File);
        ASSERT_EQ(m_File.materials.size(), 2u);
    }
    void TearDown() override
    {
        DestroyMaterialFile(m_File);
        SetShaderAssetHooks(nullptr);
        Quenlar::SetShaderFallbackHooks(nullptr);
    }

    // A black frame, the pass the function applies, a full-screen white
    // triangle with the channels it returned, the pixels read back.
    std::vector<uint8_t> Draw(const std::function<const uint32_t*()>& apply)
    {
        m_Environment.BeginBlackFrame();
        GfxDevice& device = m_Environment.Device();
        const uint32_t* channels = apply();
        EXPECT_NE(channels, nullptr);
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        for (const auto& [x, y] : {std::pair{-1.0f, -1.0f}, std::pair{3.0f, -1.0f}, std::pair{-1.0f, 3.0f}})
        {
            device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
            device.ImmediateVertex(x, y, 0.0f);
        }
        device.ImmediateEnd();
        std::vector<uint8_t> pixels = m_Environment.EndFrameReadingPixels();
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kGlesSide) * kGlesSide * 4);
        return pixels;
    }
    static int32_t PixelsOtherThan(const std::vector<uint8_t>& pixels, Rgba expected)
    {
        int32_t wrong = 0;
        for (size_t at = 0; at < pixels.size(); at += 4)
        {
            const Rgba pixel = {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
            if (pixel != expected && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel " << at / 4 << ": " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2])
                              << "," << int(pixel[3]);
        }
        return wrong;
    }
    Material& Named(const char* name)
    {
        for (Material* material : m_File.materials)
        {
            if (std::string(material->GetName()) == name)
                return *material;
        }
        ADD_FAILURE() << "no material " << name;
        return *m_File.materials.at(0);
    }
    static uint32_t MaterialAllocations() { return GetMemoryManager().GetAllocator(MemLabel::Material)->GetNumberOfAllocations(); }

    QuenlarTesting::QuenlarGlesEnvironment m_Environment;
    MaterialFileObjects m_File;
};
} // namespace

TEST_F(MaterialsGles, TheSavedColourDrawsAndAHeldSnapshotKeepsDrawingIt)
{
    Material& material = Named("Tinted");
    ASSERT_EQ(material.GetShader()->GetShaderName(), "Test/Tint");
    const Rgba saved = {51, 102, 153, 255};
    EXPECT_EQ(PixelsOtherThan(Draw([&] { return material.SetPass(0, GetDefaultPassContext(), 0); }), saved), 0);

    // The label's allocator serves others too (the draws allocate): what the
    // change cloned is counted around it, and the release must give that back.
    const uint32_t beforeChange = MaterialAllocations();
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    material.SetColor(ColorID(), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const uint32_t cloned = MaterialAllocations() - beforeChange;
    ASSERT_NE(material.GetSharedMaterialData(), held) << "the change went to a clone";
    EXPECT_GT(cloned, 0u);
    Shader* shader = material.GetShader();
    Quenlar::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    EXPECT_EQ(PixelsOtherThan(
                  Draw([&] { return Material::ApplyPassShared(*held, GetDefaultPassContext(), shader, pass, nullptr, nullptr); }), saved),
              0)
        << "the held snapshot";
    EXPECT_EQ(PixelsOtherThan(Draw([&] { return material.SetPass(0, GetDefaultPassContext(), 0); }), Rgba{255, 0, 0, 255}), 0);
    const uint32_t beforeRelease = MaterialAllocations();
    held->Release();
    EXPECT_EQ(beforeRelease - MaterialAllocations(), cloned) << "the snapshot was freed with its sheet";
}

TEST_F(MaterialsGles, AMaterialWithoutAShaderDrawsTheErrorShader)
{
    Material& material = Named("Plain");
    EXPECT_EQ(material.GetShaderInstanceID(), 0);
    EXPECT_EQ(material.GetShader()->GetShaderName(), "Hidden/Internal-Error");
    EXPECT_EQ(PixelsOtherThan(Draw([&] { return material.SetPass(0, GetDefaultPassContext(), 0); }), Rgba{255, 0, 255, 255}), 0);
}
