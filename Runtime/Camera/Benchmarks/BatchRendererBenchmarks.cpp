// The batch renderer and DrawGUITexture on the OpenGL ES device over Mesa, in
// one run:
// - 1,000 batchable test nodes of one "Hidden/Internal-Colored" material
//   through BatchRenderer, their batch callback moving them on the CPU into
//   one dynamic-geometry chunk and one draw, against the same vertices written
//   and uploaded with raw GL (one buffer update, one draw); each frame
//   finished (glFinish) on llvmpipe;
// - the same two with the device's function table replaced by counting stubs
//   (CPU alone), the raw sequence going through the same stubs;
// - 1,000 DrawGUITexture calls of a 16 x 16 texture through the stubs against
//   1,000 dynamic-geometry chunks of the same four vertices drawn directly
//   under the pass applied once (report only).
// Targets: llvmpipe at most 1.3 times raw GL, stubs at most 2 times. One run
// (release, taskset -c 8, 9 repetitions randomly interleaved, load average
// about 6; ratios of the order statistics, min / median / max): llvmpipe
// 1.03 / 1.09 / 1.33 (72 / 77 / 103 us against 69 / 71 / 77), stubs
// 2.49 / 2.56 / 2.54 (8.3 / 9.0 / 11.0 us against 3.3 / 3.5 / 4.3), GUI
// 4.57 / 4.44 / 5.51. Through the stubs the test type's batch callback alone,
// which writes the indices too, takes longer than the whole raw sequence
// (about 5 ns a node); the batch renderer's inline add about 3 ns a node.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Benchmarks/Common/BenchmarkStartup.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesCountingTable.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/RawGlQuads.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"

namespace
{
constexpr int32_t kBenchNodes = 1000;
constexpr int32_t kBenchSide = 128;

void WhitePixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    pixel[0] = uint8_t(16 * x);
    pixel[1] = uint8_t(16 * y);
    pixel[2] = 255;
    pixel[3] = 255;
}

// A supported built-in shader, or null with the run skipped.
Shader* LoadBuiltinShader(benchmark::State& state, const char* name)
{
    std::string error;
    Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, name, error);
    if (shader != nullptr && shader->IsSupported())
        return shader;
    if (shader != nullptr)
        DestroySingleObject(shader);
    state.SkipWithError((std::string("no built-in shader ") + name + ": " + error).c_str());
    return nullptr;
}

// A device over Mesa, the built-in shader's material, 1,000 test nodes in a
// 40 x 25 grid, and the raw side's program and buffers.
struct BatchBench
{
    bool Start(benchmark::State& state)
    {
        StartEngineClasses();
        if (!gles.Start(kGLLevelES3, kBenchSide, false))
        {
            state.SkipWithError("no OpenGL ES context");
            return false;
        }
        shader = LoadBuiltinShader(state, "Hidden/Internal-Colored");
        if (shader == nullptr)
            return false;
        material = BatchTestNodes::MakeOpaqueMaterial(shader);
        colors.resize(kBenchNodes);
        nodes.resize(kBenchNodes);
        for (int32_t i = 0; i < kBenchNodes; ++i)
        {
            colors[size_t(i)] = ColorRGBA32(uint8_t(i % 251), uint8_t(i % 127), 200, 255);
            BatchTestNodes::MakeNode(nodes[size_t(i)], float(i % 40) * 0.05f - 1.0f, float(i / 40) * 0.05f - 1.0f, &colors[size_t(i)]);
        }
        return true;
    }
    ~BatchBench()
    {
        if (program != 0)
            glDeleteProgram(program);
        buffers.reset();
        if (material != nullptr)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
    }

