// The batch renderer on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128) under the built-in "Hidden/Internal-Colored" pass:
// 100 test nodes of one pass merged by their batch callback into one
// dynamic-geometry chunk draw with one pass application and one draw, and
// their pixels equal the same nodes drawn one by one through their
// single-draw callback; both equal one golden PNG in Golden/batch/, which
// records GL_RENDERER and GL_VERSION. The same nodes drawn instanced (a test
// pass reading matrices and colours from its instancing block) and with LOD
// fading equal it too; a canvas batch's ranges have a golden of their own.
// KORVA_UPDATE_GOLDEN=1 rewrites the goldens after a reviewed change and
// prints how many pixels changed; a failure writes the frame and a difference
// image under the build tree and names both renderers and versions. A child
// run with four llvmpipe threads gives the same frames.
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
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/GfxDevice/MeshNodeBatching.h"
#include "Runtime/GfxDevice/Tests/InstancedQuadNodes.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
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
// The object flag of a renderer that asks to be drawn instanced.

const ::testing::Environment* const s_BatchGoldenClasses = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

int32_t BatchGoldenProperty(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The pass a frame applies: this fixture's shader and material by default.
struct FramePass
{
    uint8_t batchingMode = kShaderBatchingAllowed;
    Shader* shader = nullptr;
    Material* material = nullptr;
    uint32_t objectFlags = 0;
    int32_t subshader = 0;
};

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

    // The first pass of the shader applied once
    // through the batch renderer, every node added in the loop's order (a node
    // the batch cannot take flushes it first); the frame's pixels.
    std::vector<uint8_t> DrawFrame(int32_t& setPasses, int32_t& draws, const FramePass& with = {})
    {
        Shader* shader = with.shader != nullptr ? with.shader : m_Shader;
        Material* material = with.material != nullptr ? with.material : m_Material;
        m_Environment.BeginBlackFrame();
        GfxDevice& device = m_Environment.Device();
        const GfxDeviceStats before = device.GetFrameStats();
        Quenlar::Pass& pass = *shader->GetParsedShader()->GetSubShader(with.subshader).m_Passes[0];
        BatchRenderer batch(nullptr, m_Nodes.data(), true, true);
        batch.ApplyShaderPass(GetDefaultPassContext(), *material, shader, pass, 0, with.objectFlags, false);
        EXPECT_NE(batch.GetCurrentPass(), nullptr);
        EXPECT_EQ(batch.GetInstancing().IsInstanced(), (with.objectFlags & kObjectWantsInstancing) != 0);
        // The built-in pass batches freely; another mode as its shader's tag would give it.
        if (with.batchingMode != kShaderBatchingAllowed)
            batch.SetAppliedPass(batch.GetCurrentPass(), with.batchingMode, false);
        for (uint32_t i = 0; i < m_Nodes.size(); ++i)
        {
            if (!batch.CanAddToBatch(m_Nodes[i], with.objectFlags))
                batch.Flush();
            batch.Add({i, 0});
        }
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
    const std::vector<uint8_t> faded = DrawFrame(setPasses, draws, {kShaderBatchingLODFading});
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(expectedDraws, 27);
    EXPECT_EQ(draws, expectedDraws);
    // The pass ignores the fade: the same pixels as the one batch.
    ExpectGoldenFrame(faded, kBatchGoldenSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "batch-100-nodes");

    // Batching disabled by the shader: every node alone, whatever its fade.
    DrawFrame(setPasses, draws, {kShaderBatchingDisabled});
    EXPECT_EQ(draws, kBatchGoldenNodes);
}

// The instanced draws of the test nodes: each node's quad from one static
// buffer pair at the origin, moved by its world matrix in the instancing
// block, its colour from its own sheet.
InstancedQuadNodes s_InstancedQuads;
const ShaderPropertySheet* s_InstancedMaterial = nullptr;

void DrawInstancedQuads(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    ASSERT_NE(record.instancing, nullptr) << "a batch of the instanced pass without its layout";
    s_InstancedQuads.nodes.assign(record.count, MeshBatchNode{});
    for (uint32_t i = 0; i < record.count; ++i)
    {
        const RenderNode& node = nodes[record.entries[i].nodeIndex];
        s_InstancedQuads.nodes[i].worldMatrix = node.worldMatrix;
        s_InstancedQuads.nodes[i].properties = node.data.propertyOverrides;
        s_InstancedQuads.nodes[i].material = s_InstancedMaterial;
    }
    s_InstancedQuads.buffers.vertexDeclaration = BatchTestNodes::Declaration(GetGfxDevice(), *pass);
    RenderInstancedNodes(GetGfxDevice(), *record.instancing, s_InstancedQuads, 0, int32_t(record.count), *pass);
}

// The 100 nodes through an instanced pass, each with its own colour sheet of
// one layout; the node at refused gets a sheet whose "_Color" is a float,
// which the layout refuses. The loop's order: a node the batch cannot take
// flushes it first.
TEST_F(BatchRendererGolden, InstancedNodesDrawAsOneInstancedDrawAndARefusedSheetBreaksTheBatch)
{
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_BATCH_SHADER_FILE, "Test/BatchInstanced", error);
    ASSERT_NE(shader, nullptr) << error;
    ASSERT_TRUE(shader->IsSupported());
    Quenlar::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
    // The baked pass is its own instancing variant.
    pass.m_HasInstancingVariant = true;
    Material* material = Material::CreateMaterial(shader, 0);
    material->AcquireSharedMaterialData()->Release();

    GfxDevice& device = m_Environment.Device();
    std::vector<BatchTestNodes::Vertex> quad(4);
    std::vector<uint16_t> quadIndices(6);
    RenderNode origin{};
    const ColorRGBA32 white(255, 255, 255, 255);
    origin.perClassData = const_cast<ColorRGBA32*>(&white);
    BatchTestNodes::WriteQuad(origin, 0.0f, 0.0f, quad.data(), quadIndices.data(), 0);
    MeshBuffers& buffers = s_InstancedQuads.buffers;
    buffers.vertexStreams[0] = {device.CreateVertexBuffer(), sizeof(BatchTestNodes::Vertex)};
    buffers.vertexStreamCount = 1;
    buffers.indexBuffer = device.CreateIndexBuffer();
    device.UpdateBuffer(buffers.vertexStreams[0].buffer, 0, 0, quad.size() * sizeof(quad[0]), quad.data(), 0);
    device.UpdateBuffer(buffers.indexBuffer, 0, 0, quadIndices.size() * sizeof(quadIndices[0]), quadIndices.data(), 0);
    s_InstancedMaterial = &material->GetSharedMaterialData()->properties;

    const int32_t colorProperty = BatchGoldenProperty("_Color");
    std::vector<ShaderPropertySheet*> sheets;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        auto* sheet = new ShaderPropertySheet(MemLabel::Material);
        const ColorRGBA32 c = m_Colors[i];
        sheet->SetVector(colorProperty, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}, 0);
        sheets.push_back(sheet);
        m_Nodes[i].batchDraw = &DrawInstancedQuads;
        m_Nodes[i].data.propertyOverrides = sheet;
        m_Nodes[i].propertySheetHash = uint32_t(i + 1);
        m_Nodes[i].propertySheetLayoutHash = 1;
    }
    const FramePass instancedPass{kShaderBatchingAllowed, shader, material, kObjectWantsInstancing};
    int32_t setPasses = 0;
    int32_t draws = 0;
    const std::vector<uint8_t> instanced = DrawFrame(setPasses, draws, instancedPass);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(draws, 1);
    // The instances' pixels are the single draws' pixels.
    ExpectGoldenFrame(instanced, kBatchGoldenSide, KORVA_BATCH_GOLDEN_DIR, KORVA_BATCH_FAILURE_DIR, "batch-100-nodes");

    constexpr size_t kRefused = 37;
    auto* refused = new ShaderPropertySheet(MemLabel::Material);
    refused->SetFloat(colorProperty, 0, 0.5f);
    sheets.push_back(refused);
    m_Nodes[kRefused].data.propertyOverrides = refused;
    m_Nodes[kRefused].propertySheetLayoutHash = 2;
    const std::vector<uint8_t> broken = DrawFrame(setPasses, draws, instancedPass);
    // Before it, the node alone, after it.
    EXPECT_EQ(draws, 3);
    // Only the refused node's quad may differ from the one batch.
    ASSERT_EQ(broken.size(), instanced.size());
    const float left = -0.95f + 0.19f * float(kRefused % 10);
    const float bottom = -0.95f + 0.19f * float(kRefused / 10);
    int32_t outside = 0;
    for (int32_t y = 0; y < kBatchGoldenSide; ++y)
        for (int32_t x = 0; x < kBatchGoldenSide; ++x)
        {
            const size_t at = size_t(4 * (y * kBatchGoldenSide + x));
            const float cx = (float(x) + 0.5f) / kBatchGoldenSide * 2.0f - 1.0f;
            const float cy = (float(y) + 0.5f) / kBatchGoldenSide * 2.0f - 1.0f;
            const bool inside =
                cx >= left && cx <= left + BatchTestNodes::kQuadSide && cy >= bottom && cy <= bottom + BatchTestNodes::kQuadSide;
            if (!inside && std::memcmp(&broken[at], &instanced[at], 4) != 0)
                ++outside;
        }
    EXPECT_EQ(outside, 0) << "pixels outside the refused node's quad changed";
    // It drew alone, instanced, in the material's white: its sheet's float is
    // no colour of the array.
    const int32_t px = int32_t((left + 0.5f * BatchTestNodes::kQuadSide + 1.0f) * 0.5f * kBatchGoldenSide);
    const int32_t py = int32_t((bottom + 0.5f * BatchTestNodes::kQuadSide + 1.0f) * 0.5f * kBatchGoldenSide);
    const uint8_t* centre = &broken[size_t(4 * (py * kBatchGoldenSide + px))];
    EXPECT_EQ(std::vector<uint8_t>(centre, centre + 3), (std::vector<uint8_t>{255, 255, 255}));

    for (size_t i = 0; i < m_Nodes.size(); ++i)
        m_Nodes[i].data.propertyOverrides = nullptr;
    for (ShaderPropertySheet* sheet : sheets)
        sheet->Release();
    device.DeleteBuffer(buffers.vertexStreams[0].buffer);
    device.DeleteBuffer(buffers.indexBuffer);
    s_InstancedQuads = InstancedQuadNodes();
    s_InstancedMaterial = nullptr;
    DestroySingleObject(material);
    DestroySingleObject(shader);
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

