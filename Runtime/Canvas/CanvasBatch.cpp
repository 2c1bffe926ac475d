/*
 * Turns the renderer records of one canvas into draw batches, mostly inside jobs.
 * ScheduleBatchJobs waits for the previous run, clears its results and chains the work: records
 * become draw items in parallel blocks, the blocks are packed together, the items are sorted by
 * overlap depth, and neighbours with matching state are merged. A CanvasItemList passes from step
 * to step, and each step frees what the later ones no longer need. The instructions, batches and
 * bounds land in CanvasBatchData, which must not be read before its batch fence has been waited
 * for. Mesh data is reference counted on the way, and property sheets are pooled between runs.
 */
#include "Runtime/Canvas/CanvasBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Simd4.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// Length of both fixed arrays in CanvasGenerateParams, so the block count may not exceed it.
constexpr int32_t kCanvasMaxGenerateBlocks = 16;
// Passed to the range splitter as the least number of records per job, so that small canvases are
// not cut into many tiny jobs.
constexpr int32_t kCanvasMinRecordsPerJob = 1024;
// Absolute tolerance per clip rectangle component. From 16 upwards neighbouring floats lie further
// apart than this, so for such coordinates the test amounts to equality.
constexpr float kCanvasClipEpsilon = 0.000001f;

// What one generate job reports. Each job writes only its own block, so the blocks need no lock,
// and CombineDrawItems adds them up afterwards.
struct CanvasGenerateBlock
{
    int32_t itemCount;
    int32_t vertexTotal;
    int32_t indexTotal;
    MinMaxAABB bounds;
};

// Shared by all generate jobs of a run and destroyed by CombineDrawItems, so nothing scheduled
// after that may read it. The records are borrowed: the array must stay alive and unchanged until
// the generate jobs are done.
struct CanvasGenerateParams
{
    BlockRange ranges[kCanvasMaxGenerateBlocks];
    CanvasGenerateBlock blocks[kCanvasMaxGenerateBlocks];
    int32_t blockCount;
    CanvasItemList* list;
    const CanvasRendererRecord* records;
    bool notWorldSpace;
};

// Input of the sort job, which frees it. The bucket size itself is worked out in the job, because
// it needs the item bounds that CombineDrawItems gathers.
struct CanvasSortParams
{
    CanvasItemList* list;
    float normalizedBucketSize;
    int32_t bucketPixels;
};

// Input of the build job, which frees it. The data is the canvas's own batching state, written
// from the job, so the main thread has to wait for the batch fence before touching it.
struct CanvasBuildParams
{
    ColorRGBA32 tint;
    CanvasItemList* list;
    CanvasBatchData* data;
};

// The T() value-initialises, so the plain members of the parameter structs start at zero. The
// memory goes back through FreeTempJob, usually at the end of the job that receives it.
template <class T> T* NewTempJob()
{
    return new (KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(T))) T();
}

// Raw memory: no constructor runs, so elements must be written before they are read. A count of 0
// still allocates room for one element.
template <class T> T* AllocTempJobArray(int32_t count)
{
    return static_cast<T*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(T) * static_cast<size_t>(std::max(count, 1))));
}

// Returns the bytes without running a destructor. A type that needs one must be destroyed first,
// as CombineDrawItems does with its parameters.
void FreeTempJob(void* pointer)
{
    if (pointer != nullptr)
        KORVA_FREE(MemLabel::TempJobAlloc, pointer);
}

bool IsFiniteBox(const MinMaxAABB& box)
{
    return std::isfinite(box.m_Min.x) && std::isfinite(box.m_Min.y) && std::isfinite(box.m_Min.z) && std::isfinite(box.m_Max.x) &&
           std::isfinite(box.m_Max.y) && std::isfinite(box.m_Max.z);
}

// Grows the first box to hold the second. The argument order matters: std::min and std::max return
// their first argument when the second is NaN, so a NaN corner leaves the result unchanged.
void EncapsulateBox(MinMaxAABB& into, const MinMaxAABB& box)
{
    into.m_Min = Vector3f(std::min(into.m_Min.x, box.m_Min.x), std::min(into.m_Min.y, box.m_Min.y), std::min(into.m_Min.z, box.m_Min.z));
    into.m_Max = Vector3f(std::max(into.m_Max.x, box.m_Max.x), std::max(into.m_Max.y, box.m_Max.y), std::max(into.m_Max.z, box.m_Max.z));
}

// The submesh must lie inside the mesh data it names: a record is written by
// the main thread from a mesh, but the jobs read raw memory through it.
bool SubMeshFitsMeshData(const MeshDataView& data, const MeshDataView::SubMeshRange& subMesh)
{
    // Summed in 64 bits, since in 32 bits a first vertex of 4294967295 plus 2 vertices would wrap
    // to 1 and pass the test.
    const uint64_t lastVertex = static_cast<uint64_t>(subMesh.firstVertex) + subMesh.vertexCount;
    // Indices are 16 bits wide, so the byte offset is halved: firstByte 12 means the submesh
    // starts at index 6. An odd offset is refused below.
    const uint64_t lastIndex = static_cast<uint64_t>(subMesh.firstByte / 2) + subMesh.indexCount;
    // The vertex limit per submesh also guarantees that a single item fits into an empty batch,
    // which BuildBatchesOf relies on when it lets the first item of a batch skip the size test.
    return lastVertex <= data.vertexCount && lastIndex <= data.indexCount && (subMesh.firstByte & 1u) == 0 &&
           subMesh.vertexCount <= static_cast<uint32_t>(kCanvasMaxBatchVertices);
}

