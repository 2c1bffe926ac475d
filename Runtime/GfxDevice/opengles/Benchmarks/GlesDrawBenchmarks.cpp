// A frame of 1000 draws over 10 GLSL programs (100 objects each, every object
// with its own world matrix and colour), in one run:
// - on llvmpipe, through the device (SetShadersThreadable per program,
//   SetShaderPropertiesCopied, SetWorldMatrix and DrawBuffers per object)
//   against the same GL calls made raw, each frame ended by glFinish;
// - with the device's function table replaced by counting stubs (CPU alone),
//   against the minimal raw sequence through the same stubs (and, for
//   reference, that sequence with the device's two exact products); and both
//   frames timed apart in each iteration (BM_DeviceOwnWorkPerDrawStubs), whose
//   counter own_ns_per_draw is the device's own work per draw.
// Targets: on llvmpipe the device's frame at most 1.25 times the raw one; the
// device's own work at most 60 ns a draw above the raw calls through the
// stubs (a budget per draw, since the raw calls through stubs cost almost
// nothing and a ratio over them says little). Three processes on one busy core
// (`taskset -c 7`, 3 repetitions), medians: own work 24.1 / 55.1 / 55.8 ns a
// draw above 15.8 to 22.1 ns of raw calls.
// One run (release, taskset -c 14, 20 repetitions randomly interleaved,
// ratios per repetition, min / median / max; the machine loaded, load average
// 9 to 25): llvmpipe device / raw 0.74 / 0.96 / 1.24 (device 36.1 / 43.3 /
// 50.3 ms a frame, raw 37.3 / 46.4 / 56.6 ms); stubs device / raw 2.90 / 4.12 /
// 5.34 (device 34.6 / 49.2 / 66.2 us, raw 10.2 / 12.2 / 15.7 us), against raw
// with the device's products 1.72 / 2.36 / 2.93. The previous draw path in
// the same conditions: stubs 3.81 / 5.59 / 7.31, llvmpipe 0.84 / 1.10 / 1.57. On a quiet core the stub frame is about 25 us
// against 6.5: per draw the sheet's values take about 6.5 ns, the binding
// check 3, buffer-use marks 2, the pending-target check 1.5, statistics 1.3,
// and calls, argument checks, the matrix upload and the world copy the rest.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/Benchmarks/GlesCountingTable.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesFrameOfDraws.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
using GlesFrameOfDraws::kObjectsPerProgram;
using GlesFrameOfDraws::kPrograms;
using GlesFrameOfDraws::kSide;
using GlesFrameOfDraws::kStride;

bool DrawBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

struct DrawBench
{
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<std::unique_ptr<GpuProgramCreationOutput>> outputs;
    std::vector<GlslGpuProgramGLES*> programs;
    std::vector<dynamic_array<uint8_t>> materialValues;
    std::vector<std::unique_ptr<ShaderPropertySheet>> objects;
    std::vector<Matrix4x4f> worlds;
    std::vector<std::array<float, 4>> colors;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    TextureID texture = 0;
    GLESFunctions realTable;
    // What the raw paths read: GL names and locations.
    std::vector<uint32_t> programNames;
    std::vector<GLint> mvpLocations;
    std::vector<GLint> colorLocations;
    uint32_t textureName = 0;
    Matrix4x4f viewProjection;
};

