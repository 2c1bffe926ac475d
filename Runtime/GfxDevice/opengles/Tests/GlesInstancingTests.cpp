// Instanced node runs on Mesa: a GLSL ES 3.0 program that indexes its
// instanced arrays by gl_InstanceID + korva_BaseInstanceID draws exactly the
// pixels of one draw per node through an ordinary program.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/GfxDevice/Tests/InstancedQuadNodes.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesInstancingPrograms.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr int32_t kSide = 64;
// More nodes than the 64 elements of the instanced program's arrays, so the run cannot fit in one
// instanced draw and has to be split.
constexpr int32_t kNodes = 100;

// A grid of turned and scaled quads of one mesh with two submeshes (the same
// quad twice); every third node shares a colour sheet, every seventh takes
// the material's colour.
class QuadGrid
{
public:
    // Builds the nodes once for both ways of drawing. The nodes hold plain pointers to m_Material
    // and to the sheets, so the grid has to stay where it was built while they are in use.
    QuadGrid(const MeshBuffers& buffers, int32_t color) : m_Material(MemLabel::TempAlloc)
    {
        m_Material.SetVector(color, {0.2f, 0.9f, 0.4f, 1.0f}, 0);
        // Rounds up so that i / 3 has a sheet for the last node too: 102 / 3 gives 34 sheets, and
        // node 99 takes sheet 33.
        for (int32_t i = 0; i < (kNodes + 2) / 3; ++i)
        {
            m_Sheets.push_back(std::make_unique<ShaderPropertySheet>(MemLabel::TempAlloc));
            // Blue stays at 0.7 in each sheet and is 0.4 in the material, so a covered pixel has a
            // blue value above the black clear colour. The test counts lit pixels by that channel.
            m_Sheets.back()->SetVector(color, {static_cast<float>(i % 5) / 4.0f, static_cast<float>(i % 3) / 2.0f, 0.7f, 1.0f}, 0);
        }
        nodes.buffers = buffers;
        for (int32_t i = 0; i < kNodes; ++i)
        {
            MeshBatchNode node;
            const float angle = 0.07f * static_cast<float>(i);
            // A turn about z, built from the half angle as unit quaternions need. Each node is
            // 0.07 radians further round than the one before it.
            const Quaternionf turn(0, 0, std::sin(angle / 2), std::cos(angle / 2));
            const float scale = 1.0f + 0.1f * static_cast<float>(i % 4);
            // Ten columns and ten rows, 0.2 apart. Node 37 lands at x = -0.9 + 1.4 = 0.5 and y =
            // -0.9 + 0.6 = -0.3. The largest quad reaches 0.05 * 1.3 * sqrt(2), about 0.092, from
            // its centre, less than half a cell, so neighbours never overlap and the order of
            // drawing cannot change a pixel.
            node.worldMatrix.SetTRS(Vector3f(-0.9f + 0.2f * static_cast<float>(i % 10), -0.9f + 0.2f * static_cast<float>(i / 10), 0), turn,
                                    Vector3f(scale, scale, 1));
            // The submesh change at node 50 makes the first sheet's second
            // draw start at instance 50.
            node.subMesh = i < 50 ? 0 : 1;
            // Nodes 1 and 2 share sheet 0, while nodes 0 and 7 have none and fall back to the
            // material's colour. The sheets are held by unique_ptr, so these pointers survive the
            // growth of the vector.
            node.properties = i % 7 == 0 ? nullptr : m_Sheets[static_cast<size_t>(i / 3)].get();
            node.material = &m_Material;
            nodes.nodes.push_back(node);
        }
    }

    // The colour a node's own draw is given.
    const ShaderPropertySheet& ColorSheet(int32_t node) const
    {
        const ShaderPropertySheet* own = nodes.nodes[static_cast<size_t>(node)].properties;
        return own != nullptr ? *own : m_Material;
    }

    InstancedQuadNodes nodes;

private:
    ShaderPropertySheet m_Material;
    std::vector<std::unique_ptr<ShaderPropertySheet>> m_Sheets;
};