// Defined below, beside the steps they serve.
std::vector<CanvasSortKey> SortDrawItemKeys(const CanvasDrawItem* items, int32_t count, float bucketSize);
template <class Sorted>
void BuildBatchesOf(CanvasBatchData& data, Sorted sorted, CanvasGeometryEntry* entriesOut, int32_t count, const ColorRGBA32& tint);

// Job body for one block of records. Each record owns kCanvasMaxSubMeshes slots in the item array,
// so a block starts at its first record times that number and cannot run into the next block.
// Valid items are packed at the front of the block's area.
void GenerateDrawItems(void* userData, unsigned blockIndex)
{
    auto& params = *static_cast<CanvasGenerateParams*>(userData);
    const BlockRange& range = params.ranges[blockIndex];
    CanvasGenerateBlock& block = params.blocks[blockIndex];
    CanvasDrawItem* out = params.list->items + static_cast<size_t>(range.startIndex) * kCanvasMaxSubMeshes;
    int32_t kept = 0;
    for (uint32_t r = range.startIndex; r < range.startIndex + range.rangeSize; ++r)
    {
        const CanvasRendererRecord& record = params.records[r];
        // At least one slot, so that a record without submeshes can still yield an item. That is
        // how a nested canvas placeholder gets through; an ordinary record fails the validity test
        // with material 0 and an empty submesh.
        const int32_t slots = std::clamp(record.subMeshCount, 1, kCanvasMaxSubMeshes);
        for (int32_t k = 0; k < slots; ++k)
        {
            // The slot is advanced only for valid items, so a rejected item is overwritten by the
            // next one.
            CanvasDrawItem& item = out[kept];
            const bool used = k < record.subMeshCount;
            item.material = used ? record.materials[k] : 0;
            item.subMesh = used ? record.subMeshes[k] : MeshDataView::SubMeshRange();
            item.mainTexture = record.mainTexture;
            item.alphaTexture = record.alphaTexture;
            item.texelSize = record.texelSize;
            item.meshData = record.meshData;
            // Position within this block only. CombineDrawItems renumbers the items once the
            // blocks are joined.
            item.hierarchyIndex = kept;
            item.matrix = record.matrix;
            item.overlapMin = record.overlapMin;
            item.overlapMax = record.overlapMax;
            item.canvasBounds = record.canvasBounds;
            item.color = record.color;
            item.inheritedAlpha = record.inheritedAlpha;
            item.clipRect = record.clipRect;
            item.alphaOnlyTexture = record.alphaOnlyTexture;
            item.rectClipping = record.rectClipping;
            item.nestedCanvas = record.nestedCanvas;
            item.flat = record.flat;
            item.cull = record.cull;
            // Every kept item holds its own reference, so the mesh data outlives the record's
            // later changes. The reference travels with the item into its geometry entry; rejected
            // items and placeholders give it back.
            if (item.meshData != nullptr)
                item.meshData->AddRef();
            item.valid = IsCanvasDrawItemValid(item, params.notWorldSpace) ? 1 : 0;
            if (!item.valid)
            {
                if (item.meshData != nullptr)
                    item.meshData->Release();
                continue;
            }
            // Placeholders have no geometry of their own, so they are kept as items but left out
            // of the totals.
            if (!item.nestedCanvas)
            {
                block.vertexTotal += static_cast<int32_t>(item.subMesh.vertexCount);
                block.indexTotal += static_cast<int32_t>(item.subMesh.indexCount);
            }
            EncapsulateBox(block.bounds, item.canvasBounds);
            ++kept;
        }
    }
    block.itemCount = kept;
}

// Runs once after all generate blocks, closes the gaps between them and sums their totals. Joining
// in block order keeps the items in record order, which the depth sort takes as drawing order.
void CombineDrawItems(void* userData)
{
    auto& params = *static_cast<CanvasGenerateParams*>(userData);
    CanvasItemList& list = *params.list;
    int32_t count = 0;
    for (int32_t b = 0; b < params.blockCount; ++b)
    {
        const CanvasGenerateBlock& block = params.blocks[b];
        const CanvasDrawItem* source = list.items + static_cast<size_t>(params.ranges[b].startIndex) * kCanvasMaxSubMeshes;
        // The target never lies behind the source, because earlier blocks keep at most as many
        // items as they have slots. The two areas may overlap, hence memmove. With nothing dropped
        // before it, a block is already in place and the copy is skipped.
        if (source != list.items + count && block.itemCount > 0)
            std::memmove(static_cast<void*>(list.items + count), source, sizeof(CanvasDrawItem) * static_cast<size_t>(block.itemCount));
        count += block.itemCount;
        list.vertexTotal += block.vertexTotal;
        list.indexTotal += block.indexTotal;
        // A block holding only placeholders has a vertex total of 0 and adds nothing to the bounds
        // from which the bucket size is derived.
        if (block.vertexTotal != 0)
            EncapsulateBox(list.bounds, block.bounds);
    }
    list.itemCount = count;
    for (int32_t i = 0; i < count; ++i)
        list.items[i].hierarchyIndex = i;
    params.~CanvasGenerateParams();
    FreeTempJob(&params);
}

