// The batch renderer on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) under the built-in "Hidden/Internal-Colored" pass:
// 100 test nodes of one pass merged by their batch callback into one
// dynamic-geometry chunk draw with one pass application and one draw, and
// their pixels equal the same nodes drawn one by one through their
// single-draw callback; both equal one golden PNG in Golden/batch/, which
// records GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites it after
// a reviewed change and prints how many pixels changed; a failure writes the
// frame and a difference image under the build tree and names both renderers
// and versions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
constexpr int32_t kBatchGoldenSide = 128;
constexpr int32_t kBatchGoldenNodes = 100;

class BatchGoldenClasses : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
        RegisterClassForTest<Material, true>(registry, Material::kClassID, "Material");
    }
    void AfterStartup() override { Shader::RegisterTransfers(); }
    void BeforeShutdown() override { Shader::UnregisterTransfers(); }
};
const ::testing::Environment* const s_BatchGoldenClasses = KORVA_TEST_ENVIRONMENT(new BatchGoldenClasses);

std::vector<uint8_t> ReadBatchGoldenFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int32_t BatchGoldenProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

EAGL::Image TopDown(const std::vector<uint8_t>& bottomUp)
{
    EAGL::Image image;
    image.width = kBatchGoldenSide;
    image.height = kBatchGoldenSide;
    image.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(kBatchGoldenSide) * 4;
    for (int32_t y = 0; y < kBatchGoldenSide; ++y)
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(kBatchGoldenSide - 1 - y) * row, row);
    return image;
}

// The frame against Golden/batch/<name>.png.
void ExpectBatchGolden(const std::vector<uint8_t>& bottomUp, const char* name)
{
    ASSERT_EQ(bottomUp.size(), static_cast<size_t>(kBatchGoldenSide) * kBatchGoldenSide * 4);
    const EAGL::Image image = TopDown(bottomUp);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    const std::string goldenPath = std::string(KORVA_BATCH_GOLDEN_DIR) + "/" + name + ".png";
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    std::string error;
    const bool haveGolden = EAGL::ReadPNGFile(goldenPath, golden, goldenText, error);
    int32_t different = 0;
    EAGL::Image difference = image;
    const bool sameSize = haveGolden && golden.pixels.size() == image.pixels.size();
    for (size_t i = 0; i < image.pixels.size(); i += 4)
    {
        const bool differs = !sameSize || std::memcmp(&image.pixels[i], &golden.pixels[i], 4) != 0;
        different += differs ? 1 : 0;
        const uint8_t mark[4] = {uint8_t(differs ? 255 : 0), 0, 0, 255};
        std::memcpy(&difference.pixels[i], mark, 4);
    }
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(KORVA_BATCH_GOLDEN_DIR, 0755);
        std::printf("%s.png: %d pixels changed\n", name, different);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    ASSERT_TRUE(haveGolden) << error;
    if (different == 0)
        return;
    ::mkdir(KORVA_BATCH_FAILURE_DIR, 0755);
    const std::string failurePath = std::string(KORVA_BATCH_FAILURE_DIR) + "/" + name + ".png";
    const std::string differencePath = std::string(KORVA_BATCH_FAILURE_DIR) + "/" + name + "-difference.png";
    EAGL::WritePNGFile(failurePath, image, text, error);
    EAGL::WritePNGFile(differencePath, difference, text, error);
    std::string made;
    for (const auto& entry : goldenText)
        made += " " + entry.first + "=" + entry.second;
    ADD_FAILURE() << name << ": " << different << " pixels differ; written to " << failurePath << " and " << differencePath
                  << "\n  golden made with" << made << "\n  this frame with GL_RENDERER=" << caps.rendererString
                  << " GL_VERSION=" << caps.driverVersionString;
}

class BatchRendererGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Environment.Start(kGLLevelES3, kBatchGoldenSide)) << m_Environment.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        std::vector<BakedShaderRecord> records;
        std::string error;
        ASSERT_TRUE(ReadBakedShaderFile(ReadBatchGoldenFile(KORVA_BUILTIN_SHADER_FILE), records, error)) << error;
        for (BakedShaderRecord& record : records)
        {
            if (record.m_ParsedForm.m_Name != "Hidden/Internal-Colored")
                continue;
            MemoryStream stream;
            stream.Write(record);
            m_Shader = NewTestObject<Shader>();
            stream.Read(*m_Shader);
            m_Shader->GetDependencies().clear();
            m_Shader->AwakeAfterLoadThreaded();
            m_Shader->AwakeAfterLoad(kDidLoadFromDisk);
        }
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_TRUE(m_Shader->IsSupported());
        // Both faces, no blending, no depth writes.
        m_Material = Material::CreateMaterial(m_Shader, 0);
        ASSERT_NE(m_Material, nullptr);
        m_Material->SetColor(BatchGoldenProperty("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        m_Material->SetFloat(BatchGoldenProperty("_SrcBlend"), 1.0f);
        m_Material->SetFloat(BatchGoldenProperty("_DstBlend"), 0.0f);
        m_Material->SetFloat(BatchGoldenProperty("_ZWrite"), 0.0f);
        m_Material->SetFloat(BatchGoldenProperty("_Cull"), 0.0f);
        m_Material->AcquireSharedMaterialData()->Release();

        // A 10 x 10 grid of quads, each of its own colour.
        m_Nodes.resize(kBatchGoldenNodes);
        m_Colors.resize(kBatchGoldenNodes);
        for (int32_t i = 0; i < kBatchGoldenNodes; ++i)
        {
            m_Colors[size_t(i)] = ColorRGBA32(uint8_t(25 * (i % 10) + 20), uint8_t(25 * (i / 10) + 20), uint8_t(255 - 2 * i), 255);
            BatchTestNodes::MakeNode(m_Nodes[size_t(i)], -0.95f + 0.19f * float(i % 10), -0.95f + 0.19f * float(i / 10),
                                     &m_Colors[size_t(i)]);
        }
    }
    void TearDown() override
    {
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        ResetDynamicVBOFramesForTests();
    }

    // Applies the pass once through the batch renderer and adds every node;
    // the frame's pixels.
    std::vector<uint8_t> DrawFrame(int32_t& setPasses, int32_t& draws)
    {
        m_Environment.BeginBlackFrame();
        GfxDevice& device = m_Environment.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
        batch.ApplyShaderPass(GetDefaultPassContext(), *m_Material, m_Shader, pass, 0, 0, false);
        EXPECT_NE(batch.GetCurrentPass(), nullptr);
        for (uint32_t i = 0; i < m_Nodes.size(); ++i)
            batch.Add({i, 0});
        batch.Flush();
        setPasses = device.GetFrameStats().setPassCalls - before.setPassCalls;
        draws = device.GetFrameStats().batches - before.batches;
        return m_Environment.EndFrameReadingPixels();
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Environment;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    std::vector<RenderNode> m_Nodes;
    std::vector<ColorRGBA32> m_Colors;
};

TEST_F(BatchRendererGolden, OneHundredNodesDrawAsOneBatchAndEqualTheSingleDraws)
{
    int32_t setPasses = 0;
    int32_t draws = 0;
    const std::vector<uint8_t> batched = DrawFrame(setPasses, draws);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(draws, 1);
    ExpectBatchGolden(batched, "batch-100-nodes");

    // A renderer type without batching: every node through its single draw.
    for (RenderNode& node : m_Nodes)
        node.callbackFlags = 0;
    const std::vector<uint8_t> single = DrawFrame(setPasses, draws);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(draws, kBatchGoldenNodes);
    EXPECT_TRUE(single == batched) << "the single draws differ from the batch";
}
} // namespace
