// Bytes to canvas renderer records (CanvasRecordBytes.h) through the batch
// chain and the geometry job on the null device: no item may touch more than
// 4,096 grid cells and no written index may leave its batch.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/Fuzz/CanvasRecordBytes.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Tags/NamedObject.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
// Together the two caps keep a run short but leave room to overfill a batch: 256 records of 64
// quads with 4 vertices each make 65,536 vertices, one more than the 65,535 a batch may hold.
// Bytes after the 256th record are not read.
constexpr size_t kCanvasFuzzMaxRecords = 256;
constexpr uint8_t kCanvasFuzzMaxQuads = 64;

struct CanvasFuzzWorld
{
    // Made and installed by the initializer and deleted by the cleanup; the entry reads the
    // written indices back through it.
    NullGfxDevice* device = nullptr;
    Object* materials[3] = {};
};
CanvasFuzzWorld s_CanvasFuzz;

// Slots wrap modulo 5, so any byte is accepted: 7 becomes 2 and gives materials[1]. Slots 1 to 3
// need the initializer to have made the objects.
InstanceID MaterialOf(uint8_t slot)
{
    switch (slot % 5)
    {
    case 0:
        return 0;
    case 4:
        return 987654321; // an identifier that names nothing
    default:
        return s_CanvasFuzz.materials[slot % 5 - 1]->GetInstanceID();
    }
}

// Items as the generation makes them from the records, for the cell bound.
void CheckCellBound(const std::vector<CanvasRendererRecord>& records, const CanvasRecordBytes::Header& header)
{
    std::vector<CanvasDrawItem> items;
    MinMaxAABB bounds;
    for (const CanvasRendererRecord& record : records)
    {
        CanvasDrawItem item = {};
        item.overlapMin = record.overlapMin;
        item.overlapMax = record.overlapMax;
        item.canvasBounds = record.canvasBounds;
        item.flat = record.flat;
        item.nestedCanvas = record.nestedCanvas;
        item.meshData = record.meshData;
        // Only the first submesh and material go in, so a record gives at most one item here.
        item.subMesh = record.subMeshes[0];
        item.material = record.materials[0];
        item.color = record.color;
        item.inheritedAlpha = record.inheritedAlpha;
        if (!IsCanvasDrawItemValid(item, (header.flags & 1) != 0))
            continue;
        // Rejected items stay out of the bounds as well: the bucket depends on the extent, and a
        // huge box that is not sorted would give a coarser bucket than the sorted items do.
        items.push_back(item);
        bounds.Encapsulate(item.canvasBounds.m_Min);
        bounds.Encapsulate(item.canvasBounds.m_Max);
    }
    const float bucket =
        ComputeSortBucketSize(items.data(), static_cast<int32_t>(items.size()), bounds, header.normalizedBucket, header.bucketPixels);
    // Rotated items and nested placeholders are exempt from the bound; the trap ends the process,
    // which makes the fuzzing engine report the input.
    for (const CanvasDrawItem& item : items)
        if (item.flat && !item.nestedCanvas && CountCanvasCells(item, bucket) > 4096.0)
            __builtin_trap();
}
} // namespace

KORVA_FUZZ_INITIALIZE(CanvasBatchFuzzer)(int*, char***)
{
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
            RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject");
        });
    if (!FastPropertyName::IsRegistryInitialized())
        FastPropertyName::InitializeRegistry();
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    s_CanvasFuzz.device = KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
    // The device is installed before the vertex format cache is made, and the cleanup takes the
    // two down in the opposite order.
    InstallGfxDeviceForTests(s_CanvasFuzz.device);
    CreateVertexFormatCache();
    // Any live object stands for a material: the batches only ask the
    // identifier map whether it lives.
    for (Object*& material : s_CanvasFuzz.materials)
        material = NewTestObject<NamedObject>();
    return 0;
}

KORVA_FUZZ_CLEANUP(CanvasBatchFuzzer)()
{
    for (Object* material : s_CanvasFuzz.materials)
        DestroySingleObject(material);
    DestroyVertexFormatCache();
    // Uninstalled before it is deleted, so the installed pointer does not outlast the device.
    InstallGfxDeviceForTests(nullptr);
    KORVA_DELETE(s_CanvasFuzz.device, MemLabel::GfxDevice);
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}

