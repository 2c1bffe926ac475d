// The test scene (GfxTestScene.h) and the calls it lacks, so that every
// command the client can write is written, on a null device directly and
// through threaded clients with an 8 MiB and a 64 KiB ring: the device's
// command logs are the same bit for bit. Where they differ, both sequences
// are printed from the first difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxCommands.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "Runtime/GfxDevice/Tests/ThreadedClientTestSupport.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

namespace
{
using ThreadedClientTestSupport::CallNames;

// Programs for the null device: the scene program's parameters, no code.
GpuProgram* MakeSceneLikeProgram(const char*, GpuProgramCreationOutput& output)
{
    // Both parameters are added before ComputeValuesBufferSize, which can only account for what is
    // already there. The GpuProgram returned carries nothing itself; the parameters travel back
    // through output.
    GpuProgramParameters& parameters = output.CreateParameters();
    parameters.AddVectorParam("_Color", 0, 0, 0, 4, -1);
    parameters.AddTextureParam("_MainTex", 0, 0, 2);
    parameters.ComputeValuesBufferSize();
    return new GpuProgram();
}

// It adds nothing to ThreadSharedObject: the three release commands only need an object with a
// reference count that the test can read back after Finish.
struct SharedThing final : ThreadSharedObject
{
};

// A job that writes its output's mapped vertices.
void FillMappedVertices(void* output)
{
    auto* mapped = static_cast<GeometryJobOutput*>(output);
    // A null pointer means there is no mapped memory for this job, so it writes nothing instead of
    // crashing.
    if (mapped->vertexPointer != nullptr)
        std::memset(mapped->vertexPointer, 0x11, mapped->vertexBytes);
}
void FillJobVertices(DynamicGeometryJobSet* set, int32_t index)
{
    // The index picks both the job and its fill byte, so the two jobs leave different data: job 0
    // writes 3 * 12 = 36 bytes of 0x22, job 1 writes 2 * 12 = 24 bytes of 0x23. The jobs start
    // with null pointers and write only once the device has given them memory.
    DynamicGeometryJob& job = set->jobs[index];
    if (job.vertexPointer != nullptr)
        std::memset(job.vertexPointer, 0x22 + index, static_cast<size_t>(job.vertexCount) * job.stride);
}
// Nothing to free: the set and its jobs are statics of MakeTheMissingCalls.
void ReleaseJobSet(void*)
{
}
void PluginEventForTheLog(int32_t)
{
}

// The calls the scene does not make, each of them on a path both devices
// take alike: data the device reads by address stays alive until Finish.
void MakeTheMissingCalls(GfxDevice& device, GfxTestScene::SceneContext& scene)
{
    device.InvalidateState();
    device.SetFrameResourceCount(3);
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(1);
    // The switches that are turned on here and straight off again put both values into the log and
    // leave the later calls running with the switch off. Stereo mode below is handled the same
    // way.
    device.SetInvertProjectionMatrix(true);
    device.SetInvertProjectionMatrix(false);
    device.BlendBarrier();
    device.SetSRGBWrite(true);
    device.SetSRGBWrite(false);
    device.SetWireframe(true);
    device.SetWireframe(false);
    Matrix4x4f mirrored;
    mirrored.SetIdentity();
    device.SetWorldMatrixAndType(mirrored, 4);
    device.UpdateViewProjectionMatrix();
    device.SetGlobalDepthBias(1.0f, 2.0f);
    device.SetStereoTarget(1);
    device.SetStereoMode(1, 0.5f);
    device.SetStereoMode(0, 0.0f);
    device.NotifyExtensionModule(1, 2);
    device.SetActiveDisplay(0, nullptr);
    device.AsyncResourceUpload(2, 4, 0);
    device.SyncAsyncResourceUpload(7, nullptr, 2, 4);
    device.BroadcastPluginEvent(5);
    device.IssuePluginEvent(&PluginEventForTheLog, 6);
    device.Flush();
    // The wait needs the number the insert returned, so the two cannot change places.
    const uint32_t fence = device.InsertCPUFence();
    device.WaitOnCPUFence(fence);
    device.BeginFrameStats();
    device.EndFrameStats();
    device.SaveStats();
    device.RestoreStats();
    device.ResetDeviceState(false);
    device.AcquireThreadOwnership();
    device.ReleaseThreadOwnership();

    // Programs and shader data.
    GpuProgramCreationOutput output;
    // The length 14 counts the characters of the source without its terminating zero. The answer
    // is null, so there is no program to destroy afterwards.
    EXPECT_EQ(device.CreateGpuProgram(4, "void main() {}", 14, output), nullptr) << "the null device makes no GLSL programs";
    // The program is created here but not deleted here: DestroyGpuProgram is its last use, so it
    // has to be named before that.
    GpuProgram* named = new GpuProgram();
    device.SetGpuProgramName(named, "program");
    device.DestroyGpuProgram(named);
    device.DestroySubProgram(new SubProgram());
    const GfxTextureBinding bindings[2] = {{0, 0, scene.Checker()}, {1, 1, scene.SurfaceTexture()}};
    device.SetTextures(ShaderStage::Fragment, 2, bindings);
    // The sheet is passed by address and may be read until Finish returns. It therefore lives on
    // the heap under its reference count, and the test gives up its own reference only after
    // Finish.
    auto* shared = new ShaderPropertySheet(MemLabel::Material);
    shared->SetVector(GfxTestScene::PropertyId("_Color"), {0.5f, 0.25f, 1, 1}, 0);
    device.SetShaderPropertiesShared(*shared);
    static const uint8_t kConstants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    device.UpdateConstantBuffer(7, sizeof(kConstants), kConstants);
    // The empty update, size 0 with no data, is a case of its own beside the 8 byte one.
    device.UpdateConstantBuffer(8, 0, nullptr);
    device.NotifyApplyPass(nullptr);

    // Textures.
    static std::vector<uint8_t> texels(256 * 4, 0x40);
    const TextureID texture = device.CreateTextureID();
    // The texels are static and 1024 bytes long, exactly one 16 x 16 image of 4 bytes a texel. The
    // later uploads read fewer bytes from the same array, for example 4 * 4 * 2 * 4 = 128 for the
    // 3D texture, so none of them runs past its end.
    device.UploadTexture2D(texture, 2, texels.data(), texels.size(), 16, 16, 4, 1, 1, 0, 0);
    device.UploadTextureSubData2D(texture, texels.data(), 64, 0, 2, 2, 4, 4, 4, 0);
    device.UploadTextureCube(texture, texels.data(), 6 * 16, 16, 2, 4, 1, 0, 0);
    device.UploadTexture3D(texture, texels.data(), 128, 4, 4, 2, 4, 1, 0);
    device.UploadTexture2DArray(texture, texels.data(), 64, 4, 4, 2, 4, 1, 0, 0);
    device.UploadTextureCubeArray(texture, texels.data(), 16, 2, 2, 4, 1, 0, 0);
    device.RegisterNativeTexture(texture, 0x1234, 2);
    device.UnregisterNativeTexture(texture);
    device.CopyTexture(scene.Checker(), texture);
    device.CopyTextureElement(scene.Checker(), 0, 0, 0, texture, 0, 0, 0);
    device.CopyTextureRegion(scene.Checker(), 0, 0, 0, 1, 2, 3, 4, texture, 0, 0, 0, 5, 6);
    // This call returns a value, so a threaded client has to hand back what the device answered;
    // the same check therefore runs for the direct and the threaded device.
    const RectInt tile = device.CreateSparseTexture(texture, 2, 64, 64, 4, 1);
    EXPECT_EQ(tile.width, 32) << "the device's answer";
    device.UploadSparseTextureTile(texture, 0, 0, 0, texels.data(), 64, 16);
    // A tile without data: null and size 0, next to the call above that brings 64 bytes.
    device.UploadSparseTextureTile(texture, 1, 0, 0, nullptr, 0, 16);
    device.SetTextureName(texture, "texture");
    device.DeleteTexture(texture);

    // Buffers, jobs, batching helpers and skinning.
    GfxBuffer* buffer = device.CreateVertexBuffer();
    GfxBuffer* indices = device.CreateIndexBuffer();
    device.UpdateBuffer(buffer, 0, 1, 256, texels.data(), 0);
    device.UpdateBuffer(indices, 0, 1, 64, texels.data(), 1);
    device.SetBufferName(buffer, "buffer");
    void* write = device.BeginBufferWrite(buffer, 32, 16);
    // On null this returns from the function at once and skips everything below, including its
    // Finish. DriveScene still goes on to destroy the scene and call its own Finish.
    ASSERT_NE(write, nullptr);
    std::memset(write, 0x33, 16);
    // The size ended with is the 16 bytes that were asked for and filled above.
    device.EndBufferWrite(buffer, 16);
    static GeometryJobOutput mappedOutput;
    // The output struct is static because the job gets its address and writes through it. The
    // fence made here ties the schedule call to the sync that follows it.
    const GeometryJobDescription job = {device.CreateGeometryJobFence(), &mappedOutput, buffer, 64, 32, nullptr, 0, 0};
    device.ScheduleGeometryJobs(&FillMappedVertices, &job, 1);
    device.SyncGeometryJob(job.fence);
    static DynamicGeometryJob jobs[2] = {{nullptr, nullptr, 3, 0, 12, 0}, {nullptr, nullptr, 2, 0, 12, 0}};
    static DynamicGeometryJobSet set;
    // The set is assigned, not initialised: a static's initialiser would run only in the first of
    // the three runs, while each run needs a fence from its own device.
    set = {device.CreateGeometryJobFence(), jobs, nullptr};
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&FillJobVertices, &ReleaseJobSet, &set, 2, kPrimitiveTriangles, &chunk);
    device.SyncGeometryJob(set.fence);
    // The 5 vertices are those of both jobs together, 3 and 2, and 12 is the stride the jobs use.
    const DynamicVBODrawRange range = {12, 0, 5, 0, 0};
    device.GetDynamicVBO()->DrawChunk(chunk, 1, 1, scene.Declaration(), &range, 1);
    device.SyncAllGeometryJobs();
    auto* mesh = new SharedThing();
    auto* textureData = new SharedThing();
    auto* other = new SharedThing();
    // The device drops the reference it is given; the test keeps one.
    for (SharedThing* thing : {mesh, textureData, other})
        thing->AddRef();
    // Each object has two references by now, one from new and one from AddRef. The device's
    // release must leave exactly one; a release that never ran would leave 2.
    device.ReleaseSharedMeshData(mesh);
    device.ReleaseSharedTextureData(textureData);
    device.ReleaseThreadSharedObject(other);
    GpuSkinPoseBuffer* pose = device.CreateGPUSkinPoseBuffer();
    static Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[1].SetIdentity();
    // The bones are static, so their address stays good until the device has read them.
    device.UpdateSkinPoseBuffer(pose, bones, 2);
    device.SkinOnGPU({buffer, 12}, indices, pose, buffer, 4, 2, 1, true);
    device.DeleteGPUSkinPoseBuffer(pose);
    device.DrawProcedural(kPrimitiveTriangles, 3, 1);
    device.DrawProceduralIndirect(kPrimitiveTriangles, 2, 16);
    device.DrawProceduralIndexed(kPrimitiveTriangles, indices, 6, 1, 0);
    device.DrawProceduralIndexedIndirect(kPrimitiveTriangles, indices, 2, 16);