// Sorts positions and not the items, which are large: sortedOrder[i] is the index in the item
// array of the i-th item to draw. BuildBatchesJob reads the items through it and frees both
// arrays.
void SortDrawItemsJob(void* userData)
{
    auto* params = static_cast<CanvasSortParams*>(userData);
    CanvasItemList& list = *params->list;
    list.sortedOrder = AllocTempJobArray<int32_t>(list.itemCount);
    const float bucket = ComputeSortBucketSize(list.items, list.itemCount, list.bounds, params->normalizedBucketSize, params->bucketPixels);
    const std::vector<CanvasSortKey> keys = SortDrawItemKeys(list.items, list.itemCount, bucket);
    for (int32_t i = 0; i < list.itemCount; ++i)
        list.sortedOrder[i] = keys[static_cast<size_t>(i)].hierarchyIndex;
    FreeTempJob(params);
}

// Last user of the items and their order, so it frees them. The list and its entries stay
// allocated for the geometry job, and the entries now carry the mesh references.
void BuildBatchesJob(void* userData)
{
    auto* params = static_cast<CanvasBuildParams*>(userData);
    CanvasItemList& list = *params->list;
    list.entries = AllocTempJobArray<CanvasGeometryEntry>(list.itemCount);
    const CanvasDrawItem* items = list.items;
    const int32_t* order = list.sortedOrder;
    BuildBatchesOf(
        *params->data, [items, order](int32_t i) -> const CanvasDrawItem& { return items[order[i]]; }, list.entries, list.itemCount,
        params->tint);
    FreeTempJob(list.sortedOrder);
    list.sortedOrder = nullptr;
    FreeTempJob(list.items);
    list.items = nullptr;
    FreeTempJob(params);
}

// What the grid keeps of an entered item: its depth and position.
struct CanvasGridEntry
{
    int32_t depth;
    int32_t item;
};

// One cell: the entries' overlap minima packed apart from the rest, since the
// overlap test, the loop every lookup runs, reads only them.
struct CanvasGridCell
{
    std::vector<Vector4f> overlapMins;
    std::vector<int32_t> entries;
};

// The cells an item touches, clamped to the int32 range: clamping keeps every
// pair of overlapping ranges overlapping, so no overlap is missed.
struct CanvasCellRange
{
    int32_t x0, x1, y0, y1;
};

