#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDrawableFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Keeps the shell and the Metal factory hook installed globally for the length of one test, so
// CreateGfxDeviceOfType can make a device. That device belongs to the caller, who deletes it
// before TearDown takes the shell away.
class GfxDeviceMetalFrames : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        // The base runs first because the shell is built from its m_Device and m_Queue.
        MetalTestDevice::SetUp();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        SetMetalShellServices(m_Shell.get());
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the hook and the shell pointer are cleared before the shell is
        // destroyed, so no global still points at it, and the base goes last because the shell was
        // built on its device and queue.
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        MetalTestDevice::TearDown();
    }

    // Owned here; SetMetalShellServices gets the bare pointer, so it must be unregistered before
    // this is reset.
    std::unique_ptr<StandInMetalShell> m_Shell;
};

// Runs the factory first without shell services and then with them. The inner scope ends the log
// capture before the successful creation, so the exact one-line comparison covers the failing call
// alone.
TEST_F(GfxDeviceMetalFrames, FactoryMakesTheDeviceOnlyWithAMetalDevice)
{
    {
        // Without a Metal device, the screen size alone is said.
        const LogCapture capture;
        SetMetalShellServices(nullptr);
        EXPECT_EQ(CreateGfxDeviceOfType(kGfxRendererMetal), nullptr);
        EXPECT_EQ(LogCapture::ConsoleLines(), std::vector<std::string>{"Init: screen size 0x0\n"});
    }
    // Puts the fixture's shell back; the creation below would otherwise fail like the one above.
    SetMetalShellServices(m_Shell.get());
    GfxDevice* device = CreateGfxDeviceOfType(kGfxRendererMetal);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(CreateGfxDeviceOfType(kGfxRendererOpenGLES3), nullptr);
    KORVA_DELETE(device, MemLabel::GfxDevice);
}