    // The raw side: the built-in pass's program sources, its quads' buffers.
    bool StartRaw(benchmark::State& state)
    {
        const char* vertexSource = "#version 300 es\n"
                                   "layout(location = 0) in highp vec4 in_POSITION0;\n"
                                   "layout(location = 1) in lowp vec4 in_COLOR0;\n"
                                   "uniform highp mat4 glstate_matrix_mvp;\n"
                                   "out lowp vec4 vs_COLOR0;\n"
                                   "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; vs_COLOR0 = in_COLOR0; }\n";
        const char* fragmentSource = "#version 300 es\n"
                                     "uniform lowp vec4 _Color;\n"
                                     "in lowp vec4 vs_COLOR0;\n"
                                     "layout(location = 0) out lowp vec4 SV_Target0;\n"
                                     "void main() { SV_Target0 = vs_COLOR0 * _Color; }\n";
        program = LinkRawGlProgram(vertexSource, fragmentSource);
        if (program == 0)
        {
            state.SkipWithError("the raw program does not link");
            return false;
        }
        mvpLocation = glGetUniformLocation(program, "glstate_matrix_mvp");
        colorLocation = glGetUniformLocation(program, "_Color");
        std::vector<uint16_t> indices(size_t(kBenchNodes) * 6);
        vertices.resize(size_t(kBenchNodes) * 4);
        for (int32_t i = 0; i < kBenchNodes; ++i)
            BatchTestNodes::WriteQuad(nodes[size_t(i)], 0.0f, 0.0f, &vertices[size_t(i) * 4], &indices[size_t(i) * 6], uint16_t(4 * i));
        buffers = std::make_unique<RawGlQuadBuffers>(indices);
        // This test vertex: position and colour in 16 bytes.
        glDisableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchTestNodes::Vertex), reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchTestNodes::Vertex), reinterpret_cast<const void*>(12));
        glBindVertexArray(0);
        return true;
    }

    // The batch renderer's frame: the pass applied, every node added, one flush.
    void BatchFrame()
    {
        GfxDevice& device = GetGfxDevice();
        Quenlar::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).m_Passes[0];
        BatchRenderer batch(nullptr, nodes.data(), true, true);
        batch.ApplyShaderPass(GetDefaultPassContext(), *material, shader, pass, 0, 0, false);
        for (uint32_t i = 0; i < uint32_t(kBenchNodes); ++i)
            batch.Add({i, 0});
        batch.Flush();
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }

    // The same quads moved on the CPU as the batch callback moves them, one
    // buffer update and one draw, through the device's function table.
    void RawFrame(GLESFunctions& gl)
    {
        for (int32_t i = 0; i < kBenchNodes; ++i)
        {
            const RenderNode& node = nodes[size_t(i)];
            BatchTestNodes::Vertex* quad = &vertices[size_t(i) * 4];
            const float x = node.worldMatrix.Get(0, 3);
            const float y = node.worldMatrix.Get(1, 3);
            const ColorRGBA32 color = *static_cast<const ColorRGBA32*>(node.perClassData);
            quad[0] = {x, y, 0.0f, color};
            quad[1] = {x + BatchTestNodes::kQuadSide, y, 0.0f, color};
            quad[2] = {x, y + BatchTestNodes::kQuadSide, 0.0f, color};
            quad[3] = {x + BatchTestNodes::kQuadSide, y + BatchTestNodes::kQuadSide, 0.0f, color};
        }
        gl.glUseProgram(program);
        gl.glBindVertexArray(buffers->vertexArray);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers->buffers[0]);
        gl.glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        gl.glUniform4fv(colorLocation, 1, white);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(vertices[0])), vertices.data(), GL_STREAM_DRAW);
        gl.glDrawElements(GL_TRIANGLES, GLsizei(kBenchNodes * 6), GL_UNSIGNED_SHORT, nullptr);
        gl.glBindVertexArray(0);
    }

    GLESFunctions& Api() { return GetGfxDeviceGLESApi(gles.Device()); }
    // The device's calls go to the stubs until the real table is back.
    void UseStubs()
    {
        realTable = Api();
        static_cast<GLESFunctions&>(Api()) = GlesCountingTable::Make(true);
        gles.Device().InvalidateState();
    }
    void UseRealTable()
    {
        static_cast<GLESFunctions&>(Api()) = realTable;
        gles.Device().InvalidateState();
    }

    QuenlarTesting::QuenlarGlesEnvironment gles;
    Shader* shader = nullptr;
    Material* material = nullptr;
    std::vector<ColorRGBA32> colors;
    std::vector<RenderNode> nodes;
    std::vector<BatchTestNodes::Vertex> vertices;
    GLuint program = 0;
    GLint mvpLocation = -1;
    GLint colorLocation = -1;
    std::unique_ptr<RawGlQuadBuffers> buffers;
    GLESFunctions realTable;
};

void BM_BatchRendererThousandNodesLlvmpipe(benchmark::State& state)
{
    BatchBench bench;
    if (!bench.Start(state))
        return;
    for (auto _ : state)
    {
        bench.BatchFrame();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kBenchNodes);
}
BENCHMARK(BM_BatchRendererThousandNodesLlvmpipe)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawGlThousandQuadsLlvmpipe(benchmark::State& state)
{
    BatchBench bench;
    if (!bench.Start(state) || !bench.StartRaw(state))
        return;
    GLESFunctions& gl = bench.Api();
    for (auto _ : state)
    {
        bench.RawFrame(gl);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kBenchNodes);
}
BENCHMARK(BM_RawGlThousandQuadsLlvmpipe)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BatchRendererThousandNodesStubs(benchmark::State& state)
{
    BatchBench bench;
    if (!bench.Start(state))
        return;
    // The pass's program made on the real table first.
    bench.BatchFrame();
    glFinish();
    bench.UseStubs();
    GlesCountingTable::s_Calls = 0;
    for (auto _ : state)
        bench.BatchFrame();
    state.counters["gl_calls_per_frame"] = double(GlesCountingTable::s_Calls) / double(state.iterations());
    bench.UseRealTable();
}
BENCHMARK(BM_BatchRendererThousandNodesStubs)->Unit(benchmark::kMicrosecond);