// The subshader a replacement picks: from the material's own tag value
// first, then its shader's; a value nothing matches skips the object. The
// nodes of a material drawn through the picked subshader batch as they do
// under their own shader.
TEST_F(BatchRendererGolden, AReplacementPicksTheSubshaderByTagValueAndItsPassBatches)
{
    std::string error;
    Shader* replacement = LoadBakedShaderForTest(KORVA_BATCH_SHADER_FILE, "Test/BatchReplace", error);
    ASSERT_NE(replacement, nullptr) << error;
    Shader* third = LoadBakedShaderForTest(KORVA_BATCH_SHADER_FILE, "Test/BatchThird", error);
    ASSERT_NE(third, nullptr) << error;
    Shader* untagged = LoadBakedShaderForTest(KORVA_BATCH_SHADER_FILE, "Test/BatchInstanced", error);
    ASSERT_NE(untagged, nullptr) << error;
    ASSERT_EQ(replacement->GetParsedShader()->GetSubShaderCount(), 3u);

    const int32_t renderType = ShaderTagNameToID("RenderType");
    Material* ownThird = Material::CreateMaterial(third, 0);
    Material* overridden = Material::CreateMaterial(third, 0);
    overridden->SetTag(renderType, ShaderTagNameToID("Second"));
    Material* unmatched = Material::CreateMaterial(third, 0);
    unmatched->SetTag(renderType, ShaderTagNameToID("Fourth"));
    Material* lacking = Material::CreateMaterial(untagged, 0);
    for (Material* material : {ownThird, overridden, unmatched, lacking})
        material->AcquireSharedMaterialData()->Release();

    struct Row
    {
        const char* what;
        Shader* shader;
        const Material* material;
        ShaderReplaceData replace;
        int32_t subshader;
    };
    const Row rows[] = {
        {"a tag the shader lacks", untagged, lacking, {replacement, renderType}, -1},
        {"the shader's value matches the third", third, ownThird, {replacement, renderType}, 2},
        {"without a material the shader's value", third, nullptr, {replacement, renderType}, 2},
        {"the material's own value first", third, overridden, {replacement, renderType}, 1},
        {"a value no subshader has", third, unmatched, {replacement, renderType}, -1},
        {"no tag: the first", untagged, lacking, {replacement, -1}, 0},
        {"no replacement: the shader's active", third, ownThird, {nullptr, renderType}, third->GetActiveSubShaderIndex()},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(FindReplacementSubShader(*row.shader, row.replace, row.material), row.subshader) << row.what;
        const SharedMaterialData* data = row.material != nullptr ? row.material->GetSharedMaterialData() : nullptr;
        EXPECT_EQ(FindReplacementSubShader(*row.shader, row.replace, data), row.subshader) << row.what << ", shared data";
    }
    EXPECT_EQ(FindReplacementSubShaderByTagValue(*untagged, *replacement, renderType, ShaderTagNameToID("Third")), 2)
        << "a given value needs no tag of the shader";
    EXPECT_EQ(FindReplacementSubShaderByTagValue(*third, *replacement, renderType, -1), 2);

    int32_t setPasses = 0;
    int32_t draws = 0;
    const std::vector<uint8_t> own = DrawFrame(setPasses, draws);
    FramePass replaced;
    replaced.shader = replacement;
    replaced.subshader = FindReplacementSubShader(*m_Shader, ShaderReplaceData{replacement, -1}, m_Material);
    const std::vector<uint8_t> frame = DrawFrame(setPasses, draws, replaced);
    EXPECT_EQ(setPasses, 1);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(frame == own) << "the replacement's vertex colours differ from the own shader's";

    for (Material* material : {ownThird, overridden, unmatched, lacking})
        DestroySingleObject(material);
    for (Shader* shader : {replacement, third, untagged})
        DestroySingleObject(shader);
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