// Presents three frames, two cleared to a colour and one not cleared, then compares the first
// pixel of each as the shell saw it.
TEST_F(GfxDeviceMetalFrames, ClearAndPresentReachTheDrawable)
{
    GfxDevice* device = CreateGfxDeviceOfType(kGfxRendererMetal);
    ASSERT_NE(device, nullptr);
    const ColorRGBAf colors[2] = {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)};
    for (const ColorRGBAf& color : colors)
    {
        const AutoreleasePool pool;
        device->BeginFrame();
        // The repeated BeginFrame must not count as a second frame: after the three presents
        // below, frameNumber is expected to be 3.
        device->BeginFrame();
        device->Clear(1, color, 1.0f, 0);
        // A clear inside the open pass draws the clear quad, which the
        // stand-in records without rasterising.
        TakeMetalTrace();
        // Blue must not reach the display here. As the quad is recorded but not rasterised, the
        // presented pixel keeps the colour of the first clear, which came in through the pass's
        // load action.
        device->Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        const std::vector<std::string> trace = TakeMetalTrace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& line)
                                { return line.find("drawIndexedPrimitives:3 indexCount:6") != std::string::npos; }),
                  1);
        device->PresentFrame();
    }
    // A frame without a clear still clears the display, by its first pass's
    // load action with the colour of a pass nobody asked to clear: (0, 0, 0,
    // 0). The engine's own request for the display (face -1, as its loops
    // make it) is no target switch and keeps that clear.
    {
        const AutoreleasePool pool;
        device->BeginFrame();
        RenderSurfaceBase* display = device->GetActiveRenderColorSurface(0);
        GraphicsHelper::SetRenderTargets(*device, 1, &display, device->GetActiveRenderDepthSurface(), 0, -1, 0, 0);
        TakeMetalTrace();
        // Nothing has been drawn or cleared in this frame, and the trace was emptied just before,
        // so the clearing pass looked for below has to be opened by PresentFrame itself.
        device->PresentFrame();
        const std::vector<std::string> trace = TakeMetalTrace();
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [](const std::string& line)
                                {
                                    return line.find(" color0 ") != std::string::npos && line.find(" load:clear ") != std::string::npos &&
                                           line.find(" clear:(0.000000,0.000000,0.000000,0.000000)") != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(trace);
    }
    // Finish and then the idle wait let the submitted work complete before the present count and
    // the recorded pixels are read.
    device->Finish();
    m_Device->WaitUntilIdle();
    EXPECT_EQ(m_Shell->presents, 3);
    EXPECT_EQ(static_cast<const GfxDeviceMetal*>(device)->GetFrameCounters().frameNumber.load(), 3);
    {
        const std::lock_guard<std::mutex> lock(m_Shell->mutex);
        ASSERT_EQ(m_Shell->presentedFirstPixels.size(), 3u);
        // BGRA8: 0.2, 0.4, 0.6, 0.8 rounded to bytes.
        EXPECT_EQ(m_Shell->presentedFirstPixels[0], (std::vector<uint8_t>{153, 102, 51, 204}));
        // Opaque red in BGRA order: blue 0, green 0, red 255, alpha 255.
        EXPECT_EQ(m_Shell->presentedFirstPixels[1], (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(m_Shell->presentedFirstPixels[2], (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    KORVA_DELETE(device, MemLabel::GfxDevice);
    // Checked after the device is gone: a drawable still held by it at that point would show as a
    // count above 0.
    EXPECT_EQ(m_Shell->drawables->DrawablesOut(), 0);
}

// Runs the same clear and present path through the client that hands work to a worker thread. The
// API selection and threading mode are global, so the old mode is saved first and both are set
// back once the device is destroyed.
TEST_F(GfxDeviceMetalFrames, ThreadedClientRunsTheDeviceOnTheWorker)
{
    SetSelectedRenderingAPI(4);
    const int32_t mode = GetCurrentGfxThreadingMode();
    // Has to come before InitializeGfxDevice, which takes no mode argument and goes by the current
    // setting; the client state of 1 below confirms that the threaded client was made.
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetClientThreadingState(), 1);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        device->PresentFrame();
    }
    device->Finish();
    DestroyGfxDevice();
    SetGfxThreadingMode(mode);
    SetSelectedRenderingAPI(0);
    // The shell's counters are read only after the device is destroyed and the GPU is idle, so all
    // three presents have arrived. The pixel list is still read under the shell's mutex.
    m_Device->WaitUntilIdle();
    EXPECT_EQ(m_Shell->presents, 3);
    const std::lock_guard<std::mutex> lock(m_Shell->mutex);
    ASSERT_EQ(m_Shell->presentedFirstPixels.size(), 3u);
    for (const std::vector<uint8_t>& pixel : m_Shell->presentedFirstPixels)
        EXPECT_EQ(pixel, (std::vector<uint8_t>{0, 255, 0, 255}));
}

// A blob's offset word holds zeros: the client must carry its bytes by count.
TEST_F(GfxDeviceMetalFrames, ProgramBlobsCrossTheThreadedClientByLength)
{
    const std::string source = "fragment half4 frag() { return half4(1); }\n";
    // The blob starts with a four-byte offset of the source: 4 for the word itself plus 5 for
    // "frag" and its terminator gives 9. Stored as 9, 0, 0, 0, it would be cut after one byte by
    // anything that copied it as a C string.
    std::string blob(4, '\0');
    blob[0] = 9;
    blob += std::string("frag") + '\0';
    blob += source;
    RegisterGfxDeviceMetal();
    SetSelectedRenderingAPI(4);
    const int32_t mode = GetCurrentGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDevice* device = InitializeGfxDevice(0);
    ASSERT_NE(device, nullptr);
    GpuProgramCreationOutput output;
    // The size is passed beside the pointer, and that count is what must cross to the worker. Type
    // 24 is the fragment type used in this document, so the stage checked below is 2, the slot
    // where BindPrograms puts the fragment program.
    GpuProgram* program = device->CreateGpuProgram(24, blob.data(), blob.size(), output);
    ASSERT_NE(program, nullptr);
    auto* metal = static_cast<GpuProgramMetal*>(program);
    // A function exists only if the entry name and the source behind the zero bytes both arrived.
    EXPECT_NE(metal->function, nullptr);
    EXPECT_EQ(metal->stage, 2);
    device->DestroyGpuProgram(program);
    // The program is destroyed through the device, so it goes before the device does; the global
    // settings follow last.
    DestroyGfxDevice();
    SetGfxThreadingMode(mode);
    SetSelectedRenderingAPI(0);
    // Leaves no program makers registered for the tests that run afterwards.
    SetGpuProgramMakers({});
}
// A vertex program reading position from stream 0 and one constant buffer
// (the MVP, then a tint), a fragment program, and a values stream that sets
// the tint.
const char* const kDrawSource = "struct In { float4 position [[attribute(0)]]; };\n"
                                "struct Out { float4 position [[position]]; };\n"
                                "struct Globals { float4x4 mvp; float4 tint; };\n"
                                "vertex Out vert(In input [[stage_in]], constant Globals& g [[buffer(0)]]) { Out o; return o; }\n"
                                "fragment half4 frag(Out input [[stage_in]]) { return half4(1); }\n";

// Packs an entry name and its source into the form CreateGpuProgramMetal takes: a 32-bit offset,
// the terminated name, then the source without a terminator. For "vert" the offset is 4 + 4 + 1 =
// 9. Since the source has no terminator, callers must pass the blob's size along with its data.
std::string ProgramBlob(const char* entry, const char* source)
{
    std::string blob(4, '\0');
    const uint32_t offset = static_cast<uint32_t>(4 + std::strlen(entry) + 1);
    std::memcpy(blob.data(), &offset, sizeof(offset));
    blob += std::string(entry) + '\0';
    blob += source;
    return blob;
}

// Appends the word's four bytes in the machine's own byte order, the order a plain memory copy
// reads back.
void AppendWord(std::vector<uint8_t>& stream, uint32_t word)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
    stream.insert(stream.end(), bytes, bytes + 4);
}

// Builds a values stream of nine words, 36 bytes: the end of the loose values, the tint's header,
// four floats, the end of the constant buffer, then the texture and buffer endings. The header
// carries the parameter index 0 in its low half and the element count 1 in its high half, so it
// reads 0x00010000. The stream holds no matrix; the MVP found in the constant block is filled in
// by the device.
std::vector<uint8_t> TintValues(float r, float g, float b, float a)
{
    std::vector<uint8_t> stream;
    AppendWord(stream, 0xFFFFu);       // no loose values
    AppendWord(stream, 0u | 1u << 16); // the tint, one element
    for (float value : {r, g, b, a})
    {
        uint32_t word;
        // Copies the bit pattern instead of converting the value: 1.0f goes in as 0x3F800000, not
        // as the integer 1.
        std::memcpy(&word, &value, 4);
        AppendWord(stream, word);
    }
    AppendWord(stream, 0xFFFFu);      // end of the constant buffer
    AppendWord(stream, 0u);           // no textures
    AppendWord(stream, ~uint32_t(0)); // no buffers
    return stream;
}

// Counts lines, not occurrences: a line holding the text twice still adds one. It is a plain
// substring match, so a pattern ending in a number also matches longer numbers that begin with the
// same digits.
size_t CountLines(const std::vector<std::string>& trace, const std::string& part)
{
    size_t count = 0;
    for (const std::string& line : trace)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// Adds a Metal device with a vertex and a fragment program, the parameter layout of Globals and a
// three-vertex buffer. Tests can change the programs and bindings freely, since each test gets its
// own fixture object.
class GfxDeviceMetalDraws : public GfxDeviceMetalFrames
{
protected:
    void SetUp() override
    {
        // The base must run first: the factory below needs its hook and its shell.
        GfxDeviceMetalFrames::SetUp();
        InitBuiltinShaderParamNames();
        m_Gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceOfType(kGfxRendererMetal));
        // A fatal failure here leaves SetUp at once, with the programs and the buffer not created;
        // TearDown therefore checks m_Gfx before releasing them.
        ASSERT_NE(m_Gfx, nullptr);
        const AutoreleasePool pool;
        const std::string vertex = ProgramBlob("vert", kDrawSource);
        const std::string fragment = ProgramBlob("frag", kDrawSource);
        m_Vertex =
            CreateGpuProgramMetal(*m_Device, m_Gfx->GetMetalClasses(), 23, reinterpret_cast<const uint8_t*>(vertex.data()), vertex.size());
        m_Fragment = CreateGpuProgramMetal(*m_Device, m_Gfx->GetMetalClasses(), 24, reinterpret_cast<const uint8_t*>(fragment.data()),
                                           fragment.size());
        // Indexed by vertex channel, holding the attribute it feeds: channel 0 goes to attribute
        // 0, as declared in kDrawSource. An entry of -1 feeds none.
        m_Vertex->m_VertexInputs[0] = 0;
        // Mirrors the shader's Globals struct at buffer index 0: the 4x4 float matrix fills bytes
        // 0 to 63 and the tint bytes 64 to 79, 80 in all. If the struct changes, this size, the
        // two offsets below and BlockAt must change with it.
        const int32_t globals = m_VertexParameters.AddConstantBuffer("Globals", 80, 0, 0);
        m_VertexParameters.AddMatrixParam("glstate_matrix_mvp", 0, 0, 0, 4, globals);
        m_VertexParameters.AddVectorParam("_Tint", 64, 0, 0, 4, globals);
        // Comes after the parameters are added, because the size is worked out from them.
        m_VertexParameters.ComputeValuesBufferSize();
        VertexChannelLayout layout = {};
        layout.channels[0] = {0, 0, 0, 4};
        m_Declaration = m_Gfx->GetVertexDeclaration(layout);
        m_VertexBuffer = m_Gfx->CreateVertexBuffer();
        // Three positions of four floats, 48 bytes, which gives the 16-byte stride used in Draw.
        const float vertices[12] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
        m_Gfx->UpdateBuffer(m_VertexBuffer, 0, 0, sizeof(vertices), vertices, 0);
    }
    void TearDown() override
    {
        if (m_Gfx != nullptr)
        {
            // The buffer and both programs are released through the device, so they go before it;
            // the base then takes down the shell the device was working with. A test that has
            // already destroyed a program sets its pointer to null, so that it is not released a
            // second time here.
            m_Gfx->DeleteBuffer(m_VertexBuffer);
            m_Gfx->DestroyGpuProgram(m_Vertex);
            m_Gfx->DestroyGpuProgram(m_Fragment);
            KORVA_DELETE(m_Gfx, MemLabel::GfxDevice);
        }
        GfxDeviceMetalFrames::TearDown();
    }

    // Binds the vertex program in slot 1 and the fragment program in slot 2, with their parameter
    // layouts in the same slots. The stages carry a bare pointer into values; with null no values
    // stream is given, for tests that don't look at the tint.
    void BindPrograms(const std::vector<uint8_t>* values)
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = m_Vertex;
        stages.gpuPrograms[2] = m_Fragment;
        stages.parameters[1] = &m_VertexParameters;
        stages.parameters[2] = &m_FragmentParameters;
        stages.parameterData[1] = values != nullptr ? values->data() : nullptr;
        m_Gfx->SetShadersThreadable(stages);
    }

    // Issues one non-indexed triangle-list draw from the fixture's buffer: no index buffer, one
    // stream with a 16-byte stride, one range, and a channel mask of 1 that selects channel 0.
    // Three vertices make one triangle, six make two.
    void Draw(int32_t vertexCount)
    {
        const VertexStreamSource stream = {m_VertexBuffer, 16};
        DrawBuffersRange range = {};
        range.topology = kPrimitiveTriangles;
        range.vertexCount = static_cast<uint32_t>(vertexCount);
        m_Gfx->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, 1u);
    }

    // The 80 bytes the vertex function reads at a bound offset.
    std::vector<float> BlockAt(uint64_t offset)
    {
        // Reads the ring's current buffer through its CPU pointer. The offset must therefore come
        // from a draw whose constants went into that same buffer; with any other buffer current,
        // it would select unrelated bytes. Twenty floats are the 80 bytes of Globals.
        const auto* contents = static_cast<const uint8_t*>(m_Gfx->GetConstantBufferRing().CurrentBuffer()->contents());
        std::vector<float> block(20);
        std::memcpy(block.data(), contents + offset, 80);
        return block;
    }

    // Collects, in draw order, the ring offsets at which constants were bound to vertex buffer
    // index 0. Vertex streams are bound from index 1 and so are filtered out.
    static std::vector<uint64_t> ConstantOffsets(const std::vector<std::string>& trace)
    {
        std::vector<uint64_t> offsets;
        for (const std::string& line : trace)
        {
            const size_t at = line.find("setVertexBuffer:MTLBuffer");
            // Skips the seven characters of "offset:" and lets stoull stop at the first non-digit,
            // so "offset:128 atIndex:0" yields 128.
            if (at != std::string::npos && line.find("atIndex:0") != std::string::npos)
                offsets.push_back(std::stoull(line.substr(line.find("offset:") + 7)));
        }
        return offsets;
    }

    // Created in SetUp and deleted in TearDown. The programs and the buffer below are bare
    // pointers too and are released through this device, never by themselves.
    GfxDeviceMetal* m_Gfx = nullptr;
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    // BindPrograms hands the addresses of both parameter sets to the device. As members they
    // outlive it, since TearDown deletes the device before the fixture is destroyed.
    GpuProgramParameters m_VertexParameters;
    GpuProgramParameters m_FragmentParameters;
    VertexDeclaration* m_Declaration = nullptr;
    GfxBuffer* m_VertexBuffer = nullptr;
};

