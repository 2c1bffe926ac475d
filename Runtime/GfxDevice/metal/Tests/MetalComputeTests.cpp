// Compute on the Metal device over the stand-in GPU: compute buffers with
// their counter words and the waits before the CPU touches them, kernels from
// their blobs, constants at their bind points, direct and indirect
// dispatches, and a kernel's result against the same kernel's on the OpenGL
// ES device at level 3.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalComputeKernels.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

void KorvaRegisterMsl_metal_compute();

namespace
{
// The same kernel as Fill.metal for the data: the OpenGL ES buffer keeps its
// counter apart.
constexpr const char* kFillKernelGlsl = "#version 310 es\n"
                                        "layout(local_size_x = 4) in;\n"
                                        "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                                        "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 3u + 7u; }\n";

constexpr const char* kSharedKernel = "#include <metal_stdlib>\nusing namespace metal;\n"
                                      "kernel void computeMain(device uint* values [[buffer(0)]], uint3 id [[thread_position_in_grid]])\n"
                                      "{\n    threadgroup uint shared[4];\n    shared[id.x] = id.x;\n"
                                      "    threadgroup_barrier(mem_flags::mem_threadgroup);\n    values[id.x] = shared[3 - id.x];\n}\n";

std::vector<uint8_t> KernelBlob(const std::string& source, uint32_t x, uint32_t y = 1, uint32_t z = 1)
{
    std::vector<uint8_t> blob(source.begin(), source.end());
    for (uint32_t size : {x, y, z})
        for (int shift = 0; shift < 32; shift += 8)
            blob.push_back(static_cast<uint8_t>(size >> shift));
    return blob;
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class MetalCompute : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        MetalTestDevice::SetUp();
        KorvaRegisterMsl_metal_compute();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        SetMetalShellServices(m_Shell.get());
        m_MadeCaps = GetGraphicsCaps() == nullptr;
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        m_Gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceOfType(kGfxRendererMetal));
        ASSERT_NE(m_Gfx, nullptr);
        // The stand-in's device has compute; the test says so.
        GetGraphicsCaps()->hasComputeShaders = true;
        m_Gfx->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Gfx != nullptr)
        {
            for (ComputeProgram*& program : m_Programs)
                m_Gfx->DestroyComputeProgram(program);
            m_Gfx->PresentFrame();
            KORVA_DELETE(m_Gfx, MemLabel::GfxDevice);
        }
        GetGraphicsCaps()->hasComputeShaders = false;
        if (m_MadeCaps)
            GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        MetalTestDevice::TearDown();
    }

    ComputeProgram* Kernel(const std::string& source, uint32_t x, uint32_t y = 1, uint32_t z = 1)
    {
        const std::vector<uint8_t> blob = KernelBlob(source, x, y, z);
        ComputeProgram* program = m_Gfx->CreateComputeProgram(blob.data(), blob.size());
        if (program != nullptr)
            m_Programs.push_back(program);
        return program;
    }
    ComputeBufferID Buffer(size_t count, size_t stride, uint32_t flags)
    {
        const ComputeBufferID id = m_Gfx->CreateComputeBufferID();
        m_Gfx->CreateComputeBuffer(id, count, stride, flags);
        return id;
    }
    // A kernel writing into the buffer at index 0, dispatched in the open
    // command buffer.
    void Dispatch(ComputeProgram* program, ComputeBufferID buffer, uint32_t groups)
    {
        const AutoreleasePool pool;
        m_Gfx->PrepareComputeResource(program);
        const uint32_t bind = 0;
        const ComputeRandomWriteListMetal writes = {1, &buffer, nullptr, &bind};
        m_Gfx->UpdateComputeResources(nullptr, nullptr, nullptr, &writes);
        m_Gfx->DispatchComputeProgram(program, groups, 1, 1);
    }
    std::vector<uint32_t> Read(ComputeBufferID buffer, size_t count)
    {
        const AutoreleasePool pool;
        std::vector<uint32_t> values(count, 0xDEADBEEFu);
        m_Gfx->GetComputeBufferData(buffer, values.data(), count * 4);
        return values;
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
    GfxDeviceMetal* m_Gfx = nullptr;
    std::vector<ComputeProgram*> m_Programs;
    bool m_MadeCaps = false;
};