// Clamps as a double before the cast, since casting a value outside the int32 range is undefined.
int32_t ClampCell(double value)
{
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// An empty range stays empty, decided as CountCanvasCells counts: far out a
// double loses the "- 1", and clamped, a range beyond the int32 range on one
// side would become a single cell and the other side billions.
CanvasCellRange CellRangeOf(const CanvasDrawItem& item, float bucketSize)
{
    const double b = bucketSize;
    const double x0 = std::floor(item.overlapMin.x / b), xEnd = std::ceil(item.overlapMax.x / b);
    const double y0 = std::floor(item.overlapMin.y / b), yEnd = std::ceil(item.overlapMax.y / b);
    if (!(xEnd > x0) || !(yEnd > y0))
        return {0, -1, 0, -1};
    return {ClampCell(x0), ClampCell(std::max(x0, xEnd - 1.0)), ClampCell(y0), ClampCell(std::max(y0, yEnd - 1.0))};
}

// Packs both coordinates into one key without collisions. The casts to uint32_t stop a negative y
// from sign-extending over the half that holds x.
uint64_t CellKey(int32_t x, int32_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Finds the lowest depth at which a flat item can draw above the earlier items it overlaps. Items
// are entered in hierarchy order into square buckets, so a lookup tests only the entries of the
// cells it touches. Depths inside the grid count from 0, and the base depth is added on return.
class CanvasOverlapGrid
{
public:
    void Clear(int32_t baseDepth)
    {
        m_Cells.clear();
        m_Entries.clear();
        m_BaseDepth = baseDepth;
    }

    // Looks up first and enters the item afterwards, so it is never tested against itself. An item
    // spanning several cells takes the highest depth found in any of them. The indices refer to
    // the same item array until the next Clear.
    int32_t ComputeOverlapDepth(const CanvasDrawItem* items, int32_t index, float bucketSize)
    {
        const CanvasDrawItem& item = items[index];
        const CanvasCellRange cells = CellRangeOf(item, bucketSize);
        int32_t depth = 0;
        // 64-bit counters, since the last cell may be the largest int32 and a 32-bit counter could
        // not step past it to end the loop.
        for (int64_t x = cells.x0; x <= cells.x1; ++x)
        {
            for (int64_t y = cells.y0; y <= cells.y1; ++y)
            {
                const auto found = m_Cells.find(CellKey(static_cast<int32_t>(x), static_cast<int32_t>(y)));
                if (found != m_Cells.end())
                    depth = std::max(depth, CellDepth(found->second, items, item));
            }
        }
        const int32_t entry = static_cast<int32_t>(m_Entries.size());
        m_Entries.push_back({depth, index});
        for (int64_t x = cells.x0; x <= cells.x1; ++x)
        {
            for (int64_t y = cells.y0; y <= cells.y1; ++y)
            {
                CanvasGridCell& cell = m_Cells[CellKey(static_cast<int32_t>(x), static_cast<int32_t>(y))];
                cell.overlapMins.push_back(item.overlapMin);
                cell.entries.push_back(entry);
            }
        }
        return depth + m_BaseDepth;
    }

private:
    // Only the topmost overlapped depth counts. If all overlapped entries there can share a batch
    // with the item, it joins their depth; if one cannot, it goes one higher. With overlapped
    // entries at depths 2 and 3, the item gets 3 when it matches the one at 3, otherwise 4.
    int32_t CellDepth(const CanvasGridCell& cell, const CanvasDrawItem* items, const CanvasDrawItem& item) const
    {
        const Vector4f max = item.overlapMax;
        const size_t count = cell.overlapMins.size();
        const Vector4f* mins = cell.overlapMins.data();
#if KORVA_SIMD_HAS_SSE
        // Reads four floats starting at x, so Vector4f has to keep x, y, z and w adjacent and in
        // this order.
        const __m128 max4 = _mm_loadu_ps(&max.x);
#endif
        int32_t highest = -1;
        bool differs = false;
        for (size_t k = 0; k < count; ++k)
        {
            // Strict on every side, so rectangles that only touch do not
            // overlap (NaN overlaps nothing); the four tests in one compare.
            const Vector4f& min = mins[k];
#if KORVA_SIMD_HAS_SSE
            const bool overlaps = _mm_movemask_ps(_mm_cmpgt_ps(max4, _mm_loadu_ps(&min.x))) == 0xF;
#else
            const bool overlaps = (max.x > min.x) & (max.y > min.y) & (max.z > min.z) & (max.w > min.w);
#endif
            if (!overlaps)
                continue;
            const CanvasGridEntry& entry = m_Entries[static_cast<size_t>(cell.entries[k])];
            if (entry.depth > highest)
            {
                // A higher entry makes mismatches at lower depths irrelevant, because the item
                // already draws above those.
                highest = entry.depth;
                differs = false;
            }
            if (entry.depth == highest && DrawItemsDiffer(item, items[entry.item]))
                differs = true;
        }
        if (highest < 0)
            return 0;
        return differs ? highest + 1 : highest;
    }

    std::unordered_map<uint64_t, CanvasGridCell> m_Cells;
    std::vector<CanvasGridEntry> m_Entries;
    int32_t m_BaseDepth = 0;
};

// Within one depth nothing that overlaps needs a fixed order, so items are grouped by material and
// then by texture to form long batches. The hierarchy index is unique and breaks ties, which makes
// the result repeatable although std::sort is not stable.
bool CompareSortKeys(const CanvasSortKey& a, const CanvasSortKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.mainTexture != b.mainTexture)
        return a.mainTexture < b.mainTexture;
    return a.hierarchyIndex < b.hierarchyIndex;
}

// Registry indices of the shader properties each batch sets, kept so that filling a sheet needs no
// lookup by string.
struct CanvasSheetNames
{
    int32_t mainTex, mainTexTexelSize, alphaTex, textureSampleAdd, useClipRect, clipRect;

    void Initialize()
    {
        FastPropertyName name;
        name.Init("_MainTex");
        mainTex = name.index;
        name.Init("_MainTex_TexelSize");
        mainTexTexelSize = name.index;
        name.Init("_AlphaTex");
        alphaTex = name.index;
        name.Init("_TextureSampleAdd");
        textureSampleAdd = name.index;
        name.Init("_UseClipRect");
        useClipRect = name.index;
        name.Init("_ClipRect");
        clipRect = name.index;
    }
};

// The static is filled once on first use, and C++ guarantees that this is thread-safe. It is
// handed out as non-const so that InitializeCanvasSheetNames can fill it again.
CanvasSheetNames& SheetNamesStorage()
{
    static CanvasSheetNames s_Names = []
    {
        CanvasSheetNames names;
        names.Initialize();
        return names;
    }();
    return s_Names;
}

const CanvasSheetNames& SheetNames()
{
    return SheetNamesStorage();
}

// False whenever a component is NaN, even for a rectangle compared with itself. Callers that
// compare an item with itself must handle that case beforehand.
bool SameClip(const CanvasDrawItem& a, const CanvasDrawItem& b)
{
    return std::fabs(a.clipRect.x - b.clipRect.x) <= kCanvasClipEpsilon && std::fabs(a.clipRect.y - b.clipRect.y) <= kCanvasClipEpsilon &&
           std::fabs(a.clipRect.width - b.clipRect.width) <= kCanvasClipEpsilon &&
           std::fabs(a.clipRect.height - b.clipRect.height) <= kCanvasClipEpsilon;
}

// Writes the state shared by a whole batch, taken from its first item. The sheet comes from the
// pool and may hold an earlier batch's values, so it is cleared first.
void FillBatchSheet(ShaderPropertySheet& sheet, const CanvasDrawItem& item)
{
    const CanvasSheetNames& names = SheetNames();
    const float inf = std::numeric_limits<float>::infinity();
    sheet.Clear(true);
    sheet.ReserveProperties(6);
    sheet.SetTextureWithID(names.mainTex, static_cast<int32_t>(item.mainTexture), 2, 0);
    sheet.SetVector(names.mainTexTexelSize, {item.texelSize.x, item.texelSize.y, item.texelSize.z, item.texelSize.w}, 0);
    sheet.SetTextureWithID(names.alphaTex, static_cast<int32_t>(item.alphaTexture), 2, 0);
    sheet.SetVector(names.textureSampleAdd,
                    item.alphaOnlyTexture ? ShaderVector4f{1.0f, 1.0f, 1.0f, 0.0f} : ShaderVector4f{0.0f, 0.0f, 0.0f, 0.0f}, 0);
    sheet.SetFloat(names.useClipRect, 0, item.rectClipping ? 1.0f : 0.0f);
    const Rectf& c = item.clipRect;
    // The shader gets corner coordinates and not a size: x 10, y 20, width 30, height 40 becomes
    // (10, 20, 40, 60). Without clipping the rectangle is infinite, so it excludes nothing.
    sheet.SetVector(names.clipRect,
                    item.rectClipping ? ShaderVector4f{c.x, c.y, c.x + c.width, c.y + c.height} : ShaderVector4f{-inf, -inf, inf, inf}, 0);
}

// Multiplies canvas tint, item colour and inherited alpha. In linear colour space each colour
// factor is converted before the multiplication, while alpha stays as it is: a tint alpha of 255,
// item alpha 0.5 and inherited alpha 0.5 give 0.25.
ColorRGBAf EntryColor(const CanvasDrawItem& item, const ColorRGBA32& tint, bool linear)
{
    const float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f, ta = tint.a / 255.0f;
    ColorRGBAf out;
    if (linear)
    {
        out.r = ShaderGammaToLinear(tr) * ShaderGammaToLinear(item.color.r);
        out.g = ShaderGammaToLinear(tg) * ShaderGammaToLinear(item.color.g);
        out.b = ShaderGammaToLinear(tb) * ShaderGammaToLinear(item.color.b);
    }
    else
    {
        out.r = tr * item.color.r;
        out.g = tg * item.color.g;
        out.b = tb * item.color.b;
    }
    out.a = ta * item.color.a * item.inheritedAlpha;
    return out;
}
} // namespace