TEST_F(GfxDeviceMetalDraws, DrawsRecordPipelineStreamsAndConstantBlocks)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Gfx->SetWorldMatrix(world);
    const std::vector<uint8_t> tint = TintValues(0.25f, 0.5f, 0.75f, 1.0f);
    BindPrograms(&tint);
    TakeMetalTrace();
    // Counters are compared as differences from here, so anything counted earlier in the frame
    // does not matter.
    const GfxDeviceStats before = m_Gfx->GetFrameStats();
    Draw(3);
    Draw(6);
    const std::vector<std::string> trace = TakeMetalTrace();
    // One pipeline made and set for both draws; the stream at the first index
    // after the constant buffer.
    EXPECT_EQ(m_Gfx->GetStateCaches().PipelineCount(), 1u);
    EXPECT_EQ(CountLines(trace, "setRenderPipelineState:MTLRenderPipelineState"), 1u);
    EXPECT_EQ(CountLines(trace, "offset:0 atIndex:1"), 2u);
    EXPECT_EQ(CountLines(trace, "drawPrimitives:3 vertexStart:0 vertexCount:3 instanceCount:1"), 1u);
    EXPECT_EQ(CountLines(trace, "drawPrimitives:3 vertexStart:0 vertexCount:6 instanceCount:1"), 1u);
    // Two consecutive blocks, equal, holding the MVP and the tint.
    const std::vector<uint64_t> offsets = ConstantOffsets(trace);
    ASSERT_EQ(offsets.size(), 2u);
    // The 80-byte buffer takes up 128 bytes in the ring, and the 16-byte one in a later test takes
    // 64. The second draw gets a block of its own even though its values are the same, so the
    // first draw's block stays as it was.
    EXPECT_EQ(offsets[1], offsets[0] + 128);
    Matrix4x4f mvp;
    // No view matrix is set in this test, so the expected product is the projection times the
    // world matrix. It uses GetDeviceProjectionMatrix, the projection in the form handed to the
    // GPU, and the result is compared bit for bit.
    MultiplyMatrices4x4(&m_Gfx->GetDeviceProjectionMatrix(), &world, &mvp);
    const std::vector<float> first = BlockAt(offsets[0]);
    EXPECT_EQ(std::memcmp(first.data(), mvp.m_Data, 64), 0);
    EXPECT_EQ(std::vector<float>(first.begin() + 16, first.end()), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(BlockAt(offsets[1]), first);
    EXPECT_EQ(m_Gfx->GetFrameStats().drawCalls - before.drawCalls, 2);
    // One triangle from three vertices plus two from six.
    EXPECT_EQ(m_Gfx->GetFrameStats().primitives - before.primitives, 3);
    m_Gfx->PresentFrame();
}