// Flags bit 1 or 2 give a counter word before the data; the data is never
// the counter, and a zero-sized buffer is one byte long.
TEST_F(MetalCompute, CounterWordLayoutAndZeroSize)
{
    struct Row
    {
        uint32_t flags;
        uint64_t dataOffset;
    };
    for (const Row row : {Row{0, 0}, Row{1, 0}, Row{2, 4}, Row{4, 4}, Row{6, 4}, Row{8, 0}})
    {
        SCOPED_TRACE(row.flags);
        const ComputeBufferID id = Buffer(3, 4, row.flags);
        const ComputeBufferMetal* record = m_Gfx->FindComputeBufferMetal(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->dataOffset, row.dataOffset);
        EXPECT_EQ(record->storage.buffer->length(), 12 + row.dataOffset);
        EXPECT_EQ(record->storage.buffer->label(), "Compute_" + std::to_string(id));
        EXPECT_EQ(Read(id, 3), (std::vector<uint32_t>{0, 0, 0}));
        const uint32_t data[3] = {5, 6, 7};
        m_Gfx->SetComputeBufferData(id, data, sizeof(data));
        m_Gfx->SetComputeBufferCounterValue(id, 99);
        // Only the data comes back, and at most the data.
        std::vector<uint32_t> more = Read(id, 4);
        EXPECT_EQ(more, (std::vector<uint32_t>{5, 6, 7, 0xDEADBEEFu}));
        uint32_t first;
        std::memcpy(&first, record->storage.buffer->contents(), 4);
        EXPECT_EQ(first, row.dataOffset != 0 ? 99u : 5u);
        m_Gfx->DestroyComputeBuffer(id);
        EXPECT_EQ(m_Gfx->FindComputeBufferMetal(id), nullptr);
    }

    const LogCapture capture;
    const ComputeBufferID empty = Buffer(0, 4, 0);
    EXPECT_EQ(LogCapture::ConsoleLines(), std::vector<std::string>{"Metal: compute buffer with 0 size was requested\n"});
    EXPECT_EQ(m_Gfx->FindComputeBufferMetal(empty)->storage.buffer->length(), 1u);
    // Unknown identifiers do nothing.
    uint32_t untouched = 1;
    m_Gfx->GetComputeBufferData(12345, &untouched, 4);
    m_Gfx->SetComputeBufferData(12345, &untouched, 4);
    m_Gfx->CopyComputeBufferCount(12345, empty, 0);
    m_Gfx->DestroyComputeBuffer(12345);
    EXPECT_EQ(untouched, 1u);
}

// A read after a dispatch in the open command buffer commits it, waits for it
// and takes a new one; a second read has nothing to wait for.
TEST_F(MetalCompute, ReadAfterDispatchCommitsWaitsAndRenews)
{
    ComputeProgram* fill = Kernel(kMetalFillSource, 4);
    ASSERT_NE(fill, nullptr);
    const ComputeBufferID buffer = Buffer(16, 4, 2);
    MTLCommandBuffer* before = MTLRetain(m_Gfx->GetCurrentCommandBuffer());
    Dispatch(fill, buffer, 4);
    EXPECT_EQ(before->status(), 1u);
    EXPECT_EQ(m_Gfx->GetCommandState().computeEncoder, nullptr);
    const std::vector<uint32_t> values = Read(buffer, 16);
    EXPECT_EQ(before->status(), 4u);
    MTLCommandBuffer* after = m_Gfx->GetCurrentCommandBuffer();
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(values[i], i * 3 + 7) << i;
    EXPECT_EQ(Read(buffer, 16), values);
    EXPECT_EQ(m_Gfx->GetCurrentCommandBuffer(), after);
    EXPECT_EQ(after->status(), 1u);
    before->release();

    // Sixteen threads counted themselves in the counter word, which the copy
    // takes: the first 4 bytes, the counter or else the first data word.
    const ComputeBufferID plain = Buffer(4, 4, 0);
    const uint32_t words[4] = {41, 42, 43, 44};
    m_Gfx->SetComputeBufferData(plain, words, sizeof(words));
    const ComputeBufferID counts = Buffer(4, 4, 2);
    m_Gfx->CopyComputeBufferCount(buffer, counts, 8);
    m_Gfx->CopyComputeBufferCount(plain, counts, 0);
    // A copy that would pass the destination's data is not made.
    m_Gfx->CopyComputeBufferCount(plain, counts, 13);
    EXPECT_EQ(Read(counts, 4), (std::vector<uint32_t>{41, 0, 16, 0}));
}

