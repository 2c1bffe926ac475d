// 1000 quads, each with its own world matrix and colour sheet, on llvmpipe:
// as instanced draws through RenderInstancedNodes (arrays of 500, so two
// sheets and two draws) against 1000 DrawBuffers through an ordinary program
// (SetShaderPropertiesCopied and SetWorldMatrix per quad). Each frame is
// begun and ended on the device and finished with glFinish.
// One run (release, taskset -c 5, 7 repetitions randomly interleaved, ratios
// per repetition; the machine loaded, load average 13): instanced /
// DrawBuffers 0.30 / 0.40 / 0.55 (instanced 0.29 / 0.37 / 0.45 ms a frame,
// DrawBuffers 0.73 / 0.99 / 1.13 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesFrameOfDraws.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr int kQuads = 1000;

const char* const kInstancedSource =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
    "layout(std140) uniform KorvaInstancingProps { highp mat4 korva_ObjectToWorldArray[500]; highp vec4 _Color[500]; };\n"
    "layout(std140) uniform KorvaDrawCallInfo { highp float korva_BaseInstanceID; };\nout highp vec4 v;\n"
    "void main() { int i = gl_InstanceID + int(korva_BaseInstanceID); gl_Position = korva_ObjectToWorldArray[i] * _glesVertex;"
    " v = _Color[i]; }\n"
    "#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";
const char* const kSingleSource =
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform highp mat4 korva_ObjectToWorld;\nuniform highp vec4 _Color;\n"
    "out highp vec4 v;\nvoid main() { gl_Position = korva_ObjectToWorld * _glesVertex; v = _Color; }\n"
    "#endif\n#ifdef FRAGMENT\nin highp vec4 v;\nout highp vec4 c;\nvoid main() { c = v; }\n#endif\n";

bool InstancingBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

struct InstancingBench : MeshNodeBatchSource
{
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    GpuProgramCreationOutput instancedOutput;
    GpuProgramCreationOutput singleOutput;
    GlslGpuProgramGLES* instanced = nullptr;
    GlslGpuProgramGLES* single = nullptr;
    InstancingLayout layout;
    std::vector<std::unique_ptr<ShaderPropertySheet>> sheets;
    std::vector<MeshBatchNode> nodes;
    MeshBuffers buffers;
    DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};

    const MeshBatchNode& GetNode(int32_t node) override { return nodes[static_cast<size_t>(node)]; }
    bool SetupMeshBuffers(int32_t, uint32_t, MeshBuffers& out, uint32_t& available) override
    {
        out = buffers;
        available = 1u | 8u;
        return true;
    }
    MeshBatchSubMesh GetSubMesh(int32_t) override
    {
        MeshBatchSubMesh sub;
        sub.indexCount = 6;
        sub.vertexCount = 4;
        return sub;
    }
    const BatchVertexSource* GetVertices(int32_t) override { return nullptr; }
    const uint16_t* GetIndices(int32_t) override { return nullptr; }
    ThreadSharedObject* GetSharedMeshData(int32_t) override { return nullptr; }
    void DrawNode(int32_t) override {}
};

void Use(InstancingBench& bench, GlslGpuProgramGLES* program, const GpuProgramParameters* parameters)
{
    GfxShaderStages stages = {};
    stages.gpuPrograms[1] = program;
    stages.parameters[1] = parameters;
    bench.device->SetShadersThreadable(stages);
}