TEST_F(GfxDeviceMetalDraws, AFailedPipelineSkipsTheDrawAndADestroyedProgramUnbinds)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    BindPrograms(nullptr);
    TakeMetalTrace();
    // The program reads attribute 0; a layout without it and a mask that
    // asks for it leaves the vertex descriptor short.
    m_Vertex->m_VertexInputs[1] = 1;
    const VertexStreamSource stream = {m_VertexBuffer, 16};
    DrawBuffersRange range = {};
    range.vertexCount = 3;
    VertexChannelLayout layout = {};
    layout.channels[1] = {0, 0, 99, 4};
    const GfxDeviceStats before = m_Gfx->GetFrameStats();
    m_Gfx->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Gfx->GetVertexDeclaration(layout), 2u);
    m_Gfx->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Gfx->GetVertexDeclaration(layout), 2u);
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(CountLines(trace, "drawPrimitives"), 0u);
    EXPECT_EQ(m_Gfx->GetFrameStats().drawCalls, before.drawCalls);
    // Two failed draws leave one entry: the failure is kept under its key, so the second draw
    // finds it and adds no other. Neither draw reaches the encoder or the draw counter.
    EXPECT_EQ(m_Gfx->GetStateCaches().PipelineCount(), 1u);
    // Disconnects channel 1 again so that the normal draw below can build its pipeline. That one
    // is added beside the failed entry, giving a count of 2.
    m_Vertex->m_VertexInputs[1] = -1;

    EXPECT_TRUE(m_Gfx->IsShaderActive(ShaderStage::Vertex));
    Draw(3);
    EXPECT_EQ(m_Gfx->GetStateCaches().PipelineCount(), 2u);
    m_Gfx->DestroyGpuProgram(m_Fragment);
    // Cleared so that TearDown does not destroy the same program again.
    m_Fragment = nullptr;
    EXPECT_TRUE(m_Gfx->IsShaderActive(ShaderStage::Vertex));
    EXPECT_FALSE(m_Gfx->IsShaderActive(ShaderStage::Fragment));
    // Its pipelines went with it.
    EXPECT_EQ(m_Gfx->GetStateCaches().PipelineCount(), 0u);
    m_Gfx->PresentFrame();
}

TEST_F(GfxDeviceMetalDraws, ViewportAndScissorFlipOnTheBackBuffer)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    // Opens the pass, so the viewport and scissor calls that follow reach an encoder and show in
    // the trace.
    m_Gfx->Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    TakeMetalTrace();
    // The display is 16 x 8.
    m_Gfx->SetViewport(RectInt{0, 0, 10, 5});
    // Metal counts rows from the top, so y becomes height - y - rectangle height. The viewport
    // gives 8 - 0 - 5 = 3. The scissor covers rows 1 to 21, which flip to -13 to 7 and are clipped
    // to the display: origin 0, height 7. GetViewport still returns the caller's unflipped y.
    m_Gfx->SetScissorRect(RectInt{2, 1, 4, 20});
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(m_Gfx->GetViewport().y, 0);
    EXPECT_EQ(CountLines(trace, "setViewport:(0.000000,3.000000,10.000000,5.000000"), 1u) << trace.front();
    EXPECT_EQ(CountLines(trace, "setScissorRect:(2,0,4,7)"), 1u) << trace.back();
    m_Gfx->PresentFrame();
}

