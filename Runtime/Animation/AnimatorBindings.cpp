/*
 * Merges the curve bindings of a group of clips into one value layout, resolves that layout to
 * transforms and components, and copies values both ways between them. CreateAnimationSetBindings
 * sorts the bindings and assigns value slots; CreateGenericBindings or
 * CreateOptimizedGenericBindings then finds the targets and reads the defaults, and the Write
 * functions store evaluated values later. A transform entry carries no slot number, so the passes
 * over them recount positions, rotations and scales in binding order and must count alike. The
 * generic bindings keep a pointer to their set, so the set has to outlive them. Destroy listeners
 * drop targets that go away and are removed before the memory is freed.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/BlendTree.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "Runtime/Vorbelt/WellKnownValueNames.h"

namespace
{
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kAnimatorParameterClassID = 95;
constexpr uint8_t kAnimatorNoValueCustomType = 8;
constexpr uint8_t kEulerCustomTypeBase = 10;
constexpr uint32_t kSpecialValueNameEntry = 43;
// Absolute difference per component up to which a constant curve counts as equal to the
// transform's present value.
constexpr float kConstantTolerance = 0.00001f;
constexpr float kRadiansToDegrees = 57.295776f;
// The scale mask contains the transform mask (11 = 3 | 8), so the masks of several entries can be
// or-ed together in any order.
constexpr uint32_t kTransformChangeMask = 3;
constexpr uint32_t kScaleChangeMask = 11;
constexpr AwakeFromLoadMode kAnimationWriteAwakeMode = static_cast<AwakeFromLoadMode>(16);

// Position and Euler are the two ends of the accepted attribute range. A binding with the
// transform class but an attribute outside it fails here, counts as one curve in ValueCount, and
// gets neither a slot nor a place in the set's lists.
bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID && binding.attribute >= kBindTransformPosition && binding.attribute <= kBindTransformEuler;
}

bool IsRotation(uint32_t attribute)
{
    return attribute == kBindTransformRotation || attribute == kBindTransformEuler;
}

// The number of curves a binding occupies in its clip. Offsets into the clip are running sums of
// this: position, rotation and a float in that order start at 0, 3 and 7. An Euler rotation takes
// 3 curves although its value slot is a quaternion.
uint32_t ValueCount(const GenericBinding& binding)
{
    if (!IsTransformBinding(binding))
        return 1;
    return binding.attribute == kBindTransformRotation ? 4 : 3;
}

// Rotations count as one attribute (quaternion or Euler), so one binding
// serves both kinds of curve.
uint32_t SortAttribute(uint32_t attribute)
{
    return attribute == kBindTransformEuler ? static_cast<uint32_t>(kBindTransformRotation) : attribute;
}

// Decides which bindings share a value slot. Two rotation bindings on one path match whatever
// their kind or customType, so clips with different Euler orders meet in one slot; the order is
// kept per clip in the binding maps. The other bindings must agree in attribute and customType as
// well.
bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    if (a.path != b.path || a.script != b.script || a.classID != b.classID || a.isPPtrCurve != b.isPPtrCurve)
        return false;
    const bool transform = IsTransformBinding(a) && IsTransformBinding(b);
    if (transform && IsRotation(a.attribute) && IsRotation(b.attribute))
        return true;
    return a.attribute == b.attribute && a.customType == b.customType;
}

// One entry for a group of bindings that SameBinding treats as equal, holding the first one found.
// State 0 means not yet classified. The values are meaningful only in the constant state, with 3
// or 4 of them in use.
struct DistinctBinding
{
    GenericBinding binding;
    int32_t state; // 3 animated, 2 constant
    float values[4];
};
constexpr int32_t kAnimated = 3;
constexpr int32_t kConstant = 2;

// A linear search whose result is a position in the array as it stands, so an index taken before
// the array is sorted means nothing afterwards.
int32_t FindDistinct(const dynamic_array<DistinctBinding>& distinct, const GenericBinding& binding)
{
    for (size_t i = 0; i < distinct.size(); ++i)
        if (SameBinding(distinct[i].binding, binding))
            return static_cast<int32_t>(i);
    return -1;
}

// Animated entries come first, then transforms before the rest, and transforms by kind and path.
// Since only transform bindings can be constant, the result is animated transforms, floats and
// objects, then constant transforms. Taken alone, the transforms thus form an animated front and a
// constant tail, which lets trimming simply shorten the list.
bool SortsBefore(const DistinctBinding& a, const DistinctBinding& b)
{
    if (a.state != b.state)
        return a.state > b.state;
    const bool ta = IsTransformBinding(a.binding);
    const bool tb = IsTransformBinding(b.binding);
    if (ta != tb)
        return ta;
    const GenericBinding& x = a.binding;
    const GenericBinding& y = b.binding;
    if (ta)
    {
        if (SortAttribute(x.attribute) != SortAttribute(y.attribute))
            return SortAttribute(x.attribute) < SortAttribute(y.attribute);
        return x.path < y.path;
    }
    if (x.classID != y.classID)
        return x.classID < y.classID;
    if (x.isPPtrCurve != y.isPPtrCurve)
        return x.isPPtrCurve < y.isPPtrCurve;
    if (x.customType != y.customType)
        return x.customType < y.customType;
    if (x.path != y.path)
        return x.path < y.path;
    if (x.script != y.script)
        return x.script < y.script;
    return SortAttribute(x.attribute) < SortAttribute(y.attribute);
}

// A clip numbers its streamed curves first, then the dense ones, then the constant ones, so this
// sum is also the offset of the first constant curve.
uint32_t ClipStreamedAndDense(const vorbelt::ClipConstant& clip)
{
    const vorbelt::ClipCurves* curves = clip.m_Curves.Get();
    return curves != nullptr ? curves->m_StreamedClip.m_CurveCount + curves->m_DenseClip.m_CurveCount : 0;
}

const float* ClipConstants(const vorbelt::ClipConstant& clip, uint32_t& count)
{
    const vorbelt::ClipCurves* curves = clip.m_Curves.Get();
    count = curves != nullptr ? curves->m_ConstantClip.m_Data.m_Count : 0;
    return curves != nullptr ? curves->m_ConstantClip.m_Data.begin() : nullptr;
}

void DestroyListener(void* userData, Object* sender, int32_t eventType);

// Float and object entries may be reset whole because their slot follows from their position in
// the array. Nothing counts over them, so the entries behind keep their values.
void ClearTarget(BoundCurve* curves, uint64_t count, const Object* target)
{
    for (uint64_t i = 0; i < count; ++i)
        if (curves[i].targetObject == target)
            curves[i] = BoundCurve{};
}

void DestroyListener(void* userData, Object* sender, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<AnimatorGenericBindings*>(userData);
    // A transform entry keeps its attribute: the per-kind counters of the
    // writes advance over it, so the entries after it keep their values.
    for (uint64_t i = 0; i < bindings->transformCount; ++i)
        if (bindings->transforms[i].targetObject == sender)
            bindings->transforms[i].targetObject = nullptr;
    ClearTarget(bindings->floats, bindings->floatCount, sender);
    ClearTarget(bindings->objects, bindings->objectCount, sender);
}

// Entries are set to null in place and not removed, because the array position is the skeleton
// node index, or the index into the scale flags for exposed transforms. The write loops skip null
// entries.
void AvatarDestroyListener(void* userData, Object* sender, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    auto* bindings = static_cast<AvatarBindings*>(userData);
    for (uint64_t i = 0; i < bindings->skeletonNodeCount; ++i)
        if (bindings->skeletonTransforms[i] == sender)
            bindings->skeletonTransforms[i] = nullptr;
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
        if (bindings->exposed[i].transform == sender)
            bindings->exposed[i].transform = nullptr;
}

template <class Visit> void ForEachAvatarTransform(const AvatarBindings& bindings, Visit visit)
{
    for (uint64_t i = 0; i < bindings.skeletonNodeCount; ++i)
        if (bindings.skeletonTransforms[i] != nullptr)
            visit(*bindings.skeletonTransforms[i]);
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposed[i].transform != nullptr)
            visit(*bindings.exposed[i].transform);
}

// An object is visited once per curve that drives it, so a transform with position and rotation
// curves comes up twice. The visitors must tolerate repeats.
template <class Visit> void ForEachTarget(const AnimatorGenericBindings& bindings, Visit visit)
{
    const BoundCurve* groups[] = {bindings.transforms, bindings.floats, bindings.objects};
    const uint64_t counts[] = {bindings.transformCount, bindings.floatCount, bindings.objectCount};
    for (int g = 0; g < 3; ++g)
        for (uint64_t i = 0; i < counts[g]; ++i)
            if (groups[g][i].targetObject != nullptr)
                visit(*groups[g][i].targetObject);
}

// Teardown removes every registration before the free.
void RemoveListener(Object& target, ObjectEventCallback listener, void* userData)
{
    while (EventManager::HasEvent(target, listener, userData))
        EventManager::RemoveEvent(target, listener, userData);
}

// Siblings with equal names have equal path hashes. The list is in depth-first order, so the first
// of them in the hierarchy wins and the others stay unbound.
Transform* FirstWithPath(const dynamic_array<VisitedTransform>& visited, uint32_t path)
{
    for (const VisitedTransform& entry : visited)
        if (entry.path == path)
            return entry.transform;
    return nullptr;
}

Vector3f ToVector(const vorbelt::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The value's slot kind, or 0 for a binding without a value.
uint32_t ValueTypeOf(const GenericBinding& binding)
{
    // A transform attribute that is none of the four gives 0 and so never reaches the float kind
    // at the end, although ValueCount still advances the clip offset by one for it.
    if (binding.classID == kTransformClassID)
    {
        switch (binding.attribute)
        {
        case kBindTransformPosition:
            return vorbelt::kPositionType;
        case kBindTransformRotation:
        case kBindTransformEuler:
            return vorbelt::kQuaternionType;
        case kBindTransformScale:
            return vorbelt::kScaleType;
        default:
            return 0;
        }
    }
    if (binding.isPPtrCurve != 0)
        return vorbelt::kIntType;
    // Such a binding stays in the set's float bindings but has slot index -1, so no value is read
    // or written for it.
    if (binding.classID == kAnimatorParameterClassID && binding.customType == kAnimatorNoValueCustomType)
        return 0;
    return vorbelt::kFloatType;
}
} // namespace

// Appends a name to a running CRC that is not yet finalised; callers apply CRC32End to get the
// path hash and keep the open state for the children. The separator is left out at the start, so
// below the root the paths are "Hips" and "Hips/Spine", never "/Hips". The root itself has the
// hash of the empty path.
uint32_t ComputePathHash(uint32_t state, const char* name)
{
    if (state != CRC32Begin())
        state = UpdateCRC32(state, "/", 1);
    return UpdateCRC32(state, name, std::strlen(name));
}

namespace
{
// Adds the parent before its children. The state is passed by value, so siblings all continue from
// the parent's path. The node index is -1 until MatchSkeletonNodes fills it.
void Walk(Transform& transform, uint32_t state, dynamic_array<VisitedTransform>& out)
{
    out.push_back({CRC32End(state), &transform, -1});
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        Walk(child, ComputePathHash(state, child.GetName()), out);
    }
}
} // namespace

void WalkTransformHierarchy(Transform& root, uint32_t state, dynamic_array<VisitedTransform>& out)
{
    Walk(root, state, out);
}

namespace
{
// The skeleton nodes matched below a transform standing for a node: children
// of the node are searched among the transform's children by path, starting
// after the ones already matched and wrapping around.
int32_t MatchedNodesBelow(Transform& transform, uint32_t state, const vorbelt::SkeletonConstant& skeleton, uint32_t node)
{
    int32_t score = 0;
    size_t matches = 0;
    const size_t childCount = transform.GetChildrenCount();
    // The search for children starts at the node's own index, which relies on parents standing
    // before their children in the skeleton.
    for (uint32_t j = node; j < skeleton.m_NodeCount; ++j)
    {
        if (skeleton.m_Nodes.Get()[j].m_ParentIndex != static_cast<int32_t>(node) || childCount == 0)
            continue;
        for (size_t k = 0; k < childCount; ++k)
        {
            // When transforms and nodes are in the same order, the first try hits. With 3 children
            // and 1 match so far the tries are 1, 2, 0, so a different order is still found, only
            // more slowly.
            Transform& child = transform.GetChild((matches + k) % childCount);
            const uint32_t childState = ComputePathHash(state, child.GetName());
            if (CRC32End(childState) != skeleton.m_NodeIDs.Get()[j])
                continue;
            ++matches;
            // One for the matched node plus what matches below it. The search stops at the first
            // hit, so a node is counted once even when several children share its name.
            score += 1 + MatchedNodesBelow(child, childState, skeleton, j);
            break;
        }
    }
    return score;
}

// Scores a candidate by its direct children alone, each hashed by its bare name and not by a path.
// A name that occurs twice in the list adds 2. With a count of 0 the score is 0 and the null list
// is not read.
int32_t MatchedNames(const Transform& candidate, const uint32_t* names, uint32_t count)
{
    int32_t score = 0;
    for (size_t c = 0; c < candidate.GetChildrenCount(); ++c)
    {
        const char* name = candidate.GetChild(c).GetName();
        const uint32_t hash = CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name)));
        score += static_cast<int32_t>(std::count(names, names + count, hash));
    }
    return score;
}
} // namespace

Transform& FindAvatarRoot(Transform& own, const vorbelt::SkeletonConstant* skeleton, const uint32_t* nodeNames, uint32_t nodeNameCount,
                          bool hasHierarchy)
{
    // Without skeleton nodes there is nothing to match, so the component's own transform is the
    // root.
    if (skeleton == nullptr || skeleton->m_NodeCount == 0)
        return own;
    dynamic_array<VisitedTransform> candidates(MemLabel::TempAlloc);
    WalkTransformHierarchy(own, CRC32Begin(), candidates);
    Transform* best = nullptr;
    int32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // No later candidate can beat a score this high: each match needs a transform.
        if (best != nullptr && static_cast<size_t>(bestScore) >= candidates.size() - i)
            break;
        Transform& candidate = *candidates[i].transform;
        const int32_t score = hasHierarchy ? MatchedNodesBelow(candidate, CRC32Begin(), *skeleton, 0)
                                           : MatchedNames(candidate, nodeNames, nodeNames != nullptr ? nodeNameCount : 0);
        // The comparison is strict, so among equal scores the candidate found first wins, starting
        // with the own transform. If nothing matches, best stays null and the own transform is
        // returned.
        if (score > bestScore)
        {
            best = &candidate;
            bestScore = score;
        }
    }
    return best != nullptr ? *best : own;
}

// Null clips and clips without a runtime clip are left out, so clipMaps has one entry per
// remaining clip, in input order, and its indices can differ from those of the input. The result
// is freed by DestroyAnimationSetBindings with the same allocator.
AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<AnimationClip*>& clips, vorbelt::memory::Allocator& allocator)
{
    auto* set = new (allocator.Allocate(sizeof(AnimationSetBindings), alignof(AnimationSetBindings))) AnimationSetBindings();
    dynamic_array<const AnimationClip*> counted(MemLabel::TempAlloc);
    for (const AnimationClip* clip : clips)
        if (clip != nullptr && clip->GetRuntimeClip() != nullptr)
            counted.push_back(clip);

    // Distinct bindings with their constant state.
    dynamic_array<DistinctBinding> distinct(MemLabel::TempAlloc);
    for (const AnimationClip* clip : counted)
    {
        const vorbelt::ClipConstant& runtime = *clip->GetRuntimeClip();
        const uint32_t sampled = ClipStreamedAndDense(runtime);
        uint32_t constantCount = 0;
        const float* constants = ClipConstants(runtime, constantCount);
        uint32_t offset = 0;
        for (const GenericBinding& binding : clip->GetClipBindings())
        {
            int32_t index = FindDistinct(distinct, binding);
            if (index < 0)
            {
                distinct.push_back({binding, 0, {0, 0, 0, 0}});
                index = static_cast<int32_t>(distinct.size() - 1);
            }
            DistinctBinding& entry = distinct[static_cast<size_t>(index)];
            const uint32_t count = ValueCount(binding);
            // The offset is compared with the sampled count first, because the unsigned
            // subtraction would wrap otherwise. With 10 sampled and 7 constant curves, a position
            // at offset 10 (0 + 3 <= 7) and a rotation at 13 (3 + 4 <= 7) are constant, while a
            // scale at 7 is not. Floats and objects count as animated even when their curves are
            // constant.
            const bool constant =
                IsTransformBinding(binding) && offset >= sampled && offset - sampled + count <= constantCount && constants != nullptr;
            // An entry remains constant only while the clips that have it agree on its values bit
            // for bit. The first differing or sampled curve makes it animated, and nothing turns
            // it back. Clips without the binding have no say.
            if (!constant)
                entry.state = kAnimated;
            else if (entry.state == 0)
            {
                entry.state = kConstant;
                std::memcpy(entry.values, constants + (offset - sampled), count * sizeof(float));
            }
            else if (entry.state == kConstant && std::memcmp(entry.values, constants + (offset - sampled), count * sizeof(float)) != 0)
                entry.state = kAnimated;
            offset += count;
        }
    }
    // From here on, positions in distinct are final. The slots, the layout and the second pass
    // over the clips all refer to this sorted order.
    std::stable_sort(distinct.begin(), distinct.end(), SortsBefore);

    // Kinds, per-kind indices and the layout: floats, objects, transforms.
    uint32_t positions = 0, rotations = 0, scales = 0, floats = 0, objects = 0;
    dynamic_array<vorbelt::ValueConstant> floatValues(MemLabel::TempAlloc), objectValues(MemLabel::TempAlloc),
        transformValues(MemLabel::TempAlloc);
    // Parallel to the sorted distinct entries: the index of the entry's value among the values of
    // its kind, or -1 when it has none.
    dynamic_array<int32_t> slot(MemLabel::TempAlloc);
    const uint32_t specialID = vorbelt::GetWellKnownValueID(kSpecialValueNameEntry);
    for (const DistinctBinding& entry : distinct)
    {
        const GenericBinding& binding = entry.binding;
        const uint32_t type = ValueTypeOf(binding);
        int32_t index = -1;
        if (IsTransformBinding(binding))
        {
            // Each kind counts from 0. Quaternion and Euler bindings share the rotation counter,
            // so other code that counts over transformBindings must treat every attribute other
            // than position and scale as a rotation.
            index = static_cast<int32_t>(type == vorbelt::kPositionType ? positions++
                                         : type == vorbelt::kScaleType  ? scales++
                                                                        : rotations++);
            set->transformBindings.push_back({binding.path, static_cast<int32_t>(binding.attribute)});
            transformValues.push_back({binding.path, type, static_cast<uint32_t>(index)});
            // Animated transforms come first, so the list size after the last of them is the
            // length of the animated front. The constants are appended without gaps, 4 for a
            // quaternion and 3 otherwise, and TrimConstantTransformBindings reads them back with
            // the same strides.
            if (entry.state == kAnimated)
                set->animatedTransformCount = static_cast<uint32_t>(set->transformBindings.size());
            else
                for (uint32_t v = 0; v < ValueCount(binding); ++v)
                    set->constantValues.push_back(entry.values[v]);
        }
        else if (binding.isPPtrCurve != 0)
        {
            // Every object binding gets a value, so its index equals its position in
            // objectBindings and no separate index list is needed, unlike for the floats.
            index = static_cast<int32_t>(objects++);
            set->objectBindings.push_back(binding);
            objectValues.push_back({binding.attribute, type, static_cast<uint32_t>(index)});
        }
        else if (binding.classID != kTransformClassID)
        {
            // A float binding is listed even when it has no value, so position and slot can
            // differ. Three bindings of which the second has no value give the indices 0, -1, 1.
            set->floatBindings.push_back(binding);
            if (type != 0)
            {
                index = static_cast<int32_t>(floats++);
                floatValues.push_back({binding.attribute, type, static_cast<uint32_t>(index)});
            }
            set->floatValueIndices.push_back(index);
        }
        // Matched by attribute alone and only among float values. If several bindings carry this
        // attribute, the last in sorted order is taken.
        if (index >= 0 && binding.attribute == specialID && type == vorbelt::kFloatType)
            set->specialValueIndex = index;
        slot.push_back(index);
    }
    const uint32_t total = static_cast<uint32_t>(floatValues.size() + objectValues.size() + transformValues.size());
    set->layout = vorbelt::CreateValueArrayConstant(vorbelt::kFloatType, total, allocator);
    uint32_t next = 0;
    // Transform values go last, in the order of transformBindings. CreateAnimatorMemory depends on
    // this: cutting the end of the layout removes exactly the trimmed constant transforms and
    // moves no float or object.
    for (const auto* group : {&floatValues, &objectValues, &transformValues})
        for (const vorbelt::ValueConstant& value : *group)
            set->layout->m_Values[next++] = value;

    // Per clip: the curve offset of each binding's value in its kind's map.
    for (const AnimationClip* clip : counted)
    {
        ClipBindingMaps& maps = *set->clipMaps.emplace_back();
        // -1 marks a value that the clip has no curve for. The quaternion map, the Euler map and
        // the Euler orders all have the rotation count as size, because they describe the same
        // slots.
        maps.positions.resize_initialized(positions, -1);
        maps.rotations.resize_initialized(rotations, -1);
        maps.eulers.resize_initialized(rotations, -1);
        maps.eulerOrders.resize_initialized(rotations, -1);
        maps.scales.resize_initialized(scales, -1);
        maps.floats.resize_initialized(floats, -1);
        maps.objects.resize_initialized(objects, -1);
        uint32_t offset = 0;
        uint32_t sampledEnd = 0;
        for (const GenericBinding& binding : clip->GetClipBindings())
        {
            // The first pass entered every binding of these clips, so the lookup cannot fail here.
            const int32_t d = FindDistinct(distinct, binding);
            const int32_t index = slot[static_cast<size_t>(d)];
            const int16_t at = static_cast<int16_t>(offset);
            const uint32_t type = ValueTypeOf(binding);
            if (index >= 0)
            {
                const auto i = static_cast<size_t>(index);
                if (type == vorbelt::kPositionType)
                    maps.positions[i] = at;
                else if (type == vorbelt::kScaleType)
                    maps.scales[i] = at;
                else if (type == vorbelt::kQuaternionType && binding.attribute == kBindTransformEuler)
                {
                    // The clip's Euler curves go into their own map at the shared rotation slot,
                    // so another clip may fill the same slot from quaternion curves. The order is
                    // the distance from the base type: customType 14 gives order 4.
                    maps.eulers[i] = at;
                    maps.eulerOrders[i] = static_cast<int16_t>(binding.customType - kEulerCustomTypeBase);
                }
                else if (type == vorbelt::kQuaternionType)
                    maps.rotations[i] = at;
                else if (type == vorbelt::kIntType)
                    maps.objects[i] = at;
                else if (type == vorbelt::kFloatType)
                    maps.floats[i] = at;
            }
            // Bindings without a slot advance the offset too, as they still occupy a curve in the
            // clip. The sampled end stops after the last animated binding: with an animated
            // position and rotation (7 curves) followed by a constant scale, it is 7 and not 10.
            offset += ValueCount(binding);
            if (distinct[static_cast<size_t>(d)].state == kAnimated)
                sampledEnd = offset;
        }
        // Human curves are addressed by index and not through the bindings, so they can lie beyond
        // the sampled end and must raise it. An absent curve is -1 and adds nothing (-1 + 1 = 0);
        // index 12 requires 13 curves.
        uint32_t human = 0;
        for (int32_t curve : clip->GetRuntimeClip()->m_HumanCurveIndex)
            human = std::max(human, static_cast<uint32_t>(curve + 1));
        maps.sampledCurveCount = std::max(sampledEnd, human);
    }
    return set;
}

// Accepts null. Generic bindings made from the set still point to it, so they have to be destroyed
// or unused by then. The layout came from the allocator separately and is released before the
// set's destructor runs.
void DestroyAnimationSetBindings(AnimationSetBindings* set, vorbelt::memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    vorbelt::DestroyValueArrayConstant(set->layout, allocator);
    set->~AnimationSetBindings();
    allocator.Deallocate(set);
}

// Returns how many leading transform bindings to keep. Animated ones always stay; a constant one
// is dropped when its target already has the value or is missing. Only the tail can be cut, so a
// needed binding keeps those before it: with 5 animated bindings, constants at 5 to 8 and a
// difference only at 6, the result is 7. The targets must be parallel to transformBindings.
uint32_t TrimConstantTransformBindings(const AnimationSetBindings& set, const dynamic_array<Transform*>& targets)
{
    uint32_t keep = set.animatedTransformCount;
    size_t offset = 0;
    for (uint32_t i = set.animatedTransformCount; i < set.transformBindings.size(); ++i)
    {
        const int32_t attribute = set.transformBindings[i].attribute;
        const size_t count = attribute == kBindTransformRotation ? 4 : 3;
        const float* constant = set.constantValues.data() + offset;
        // Advanced before the test for a missing target, since that binding's constants still have
        // to be stepped over to reach the next one's.
        offset += count;
        const Transform* target = targets[i];
        if (target == nullptr)
            continue;
        float current[4] = {0, 0, 0, 0};
        if (attribute == kBindTransformPosition || attribute == kBindTransformScale)
        {
            const Vector3f v = attribute == kBindTransformPosition ? target->GetLocalPosition() : target->GetLocalScale();
            current[0] = v.x, current[1] = v.y, current[2] = v.z;
        }
        else if (attribute == kBindTransformRotation)
        {
            const Quaternionf q = target->GetLocalRotation();
            current[0] = q.x, current[1] = q.y, current[2] = q.z, current[3] = q.w;
        }
        else
        {
            // The curve stores degrees, so the angles are converted before comparing. Components
            // are compared as plain numbers: 359 and -1 degrees count as different, which merely
            // keeps a binding that could have been dropped.
            const Vector3f e = QuaternionToEuler(target->GetLocalRotation());
            current[0] = e.x * kRadiansToDegrees, current[1] = e.y * kRadiansToDegrees, current[2] = e.z * kRadiansToDegrees;
        }
        for (size_t c = 0; c < count; ++c)
            if (std::fabs(current[c] - constant[c]) > kConstantTolerance)
            {
                // The remaining constants are still checked, because a later difference extends
                // the kept range further.
                keep = i + 1;
                break;
            }
    }
    return keep;
}

// Looks only at the listed entries of the human curve table. Index 0 is a valid curve, so absence
// is tested with a negative number.
bool ClipCarriesRootCurve(const vorbelt::ClipConstant& clip)
{
    for (uint32_t slot : {0u, 2u, 4u, 6u, 7u, 8u, 10u, 12u})
        if (clip.m_HumanCurveIndex[slot] >= 0)
            return true;
    return false;
}

namespace
{
// Header and arrays carved from one block sized from the same counts.
AnimatorGenericBindings* AllocateGenericBindings(uint32_t entryCount, size_t floatCount, size_t objectCount, size_t scaleFlagCount,
                                                 vorbelt::memory::Allocator& allocator)
{
    // The extra alignment covers the gap that can arise between the header and the first curve
    // array; the three arrays then follow each other without gaps and the byte flags need no
    // alignment. A new array carved from the block must be added to this sum. The header lies at
    // the front, so freeing the bindings pointer frees the arrays too.
    const size_t blockSize = sizeof(AnimatorGenericBindings) + alignof(BoundCurve) +
                             sizeof(BoundCurve) * (entryCount + floatCount + objectCount) + scaleFlagCount;
    void* block = allocator.Allocate(blockSize, 64);
    vorbelt::memory::InPlaceAllocator carver(block, blockSize);
    auto* bindings = new (carver.Allocate(sizeof(AnimatorGenericBindings), alignof(AnimatorGenericBindings))) AnimatorGenericBindings();
    bindings->blockSize = blockSize;
    auto carve = [&carver](size_t count)
    {
        auto* curves = static_cast<BoundCurve*>(carver.Allocate(sizeof(BoundCurve) * count, alignof(BoundCurve)));
        for (size_t i = 0; i < count; ++i)
            new (curves + i) BoundCurve();
        return curves;
    };
    bindings->transforms = carve(entryCount);
    bindings->floats = carve(floatCount);
    bindings->objects = carve(objectCount);
    bindings->transformCount = entryCount;
    bindings->floatCount = floatCount;
    bindings->objectCount = objectCount;
    // -1 means that no curve of this kind drives the root.
    bindings->rootPositionIndex = bindings->rootRotationIndex = bindings->rootScaleIndex = -1;
    if (scaleFlagCount != 0)
    {
        bindings->scaleFlags = static_cast<uint8_t*>(carver.Allocate(scaleFlagCount, 1));
        std::memset(bindings->scaleFlags, 0, scaleFlagCount);
        bindings->scaleFlagCount = scaleFlagCount;
    }
    return bindings;
}

// Whether a clip of the layer's state machine, taken for the layer's motion
// set, samples root motion.
bool LayerClipsCarryRootCurve(const vorbelt::ControllerConstant& controller, const vorbelt::LayerConstant& layer,
                              const dynamic_array<AnimationClip*>& clips)
{
    if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return false;
    const vorbelt::StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
    for (uint32_t s = 0; s < machine.m_StateConstantArray.m_Count; ++s)
    {
        const vorbelt::StateConstant& state = *machine.m_StateConstantArray[s];
        // A state has one blend tree index per motion set. States without an entry for this
        // layer's set, or with a negative index, have no motion here and are passed over.
        if (layer.m_StateMachineMotionSetIndex >= state.m_BlendTreeConstantIndexArray.m_Count)
            continue;
        const int32_t tree = state.m_BlendTreeConstantIndexArray[layer.m_StateMachineMotionSetIndex];
        if (tree < 0 || static_cast<uint32_t>(tree) >= state.m_BlendTreeConstantArray.m_Count)
            continue;
        const vorbelt::BlendTreeConstant& constant = *state.m_BlendTreeConstantArray[static_cast<uint32_t>(tree)];
        for (uint32_t n = 0; n < constant.m_NodeArray.m_Count; ++n)
        {
            const int32_t clipIndex = constant.m_NodeArray[n]->m_ClipIndex;
            // The node's clip index is used directly on the given list, so that list must be in
            // the controller's own clip order, with null entries left in place.
            if (clipIndex < 0 || static_cast<size_t>(clipIndex) >= clips.size() || clips[static_cast<size_t>(clipIndex)] == nullptr)
                continue;
            const vorbelt::ClipConstant* runtime = clips[static_cast<size_t>(clipIndex)]->GetRuntimeClip();
            if (runtime != nullptr && ClipCarriesRootCurve(*runtime))
                return true;
        }
    }
    return false;
}

// Per layer whether it moves the root. The runtime's layers carry no skeleton
// mask, so none lists the root node: the first layer always does, the others
// when one of their clips samples root motion.
void CreateRootMotionLayers(AnimatorMemory& memory, const BindingController& controller, vorbelt::memory::Allocator& allocator)
{
    // The controller is recorded even when it has no layers. In that case the flag array is not
    // allocated, which is why DestroyGenericBindings tests it for null.
    memory.controller = controller.constant;
    if (controller.constant == nullptr || controller.constant->m_LayerCount == 0)
        return;
    const vorbelt::ControllerConstant& constant = *controller.constant;
    memory.layerCount = constant.m_LayerCount;
    memory.rootMotionLayers = static_cast<uint8_t*>(allocator.Allocate(constant.m_LayerCount, 1));
    for (uint32_t layer = 0; layer < constant.m_LayerCount; ++layer)
        memory.rootMotionLayers[layer] =
            layer == 0 ||
                    (controller.clips != nullptr && LayerClipsCarryRootCurve(constant, *constant.m_LayerArray[layer], *controller.clips))
                ? 1
                : 0;
}

// The memory: the set's layout up to the kept transform values.
AnimatorMemory* CreateAnimatorMemory(const AnimationSetBindings& set, uint32_t kept, const vorbelt::SkeletonConstant* skeleton,
                                     const BindingController& controller, vorbelt::memory::Allocator& allocator)
{
    // The trimmed bindings are the last values of the layout, so a shorter count is enough to drop
    // them. With 20 values, 12 of them transforms and 9 kept, the memory holds 20 - (12 - 9) = 17.
    const uint32_t valueCount = static_cast<uint32_t>(set.layout->m_Count - (set.transformBindings.size() - kept));
    auto* memory = new (allocator.Allocate(sizeof(AnimatorMemory), alignof(AnimatorMemory))) AnimatorMemory();
    memory->layout = vorbelt::CopyValueArrayConstant(*set.layout, valueCount, allocator);
    memory->defaults = vorbelt::CreateValueArray(*memory->layout, allocator);
    // Borrowed, not copied: the slot indices of the floats are read through this pointer on each
    // write.
    memory->set = &set;
    if (skeleton != nullptr && skeleton->m_NodeCount != 0)
    {
        memory->skeletonNodeCount = skeleton->m_NodeCount;
        memory->skeletonValueMap = static_cast<vorbelt::TransformValueBinding*>(
            allocator.Allocate(sizeof(vorbelt::TransformValueBinding) * skeleton->m_NodeCount, alignof(vorbelt::TransformValueBinding)));
        // -1 for each kind means that no curve drives the node.
        for (uint32_t node = 0; node < skeleton->m_NodeCount; ++node)
            memory->skeletonValueMap[node] = {-1, -1, -1};
        // The kept bindings' per-kind indices at the nodes their paths name.
        int32_t positions = 0, rotations = 0, scales = 0;
        for (uint32_t i = 0; i < kept; ++i)
        {
            const TransformBinding& binding = set.transformBindings[i];
            int32_t& counter = binding.attribute == kBindTransformPosition ? positions
                               : binding.attribute == kBindTransformScale  ? scales
                                                                           : rotations;
            const int32_t node = vorbelt::SkeletonNodeByID(*skeleton, binding.path);
            if (node >= 0)
            {
                vorbelt::TransformValueBinding& entry = memory->skeletonValueMap[node];
                int32_t& index = binding.attribute == kBindTransformPosition ? entry.m_PositionIndex
                                 : binding.attribute == kBindTransformScale  ? entry.m_ScaleIndex
                                                                             : entry.m_RotationIndex;
                // This is the index among the values of its kind, not the binding's position. The
                // counter therefore also advances for paths that name no skeleton node; otherwise
                // later nodes would read a neighbour's value.
                index = counter;
            }
            ++counter;
        }
    }
    CreateRootMotionLayers(*memory, controller, allocator);
    return memory;
}

void AddDestroyListeners(AnimatorGenericBindings* bindings)
{
    ForEachTarget(*bindings,
                  [bindings](Object& target)
                  {
                      // A target driven by several curves gets a single registration. One call is
                      // enough, since the listener searches all entries for the destroyed object.
                      if (!EventManager::HasEvent(target, &DestroyListener, bindings))
                          EventManager::AddEvent(target, &DestroyListener, bindings);
                  });
}
} // namespace

// Compares path hashes, so the visited paths must start at the avatar root as the skeleton's IDs
// do. Transforms that are no skeleton node get a negative index.
void MatchSkeletonNodes(const vorbelt::SkeletonConstant& skeleton, dynamic_array<VisitedTransform>& visited)
{
    for (VisitedTransform& entry : visited)
        entry.skeletonNode = vorbelt::SkeletonNodeByID(skeleton, entry.path);
}

void BindSkeletonTransforms(const vorbelt::SkeletonConstant& skeleton, const dynamic_array<VisitedTransform>& visited, AvatarBindings& out,
                            vorbelt::memory::Allocator& allocator)
{
    // Every node is bound, not only the human bones and their ancestors: the
    // human passes pose the whole skeleton.
    const uint32_t count = skeleton.m_NodeCount;
    out.skeletonNodeCount = count;
    out.skeletonTransforms = static_cast<Transform**>(allocator.Allocate(sizeof(Transform*) * count, alignof(Transform*)));
    out.defaultPose = static_cast<vorbelt::TRS*>(allocator.Allocate(sizeof(vorbelt::TRS) * count, alignof(vorbelt::TRS)));
    for (uint32_t node = 0; node < count; ++node)
    {
        // A node without a transform keeps a null entry and an identity pose, so both arrays can
        // be indexed by any node.
        out.skeletonTransforms[node] = nullptr;
        out.defaultPose[node] = vorbelt::TRS::Identity();
    }
    for (const VisitedTransform& entry : visited)
    {
        // When several transforms have the same path, the first one visited takes the node.
        if (entry.skeletonNode < 0 || out.skeletonTransforms[entry.skeletonNode] != nullptr)
            continue;
        out.skeletonTransforms[entry.skeletonNode] = entry.transform;
        // Set inside the loop so that the mask remains untouched when no node finds a transform.
        out.changeMask = kTransformChangeMask;
        const Vector3f p = entry.transform->GetLocalPosition();
        const Quaternionf q = entry.transform->GetLocalRotation();
        // Only position and rotation are taken over and the scale stays that of the identity,
        // matching WriteSkeletonTransforms, which writes no scale.
        out.defaultPose[entry.skeletonNode].t = {p.x, p.y, p.z, 0.0f};
        out.defaultPose[entry.skeletonNode].q = {q.x, q.y, q.z, q.w};
    }
}

namespace
{
// The avatar root's direct children that the node name list names; each path
// is its name.
void WalkExposedChildren(Transform& root, const vorbelt::AvatarConstant& avatar, dynamic_array<VisitedTransform>& out)
{
    const vorbelt::SkeletonConstant* skeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
    for (size_t i = 0; i < root.GetChildrenCount(); ++i)
    {
        Transform& child = root.GetChild(i);
        const uint32_t path = CRC32End(ComputePathHash(CRC32Begin(), child.GetName()));
        int32_t node = -1;
        // The position in the ID list is used as the skeleton node index, hence the bound by the
        // node count as well. An avatar without a skeleton exposes nothing.
        for (uint32_t n = 0; n < avatar.m_AuxiliaryIDs.m_Count && skeleton != nullptr && n < skeleton->m_NodeCount; ++n)
            if (avatar.m_AuxiliaryIDs[n] == path)
            {
                node = static_cast<int32_t>(n);
                break;
            }
        if (node >= 0)
            out.push_back({path, &child, node});
    }
}
} // namespace

void BindExposedTransforms(Transform& root, const vorbelt::AvatarConstant& avatar, AvatarBindings& out,
                           vorbelt::memory::Allocator& allocator)
{
    // No skinned mesh renderer is registered here, so the driving node stays
    // the matched one.
    dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
    WalkExposedChildren(root, avatar, visited);
    if (visited.empty())
        return;
    out.exposedCount = visited.size();
    out.exposed = static_cast<ExposedTransform*>(allocator.Allocate(sizeof(ExposedTransform) * visited.size(), alignof(ExposedTransform)));
    for (size_t i = 0; i < visited.size(); ++i)
        out.exposed[i] = {visited[i].transform, visited[i].skeletonNode, visited[i].skeletonNode};
}

AvatarBindings* CreateAvatarBindings(Transform& own, const vorbelt::AvatarConstant* avatar, bool hasHierarchy,
                                     vorbelt::memory::Allocator& allocator)
{
    // Null is a regular result here: with neither an avatar nor a hierarchy there is nothing to
    // bind.
    if (avatar == nullptr && !hasHierarchy)
        return nullptr;
    const vorbelt::SkeletonConstant* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && avatar->m_AvatarSkeleton->m_NodeCount != 0
            ? avatar->m_AvatarSkeleton.Get()
            : nullptr;
    // With a hierarchy, candidates are scored by how much of the skeleton lies below them. Without
    // one the bones are not there as transforms, so the names of the direct children decide.
    Transform& root = hasHierarchy || skeleton == nullptr
                          ? FindAvatarRoot(own, skeleton, nullptr, 0, true)
                          : FindAvatarRoot(own, skeleton, avatar->m_AuxiliaryIDs.begin(), avatar->m_AuxiliaryIDs.m_Count, false);
    auto* bindings = new (allocator.Allocate(sizeof(AvatarBindings), alignof(AvatarBindings))) AvatarBindings();
    // The found root may be a descendant of the component's own transform, so this ID can belong
    // to another game object.
    bindings->gameObjectID = root.GetGameObject().GetInstanceID();
    if (hasHierarchy)
    {
        // A generic avatar's transforms take transform curves instead.
        if (skeleton != nullptr && vorbelt::AvatarIsHuman(*avatar))
        {
            dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
            WalkTransformHierarchy(root, CRC32Begin(), visited);
            MatchSkeletonNodes(*skeleton, visited);
            BindSkeletonTransforms(*skeleton, visited, *bindings, allocator);
        }
    }
    else if (skeleton != nullptr)
        BindExposedTransforms(root, *avatar, *bindings, allocator);
    // No test for an existing registration is needed: only one of the two lists is filled, and a
    // transform occurs in it once.
    ForEachAvatarTransform(*bindings, [bindings](Object& target) { EventManager::AddEvent(target, &AvatarDestroyListener, bindings); });
    return bindings;
}

void DestroyAvatarBindings(AvatarBindings* bindings, vorbelt::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // The listeners go first, because they hold the bindings as user data and would otherwise be
    // called with freed memory. Transforms destroyed earlier are already null and are skipped.
    ForEachAvatarTransform(*bindings, [bindings](Object& target) { RemoveListener(target, &AvatarDestroyListener, bindings); });
    if (bindings->skeletonTransforms != nullptr)
        allocator.Deallocate(bindings->skeletonTransforms);
    if (bindings->defaultPose != nullptr)
        allocator.Deallocate(bindings->defaultPose);
    if (bindings->exposed != nullptr)
        allocator.Deallocate(bindings->exposed);
    allocator.Deallocate(bindings);
}

AnimatorGenericBindings* CreateGenericBindings(Transform& root, const AnimationSetBindings& set, bool allowTrimming,
                                               vorbelt::memory::Allocator& allocator, const vorbelt::AvatarConstant* avatar,
                                               const BindingController& controller)
{
    const vorbelt::SkeletonConstant* skeleton =
        avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && avatar->m_AvatarSkeleton->m_NodeCount != 0
            ? avatar->m_AvatarSkeleton.Get()
            : nullptr;
    const bool human = skeleton != nullptr && vorbelt::AvatarIsHuman(*avatar);
    dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
    WalkTransformHierarchy(root, CRC32Begin(), visited);
    // The human bones are posed by the human passes, not by curves.
    if (human)
        MatchSkeletonNodes(*skeleton, visited);
    // True when the skeleton node at the transform maps to a human bone. It relies on
    // MatchSkeletonNodes having run on the visited list, so it is called for human avatars only.
    const auto isHumanBone = [&](const Transform* target)
    {
        for (const VisitedTransform& entry : visited)
            if (entry.transform == target)
                return entry.skeletonNode >= 0 && static_cast<uint32_t>(entry.skeletonNode) < avatar->m_AvatarToHuman.m_Count &&
                       avatar->m_AvatarToHuman[static_cast<uint32_t>(entry.skeletonNode)] != -1;
        return false;
    };
    dynamic_array<Transform*> targets(MemLabel::TempAlloc);
    for (const TransformBinding& binding : set.transformBindings)
    {
        Transform* target = FirstWithPath(visited, binding.path);
        // A curve on a human bone loses its target but keeps its place in the list, so the slots
        // of later bindings do not shift. Trimming treats it like a curve whose path was not
        // found.
        targets.push_back(human && target != nullptr && isHumanBone(target) ? nullptr : target);
    }
    const uint32_t kept = allowTrimming ? TrimConstantTransformBindings(set, targets) : static_cast<uint32_t>(targets.size());
    AnimatorGenericBindings* bindings = AllocateGenericBindings(kept, set.floatBindings.size(), set.objectBindings.size(), 0, allocator);

    int32_t positions = 0, rotations = 0, scales = 0;
    for (uint32_t i = 0; i < kept; ++i)
    {
        const int32_t attribute = set.transformBindings[i].attribute;
        BoundCurve& entry = bindings->transforms[i];
        entry.targetType = attribute;
        entry.targetObject = targets[i];
        // Counts all kept entries of the kind, including those without a target, to stay in step
        // with the slots that CreateAnimationSetBindings assigned.
        int32_t& counter = attribute == kBindTransformPosition ? positions : attribute == kBindTransformScale ? scales : rotations;
        if (targets[i] != nullptr)
        {
            bindings->changeMask |= attribute == kBindTransformScale ? kScaleChangeMask : kTransformChangeMask;
            if (targets[i] == &root)
            {
                int32_t& rootIndex = attribute == kBindTransformPosition ? bindings->rootPositionIndex
                                     : attribute == kBindTransformScale  ? bindings->rootScaleIndex
                                                                         : bindings->rootRotationIndex;
                // Stores the value index within the kind, which WriteRootTransformBindings uses
                // directly on the value arrays. It is not an index into the transform entries.
                rootIndex = counter;
            }
        }
        ++counter;
    }

    // Without a cache, or when a path leads to no transform, the float and object entries stay as
    // they were constructed.
    AnimationBindingCache* cache = GetAnimationBindingCache();
    for (size_t i = 0; i < bindings->floatCount && cache != nullptr; ++i)
        if (Transform* bound = FirstWithPath(visited, set.floatBindings[i].path))
            BindFloatCurve(*cache, set.floatBindings[i], *bound, bindings->floats[i]);
    for (size_t i = 0; i < bindings->objectCount && cache != nullptr; ++i)
        if (Transform* bound = FirstWithPath(visited, set.objectBindings[i].path))
            BindObjectCurve(*cache, set.objectBindings[i], *bound, bindings->objects[i]);
    // Set only if trimming was allowed and removed every constant. With 5 animated of 8 bindings,
    // keeping 5 gives 1 and keeping 6 gives 0; a set without constants also gives 1.
    bindings->constantsTrimmed = allowTrimming && kept == set.animatedTransformCount ? 1 : 0;
    // The memory has to exist before the defaults are read, since ReadBindingDefaults takes the
    // float slots from its set and writes into its value array.
    bindings->memory = CreateAnimatorMemory(set, kept, skeleton, controller, allocator);
    AddDestroyListeners(bindings);
    ReadBindingDefaults(*bindings, *bindings->memory->defaults);
    return bindings;
}

// Prefers the avatar's default pose and falls back to the skeleton pose. The result is null when
// it has neither, and otherwise points into the avatar constant.
const vorbelt::SkeletonPose* GetAvatarDefaultPose(const vorbelt::AvatarConstant& avatar)
{
    if (!avatar.m_AvatarDefaultPose.IsNull())
        return avatar.m_AvatarDefaultPose.Get();
    return avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
}

AnimatorGenericBindings* CreateOptimizedGenericBindings(const AnimationSetBindings& set, const vorbelt::AvatarConstant& avatar,
                                                        const AvatarBindings& avatarBindings, vorbelt::memory::Allocator& allocator,
                                                        const BindingController& controller)
{
    const vorbelt::SkeletonConstant* skeleton = avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
    // Every transform value is kept: constant ones cost a slot, never a
    // write.
    const auto kept = static_cast<uint32_t>(set.transformBindings.size());
    // There are no transform entries at all: evaluated transform values reach the exposed
    // transforms through the skeleton pose. The scale flags are parallel to the exposed
    // transforms.
    AnimatorGenericBindings* bindings = AllocateGenericBindings(0, set.floatBindings.size(), set.objectBindings.size(),
                                                                static_cast<size_t>(avatarBindings.exposedCount), allocator);
    if (skeleton != nullptr && bindings->scaleFlagCount != 0)
    {
        // A node scaled by a curve, or below one that is; human bones are
        // posed without scale.
        dynamic_array<uint8_t> scaled(skeleton->m_NodeCount, MemLabel::TempAlloc);
        std::fill(scaled.begin(), scaled.end(), uint8_t{0});
        for (const TransformBinding& binding : set.transformBindings)
            if (binding.attribute == kBindTransformScale)
                if (const int32_t node = vorbelt::SkeletonNodeByID(*skeleton, binding.path); node >= 0)
                    scaled[static_cast<size_t>(node)] = 1;
        const bool human = vorbelt::AvatarIsHuman(avatar);
        // One forward pass is enough because parents precede their children, so a parent's flag is
        // final when it is read. If node 1 has a scale curve, its child 2 becomes scaled; a human
        // bone 3 below it is cleared, and so its child 4 is not scaled unless it has a curve of
        // its own.
        for (uint32_t node = 1; node < skeleton->m_NodeCount; ++node)
        {
            if (human && node < avatar.m_AvatarToHuman.m_Count && avatar.m_AvatarToHuman[node] != -1)
                scaled[node] = 0;
            else if (const int32_t parent = skeleton->m_Nodes.Get()[node].m_ParentIndex; parent >= 0 && scaled[static_cast<size_t>(parent)])
                scaled[node] = 1;
        }
        for (uint64_t i = 0; i < bindings->scaleFlagCount; ++i)
        {
            const int32_t node = avatarBindings.exposed[i].skeletonNode;
            bindings->scaleFlags[i] =
                node >= 0 && static_cast<uint32_t>(node) < skeleton->m_NodeCount ? scaled[static_cast<size_t>(node)] : 0;
        }
    }
    // A float or object curve binds on the exposed transform of the node its
    // path names.
    const auto exposedAt = [&](uint32_t path) -> Transform*
    {
        // Gives null when the path names no node or the node is not exposed. Such a curve keeps
        // its value slot but has no object to write to.
        const int32_t node = skeleton != nullptr ? vorbelt::SkeletonNodeByID(*skeleton, path) : -1;
        for (uint64_t i = 0; i < avatarBindings.exposedCount; ++i)
            if (node >= 0 && avatarBindings.exposed[i].skeletonNode == node)
                return avatarBindings.exposed[i].transform;
        return nullptr;
    };
    AnimationBindingCache* cache = GetAnimationBindingCache();
    for (size_t i = 0; i < bindings->floatCount && cache != nullptr; ++i)
        if (Transform* bound = exposedAt(set.floatBindings[i].path))
            BindFloatCurve(*cache, set.floatBindings[i], *bound, bindings->floats[i]);
    for (size_t i = 0; i < bindings->objectCount && cache != nullptr; ++i)
        if (Transform* bound = exposedAt(set.objectBindings[i].path))
            BindObjectCurve(*cache, set.objectBindings[i], *bound, bindings->objects[i]);
    bindings->memory = CreateAnimatorMemory(set, kept, skeleton, controller, allocator);
    AddDestroyListeners(bindings);
    ReadBindingDefaults(*bindings, *bindings->memory->defaults);
    // The transform values' defaults are the avatar's default pose.
    const vorbelt::SkeletonPose* defaultPose = GetAvatarDefaultPose(avatar);
    const AnimatorMemory& memory = *bindings->memory;
    // This comes after ReadBindingDefaults, which fills only floats and objects here as there are
    // no transform entries. The smaller of the two node counts protects both the map and the pose
    // from being read past their ends.
    if (defaultPose != nullptr && memory.skeletonValueMap != nullptr)
        vorbelt::PoseToValues(std::min(memory.skeletonNodeCount, defaultPose->m_Count), *defaultPose, memory.skeletonValueMap,
                              *memory.defaults);
    return bindings;
}

void DestroyGenericBindings(AnimatorGenericBindings* bindings, vorbelt::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Listeners are removed while the entries can still be read. The memory's parts follow, and
    // the block with the entries goes last because it holds the pointer to the memory. The set is
    // not freed, since it belongs to the caller.
    ForEachTarget(*bindings, [bindings](Object& target) { RemoveListener(target, &DestroyListener, bindings); });
    if (AnimatorMemory* memory = bindings->memory)
    {
        vorbelt::DestroyValueArray(memory->defaults, allocator);
        vorbelt::DestroyValueArrayConstant(memory->layout, allocator);
        if (memory->skeletonValueMap != nullptr)
            allocator.Deallocate(memory->skeletonValueMap);
        if (memory->rootMotionLayers != nullptr)
            allocator.Deallocate(memory->rootMotionLayers);
        allocator.Deallocate(memory);
    }
    allocator.Deallocate(bindings);
}

namespace
{
// Calls write(entry, per-kind index) for every transform entry.
template <class Write> void ForEachTransformEntry(const AnimatorGenericBindings& bindings, Write write)
{
    // Entries without a target are passed on and counted too, so the callback must test for null.
    // Position A, a destroyed position B and position C give 0, 1 and 2; skipping B would hand its
    // value to C.
    int32_t positions = 0, rotations = 0, scales = 0;
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        const BoundCurve& entry = bindings.transforms[i];
        switch (entry.targetType)
        {
        case kBindTransformPosition:
            write(entry, positions++);
            break;
        case kBindTransformRotation:
        case kBindTransformEuler:
            write(entry, rotations++);
            break;
        case kBindTransformScale:
            write(entry, scales++);
            break;
        default:
            break;
        }
    }
}

void WriteTransformEntry(const BoundCurve& entry, int32_t index, const vorbelt::ValueArray& values)
{
    // The caller has excluded null targets. An entry that is neither position nor scale is a
    // rotation, and its slot holds a quaternion for Euler curves as well.
    auto* transform = static_cast<Transform*>(entry.targetObject);
    const auto i = static_cast<uint32_t>(index);
    if (entry.targetType == kBindTransformPosition)
        transform->SetLocalPositionFromJob(ToVector(values.m_PositionValues.Get()[i]));
    else if (entry.targetType == kBindTransformScale)
        transform->SetLocalScaleFromJob(ToVector(values.m_ScaleValues.Get()[i]));
    else
    {
        const vorbelt::float4& q = values.m_QuaternionValues.Get()[i];
        transform->SetLocalRotationFromJob(Quaternionf(q.x, q.y, q.z, q.w));
    }
}

// A changed target is notified once: when the next change has another target,
// and at the end. Gives the new pending target.
Object* MarkChanged(Object* pending, Object* target)
{
    // Only neighbouring changes are merged: changes on A, A, B, A notify A, then B, then A again.
    // The call for a target comes after the whole run of its changes has been written.
    if (pending != nullptr && pending != target)
        pending->AwakeAfterLoad(kAnimationWriteAwakeMode);
    return target;
}

void NotifyPending(Object* pending)
{
    if (pending != nullptr)
        pending->AwakeAfterLoad(kAnimationWriteAwakeMode);
}

// The write callback reports whether the stored value really changed, and only then is the target
// notified. Entries without a binding never reach the callback.
template <class Write> void WriteCurves(const BoundCurve* curves, uint64_t count, Write write)
{
    Object* pending = nullptr;
    for (uint64_t i = 0; i < count; ++i)
        if (curves[i].targetType != kUnbound && write(curves[i], i))
            pending = MarkChanged(pending, curves[i].targetObject);
    NotifyPending(pending);
}

// The float curves that are no plain float field with a value: unbound, without
// a slot, bools, active flags and custom bindings.
[[gnu::noinline]] bool WriteOtherFloatCurve(const BoundCurve& curve, uint32_t slot, uint32_t floatCount, const float* floats)
{
    if (curve.targetType == kUnbound || slot >= floatCount)
        return false;
    return WriteBoundFloat(curve, floats[slot]);
}
} // namespace

void ReadBindingDefaults(const AnimatorGenericBindings& bindings, vorbelt::ValueArray& defaults)
{
    ForEachTransformEntry(bindings,
                          [&defaults](const BoundCurve& entry, int32_t index)
                          {
                              const auto* transform = static_cast<const Transform*>(entry.targetObject);
                              // The slot keeps what the value array was created with when its
                              // transform is missing.
                              if (transform == nullptr)
                                  return;
                              const auto i = static_cast<uint32_t>(index);
                              if (entry.targetType == kBindTransformPosition)
                              {
                                  const Vector3f p = transform->GetLocalPosition();
                                  defaults.m_PositionValues.Get()[i] = {p.x, p.y, p.z, 0.0f};
                              }
                              else if (entry.targetType == kBindTransformScale)
                              {
                                  const Vector3f s = transform->GetLocalScale();
                                  defaults.m_ScaleValues.Get()[i] = {s.x, s.y, s.z, 1.0f};
                              }
                              else
                              {
                                  const Quaternionf q = transform->GetLocalRotation();
                                  defaults.m_QuaternionValues.Get()[i] = {q.x, q.y, q.z, q.w};
                              }
                          });
    const AnimationSetBindings& set = *bindings.memory->set;
    for (uint64_t i = 0; i < bindings.floatCount; ++i)
    {
        // Float slots come from the set's index list, since not every float binding has a value;
        // -1 is rejected before the cast to unsigned.
        const int32_t slot = set.floatValueIndices[i];
        if (bindings.floats[i].targetType != kUnbound && slot >= 0 && static_cast<uint32_t>(slot) < defaults.m_FloatCount)
            defaults.m_FloatValues.Get()[slot] = ReadBoundFloat(bindings.floats[i]);
    }
    // An object's slot is simply its position, so the loop index serves for both arrays.
    for (uint64_t i = 0; i < bindings.objectCount && i < defaults.m_IntCount; ++i)
        if (bindings.objects[i].targetType != kUnbound)
            defaults.m_IntValues.Get()[i] = ReadBoundObject(bindings.objects[i]);
}

void WriteSkeletonTransforms(const AvatarBindings& bindings, const vorbelt::SkeletonPose& pose, int32_t firstNode)
{
    const uint64_t count = std::min<uint64_t>(bindings.skeletonNodeCount, pose.m_Count);
    // Nodes below firstNode are left alone, and a negative value starts at 0. The end is the
    // smaller of the two counts, so a pose shorter than the skeleton leaves the remaining
    // transforms unchanged.
    for (uint64_t node = firstNode > 0 ? static_cast<uint64_t>(firstNode) : 0; node < count; ++node)
    {
        Transform* transform = bindings.skeletonTransforms[node];
        if (transform == nullptr)
            continue;
        const vorbelt::TRS& x = pose.m_X.Get()[node];
        transform->SetLocalPositionFromJob(ToVector(x.t));
        transform->SetLocalRotationFromJob(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
    }
}

void WriteExposedTransforms(const AnimatorGenericBindings& bindings, const vorbelt::TRS& rootPose, const vorbelt::SkeletonPose& global,
                            const AvatarBindings& avatarBindings)
{
    for (uint64_t i = 0; i < avatarBindings.exposedCount; ++i)
    {
        const ExposedTransform& exposed = avatarBindings.exposed[i];
        if (exposed.transform == nullptr || exposed.drivingNode < 0 || static_cast<uint32_t>(exposed.drivingNode) >= global.m_Count)
            continue;
        // The global pose keeps rotation and scale apart, so the local scale
        // in the root's frame is the quotient of the scales.
        const vorbelt::TRS local = vorbelt::InverseComposeTRS(rootPose, global.m_X.Get()[exposed.drivingNode]);
        exposed.transform->SetLocalPositionFromJob(ToVector(local.t));
        exposed.transform->SetLocalRotationFromJob(Quaternionf(local.q.x, local.q.y, local.q.z, local.q.w));
        // Scale is written only below or at a node that a scale curve drives. Elsewhere the
        // transform keeps the local scale it has.
        if (i < bindings.scaleFlagCount && bindings.scaleFlags[i] != 0)
            exposed.transform->SetLocalScaleFromJob(ToVector(local.s));
    }
}

// The excluded transform is left untouched, but its entries still count, so the other targets keep
// their slots. Null excludes nothing.
void WriteTransformBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values, const Transform* excluded)
{
    ForEachTransformEntry(bindings,
                          [&](const BoundCurve& entry, int32_t index)
                          {
                              if (entry.targetObject != nullptr && entry.targetObject != excluded)
                                  WriteTransformEntry(entry, index, values);
                          });
}

// True when all live targets belong to the given hierarchy. Missing targets are ignored, so
// bindings without any target also give true; the avatar bindings are optional.
bool AreTransformTargetsIn(const AnimatorGenericBindings& bindings, const AvatarBindings* avatarBindings,
                           const TransformHierarchy* hierarchy)
{
    for (uint64_t i = 0; i < bindings.transformCount; ++i)
    {
        const auto* transform = static_cast<const Transform*>(bindings.transforms[i].targetObject);
        if (transform != nullptr && transform->GetHierarchy() != hierarchy)
            return false;
    }
    bool inside = true;
    if (avatarBindings != nullptr)
        ForEachAvatarTransform(*avatarBindings,
                               [&](const Transform& transform) { inside = inside && transform.GetHierarchy() == hierarchy; });
    return inside;
}

bool HasRootTransformBinding(const AnimatorGenericBindings& bindings, bool rootMotionApplied)
{
    // Applied root motion owns the root's position and rotation, so only a scale curve is left to
    // write. The condition has to match the one in WriteRootTransformBindings.
    if (rootMotionApplied)
        return bindings.rootScaleIndex != -1;
    return bindings.rootPositionIndex != -1 || bindings.rootRotationIndex != -1 || bindings.rootScaleIndex != -1;
}

void WriteRootTransformBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values, Transform& root,
                                bool rootMotionApplied)
{
    if (!rootMotionApplied)
    {
        if (bindings.rootPositionIndex != -1)
            root.SetLocalPositionWithoutNotification(ToVector(values.m_PositionValues.Get()[bindings.rootPositionIndex]));
        if (bindings.rootRotationIndex != -1)
        {
            const vorbelt::float4& q = values.m_QuaternionValues.Get()[bindings.rootRotationIndex];
            root.SetLocalRotationWithoutNotification(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
    if (bindings.rootScaleIndex != -1)
        root.SetLocalScaleWithoutNotification(ToVector(values.m_ScaleValues.Get()[bindings.rootScaleIndex]));
    // The setters above do not notify, so position, rotation and scale are delivered together once
    // all are in place.
    root.FlushPendingChangeNotifications();
}

void WriteFloatBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values)
{
    // Most curves drive plain float fields whose value stays from frame to
    // frame: that path falls through with one kind and slot test, and
    // everything else (other kinds, changes) branches out of the loop.
    const int32_t* slot = bindings.memory->set->floatValueIndices.data();
    const float* floats = values.m_FloatValues.Get();
    // Unsigned, so that a curve without a slot (-1) fails the same test.
    const uint32_t floatCount = values.m_FloatCount;
    Object* pending = nullptr;
    // The slot list is parallel to the curves, so both pointers advance together, also for entries
    // that are unbound.
    for (const BoundCurve *curve = bindings.floats, *end = bindings.floats + bindings.floatCount; curve != end; ++curve, ++slot)
    {
        const auto index = static_cast<uint32_t>(*slot);
        bool changed;
        if (curve->targetType == kBindFloat && index < floatCount) [[likely]]
        {
            // A direct pointer into the target object. DestroyListener resets the entry when that
            // object is destroyed, and that keeps this access valid.
            auto* field = static_cast<float*>(curve->targetPtr);
            const float value = floats[index];
            // Compared before the field is overwritten, as the old value is gone afterwards. A NaN
            // differs from itself and so notifies on each write.
            changed = *field != value;
            *field = value;
        }
        else
            changed = WriteOtherFloatCurve(*curve, index, floatCount, floats);
        if (changed) [[unlikely]]
            pending = MarkChanged(pending, curve->targetObject);
    }
    NotifyPending(pending);
}

void WriteObjectBindings(const AnimatorGenericBindings& bindings, const vorbelt::ValueArray& values)
{
    // The object's slot is its position in the list. Entries beyond the value array's integer
    // count are not written and report no change.
    WriteCurves(bindings.objects, bindings.objectCount,
                [&](const BoundCurve& curve, uint64_t i)
                { return i < values.m_IntCount && WriteBoundObject(curve, values.m_IntValues.Get()[i]); });
}
