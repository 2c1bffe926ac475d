#include "Runtime/Renderers/SpriteNodeDraws.h"

#include <algorithm>
#include <optional>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Jobs/JobShares.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kSpriteNormalBit = 0x2;
constexpr uint32_t kSpriteTangentBit = 0x80;

SpriteBatchObserver s_SpriteBatchObserver = nullptr;
void* s_SpriteBatchObserverData = nullptr;

const SpriteNodeData* SpriteData(const RenderNode& node)
{
    return static_cast<const SpriteNodeData*>(node.perClassData);
}

VertexDeclaration* SpriteDeclaration(uint32_t layoutMask, uint32_t requestedChannels)
{
    VertexFormat* format = StaticVertexFormats::Get(layoutMask).GetVertexFormat();
    return format != nullptr ? format->GetVertexDeclaration(requestedChannels, nullptr) : nullptr;
}

uint8_t ToByte(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

void ApplySpriteNodeProperties(GfxDevice& device, const RenderNode& node)
{
    if (const ShaderPropertySheet* sheet = node.data.propertyOverrides)
        device.SetShaderPropertiesShared(*sheet);
}

// The world matrix's top three rows with the flips as a scale on the right,
// column by column.
void StoreFlippedMatrix(float* out, const Matrix4x4f& world, bool flipX, bool flipY)
{
    for (int32_t column = 0; column < 4; ++column)
    {
        const bool flip = (column == 0 && flipX) || (column == 1 && flipY);
        for (int32_t row = 0; row < 3; ++row)
            out[column * 3 + row] = flip ? -world.Get(row, column) : world.Get(row, column);
    }
}

Matrix4x4f LoadAffineMatrix(const float* stored)
{
    Matrix4x4f matrix;
    for (int32_t column = 0; column < 4; ++column)
    {
        for (int32_t row = 0; row < 3; ++row)
            matrix.Get(row, column) = stored[column * 3 + row];
        matrix.Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    return matrix;
}

// A walk over the nodes waits on memory node after node: each node's lines
// (the matrix's too when withMatrix) are fetched a stretch of sprites ahead,
// its data half as far, once the node's line is likely in. Inlined always:
// a call with no effect but the fetches would otherwise be dropped.
constexpr uint32_t kNodePrefetchDistance = 32;
// Below this a draw's writing takes about what waking the workers does.
constexpr uint32_t kSpritesForWorkBurst = 256;
constexpr uint32_t kDataPrefetchDistance = 16;

[[gnu::always_inline]] inline void PrefetchSpriteNodes(const RenderNode* nodes, const BatchEntry* entries, uint32_t entry, uint32_t end,
                                                       bool withMatrix)
{
    // Clamped to the last entry rather than tested: the walk is short of
    // instructions, not of fetches (a fetch of a null data pointer is none).
    const uint32_t last = end - 1;
    const RenderNode& ahead = nodes[entries[std::min(entry + kNodePrefetchDistance, last)].nodeIndex];
    __builtin_prefetch(&ahead.perClassData);
    if (withMatrix)
        __builtin_prefetch(&ahead.worldMatrix);
    __builtin_prefetch(nodes[entries[std::min(entry + kDataPrefetchDistance, last)].nodeIndex].perClassData);
}

// Runs of sprites share their tint: converted once per change.
class SpriteTintCache
{
public:
    explicit SpriteTintCache(bool linearSpace)
        : m_Last(0.0f, 0.0f, 0.0f, 0.0f), m_Packed(SpriteVertexColor(m_Last, linearSpace)), m_LinearSpace(linearSpace)
    {
    }
    uint32_t Get(const ColorRGBAf& color)
    {
        if (color.r != m_Last.r || color.g != m_Last.g || color.b != m_Last.b || color.a != m_Last.a)
        {
            m_Last = color;
            m_Packed = SpriteVertexColor(color, m_LinearSpace);
        }
        return m_Packed;
    }

private:
    ColorRGBAf m_Last;
    uint32_t m_Packed;
    bool m_LinearSpace;
};

// The flipped world matrix as a job writes with it: what the copying path
// stores and rebuilds (LoadAffineMatrix), made in place.
Matrix4x4f FlippedSpriteMatrix(const Matrix4x4f& world, bool flipX, bool flipY)
{
    Matrix4x4f matrix = world;
    for (int32_t row = 0; row < 3; ++row)
    {
        if (flipX)
            matrix.Get(row, 0) = -world.Get(row, 0);
        if (flipY)
            matrix.Get(row, 1) = -world.Get(row, 1);
    }
    matrix.Get(3, 0) = 0.0f;
    matrix.Get(3, 1) = 0.0f;
    matrix.Get(3, 2) = 0.0f;
    matrix.Get(3, 3) = 1.0f;
    return matrix;
}

// Room for the blocks a draw of the remaining sprites can open: all but its
// last are full, so a short run takes a few kilobytes, not the whole draw's.
// The fence is made when the jobs are scheduled.
SpriteBatchJobData* NewSpriteBatchJobData(uint32_t remainingSprites, bool copyNodes)
{
    const uint32_t blocks = std::min(kSpriteBatchBlocks, (remainingSprites + kSpritesPerBlock - 1) / kSpritesPerBlock);
    BatchAllocator batch;
    SpriteBatchJobData* root = nullptr;
    const int rootRecord = batch.Allocate(root, 1);
    batch.Allocate(reinterpret_cast<void*>(offsetof(SpriteBatchJobData, set) + offsetof(DynamicGeometryJobSet, jobs)), rootRecord, blocks,
                   sizeof(DynamicGeometryJob), alignof(DynamicGeometryJob));
    if (copyNodes)
        batch.Allocate(reinterpret_cast<void*>(offsetof(SpriteBatchJobData, blocks)), rootRecord, blocks, sizeof(SpriteBatchBlock),
                       alignof(SpriteBatchBlock));
    else
        batch.Allocate(reinterpret_cast<void*>(offsetof(SpriteBatchJobData, ranges)), rootRecord, blocks, sizeof(SpriteBatchRange),
                       alignof(SpriteBatchRange));
    if (batch.Commit(MemLabel::TempJobAlloc) == nullptr)
        return nullptr;
    if (copyNodes)
        root->ranges = nullptr;
    else
        root->blocks = nullptr;
    root->set.fence = 0;
    root->set.userData = nullptr;
    root->nodes = nullptr;
    root->entries = nullptr;
    root->blockCount = 0;
    root->linearSpace = GetActiveColorSpace() == 1;
    return root;
}

// Gives back count references, each of which the caller holds.
void ReleaseRun(SharedSpriteRenderData& shared, int32_t count)
{
    if (count > 1)
        shared.AddRef(1 - count);
    shared.Release();
}

// Splits a draw's blocks into one share per thread taking part, a job header
// each, from the vertex and index offsets at which each block began (one past
// the last block: the draw's counts). The drawing thread's share, the last,
// gets half the blocks when it walks the next draw before it waits: it starts
// that much later.
void SplitSpriteShares(SpriteBatchJobData& data, const uint32_t* firstVertices, const uint32_t* firstIndices, uint32_t stride,
                       bool callerWalksNext)
{
    const uint32_t blocks = data.blockCount;
    const uint32_t threads = static_cast<uint32_t>(std::max(GetJobShareThreadCount(), 1));
    const uint32_t shares = std::min({blocks, threads, JobShareClaims::kMaxShares});
    data.shares.Reset(shares, threads);
    // In halves of a share.
    const auto weight = [&](uint32_t share) { return callerWalksNext && threads > 1 && share % threads == threads - 1 ? 1u : 2u; };
    uint32_t total = 0;
    for (uint32_t s = 0; s < shares; ++s)
        total += weight(s);
    uint32_t first = 0;
    uint32_t weightSoFar = 0;
    for (uint32_t s = 0; s < shares; ++s)
    {
        weightSoFar += weight(s);
        const uint32_t rounded = (blocks * weightSoFar + total / 2) / total;
        const uint32_t end = s + 1 == shares ? blocks : std::clamp(rounded, first + 1, blocks - (shares - 1 - s));
        data.set.jobs[s] = DynamicGeometryJob{
            nullptr, nullptr, firstVertices[end] - firstVertices[first], firstIndices[end] - firstIndices[first], stride, first};
        first = end;
    }
}
} // namespace

uint32_t SelectSpriteLayoutMask(uint32_t requestedChannels)
{
    if ((requestedChannels & kSpriteTangentBit) != 0)
        return 143;
    return (requestedChannels & kSpriteNormalBit) != 0 ? 15 : 13;
}

uint32_t GetSpriteLayoutStride(uint32_t layoutMask)
{
    return layoutMask == 143 ? 52 : layoutMask == 15 ? 36 : layoutMask == 141 ? 40 : 24;
}

uint32_t SpriteVertexColor(const ColorRGBAf& color, bool linearSpace)
{
    ColorRGBAf c = color;
    if (linearSpace)
        c = ColorRGBAf(ShaderGammaToLinear(c.r), ShaderGammaToLinear(c.g), ShaderGammaToLinear(c.b), c.a);
    return static_cast<uint32_t>(ToByte(c.r)) | static_cast<uint32_t>(ToByte(c.g)) << 8 | static_cast<uint32_t>(ToByte(c.b)) << 16 |
           static_cast<uint32_t>(ToByte(c.a)) << 24;
}

void DrawSpriteRenderNode(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t /*subsetIndex*/)
{
    const RenderNode& node = nodes[nodeIndex];
    const SpriteNodeData* data = SpriteData(node);
    if (data == nullptr || data->shared == nullptr)
        return;
    const uint32_t requested = pass != nullptr ? *pass : 13u;
    const uint32_t layout = SelectSpriteLayoutMask(requested);
    const uint32_t stride = GetSpriteLayoutStride(layout);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const SharedSpriteRenderData& shared = *data->shared;
    const uint32_t vertexCount = static_cast<uint32_t>(shared.vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(shared.indices.size());
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (data->flipX)
        matrix.Get(0, 0) = -1.0f;
    if (data->flipY)
        matrix.Get(1, 1) = -1.0f;
    auto* vertices = static_cast<uint8_t*>(chunk.vertexPointer);
    uint16_t* indices = chunk.indexPointer;
    WriteSpriteGeometry(vertices, indices, layout, matrix, shared.vertices.data(), vertexCount, shared.indices.data(), indexCount,
                        SpriteVertexColor(data->color, GetActiveColorSpace() == 1), 0);
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);
    ApplySpriteNodeProperties(device, node);
    vbo->DrawChunk(chunk, requested, layout, SpriteDeclaration(layout, requested), nullptr, 0);
}

namespace
{
// One draw's job data from the sprites from next on, next left at the first
// sprite of the following draw. Copying fills the blocks with what the jobs
// read and takes the references; otherwise only the entry ranges are kept.
// What closes a draw and a block is the same either way.
// One walk per path: the direct one runs on the draw's critical path, and
// need not test the path sprite after sprite.
template <bool copyNodes>
SpriteBatchJobData* BuildSpriteDraw(const RenderNode* nodes, const BatchDrawRecord& record, uint32_t& next, uint32_t layout,
                                    SpriteBatchDrawInfo& info)
{
    SpriteBatchJobData* data = NewSpriteBatchJobData(record.count - next, copyNodes);
    if (data == nullptr)
        return nullptr;
    data->layoutMask = layout;
    if constexpr (!copyNodes)
    {
        data->nodes = nodes;
        data->entries = record.entries;
    }
    const uint32_t stride = GetSpriteLayoutStride(layout);
    const BatchEntry* entries = record.entries;
    const uint32_t count = record.count;
    // A block's counts are the draw's since the block opened; a draw has
    // sprites once it has a block.
    uint32_t blockCount = 0;
    bool blockOpen = false;
    uint32_t blockSprites = 0;
    uint32_t blockEndEntry = 0;
    // Where each block began in the draw's vertices and indices.
    uint32_t firstVertices[kSpriteBatchBlocks + 1];
    uint32_t firstIndices[kSpriteBatchBlocks + 1];
    uint32_t drawVertices = 0;
    uint32_t drawIndices = 0;
    uint32_t drawSprites = 0;
    SharedSpriteRenderData* lastShared = nullptr;
    int32_t lastSharedRun = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    SpriteTintCache tints(data->linearSpace);
    const auto closeBlock = [&]()
    {
        if constexpr (!copyNodes)
            data->ranges[blockCount - 1].endEntry = blockEndEntry;
        drawSprites += blockSprites;
        blockOpen = false;
    };
    for (; next < count; ++next)
    {
        PrefetchSpriteNodes(nodes, entries, next, count, copyNodes);
        const RenderNode& node = nodes[entries[next].nodeIndex];
        const SpriteNodeData* nodeData = SpriteData(node);
        if (nodeData == nullptr || nodeData->shared == nullptr)
            continue;
        // Runs of one sprite are common: its counts are read once, and the
        // run's references are taken in one step.
        if (nodeData->shared != lastShared)
        {
            if (lastSharedRun != 0)
                lastShared->AddRef(lastSharedRun);
            lastSharedRun = 0;
            lastShared = nodeData->shared;
            vertices = static_cast<uint32_t>(lastShared->vertices.size());
            indices = static_cast<uint32_t>(lastShared->indices.size());
        }
        if (blockOpen && drawIndices + indices >= kSpriteBatchMaxIndices)
            break;
        // 16-bit indices cannot reach past this, block boundary or not.
        if (blockCount != 0 && drawVertices + vertices > kSpriteBatchMaxVertices)
            break;
        if (!blockOpen)
        {
            if constexpr (copyNodes)
            {
                data->blocks[blockCount].firstVertex = drawVertices;
                data->blocks[blockCount].spriteCount = 0;
            }
            else
            {
                data->ranges[blockCount].firstEntry = next;
                data->ranges[blockCount].firstVertex = drawVertices;
            }
            firstVertices[blockCount] = drawVertices;
            firstIndices[blockCount] = drawIndices;
            ++blockCount;
            blockOpen = true;
            blockSprites = 0;
        }
        if constexpr (copyNodes)
        {
            SpriteBatchBlock& block = data->blocks[blockCount - 1];
            block.shared[blockSprites] = lastShared;
            block.colors[blockSprites] = tints.Get(nodeData->color);
            StoreFlippedMatrix(block.matrices[blockSprites], node.worldMatrix, nodeData->flipX, nodeData->flipY);
            block.spriteCount = blockSprites + 1;
            ++lastSharedRun;
        }
        blockEndEntry = next + 1;
        ++blockSprites;
        drawVertices += vertices;
        drawIndices += indices;
        if (blockSprites == kSpritesPerBlock)
            closeBlock();
        if (blockCount == kSpriteBatchBlocks)
        {
            ++next;
            break;
        }
    }
    if (lastSharedRun != 0)
        lastShared->AddRef(lastSharedRun);
    if (blockOpen)
        closeBlock();
    data->blockCount = blockCount;
    firstVertices[blockCount] = drawVertices;
    firstIndices[blockCount] = drawIndices;
    // Behind a render thread the thread that waits for the jobs is not the one
    // that walks.
    SplitSpriteShares(*data, firstVertices, firstIndices, stride, !copyNodes && next < count);
    info = {drawSprites, blockCount, drawVertices, drawIndices};
    return data;
}
} // namespace

void DrawSpriteRenderNodesBatched(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    const uint32_t requested = pass != nullptr ? *pass : 13u;
    const uint32_t layout = SelectSpriteLayoutMask(requested);
    const uint32_t stride = GetSpriteLayoutStride(layout);
    VertexDeclaration* declaration = SpriteDeclaration(layout, requested);
    if (record.count == 0)
        return;
    // Behind a render thread the jobs run after this returns: they get copies.
    const bool copyNodes = !device.RunsWorkBeforeReturning();
    // A direct draw of a few blocks or more schedules its jobs here, draw
    // after draw: the workers are kept from sleeping between them.
    std::optional<JobWorkBurstScope> burst;
    if (!copyNodes && record.count > kSpritesForWorkBurst)
        burst.emplace();

    uint32_t next = 0;
    SpriteBatchDrawInfo info = {};
    SpriteBatchJobData* (*const build)(const RenderNode*, const BatchDrawRecord&, uint32_t&, uint32_t, SpriteBatchDrawInfo&) =
        copyNodes ? &BuildSpriteDraw<true> : &BuildSpriteDraw<false>;
    SpriteBatchJobData* data = build(nodes, record, next, layout, info);
    while (data != nullptr)
    {
        if (data->blockCount == 0)
        {
            // The fence a draw's data always took, so that later ids stay.
            device.ReleaseGeometryJobFence(device.CreateGeometryJobFence());
            SpriteGeometryJobRelease(data);
            data = next < record.count ? build(nodes, record, next, layout, info) : nullptr;
            continue;
        }
        data->set.fence = device.CreateGeometryJobFence();
        const uint32_t fence = data->set.fence;
        const uint32_t jobCount = data->shares.GetShareCount();
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&SpriteGeometryJob, &SpriteGeometryJobRelease, &data->set, static_cast<int32_t>(jobCount),
                                              kPrimitiveTriangles, &chunk);
        // The next draw is split while the jobs of this one run.
        const SpriteBatchDrawInfo drawn = info;
        data = next < record.count ? build(nodes, record, next, layout, info) : nullptr;
        device.SyncGeometryJob(fence);
        if (s_SpriteBatchObserver != nullptr)
            s_SpriteBatchObserver(drawn, s_SpriteBatchObserverData);
        ApplySpriteNodeProperties(device, nodes[record.entries[0].nodeIndex]);
        if (DynamicVBO* vbo = device.GetDynamicVBO())
        {
            const DynamicVBODrawRange range = {stride, 0, drawn.vertices, 0, drawn.indices};
            vbo->DrawChunk(chunk, requested, layout, declaration, &range, 1);
        }
    }
}