// Covers the two ways a constant buffer can be out of range: too large for the ring, and at index
// 31, one past the last buffer index Metal allows (0 to 30). Both must leave a block size of 0,
// and the draw then binds nothing at index 0.
TEST_F(GfxDeviceMetalDraws, ConstantBuffersOutOfRangeBindNothing)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    GpuProgramParameters wide;
    wide.AddConstantBuffer("Wide", 600000, 0, 0);
    GpuProgramParameters high;
    high.AddConstantBuffer("High", 64, 31, 0);
    for (const GpuProgramParameters* parameters : {&wide, &high})
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = m_Vertex;
        stages.parameters[1] = parameters;
        m_Gfx->SetShadersThreadable(stages);
        EXPECT_EQ(m_Gfx->GetConstantBufferRing().BlockSize(), 0);
    }
    TakeMetalTrace();
    Draw(3);
    EXPECT_EQ(CountLines(TakeMetalTrace(), "atIndex:0"), 0u);
    m_Gfx->PresentFrame();
}
// One row of input and expected result: the first three fields go to CreateRenderColorSurface, the
// others describe the texture that should come out of it.
struct SurfaceCase
{
    int32_t format;
    uint32_t flags;
    int32_t samples;
    uint32_t pixelFormat; // 0: no Metal objects
    // The sample count the texture really gets, which may be lower than the count asked for in
    // samples.
    uint64_t textureSamples;
    uint32_t textureType;
    // Whether a single-sample companion must exist for a multisampled texture to resolve into.
    bool resolve;
};

TEST_F(GfxDeviceMetalDraws, ColorSurfacesGetTheirFormatsAndCompanions)
{
    // With flag 4, format 0 comes out as the sRGB variant of BGRA8, while format 7 without it
    // stays linear RGBA8. The third row asks for 8 samples and gets 4, together with a resolve
    // texture.
    const SurfaceCase cases[] = {
        {0, 4, 1, MTLPixelFormatBGRA8Unorm_sRGB, 1, MTLTextureType2D, false},
        {16, 4, 1, static_cast<uint32_t>(11), 1, MTLTextureType2D, false},
        {7, 0, 8, MTLPixelFormatRGBA8Unorm, 4, MTLTextureType2DMultisample, true},
        // Render texture format 3 has no pixel format; an outside texture
        // owns nothing.
        {3, 0, 1, 0, 0, 0, false},
        {0, kSurfaceCreateFailed, 1, 0, 0, 0, false},
    };
    for (const SurfaceCase& row : cases)
    {
        SCOPED_TRACE(row.format);
        const TextureID id = m_Gfx->CreateTextureID();
        RenderSurfaceHandle handle = m_Gfx->CreateRenderColorSurface(id, 16, 16, row.samples, 1, 2, row.format, row.flags);
        auto* surface = static_cast<RenderSurfaceMetal*>(handle);
        if (row.pixelFormat == 0)
        {
            EXPECT_EQ(surface->texture, nullptr);
            EXPECT_EQ(surface->resolveTexture, nullptr);
            // A surface that could not be made is still returned as a valid handle. Callers have
            // to look at this flag, not at the handle, and must still destroy it.
            EXPECT_NE(surface->flags & kSurfaceCreateFailed, 0u);
        }
        else
        {
            ASSERT_NE(surface->texture, nullptr);
            EXPECT_EQ(surface->texture->pixelFormat(), row.pixelFormat);
            EXPECT_EQ(surface->texture->sampleCount(), row.textureSamples);
            EXPECT_EQ(surface->texture->textureType(), row.textureType);
            // The identifier is bound to the surface's own texture, also when that is multisampled
            // and a resolve texture exists beside it.
            EXPECT_EQ(m_Gfx->GetTextureTable().GetMetalTextureForID(id), surface->texture);
            ASSERT_EQ(surface->resolveTexture != nullptr, row.resolve);
            if (row.resolve)
            {
                EXPECT_EQ(surface->resolveTexture->sampleCount(), 1u);
            }
        }
        m_Gfx->DestroyRenderSurface(handle);
        // Destroying the surface also removes its identifier from the texture table, so no later
        // lookup can find the released texture.
        EXPECT_EQ(m_Gfx->GetTextureTable().GetMetalTextureForID(id), nullptr);
    }
}

// Aliases one source onto two surfaces. The one that matches it in identifier and size keeps its
// own flag word, 0; the 8 x 8 one differs in size and takes over the source's flag word, 4.
TEST_F(GfxDeviceMetalDraws, AliasOfTheSameSurfaceKeepsItsFlagWord)
{
    const TextureID id = m_Gfx->CreateTextureID();
    RenderSurfaceHandle source = m_Gfx->CreateRenderColorSurface(id, 16, 16, 1, 1, 2, 0, 0);
    m_Gfx->SetSurfaceLoadStoreAction(source, 4, 0);
    RenderSurfaceHandle other = m_Gfx->CreateRenderColorSurface(id, 16, 16, 1, 1, 2, 0, 0);
    RenderSurfaceHandle smaller = m_Gfx->CreateRenderColorSurface(id, 8, 8, 1, 1, 2, 0, 0);
    m_Gfx->AliasRenderSurfacePlatform(other, source);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(other)->metalFlags, 0u);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(other)->texture, static_cast<RenderSurfaceMetal*>(source)->texture);
    m_Gfx->AliasRenderSurfacePlatform(smaller, source);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(smaller)->metalFlags, 4u);
    for (RenderSurfaceHandle handle : {source, other, smaller})
    {
        // Each owns its references; the identifier goes with the first.
        static_cast<RenderSurfaceMetal*>(handle)->textureID = 0;
        m_Gfx->DestroyRenderSurface(handle);
    }
    // The surfaces had their identifier zeroed before they were destroyed, so the shared table
    // entry is dropped here, once.
    m_Gfx->DeleteTexture(id);
}

// Describes one colour target with an optional depth. Zeroing leaves the first mip level and load
// and store actions of 0; the face has to be set to -1 by hand, because 0 is itself a cube face.
RenderTargetSetup TargetsOf(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    return setup;
}

