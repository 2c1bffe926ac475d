// The batch renderer on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) under the built-in "Hidden/Internal-Colored" pass:
// 100 test nodes of one pass merged by their batch callback into one
// dynamic-geometry chunk draw with one pass application and one draw, and
// their pixels equal the same nodes drawn one by one through their
// single-draw callback; both equal one golden PNG in Golden/batch/, which
// records GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites it after
// a reviewed change and prints how many pixels changed; a failure writes the
// frame and a difference image under the build tree and names both renderers
// and versions. A child run with four llvmpipe threads gives the same frames.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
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
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr int32_t kBatchGoldenSide = 128;
constexpr int32_t kBatchGoldenNodes = 100;

const ::testing::Environment* const s_BatchGoldenClasses = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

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
        m_Material = BatchTestNodes::MakeOpaqueMaterial(m_Shader);
        ASSERT_NE(m_Material, nullptr);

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
    std::vector<uint8_t> DrawFrame(int32_t& setPasses, int32_t& draws, uint8_t batchingMode = kShaderBatchingAllowed)
    {
        m_Environment.BeginBlackFrame();
        GfxDevice& device = m_Environment.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
        batch.ApplyShaderPass(GetDefaultPassContext(), *m_Material, m_Shader, pass, 0, 0, false);
        EXPECT_NE(batch.GetCurrentPass(), nullptr);
        // The built-in pass batches freely; another mode as its shader's tag would give it.
        if (batchingMode != kShaderBatchingAllowed)
            batch.SetAppliedPass(batch.GetCurrentPass(), batchingMode, false);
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

TEST_F(BatchRendererGolden, LODFadingBatchesOnlyTheNodesWithoutAFade)
{
    // Every seventh node from the third fades, one of them by -0.0, which
    // counts as no fade; each faded node ends the run before it and draws alone.
    int32_t expectedDraws = 0;
    bool inRun = false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const bool faded = i % 7 == 3 && i != 3;
        m_Nodes[i].lodFade = i == 3 ? -0.0f : (faded ? (i % 2 == 0 ? 0.5f : -0.25f) : 0.0f);
        if (faded)
            ++expectedDraws;
        else if (!inRun)
            ++expectedDraws;
        inRun = !faded;
    }
    int32_t setPasses = 0;
    int32_t draws = 0;
    const std::vector<uint8_t> faded = DrawFrame(setPasses, draws, kShaderBatchingLODFading);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(expectedDraws, 27);
    EXPECT_EQ(draws, expectedDraws);
    // The pass ignores the fade: the same pixels as the one batch.
    ExpectGoldenFrame(faded, kBatchGoldenSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "batch-100-nodes");

    // Batching disabled by the shader: every node alone, whatever its fade.
    DrawFrame(setPasses, draws, kShaderBatchingDisabled);
    EXPECT_EQ(draws, kBatchGoldenNodes);
}