InstancingBench& Bench()
{
    static std::unique_ptr<InstancingBench> bench = []
    {
        SetConsolePrintHook(&InstancingBenchQuiet);
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        auto made = std::make_unique<InstancingBench>();
        made->shell.SetDisplaySize(GlesFrameOfDraws::kSide, GlesFrameOfDraws::kSide);
        SetGLESShellServices(&made->shell);
        made->device = std::make_unique<GfxDeviceGLES>();
        GfxDeviceGLES& device = *made->device;
        if (!device.Init(kGLLevelES3))
        {
            std::fprintf(stderr, "%s\n", made->shell.GetLastError().c_str());
            std::abort();
        }
        made->instanced = CreateGlslGpuProgramGLES(device.GetApi(), &device, 2, kInstancedSource, made->instancedOutput, "bench");
        made->single = CreateGlslGpuProgramGLES(device.GetApi(), &device, 2, kSingleSource, made->singleOutput, "bench");
        if (!made->instanced->IsSupported() || !made->single->IsSupported())
            std::abort();
        const GpuProgramParameters* stages[kShaderStageCount] = {nullptr, made->instancedOutput.GetParameters()};
        made->layout.Build(stages);
        if (made->layout.instanceLimit != 500)
            std::abort();

        GfxBuffer* vertices = device.CreateVertexBuffer();
        GfxBuffer* indices = device.CreateIndexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof(GlesFrameOfDraws::kQuad), GlesFrameOfDraws::kQuad, 0);
        device.UpdateBuffer(indices, 0, 0, sizeof(GlesFrameOfDraws::kQuadIndices), GlesFrameOfDraws::kQuadIndices, 0);
        made->buffers.indexBuffer = indices;
        made->buffers.vertexStreams[0] = {vertices, GlesFrameOfDraws::kStride};
        made->buffers.vertexStreamCount = 1;
        made->buffers.vertexDeclaration = device.GetVertexDeclaration(GlesFrameOfDraws::QuadLayout());

        FastPropertyName color;
        color.Init("_Color");
        for (int i = 0; i < kQuads; ++i)
        {
            const std::array<float, 4> shade = GlesFrameOfDraws::ObjectColor(i);
            made->sheets.push_back(std::make_unique<ShaderPropertySheet>(MemLabel::Material));
            made->sheets.back()->SetVector(color.index, {shade[0], shade[1], shade[2], shade[3]}, 0);
            MeshBatchNode node;
            node.worldMatrix = GlesFrameOfDraws::ObjectWorld(i);
            node.properties = made->sheets.back().get();
            made->nodes.push_back(node);
        }
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        // One instanced frame first: a program GL refused would time nothing.
        Use(*made, made->instanced, made->instancedOutput.GetParameters());
        RenderInstancedNodes(device, made->layout, *made, 0, kQuads, 1u | 8u);
        if (device.GetApi().glGetError() != GL_NO_ERROR)
            std::abort();
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *bench;
}

void BM_InstancedFrameLlvmpipe(benchmark::State& state)
{
    InstancingBench& bench = Bench();
    GfxDeviceGLES& device = *bench.device;
    for (auto _ : state)
    {
        device.BeginFrame();
        Use(bench, bench.instanced, bench.instancedOutput.GetParameters());
        RenderInstancedNodes(device, bench.layout, bench, 0, kQuads, 1u | 8u);
        device.EndFrame();
        device.GetApi().glFinish();
    }
}
BENCHMARK(BM_InstancedFrameLlvmpipe)->Unit(benchmark::kMillisecond);

void BM_DrawBuffersFrameLlvmpipe(benchmark::State& state)
{
    InstancingBench& bench = Bench();
    GfxDeviceGLES& device = *bench.device;
    const MeshBuffers& buffers = bench.buffers;
    for (auto _ : state)
    {
        device.BeginFrame();
        Use(bench, bench.single, bench.singleOutput.GetParameters());
        for (int i = 0; i < kQuads; ++i)
        {
            device.SetShaderPropertiesCopied(*bench.sheets[static_cast<size_t>(i)]);
            device.SetWorldMatrix(bench.nodes[static_cast<size_t>(i)].worldMatrix);
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, 1, &bench.range, 1, buffers.vertexDeclaration, 1u | 8u);
        }
        device.EndFrame();
        device.GetApi().glFinish();
    }
}
BENCHMARK(BM_DrawBuffersFrameLlvmpipe)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