DrawBench& Bench()
{
    static std::unique_ptr<DrawBench> bench = []
    {
        SetConsolePrintHook(&DrawBenchQuiet);
        auto made = std::make_unique<DrawBench>();
        made->device = GlesFrameOfDraws::StartDevice(made->shell, kSide);
        GfxDeviceGLES& device = *made->device;
        FastPropertyName color;
        color.Init("_Color");
        FastPropertyName mainTex;
        mainTex.Init("_MainTex");

        made->vertices = device.CreateVertexBuffer();
        made->indices = device.CreateIndexBuffer();
        device.UpdateBuffer(made->vertices, 0, 0, sizeof(GlesFrameOfDraws::kQuad), GlesFrameOfDraws::kQuad, 0);
        device.UpdateBuffer(made->indices, 0, 0, sizeof(GlesFrameOfDraws::kQuadIndices), GlesFrameOfDraws::kQuadIndices, 0);
        made->declaration = device.GetVertexDeclaration(GlesFrameOfDraws::QuadLayout());
        made->texture = device.CreateTextureID();
        device.UploadTexture2D(made->texture, 2, GlesFrameOfDraws::kTexels, sizeof(GlesFrameOfDraws::kTexels), 2, 2, 4, 1, 0, 0, 0);
        device.SetTextureParams(made->texture, 2, 0, 1, 0, 0.0f, false, 0, 0);
        made->textureName = device.FindTexture(made->texture)->name;

        ShaderPropertySheet material(MemLabel::Material);
        material.SetTextureWithID(mainTex.index, static_cast<int32_t>(made->texture), 2, 0);
        material.SetVector(color.index, {1, 1, 1, 1}, 0);
        for (int p = 0; p < kPrograms; ++p)
        {
            made->outputs.push_back(std::make_unique<GpuProgramCreationOutput>());
            GlslGpuProgramGLES* program =
                CreateGlslGpuProgramGLES(device.GetApi(), &device, 2, GlesFrameOfDraws::ProgramSource(p), *made->outputs.back(), "bench");
            if (!program->IsSupported())
                std::abort();
            made->programs.push_back(program);
            made->materialValues.emplace_back(MemLabel::GfxDevice);
            made->outputs.back()->GetParameters()->PrepareSheetValues(material, made->materialValues.back());
            made->programNames.push_back(program->GetProgramName());
            made->mvpLocations.push_back(device.GetApi().glGetUniformLocation(program->GetProgramName(), "glstate_matrix_mvp"));
            made->colorLocations.push_back(device.GetApi().glGetUniformLocation(program->GetProgramName(), "_Color"));
        }
        for (int i = 0; i < kPrograms * kObjectsPerProgram; ++i)
        {
            made->worlds.push_back(GlesFrameOfDraws::ObjectWorld(i));
            const std::array<float, 4> shade = GlesFrameOfDraws::ObjectColor(i);
            made->colors.push_back(shade);
            auto sheet = std::make_unique<ShaderPropertySheet>(MemLabel::Material);
            sheet->SetVector(color.index, {shade[0], shade[1], shade[2], shade[3]}, 0);
            made->objects.push_back(std::move(sheet));
        }
        Matrix4x4f projection;
        projection.SetOrtho(-1, 1, -1, 1, -10, 10);
        device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetIdentity();
        device.SetViewMatrix(view);
        made->viewProjection = device.GetBuiltinMatrix(kBuiltinMatrixProjection);
        made->realTable = static_cast<GLESFunctions&>(device.GetApi());
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *bench;
}

void DeviceFrame(DrawBench& bench)
{
    GfxDeviceGLES& device = *bench.device;
    const VertexStreamSource stream = {bench.vertices, kStride};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 0};
    for (int p = 0; p < kPrograms; ++p)
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = bench.programs[static_cast<size_t>(p)];
        stages.parameters[1] = bench.outputs[static_cast<size_t>(p)]->GetParameters();
        stages.parameterData[1] = bench.materialValues[static_cast<size_t>(p)].data();
        device.SetShadersThreadable(stages);
        for (int o = 0; o < kObjectsPerProgram; ++o)
        {
            const size_t object = static_cast<size_t>(p * kObjectsPerProgram + o);
            device.SetShaderPropertiesCopied(*bench.objects[object]);
            device.SetWorldMatrix(bench.worlds[object]);
            device.DrawBuffers(bench.indices, &stream, 1, &range, 1, bench.declaration, 1u | 8u);
        }
    }
}

// The raw path's state, set once: the vertex layout, the index buffer and
// the texture.
void RawSetup(DrawBench& bench)
{
    GLESFunctions& gl = bench.device->GetApi();
    gl.glBindBuffer(GL_ARRAY_BUFFER, static_cast<DrawBufferGLES*>(bench.vertices)->GetGLName());
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(12));
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<DrawBufferGLES*>(bench.indices)->GetGLName());
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, bench.textureName);
}

// The same GL work without the device: per program its use, per object its
// matrix, colour and draw.
void RawFrame(DrawBench& bench)
{
    GLESFunctions& gl = bench.device->GetApi();
    for (int p = 0; p < kPrograms; ++p)
    {
        gl.glUseProgram(bench.programNames[static_cast<size_t>(p)]);
        for (int o = 0; o < kObjectsPerProgram; ++o)
        {
            const size_t object = static_cast<size_t>(p * kObjectsPerProgram + o);
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&bench.viewProjection, &bench.worlds[object], &mvp);
            gl.glUniformMatrix4fv(bench.mvpLocations[static_cast<size_t>(p)], 1, GL_FALSE, mvp.m_Data);
            gl.glUniform4fv(bench.colorLocations[static_cast<size_t>(p)], 1, bench.colors[object].data());
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }
}