// Looks the names up again, replacing indices from an earlier registry. Without a call beforehand
// the first lookup happens in FillBatchSheet, inside the build job.
void InitializeCanvasSheetNames()
{
    // Without a registry a name would be queued by the address of a local.
    if (FastPropertyName::IsRegistryInitialized())
        SheetNamesStorage().Initialize();
}

// Derives the overlap vectors and the flat flag from the default box and matrix, so a new record
// is consistent before anything is set.
CanvasRendererRecord::CanvasRendererRecord()
{
    UpdateCanvasBounds();
}

// The record owns one reference to its mesh data. The new data is referenced before the old is
// released, so setting the same pointer again cannot drop its count to zero in between. Null just
// clears it.
void CanvasRendererRecord::SetMeshData(MeshDataView* data)
{
    if (data != nullptr)
        data->AddRef();
    if (meshData != nullptr)
        meshData->Release();
    meshData = data;
}

// Must run after each change of the local bounds or the matrix, because sorting and validity read
// only the values derived here.
void CanvasRendererRecord::UpdateCanvasBounds()
{
    TransformMinMaxAABBSlow(localBounds, matrix, canvasBounds);
    const Vector3f& mn = canvasBounds.m_Min;
    const Vector3f& mx = canvasBounds.m_Max;
    // The upper corner is stored negated so that one four-way "greater than" tests overlap on all
    // sides. A box from (10, 20) to (30, 40) gives the minimum (10, 20, -30, -40) and the maximum
    // (30, 40, -10, -20).
    overlapMin = Vector4f(mn.x, mn.y, -mx.x, -mx.y);
    overlapMax = Vector4f(mx.x, mx.y, -mn.x, -mn.y);
    // Flat means lying in the canvas plane within 0.001 at both ends of z. A NaN fails the
    // comparison and counts as not flat, which keeps the item out of the grid.
    flat = std::fabs(mn.z) <= 0.001f && std::fabs(mx.z) <= 0.001f ? 1 : 0;
}

// Decides whether an item is worth drawing. The order matters: placeholders pass before any
// geometry test, and the mesh data is checked for null before the submesh is compared with it.
bool IsCanvasDrawItemValid(const CanvasDrawItem& item, bool notWorldSpace)
{
    if (item.nestedCanvas)
        return true;
    // Bounds that are not finite would reach the grid as undefined conversions.
    if (!IsFiniteBox(item.canvasBounds))
        return false;
    // Outside world space an item needs a real area in the canvas plane; a box from x = 10 to x =
    // 10 is dropped. In world space such an item is kept.
    if (notWorldSpace && !(item.overlapMin.x < item.overlapMax.x && item.overlapMin.y < item.overlapMax.y))
        return false;
    if (item.meshData == nullptr || item.subMesh.vertexCount == 0 || item.subMesh.indexCount == 0)
        return false;
    if (!SubMeshFitsMeshData(*item.meshData, item.subMesh))
        return false;
    if (item.cull)
        return false;
    // Written as a negated "greater than" so that a NaN alpha is rejected together with 0 and
    // negative values.
    if (!(item.color.a > 0.0f) || !(item.inheritedAlpha > 0.0f))
        return false;
    return item.material != 0 && Object::IDToPointer(item.material) != nullptr;
}

// Counts in doubles, so huge items do not overflow. Each axis is clamped at 0 before multiplying,
// otherwise two negative spans would give a positive count.
double CountCanvasCells(const CanvasDrawItem& item, float bucketSize)
{
    const double b = bucketSize;
    const double columns = std::ceil(item.overlapMax.x / b) - std::floor(item.overlapMin.x / b);
    const double rows = std::ceil(item.overlapMax.y / b) - std::floor(item.overlapMin.y / b);
    return std::max(columns, 0.0) * std::max(rows, 0.0);
}

