// Compute at level 3 behind the client made by the factory for type 11: a
// kernel's values read back through the threaded client equal those of the
// device called directly, and the unthreaded client's fixed arrays of 16
// compute constant buffers clamp a longer call. Mesa is opaque to
// ThreadSanitizer, so this runs under AddressSanitizer only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The shell's API value that asks type 11 for the compute level.
constexpr int32_t kComputeAPI = 4;
constexpr uint32_t kValues = 16;

constexpr const char* kKernel = "#version 310 es\n"
                                "layout(local_size_x = 4) in;\n"
                                "layout(std140, binding = 1) uniform Params { uint base; uint scale; };\n"
                                "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                                "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * scale + base; }\n";

// The kernel through the device interface alone, as the compute-shader asset
// drives it: reflect, make the buffers, prepare, bind, dispatch directly and
// indirectly, read back. The second buffer's first 8 values come from the
// indirect dispatch of 2 groups.
std::vector<uint32_t> RunKernel(GfxDevice& device, std::string& error)
{
    std::vector<uint32_t> values(2 * kValues, 0xDEADu);
    ComputeProgram* kernel = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(kKernel), std::strlen(kKernel));
    if (kernel == nullptr)
    {
        error = "no kernel";
        return {};
    }
    ComputeKernelResourcesGLES resources;
    std::vector<ComputeConstantBufferRecordGLES> blocks;
    std::vector<ComputeUniformRecordGLES> uniforms;
    device.ResolveComputeProgramResources(kernel, &blocks, &resources, &uniforms, false);
    if (resources.constantBufferBindings.size() != 1 || resources.buffers.size() != 1 || resources.threadGroupSize[0] != 4)
    {
        error = "the kernel's resources were not reflected";
        device.DestroyComputeProgram(kernel);
        return {};
    }
    const uint32_t blockSize = 16;
    ComputeBufferID block = 0;
    device.CreateComputeConstantBuffers(1, &blockSize, &block);
    const ComputeBufferID outputs[2] = {device.CreateComputeBufferID(), device.CreateComputeBufferID()};
    const ComputeBufferID arguments = device.CreateComputeBufferID();
    for (ComputeBufferID output : outputs)
        device.CreateComputeBuffer(output, kValues, 4, 0);
    device.CreateComputeBuffer(arguments, 3, 4, 0);
    const uint32_t groups[3] = {2, 1, 1};
    device.SetComputeBufferData(arguments, groups, sizeof(groups));

    device.PrepareComputeResource(kernel);
    const uint32_t params[4] = {7, 3, 0, 0};
    const uint32_t offset = 0;
    const int32_t binding = resources.constantBufferBindings[0].unit;
    device.UpdateComputeConstantBuffers(1, &block, 1, sizeof(params), reinterpret_cast<const uint8_t*>(params), &blockSize, &offset,
                                        &binding);
    // The lists are read by address: they live until the read-back, which
    // waits for the render thread.
    const ComputeRandomWriteGLES writes[2] = {{outputs[0], resources.buffers[0].unit, -1, -1},
                                              {outputs[1], resources.buffers[0].unit, -1, -1}};
    const ComputeResourceListGLES<ComputeRandomWriteGLES> first = {1, &writes[0]};
    const ComputeResourceListGLES<ComputeRandomWriteGLES> second = {1, &writes[1]};
    device.UpdateComputeResources(nullptr, nullptr, nullptr, &first);
    device.DispatchComputeProgram(kernel, kValues / 4, 1, 1);
    device.PrepareComputeResource(kernel);
    device.UpdateComputeResources(nullptr, nullptr, nullptr, &second);
    device.DispatchComputeProgramIndirect(kernel, arguments, 0);
    device.GetComputeBufferData(outputs[0], values.data(), kValues * 4);
    device.GetComputeBufferData(outputs[1], values.data() + kValues, kValues * 4);

    device.DestroyComputeBuffer(arguments);
    for (ComputeBufferID output : outputs)
        device.DestroyComputeBuffer(output);
    device.DestroyComputeConstantBuffers(1, &block);
    device.DestroyComputeProgram(kernel);
    return values;
}

// The client for type 11 at the compute level, made the main device and
// destroyed before the set-up is undone.
class ClientWorld
{
public:
    ~ClientWorld()
    {
        if (m_Client != nullptr)
            DestroyGfxDevice();
    }
    GfxDeviceClient* Create(uint32_t flags)
    {
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3, flags));
        if (m_Client != nullptr)
            InstallGfxDeviceForTests(m_Client);
        return m_Client;
    }
    GLESTestShell& Shell() { return m_Setup.Shell(); }

