// The Metal back end's costs against their plain peers in one run, the
// stand-in quiet: render-pipeline lookups over 24 keys that differ in their
// first words against an std::unordered_map of the same key bytes; a
// 256-byte constant block with the MVP written and copied forward against
// memcpy of 256 bytes and one 4 × 4 product; a 1024² RGBA32 upload against
// memcpy of its bytes; the test scene's frame threaded against direct, and
// its frames drawn by the stand-in GPU against the same frames on the OpenGL
// ES device over llvmpipe (the price of the stand-in as the tests' oracle);
// a 1 MiB compute buffer read back after a dispatch (commit and wait
// included) against memcpy of 1 MiB; the stand-in's clears and resolve of a
// display frame nobody draws against memset and memcpy of its bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalScenePrograms.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalComputeKernels.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// Declared outside the unnamed namespace: inside it, the name would mean a function local to this
// translation unit and the call would not link.
void KorvaRegisterMsl_metal_compute();

namespace
{
// Tied to PipelineKeys, whose 12 program pairs × 2 blend states give 24 distinct keys. A larger
// count would wrap there: i = 24 gives program 24 / 2 * 2 % 24 = 0 and blend 0, the same key as i
// = 0.
constexpr int32_t kKeyCount = 24;
// Both stages sit in one library under the entry point names that PipelineKeys loads. The vertex
// stage reads only attribute 0, a float4, which the keys' layout and stride have to match.
const char* const kSource = "struct In { float4 position [[attribute(0)]]; };\n"
                            "vertex float4 vert(In input [[stage_in]]) { return input.position; }\n"
                            "fragment half4 frag() { return half4(1); }\n";

struct BenchDevice
{
    BenchDevice()
    {
        // Set before the device is made, so that tracing stays out of what the benchmarks time.
        SetMetalTraceQuiet(true);
        device = new MTLDevice();
        LookUpMetalClasses(MetalStandInBundle(), classes);
    }
    ~BenchDevice() { device->release(); }
    MTLDevice* device;
    MetalClasses classes;
};

BenchDevice& Bench()
{
    static BenchDevice bench;
    return bench;
}

// Keys of 12 program pairs × 2 blend states, as a scene's draws make them.
struct PipelineKeys
{
    PipelineKeys()
    {
        const AutoreleasePool pool;
        MTLLibrary* library = CompileMetalLibrary(*Bench().device, Bench().classes, kSource, std::strlen(kSource));
        for (GpuProgramMetal& program : programs)
        {
            // Even indices load the vertex entry point and odd ones the fragment entry point, so
            // programs[2n] and programs[2n + 1] form a pair.
            program.LoadEntryPoint(library, &program == &programs[0] || (&program - programs) % 2 == 0 ? "vert" : "frag");
            program.m_VertexInputs[0] = 0;
        }
        layout[0] = {0, 0, 0, 4};
        for (int32_t i = 0; i < kKeyCount; ++i)
        {
            // Fields not set below keep the values given here, and the map peer hashes and
            // compares them with the rest of the key.
            MetalPipelineKey key = MakeMetalPipelineKey();
            // Neighbouring keys share a pair and differ in the blend: i = 6 and i = 7 both give 6,
            // hence programs[6] and programs[7], with blends[0] for the first and blends[1] for
            // the second.
            key.vertexProgram = &programs[(i / 2) * 2 % 24];
            key.fragmentProgram = &programs[(i / 2) * 2 % 24 + 1];
            // The key stores addresses of this object's programs, layout and blends, so a
            // PipelineKeys has to outlive its keys, and a copy of it would hold keys that still
            // point into the first.
            key.channelLayout = layout;
            key.blendState = &blends[i % 2];
            key.channelMask = 1;
            // One float4 position per vertex: 4 × 4 bytes.
            key.streamStrides[0] = 16;
            key.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
            key.depthFormat = MTLPixelFormatDepth32Float;
            key.sampleCount = 1;
            keys.push_back(key);
        }
    }
    GpuProgramMetal programs[24];
    ChannelInfo layout[kVertexChannelCount] = {};
    GfxBlendState blends[2] = {};
    std::vector<MetalPipelineKey> keys;
};

// Hashes the key as one run of bytes. The map compares std::array elements, so equality is
// bytewise as well and any padding in the key counts in both.
struct KeyBytesHash
{
    size_t operator()(const std::array<uint8_t, sizeof(MetalPipelineKey)>& bytes) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
};

void BM_GetRenderPipelineState(benchmark::State& state)
{
    // Declared before the caches and so destroyed after them, since the keys given to the caches
    // point into this object.
    PipelineKeys keys;
    const AutoreleasePool pool;
    MetalStateCaches caches(Bench().device, Bench().classes);
    // The untimed pass asks for each key once, which keeps the building of pipelines out of the
    // loop; the loop then measures repeated lookups.
    for (const MetalPipelineKey& key : keys.keys)
        caches.GetRenderPipelineState(key, 1, ChannelInfo{4, 0, 0, 4});
    for (auto _ : state)
        for (const MetalPipelineKey& key : keys.keys)
            benchmark::DoNotOptimize(caches.GetRenderPipelineState(key, 1, ChannelInfo{4, 0, 0, 4}));
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

void BM_UnorderedMapOfKeyBytes(benchmark::State& state)
{
    PipelineKeys keys;
    std::unordered_map<std::array<uint8_t, sizeof(MetalPipelineKey)>, void*, KeyBytesHash> map;
    std::vector<std::array<uint8_t, sizeof(MetalPipelineKey)>> bytes(keys.keys.size());
    for (size_t i = 0; i < keys.keys.size(); ++i)
    {
        // Map and loop copy the bytes of the same key objects, so even padding agrees and find
        // cannot return end, which the loop dereferences unchecked.
        std::memcpy(bytes[i].data(), &keys.keys[i], sizeof(MetalPipelineKey));
        map.emplace(bytes[i], &keys.keys[i]);
    }
    for (auto _ : state)
        for (size_t i = 0; i < keys.keys.size(); ++i)
        {
            // Copied anew for each lookup, so the peer's time covers gathering the key bytes as
            // well as hashing and comparing them.
            std::array<uint8_t, sizeof(MetalPipelineKey)> key;
            std::memcpy(key.data(), &keys.keys[i], sizeof(MetalPipelineKey));
            benchmark::DoNotOptimize(map.find(key)->second);
        }
    state.SetItemsProcessed(state.iterations() * kKeyCount);
}

// The MVP written into the block and the block carried forward, as a draw does.
void BM_ConstantBlockWithMvp(benchmark::State& state)
{
    // The GPU keeps up: a filled buffer moves on to one it has finished with.
    std::atomic<int32_t> frame{1}, completed{1};
    // The ring is given the addresses of both counters, so they are declared first and outlive it.
    ConstantBufferRing ring(Bench().device, &frame, &completed);
    ring.BeginFrame();
    ring.BeginLayout();
    // Buffer 1 has to be declared between BeginLayout and EndLayout before the loop can ask for
    // its block.
    ring.AddConstantBuffer(1, 256, 0);
    ring.EndLayout();
    Matrix4x4f projection, worldView;
    projection.SetIdentity();
    worldView.SetIdentity();
    projection.Get(0, 0) = 1.5f;
    worldView.Get(0, 3) = 2.0f;
    for (auto _ : state)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&projection, &worldView, &mvp);
        // A 4 × 4 float matrix takes 64 bytes, a quarter of the 256-byte block; the carry forward
        // covers the rest of the block too. The address is asked for again on each pass, because a
        // block carried forward need not stay where it was.
        std::memcpy(ring.BlockAddress(1, 0), mvp.GetPtr(), 64);
        ring.CopyBlockForward();
        benchmark::DoNotOptimize(ring.BlockAddress(1, 0));
    }
}

