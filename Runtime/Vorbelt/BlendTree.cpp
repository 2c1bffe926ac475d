/*
 * Evaluates a tree of animation blends into a flat list of weighted clips and one common duration.
 * EvaluateBlendTree goes through the node array once, giving node 0 weight 1 and handing each
 * node's weight on to its children, so children must come later in the array than their parents.
 * An inner node gets its children's shares from the weight function of its blend type, and a node
 * with a clip becomes a result entry. The steps share one BlendTreeScratch, which must be made
 * beforehand for at least as many nodes as the tree has. The remaining functions make and free
 * these records through the caller's allocator.
 */
#include "Runtime/Vorbelt/BlendTree.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Records.h"
#include "Runtime/Vorbelt/StateMachineParameters.h"
#include "Runtime/Vorbelt/StateMachinePlayables.h"

namespace vorbelt
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;

bool IsZero(const BlendVector2& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

float Length(const BlendVector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void ShareEvenly(float* weights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 1.0f / static_cast<float>(count);
}

// Divides by the sum when it is positive, else gives every child an equal share.
void NormaliseOrShare(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // The sum is 0 when every child was ruled out, and a NaN sum also fails this test; both end in
    // equal shares. Weights 0.6 and 0.2 become 0.75 and 0.25.
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    }
    else if (count > 0)
        ShareEvenly(weights, count);
}

// Covers the tables that both freeform functions read. The magnitude table is left out because
// only the directional one uses it, and tests it itself.
bool HasPairTables(const Blend2DData& data)
{
    return !data.m_ChildPositionArray.IsNull() && !data.m_ChildPairVectorArray.IsNull() && !data.m_ChildPairFactorArray.IsNull() &&
           !data.m_ChildNeighborListArray.IsNull();
}
} // namespace

// Gives 0 for an absent table, clip or index, so such a leaf keeps its weight but adds nothing to
// the duration. The sign is tested before the cast, which would make -1 a large number.
float BlendTreeClips::ClipLength(int32_t clipIndex) const
{
    if (m_Playables == nullptr || m_Clips == nullptr || clipIndex < 0 || static_cast<uint32_t>(clipIndex) >= m_Count)
        return 0.0f;
    const ClipConstant* constant = m_Playables->GetClipConstant(m_Clips[clipIndex]);
    return constant == nullptr ? 0.0f : constant->m_StopTime - constant->m_StartTime;
}