class GlesInstancing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSide, kSide));
        GfxDeviceGLES& device = m_Gles.Device();
        const float quad[4][3] = {{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, 0.05f, 0}};
        // Submesh 1 is the same quad from another corner.
        const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 1, 2, 3, 1, 3, 0};
        m_Vertices = device.CreateVertexBuffer();
        m_Indices = device.CreateIndexBuffer();
        device.UpdateBuffer(m_Vertices, 0, 0, sizeof(quad), quad, 0);
        device.UpdateBuffer(m_Indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 3};
        m_Buffers.indexBuffer = m_Indices;
        // The stride of 12 bytes is three tightly packed floats, one row of the quad array.
        m_Buffers.vertexStreams[0] = {m_Vertices, 12};
        m_Buffers.vertexStreamCount = 1;
        m_Buffers.vertexDeclaration = device.GetVertexDeclaration(layout);
        FastPropertyName color;
        color.Init("_Color");
        m_Color = color.index;
        device.SetRasterState(device.CreateRasterState({0, 0, 0.0f}));
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
    }
    void TearDown() override
    {
        m_Gles.Device().DeleteBuffer(m_Vertices);
        m_Gles.Device().DeleteBuffer(m_Indices);
    }

    // Draws one whole frame with the given program and returns its RGBA bytes. The program is
    // applied before the callback runs, so the callback only sets values and draws. Both sides of
    // the comparison go through here and so start from the same clear and viewport.
    std::vector<uint8_t> Frame(GlslGpuProgramGLES* program, const GpuProgramParameters* parameters, const std::function<void()>& draw)
    {
        GfxDeviceGLES& device = m_Gles.Device();
        device.BeginFrame();
        device.SetViewport({0, 0, kSide, kSide});
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        m_Gles.Apply(program, parameters, nullptr);
        draw();
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
        // The pixels are read before EndFrame, while the frame is still open. EXPECT is used
        // because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSide, kSide, pixels.data()));
        device.EndFrame();
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
        return pixels;
    }

    // The reference: one draw per node with its matrix and colour.
    void DrawEachNode()
    {
        GfxDeviceGLES& device = m_Gles.Device();
        for (int32_t node = 0; node < kNodes; ++node)
        {
            const DrawBuffersRange range = {kPrimitiveTriangles, m_Grid->nodes.GetSubMesh(node).firstIndexByte, 6, 0, 0, 4, 1};
            device.SetWorldMatrix(m_Grid->nodes.GetNode(node).worldMatrix);
            // The sheet is given whole for each node, so a node without its own sheet gets the
            // material's colour again and does not keep its predecessor's.
            device.SetShaderPropertiesCopied(m_Grid->ColorSheet(node));
            device.DrawBuffers(m_Buffers.indexBuffer, m_Buffers.vertexStreams, 1, &range, 1, m_Buffers.vertexDeclaration, 1);
        }
    }

    GlesRecordedDevice m_Gles;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    MeshBuffers m_Buffers;
    int32_t m_Color = -1;
    std::unique_ptr<QuadGrid> m_Grid;
    InstancingLayout m_Layout;
};
} // namespace

TEST_F(GlesInstancing, HundredInstancedQuadsGiveThePixelsOfHundredSingleDraws)
{
    GpuProgramCreationOutput instancedOutput;
    GpuProgramCreationOutput singleOutput;
    GlslGpuProgramGLES* instanced = m_Gles.MakeProgram(GlesInstancingPrograms::InstancedSource(64), instancedOutput);
    GlslGpuProgramGLES* single = m_Gles.MakeProgram(GlesInstancingPrograms::kSingleSource, singleOutput);
    ASSERT_TRUE(instanced->IsSupported());
    ASSERT_TRUE(single->IsSupported());
    // Only the second slot is filled; the remaining slots are null.
    const GpuProgramParameters* stages[kShaderStageCount] = {nullptr, instancedOutput.GetParameters()};
    m_Layout.Build(stages);
    ASSERT_EQ(m_Layout.instanceLimit, 64);
    ASSERT_EQ(m_Layout.hasObjectToWorld, 1);
    ASSERT_EQ(m_Layout.FindKind(m_Color), kInstancingVector);
    m_Grid = std::make_unique<QuadGrid>(m_Buffers, m_Color);
    for (int32_t node = 0; node < kNodes; ++node)
    {
        if (const ShaderPropertySheet* own = m_Grid->nodes.GetNode(node).properties)
        {
            // Checked up front, so that the three draws counted below come from the array limit
            // and the submesh change and not from a sheet that the layout cannot take.
            ASSERT_TRUE(IsInstancingCompatibleSheet(m_Layout, *own));
        }
    }

    m_Gles.Record().Clear();
    const std::vector<uint8_t> instancedPixels =
        Frame(instanced, instancedOutput.GetParameters(),
              [this] { RenderInstancedNodes(m_Gles.Device(), m_Layout, m_Grid->nodes, 0, kNodes, 1); });
    // Nodes 0-49 and 50-63 from the first sheet, 64-99 from the second.
    EXPECT_EQ(m_Gles.CountPrefix("glDrawElementsInstanced("), 3) << m_Gles.AllCalls();
    const std::vector<uint8_t> singlePixels = Frame(single, singleOutput.GetParameters(), [this] { DrawEachNode(); });

    size_t lit = 0;
    // Steps over four bytes per pixel and looks at blue, at offset 2.
    for (size_t i = 0; i < singlePixels.size(); i += 4)
        lit += singlePixels[i + 2] != 0 ? 1 : 0;
    // Guards against two equal but empty frames. The quads cover about a third of the 4096 pixels,
    // and the bound is 819.
    EXPECT_GT(lit, static_cast<size_t>(kSide * kSide / 5)) << "the quads cover the frame";
    size_t differing = 0;
    // Compares each byte with no tolerance, as both programs do the same arithmetic on the same
    // matrices and colours.
    for (size_t i = 0; i < singlePixels.size(); ++i)
        differing += singlePixels[i] != instancedPixels[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(m_Gles.Api().CheckErrors(nullptr, __FILE__, __LINE__));
    m_Gles.Device().DestroyGpuProgram(instanced);
    m_Gles.Device().DestroyGpuProgram(single);
}
