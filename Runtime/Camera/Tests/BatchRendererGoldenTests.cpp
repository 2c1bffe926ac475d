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

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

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

int32_t BatchGoldenProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

class BatchRendererGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Environment.Start(kGLLevelES3, kBatchGoldenSide)) << m_Environment.Shell().GetLastError();
        ResetDynamicVBOFramesForTests();
        std::string error;
        m_Shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "Hidden/Internal-Colored", error);
        ASSERT_NE(m_Shader, nullptr) << error;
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
    ExpectGoldenFrame(batched, kBatchGoldenSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "batch-100-nodes");

    // A renderer type without batching: every node through its single draw.
    for (RenderNode& node : m_Nodes)
        node.callbackFlags = 0;
    const std::vector<uint8_t> single = DrawFrame(setPasses, draws);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(draws, kBatchGoldenNodes);
    EXPECT_TRUE(single == batched) << "the single draws differ from the batch";
}
} // namespace
