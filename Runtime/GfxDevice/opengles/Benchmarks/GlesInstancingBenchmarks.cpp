// 1000 quads, each with its own world matrix and colour sheet, on llvmpipe:
// as instanced draws through RenderInstancedNodes (arrays of 500, so two
// sheets and two draws) against 1000 DrawBuffers through an ordinary program
// (SetShaderPropertiesCopied and SetWorldMatrix per quad). Each frame is
// begun and ended on the device and finished with glFinish.
// One run (release, taskset -c 7, 7 repetitions randomly interleaved, ratios
// per repetition; the machine loaded, load average 13): instanced /
// DrawBuffers 0.27 / 0.32 / 0.39 (instanced 0.23 / 0.25 / 0.34 ms a frame,
// DrawBuffers 0.68 / 0.82 / 0.94 ms).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GpuInstancing.h"
#include "Runtime/GfxDevice/Tests/InstancedQuadNodes.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesFrameOfDraws.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesInstancingPrograms.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// Both benchmarks draw the same quads from one shared bench, which is built on the first call and
// holds the device, two programs, the vertex data and a property sheet per quad. The instanced
// path hands the whole node list to RenderInstancedNodes, while the other walks the same nodes and
// sets the sheet and matrix before each draw. Setup ends the process if a program is unsupported
// or GL reports an error, so no time is printed for frames that failed to draw.
constexpr int kQuads = 1000;

bool InstancingBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

struct InstancingBench
{
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    GpuProgramCreationOutput instancedOutput;
    GpuProgramCreationOutput singleOutput;
    GlslGpuProgramGLES* instanced = nullptr;
    GlslGpuProgramGLES* single = nullptr;
    InstancingLayout layout;
    // Owns the sheets that the nodes point to without owning. Each sheet is allocated on its own,
    // so its address stays valid while the vector grows.
    std::vector<std::unique_ptr<ShaderPropertySheet>> sheets;
    InstancedQuadNodes nodes;
    DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 1};
};

// Fills stage slot 1 alone and leaves the other slots zeroed. Each frame calls it again, since the
// two benchmarks share a device and need different programs.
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
        auto made = std::make_unique<InstancingBench>();
        made->device = GlesFrameOfDraws::StartDevice(made->shell, GlesFrameOfDraws::kSide);
        GfxDeviceGLES& device = *made->device;
        made->instanced = CreateGlslGpuProgramGLES(device.GetApi(), &device, 2, GlesInstancingPrograms::InstancedSource(500),
                                                   made->instancedOutput, "bench");
        made->single =
            CreateGlslGpuProgramGLES(device.GetApi(), &device, 2, GlesInstancingPrograms::kSingleSource, made->singleOutput, "bench");
        if (!made->instanced->IsSupported() || !made->single->IsSupported())
            std::abort();
        // The parameters sit at index 1, the same slot that Use fills; the remaining entries are
        // null.
        const GpuProgramParameters* stages[kShaderStageCount] = {nullptr, made->instancedOutput.GetParameters()};
        made->layout.Build(stages);
        // The limit has to match the 500 passed to InstancedSource, or the frame would be split
        // into a different number of draws than the one being measured.
        if (made->layout.instanceLimit != 500)
            std::abort();

        GfxBuffer* vertices = device.CreateVertexBuffer();
        GfxBuffer* indices = device.CreateIndexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof(GlesFrameOfDraws::kQuad), GlesFrameOfDraws::kQuad, 0);
        device.UpdateBuffer(indices, 0, 0, sizeof(GlesFrameOfDraws::kQuadIndices), GlesFrameOfDraws::kQuadIndices, 0);
        made->nodes.buffers.indexBuffer = indices;
        // The stride of 20 bytes is three position floats and two texcoord floats, which is why
        // QuadLayout puts the second channel at offset 12.
        made->nodes.buffers.vertexStreams[0] = {vertices, GlesFrameOfDraws::kStride};
        made->nodes.buffers.vertexStreamCount = 1;
        made->nodes.buffers.vertexDeclaration = device.GetVertexDeclaration(GlesFrameOfDraws::QuadLayout());

        FastPropertyName color;
        color.Init("_Color");
        for (int i = 0; i < kQuads; ++i)
        {
            // Quad 48 gets shade 48 / 96 = 0.5 and so the colour (0.5, 0.5, 0.5, 1). The shades
            // start over at quad 97.
            const std::array<float, 4> shade = GlesFrameOfDraws::ObjectColor(i);
            made->sheets.push_back(std::make_unique<ShaderPropertySheet>(MemLabel::Material));
            made->sheets.back()->SetVector(color.index, {shade[0], shade[1], shade[2], shade[3]}, 0);
            MeshBatchNode node;
            // Quads fill a grid of 32 columns: quad 33 is in column 1, row 1, centred at (-0.89,
            // -0.89). The last row is 999 / 32 = 31, centred at y = 0.91, so with a half size of
            // 0.04 everything stays inside the clip volume.
            node.worldMatrix = GlesFrameOfDraws::ObjectWorld(i);
            node.properties = made->sheets.back().get();
            made->nodes.nodes.push_back(node);
        }
        Matrix4x4f identity;
        identity.SetIdentity();
        // With identity view and projection, the world matrix alone places a quad in clip space.
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        // One instanced frame first: a program GL refused would time nothing.
        Use(*made, made->instanced, made->instancedOutput.GetParameters());
        // Bits 0 and 3 match the two channels that QuadLayout fills.
        RenderInstancedNodes(device, made->layout, made->nodes, 0, kQuads, 1u | 8u);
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
        RenderInstancedNodes(device, bench.layout, bench.nodes, 0, kQuads, 1u | 8u);
        // The nodes outlive the frame, so setups is emptied here before the next one begins.
        bench.nodes.setups.clear();
        device.EndFrame();
        // Waiting inside the loop makes the time cover the rasterizing too, not just the
        // submission of the draws.
        device.GetApi().glFinish();
    }
}
BENCHMARK(BM_InstancedFrameLlvmpipe)->Unit(benchmark::kMillisecond);

void BM_DrawBuffersFrameLlvmpipe(benchmark::State& state)
{
    InstancingBench& bench = Bench();
    GfxDeviceGLES& device = *bench.device;
    const MeshBuffers& buffers = bench.nodes.buffers;
    for (auto _ : state)
    {
        device.BeginFrame();
        Use(bench, bench.single, bench.singleOutput.GetParameters());
        for (int i = 0; i < kQuads; ++i)
        {
            // The sheet and the matrix must both be set before the draw that uses them. Buffers,
            // declaration and channel mask are the same as on the instanced path, so the
            // comparison is about how the quads are submitted.
            device.SetShaderPropertiesCopied(*bench.sheets[static_cast<size_t>(i)]);
            device.SetWorldMatrix(bench.nodes.nodes[static_cast<size_t>(i)].worldMatrix);
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, 1, &bench.range, 1, buffers.vertexDeclaration, 1u | 8u);
        }
        device.EndFrame();
        device.GetApi().glFinish();
    }
}
BENCHMARK(BM_DrawBuffersFrameLlvmpipe)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