TEST_F(GfxDeviceMetalDraws, PassesTakeTheSetupsActionsResolvesAndClears)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    RenderSurfaceHandle color = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 32, 32, 4, 1, 2, 7, 0);
    RenderSurfaceHandle depth = m_Gfx->CreateRenderDepthSurface(m_Gfx->CreateTextureID(), 32, 32, 4, 2, 2, 0);
    RenderTargetSetup setup = TargetsOf(color, depth);
    setup.colorStoreAction[0] = 1;
    m_Gfx->SetRenderTargets(setup);
    TakeMetalTrace();
    // Flags 1, 2 and 4 stand for colour, depth and stencil, so 7 clears all three. Depth is stored
    // reversed: 1 - 0.25 gives the 0.75 expected in the trace.
    m_Gfx->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 0.25f, 3);
    std::vector<std::string> trace = TakeMetalTrace();
    // The multisampled colour resolves under don't care; the depth is not
    // kept (no store-and-resolve on this device) and clears reversed.
    EXPECT_EQ(CountLines(trace, "load:clear store:resolve resolve:MTLTexture"), 1u) << trace.front();
    EXPECT_EQ(CountLines(trace, "depth MTLTexture"), 1u);
    EXPECT_EQ(CountLines(trace, "load:clear store:dontcare clear:0.750000"), 1u);
    EXPECT_EQ(CountLines(trace, "stencil MTLTexture"), 1u);
    // The same targets with other actions change nothing.
    const int32_t switches = m_Gfx->GetFrameStats().renderTargetSwitches;
    setup.colorLoadAction[0] = 2;
    // The comparison of old and new targets looks at the surfaces, not the actions, so this call
    // neither counts as a switch nor ends the open pass.
    m_Gfx->SetRenderTargets(setup);
    EXPECT_EQ(m_Gfx->GetFrameStats().renderTargetSwitches, switches);
    EXPECT_TRUE(TakeMetalTrace().empty());

    // A cube with mipmaps: the level clamps to the last, face 7 to 5.
    RenderSurfaceHandle cube = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 8, 8, 1, 1, 4, 7, 2);
    RenderTargetSetup cubeSetup = TargetsOf(cube, nullptr);
    // An 8 x 8 surface has the levels 8, 4, 2 and 1, numbered 0 to 3, so 9 becomes 3. Faces run
    // from 0 to 5, so 7 becomes 5.
    cubeSetup.mipLevel = 9;
    cubeSetup.cubemapFace = 7;
    m_Gfx->SetRenderTargets(cubeSetup);
    // Clears depth alone although no depth is attached. This opens the pass, while the colour
    // attachment has to load its old contents.
    m_Gfx->Clear(2, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    trace = TakeMetalTrace();
    EXPECT_EQ(CountLines(trace, "level:3 slice:5 load:load store:store"), 1u) << trace.back();
    m_Gfx->PresentFrame();
    for (RenderSurfaceHandle handle : {color, depth, cube})
        m_Gfx->DestroyRenderSurface(handle);
}