// Picks the edge length of the grid cells. The normalized size is a fraction of the longer side of
// the bounds, 0.25 of 1000 giving 250, with the pixel size as the lower limit. Fewer than two
// items or invalid bounds use the default size in place of that fraction.
float ComputeSortBucketSize(const CanvasDrawItem* items, int32_t count, const MinMaxAABB& bounds, float normalizedBucketSize,
                            int32_t bucketPixels)
{
    float scaled = kCanvasDefaultBucketSize;
    if (count >= 2 && bounds.IsValid())
    {
        const double extent =
            std::max(static_cast<double>(bounds.m_Max.x) - bounds.m_Min.x, static_cast<double>(bounds.m_Max.y) - bounds.m_Min.y);
        const double product = static_cast<double>(normalizedBucketSize) * extent;
        // A product that is not finite becomes a huge bucket, which puts items into very few
        // cells.
        scaled = std::isfinite(product) ? static_cast<float>(std::trunc(std::min(product, 1.0e30))) : 1.0e30f;
    }
    float bucket = std::max(static_cast<float>(bucketPixels), scaled);
    // A stored size of 0 or less would divide by zero.
    if (!(bucket >= 1.0f))
        bucket = 1.0f;
    // Only flat items that are no placeholders enter the grid.
    auto widest = [&]
    {
        double cells = 0.0;
        for (int32_t i = 0; i < count; ++i)
            if (items[i].flat && !items[i].nestedCanvas)
                cells = std::max(cells, CountCanvasCells(items[i], bucket));
        return cells;
    };
    // Doubles the bucket until no item covers too many cells, which bounds the time and memory of
    // the grid. A box from 0 to 4000 on both axes covers 1600 cells at 100 and 400 at 200. The
    // second condition ends the loop before the float overflows.
    while (widest() > kCanvasMaxCellsPerItem && bucket < std::numeric_limits<float>::max() / 2.0f)
        bucket *= 2.0f;
    return bucket;
}

// True when the two cannot share a batch. It is not symmetric: only b is tested for being flat and
// no placeholder, since the grid passes an item as a that has already met both conditions.
bool DrawItemsDiffer(const CanvasDrawItem& a, const CanvasDrawItem& b)
{
    // An item never differs from itself, even when its clip rectangle holds a NaN that SameClip
    // would refuse.
    if (&a == &b)
        return false;
    if (!b.flat || b.nestedCanvas)
        return true;
    if (a.material != b.material || a.rectClipping != b.rectClipping || a.mainTexture != b.mainTexture ||
        a.alphaOnlyTexture != b.alphaOnlyTexture)
        return true;
    return a.rectClipping && !SameClip(a, b);
}

namespace
{
// The depth-sorted keys of the items; each key's hierarchy index is the
// item's position.
std::vector<CanvasSortKey> SortDrawItemKeys(const CanvasDrawItem* items, int32_t count, float bucketSize)
{
    // One key per item; a negative count is treated as 0.
    std::vector<CanvasSortKey> keys(static_cast<size_t>(std::max(count, 0)));
    CanvasOverlapGrid grid;
    grid.Clear(0);
    int32_t maxDepth = 0;
    int32_t j = 0;
    while (j < count)
    {
        const CanvasDrawItem& item = items[j];
        if (item.flat && !item.nestedCanvas)
        {
            const int32_t depth = grid.ComputeOverlapDepth(items, j, bucketSize);
            maxDepth = std::max(maxDepth, depth);
            keys[static_cast<size_t>(j)] = {j, depth, item.material, item.mainTexture, item.texelSize};
            ++j;
            continue;
        }
        // A rotated, depth-offset or nested item draws above everything before
        // it, and the grid restarts above the run.
        while (j < count && (!items[j].flat || items[j].nestedCanvas))
        {
            // Each item of the run gets a depth of its own, so their order is kept and the zero
            // material and texture in the key never decide anything. Flat items up to depth 1
            // followed by one nested canvas give it depth 2, and the grid restarts at 3.
            ++maxDepth;
            keys[static_cast<size_t>(j)] = {j, maxDepth, 0, 0, Vector4f()};
            ++j;
        }
        ++maxDepth;
        grid.Clear(maxDepth);
    }
    // Through a lambda, so that the comparison is inlined into the sort.
    std::sort(keys.begin(), keys.end(), [](const CanvasSortKey& a, const CanvasSortKey& b) { return CompareSortKeys(a, b); });
    return keys;
}
} // namespace

// Copies the items in drawing order, so the output must hold count items and be a different array
// from the input. The keys are written only when an array is given for them.
void SortDrawItems(const CanvasDrawItem* items, int32_t count, CanvasDrawItem* sortedOut, float bucketSize, CanvasSortKey* keysOut)
{
    const std::vector<CanvasSortKey> keys = SortDrawItemKeys(items, count, bucketSize);
    for (int32_t i = 0; i < count; ++i)
    {
        sortedOut[i] = items[keys[static_cast<size_t>(i)].hierarchyIndex];
        if (keysOut != nullptr)
            keysOut[i] = keys[static_cast<size_t>(i)];
    }
}