KORVA_FUZZ_ENTRY(CanvasBatchFuzzer)(const uint8_t* data, size_t size)
{
    size_t at = 0;
    const CanvasRecordBytes::Header header = CanvasRecordBytes::ReadHeader(data, size, at);
    std::vector<CanvasRendererRecord> records;
    std::vector<MeshDataView*> meshes;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    // Reads move the offset on even past the end, so a cut-off record still ends the loop. With
    // 100 bytes the header takes 7 and records start at 7 and 55; the second would end at 103, so
    // its last clip float reads as 0.
    while (at < size && records.size() < kCanvasFuzzMaxRecords)
    {
        const CanvasRecordBytes::Record bytes = CanvasRecordBytes::ReadRecord(data, size, at);
        const uint8_t quads = std::min(bytes.quads, kCanvasFuzzMaxQuads);
        CanvasTestMeshOptions options;
        options.subMeshPerQuad = (bytes.flags & 16) != 0;
        std::vector<Rectf> rects(quads, Rectf(bytes.rect[0], bytes.rect[1], bytes.rect[2], bytes.rect[3]));
        // With 0 quads the record has no mesh at all, which the chain must cope with too.
        MeshDataView* mesh = quads > 0 ? MakeTestQuads(rects, options) : nullptr;
        meshes.push_back(mesh);
        // The second material is the next slot; the cast wraps 255 to 0 and so keeps the sum in a
        // byte.
        CanvasRendererRecord record =
            MakeTestRecord(mesh, {MaterialOf(bytes.material), MaterialOf(static_cast<uint8_t>(bytes.material + 1))},
                           Rectf(bytes.rect[0], bytes.rect[1], bytes.rect[2], bytes.rect[3]));
        record.index = static_cast<int32_t>(records.size());
        record.mainTexture = bytes.texture;
        record.rectClipping = bytes.flags & 1;
        record.nestedCanvas = (bytes.flags >> 1) & 1;
        record.cull = (bytes.flags >> 2) & 1;
        record.alphaOnlyTexture = (bytes.flags >> 3) & 1;
        record.color.a = bytes.alpha;
        record.inheritedAlpha = bytes.inheritedAlpha;
        record.clipRect = Rectf(bytes.clip[0], bytes.clip[1], bytes.clip[2], bytes.clip[3]);
        // Both z values are set alike, so the box has no depth, and this comes before
        // UpdateCanvasBounds because the canvas bounds follow from the local ones.
        record.localBounds.m_Max.z = record.localBounds.m_Min.z = bytes.rect[4];
        record.UpdateCanvasBounds();
        // The totals include submeshes whose items the chain may drop, so they are upper limits
        // for what gets written.
        for (int32_t s = 0; s < record.subMeshCount; ++s)
        {
            vertexTotal += static_cast<int32_t>(record.subMeshes[s].vertexCount);
            indexTotal += static_cast<int32_t>(record.subMeshes[s].indexCount);
        }
        records.push_back(record);
    }
    // Checked before any job runs, so a bucket that is too fine traps here instead of first
    // filling a huge grid.
    CheckCellBound(records, header);

    CanvasBatchSettings settings;
    settings.notWorldSpace = (header.flags & 1) != 0;
    settings.normalizedBucketSize = header.normalizedBucket;
    settings.bucketPixels = header.bucketPixels;
    {
        // The inner scope destroys the batches while the records and their meshes still exist.
        CanvasBatchData batches;
        batches.ScheduleBatchJobs(static_cast<int32_t>(records.size()), records.data(), vertexTotal, indexTotal, settings, 1.0f);
        SyncCanvasJobs(batches);
        if (batches.indexBuffer != nullptr && indexTotal > 0)
        {
            GfxBuffer* indexBuffer = batches.indexBuffer->GetBuffer();
            const auto* indices =
                static_cast<const uint16_t*>(s_CanvasFuzz.device->BeginBufferWrite(indexBuffer, 0, indexBuffer->GetBufferSize()));
            const size_t indexCount = indexBuffer->GetBufferSize() / 2;
            for (int32_t b = 0; b < batches.batchesInUse && indices != nullptr; ++b)
            {
                const DrawBuffersRange& range = batches.batches[static_cast<size_t>(b)].range;
                if (range.vertexCount > 65535)
                    __builtin_trap();
                // firstIndex is a byte offset and an index takes 2 bytes, so 12 means element 6.
                // The values count from the batch's own first vertex, hence the comparison with
                // its vertex count and not with the total.
                for (uint32_t i = range.firstIndex / 2; i < range.firstIndex / 2 + range.indexCount && i < indexCount; ++i)
                    if (indices[i] >= range.vertexCount)
                        __builtin_trap();
            }
        }
    }
    // A mesh has one reference from its record and one from this function; both have to go, or
    // memory grows from input to input.
    for (CanvasRendererRecord& record : records)
        record.SetMeshData(nullptr);
    for (MeshDataView* mesh : meshes)
        if (mesh != nullptr)
            mesh->Release();
    return 0;
}