// From feature set 4 (store-and-resolve) a multisampled depth surface gets
// single-sample depth and stencil companions at creation, and its pass
// resolves into them; the multisampled depth itself is never stored.
TEST_F(GfxDeviceMetalFrames, MultisampledDepthResolvesFromFeatureSet4)
{
    // The device's caps decide it: a record for this test when none exists.
    const bool madeCaps = GetGraphicsCaps() == nullptr;
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    for (const bool featureSet4 : {true, false})
    {
        SCOPED_TRACE(featureSet4);
        // Must precede the device's creation, because the capability checked below is worked out
        // then. That is also why this test makes its own device for each setting instead of using
        // the fixture that creates one in SetUp.
        m_Device->SetFeatureSet(4, featureSet4);
        auto* gfx = static_cast<GfxDeviceMetal*>(CreateGfxDeviceOfType(kGfxRendererMetal));
        ASSERT_NE(gfx, nullptr);
        ASSERT_EQ(GetGraphicsCaps()->hasStoreAndResolve, featureSet4);
        {
            const AutoreleasePool pool;
            gfx->BeginFrame();
            RenderSurfaceHandle color = gfx->CreateRenderColorSurface(gfx->CreateTextureID(), 16, 16, 4, 1, 2, 7, 0);
            RenderSurfaceHandle depth = gfx->CreateRenderDepthSurface(gfx->CreateTextureID(), 16, 16, 4, 2, 2, 0);
            const auto* real = static_cast<const RenderSurfaceMetal*>(depth);
            EXPECT_EQ(real->singleSampleDepth != nullptr, featureSet4);
            EXPECT_EQ(real->singleSampleStencil != nullptr, featureSet4);
            gfx->SetRenderTargets(TargetsOf(color, depth));
            TakeMetalTrace();
            gfx->Clear(7, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
            const std::vector<std::string> trace = TakeMetalTrace();
            if (featureSet4)
            {
                EXPECT_EQ(
                    CountLines(trace, "depth " + MetalTraceObject(real->texture) +
                                          " level:0 slice:0 load:clear store:resolve resolve:" + MetalTraceObject(real->singleSampleDepth)),
                    1u);
                // The stencil has no resolve.
                EXPECT_EQ(CountLines(trace, "resolve:" + MetalTraceObject(real->singleSampleStencil)), 0u);
            }
            else
            {
                // Without store-and-resolve there are no companions, so the multisampled depth is
                // simply dropped when the pass ends.
                EXPECT_EQ(CountLines(trace, "depth " + MetalTraceObject(real->texture) + " level:0 slice:0 load:clear store:dontcare"), 1u);
            }
            gfx->PresentFrame();
            // Both surfaces are destroyed through this round's device, which is deleted right
            // after.
            gfx->DestroyRenderSurface(color);
            gfx->DestroyRenderSurface(depth);
        }
        KORVA_DELETE(gfx, MemLabel::GfxDevice);
    }
    // A record that existed before the test belongs to someone else and is left alone.
    if (madeCaps)
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}

TEST_F(GfxDeviceMetalDraws, ReadbackUsesTheResolveAndGrabsNeedAPass)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    RenderSurfaceHandle color = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 8, 8, 4, 1, 2, 7, 0);
    m_Gfx->SetRenderTargets(TargetsOf(color, nullptr));
    m_Gfx->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    ImageReference image(8, 8, 32, 4, pixels.data());
    // The surface is multisampled, so the pixels have to come from its resolve texture. 0.2, 0.4,
    // 0.6 and 0.8 times 255 give 51, 102, 153 and 204 in RGBA order. Checking the first and the
    // last pixel shows that the whole 8 x 8 area was copied.
    ASSERT_TRUE(m_Gfx->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{51, 102, 153, 204}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), (std::vector<uint8_t>{51, 102, 153, 204}));

    // The back buffer (BGRA8) into an RGBA8 texture: a grab across formats,
    // only inside an open pass.
    RenderSurfaceHandle grabbed = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 4, 4, 1, 1, 2, 7, 0);
    MTLTexture* target = static_cast<RenderSurfaceMetal*>(grabbed)->texture;
    m_Gfx->SetRenderTargets(TargetsOf(m_Shell->KorvaGetMainDisplayColorSurface(), nullptr));
    // The targets have just been switched and nothing has opened a pass yet, so this grab must
    // copy nothing.
    m_Gfx->GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 4, 4);
    // Filled with 7 so that the zeros expected below can only have come from the texture.
    std::vector<uint8_t> texel(4, 7);
    target->getBytes_bytesPerRow_fromRegion_mipmapLevel(texel.data(), 4, MTLRegionMake2D(0, 0, 1, 1), 0);
    EXPECT_EQ(texel, (std::vector<uint8_t>{0, 0, 0, 0}));
    // Opens the pass on the display, which lets the next grab copy.
    m_Gfx->Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Two columns left of the source are cut off: the rest keeps its place.
    m_Gfx->GrabIntoRenderTexture(grabbed, nullptr, -2, 0, 4, 4);
    target->getBytes_bytesPerRow_fromRegion_mipmapLevel(texel.data(), 4, MTLRegionMake2D(2, 0, 1, 1), 0);
    EXPECT_EQ(texel, (std::vector<uint8_t>{255, 0, 0, 255}));
    target->getBytes_bytesPerRow_fromRegion_mipmapLevel(texel.data(), 4, MTLRegionMake2D(1, 0, 1, 1), 0);
    EXPECT_EQ(texel, (std::vector<uint8_t>{0, 0, 0, 0}));
    m_Gfx->PresentFrame();
    m_Gfx->DestroyRenderSurface(color);
    m_Gfx->DestroyRenderSurface(grabbed);
}
TEST_F(GfxDeviceMetalDraws, FinalBlitKeepsOnePipelinePerTargetFormat)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    m_Gfx->Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const TextureID sourceID = m_Gfx->CreateTextureID();
    RenderSurfaceHandle source = m_Gfx->CreateRenderColorSurface(sourceID, 8, 8, 1, 1, 2, 7, 0);
    RenderSurfaceHandle bgra = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
    RenderSurfaceHandle rgba = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 8, 8, 1, 1, 2, 7, 0);
    RenderSurfaceHandle display = m_Shell->KorvaGetMainDisplayColorSurface();
    // Carries the state between the two steps: BlitToDisplayMetal records the target and readies
    // the pipeline, and DrawBlitToDisplayMetal, which takes no target, draws with them.
    MetalBlitter blitter;
    ASSERT_TRUE(BlitToDisplayMetal(blitter, *m_Gfx, display));
    ASSERT_NE(blitter.pipeline, nullptr);
    // By creation number: a new pipeline may reuse the old one's address.
    const std::string first = MetalTraceObject(blitter.pipeline);
    // The display and another BGRA8 target share the pipeline; RGBA8 makes
    // another and forgets it.
    EXPECT_TRUE(BlitToDisplayMetal(blitter, *m_Gfx, bgra));
    EXPECT_EQ(MetalTraceObject(blitter.pipeline), first);
    EXPECT_TRUE(BlitToDisplayMetal(blitter, *m_Gfx, rgba));
    EXPECT_NE(MetalTraceObject(blitter.pipeline), first);
    // Replacing the pipeline must release the old one, which leaves a single live pipeline.
    EXPECT_EQ(MetalLiveObjects("MTLRenderPipelineState"), 1);
    EXPECT_EQ(blitter.lastTarget, rgba);
    TakeMetalTrace();
    DrawBlitToDisplayMetal(blitter, *m_Gfx, sourceID);
    const std::vector<std::string> trace = TakeMetalTrace();
    EXPECT_EQ(CountLines(trace, "load:dontcare store:store"), 1u);
    EXPECT_EQ(CountLines(trace, "setFragmentTexture:MTLTexture"), 1u);
    EXPECT_EQ(CountLines(trace, "drawIndexedPrimitives:3 indexCount:6 indexType:0"), 1u);
    // One end belongs to the device's pass, still open from the clear above, the other to the
    // blit's own pass. Metal allows one active encoder per command buffer, so the first must end
    // before the second starts.
    EXPECT_EQ(CountLines(trace, "endEncoding"), 2u);
    // The device's own pass is not reopened by the blit.
    EXPECT_EQ(m_Gfx->GetRenderEncoder(), nullptr);
    // An identifier without a texture must be turned down before any pass is touched, hence the
    // empty trace.
    DrawBlitToDisplayMetal(blitter, *m_Gfx, 9999);
    EXPECT_TRUE(TakeMetalTrace().empty());
    m_Gfx->PresentFrame();
    for (RenderSurfaceHandle handle : {source, bgra, rgba})
        m_Gfx->DestroyRenderSurface(handle);
}