namespace
{
// The batching walk over the items in sorted order, sorted(i) giving the
// i-th.
template <class Sorted>
void BuildBatchesOf(CanvasBatchData& data, Sorted sorted, CanvasGeometryEntry* entriesOut, int32_t count, const ColorRGBA32& tint)
{
    int32_t vertices = 0;
    int32_t indices = 0;
    int32_t e = 0;
    MinMaxAABB bounds;
    const bool linear = GetActiveColorSpace() == 1;
    int32_t p = 0;
    while (p < count)
    {
        const CanvasDrawItem& first = sorted(p);
        if (first.nestedCanvas)
        {
            data.instructions.push_back({kCanvasDrawNested, 0, data.batchesInUse, 0});
            // A placeholder draws nothing; its mesh reference goes back here.
            if (first.meshData != nullptr)
                first.meshData->Release();
            // Placeholders take an entry too, marked as not drawn, so there is one entry for each
            // item.
            entriesOut[e] = CanvasGeometryEntry();
            entriesOut[e].drawn = 0;
            ++e;
            ++p;
            continue;
        }
        // The batch count is known only after the inner loop, so the instruction's position is
        // kept and the count filled in at the end.
        const size_t instructionIndex = data.instructions.size();
        data.instructions.push_back({kCanvasDrawBatches, first.material, data.batchesInUse, 0});
        int32_t q = p;
        int32_t formed = 0;
        while (q < count && !sorted(q).nestedCanvas && sorted(q).material == first.material)
        {
            const CanvasDrawItem& head = sorted(q);
            // The batch array keeps its length between runs and batchesInUse marks the live part,
            // so it grows only when a run needs more batches than any before it.
            if (data.batchesInUse == static_cast<int32_t>(data.batches.size()))
                data.batches.push_back({nullptr, {}});
            CanvasBatch& batch = data.batches[static_cast<size_t>(data.batchesInUse)];
            ++data.batchesInUse;
            ShaderPropertySheet* sheet = AcquirePropertySheet(data);
            // The batch's own reference. It must be taken before the next AcquirePropertySheet,
            // which would otherwise see the sheet as free and hand it out twice.
            sheet->AddRef();
            batch.sheet = sheet;
            FillBatchSheet(*sheet, head);
            batch.range = {};
            batch.range.topology = kPrimitiveTriangles;
            // A byte offset into the 16-bit index buffer: after 6 earlier indices it is 12. The
            // index count below halves it again, so with 18 indices in total the batch has 18 - 6
            // = 12.
            batch.range.firstIndex = static_cast<uint32_t>(2 * indices);
            batch.range.baseVertex = static_cast<uint32_t>(vertices);
            int32_t batchVertices = 0;
            int32_t r = q;
            while (r < count)
            {
                const CanvasDrawItem& next = sorted(r);
                // The head always joins its batch: a clip rectangle with a NaN
                // is not within 0.000001 of itself, and an empty batch would
                // never move on.
                if (r > q && (next.nestedCanvas || next.material != head.material || next.rectClipping != head.rectClipping ||
                              next.mainTexture != head.mainTexture || next.alphaOnlyTexture != head.alphaOnlyTexture ||
                              (head.rectClipping && !SameClip(next, head))))
                    break;
                const int32_t itemVertices = static_cast<int32_t>(next.subMesh.vertexCount);
                // Starts a new batch when the item would exceed the vertex limit. The first item
                // is exempt so that each batch makes progress.
                if (batchVertices + itemVertices > kCanvasMaxBatchVertices && r > q)
                    break;
                CanvasGeometryEntry& entry = entriesOut[e];
                entry.meshData = next.meshData;
                entry.firstVertex = static_cast<int32_t>(next.subMesh.firstVertex);
                entry.vertexCount = itemVertices;
                entry.firstIndexByte = static_cast<int32_t>(next.subMesh.firstByte);
                entry.indexCount = static_cast<int32_t>(next.subMesh.indexCount);
                entry.matrix = next.matrix;
                entry.color = EntryColor(next, tint, linear);
                // The batch's first vertex and not the item's, because the batch is drawn relative
                // to that base.
                entry.batchBaseVertex = static_cast<int32_t>(batch.range.baseVertex);
                entry.drawn = 1;
                vertices += itemVertices;
                indices += entry.indexCount;
                batchVertices += itemVertices;
                EncapsulateBox(bounds, next.canvasBounds);
                ++e;
                ++r;
            }
            batch.range.indexCount = static_cast<uint32_t>(indices) - batch.range.firstIndex / 2;
            batch.range.vertexCount = static_cast<uint32_t>(vertices) - batch.range.baseVertex;
            ++formed;
            // The next batch starts at the item that ended this one, under the same instruction if
            // the material still matches.
            q = r;
        }
        data.instructions[instructionIndex].batchCount = formed;
        p = q;
    }
    // Replaced as a whole, so the bounds cover just the items drawn in this run and leave
    // placeholders out.
    data.bounds = bounds;
}
} // namespace

// The same walk for items that already lie in sorted order. The entry array must hold count
// entries, and the entries take over the items' mesh references.
void BuildBatches(CanvasBatchData& data, const CanvasDrawItem* sorted, CanvasGeometryEntry* entriesOut, int32_t count,
                  const ColorRGBA32& tint)
{
    BuildBatchesOf(
        data, [sorted](int32_t i) -> const CanvasDrawItem& { return sorted[i]; }, entriesOut, count, tint);
}

