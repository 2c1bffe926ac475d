/*
 * Builds constant float clips and runs an animation playable over them, so tests can check the
 * resulting values. A FloatClip turns pairs of value index and constant into a runtime clip plus a
 * table from value to curve, while FloatEvaluation holds the layout, the defaults and the output.
 * Clips are passed to Add first, then Evaluate runs the playable, and Value and Animated read the
 * shared workspace. Added clips have to outlive the evaluation, since only pointers to them are
 * stored.
 */
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace animation_test
{
// A clip of constant float curves: curve c drives float value floatValues[c].
struct FloatClip
{
    // Declared before clip and so destroyed after it, because the clip is handed a pointer to data
    // in the blob.
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};
    std::vector<int16_t> floatCurves;

    FloatClip(uint32_t valueCount, const std::vector<std::pair<uint32_t, float>>& curves, float stop = 1.0f, bool looping = false)
        : floatCurves(valueCount, -1)
    {
        vorbelt_test::ClipDescription description;
        description.stopTime = stop;
        description.looping = looping;
        // Value indices must be below valueCount, as nothing here checks them. With valueCount 3
        // and curves {2, 5.0}, {0, 1.5} the constants are 5.0, 1.5 and the table is 1, -1, 0,
        // where -1 marks a value without a curve.
        for (size_t c = 0; c < curves.size(); ++c)
        {
            description.constants.push_back(curves[c].second);
            floatCurves[curves[c].first] = static_cast<int16_t>(c);
        }
        blob = vorbelt_test::WriteClip(description);
        clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), dynamic_array<GenericBinding>(MemLabel::Animation));
    }
};

// The evaluation constants of float values with their defaults, a clip
// binding table and the output workspace.
struct FloatEvaluation
{
    vorbelt::memory::VorbeltAllocator allocator{MemLabel::Animation};
    vorbelt::ValueArrayConstant* layout = nullptr;
    vorbelt::ValueArray* defaults = nullptr;
    vorbelt::PlayableEvalOutput* workspace = nullptr;
    std::vector<AnimationClipBindingEntry> entries;
    AnimationEvaluationConstants constants;

    explicit FloatEvaluation(const std::vector<float>& defaultValues)
    {
        layout = vorbelt::CreateValueArrayConstant(vorbelt::kFloatType, static_cast<uint32_t>(defaultValues.size()), allocator);
        for (uint32_t i = 0; i < layout->m_Count; ++i)
            layout->m_Values[i].m_ID = 1000 + i;
        defaults = vorbelt::CreateValueArray(*layout, allocator);
        for (uint32_t i = 0; i < defaults->m_FloatCount; ++i)
            defaults->m_FloatValues[i] = defaultValues[i];
        workspace = vorbelt::NewPlayableEvalOutput(*layout, false, false, true, allocator);
        constants.layout = layout;
        constants.defaults = defaults;
    }
    ~FloatEvaluation()
    {
        // Freed in reverse order of creation, while the allocator member still exists.
        vorbelt::FreePlayableEvalOutput(workspace, allocator);
        vorbelt::DestroyValueArray(defaults, allocator);
        vorbelt::DestroyValueArrayConstant(layout, allocator);
    }
    // A copy would free the same three allocations a second time.
    FloatEvaluation(const FloatEvaluation&) = delete;
    FloatEvaluation& operator=(const FloatEvaluation&) = delete;

    void Add(FloatClip& clip)
    {
        AnimationClipBindingEntry entry{};
        entry.clip = &clip.clip;
        entry.clipIndex = static_cast<int32_t>(entries.size());
        entry.binding.m_FloatCurves = clip.floatCurves.data();
        entries.push_back(entry);
        // push_back can move the array, so the pointer is taken again after each added clip.
        constants.clipBindings = entries.data();
        constants.clipBindingCount = static_cast<uint32_t>(entries.size());
    }

    // Binds, prepares and evaluates; the finishing step on request.
    uint32_t Evaluate(AnimationPlayable& root, const AnimationEvaluationInput& input = {}, bool finish = false)
    {
        // Binding gets the clip table through constants, so clips must be added before this call.
        // The output is prepared before the playable writes to it, and each call reuses the same
        // workspace, so read results before evaluating again.
        AnimationPlayable::AllocateBindingsRecursive(root, constants);
        AnimationEvaluationOutput output{workspace, 0};
        AnimationPlayable::PrepareOutput(constants, input, output);
        root.ProcessAnimation(constants, input, output);
        if (finish)
            AnimationPlayable::FinishOutput(constants, input, output);
        return output.flags;
    }
    float Value(uint32_t i) const { return workspace->m_Values->m_FloatValues[i]; }
    bool Animated(uint32_t i) const { return workspace->m_ValueMask->m_FloatValues[i] != 0; }
};
} // namespace animation_test