void BM_MemcpyOf256AndOneProduct(benchmark::State& state)
{
    std::vector<uint8_t> from(256, 1), to(256);
    Matrix4x4f projection, worldView;
    projection.SetIdentity();
    worldView.SetIdentity();
    projection.Get(0, 0) = 1.5f;
    worldView.Get(0, 3) = 2.0f;
    for (auto _ : state)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&projection, &worldView, &mvp);
        // The matrix goes into the source and not the destination, so the 256-byte copy depends on
        // this iteration's product, as the ring's carried block does.
        std::memcpy(from.data(), mvp.GetPtr(), 64);
        std::memcpy(to.data(), from.data(), 256);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume that memory is read here, so the copy cannot be dropped as a
        // dead store.
        benchmark::ClobberMemory();
    }
}

// At 4 bytes per pixel one upload is 1024 × 1024 × 4 = 4,194,304 bytes, the figure behind the
// throughput of both upload benchmarks.
constexpr int32_t kUploadSide = 1024;

void BM_UploadTexture2D(benchmark::State& state)
{
    // Lives across the iterations, so after the first one each upload repeats the same arguments
    // on a table that has already taken them.
    MetalTextureTable table;
    std::vector<uint8_t> pixels(static_cast<size_t>(kUploadSide) * kUploadSide * 4, 0x7F);
    for (auto _ : state)
    {
        UploadMetalTexture(table, *Bench().device, Bench().classes, 1, 2, 4, pixels.data(), pixels.size(), 0, kUploadSide, kUploadSide, 1,
                           1, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}

void BM_MemcpyOfTheUpload(benchmark::State& state)
{
    // The vector zero-fills the destination, so its pages have been touched before the timing
    // starts.
    std::vector<uint8_t> pixels(static_cast<size_t>(kUploadSide) * kUploadSide * 4, 0x7F), to(pixels.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}

// A display frame nobody draws, as the stand-in GPU runs it: the load clears
// of a 1024 × 768 target of 2 samples (BGRA8, Depth32Float, Stencil8) and the
// resolve into the drawable, against memset of the same attachments and
// memcpy of the drawable's bytes.
constexpr uint64_t kDisplayWidth = 1024, kDisplayHeight = 768;

// The attachments for both display benchmarks, so that the clears and the memset work on textures
// of the same sizes and formats. It owns one reference to each texture and releases them at the
// end.
struct DisplayTargets
{
    DisplayTargets()
    {
        const AutoreleasePool pool;
        auto* descriptor = static_cast<MTLTextureDescriptor*>(
            static_cast<const MTLClassHandle*>(MetalStandInBundle()->ClassNamed("MTLTextureDescriptor"))->New());
        descriptor->width = kDisplayWidth;
        descriptor->height = kDisplayHeight;
        descriptor->textureType = MTLTextureType2DMultisample;
        descriptor->sampleCount = 2;
        // One descriptor serves all four textures: only the format changes in this loop, and each
        // texture is made before the next change.
        for (auto [texture, format] : {std::pair{&color, MTLPixelFormatBGRA8Unorm}, std::pair{&depth, MTLPixelFormatDepth32Float},
                                       std::pair{&stencil, MTLPixelFormatStencil8}})
        {
            descriptor->pixelFormat = format;
            *texture = Bench().device->newTextureWithDescriptor(descriptor);
        }
        // Back to a plain texture of one sample, since the drawable is what the two-sample colour
        // target is resolved into.
        descriptor->textureType = MTLTextureType2D;
        descriptor->sampleCount = 1;
        descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
        drawable = Bench().device->newTextureWithDescriptor(descriptor);
        descriptor->release();
    }
    ~DisplayTargets()
    {
        for (MTLTexture* texture : {color, depth, stencil, drawable})
            texture->release();
    }
    MTLTexture *color = nullptr, *depth = nullptr, *stencil = nullptr, *drawable = nullptr;
};

void BM_DisplayClearAndResolve(benchmark::State& state)
{
    DisplayTargets targets;
    for (auto _ : state)
    {
        // All clear values are zero, which makes memset a fair peer: 0.0f, stencil 0 and a black
        // transparent BGRA8 pixel are all zero bytes.
        MetalClearTexture(*targets.color, 0, 0, {0.0, 0.0, 0.0, 0.0});
        // The two flags select the plane: depth alone in this call, stencil alone in the next.
        MetalClearDepthStencil(*targets.depth, 0, 0, 0.0, true, 0, false);
        MetalClearDepthStencil(*targets.stencil, 0, 0, 0.0, false, 0, true);
        // Comes after the colour clear because it reads those samples; two zero samples resolve to
        // a zero pixel.
        MetalResolveTexture(*targets.color, 0, 0, *targets.drawable, 0, 0);
        benchmark::ClobberMemory();
    }
}

void BM_MemsetAndCopyOfTheDisplay(benchmark::State& state)
{
    DisplayTargets targets;
    for (auto _ : state)
    {
        for (MTLTexture* texture : {targets.color, targets.depth, targets.stencil})
            std::memset(texture->Storage(0, 0).data(), 0, texture->Storage(0, 0).size());
        // The length is the drawable's, one sample per pixel, and not that of the two-sample
        // colour target: 1024 × 768 × 4 = 3,145,728 bytes of BGRA8.
        std::memcpy(targets.drawable->Storage(0, 0).data(), targets.color->Storage(0, 0).data(), targets.drawable->Storage(0, 0).size());
        benchmark::ClobberMemory();
    }
}

// The test scene's frames on the Metal device made in a threading mode, the
// GPU keeping up; the time is the main thread's.
void SceneFrames(benchmark::State& state, int32_t mode)
{
    const AutoreleasePool pool;
    MTLDevice* device = Bench().device;
    MTLCommandQueue* queue = device->newCommandQueue();
    // The registry brackets the inner scope, so the scene, the device and the shell are destroyed
    // before CleanupRegistry runs.
    FastPropertyName::InitializeRegistry();
    {
        StandInMetalShell shell(device, queue);
        shell.drawables->SetDrawableSize(GfxTestScene::kSide, GfxTestScene::kSide);
        shell.drawables->SetPresentListener(nullptr);
        shell.color.width = GfxTestScene::kSide;
        shell.color.height = GfxTestScene::kSide;
        {
            // In a scope of its own, so that it is destroyed before the wait for the GPU below,
            // while the shell it was given still exists.
            StandInMetalStart start(shell, mode);
            GfxDevice* gfx = start.device;
            if (gfx != nullptr)
            {
                const AutoreleasePool scenePool;
                // Declared before the scene because the program makers keep a pointer to failure;
                // it has to outlive them.
                std::string failure, error;
                GfxTestScene::SceneContext scene(*gfx, MetalStageProgramMaker(*gfx, 23, "vert", &failure),
                                                 MetalStageProgramMaker(*gfx, 24, "frag", &failure));
                // SkipWithError does not return, but it makes the timed loop run zero times, so no
                // frame is rendered with a scene that failed to build.
                if (!scene.Create(error))
                    state.SkipWithError((error + " " + failure).c_str());
                int32_t frame = 0;
                for (auto _ : state)
                {
                    // Drained after each frame; otherwise autoreleased objects would pile up in
                    // scenePool for the whole run.
                    const AutoreleasePool framePool;
                    GfxTestScene::SceneFrame out;
                    // Cycles through the scene's frames, however many iterations the library
                    // picks.
                    GfxTestScene::RenderFrame(scene, frame++ % GfxTestScene::kFrameCount, out);
                }
            }
            else
                state.SkipWithError("no Metal device");
        }
        device->WaitUntilIdle();
    }
    FastPropertyName::CleanupRegistry();
    queue->release();
}

void BM_SceneFrameDirect(benchmark::State& state)
{
    SceneFrames(state, kGfxThreadingModeDirect);
}

void BM_SceneFrameThreaded(benchmark::State& state)
{
    SceneFrames(state, kGfxThreadingModeThreaded);
}

// The same frames on the OpenGL ES device over llvmpipe, read back as the
// tests read them.
void BM_SceneFrameLlvmpipe(benchmark::State& state)
{
    FastPropertyName::InitializeRegistry();
    {
        GlesRecordedDevice gles;
        if (!gles.Start(kGLLevelES3, GfxTestScene::kSide, GfxTestScene::kSide))
            state.SkipWithError("no OpenGL ES device");
        else
        {
            // Keeps the cost of logging call arguments out of the timed frames.
            gles.Record().SetLogArguments(false);
            GfxTestScene::SceneContext scene(gles.Device(), [&gles](const char* source, GpuProgramCreationOutput& output)
                                             { return gles.MakeProgram(source, output); });
            std::string error;
            if (!scene.Create(error))
                state.SkipWithError(error.c_str());
            // Every frame once first: llvmpipe compiles its shaders then.
            for (int32_t frame = 0; frame < GfxTestScene::kFrameCount; ++frame)
            {
                GfxTestScene::SceneFrame out;
                GfxTestScene::RenderFrame(scene, frame, out);
                gles.Record().Clear();
            }
            int32_t frame = 0;
            for (auto _ : state)
            {
                GfxTestScene::SceneFrame out;
                GfxTestScene::RenderFrame(scene, frame++ % GfxTestScene::kFrameCount, out);
                // Emptied after each frame, so the record does not grow with the number of
                // iterations.
                gles.Record().Clear();
            }
        }
    }
    FastPropertyName::CleanupRegistry();
}
// 1,048,576 bytes, shared with the memcpy peer so that the two throughputs compare directly.
constexpr size_t kReadBackBytes = 1 << 20;

// A 1 MiB compute buffer with a counter, four threads of our fill kernel
// writing into it, then the read-back, which commits and waits.
void BM_GetComputeBufferDataAfterDispatch(benchmark::State& state)
{
    KorvaRegisterMsl_metal_compute();
    const AutoreleasePool pool;
    MTLDevice* device = Bench().device;
    MTLCommandQueue* queue = device->newCommandQueue();
    {
        StandInMetalShell shell(device, queue);
        // The services point at a local shell, so they are set before the device is made and
        // withdrawn below, before the shell goes out of scope.
        SetMetalShellServices(&shell);
        // Remembers whether the caps were absent, so that only caps made here are destroyed at the
        // end.
        const bool madeCaps = GetGraphicsCaps() == nullptr;
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        auto* gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal(kGfxRendererMetal));
        if (gfx != nullptr)
        {
            // Switched on for this benchmark alone and off again before the device goes, because
            // caps that existed beforehand stay in use after it.
            GetGraphicsCaps()->hasComputeShaders = true;
            gfx->BeginFrame();
            std::vector<uint8_t> blob(kMetalFillSource, kMetalFillSource + std::strlen(kMetalFillSource));
            const uint32_t groupSize[3] = {4, 1, 1};
            // The program blob is the source text without its terminator, followed by the thread
            // group size as three 32-bit integers, 12 bytes. With {4, 1, 1}, a dispatch of 1 × 1 ×
            // 1 groups runs four threads.
            blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(groupSize), reinterpret_cast<const uint8_t*>(groupSize) + 12);
            ComputeProgram* fill = gfx->CreateComputeProgram(blob.data(), blob.size());
            const ComputeBufferID buffer = gfx->CreateComputeBufferID();
            // 1,048,576 / 4 = 262,144 elements of 4 bytes, which is exactly the size of the
            // destination.
            gfx->CreateComputeBuffer(buffer, kReadBackBytes / 4, 4, 2);
            std::vector<uint8_t> destination(kReadBackBytes);
            const uint32_t bind = 0;
            // One buffer, bound at index 0. The list holds pointers to buffer and bind, so both
            // have to live as long as the loop.
            const ComputeRandomWriteListMetal writes = {1, &buffer, nullptr, &bind};
            if (fill == nullptr)
                state.SkipWithError("the fill kernel did not build");
            for (auto _ : state)
            {
                const AutoreleasePool iterationPool;
                gfx->PrepareComputeResource(fill);
                // The buffer is bound after the kernel is prepared and before the dispatch that
                // writes to it; the read-back comes last, so that each iteration has new GPU work
                // to wait for.
                gfx->UpdateComputeResources(nullptr, nullptr, nullptr, &writes);
                gfx->DispatchComputeProgram(fill, 1, 1, 1);
                gfx->GetComputeBufferData(buffer, destination.data(), destination.size());
                benchmark::DoNotOptimize(destination.data());
            }
            state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadBackBytes));
            // Buffer and program go back to the device that made them, so this has to precede its
            // deletion.
            gfx->DestroyComputeBuffer(buffer);
            gfx->DestroyComputeProgram(fill);
            gfx->PresentFrame();
            GetGraphicsCaps()->hasComputeShaders = false;
            KORVA_DELETE(gfx, MemLabel::GfxDevice);
        }
        else
            state.SkipWithError("no Metal device");
        if (madeCaps)
            GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        SetMetalShellServices(nullptr);
        device->WaitUntilIdle();
    }
    queue->release();
}

