// Meshes drawn on the OpenGL ES device over Mesa (surfaceless EGL, llvmpipe,
// 128 x 128, level 2) under the built-in "Hidden/Internal-Colored" pass, each
// frame equal byte for byte to its golden PNG in Golden/, which records
// GL_RENDERER and GL_VERSION: a mesh built through the mesh operations drawn
// submesh by submesh (triangles, a strip and quads), and a mesh without
// normals or colours asked for both, whose colours read the default stream,
// and a mesh edited while render work holds its data: the held vertices still
// draw the old triangle beside the mesh's new one, directly and on the render
// thread behind the threaded client.
// KORVA_UPDATE_GOLDEN=1 rewrites the goldens after a reviewed change and
// prints how many pixels changed; a failure writes the frame under the build
// tree.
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
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Tests/MeshGlesFixture.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const ::testing::Environment* const s_MeshGlesClasses = KORVA_TEST_ENVIRONMENT(new MeshGlesClasses(false));

using MeshGles = MeshGlesFixture<>;

TEST_F(MeshGles, AMeshOfThreeSubmeshesDrawsEachTopology)
{
    Mesh& mesh = NewGlesMesh();
    // Vertices 0 to 3 zig-zag for the strip, in the top-left quarter; 4 to 7
    // go round for the second quad, in the top-right one.
    const std::vector<Vector3f> positions = {{-0.9f, 0.1f, 0}, {-0.3f, 0.1f, 0}, {-0.9f, 0.7f, 0}, {-0.3f, 0.8f, 0},
                                             {0.1f, 0.1f, 0},  {0.8f, 0.1f, 0},  {0.7f, 0.8f, 0},  {0.2f, 0.7f, 0}};
    const ColorRGBA32 colors[8] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                                   {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 128, 0, 255}, {128, 128, 255, 255}};
    std::vector<float> uv;
    for (const Vector3f& p : positions)
    {
        uv.push_back(p.x);
        uv.push_back(p.y);
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetColors32(colors, 8);
    mesh.SetUv(0, uv.data(), 2, 8);
    mesh.SetSubMeshCount(3, false);
    const uint32_t triangle[3] = {0, 1, 2};
    const uint32_t strip[4] = {0, 1, 2, 3};
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true));
    ASSERT_TRUE(mesh.SetTriangles(strip, 4, 1, kPrimitiveTriangleStrip, true));
    ASSERT_TRUE(mesh.SetTriangles(quads, 8, 2, kPrimitiveQuads, true));
    mesh.UploadMeshData();

    m_Environment.BeginBlackFrame();
    // The triangle top left, the strip top right, the quads below them (the
    // first one, on the strip's vertices, winds both ways).
    DrawSubMeshes(mesh, 0, {{0, 0, 0}, {1.0f, 0, 0}, {0, -1.0f, 0}});
    ExpectGolden(m_Environment.EndFrameReadingPixels(), "mesh-submeshes");
}