// A child's weight is 1 at its own threshold and falls in a straight line to 0 at the next one on
// either side, which needs thresholds in ascending order. With 0, 2, 6 and x = 3 the weights are
// 0, (3 - 6) / (2 - 6) = 0.75 and (3 - 2) / (6 - 2) = 0.25.
void Blend1DWeights(const Blend1DData& data, float* weights, float x)
{
    const uint32_t count = data.m_ChildThresholdArray.m_Count;
    if (count == 0)
        return;
    const float* t = data.m_ChildThresholdArray.begin();
    // Beyond either end the end child takes all: with thresholds 0, 2, 6, x = 9 becomes 6.
    // std::clamp needs an upper bound not below the lower one, which std::max ensures even if the
    // last threshold is smaller than the first.
    x = std::clamp(x, t[0], std::max(t[0], t[count - 1]));
    for (uint32_t i = 0; i < count; ++i)
    {
        float b;
        if (x >= t[i])
        {
            if (i + 1 == count)
            {
                weights[i] = 1.0f;
                continue;
            }
            b = t[i + 1];
            if (x > b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        else
        {
            // The first child has no left neighbour; without this exit t[i - 1] would read before
            // the array.
            if (i == 0)
            {
                weights[i] = 1.0f;
                continue;
            }
            b = t[i - 1];
            if (x < b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        // Two equal thresholds would make this 0 / 0, so the child takes 1 instead.
        weights[i] = t[i] == b ? 1.0f : (x - b) / (t[i] - b);
    }
}

// Finds the child nearest in angle on each side of the input, writes the input as a mix of those
// two positions, and leaves the remainder to the child at the origin, or to all children evenly if
// there is none.
void BlendSimpleDirectionalWeights(const Blend2DData& data, float* weights, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0.0f;
    if (count <= 1)
    {
        if (count == 1)
            weights[0] = 1.0f;
        return;
    }
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    if (positions == nullptr)
        return;
    int32_t centre = -1;
    // An input at the origin has no direction to compare, so the first child placed there takes
    // everything.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < count && centre < 0; ++i)
            if (IsZero(positions[i]))
                centre = static_cast<int32_t>(i);
        if (centre >= 0)
            weights[centre] = 1.0f;
        else
            ShareEvenly(weights, count);
        return;
    }
    int32_t first = -1, second = -1;
    float firstDot = -100000.0f, secondDot = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendVector2& s = positions[i];
        if (IsZero(s))
        {
            if (centre >= 0)
            {
                for (uint32_t k = 0; k < count; ++k)
                    weights[k] = 0.0f;
                return;
            }
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float length = Length(s);
        const BlendVector2 u{s.x / length, s.y / length};
        // The input is not normalised, but its length scales every dot alike, so the largest dot
        // still means the smallest angle.
        const float dot = u.x * x + u.y * y;
        // The cross product is positive when the input lies counterclockwise of the child. A child
        // exactly in line gives 0 and so competes for second.
        if (u.x * y - u.y * x > 0.0f)
        {
            if (dot > firstDot)
            {
                firstDot = dot;
                first = static_cast<int32_t>(i);
            }
        }
        else if (dot > secondDot)
        {
            secondDot = dot;
            second = static_cast<int32_t>(i);
        }
    }
    float m = 1.0f;
    // Two children in opposite directions (d = 0) span no area around the
    // input; they are treated as a missing side rather than divided by 0.
    const float d = first >= 0 && second >= 0 ? positions[first].x * positions[second].y - positions[first].y * positions[second].x : 0.0f;
    if (d != 0.0f)
    {
        const BlendVector2& e = positions[first];
        const BlendVector2& f = positions[second];
        // Solves input = a * e + b * f by Cramer's rule. For e = (1, 0), f = (0, 1) and input
        // (0.5, 0.25), a is 0.5, b is 0.25 and m keeps 0.25.
        float a = (f.y * x - f.x * y) / d;
        float b = (e.x * y - e.y * x) / d;
        m = 1.0f - a - b;
        // The input lies beyond the line through both children, so a and b are scaled to sum to 1:
        // input (1, 1) gives 0.5 each.
        if (m < 0.0f)
        {
            m = 0.0f;
            const float sum = a + b;
            a /= sum;
            b /= sum;
        }
        else if (m > 1.0f)
        {
            m = 1.0f;
            a = b = 0.0f;
        }
        weights[first] = a;
        weights[second] = b;
    }
    // Without a centre the remainder is added on top of a and b, so the total stays 1. With just
    // those two children, 0.5 and 0.25 become 0.625 and 0.375.
    if (centre >= 0)
        weights[centre] = m;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += m / static_cast<float>(count);
}

// Compares children by angle and distance from the origin. Each child starts from how well its
// direction fits the input, is lowered to the smallest value any neighbour allows, and the results
// are then scaled to sum to 1. scratch needs one entry per child.
void BlendFreeformDirectionalWeights(const Blend2DData& data, float* weights, BlendVector2* scratch, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    if (count == 0)
        return;
    if (!HasPairTables(data) || data.m_ChildMagnitudeArray.IsNull())
    {
        ShareEvenly(weights, count);
        return;
    }
    // Locals, so the writes through weights need not reload the tables.
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const BlendVector2* pairVectors = data.m_ChildPairVectorArray.Get();
    const float* pairFactors = data.m_ChildPairFactorArray.Get();
    const BlobArray<uint32_t>* neighbourLists = data.m_ChildNeighborListArray.Get();
    const BlendVector2 p{x, y};
    const float g = Length(p);
    const bool pZero = IsZero(p);
    // scratch[i] = (angle a(i), magnitude difference dm(i)).
    for (uint32_t i = 0; i < count; ++i)
    {
        const BlendVector2 s = positions[i];
        float angle = 0.0f;
        if (!pZero && !IsZero(s))
        {
            // Rounding can push the quotient just past 1, where acos returns NaN. acos gives no
            // sign, so the cross product supplies it: from child (1, 0) to input (0, -1) the angle
            // is -pi / 2.
            const float cosine = std::clamp((s.x * p.x + s.y * p.y) / (Length(s) * g), -1.0f, 1.0f);
            angle = std::acos(cosine);
            if (s.x * p.y - s.y * p.x < 0.0f)
                angle = -angle;
        }
        scratch[i] = {angle, g - magnitudes[i]};
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float angleI = scratch[i].x;
        const float differenceI = scratch[i].y;
        const bool zeroI = IsZero(positions[i]);
        float weight = 1.0f - std::fabs(angleI) / kPi;
        const uint32_t* neighbours = neighbourLists[i].begin();
        const uint32_t neighbourCount = neighbourLists[i].m_Count;
        for (uint32_t n = 0; n < neighbourCount; ++n)
        {
            const uint32_t j = neighbours[n];
            if (j >= count)
                continue;
            // The pair tables are square, with the neighbour as row and the child as column: among
            // 4 children, neighbour 2 of child 1 is entry 2 * 4 + 1 = 9.
            const BlendVector2 v = pairVectors[j * count + i];
            const float k = pairFactors[j * count + i];
            float vx = v.x;
            // A child at the origin has no direction of its own, so the stored angle between the
            // pair is replaced by the other child's angle to the input.
            if (zeroI)
                vx = scratch[j].x;
            else if (IsZero(positions[j]))
                vx = angleI;
            // With the input at the origin all angles are 0, so vx stands in and the angular part
            // becomes vx squared. At vx = 0 that part is 0 either way.
            const float angle = (vx == 0.0f || pZero) ? vx : angleI;
            // Projects the input's offset from the child onto the pair vector. With vx, v.y and k
            // all 1, an angle of 0.5 and a distance difference of 0.25, h is 1 - 0.75 / 2 = 0.625.
            const float h = 1.0f - (v.y * (differenceI * k) + vx * angle) / (v.y * v.y + vx * vx);
            // The weight is a minimum, so no later neighbour could raise it again and the loop can
            // stop.
            if (h <= 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
    }
    NormaliseOrShare(weights, count);
}

// Takes plain offsets from each child instead of angles, so the origin plays no special part.
// scratch needs one entry per child here too.
void BlendFreeformCartesianWeights(const Blend2DData& data, float* weights, BlendVector2* scratch, float x, float y)
{
    const uint32_t count = data.m_ChildCount;
    if (count == 0)
        return;
    if (!HasPairTables(data))
    {
        ShareEvenly(weights, count);
        return;
    }
    const BlendVector2* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        scratch[i] = {x - positions[i].x, y - positions[i].y};
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = 1.0f;
        const BlobArray<uint32_t>& neighbours = data.m_ChildNeighborListArray.Get()[i];
        for (uint32_t n = 0; n < neighbours.m_Count; ++n)
        {
            const uint32_t j = neighbours[n];
            if (j == i || j >= count)
                continue;
            const BlendVector2 v = data.m_ChildPairVectorArray.Get()[j * count + i];
            const float k = data.m_ChildPairFactorArray.Get()[j * count + i];
            // A child at the origin, input (0.5, 0), pair vector (2, 0) and factor 0.25 give 1 - 1
            // * 0.25 = 0.75.
            const float w = 1.0f - (scratch[i].x * v.x + scratch[i].y * v.y) * k;
            if (w < 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, w);
        }
        weights[i] = weight;
    }
    // All 0 shares evenly, as the directional variant does.
    NormaliseOrShare(weights, count);
}

// Gives every child the value of its own parameter. weights must have room for each entry of the
// parameter array, which EvaluateBlendTree checks before calling.
void BlendDirectWeights(const BlendDirectData& data, float* weights, const ValueArrayConstant* constant, const ValueArray* values)
{
    const uint32_t count = data.m_ChildParameterArray.m_Count;
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        float value = 0.0f;
        const uint32_t id = data.m_ChildParameterArray[k];
        if (id == 0xFFFFFFFFu || !FindFloatParameter(constant, values, id, value))
            value = 0.0f;
        weights[k] = std::max(value, 0.0f);
        total += value;
    }
    // Only scales down: 1.5 and 0.5 become 0.75 and 0.25, while 0.25 and 0.25 stay as they are.
    // EvaluateBlendTree allows for such a low total in the duration.
    if (total > 1.0f && data.m_NormalizedBlendValues)
        for (uint32_t k = 0; k < count; ++k)
            weights[k] /= total;
}

// Clears the weights first, so a refused node leaves zeros and children beyond a shorter stored
// table get 0. weights must hold the node's full child count.
void ComputeBlendNodeWeights(const BlendTreeNode& node, BlendTreeScratch& scratch, float* weights, float x, float y)
{
    const uint32_t count = node.m_ChildCount;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0.0f;
    // Stored counts beyond the node's children, or beyond the scratch, would
    // read or write past them: such a node gives its children nothing.
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
        if (const Blend1DData* data = node.m_Blend1D.Get(); data != nullptr && data->m_ChildThresholdArray.m_Count <= count)
            Blend1DWeights(*data, weights, x);
        break;
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
    {
        const Blend2DData* data = node.m_Blend2D.Get();
        if (data == nullptr || data->m_ChildCount > count || data->m_ChildCount > scratch.m_NodeCount)
            break;
        if (node.m_BlendType == kBlendSimpleDirectional2D)
            BlendSimpleDirectionalWeights(*data, weights, x, y);
        else if (node.m_BlendType == kBlendFreeformDirectional2D)
            BlendFreeformDirectionalWeights(*data, weights, scratch.m_ChildVectors, x, y);
        else
            BlendFreeformCartesianWeights(*data, weights, scratch.m_ChildVectors, x, y);
        break;
    }
    // Direct nodes would also end here with zeros; they need the parameter values, so
    // EvaluateBlendTree handles them itself.
    default:
        break;
    }
}

// Uses the same leaf test as EvaluateBlendTree, so a result made with this count has a slot for
// every leaf.
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& constant)
{
    uint32_t leaves = 0;
    for (uint32_t i = 0; i < constant.m_NodeArray.m_Count; ++i)
    {
        const BlendTreeNode* node = constant.m_NodeArray[i].Get();
        if (node != nullptr && node->m_ClipIndex != -1)
            ++leaves;
    }
    return leaves;
}

void EvaluateBlendTree(const BlendTreeConstant& constant, const BlendTreeState& state, BlendTreeResult& result, BlendTreeScratch& scratch,
                       const BlendTreeClips& clips)
{
    // Written leaves are packed at the front and -1 marks the slots after them. The other fields
    // of those slots keep old values, so a reader must go by m_ClipIndex.
    for (uint32_t i = 0; i < result.m_LeafCapacity; ++i)
        result.m_Leaves[i].m_ClipIndex = -1;
    result.m_Duration = 0.0f;
    const uint32_t nodeCount = constant.m_NodeArray.m_Count;
    if (nodeCount > scratch.m_NodeCount)
    {
        // The workspace is sized for the largest tree; a smaller one is a bug
        // of its maker, and the tree then weighs nothing.
        result.m_Duration = 1.0f;
        return;
    }
    for (uint32_t i = 0; i < nodeCount; ++i)
        scratch.m_NodeWeights[i] = 0.0f;
    if (nodeCount > 0)
        scratch.m_NodeWeights[0] = 1.0f;

    uint32_t produced = 0;
    int32_t ordinal = 0;
    float weightSum = 0.0f;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNode* node = constant.m_NodeArray[n].Get();
        if (node == nullptr)
            continue;
        const float nodeWeight = scratch.m_NodeWeights[n];
        if (node->m_ClipIndex != -1)
        {
            // A leaf without weight takes no slot, yet ordinal still advances, so an ordinal names
            // the same leaf whichever others are active.
            if (nodeWeight > 0.0f && produced < result.m_LeafCapacity)
            {
                BlendLeafResult& leaf = result.m_Leaves[produced++];
                leaf.m_Weight = nodeWeight;
                leaf.m_ClipIndex = node->m_ClipIndex;
                // A scale of 2 makes the clip last twice as long and so play at 0.5. Zero cannot
                // be inverted and counts as speed 1.
                leaf.m_Speed = node->m_DurationScale == 0.0f ? 1.0f : 1.0f / node->m_DurationScale;
                leaf.m_Mirror = node->m_MirrorFlag != 0;
                leaf.m_TimeOffset = node->m_TimeOffset;
                leaf.m_LeafOrdinal = ordinal;
                // A 1 s clip at weight 0.75 and a 2 s clip at 0.25 add up to 1.25 s. The absolute
                // value keeps a negative scale from shortening the sum.
                result.m_Duration += std::fabs(clips.ClipLength(node->m_ClipIndex) * node->m_DurationScale) * nodeWeight;
                weightSum += nodeWeight;
            }
            ++ordinal;
            continue;
        }
        const uint32_t childCount = node->m_ChildCount;
        if (childCount == 0 || childCount > scratch.m_NodeCount || node->m_ChildIndices.IsNull())
            continue;
        // One buffer serves every inner node, so the shares must be passed on to the children
        // before the next node overwrites them.
        float* weights = scratch.m_ChildWeights;
        if (node->m_BlendType == kBlendDirect)
        {
            for (uint32_t i = 0; i < childCount; ++i)
                weights[i] = 0.0f;
            if (const BlendDirectData* direct = node->m_BlendDirect.Get();
                direct != nullptr && direct->m_ChildParameterArray.m_Count <= childCount)
                BlendDirectWeights(*direct, weights, state.m_ParameterConstant, state.m_ParameterValues);
        }
        else
        {
            float x = 0.0f, y = 0.0f;
            const bool twoAxes = node->m_BlendType != kBlendSimple1D;
            // A missing parameter leaves the children at 0 for this frame.
            if (FindFloatParameter(state.m_ParameterConstant, state.m_ParameterValues, node->m_ParameterID, x) &&
                (!twoAxes || FindFloatParameter(state.m_ParameterConstant, state.m_ParameterValues, node->m_ParameterYID, y)))
                ComputeBlendNodeWeights(*node, scratch, weights, x, y);
            else
                for (uint32_t i = 0; i < childCount; ++i)
                    weights[i] = 0.0f;
        }
        for (uint32_t i = 0; i < childCount; ++i)
        {
            const uint32_t child = node->m_ChildIndices[i];
            // The pass does not return to earlier nodes, so only later children are accepted,
            // which also shuts out cycles. The weight is assigned, not added: a node listed twice
            // keeps the last one.
            if (child > n && child < nodeCount)
                scratch.m_NodeWeights[child] = weights[i] * nodeWeight;
        }
    }
    // Without a weighted leaf the duration is 1 rather than 0. Below a total of 1 the division
    // turns the sum into an average: one 2 s clip at weight 0.5 gives 1 / 0.5 = 2 s.
    if (weightSum == 0.0f)
        result.m_Duration = 1.0f;
    else if (weightSum < 1.0f)
        result.m_Duration /= weightSum;
}