// The raw sequence with the floats the device sends: projection x (view x
// world) in two products rather than the precomputed view-projection x world.
// Not the target's peer; it shows what the exact products cost by themselves.
void RawDeviceFloatsFrame(DrawBench& bench)
{
    GLESFunctions& gl = bench.device->GetApi();
    const Matrix4x4f& projection = bench.device->GetBuiltinMatrix(kBuiltinMatrixProjection);
    const Matrix4x4f& view = bench.device->GetBuiltinMatrix(kBuiltinMatrixView);
    for (int p = 0; p < kPrograms; ++p)
    {
        gl.glUseProgram(bench.programNames[static_cast<size_t>(p)]);
        for (int o = 0; o < kObjectsPerProgram; ++o)
        {
            const size_t object = static_cast<size_t>(p * kObjectsPerProgram + o);
            Matrix4x4f modelView;
            Matrix4x4f mvp;
            MultiplyMatrices4x4(&view, &bench.worlds[object], &modelView);
            MultiplyMatrices4x4(&projection, &modelView, &mvp);
            gl.glUniformMatrix4fv(bench.mvpLocations[static_cast<size_t>(p)], 1, GL_FALSE, mvp.m_Data);
            gl.glUniform4fv(bench.colorLocations[static_cast<size_t>(p)], 1, bench.colors[object].data());
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }
}

void UseTable(DrawBench& bench, const GLESFunctions& table)
{
    static_cast<GLESFunctions&>(bench.device->GetApi()) = table;
}

void BM_DeviceFrameLlvmpipe(benchmark::State& state)
{
    DrawBench& bench = Bench();
    bench.device->InvalidateState();
    for (auto _ : state)
    {
        DeviceFrame(bench);
        bench.device->GetApi().glFinish();
    }
}
BENCHMARK(BM_DeviceFrameLlvmpipe)->Unit(benchmark::kMillisecond);

void BM_RawFrameLlvmpipe(benchmark::State& state)
{
    DrawBench& bench = Bench();
    RawSetup(bench);
    for (auto _ : state)
    {
        RawFrame(bench);
        bench.device->GetApi().glFinish();
    }
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawFrameLlvmpipe)->Unit(benchmark::kMillisecond);

void BM_DeviceFrameStubs(benchmark::State& state)
{
    DrawBench& bench = Bench();
    UseTable(bench, GlesCountingTable::Make());
    bench.device->InvalidateState();
    GlesCountingTable::s_Calls = 0;
    for (auto _ : state)
        DeviceFrame(bench);
    state.counters["gl_calls_per_frame"] = static_cast<double>(GlesCountingTable::s_Calls) / static_cast<double>(state.iterations());
    UseTable(bench, bench.realTable);
    bench.device->InvalidateState();
}
BENCHMARK(BM_DeviceFrameStubs)->Unit(benchmark::kMicrosecond);

void BM_RawFrameStubs(benchmark::State& state)
{
    DrawBench& bench = Bench();
    UseTable(bench, GlesCountingTable::Make());
    RawSetup(bench);
    GlesCountingTable::s_Calls = 0;
    for (auto _ : state)
        RawFrame(bench);
    state.counters["gl_calls_per_frame"] = static_cast<double>(GlesCountingTable::s_Calls) / static_cast<double>(state.iterations());
    UseTable(bench, bench.realTable);
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawFrameStubs)->Unit(benchmark::kMicrosecond);

// The device's own work per draw: each iteration runs a device frame and the
// minimal raw frame through the stubs, timed apart; the counters are the raw
// calls' time per draw and what the device adds to it (its time is the
// iteration's).
void BM_DeviceOwnWorkPerDrawStubs(benchmark::State& state)
{
    DrawBench& bench = Bench();
    UseTable(bench, GlesCountingTable::Make());
    bench.device->InvalidateState();
    RawSetup(bench);
    double deviceSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        DeviceFrame(bench);
        const auto between = std::chrono::steady_clock::now();
        RawFrame(bench);
        const auto end = std::chrono::steady_clock::now();
        const double device = std::chrono::duration<double>(between - start).count();
        deviceSeconds += device;
        rawSeconds += std::chrono::duration<double>(end - between).count();
        state.SetIterationTime(device);
    }
    const double draws = static_cast<double>(state.iterations()) * kPrograms * kObjectsPerProgram;
    state.counters["own_ns_per_draw"] = (deviceSeconds - rawSeconds) * 1e9 / draws;
    state.counters["raw_ns_per_draw"] = rawSeconds * 1e9 / draws;
    UseTable(bench, bench.realTable);
    bench.device->InvalidateState();
}
BENCHMARK(BM_DeviceOwnWorkPerDrawStubs)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RawDeviceFloatsFrameStubs(benchmark::State& state)
{
    DrawBench& bench = Bench();
    UseTable(bench, GlesCountingTable::Make());
    RawSetup(bench);
    for (auto _ : state)
        RawDeviceFloatsFrame(bench);
    UseTable(bench, bench.realTable);
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawDeviceFloatsFrameStubs)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
