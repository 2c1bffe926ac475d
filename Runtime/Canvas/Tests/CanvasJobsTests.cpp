// The chain on worker threads gives what it gives on the calling thread:
// generation blocks in parallel, then sort, batches and geometry through
// their fences.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
const bool s_CanvasJobsEnvironment = (InstallCanvasTestEnvironment(), true);

struct CanvasRunResult
{
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> batchBases;
};

// A mesh's data given up by its last holder on a worker thread, as a view of
// it is after a job: whichever of the two holders is last keeps the record,
// and the next fresh record taken on the main thread is empty, with no use of
// the worker's left to race with.
TEST(CanvasJobsTest, MeshDataGivenUpOnWorkersComesBackEmpty)
{
    std::vector<std::thread> workers;
    for (uint16_t frame = 0; frame < 64; ++frame)
    {
        SharedMeshData* data = SharedMeshData::TakeKept();
        if (data == nullptr)
            data = new SharedMeshData();
        ASSERT_TRUE(data->indexBuffer.empty()) << "frame " << frame;
        ASSERT_EQ(data->subMeshes.size(), 1u) << "frame " << frame;
        ASSERT_EQ(data->subMeshes[0].indexCount, 0u) << "frame " << frame;
        data->indexBuffer.resize(6);
        data->GetIndices()[0] = frame;
        data->GetIndices()[2] = frame;
        data->subMeshes[0].indexCount = 3;
        data->AddRef();
        workers.emplace_back(
            [data, frame]
            {
                EXPECT_EQ(data->GetIndices()[2], frame);
                SharedMeshData::ReleaseOrKeep(data);
            });
        EXPECT_EQ(data->GetIndices()[0], frame);
        SharedMeshData::ReleaseOrKeep(data);
    }
    for (std::thread& worker : workers)
        worker.join();
}

TEST(CanvasJobsTest, WorkersAndTheCallingThreadAgree)
{
    ScopedGeometryTestDevice device;
    TestObjects objects;
    const InstanceID materials[3] = {objects.MakeGameObject("a").GetInstanceID(), objects.MakeGameObject("b").GetInstanceID(),
                                     objects.MakeGameObject("c").GetInstanceID()};
    std::vector<MeshDataView*> meshes;
    std::vector<CanvasRendererRecord> records;
    for (int i = 0; i < 3000; ++i)
    {
        const Rectf rect(static_cast<float>(i % 60) * 7.0f, static_cast<float>(i / 60) * 7.0f, 9.0f, 9.0f);
        meshes.push_back(MakeTestQuads({rect}));
        records.push_back(MakeTestRecord(meshes.back(), {materials[i % 3]}, rect));
    }
    auto run = [&]
    {
        CanvasBatchData data;
        data.ScheduleBatchJobs(static_cast<int32_t>(records.size()), records.data(), 4 * 3000, 6 * 3000, CanvasBatchSettings(), 0.75f);
        SyncCanvasJobs(data);
        CanvasRunResult result;
        result.vertices = device.Device().Read<uint8_t>(data.vertexBuffer->GetBuffer(), 0, 4 * 3000 * 60);
        result.indices = device.Device().Read<uint16_t>(data.indexBuffer->GetBuffer(), 0, 6 * 3000);
        for (int32_t b = 0; b < data.batchesInUse; ++b)
            result.batchBases.push_back(data.batches[static_cast<size_t>(b)].range.baseVertex);
        return result;
    };
    const CanvasRunResult inline_ = run();
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    const CanvasRunResult workers = run();
    const CanvasRunResult again = run();
    DestroyJobSystem();
    EXPECT_GT(inline_.batchBases.size(), 1u);
    EXPECT_EQ(workers.batchBases, inline_.batchBases);
    EXPECT_EQ(workers.indices, inline_.indices);
    EXPECT_TRUE(workers.vertices == inline_.vertices);
    EXPECT_TRUE(again.vertices == inline_.vertices);
    for (CanvasRendererRecord& record : records)
        record.SetMeshData(nullptr);
    for (MeshDataView* mesh : meshes)
    {
        EXPECT_EQ(mesh->GetRefCount(), 1);
        mesh->Release();
    }
}
} // namespace