    // Render surfaces and read-back.
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, GfxTestScene::kTextureSide, GfxTestScene::kTextureSide, 1, 2, 1, 0);
    RenderSurfaceBase* alias = device.CreateAliasedRenderSurface(device.CreateTextureID(), scene.Surface());
    device.SetRenderSurfaceName(alias, "alias");
    device.GenerateMips(scene.Surface());
    device.ResolveColorSurface(scene.Surface(), alias);
    device.ResolveDepthIntoTexture(depth, alias);
    device.SetSurfaceLoadStoreAction(alias, 1, 2);
    device.GrabIntoRenderTexture(alias, depth, 0, 0, 8, 8);
    // DiscardContents gets a handle variable of its own, so that alias still names the surface for
    // DestroyRenderSurface below, whatever the call does to its argument.
    RenderSurfaceHandle discarded = alias;
    device.DiscardContents(discarded);
    static uint8_t pixels[16 * 16 * 4];
    // The image wraps the static pixels without a gap: a row is 16 * 4 = 64 bytes and 16 rows fill
    // the 1024 bytes.
    ImageReference image(16, 16, 64, 4, pixels);
    device.ReadbackImage(image, 0, 0, 16, 16, 0, 0);
    device.DestroyRenderSurface(alias);
    device.DestroyRenderSurface(depth);
    // The device is given the back buffer surfaces it already reports, which writes the command
    // without bringing in new surfaces.
    device.SetBackBufferColorDepthSurface(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());

    // Immediate mode beyond the scene's.
    const uint32_t channels = 0x89;
    device.ImmediateBegin(kPrimitiveTriangles, &channels);
    device.ImmediateTexCoord(1, 0.5f, 0.25f, 0);
    // Three vertices between Begin and End make one whole triangle.
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateVertex(0, 1, 0);
    device.ImmediateEnd();

    // Compute.
    static const uint8_t kCode[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const ComputeBufferID computeBuffer = device.CreateComputeBufferID();
    device.CreateComputeBuffer(computeBuffer, 4, 16, 0);
    device.SetComputeBufferData(computeBuffer, texels.data(), 100);
    uint8_t readBack[16] = {};
    device.GetComputeBufferData(computeBuffer, readBack, sizeof(readBack));
    device.SetComputeBufferCounterValue(computeBuffer, 3);
    device.CopyComputeBufferCount(computeBuffer, computeBuffer, 4);
    device.SetRandomWriteTargetTexture(1, scene.Checker());
    device.SetRandomWriteTargetBuffer(2, computeBuffer);
    device.ClearRandomWriteTargets();
    ComputeProgram* program = device.CreateComputeProgram(kCode, sizeof(kCode));
    device.ResolveComputeProgramResources(program, nullptr, nullptr, nullptr, true);
    // The two constant buffers share one block of data: 16 bytes at offset 0 and 32 bytes at
    // offset 16, together the 48 bytes passed to the update. Changing a size means changing the
    // offsets and the total too.
    const uint32_t sizes[2] = {16, 32};
    ComputeBufferID constantBuffers[2] = {};
    // The IDs are written into constantBuffers by this call; the update and the destroy below
    // depend on them.
    device.CreateComputeConstantBuffers(2, sizes, constantBuffers);
    const uint32_t offsets[2] = {0, 16};
    const int32_t bindPoints[2] = {0, 1};
    device.UpdateComputeConstantBuffers(2, constantBuffers, 3, 48, texels.data(), sizes, offsets, bindPoints);
    device.UpdateComputeResources(nullptr, nullptr, nullptr, nullptr);
    device.PrepareComputeResource(program);
    device.DispatchComputeProgram(program, 1, 2, 3);
    device.DispatchComputeProgramIndirect(program, computeBuffer, 0);
    device.DestroyComputeConstantBuffers(2, constantBuffers);
    device.DestroyComputeProgram(program);
    device.DestroyComputeBuffer(computeBuffer);

    device.DeleteBuffer(buffer);
    device.DeleteBuffer(indices);
    // Finish must come before the releases and before the return: until then the device may still
    // read the shared sheet and this function's local arrays, and the reference counts may not
    // have reached their final values.
    device.Finish();
    shared->Release();
    for (SharedThing* thing : {mesh, textureData, other})
        EXPECT_EQ(thing->GetRefCount(), 1) << "each released once";
    for (SharedThing* thing : {mesh, textureData, other})
        thing->Release();
}