// The pool holds one reference to each sheet and a batch using it holds another, so a count below
// 2 means the sheet is free. The caller must add its own reference at once.
ShaderPropertySheet* AcquirePropertySheet(CanvasBatchData& data)
{
    for (ShaderPropertySheet* sheet : data.sheetPool)
        if (sheet->GetRefCount() < 2)
            return sheet;
    auto* sheet = new ShaderPropertySheet(MemLabel::Shader);
    data.sheetPool.push_back(sheet);
    return sheet;
}

void CanvasBatchData::ScheduleBatchJobs(int32_t recordCount, const CanvasRendererRecord* records, int32_t vertexTotal, int32_t indexTotal,
                                        const CanvasBatchSettings& settings, float canvasAlpha)
{
    GfxDevice& device = GetGfxDevice();
    // The previous run must be finished before its results are cleared, since its jobs write to
    // the same members. A geometry job of 0 means none is pending.
    if (geometryJob != 0)
    {
        device.SyncGeometryJob(geometryJob);
        geometryJob = 0;
    }
    SyncFence(batchFence);
    // Gives back the batches' references, which makes the pooled sheets available again unless
    // something else still holds them.
    for (int32_t i = 0; i < batchesInUse; ++i)
    {
        if (batches[static_cast<size_t>(i)].sheet != nullptr)
            batches[static_cast<size_t>(i)].sheet->Release();
        batches[static_cast<size_t>(i)].sheet = nullptr;
    }
    instructions.clear();
    batchesInUse = 0;
    bounds.Init();

    // Runs even for an empty canvas, before the early return, so the shared buffers are handled
    // the same way in both cases. After that return there are no instructions and nothing is
    // drawn.
    PrepareSharedBuffers(*this, std::max(vertexTotal, 0), std::max(indexTotal, 0));
    if (recordCount <= 0 || vertexTotal <= 0 || indexTotal <= 0 || records == nullptr)
        return;

    // The canvas alpha is a product of group alphas in [0, 1]; NaN tints nothing.
    const float alpha = canvasAlpha > 0.0f ? std::min(canvasAlpha, 1.0f) : 0.0f;
    // Rounds to the nearest byte: an alpha of 0.5 gives 127.5 + 0.5, so 128. The colour channels
    // stay white, so the tint only fades.
    const ColorRGBA32 tint(255, 255, 255, static_cast<uint8_t>(std::floor(alpha * 255.0f + 0.5f)));

    CanvasItemList* list = NewTempJob<CanvasItemList>();
    // Sized for the worst case, with each record using all its submesh slots, so the generate jobs
    // can write without sharing a counter.
    list->items = AllocTempJobArray<CanvasDrawItem>(recordCount * kCanvasMaxSubMeshes);
    list->bounds.Init();

    CanvasGenerateParams* generate = NewTempJob<CanvasGenerateParams>();
    generate->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(generate->ranges, recordCount, kCanvasMinRecordsPerJob);
    for (int32_t b = 0; b < generate->blockCount; ++b)
    {
        generate->blocks[b] = {0, 0, 0, MinMaxAABB()};
    }
    generate->list = list;
    generate->records = records;
    generate->notWorldSpace = settings.notWorldSpace;

    JobFence generated;
    // CombineDrawItems runs when all blocks are done and belongs to the same fence, so the sort
    // job that depends on it sees the packed list.
    ScheduleJobForEach(generated, &GenerateDrawItems, generate, generate->blockCount, &CombineDrawItems);
    auto* sort = NewTempJob<CanvasSortParams>();
    *sort = {list, settings.normalizedBucketSize, settings.bucketPixels};
    JobFence sorted;
    ScheduleJobDepends(sorted, &SortDrawItemsJob, sort, generated);
    auto* build = NewTempJob<CanvasBuildParams>();
    *build = {tint, list, this};
    // The member fence ends the chain, so waiting for it also waits for generating and sorting.
    ScheduleJobDepends(batchFence, &BuildBatchesJob, build, sorted);

    ScheduleCanvasGeometryJob(*this, list, vertexTotal, indexTotal);
    // The local fences are dropped without waiting, because the batch fence already depends on
    // their jobs.
    ClearFenceWithoutSync(generated);
    ClearFenceWithoutSync(sorted);
}

// Frees everything the batching state owns and leaves it ready for another ScheduleBatchJobs. Both
// waits come first, since running jobs still use the sheets, buffers and arrays.
void CanvasBatchData::Release()
{
    if (geometryJob != 0)
    {
        GetGfxDevice().SyncGeometryJob(geometryJob);
        geometryJob = 0;
    }
    SyncFence(batchFence);
    for (int32_t i = 0; i < batchesInUse; ++i)
        if (batches[static_cast<size_t>(i)].sheet != nullptr)
            batches[static_cast<size_t>(i)].sheet->Release();
    // Drops the pool's own references after those of the batches; a sheet held elsewhere lives on
    // until that holder lets go.
    for (ShaderPropertySheet* sheet : sheetPool)
        sheet->Release();
    if (vertexBuffer != nullptr)
        vertexBuffer->Release();
    if (indexBuffer != nullptr)
        indexBuffer->Release();
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    // Assigning new arrays gives back their storage, which clear() would normally keep.
    instructions = dynamic_array<CanvasInstruction>(MemLabel::Renderer);
    batches = dynamic_array<CanvasBatch>(MemLabel::Renderer);
    sheetPool = dynamic_array<ShaderPropertySheet*>(MemLabel::Renderer);
    batchesInUse = 0;
    vertexStride = 0;
    vertexDeclaration = nullptr;
    bounds.Init();
}
