// A frame of 1000 draws over 10 GLSL programs (100 objects each, every object
// with its own world matrix and colour sheet) on llvmpipe, in one run: on the
// OpenGL ES device directly against the same device behind a threaded client
// with its render thread. For each, the main thread's time (the frame's calls
// from BeginFrame to EndFrame) and the frame's time (until Finish returns).
// Run on two or more processors (taskset -c N,M) so that the render thread has
// its own. Measured on three processors of a busy machine, 10 repetitions,
// medians: the main thread spends 0.15 ms on the frame threaded against
// 10.1 ms direct; the frame takes 10.9 ms against 11.4 ms.
//
// And a 32 MiB texture upload on the same device, finished each time: by
// pointer (upload flags 1, the form texture uploads use) through the threaded
// client against the device directly, and copied (upload flags 0) through the
// client's ring against memcpy of 32 MiB. Targets: by pointer threaded at least
// 0.9 of the direct device's throughput; copied at least 0.1 of memcpy's, a
// floor, as the render thread reads it in 4 KiB chunks into its scratch (kept
// between uploads up to 64 MiB, so only the first upload faults its pages in).
// Three processes on two cores of the busy machine (`taskset -c 13,14`, 3
// repetitions each, randomly interleaved, ratios per repetition, min / median /
// max): by pointer direct over threaded time 0.89 / 0.99 / 1.07 (4.0 to 6.0
// ms); copied 0.25 / 0.36 / 0.48 of memcpy (10.8 / 12.8 / 18.1 ms against
// 4.6); with a fresh scratch per upload it was 0.067 / 0.069 / 0.075.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/GfxDevice/opengles/Benchmarks/GlesFrameOfDraws.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr int kThreadedPrograms = GlesFrameOfDraws::kPrograms;
constexpr int kThreadedObjectsPerProgram = GlesFrameOfDraws::kObjectsPerProgram;
constexpr int kThreadedSide = GlesFrameOfDraws::kSide;
constexpr uint32_t kThreadedStride = GlesFrameOfDraws::kStride;

bool ThreadedFrameQuiet(LogType, const char*, va_list)
{
    return false;
}

// The device (direct or the client), its programs and the frame's objects.
// Made for one benchmark and taken down after it: both devices use the
// shell's one context.
class ThreadedFrameWorld
{
public:
    explicit ThreadedFrameWorld(bool threaded) : m_Threaded(threaded)
    {
        SetConsolePrintHook(&ThreadedFrameQuiet);
        const uint32_t flags = threaded ? kGfxCreateThreaded : kGfxCreateDirect;
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGLES3, flags);
        if (m_Device == nullptr)
        {
            std::fprintf(stderr, "no device: %s\n", m_Setup.Shell().GetLastError().c_str());
            std::abort();
        }
        InstallGfxDeviceForTests(m_Device);
        MakeObjects();
        SetConsolePrintHook(nullptr);
    }
    ~ThreadedFrameWorld()
    {
        for (SubProgram& program : m_Programs)
            m_Device->DestroyGpuProgram(program.m_GpuProgram);
        m_Device->DeleteTexture(m_Texture);
        m_Device->DeleteBuffer(m_Vertices);
        m_Device->DeleteBuffer(m_Indices);
        DestroyGfxDevice();
    }
    ThreadedFrameWorld(const ThreadedFrameWorld&) = delete;
    ThreadedFrameWorld& operator=(const ThreadedFrameWorld&) = delete;

    // The frame's calls; the main thread's part of the frame.
    void IssueFrame()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        RenderTargetSetup setup = {};
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.depth = device.GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device.SetRenderTargets(setup);
        device.SetViewport({0, 0, kThreadedSide, kThreadedSide});
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        const VertexStreamSource stream = {m_Vertices, kThreadedStride};
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4, 0};
        for (int p = 0; p < kThreadedPrograms; ++p)
        {
            BindProgram(m_Programs[static_cast<size_t>(p)]);
            for (int o = 0; o < kThreadedObjectsPerProgram; ++o)
            {
                const size_t object = static_cast<size_t>(p * kThreadedObjectsPerProgram + o);
                device.SetShaderPropertiesCopied(*m_Objects[object]);
                device.SetWorldMatrix(m_Worlds[object]);
                device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, 1u | 8u);
            }
        }
        device.EndFrame();
    }
    void Finish() { m_Device->Finish(); }
    GfxDevice& Device() { return *m_Device; }