namespace
{
// Blocks first..end of a direct draw, straight from the nodes. What the loop
// reads of the job data is held here: the writer's calls would make it load
// it again.
void WriteSpriteRangesFromNodes(const SpriteBatchJobData& data, uint32_t first, uint32_t end, uint8_t* vertices, uint16_t* indices)
{
    const RenderNode* nodes = data.nodes;
    const BatchEntry* entries = data.entries;
    const uint32_t layoutMask = data.layoutMask;
    const uint32_t firstEntry = data.ranges[first].firstEntry;
    const uint32_t lastEntry = data.ranges[end - 1].endEntry;
    for (uint32_t e = firstEntry; e < lastEntry && e < firstEntry + kNodePrefetchDistance; ++e)
    {
        const RenderNode& node = nodes[entries[e].nodeIndex];
        __builtin_prefetch(&node.worldMatrix);
        __builtin_prefetch(&node.perClassData);
    }
    SpriteTintCache tints(data.linearSpace);
    for (uint32_t b = first; b < end; ++b)
    {
        const SpriteBatchRange& range = data.ranges[b];
        uint32_t baseVertex = range.firstVertex;
        for (uint32_t e = range.firstEntry; e < range.endEntry; ++e)
        {
            PrefetchSpriteNodes(nodes, entries, e, lastEntry, true);
            const RenderNode& node = nodes[entries[e].nodeIndex];
            const SpriteNodeData* nodeData = SpriteData(node);
            if (nodeData == nullptr || nodeData->shared == nullptr)
                continue;
            const uint32_t color = tints.Get(nodeData->color);
            const SharedSpriteRenderData& shared = *nodeData->shared;
            const uint32_t vertexCount = static_cast<uint32_t>(shared.vertices.size());
            // The writer reads only the matrix's top three rows: an unflipped
            // sprite's world matrix is written with as it is, uncopied.
            Matrix4x4f flipped;
            const Matrix4x4f* matrix = &node.worldMatrix;
            if (nodeData->flipX || nodeData->flipY)
            {
                flipped = FlippedSpriteMatrix(node.worldMatrix, nodeData->flipX, nodeData->flipY);
                matrix = &flipped;
            }
            WriteSpriteGeometry(vertices, indices, layoutMask, *matrix, shared.vertices.data(), vertexCount, shared.indices.data(),
                                static_cast<uint32_t>(shared.indices.size()), color, baseVertex);
            baseVertex += vertexCount;
        }
    }
}

// Blocks first..end of a draw from the blocks' copies.
void WriteCopiedSpriteBlocks(const SpriteBatchJobData& data, uint32_t first, uint32_t end, uint8_t* vertices, uint16_t* indices)
{
    for (uint32_t b = first; b < end; ++b)
    {
        const SpriteBatchBlock& block = data.blocks[b];
        uint32_t baseVertex = block.firstVertex;
        for (uint32_t i = 0; i < block.spriteCount; ++i)
        {
            const SharedSpriteRenderData& shared = *block.shared[i];
            const uint32_t vertexCount = static_cast<uint32_t>(shared.vertices.size());
            WriteSpriteGeometry(vertices, indices, data.layoutMask, LoadAffineMatrix(block.matrices[i]), shared.vertices.data(),
                                vertexCount, shared.indices.data(), static_cast<uint32_t>(shared.indices.size()), block.colors[i],
                                baseVertex);
            baseVertex += vertexCount;
        }
    }
}
} // namespace