TEST_F(GfxDeviceMetalDraws, ClearQuadRestoresWhatItChanged)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    BindPrograms(nullptr);
    GfxStencilState stencil = {};
    stencil.readMask = 1;
    // Reference 7, wireframe and the translated world matrix are all chosen to differ from what
    // the clear itself uses, so a missing restore would show.
    m_Gfx->SetStencilState(m_Gfx->CreateStencilState(stencil), 7);
    m_Gfx->SetRasterState(m_Gfx->CreateRasterState(GfxRasterState{2, 0, 0.0f}));
    m_Gfx->SetWireframe(true);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    m_Gfx->SetWorldMatrix(world);
    const Matrix4x4f projection = m_Gfx->GetProjectionMatrix();
    TakeMetalTrace();
    // The pass is already open by now, so the clear is drawn as a quad and has to borrow the
    // device's programs, matrices and stencil, raster and fill state.
    m_Gfx->Clear(1, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), 0.3f, 0);
    std::vector<std::string> trace = TakeMetalTrace();
    // Inside the open pass: a quad through the clear programs, wireframe off.
    EXPECT_EQ(CountLines(trace, "drawIndexedPrimitives:3 indexCount:6"), 1u);
    EXPECT_EQ(CountLines(trace, "setTriangleFillMode:0"), 1u);
    EXPECT_EQ(CountLines(trace, "renderCommandEncoder"), 0u);
    // The device's own record of its state is put back as soon as the clear returns; the encoder
    // catches up with the next draw, as the trace of that draw shows.
    EXPECT_EQ(m_Gfx->GetBoundProgram(1), m_Vertex);
    EXPECT_EQ(m_Gfx->GetBoundProgram(2), m_Fragment);
    EXPECT_TRUE(m_Gfx->GetWireframe());
    EXPECT_EQ(std::memcmp(m_Gfx->GetWorldMatrix().m_Data, world.m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(m_Gfx->GetProjectionMatrix().m_Data, projection.m_Data, 64), 0);
    // The next draw sets its own pipeline and the saved stencil reference.
    Draw(3);
    trace = TakeMetalTrace();
    EXPECT_EQ(CountLines(trace, "setRenderPipelineState:"), 1u);
    EXPECT_EQ(CountLines(trace, "setStencilReferenceValue:7"), 1u);
    EXPECT_EQ(CountLines(trace, "setTriangleFillMode:1"), 1u);
    m_Gfx->PresentFrame();
}
// Places a 16-byte value at offset 16 of a 16-byte buffer, so it would fill bytes 16 to 31,
// entirely past the end.
TEST_F(GfxDeviceMetalDraws, AValuePastItsConstantBufferIsNotWritten)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    GpuProgramParameters small;
    const int32_t buffer = small.AddConstantBuffer("Small", 16, 0, 0);
    small.AddVectorParam("_Tint", 16, 0, 0, 4, buffer);
    small.ComputeValuesBufferSize();
    GfxShaderStages stages = {};
    stages.gpuPrograms[1] = m_Vertex;
    stages.parameters[1] = &small;
    m_Gfx->SetShadersThreadable(stages);
    const std::vector<uint8_t> tint = TintValues(9.0f, 9.0f, 9.0f, 9.0f);
    stages.parameterData[1] = tint.data();
    m_Gfx->SetShadersThreadable(stages);
    // The block is 64 bytes; the buffer's 16 end before the value.
    std::vector<float> block(16);
    // The ring's block is larger than the buffer, so a stray write would still land inside these
    // 64 bytes. The value 9 occurs nowhere else, which makes such a write easy to find.
    std::memcpy(block.data(), m_Gfx->GetConstantBufferRing().BlockAddress(1, 0), 64);
    EXPECT_EQ(std::count(block.begin(), block.end(), 9.0f), 0);
    m_Gfx->PresentFrame();
}
} // namespace
namespace
{
// Inside an open pass with depth and stencil attached, the clear quad writes
// only what its flags name: colour alone leaves depth, depth writes through an
// always-passing compare.
TEST_F(GfxDeviceMetalDraws, ClearQuadWritesOnlyWhatItsFlagsName)
{
    const AutoreleasePool pool;
    m_Gfx->BeginFrame();
    RenderSurfaceHandle color = m_Gfx->CreateRenderColorSurface(m_Gfx->CreateTextureID(), 32, 32, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = m_Gfx->CreateRenderDepthSurface(m_Gfx->CreateTextureID(), 32, 32, 1, 2, 2, 0);
    m_Gfx->SetRenderTargets(TargetsOf(color, depth));
    BindPrograms(nullptr);
    // The draw opens the pass, so each clear in the loop below becomes a quad and starts no
    // encoder.
    Draw(3);
    struct Row
    {
        uint32_t flags;
        const char* state;
        uint32_t mask;
    };
    // Compare 7 is Metal's always-pass function, so the quad is never rejected by existing depth.
    // A colour mask of 15 writes all four channels and 0 writes none, so clearing depth or stencil
    // leaves the colour as it was.
    const Row rows[] = {
        {1, "(compare 7 write 0 front yes back yes", 15},
        {2, "(compare 7 write 1 front yes back yes", 0},
        {4, "(compare 7 write 0 front yes back yes", 0},
    };
    for (const Row& row : rows)
    {
        TakeMetalTrace();
        m_Gfx->Clear(row.flags, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 3);
        const std::vector<std::string> trace = TakeMetalTrace();
        EXPECT_EQ(CountLines(trace, "drawIndexedPrimitives:3 indexCount:6"), 1u) << row.flags;
        EXPECT_EQ(CountLines(trace, "renderCommandEncoder"), 0u) << row.flags;
        EXPECT_EQ(CountLines(trace, row.state), 1u) << row.flags;
        // The blank after the number ends it, so a longer mask that begins with the same digits
        // does not match.
        EXPECT_EQ(CountLines(trace, "mask " + std::to_string(row.mask) + " "), 1u) << row.flags;
    }
    m_Gfx->PresentFrame();
    m_Gfx->DestroyRenderSurface(color);
    m_Gfx->DestroyRenderSurface(depth);
}
} // namespace