// Returns null when the record is refused. The parameter values are borrowed: FreeBlendTreeState
// releases only the state itself.
BlendTreeState* NewBlendTreeState(memory::Allocator& allocator)
{
    BlendTreeState* state = NewRecord<BlendTreeState>(allocator, "a blend tree state did not fit its allocator");
    if (state != nullptr)
        state->m_ParameterValues = nullptr;
    return state;
}

void FreeBlendTreeState(BlendTreeState* state, memory::Allocator& allocator)
{
    if (state != nullptr)
        allocator.Deallocate(state);
}

BlendTreeResult* NewBlendTreeResult(uint32_t leafCount, memory::Allocator& allocator)
{
    BlendTreeResult* result = NewRecord<BlendTreeResult>(allocator, "a blend tree result did not fit its allocator");
    if (result == nullptr)
        return nullptr;
    result->m_LeafCapacity = 0;
    result->m_Duration = 0.0f;
    result->m_Leaves = nullptr;
    if (leafCount > 0)
    {
        void* memory = allocator.Allocate(sizeof(BlendLeafResult) * leafCount, 4);
        if (memory == nullptr)
        {
            ReportCreationRefused("a blend tree result's leaves did not fit its allocator");
            // The record is given back too, so a refused creation leaves nothing for the caller to
            // free.
            allocator.Deallocate(result);
            return nullptr;
        }
        result->m_Leaves = static_cast<BlendLeafResult*>(memory);
        for (uint32_t i = 0; i < leafCount; ++i)
            new (&result->m_Leaves[i]) BlendLeafResult();
        // Raised from 0 only once the leaves exist, since EvaluateBlendTree writes as many slots
        // as this says.
        result->m_LeafCapacity = leafCount;
    }
    return result;
}

