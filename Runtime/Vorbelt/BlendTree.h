#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
struct ValueArray;
struct ValueArrayConstant;
struct ClipConstant;
class StateMachinePlayables;

enum BlendType : uint32_t
{
    kBlendSimple1D = 0,
    kBlendSimpleDirectional2D = 1,
    kBlendFreeformDirectional2D = 2,
    kBlendFreeformCartesian2D = 3,
    kBlendDirect = 4,
};

struct BlendVector2
{
    float x;
    float y;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// One threshold per child, ascending.
struct Blend1DData
{
    BlobArray<float> m_ChildThresholdArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { m_ChildThresholdArray.Transfer(transfer); }
};

// The pair tables are count x count, the entry of children i and j at
// j * count + i; whoever builds the tree precomputes them.
struct Blend2DData
{
    uint32_t m_ChildCount;
    BlobPtr<BlendVector2> m_ChildPositionArray;
    BlobPtr<float> m_ChildMagnitudeArray; // freeform directional only
    BlobPtr<BlendVector2> m_ChildPairVectorArray;
    BlobPtr<float> m_ChildPairFactorArray;
    BlobPtr<BlobArray<uint32_t>> m_ChildNeighborListArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildCount, "m_ChildCount");
        transfer.TransferBlobArray(m_ChildPositionArray, m_ChildCount, "m_ChildPositionArray");
        transfer.TransferBlobArray(m_ChildMagnitudeArray, m_ChildCount, "m_ChildMagnitudeArray");
        transfer.TransferBlobArray(m_ChildPairVectorArray, m_ChildCount * m_ChildCount, "m_ChildPairVectorArray");
        transfer.TransferBlobArray(m_ChildPairFactorArray, m_ChildCount * m_ChildCount, "m_ChildPairFactorArray");
        transfer.TransferBlobArray(m_ChildNeighborListArray, m_ChildCount, "m_ChildNeighborListArray");
    }
};

// One parameter per child (0xFFFFFFFF for none).
struct BlendDirectData
{
    BlobArray<uint32_t> m_ChildParameterArray;
    bool m_NormalizedBlendValues;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_ChildParameterArray.Transfer(transfer);
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    }
};

struct BlendTreeNode
{
    uint32_t m_BlendType;
    uint32_t m_ParameterID;
    uint32_t m_ParameterYID;
    uint32_t m_ChildCount;
    BlobPtr<uint32_t> m_ChildIndices;
    BlobPtr<Blend1DData> m_Blend1D;
    BlobPtr<Blend2DData> m_Blend2D;
    BlobPtr<BlendDirectData> m_BlendDirect;
    int32_t m_ClipIndex; // -1 for a blend node
    float m_DurationScale;
    float m_TimeOffset;
    uint32_t m_MirrorFlag;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_ParameterID, "m_ParameterID");
        transfer.Transfer(m_ParameterYID, "m_ParameterYID");
        transfer.Transfer(m_ChildCount, "m_ChildCount");
        transfer.TransferBlobArray(m_ChildIndices, m_ChildCount, "m_ChildIndices");
        transfer.Transfer(m_Blend1D, "m_Blend1D");
        transfer.Transfer(m_Blend2D, "m_Blend2D");
        transfer.Transfer(m_BlendDirect, "m_BlendDirect");
        transfer.Transfer(m_ClipIndex, "m_ClipIndex");
        transfer.Transfer(m_DurationScale, "m_DurationScale");
        transfer.Transfer(m_TimeOffset, "m_TimeOffset");
        transfer.Transfer(m_MirrorFlag, "m_MirrorFlag");
    }
};

// Node 0 is the root; a node's children have higher indices than itself.
struct BlendTreeConstant
{
    BlobArray<BlobPtr<BlendTreeNode>> m_NodeArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { m_NodeArray.Transfer(transfer); }
};

// 24 bytes per leaf that weighed this frame.
struct BlendLeafResult
{
    float m_Weight = 0.0f;
    int32_t m_ClipIndex = 0;
    float m_Speed = 1.0f;
    bool m_Mirror = false;
    float m_TimeOffset = 0.0f;
    int32_t m_LeafOrdinal = 0; // position among all leaves, weighted or not
};
static_assert(sizeof(BlendLeafResult) == 24, "a leaf result is 24 bytes");

// Entries not produced this frame carry clip index -1.
struct BlendTreeResult
{
    BlendLeafResult* m_Leaves;
    uint32_t m_LeafCapacity;
    float m_Duration;
};

// Per node: its weight, the child weights of the node being evaluated, and two
// per-child arrays the 2D weight functions work in.
struct BlendTreeScratch
{
    float* m_NodeWeights;
    float* m_ChildWeights;
    int32_t* m_ChildIndices;
    BlendVector2* m_ChildVectors;
    uint32_t m_NodeCount;
};

// Set by the state machine before each evaluation.
struct BlendTreeState
{
    const ValueArrayConstant* m_ParameterConstant;
    const ValueArray* m_ParameterValues;
};

// Where the evaluation finds each clip index's length; no clips, or no graph,
// give length 0.
struct BlendTreeClips
{
    const void* const* m_Clips = nullptr;
    uint32_t m_Count = 0;
    const StateMachinePlayables* m_Playables = nullptr;

    float ClipLength(int32_t clipIndex) const;
};

void Blend1DWeights(const Blend1DData& data, float* weights, float x);
void BlendSimpleDirectionalWeights(const Blend2DData& data, float* weights, float x, float y);
// scratch holds at least the child count of entries.
void BlendFreeformDirectionalWeights(const Blend2DData& data, float* weights, BlendVector2* scratch, float x, float y);
void BlendFreeformCartesianWeights(const Blend2DData& data, float* weights, BlendVector2* scratch, float x, float y);
// Direct weights from the parameters; a null constant or values give 0.
void BlendDirectWeights(const BlendDirectData& data, float* weights, const ValueArrayConstant* constant, const ValueArray* values);
// Types 0 to 3 from x and y; type 4 only clears the first count entries.
void ComputeBlendNodeWeights(const BlendTreeNode& node, BlendTreeScratch& scratch, float* weights, float x, float y);

// The leaves that weigh, in node order, and the tree's effective duration.
void EvaluateBlendTree(const BlendTreeConstant& constant, const BlendTreeState& state, BlendTreeResult& result, BlendTreeScratch& scratch,
                       const BlendTreeClips& clips);

// The leaf count of a tree (nodes whose clip index is not -1).
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& constant);

BlendTreeState* NewBlendTreeState(memory::Allocator& allocator);
void FreeBlendTreeState(BlendTreeState* state, memory::Allocator& allocator);
BlendTreeResult* NewBlendTreeResult(uint32_t leafCount, memory::Allocator& allocator);
void FreeBlendTreeResult(BlendTreeResult* result, memory::Allocator& allocator);
BlendTreeScratch* NewBlendTreeScratch(uint32_t nodeCount, memory::Allocator& allocator);
void FreeBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator);
// For trees built node by node with the allocator: every node and its data,
// the node pointer array, then the record.
void FreeBlendTreeConstant(BlendTreeConstant* constant, memory::Allocator& allocator);
} // namespace vorbelt