TEST_F(MeshGles, ChannelsTheMeshLacksReadTheDefaultStreams)
{
    Mesh& mesh = NewGlesMesh();
    const std::vector<Vector3f> positions = {{-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0}, {0.0f, 0.8f, 0}};
    mesh.SetVertices(positions.data(), positions.size());
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true));
    mesh.UploadMeshData();
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelNormal));
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelColor));

    m_Environment.BeginBlackFrame();
    const uint32_t normalAndColor = (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    DrawSubMeshes(mesh, normalAndColor, {{0, 0, 0}});
    const std::vector<uint8_t> pixels = m_Environment.EndFrameReadingPixels();
    const size_t centre = (static_cast<size_t>(kMeshGlesSide / 2) * kMeshGlesSide + kMeshGlesSide / 2) * 4;
    ASSERT_GT(pixels.size(), centre + 3);
    EXPECT_EQ(pixels[centre], 255);
    EXPECT_EQ(pixels[centre + 1], 255);
    EXPECT_EQ(pixels[centre + 2], 255);
    EXPECT_EQ(pixels[centre + 3], 255);
    ExpectGolden(pixels, "mesh-default-streams");
}
TEST_F(MeshGles, AHeldReferenceKeepsTheOldTriangleWhileTheMeshDrawsTheNewOne)
{
    Mesh& mesh = NewGlesMesh();
    const std::vector<Vector3f> before = {{-0.9f, -0.9f, 0}, {-0.1f, -0.9f, 0}, {-0.5f, 0.9f, 0}};
    const ColorRGBA32 colors[3] = {{255, 64, 64, 255}, {255, 64, 64, 255}, {255, 64, 64, 255}};
    mesh.SetVertices(before.data(), before.size());
    mesh.SetColors32(colors, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true));
    mesh.UploadMeshData();

    // Render work holds the data; the edit goes to a copy. The label's
    // allocator serves others too (the draws allocate), so what the release
    // gives back is compared with what one copy of the data takes.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const uint32_t beforeChange = VertexDataAllocations();
    const std::vector<Vector3f> after = {{0.1f, 0.9f, 0}, {0.5f, -0.9f, 0}, {0.9f, 0.9f, 0}};
    mesh.SetVertices(after.data(), after.size());
    EXPECT_GT(VertexDataAllocations(), beforeChange);
    // What one copy of the held data takes: what its release must give back.
    uint32_t copyAllocations = 0;
    {
        const uint32_t beforeCopy = VertexDataAllocations();
        SharedMeshData* copy = held->Clone();
        copyAllocations = VertexDataAllocations() - beforeCopy;
        copy->Release();
        EXPECT_EQ(VertexDataAllocations(), beforeCopy);
    }
    ASSERT_NE(&mesh.GetSharedData(), held);
    EXPECT_GT(copyAllocations, 0u);
    mesh.UploadMeshData();

    m_Environment.BeginBlackFrame();
    // The held vertices as render work reads them, in green.
    GfxDevice& device = m_Environment.Device();
    const uint32_t* channels = nullptr;
    {
        Quenlar::Pass& pass = *m_Shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        channels = pass.ApplyPass(m_StateKey, m_Properties, GetDefaultPassContext(), m_Shader, nullptr, nullptr);
    }
    Vector3f heldPositions[3];
    const StrideIterator it = held->vertexData.MakeChannelIterator(kShaderChannelVertex, 0);
    ASSERT_NE(it.pointer, nullptr);
    device.ImmediateBegin(kPrimitiveTriangles, channels);
    for (uint32_t v = 0; v < 3; ++v)
    {
        std::memcpy(&heldPositions[v], it.pointer + v * it.stride, sizeof(Vector3f));
        device.ImmediateColor(0.25f, 1.0f, 0.25f, 1.0f);
        device.ImmediateVertex(heldPositions[v].x, heldPositions[v].y, heldPositions[v].z);
    }
    device.ImmediateEnd();
    // The mesh itself, from its buffers.
    DrawSubMeshes(mesh, 0, {{0, 0, 0}});
    ExpectGolden(m_Environment.EndFrameReadingPixels(), "mesh-copy-on-write");
    EXPECT_EQ(heldPositions[2], before[2]);

    const uint32_t beforeRelease = VertexDataAllocations();
    held->Release();
    EXPECT_EQ(beforeRelease - VertexDataAllocations(), copyAllocations) << "the old data went with its last reference";
}
// The held data's triangle in green, drawn by the render thread from the CPU
// vertices it holds, as render work reads a mesh.
SharedMeshData* s_HeldForRenderThread = nullptr;
void DrawHeldTriangleOnTheRenderThread(int32_t)
{
    static const uint32_t kPositionAndColor = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    GfxDevice& device = GetRealGfxDevice();
    const StrideIterator it = s_HeldForRenderThread->vertexData.MakeChannelIterator(kShaderChannelVertex, 0);
    if (it.pointer == nullptr)
        return;
    device.ImmediateBegin(kPrimitiveTriangles, &kPositionAndColor);
    for (uint32_t v = 0; v < s_HeldForRenderThread->vertexData.GetVertexCount(); ++v)
    {
        Vector3f position;
        std::memcpy(&position, it.pointer + v * it.stride, sizeof(position));
        device.ImmediateColor(0.25f, 1.0f, 0.25f, 1.0f);
        device.ImmediateVertex(position.x, position.y, position.z);
    }
    device.ImmediateEnd();
}