void FreeBlendTreeResult(BlendTreeResult* result, memory::Allocator& allocator)
{
    if (result == nullptr)
        return;
    allocator.Deallocate(result->m_Leaves);
    allocator.Deallocate(result);
}

BlendTreeScratch* NewBlendTreeScratch(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeScratch* scratch = NewRecord<BlendTreeScratch>(allocator, "a blend tree scratch did not fit its allocator");
    if (scratch == nullptr || nodeCount == 0)
        return scratch;
    scratch->m_NodeWeights = NewZeroedArray<float>(nodeCount, allocator, "blend tree node weights did not fit their allocator");
    scratch->m_ChildWeights = NewZeroedArray<float>(nodeCount, allocator, "blend tree child weights did not fit their allocator");
    scratch->m_ChildIndices = NewZeroedArray<int32_t>(nodeCount, allocator, "blend tree child indices did not fit their allocator");
    scratch->m_ChildVectors = NewZeroedArray<BlendVector2>(nodeCount, allocator, "blend tree child vectors did not fit their allocator");
    // The four are tested together after all have been tried, so the cleanup may receive a mix of
    // arrays and null pointers.
    if (scratch->m_NodeWeights == nullptr || scratch->m_ChildWeights == nullptr || scratch->m_ChildIndices == nullptr ||
        scratch->m_ChildVectors == nullptr)
    {
        FreeBlendTreeScratch(scratch, allocator);
        return nullptr;
    }
    // EvaluateBlendTree takes this one count as the length of every array here, so it is set once
    // all four exist.
    scratch->m_NodeCount = nodeCount;
    return scratch;
}