void BM_RawGlThousandQuadsStubs(benchmark::State& state)
{
    BatchBench bench;
    if (!bench.Start(state) || !bench.StartRaw(state))
        return;
    bench.UseStubs();
    GLESFunctions& gl = bench.Api();
    GlesCountingTable::s_Calls = 0;
    for (auto _ : state)
        bench.RawFrame(gl);
    state.counters["gl_calls_per_frame"] = double(GlesCountingTable::s_Calls) / double(state.iterations());
    bench.UseRealTable();
}
BENCHMARK(BM_RawGlThousandQuadsStubs)->Unit(benchmark::kMicrosecond);

// The GUI side: the texture queries of the texture module, a 16 x 16 texture
// and the GUI texture shader's material.
struct GUIBench
{
    bool Start(benchmark::State& state)
    {
        SetTextureServices(&GetTexturePage());
        SetShaderTextureQueries(&GetTextureShaderQueries());
        if (!batch.Start(state))
            return false;
        shader = LoadBuiltinShader(state, "Hidden/Internal-GUITexture");
        if (shader == nullptr)
            return false;
        material = Material::CreateMaterial(shader, 0);
        texture = CreateBuiltinTexture2D("Bench", 16, 16, kTexFormatRGBA32, &WhitePixel, 0, false);
        return texture != nullptr;
    }
    ~GUIBench()
    {
        if (texture != nullptr)
            DestroySingleObject(texture);
        if (material != nullptr)
            DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        SetShaderTextureQueries(nullptr);
        SetTextureServices(nullptr);
    }
    void GUIFrame()
    {
        for (int32_t i = 0; i < kBenchNodes; ++i)
            DrawGUITextureDefaultSourceRect(Rectf{float(i % 100), float(i / 100), 16.0f, 16.0f}, texture, ColorRGBA32(255, 255, 255, 255),
                                            material, -1);
        GetGfxDevice().DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // The same quads written into chunks of their own and drawn, the pass
    // applied once.
    void ChunkFrame()
    {
        GfxDevice& device = GetGfxDevice();
        DynamicVBO& vbo = *device.GetDynamicVBO();
        const uint32_t* channels = material->SetPass(0, GetDefaultPassContext(), 0);
        if (channels == nullptr)
            return;
        constexpr uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        VertexChannelLayout layout;
        BuildSingleStreamChannels(kChannels, kDefaultChannelFormats, layout);
        VertexDeclaration* declaration = device.GetVertexDeclaration(BuildDeclarationLayout(layout, *channels));
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        const Vector2f texel(1.0f / 16.0f, 1.0f / 16.0f);
        for (int32_t i = 0; i < kBenchNodes; ++i)
        {
            DynamicVBOChunkHandle chunk;
            if (!vbo.GetChunk(sizeof(GUIVertex), 4, 6, kPrimitiveTriangles, chunk))
                return;
            BuildGUITextureVertices(Rectf{float(i % 100), float(i / 100), 16.0f, 16.0f}, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0,
                                    ColorRGBA32(255, 255, 255, 255), 1.0f, texel, Vector2f(1.0f, 1.0f),
                                    static_cast<GUIVertex*>(chunk.vertexPointer));
            std::memcpy(chunk.indexPointer, quad, sizeof(quad));
            vbo.ReleaseChunk(chunk, 4, 6);
            vbo.DrawChunk(chunk, *channels, kChannels, declaration, nullptr, 0);
        }
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }

    BatchBench batch;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
};

// One GUI frame kind through the stubs, its programs made on the real table first.
template <void (GUIBench::*Frame)()> void RunGUIFramesThroughStubs(benchmark::State& state)
{
    GUIBench bench;
    if (!bench.Start(state))
        return;
    (bench.*Frame)();
    glFinish();
    bench.batch.UseStubs();
    for (auto _ : state)
        (bench.*Frame)();
    bench.batch.UseRealTable();
    state.SetItemsProcessed(state.iterations() * kBenchNodes);
}

void BM_DrawGUITextureThousandStubs(benchmark::State& state)
{
    RunGUIFramesThroughStubs<&GUIBench::GUIFrame>(state);
}
BENCHMARK(BM_DrawGUITextureThousandStubs)->Unit(benchmark::kMicrosecond);

void BM_DirectGUIChunksThousandStubs(benchmark::State& state)
{
    RunGUIFramesThroughStubs<&GUIBench::ChunkFrame>(state);
}
BENCHMARK(BM_DirectGUIChunksThousandStubs)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