// The scene's 8 frames, then the missing calls; the scene's objects are gone
// at the end, the device still lives.
void DriveScene(GfxDevice& device)
{
    {
        // The inner block ends the scene's life before the last Finish, so the commands its
        // destruction writes are in the log and run while the device exists.
        GfxTestScene::SceneContext scene(device, &MakeSceneLikeProgram);
        std::string error;
        // A failure here returns from DriveScene only; the calling test carries on.
        ASSERT_TRUE(scene.Create(error)) << error;
        for (int32_t frame = 0; frame < GfxTestScene::kFrameCount; ++frame)
        {
            GfxTestScene::SceneFrame out;
            GfxTestScene::RenderFrame(scene, frame, out);
        }
        MakeTheMissingCalls(device, scene);
    }
    // The Finish in MakeTheMissingCalls came before the scene was destroyed, so the commands
    // written since then need another one before the log is read.
    device.Finish();
}

// Equal logs, or both from the first record that differs.
void ExpectSameLog(const std::vector<GfxCommandLogRecord>& threaded, const std::vector<GfxCommandLogRecord>& direct, const char* run)
{
    // The loop stops at the first unequal record or at the end of the shorter log. With 5 and 7
    // records of which the first 5 agree, first is 5; that is one log's size but not the other's,
    // so it counts as a difference.
    size_t first = 0;
    while (first < threaded.size() && first < direct.size() && threaded[first].call == direct[first].call &&
           threaded[first].arguments == direct[first].arguments)
        ++first;
    if (first == threaded.size() && first == direct.size())
        return;
    const std::vector<std::string> threadedNames = CallNames(threaded);
    const std::vector<std::string> directNames = CallNames(direct);
    std::string text;
    // At most 40 records of each log are printed, and a log that ended before the difference
    // prints only its size.
    for (const auto& [name, names] : {std::pair{"threaded", &threadedNames}, std::pair{"direct", &directNames}})
    {
        text += std::string("\n") + name + " (" + std::to_string(names->size()) + " records) from " + std::to_string(first) + ":";
        for (size_t i = first; i < names->size() && i < first + 40; ++i)
            text += " " + (*names)[i];
    }
    // This failure does not stop the test, so the other ring size is still compared.
    ADD_FAILURE() << run << ": the logs differ at record " << first << text;
}