void BM_MemcpyOf1MiB(benchmark::State& state)
{
    std::vector<uint8_t> source(kReadBackBytes, 3), destination(kReadBackBytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), kReadBackBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kReadBackBytes));
}
} // namespace

BENCHMARK(BM_GetRenderPipelineState);
BENCHMARK(BM_UnorderedMapOfKeyBytes);
BENCHMARK(BM_ConstantBlockWithMvp);
BENCHMARK(BM_MemcpyOf256AndOneProduct);
BENCHMARK(BM_UploadTexture2D);
BENCHMARK(BM_MemcpyOfTheUpload);
// Wall-clock time, because by default the library goes by the main thread's CPU time, which would
// leave out time spent waiting for other threads. The OpenGL ES frames and the compute read-back
// use it for the same reason, and the scene results stay comparable.
BENCHMARK(BM_SceneFrameDirect)->UseRealTime();
BENCHMARK(BM_SceneFrameThreaded)->UseRealTime();
BENCHMARK(BM_SceneFrameLlvmpipe)->UseRealTime();
BENCHMARK(BM_GetComputeBufferDataAfterDispatch)->UseRealTime();
BENCHMARK(BM_MemcpyOf1MiB);
BENCHMARK(BM_DisplayClearAndResolve);
BENCHMARK(BM_MemsetAndCopyOfTheDisplay);
BENCHMARK_MAIN();