// The blob's source and group size, and each way a kernel is refused.
TEST_F(MetalCompute, ProgramsFromTheirBlobs)
{
    struct Row
    {
        const char* what;
        std::vector<uint8_t> blob;
        bool compute;
        const char* message;
    };
    const std::string noEntry = std::string(kMetalFillSource).replace(std::string(kMetalFillSource).find("computeMain"), 11, "otherMain");
    const std::vector<Row> rows = {
        {"fill", KernelBlob(kMetalFillSource, 4), true, ""},
        {"1024 threads", KernelBlob(kMetalFillSource, 32, 32, 1), true, ""},
        {"2048 threads", KernelBlob(kMetalFillSource, 32, 32, 2), true,
         "Metal: Compute shader has 2048 threads in a threadgroup which is more than the supported max of 1024 in this device\n"},
        {"no computeMain", KernelBlob(noEntry, 4), true, "Metal: Failed to get shader entry point\n"},
        {"11 bytes", std::vector<uint8_t>(11, 0x20), true, "Metal: Failed to create compute library\n"},
        {"empty", std::vector<uint8_t>(), true, "Metal: Failed to create compute library\n"},
        {"threadgroup memory", KernelBlob(kSharedKernel, 4), true, "Metal: Failed to create compute library\n"},
        {"compute off", KernelBlob(kMetalFillSource, 4), false, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const AutoreleasePool pool;
        const LogCapture capture;
        GetGraphicsCaps()->hasComputeShaders = row.compute;
        ComputeProgram* program = m_Gfx->CreateComputeProgram(row.blob.empty() ? nullptr : row.blob.data(), row.blob.size());
        const std::string text = LogCapture::AllText();
        if (row.message[0] == 0)
        {
            EXPECT_EQ(program != nullptr, row.compute);
            EXPECT_EQ(text, "");
        }
        else
        {
            EXPECT_EQ(program, nullptr);
            EXPECT_NE(text.find(row.message), std::string::npos) << text;
        }
        if (program != nullptr)
        {
            const auto* metal = reinterpret_cast<const ComputeProgramMetal*>(program);
            EXPECT_EQ(uint64_t(metal->threadGroupSize[0]) * metal->threadGroupSize[1] * metal->threadGroupSize[2] <= 1024, true);
            m_Gfx->DestroyComputeProgram(program);
            EXPECT_EQ(program, nullptr);
        }
    }
    GetGraphicsCaps()->hasComputeShaders = true;
    // The pipeline limit is the device's.
    m_Device->SetMaxTotalThreadsPerThreadgroup(256);
    const LogCapture capture;
    EXPECT_EQ(Kernel(kMetalOffsetSource, 16, 16, 2), nullptr);
    EXPECT_NE(LogCapture::AllText().find("has 512 threads in a threadgroup which is more than the supported max of 256"),
              std::string::npos);
    m_Device->SetMaxTotalThreadsPerThreadgroup(1024);
}

// An indirect dispatch takes the group counts a kernel wrote in an earlier
// frame; an unknown buffer or arguments past the data dispatch nothing and
// still end the encoder.
TEST_F(MetalCompute, IndirectDispatchReadsGroupCountsInsideTheBuffer)
{
    ComputeProgram* groups = Kernel(kMetalGroupsSource, 3);
    ComputeProgram* fill = Kernel(kMetalFillSource, 4);
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(fill, nullptr);
    const ComputeBufferID arguments = Buffer(4, 4, 0);
    Dispatch(groups, arguments, 1);
    m_Gfx->PresentFrame();
    m_Device->WaitUntilIdle();
    m_Gfx->BeginFrame();

    const ComputeBufferID values = Buffer(16, 4, 2);
    struct Row
    {
        ComputeBufferID buffer;
        uint32_t offset;
        const char* message;
        bool dispatched;
    };
    const Row rows[] = {
        {12345, 0, "", false},
        {arguments, 8, "Metal: indirect arguments at 8 lie outside compute buffer ", false},
        {arguments, 0xFFFFFFF8u, "Metal: indirect arguments at 4294967288 lie outside compute buffer ", false},
        {arguments, 0, "", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.offset);
        const AutoreleasePool pool;
        const LogCapture capture;
        m_Gfx->PrepareComputeResource(fill);
        const uint32_t bind = 0;
        const ComputeRandomWriteListMetal writes = {1, &values, nullptr, &bind};
        m_Gfx->UpdateComputeResources(nullptr, nullptr, nullptr, &writes);
        TakeMetalTrace();
        m_Gfx->DispatchComputeProgramIndirect(fill, row.buffer, row.offset);
        const std::vector<std::string> trace = TakeMetalTrace();
        EXPECT_EQ(m_Gfx->GetCommandState().computeEncoder, nullptr);
        EXPECT_EQ(CountContaining(trace, "endEncoding"), 1u);
        EXPECT_EQ(CountContaining(trace, "dispatchThreadgroups:"), row.dispatched ? 1u : 0u);
        if (row.message[0] != 0)
            EXPECT_NE(LogCapture::AllText().find(std::string(row.message) + std::to_string(row.buffer) + "\n"), std::string::npos)
                << LogCapture::AllText();
        else
            EXPECT_EQ(LogCapture::AllText(), "");
    }
    // Four groups of four.
    const std::vector<uint32_t> read = Read(values, 16);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(read[i], i * 3 + 7) << i;
    EXPECT_EQ(Read(arguments, 3), (std::vector<uint32_t>{4, 1, 1}));
}

// A constant buffer binds at its own bind point, not at its place in the
// list; a buffer with a negative bind point is not bound.
TEST_F(MetalCompute, ConstantBuffersBindAtTheirBindPoints)
{
    ComputeProgram* offset = Kernel(kMetalOffsetSource, 4);
    ASSERT_NE(offset, nullptr);
    const ComputeBufferID values = Buffer(8, 4, 0);
    const AutoreleasePool pool;
    m_Gfx->PrepareComputeResource(offset);
    const uint32_t block[4] = {1000, 10, 500, 3};
    const uint32_t sizes[2] = {8, 8};
    const uint32_t offsets[2] = {8, 0};
    const int32_t bindPoints[2] = {-1, 2};
    TakeMetalTrace();
    m_Gfx->UpdateComputeConstantBuffers(2, nullptr, 3, sizeof(block), reinterpret_cast<const uint8_t*>(block), sizes, offsets, bindPoints);
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(CountContaining(trace, "setBuffer:"), 1u);
    EXPECT_EQ(CountContaining(trace, "atIndex:2"), 1u);
    const uint32_t bind = 0;
    const ComputeBufferListMetal buffers = {1, &values, &bind};
    m_Gfx->UpdateComputeResources(nullptr, nullptr, &buffers, nullptr);
    m_Gfx->DispatchComputeProgram(offset, 2, 1, 1);
    // Only read, so no wait is needed: finish the frame's work first.
    m_Gfx->Finish();
    const std::vector<uint32_t> read = Read(values, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(read[i], 1000 + i * 10) << i;
}

// Bound to a draw stage a compute buffer starts at its data offset; bound to
// the compute stage at byte 0.
TEST_F(MetalCompute, DrawStagesStartAtTheDataOffset)
{
    const ComputeBufferID counted = Buffer(4, 4, 2);
    const ComputeBufferID plain = Buffer(4, 4, 0);
    const AutoreleasePool pool;
    m_Gfx->EnsureRenderEncoder();
    ASSERT_NE(m_Gfx->GetRenderEncoder(), nullptr);
    TakeMetalTrace();
    BindComputeBufferToStage(*m_Gfx, counted, 3, 1);
    BindComputeBufferToStage(*m_Gfx, counted, 4, 2);
    BindComputeBufferToStage(*m_Gfx, plain, 5, 2);
    BindComputeBufferToStage(*m_Gfx, 12345, 6, 1);
    const std::vector<std::string> draws = TakeMetalTrace();
    const std::string countedName = MetalTraceObject(m_Gfx->FindComputeBufferMetal(counted)->storage.buffer);
    const std::string plainName = MetalTraceObject(m_Gfx->FindComputeBufferMetal(plain)->storage.buffer);
    EXPECT_EQ(CountContaining(draws, "setVertexBuffer:" + countedName + " offset:4 atIndex:3"), 1u);
    EXPECT_EQ(CountContaining(draws, "setFragmentBuffer:" + countedName + " offset:4 atIndex:4"), 1u);
    EXPECT_EQ(CountContaining(draws, "setFragmentBuffer:" + plainName + " offset:0 atIndex:5"), 1u);
    EXPECT_EQ(CountContaining(draws, "atIndex:6"), 0u);

    ComputeProgram* fill = Kernel(kMetalFillSource, 4);
    ASSERT_NE(fill, nullptr);
    m_Gfx->PrepareComputeResource(fill);
    EXPECT_EQ(m_Gfx->GetRenderEncoder(), nullptr);
    TakeMetalTrace();
    BindComputeBufferMetal(*m_Gfx, counted, 0, false);
    EXPECT_EQ(CountContaining(TakeMetalTrace(), "setBuffer:" + countedName + " offset:0 atIndex:0"), 1u);
    // Its counter is in use by the open command buffer.
    EXPECT_TRUE(m_Gfx->FindComputeBufferMetal(counted)->gpuWrite);
    EXPECT_EQ(m_Gfx->FindComputeBufferMetal(counted)->counterUser, m_Gfx->GetCurrentCommandBuffer());
    EXPECT_EQ(m_Gfx->FindComputeBufferMetal(counted)->writer, nullptr);
    m_Gfx->DispatchComputeProgram(fill, 1, 1, 1);
}

// The counts of a procedural indirect draw come from a compute buffer, read
// by the GPU at the given offset from the buffer's start.
TEST_F(MetalCompute, ProceduralIndirectDrawsTakeTheirCountsFromTheBuffer)
{
    const AutoreleasePool pool;
    std::string vertexBlob(4, '\0'), fragmentBlob(4, '\0');
    const uint32_t offset = 4 + 5;
    std::memcpy(vertexBlob.data(), &offset, 4);
    std::memcpy(fragmentBlob.data(), &offset, 4);
    vertexBlob += std::string("vert") + '\0' + kMetalProceduralSource;
    fragmentBlob += std::string("frag") + '\0' + kMetalProceduralSource;
    GpuProgramMetal* vertex = CreateGpuProgramMetal(*m_Device, m_Gfx->GetMetalClasses(), 23,
                                                    reinterpret_cast<const uint8_t*>(vertexBlob.data()), vertexBlob.size());
    GpuProgramMetal* fragment = CreateGpuProgramMetal(*m_Device, m_Gfx->GetMetalClasses(), 24,
                                                      reinterpret_cast<const uint8_t*>(fragmentBlob.data()), fragmentBlob.size());
    ASSERT_NE(vertex->function, nullptr);
    ASSERT_NE(fragment->function, nullptr);
    GpuProgramParameters noParameters;
    noParameters.ComputeValuesBufferSize();
    GfxShaderStages stages = {};
    stages.gpuPrograms[1] = vertex;
    stages.gpuPrograms[2] = fragment;
    stages.parameters[1] = &noParameters;
    stages.parameters[2] = &noParameters;

    GfxBuffer* indices = m_Gfx->CreateIndexBuffer();
    const uint16_t triangle[3] = {0, 1, 2};
    m_Gfx->UpdateBuffer(indices, 0, 0, sizeof(triangle), triangle, 0);
    // From data word 0 nothing is drawn, from word 5 one triangle, in either
    // form; the data starts after the counter word.
    const ComputeBufferID arguments = Buffer(10, 4, 2);
    const uint32_t words[10] = {0, 1, 0, 0, 0, 3, 1, 0, 0, 0};
    m_Gfx->SetComputeBufferData(arguments, words, sizeof(words));
    struct Row
    {
        bool indexed;
        uint32_t offset;
        uint8_t green;
    };
    for (const Row row : {Row{false, 4, 0}, Row{false, 4 + 20, 255}, Row{true, 4, 0}, Row{true, 4 + 20, 255}})
    {
        SCOPED_TRACE(std::to_string(row.indexed) + " " + std::to_string(row.offset));
        m_Gfx->Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        m_Gfx->SetShadersThreadable(stages);
        if (row.indexed)
            m_Gfx->DrawProceduralIndexedIndirect(kPrimitiveTriangles, indices, arguments, row.offset);
        else
            m_Gfx->DrawProceduralIndirect(kPrimitiveTriangles, arguments, row.offset);
        std::vector<uint8_t> pixels(16 * 8 * 4, 7);
        ASSERT_TRUE(m_Gfx->CaptureScreenshot(0, 0, 16, 8, pixels.data()));
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ(pixels[i + 1], row.green) << i / 4;
    }
    // An unknown buffer draws nothing; arguments past the buffer are refused
    // by the GPU's validation.
    m_Gfx->DrawProceduralIndirect(kPrimitiveTriangles, 12345, 0);
    EXPECT_TRUE(TakeMetalValidationErrors().empty());
    m_Gfx->DrawProceduralIndirect(kPrimitiveTriangles, arguments, 32);
    m_Gfx->DrawProceduralIndexedIndirect(kPrimitiveTriangles, indices, arguments, 28);
    const std::vector<std::string> refused = TakeMetalValidationErrors();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_NE(refused[0].find("drawPrimitives:indirectBuffer: with indirect arguments outside their buffer"), std::string::npos);
    EXPECT_NE(refused[1].find("drawIndexedPrimitives:indirectBuffer: with indirect arguments outside their buffer"), std::string::npos);
    m_Gfx->DeleteBuffer(indices);
    m_Gfx->DestroyGpuProgram(vertex);
    m_Gfx->DestroyGpuProgram(fragment);
}

// Fill.metal through the device interface alone, in one frame.
std::vector<uint32_t> FillThrough(GfxDevice& device)
{
    const std::vector<uint8_t> blob = KernelBlob(kMetalFillSource, 4);
    std::vector<uint32_t> values(16, 0xDEADBEEFu);
    device.BeginFrame();
    ComputeProgram* fill = device.CreateComputeProgram(blob.data(), blob.size());
    const ComputeBufferID buffer = device.CreateComputeBufferID();
    device.CreateComputeBuffer(buffer, 16, 4, 2);
    // Read by address: the list lives until the read-back, which waits for
    // the render thread.
    const uint32_t bind = 0;
    const ComputeRandomWriteListMetal writes = {1, &buffer, nullptr, &bind};
    device.PrepareComputeResource(fill);
    device.UpdateComputeResources(nullptr, nullptr, nullptr, &writes);
    device.DispatchComputeProgram(fill, 4, 1, 1);
    device.GetComputeBufferData(buffer, values.data(), values.size() * 4);
    device.DestroyComputeBuffer(buffer);
    device.FreeComputeBufferID(buffer);
    device.DestroyComputeProgram(fill);
    device.PresentFrame();
    return values;
}

// The Metal device as the engine starts it, in each threading mode: the
// threaded client's read-back equals the direct device's.
TEST_F(MetalCompute, ThreadedClientReadsWhatTheDeviceReads)
{
    const std::vector<uint32_t> direct = FillThrough(*m_Gfx);
    ASSERT_EQ(direct[15], 52u);
    // The fixture's device has no frame open meanwhile: the queue runs
    // command buffers in the order they were enqueued.
    const int32_t mode = GetCurrentGfxThreadingMode();
    RegisterGfxDeviceMetal();
    SetSelectedRenderingAPI(4);
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* client = InitializeGfxDevice(0);
    ASSERT_NE(client, nullptr);
    GetGraphicsCaps()->hasComputeShaders = true;
    const std::vector<uint32_t> threaded = FillThrough(*client);
    DestroyGfxDevice();
    SetGpuProgramMakers({});
    SetGfxThreadingMode(mode);
    SetSelectedRenderingAPI(0);
    GetGraphicsCaps()->hasComputeShaders = true;
    m_Gfx->BeginFrame();
    EXPECT_EQ(threaded, direct);
}

// The OpenGL ES device at level 3 on Mesa runs the GLSL form of Fill.metal
// into a buffer with a counter; empty when it cannot. Not under
// ThreadSanitizer.
[[maybe_unused]] std::vector<uint32_t> FillOnOpenGles()
{
    GlesRecordedDevice device;
    if (!device.Start(GetRequestedGLDeviceLevel(11, 4), 16, 16) || !device.Caps().hasComputeShaders)
        return {};
    GfxDeviceGLES& gl = device.Device();
    ComputeProgram* kernel = gl.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kFillKernelGlsl), std::strlen(kFillKernelGlsl));
    if (kernel == nullptr)
        return {};
    const ComputeBufferID id = gl.CreateComputeBufferID();
    gl.CreateComputeBuffer(id, 16, 4, 2);
    gl.BindComputeBuffer(id, 0, -1, -1, true, true);
    gl.DispatchComputeProgram(kernel, 4, 1, 1);
    std::vector<uint32_t> values(16, 0xDEADBEEFu);
    gl.GetComputeBufferData(id, values.data(), values.size() * 4);
    gl.DestroyComputeBuffer(id);
    gl.DestroyComputeProgram(kernel);
    return values;
}