private:
    GlesFactorySetup m_Setup{16, 16, kComputeAPI};
    GfxDeviceClient* m_Client = nullptr;
};
} // namespace

TEST(GlesComputeClient, AKernelReadsBackTheSameThroughTheThreadedClientAsDirect)
{
    ASSERT_EQ(GetRequestedGLDeviceLevel(kGfxRendererOpenGLES3, kComputeAPI), kGLLevelES31);
    std::string error;
    std::vector<uint32_t> direct;
    {
        GlesRecordedDevice gles;
        ASSERT_TRUE(gles.Start(kGLLevelES31, 16, 16));
        gles.Record().SetLogArguments(false);
        direct = RunKernel(gles.Device(), error);
    }
    ASSERT_EQ(direct.size(), 2u * kValues) << error;
    for (uint32_t i = 0; i < kValues; ++i)
    {
        EXPECT_EQ(direct[i], i * 3u + 7u) << i;
        EXPECT_EQ(direct[kValues + i], i < 8 ? i * 3u + 7u : 0u) << i;
    }

    ClientWorld world;
    GfxDeviceClient* client = world.Create(kGfxCreateThreaded);
    ASSERT_NE(client, nullptr) << world.Shell().GetLastError();
    ASSERT_NE(client->GetWorker(), nullptr);
    EXPECT_EQ(RunKernel(*client, error), direct) << error;
    client->Finish();
    // Every step crossed to the render thread.
    for (uint32_t code : {kGfxCommandCreateComputeProgram, kGfxCommandResolveComputeProgramResources,
                          kGfxCommandCreateComputeConstantBuffers, kGfxCommandUpdateComputeConstantBuffers, kGfxCommandCreateComputeBuffer,
                          kGfxCommandSetComputeBufferData, kGfxCommandPrepareComputeResource, kGfxCommandUpdateComputeResources,
                          kGfxCommandDispatchComputeProgram, kGfxCommandDispatchComputeProgramIndirect, kGfxCommandGetComputeBufferData})
        EXPECT_GE(client->GetWorker()->GetExecutedCount(code), 1) << code;
}

// Calls pass at most 16 constant buffers: a 17th is left out with an assert
// entry, gets the id 0 and is bound nowhere.
TEST(GlesComputeClient, ASeventeenthConstantBufferIsClamped)
{
    ClientWorld world;
    GfxDeviceClient* client = world.Create(0);
    ASSERT_NE(client, nullptr) << world.Shell().GetLastError();
    ASSERT_EQ(client->GetWorker()->GetThread(), nullptr) << "the calls go straight to the device";
    auto& real = *static_cast<GfxDeviceGLES*>(client->GetRealDevice());
    ASSERT_TRUE(GetGraphicsCaps()->hasComputeShaders);

    constexpr uint32_t kCount = 17;
    std::vector<uint32_t> sizes(kCount, 16);
    std::vector<ComputeBufferID> ids(kCount, 99);
    LogCapture log;
    client->CreateComputeConstantBuffers(kCount, sizes.data(), ids.data());
    EXPECT_EQ(LogCapture::Count("More than 16 compute constant buffers in one call; the rest are ignored"), 1);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_NE(ids[i], 0u) << i;
    EXPECT_EQ(ids[16], 0u);

    std::vector<uint8_t> data(kCount * 16, 1);
    std::vector<uint32_t> offsets(kCount);
    std::vector<int32_t> bindings(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        offsets[i] = i * 16;
        bindings[i] = static_cast<int32_t>(i);
    }
    client->UpdateComputeConstantBuffers(kCount, ids.data(), 0x1FFFF, data.size(), data.data(), sizes.data(), offsets.data(),
                                         bindings.data());
    EXPECT_EQ(LogCapture::Count("More than 16 compute constant buffers in one call; the rest are ignored"), 2);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        GLint bound = -1;
        real.GetApi().glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, i, &bound);
        EXPECT_EQ(bound != 0, i < 16) << i;
    }
    client->DestroyComputeConstantBuffers(kCount, ids.data());
    EXPECT_EQ(LogCapture::Count("More than 16 compute constant buffers in one call; the rest are ignored"), 3);
}