void SpriteGeometryJob(DynamicGeometryJobSet* jobs, int32_t /*jobIndex*/)
{
    auto& data = *reinterpret_cast<SpriteBatchJobData*>(jobs);
    const int32_t share = data.shares.ClaimForCurrentThread();
    if (share < 0)
        return;
    const DynamicGeometryJob& header = jobs->jobs[share];
    if (header.vertexPointer == nullptr || header.indexPointer == nullptr)
        return;
    const uint32_t first = header.userWord;
    const uint32_t end = static_cast<uint32_t>(share) + 1 < data.shares.GetShareCount() ? jobs->jobs[share + 1].userWord : data.blockCount;
    if (first >= end)
        return;
    auto* vertices = static_cast<uint8_t*>(header.vertexPointer);
    if (data.blocks == nullptr)
        WriteSpriteRangesFromNodes(data, first, end, vertices, header.indexPointer);
    else
        WriteCopiedSpriteBlocks(data, first, end, vertices, header.indexPointer);
}

void SpriteGeometryJobRelease(void* jobData)
{
    auto* data = static_cast<SpriteBatchJobData*>(jobData);
    if (data == nullptr)
        return;
    if (data->blocks == nullptr)
    {
        KORVA_FREE(MemLabel::TempJobAlloc, jobData);
        return;
    }
    // Runs of one mesh give back their references in one step but the last,
    // whose release may free the mesh.
    SharedSpriteRenderData* run = nullptr;
    int32_t runLength = 0;
    for (uint32_t b = 0; b < data->blockCount; ++b)
    {
        const SpriteBatchBlock& block = data->blocks[b];
        for (uint32_t i = 0; i < block.spriteCount; ++i)
        {
            if (block.shared[i] == run)
            {
                ++runLength;
                continue;
            }
            if (run != nullptr)
                ReleaseRun(*run, runLength);
            run = block.shared[i];
            runLength = 1;
        }
    }
    if (run != nullptr)
        ReleaseRun(*run, runLength);
    KORVA_FREE(MemLabel::TempJobAlloc, jobData);
}

void ReleaseSpriteRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNodes()[nodeIndex];
    auto* data = static_cast<SpriteNodeData*>(node.perClassData);
    if (data != nullptr && data->shared != nullptr)
    {
        data->shared->Release();
        data->shared = nullptr;
    }
}

void SetSpriteBatchObserverForTests(SpriteBatchObserver observer, void* userData)
{
    s_SpriteBatchObserver = observer;
    s_SpriteBatchObserverData = userData;
}
