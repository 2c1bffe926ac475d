#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Meshes.h"

class ShaderPropertySheet;
class SharedGfxBuffer;
struct VertexDeclaration;

// How many materials and submeshes one canvas renderer draws at most.
constexpr int32_t kCanvasMaxSubMeshes = 8;
// One canvas vertex: position, normal, colour (4 bytes), two uv sets, tangent.
constexpr int32_t kCanvasVertexStride = 60;
constexpr uint32_t kCanvasVertexChannels = 0x9F;
// A batch draws 16-bit indices relative to its base vertex.
constexpr int32_t kCanvasMaxBatchVertices = 65535;
// The overlap grid's bucket doubles until no item touches more cells.
constexpr double kCanvasMaxCellsPerItem = 4096.0;
constexpr float kCanvasDefaultBucketSize = 120.0f;

// One entry of a canvas's renderer list: a registered canvas renderer, or the
// placeholder of a nested canvas. Written on the main thread between batch
// runs; read by the generation jobs. Every field but the mesh data is a
// plain value; the mesh data is one counted reference (null for none).
struct CanvasRendererRecord
{
    InstanceID materials[kCanvasMaxSubMeshes] = {};
    MeshDataView::SubMeshRange subMeshes[kCanvasMaxSubMeshes] = {};
    int32_t subMeshCount = 0;
    TextureID mainTexture = 0;
    TextureID alphaTexture = 0;
    Vector4f texelSize = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    MeshDataView* meshData = nullptr;
    int32_t index = 0;
    Matrix4x4f matrix = Matrix4x4f::identity;
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // (minX, minY, -maxX, -maxY) and (maxX, maxY, -minX, -minY) of the canvas bounds.
    Vector4f overlapMin = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f overlapMax = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float inheritedAlpha = 1.0f;
    Rectf clipRect;
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvas = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;

    CanvasRendererRecord();
    // Gives back the mesh data (when any) and takes the new one's reference.
    void SetMeshData(MeshDataView* data);
    // The canvas bounds, overlap rectangle and flat flag from the local bounds
    // through the matrix.
    void UpdateCanvasBounds();
};

// One submesh of one record: the unit that is sorted and batched.
struct CanvasDrawItem
{
    InstanceID material;
    TextureID mainTexture;
    TextureID alphaTexture;
    Vector4f texelSize;
    MeshDataView* meshData;
    MeshDataView::SubMeshRange subMesh;
    int32_t hierarchyIndex;
    Matrix4x4f matrix;
    Vector4f overlapMin;
    Vector4f overlapMax;
    MinMaxAABB canvasBounds;
    ColorRGBAf color;
    float inheritedAlpha;
    Rectf clipRect;
    uint8_t alphaOnlyTexture;
    uint8_t rectClipping;
    uint8_t nestedCanvas;
    uint8_t flat;
    uint8_t cull;
    uint8_t valid;
};

// One sorted item as the geometry job writes it.
struct CanvasGeometryEntry
{
    MeshDataView* meshData;
    int32_t firstVertex;
    int32_t vertexCount;
    int32_t firstIndexByte;
    int32_t indexCount;
    Matrix4x4f matrix;
    ColorRGBAf color;
    int32_t batchBaseVertex;
    uint8_t drawn;
};

// The shared state of one run of the chain, in TempJobAlloc memory from
// scheduling until the geometry job frees it.
struct CanvasItemList
{
    int32_t vertexTotal;
    int32_t indexTotal;
    int32_t itemCount;
    CanvasDrawItem* items;
    // The sorted order as positions in items: the batches read the items
    // where they are instead of from a sorted copy.
    int32_t* sortedOrder;
    CanvasGeometryEntry* entries;
    MinMaxAABB bounds;
};

struct CanvasSortKey
{
    int32_t hierarchyIndex;
    int32_t depth;
    InstanceID material;
    TextureID mainTexture;
    Vector4f texelSize;
};

struct CanvasBatch
{
    ShaderPropertySheet* sheet;
    DrawBuffersRange range;
};

enum CanvasInstructionKind : uint8_t
{
    kCanvasDrawBatches = 0,
    kCanvasDrawNested = 1,
};

struct CanvasInstruction
{
    uint8_t kind;
    InstanceID material;
    int32_t firstBatch;
    int32_t batchCount;
};

struct CanvasBatchSettings
{
    bool notWorldSpace = true;
    float normalizedBucketSize = 0.1f;
    int32_t bucketPixels = 120;
};

// The per-canvas batching state. Scheduling, release and every reader run on
// the main thread; instructions, batches in use and bounds belong to the last
// batch run and are read only after SyncCanvasJobs.
struct CanvasBatchData
{
    dynamic_array<CanvasInstruction> instructions{MemLabel::Renderer};
    // A pool: it only grows; batchesInUse says how many are current.
    dynamic_array<CanvasBatch> batches{MemLabel::Renderer};
    dynamic_array<ShaderPropertySheet*> sheetPool{MemLabel::Renderer};
    int32_t batchesInUse = 0;
    MinMaxAABB bounds;
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    int32_t vertexStride = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence batchFence;
    uint32_t geometryJob = 0;

    CanvasBatchData() = default;
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;
    ~CanvasBatchData() { Release(); }

    // Starts the chain over the records (recordCount 0 when the canvas's alpha
    // is 0 or less). Main thread.
    void ScheduleBatchJobs(int32_t recordCount, const CanvasRendererRecord* records, int32_t vertexTotal, int32_t indexTotal,
                           const CanvasBatchSettings& settings, float canvasAlpha);
    // Waits for the jobs, gives back every pooled sheet and both buffers and
    // frees the arrays. Main thread.
    void Release();
};

// The first pooled sheet only the pool holds, else a new one in the pool.
ShaderPropertySheet* AcquirePropertySheet(CanvasBatchData& data);

// The job bodies and their steps, callable on their own for tests.
// Validity of one generated item; an invalid item gives back its mesh data.
bool IsCanvasDrawItemValid(const CanvasDrawItem& item, bool notWorldSpace);
// The bucket the sort uses: the stored size scaled by the item bounds, at least
// bucketPixels, doubled until no item touches more than 4,096 cells.
float ComputeSortBucketSize(const CanvasDrawItem* items, int32_t count, const MinMaxAABB& bounds, float normalizedBucketSize,
                            int32_t bucketPixels);
// The number of grid cells an item touches at the bucket size (in double, so
// that huge counts do not overflow).
double CountCanvasCells(const CanvasDrawItem& item, float bucketSize);
// Depth-sorts count items into sortedOut; keysOut (optional, count entries)
// receives the keys in sorted order.
void SortDrawItems(const CanvasDrawItem* items, int32_t count, CanvasDrawItem* sortedOut, float bucketSize, CanvasSortKey* keysOut);
bool DrawItemsDiffer(const CanvasDrawItem& a, const CanvasDrawItem& b);
// Batches the sorted items into instructions and batches, and writes one
// geometry entry per item.
void BuildBatches(CanvasBatchData& data, const CanvasDrawItem* sorted, CanvasGeometryEntry* entriesOut, int32_t count,
                  const ColorRGBA32& tint);
// A float channel to a byte: clamped to [0, 1], times 255 plus 0.5,
// truncated; NaN gives 0. Inline: the geometry job calls it four times a vertex.
inline uint8_t CanvasFloatToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>((value < 1.0f ? value : 1.0f) * 255.0f + 0.5f);
}

// The shader property identifiers the batch sheets use, taken again from the
// name registry when there is one; the canvas module's start-up calls it.
void InitializeCanvasSheetNames();