class GfxThreadedNullLog : public ThreadedClientTestSupport::ThreadedClientTest
{
protected:
    // The process-wide counters as a fresh process has them, so that ids
    // and frame numbers are the same in each run.
    void StartRun()
    {
        // The counters outlive a device. Without the reset, a second run would get other ids and
        // its log would differ though the calls were the same.
        ResetGfxDeviceIDCountersForTests();
        ResetDynamicVBOFramesForTests();
    }
};
} // namespace

TEST_F(GfxThreadedNullLog, ThreadedClientsGiveTheDirectDevicesLogAndWriteEveryCommand)
{
    StartRun();
    auto* direct = static_cast<NullGfxDevice*>(ThreadedClientTestSupport::MakeLoggingNullDevice(kGfxRendererNull));
    DriveScene(*direct);
    // The log is copied because its owner is deleted on the next line.
    const std::vector<GfxCommandLogRecord> directLog = direct->GetCommandLog();
    KORVA_DELETE(direct, MemLabel::GfxDevice);
    // Two logs that are both nearly empty would also compare equal; this makes sure that the scene
    // was really recorded before anything is compared with it.
    ASSERT_GT(directLog.size(), 1000u);

    // The second ring is 128 times smaller, so the same commands reach its end far sooner.
    for (const uint32_t ring : {GfxDeviceClient::kRingSize, 64u * 1024u})
    {
        StartRun();
        GfxDeviceClient* client = ThreadedClientTestSupport::MakeNullClient(kGfxCreateThreaded, ring);
        ASSERT_NE(client, nullptr);
        // This is the device behind the client, and the one whose log counts. It is read before
        // DestroyClient below.
        NullGfxDevice* real = ThreadedClientTestSupport::LastNullDevice();
        DriveScene(*client);
        const std::string run = ring == GfxDeviceClient::kRingSize ? "8 MiB ring" : "64 KiB ring";
        ExpectSameLog(real->GetCommandLog(), directLog, run.c_str());
        // Every listed command ran; the quit runs when the client goes.
        size_t count = 0;
        const uint32_t* codes = GetGfxCommandCodes(count);
        std::string missing;
        for (size_t i = 0; i < count; ++i)
        {
            // Equal logs do not show that a command was used at all, so the worker's count of each
            // code is checked too. Quit is left out because the client is still running here.
            if (codes[i] != kGfxCommandQuit && client->GetWorker()->GetExecutedCount(codes[i]) == 0)
                missing += " " + std::to_string(codes[i]) + " " + GetGfxCommandName(codes[i]);
        }
        EXPECT_TRUE(missing.empty()) << run << ": never written:" << missing;
        ThreadedClientTestSupport::DestroyClient(client);
    }
}