// Three overlapping quads of one shared buffer pair, white, each sub-batch
// under a sheet of its own colour: each range is drawn after its sheet and
// over the one before.
TEST_F(BatchRendererGolden, ACanvasBatchDrawsItsThreeRangesInOrderEachAfterItsSheet)
{
    GfxDevice& device = m_Environment.Device();
    const ColorRGBA32 white(255, 255, 255, 255);
    std::vector<BatchTestNodes::Vertex> vertices(12);
    std::vector<uint16_t> indices(18);
    RenderNode quad{};
    quad.perClassData = const_cast<ColorRGBA32*>(&white);
    const float corners[3] = {-0.8f, -0.4f, 0.0f};
    for (uint16_t i = 0; i < 3; ++i)
    {
        BatchTestNodes::WriteQuad(quad, corners[i], corners[i], vertices.data() + 4 * i, indices.data() + 6 * i, uint16_t(4 * i));
        // WriteQuad's quads are kQuadSide wide: these are 0.8.
        for (int32_t v = 0; v < 4; ++v)
        {
            BatchTestNodes::Vertex& vertex = vertices[size_t(4 * i + v)];
            vertex.x = corners[i] + (vertex.x - corners[i]) / BatchTestNodes::kQuadSide * 0.8f;
            vertex.y = corners[i] + (vertex.y - corners[i]) / BatchTestNodes::kQuadSide * 0.8f;
        }
    }
    auto* vertexBuffer = new SharedGfxBuffer(device.CreateVertexBuffer());
    auto* indexBuffer = new SharedGfxBuffer(device.CreateIndexBuffer());
    device.UpdateBuffer(vertexBuffer->GetBuffer(), 0, 0, vertices.size() * sizeof(vertices[0]), vertices.data(), 0);
    device.UpdateBuffer(indexBuffer->GetBuffer(), 0, 0, indices.size() * sizeof(indices[0]), indices.data(), 0);

    const ColorRGBAf colors[3] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    const int32_t colorProperty = BatchGoldenProperty("_Color");
    Matrix4x4f identity;
    identity.SetIdentity();
    CanvasBatchIntermediateRenderer* canvas = CanvasBatchIntermediateRenderer::Create(
        nullptr, vertexBuffer, BatchTestNodes::Declaration(device, BatchTestNodes::kChannels), sizeof(BatchTestNodes::Vertex), indexBuffer,
        identity, 0, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), m_Material->GetInstanceID(), 0, 0, false, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
    {
        auto* sheet = new ShaderPropertySheet(MemLabel::Material);
        sheet->SetVector(colorProperty, {colors[i].r, colors[i].g, colors[i].b, colors[i].a}, 0);
        DrawBuffersRange range{};
        range.topology = kPrimitiveTriangles;
        // The device's first index is a byte offset into the index buffer.
        range.firstIndex = 6 * i * sizeof(uint16_t);
        range.indexCount = 6;
        range.vertexCount = 12;
        canvas->AddSubBatch(range, *sheet);
        sheet->Release();
    }
    // The renderer's node as a camera's queue holds it; the renderer itself
    // goes before the draw, its node keeping the buffers and sheets.
    PageAllocator pages(MemLabel::TempJobAlloc, "BatchGolden");
    PageAllocatorChunk chunk(pages);
    chunk.Reset(4096);
    RenderNodeQueue queue;
    const uint32_t index = queue.ReserveNodes(1);
    ASSERT_EQ(canvas->FillRenderNode(queue.GetNodes(), {canvas, 0.0f, index, &chunk}), index);
    GetRendererScene().ClearIntermediateRenderers();
    vertexBuffer->Release();
    indexBuffer->Release();

    m_Environment.BeginBlackFrame();
    const GfxDeviceStats before = device.GetFrameStats();
    Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    BatchRenderer batch(nullptr, queue.GetNodes(), true, true);
    batch.ApplyShaderPass(GetDefaultPassContext(), *m_Material, m_Shader, pass, 0, 0, false);
    batch.Add({index, 0});
    batch.Flush();
    EXPECT_EQ(device.GetFrameStats().batches - before.batches, 3);
    const std::vector<uint8_t> frame = m_Environment.EndFrameReadingPixels();
    queue.Clear();

    // Bottom-up rows: each quad's own corner, then where the later ones cover
    // the earlier.
    const auto pixel = [&](float x, float y)
    {
        const size_t px = size_t((x * 0.5f + 0.5f) * kBatchGoldenSide);
        const size_t py = size_t((y * 0.5f + 0.5f) * kBatchGoldenSide);
        const uint8_t* p = &frame[4 * (py * kBatchGoldenSide + px)];
        return std::vector<uint8_t>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(-0.7f, -0.7f), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(-0.3f, -0.3f), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(pixel(0.1f, 0.1f), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(pixel(0.7f, 0.7f), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(pixel(0.9f, -0.9f), (std::vector<uint8_t>{0, 0, 0}));
    ExpectGoldenFrame(frame, kBatchGoldenSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "batch-canvas-three-ranges");
}

// A render path's shader with fewer passes than the path needs: each call
// logs, and the slot keeps the material it had, shader and all.
TEST_F(BatchRendererGolden, AOnePassShaderAskedForTwoLogsOncePerCallAndKeepsTheOldMaterial)
{
    Material* old = Material::CreateMaterial(nullptr, 0);
    Material* slot = old;
    LogCapture capture;
    const char* text = "This custom render path shader needs to have at least 2 passes.";
    SetupCustomRenderPathMaterial(PPtr<Shader>(m_Shader->GetInstanceID()), slot, 2);
    EXPECT_EQ(LogCapture::Count(text), 1) << LogCapture::AllText();
    SetupCustomRenderPathMaterial(PPtr<Shader>(m_Shader->GetInstanceID()), slot, 2);
    EXPECT_EQ(LogCapture::Count(text), 2) << LogCapture::AllText();
    EXPECT_EQ(slot, old);
    EXPECT_EQ(slot->GetShader(), nullptr);

    // One pass is enough for a path that needs one: the same slot takes the shader.
    SetupCustomRenderPathMaterial(PPtr<Shader>(m_Shader->GetInstanceID()), slot, 1);
    EXPECT_EQ(slot, old);
    EXPECT_EQ(slot->GetShader(), m_Shader);
    EXPECT_EQ(LogCapture::Count(text), 2);
    DestroySingleObject(old);
}

// The frames again in a child run of this program with four llvmpipe
// threads: the tests there compare with the same goldens this run (one
// thread) does.
TEST(BatchRendererGoldenRuns, TheFramesStayTheSameWithFourLlvmpipeThreads)
{
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        GTEST_SKIP() << "the goldens are being rewritten";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    TempFolder folder;
    StartedProcess started =
        StartProcess({self, "--korva-program=BatchRendererGoldenTests", "--gtest_filter=BatchRendererGolden.*:GUITextureGolden.*"},
                     folder.Path() + "/llvmpipe-threads-4", {"LP_NUM_THREADS=4"});
    ASSERT_GT(started.pid, 0) << std::strerror(errno);
    const ProcessResult result = WaitForProcessWithin(started, 120.0);
    EXPECT_EQ(result.exitCode, 0) << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    EXPECT_NE(result.out.find("[       OK ] GUITextureGolden."), std::string::npos) << "the child ran no frame";
}
} // namespace