TEST(MeshGlesThreaded, AHeldReferenceDrawsTheOldTriangleOnTheRenderThreadWhileTheMeshDrawsTheNewOne)
{
    using GfxTestScene::kSide;
    static_assert(kSide == kMeshGlesSide);
    GlesFactorySetup setup(kSide, kSide);
    ResetDynamicVBOFramesForTests();
    auto* client = static_cast<GfxDeviceClient*>(CreateClientGfxDeviceWithRing(kGfxRendererOpenGLES3, kGfxCreateThreaded, 1u << 20));
    ASSERT_NE(client, nullptr) << setup.Shell().GetLastError();
    InstallGfxDeviceForTests(client);
    CreateVertexFormatCache();
    {
        constexpr int32_t kGLSLProgramType = 4;
        GfxTestScene::SceneContext scene(*client, [client](const char* source, GpuProgramCreationOutput& output)
                                         { return client->CreateGpuProgram(kGLSLProgramType, source, std::strlen(source), output); });
        std::string error;
        ASSERT_TRUE(scene.Create(error)) << error;

        Mesh* mesh = NewTestObject<Mesh>();
        const std::vector<Vector3f> before = {{-0.9f, -0.9f, 0}, {-0.1f, -0.9f, 0}, {-0.5f, 0.9f, 0}};
        const ColorRGBA32 colors[3] = {{255, 64, 64, 255}, {255, 64, 64, 255}, {255, 64, 64, 255}};
        mesh->SetVertices(before.data(), before.size());
        mesh->SetColors32(colors, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        ASSERT_TRUE(mesh->SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true));
        mesh->UploadMeshData();

        // The render work's reference, taken before the edit; the edit goes
        // to a copy and the mesh uploads the new triangle.
        SharedMeshData* held = mesh->AcquireSharedMeshData();
        const std::vector<Vector3f> after = {{0.1f, 0.9f, 0}, {0.5f, -0.9f, 0}, {0.9f, 0.9f, 0}};
        mesh->SetVertices(after.data(), after.size());
        ASSERT_NE(&mesh->GetSharedData(), held);
        mesh->UploadMeshData();

        client->BeginFrame();
        scene.SetTarget(client->GetBackBufferColorSurface(), client->GetBackBufferDepthSurface());
        client->SetViewport({0, 0, kSide, kSide});
        client->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        scene.SetCamera();
        client->SetWorldMatrix(Matrix4x4f::identity);
        scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
        scene.SetColorPass();
        MeshRenderData data = mesh->AcquireRenderData();
        MeshBuffers buffers;
        DrawBuffersRange range;
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
        ASSERT_TRUE(SetupSubMeshDraw(data, channels, 0, buffers, range, 0));
        client->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDeclaration,
                            channels);
        Mesh::ReleaseRenderData(data);
        // Then the render work, on the render thread, from the data it holds.
        // It draws last: an immediate draw made on the real device behind the
        // client leaves state that a recorded draw after it does not undo.
        s_HeldForRenderThread = held;
        client->IssuePluginEvent(&DrawHeldTriangleOnTheRenderThread, 0);
        std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4, 0);
        ASSERT_TRUE(client->CaptureScreenshot(0, 0, kSide, kSide, pixels.data()));
        client->EndFrame();
        client->Finish();
        s_HeldForRenderThread = nullptr;
        ExpectMeshGolden(pixels, "mesh-copy-on-write-threaded");

        // What one copy of the held data takes is what its release gives back.
        const uint32_t beforeCopy = GetMemoryManager().GetAllocator(MemLabel::VertexData)->GetNumberOfAllocations();
        SharedMeshData* copy = held->Clone();
        const uint32_t copyAllocations = GetMemoryManager().GetAllocator(MemLabel::VertexData)->GetNumberOfAllocations() - beforeCopy;
        copy->Release();
        const uint32_t beforeRelease = GetMemoryManager().GetAllocator(MemLabel::VertexData)->GetNumberOfAllocations();
        held->Release();
        EXPECT_EQ(beforeRelease - GetMemoryManager().GetAllocator(MemLabel::VertexData)->GetNumberOfAllocations(), copyAllocations);
        DestroySingleObject(mesh);
        client->Finish();
    }
    DestroyVertexFormatCache();
    DestroyGfxDevice();
}
} // namespace
