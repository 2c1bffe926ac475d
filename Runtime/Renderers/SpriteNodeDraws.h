#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Jobs/JobShares.h"
#include "Runtime/Math/Matrix4x4.h"

class RenderNodeQueue;
class SharedSpriteRenderData;
struct BatchDrawRecord;
struct BatchEntry;
struct RenderNode;

// Drawing sprite render nodes (per-class data: a SpriteNodeData record). A
// sprite's mesh is expanded every frame into the device's dynamic geometry in
// the layout the pass asks for, tint and flips baked in: one node in its own
// space under the world matrix the loop set, a run of nodes pre-transformed
// to world space by geometry jobs (blocks of up to 64 sprites, one share of
// blocks per thread taking part) and drawn at once. On the thread that runs
// the render loop; the jobs on workers and that thread.

// The four sprite layouts: position, colour, uv (13), with normal (15), with
// tangent (141) and with both (143). A pass that asks for tangents gets the
// 52-byte layout of 143 whether or not it asks for normals, so the
// declaration and the written vertices agree.
uint32_t SelectSpriteLayoutMask(uint32_t requestedChannels);
uint32_t GetSpriteLayoutStride(uint32_t layoutMask);

// The tint as the vertices get it: r, g and b to linear in a linear colour
// space (ShaderGammaToLinear), then to 8 bits (clamped, rounded) packed red
// first.
uint32_t SpriteVertexColor(const ColorRGBAf& color, bool linearSpace);

// The node callbacks: the applied pass's channels, or the plain layout without a pass.
void DrawSpriteRenderNode(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex);
void DrawSpriteRenderNodesBatched(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass);
void ReleaseSpriteRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex);

// The batch job data of one draw: one allocation (label "TempJobAlloc") of
// the root, 128 job headers and 128 blocks of up to 64 sprites. The blocks
// are split into one contiguous share per thread taking part (the workers and
// the drawing thread, JobShares.h), a job's header each: a thread writes the
// same share draw after draw, so the nodes it reads and the lines it writes
// stay in its processor's cache instead of moving to whichever thread came
// first.
constexpr uint32_t kSpriteBatchBlocks = 128;
constexpr uint32_t kSpritesPerBlock = 64;
// A draw is closed before its indices reach this (but for a block's first
// sprite) and before its vertices pass what 16-bit indices reach.
constexpr uint32_t kSpriteBatchMaxIndices = 32000;
constexpr uint32_t kSpriteBatchMaxVertices = 65536;

// Behind a render thread the jobs run after the draw has returned and the
// render loop has moved on: its nodes, their data and the entry list may be
// gone. So each block holds its own copy of what its jobs read (the sprite's
// mesh, vertex colour and world matrix with the flips) and one reference on
// every mesh, given back by SpriteGeometryJobRelease after the jobs ran.
struct SpriteBatchBlock
{
    SharedSpriteRenderData* shared[kSpritesPerBlock];
    // The tints as the vertices take them (SpriteVertexColor).
    uint32_t colors[kSpritesPerBlock];
    // The matrices' top three rows, column by column: a sprite's world matrix
    // is affine, and the bottom row is (0, 0, 0, 1) when the job rebuilds it.
    float matrices[kSpritesPerBlock][12];
    uint32_t firstVertex;
    uint32_t spriteCount;
};
// On a device that runs its work before the call returns the draw outlives
// its jobs, so a block is only the run of entries its sprites come from
// (nodes without data among them are skipped again) and its jobs read the
// nodes themselves: no copy, no references.
struct SpriteBatchRange
{
    uint32_t firstEntry;
    uint32_t endEntry;
    uint32_t firstVertex;
};
struct SpriteBatchJobData
{
    // First, so that the device's job set pointer is the allocation.
    DynamicGeometryJobSet set;
    // One of the two, by the device (RunsWorkBeforeReturning).
    SpriteBatchBlock* blocks;
    SpriteBatchRange* ranges;
    // What the ranges index; null with blocks.
    const RenderNode* nodes;
    const BatchEntry* entries;
    uint32_t blockCount;
    uint32_t layoutMask;
    // Set by the device's colour space when the draw is built.
    bool linearSpace;
    // One share per job header; a header's userWord is its share's first
    // block, and a share ends where the next begins.
    JobShareClaims shares;
};
// The vertices and indices of the share the calling thread claims (its own
// when still unclaimed); nothing without write pointers. Each of the draw's
// jobs claims one share, whatever its index.
void SpriteGeometryJob(DynamicGeometryJobSet* jobs, int32_t jobIndex);
void SpriteGeometryJobRelease(void* jobData);

// What the batched draws did, for tests: each draw's sprite, block, vertex
// and index counts, in order.
struct SpriteBatchDrawInfo
{
    uint32_t sprites;
    uint32_t blocks;
    uint32_t vertices;
    uint32_t indices;
};
using SpriteBatchObserver = void (*)(const SpriteBatchDrawInfo& draw, void* userData);
void SetSpriteBatchObserverForTests(SpriteBatchObserver observer, void* userData);