void FreeBlendTreeScratch(BlendTreeScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    allocator.Deallocate(scratch->m_NodeWeights);
    allocator.Deallocate(scratch->m_ChildWeights);
    allocator.Deallocate(scratch->m_ChildIndices);
    allocator.Deallocate(scratch->m_ChildVectors);
    allocator.Deallocate(scratch);
}

// Meant for a tree whose nodes and arrays were each allocated on their own from this allocator. A
// block is freed after those reached through it, as its pointers are needed until then.
void FreeBlendTreeConstant(BlendTreeConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    for (uint32_t i = 0; i < constant->m_NodeArray.m_Count; ++i)
    {
        BlendTreeNode* node = constant->m_NodeArray[i].Get();
        if (node == nullptr)
            continue;
        allocator.Deallocate(node->m_ChildIndices.Get());
        if (Blend1DData* data = node->m_Blend1D.Get())
        {
            allocator.Deallocate(data->m_ChildThresholdArray.begin());
            allocator.Deallocate(data);
        }
        if (Blend2DData* data = node->m_Blend2D.Get())
        {
            allocator.Deallocate(data->m_ChildPositionArray.Get());
            allocator.Deallocate(data->m_ChildMagnitudeArray.Get());
            allocator.Deallocate(data->m_ChildPairVectorArray.Get());
            allocator.Deallocate(data->m_ChildPairFactorArray.Get());
            if (BlobArray<uint32_t>* lists = data->m_ChildNeighborListArray.Get())
            {
                // The list array is a bare pointer without a length, so m_ChildCount must equal
                // the number of lists it holds.
                for (uint32_t c = 0; c < data->m_ChildCount; ++c)
                    allocator.Deallocate(lists[c].begin());
                allocator.Deallocate(lists);
            }
            allocator.Deallocate(data);
        }
        if (BlendDirectData* data = node->m_BlendDirect.Get())
        {
            allocator.Deallocate(data->m_ChildParameterArray.begin());
            allocator.Deallocate(data);
        }
        allocator.Deallocate(node);
    }
    allocator.Deallocate(constant->m_NodeArray.begin());
    allocator.Deallocate(constant);
}
} // namespace vorbelt