// The OpenGL ES device fills and then drops its own capability record, so it
// runs before the Metal device starts.
class MetalComputeParity : public MetalCompute
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "Mesa is opaque to ThreadSanitizer";
#else
        m_Gles = FillOnOpenGles();
        MetalCompute::SetUp();
#endif
    }
    void TearDown() override
    {
#if !defined(__SANITIZE_THREAD__)
        MetalCompute::TearDown();
#endif
    }
    std::vector<uint32_t> m_Gles;
};

// The kernel's result read back after the wait equals the same kernel's on
// the OpenGL ES device at level 3, byte for byte.
TEST_F(MetalComputeParity, KernelMatchesTheOpenGlesDevice)
{
    ASSERT_EQ(m_Gles.size(), 16u);
    ComputeProgram* fill = Kernel(kMetalFillSource, 4);
    ASSERT_NE(fill, nullptr);
    const ComputeBufferID buffer = Buffer(16, 4, 2);
    Dispatch(fill, buffer, 4);
    const std::vector<uint32_t> metal = Read(buffer, 16);
    EXPECT_EQ(std::memcmp(metal.data(), m_Gles.data(), m_Gles.size() * 4), 0);
    EXPECT_EQ(metal[15], 52u);
}

// More bytes than the buffer's data stop a test build.
TEST_F(MetalCompute, OversizedWriteAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ComputeBufferID buffer = Buffer(2, 4, 2);
    const uint32_t words[3] = {1, 2, 3};
    EXPECT_DEATH(m_Gfx->SetComputeBufferData(buffer, words, sizeof(words)), "more bytes than the compute buffer holds");
    m_Gfx->SetComputeBufferData(buffer, words, 8);
    EXPECT_EQ(Read(buffer, 2), (std::vector<uint32_t>{1, 2}));
}
} // namespace