private:
    // The pass as render loops bind it: the client packs the values itself,
    // the device direct gets them packed by the graphics helper.
    void BindProgram(SubProgram& program)
    {
        GfxShaderStages stages = {};
        stages.programs[1] = &program;
        if (m_Threaded)
        {
            m_Device->SetShadersMainThread(stages, &m_Material, nullptr);
            return;
        }
        GfxShaderStages packed = {};
        m_Values.clear();
        GraphicsHelper::SetShaders(m_Values, packed.gpuPrograms, packed.parameters, packed.parameterData, stages.programs, &m_Material,
                                   nullptr);
        static_cast<GfxThreadableDevice*>(m_Device)->SetShadersThreadable(packed);
    }
    void MakeObjects()
    {
        GfxDevice& device = *m_Device;
        FastPropertyName color;
        color.Init("_Color");
        FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        m_Vertices = device.CreateVertexBuffer();
        m_Indices = device.CreateIndexBuffer();
        device.UpdateBuffer(m_Vertices, 0, 0, sizeof(GlesFrameOfDraws::kQuad), GlesFrameOfDraws::kQuad, 0);
        device.UpdateBuffer(m_Indices, 0, 0, sizeof(GlesFrameOfDraws::kQuadIndices), GlesFrameOfDraws::kQuadIndices, 0);
        m_Declaration = device.GetVertexDeclaration(GlesFrameOfDraws::QuadLayout());
        m_Texture = device.CreateTextureID();
        device.UploadTexture2D(m_Texture, 2, GlesFrameOfDraws::kTexels, sizeof(GlesFrameOfDraws::kTexels), 2, 2, 4, 1, 0, 0, 0);
        device.SetTextureParams(m_Texture, 2, 0, 1, 0, 0.0f, false, 0, 0);
        m_Material.SetTextureWithID(mainTex.index, static_cast<int32_t>(m_Texture), 2, 0);
        m_Material.SetVector(color.index, {1, 1, 1, 1}, 0);
        for (int p = 0; p < kThreadedPrograms; ++p)
        {
            const std::string source = GlesFrameOfDraws::ProgramSource(p);
            GpuProgramCreationOutput& output = m_Outputs[static_cast<size_t>(p)];
            // Type 4 is what the device lists at OpenGL ES 3.0.
            GpuProgram* program = device.CreateGpuProgram(4, source.c_str(), source.size(), output);
            if (program == nullptr || !program->IsSupported())
                std::abort();
            m_Programs[static_cast<size_t>(p)].m_GpuProgram = program;
            m_Programs[static_cast<size_t>(p)].m_Parameters = output.GetParameters();
        }
        for (int i = 0; i < kThreadedPrograms * kThreadedObjectsPerProgram; ++i)
        {
            m_Worlds.push_back(GlesFrameOfDraws::ObjectWorld(i));
            const std::array<float, 4> shade = GlesFrameOfDraws::ObjectColor(i);
            auto sheet = std::make_unique<ShaderPropertySheet>(MemLabel::Material);
            sheet->SetVector(color.index, {shade[0], shade[1], shade[2], shade[3]}, 0);
            m_Objects.push_back(std::move(sheet));
        }
        Matrix4x4f projection;
        projection.SetOrtho(-1, 1, -1, 1, -10, 10);
        device.SetProjectionMatrix(projection);
        Matrix4x4f view;
        view.SetIdentity();
        device.SetViewMatrix(view);
        device.Finish();
    }

    bool m_Threaded;
    GlesFactorySetup m_Setup{kThreadedSide, kThreadedSide};
    GfxDevice* m_Device = nullptr;
    SheetValueLookupsFake m_Lookups;
    GpuProgramCreationOutput m_Outputs[kThreadedPrograms];
    SubProgram m_Programs[kThreadedPrograms];
    std::vector<std::unique_ptr<ShaderPropertySheet>> m_Objects;
    std::vector<Matrix4x4f> m_Worlds;
    ShaderPropertySheet m_Material{MemLabel::Material};
    dynamic_array<uint8_t> m_Values{MemLabel::GfxDevice};
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    TextureID m_Texture = 0;
};

// The main thread's time per frame; the frame is finished outside it.
void RunMainThreadTime(benchmark::State& state, bool threaded)
{
    ThreadedFrameWorld world(threaded);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world.IssueFrame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        world.Finish();
    }
}

void RunFrameTime(benchmark::State& state, bool threaded)
{
    ThreadedFrameWorld world(threaded);
    for (auto _ : state)
    {
        world.IssueFrame();
        world.Finish();
    }
}

void BM_ThousandDrawFrameMainThreadDirect(benchmark::State& state)
{
    RunMainThreadTime(state, false);
}
BENCHMARK(BM_ThousandDrawFrameMainThreadDirect)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThousandDrawFrameMainThreadThreaded(benchmark::State& state)
{
    RunMainThreadTime(state, true);
}
BENCHMARK(BM_ThousandDrawFrameMainThreadThreaded)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThousandDrawFrameDirect(benchmark::State& state)
{
    RunFrameTime(state, false);
}
BENCHMARK(BM_ThousandDrawFrameDirect)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ThousandDrawFrameThreaded(benchmark::State& state)
{
    RunFrameTime(state, true);
}
BENCHMARK(BM_ThousandDrawFrameThreaded)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A 4096 x 2048 RGBA8 texture, finished each time.
constexpr size_t kUploadBytes = 32u << 20;

void RunUpload(benchmark::State& state, bool threaded, uint32_t uploadFlags)
{
    ThreadedFrameWorld world(threaded);
    GfxDevice& device = world.Device();
    std::vector<uint8_t> texels(kUploadBytes, 0x3C);
    const TextureID texture = device.CreateTextureID();
    for (auto _ : state)
    {
        device.UploadTexture2D(texture, 2, texels.data(), texels.size(), 4096, 2048, 4, 1, uploadFlags, 0, 0);
        device.Finish();
    }
    device.DeleteTexture(texture);
    device.Finish();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}

// By pointer (upload flags 1): the render thread reads the caller's texels.
void BM_Upload32MiBByPointerDirect(benchmark::State& state)
{
    RunUpload(state, false, 1);
}
BENCHMARK(BM_Upload32MiBByPointerDirect)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Upload32MiBByPointerThreaded(benchmark::State& state)
{
    RunUpload(state, true, 1);
}
BENCHMARK(BM_Upload32MiBByPointerThreaded)->UseRealTime()->Unit(benchmark::kMillisecond);

// Copied (upload flags 0): the texels go through the client's ring.
void BM_Upload32MiBCopiedThreaded(benchmark::State& state)
{
    RunUpload(state, true, 0);
}
BENCHMARK(BM_Upload32MiBCopiedThreaded)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Upload32MiBMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kUploadBytes, 0x3C);
    std::vector<uint8_t> destination(kUploadBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kUploadBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kUploadBytes));
}
BENCHMARK(BM_Upload32MiBMemcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
