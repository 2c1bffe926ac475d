// Curve bindings from hostile bytes (paths, attributes, classes, scripts,
// custom indices, object flags) bound on a small hierarchy whose root holds a
// script of the fixture class Test.AnimatedFields, read and written: no crash,
// nothing outside a table or a target, every unbound curve all zero.

#include <algorithm>
#include <cstdlib>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Fuzz/AnimationBindingFuzzInput.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Fuzz/ScriptFieldFuzzRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
// Static storage keeps the recorder's address valid for every input after it has been registered
// with the cache.
animation_test::RecordingBinding s_Recording;
ScriptingClassPtr s_FieldsClass = nullptr;
InstanceID s_FieldsScript = 0;

// The fuzz entry runs many times in one process, while the runtime, the cache and the fixture
// script are set up once and shared by all inputs. What an input creates itself must therefore be
// destroyed before it returns.
void Start()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    static const char* const kArguments[] = {"AnimationBindingFuzzer"};
    ScriptFieldFuzz::StartRuntime(kArguments, nullptr);
    CreateAnimationBindingCache();
    GetAnimationBindingCache()->RegisterCustomBinding(20, 27, &s_Recording);
    s_FieldsClass = ScriptFieldFuzz::FixtureClass("AnimatedFields");
    MonoScript* script = CreateMonoScriptForClass(s_FieldsClass);
    // Without the script no input could reach the script fields, so a broken setup stops the run
    // instead of passing quietly.
    if (script == nullptr)
        abort();
    s_FieldsScript = script->GetInstanceID();
}

GameObject* Make(const char* name, GameObject* parent, bool camera)
{
    // The component list ends at the first null, so without a camera the conditional argument
    // already closes it after "Transform".
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", camera ? "Camera" : nullptr, nullptr);
    if (parent != nullptr)
        gameObject->GetTransform().SetParent(&parent->GetTransform());
    return gameObject;
}

// Runs on each float and object curve before anything is written, because the write-back stores
// through these pointers.
void CheckCurve(const BoundCurve& curve)
{
    if (curve.targetType == kUnbound)
    {
        KORVA_FUZZ_CHECK(curve.targetPtr == nullptr && curve.targetObject == nullptr && curve.customBinding == nullptr,
                         "an unbound curve is all zero");
        return;
    }
    KORVA_FUZZ_CHECK(curve.targetObject != nullptr, "a bound curve has a target");
    // Float and bool curves point straight into memory, so their range is checked: a float at
    // offset 12 of a 16-byte target ends at 16 and passes, at offset 13 it fails, and a bool at 15
    // still passes. For other kinds the check ends with the target being present.
    if (curve.targetType == kBindFloat || curve.targetType == kBindBool)
    {
        // A script field lies in the behaviour's managed instance.
        const auto* behaviour = dynamic_cast<const MonoBehaviour*>(curve.targetObject);
        const int32_t size = behaviour != nullptr ? static_cast<int32_t>(scripting_class_instance_size(behaviour->GetClass()))
                                                  : curve.targetObject->GetClassRecord().size;
        const auto* begin = behaviour != nullptr ? reinterpret_cast<const uint8_t*>(behaviour->GetInstance())
                                                 : reinterpret_cast<const uint8_t*>(curve.targetObject);
        const auto* field = static_cast<const uint8_t*>(curve.targetPtr);
        KORVA_FUZZ_CHECK(size > 0 && field >= begin && field + (curve.targetType == kBindFloat ? 4 : 1) <= begin + size,
                         "a field lies inside its target");
    }
}
} // namespace

KORVA_FUZZ_ENTRY(AnimationBindingFuzzer)(const uint8_t* data, size_t size)
{
    Start();
    const animation_fuzz::Input input = animation_fuzz::Decode(data, size);
    GameObject* root = Make("Root", nullptr, (input.shape & 1) != 0);
    GameObject* child = Make("Child", root, (input.shape & 2) != 0);
    // The leaf is a child of "Child", so its path is "Child/Leaf", and it goes away with the child
    // when that is destroyed further down.
    if ((input.shape & 4) != 0)
        Make("Leaf", child, false);
    // Two children of the same name have the same path hash, so a binding to "Child" meets an
    // ambiguous path. This one has a camera whatever bit 1 says.
    if ((input.shape & 8) != 0)
        Make("Child", root, true);
    EngineString message;
    if (AddComponentWithRequirements(*root, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(s_FieldsClass), &message) == nullptr)
        abort();

    // Every curve dense, so that none is constant, then a clip of constants only.
    uint32_t valueCount = 0;
    dynamic_array<GenericBinding> list(MemLabel::Animation);
    for (GenericBinding binding : input.bindings)
    {
        // Resolved here and not in the decoder, because the script's identifier is known only once
        // the runtime has started. Word 3 becomes the root's script, word 2 becomes 0, and a word
        // with bit 31 set stays as it is.
        binding.script = animation_fuzz::ResolveScript(binding.script, s_FieldsScript);
        list.push_back(binding);
        // The clip needs one curve per value, so the count must follow what each binding takes up:
        // class 4 with attribute 2 takes 4, with attribute 1, 3 or 4 it takes 3, and everything
        // else 1. Those three kinds together make 4 + 3 + 1 = 8 curves.
        valueCount += binding.classID == 4 && binding.attribute == 2                             ? 4
                      : binding.classID == 4 && binding.attribute >= 1 && binding.attribute <= 4 ? 3
                                                                                                 : 1;
    }
    vorbelt_test::ClipDescription description;
    // Bit 4 of the shape puts every curve in the constant part. Dense curves and frames are then
    // both 0, so the clip's curve total is valueCount either way.
    const bool constants = (input.shape & 16) != 0;
    (constants ? description.constants : description.denseSamples).assign(valueCount, 1.0f);
    description.denseCurveCount = constants ? 0 : valueCount;
    description.denseFrameCount = constants ? 0 : 1;
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteClip(description);
    AnimationClip clip(MemLabel::BaseObject, kCreateObjectDefault);
    clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(list));
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip);

    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, allocator);
    // Bit 5 of the shape switches the creation flag, so the same bindings can be tried with it on
    // and off.
    AnimatorGenericBindings* bindings = CreateGenericBindings(root->GetTransform(), *set, (input.shape & 32) != 0, allocator);
    for (uint64_t i = 0; i < bindings->floatCount; ++i)
        CheckCurve(bindings->floats[i]);
    for (uint64_t i = 0; i < bindings->objectCount; ++i)
        CheckCurve(bindings->objects[i]);
    KORVA_FUZZ_CHECK(bindings->transformCount <= set->transformBindings.size(), "trimming keeps at most the set");

    vorbelt::ValueArray* values = vorbelt::CreateValueArray(*bindings->memory->layout, allocator);
    size_t next = 0;
    // The value bytes are used in a circle: with three bytes the fourth read returns the first
    // again. An input without value bytes yields zeros, which also avoids a remainder by zero.
    auto byte = [&input, &next] { return input.values.empty() ? uint8_t{0} : input.values[next++ % input.values.size()]; };
    // A signed byte over 64 gives finite values from -2 to 1.984375 in steps of 1/64: byte 64
    // becomes 1.0 and byte 0x80 becomes -2.0.
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        values->m_FloatValues.Get()[i] = static_cast<float>(static_cast<int8_t>(byte())) / 64.0f;
    // The sign is kept, so byte 0xFF becomes -1 and the integer curves see negative values as
    // well.
    for (uint32_t i = 0; i < values->m_IntCount; ++i)
        values->m_IntValues.Get()[i] = static_cast<int8_t>(byte());
    WriteTransformBindings(*bindings, *values, nullptr);
    WriteRootTransformBindings(*bindings, *values, root->GetTransform(), (input.shape & 64) != 0);
    WriteFloatBindings(*bindings, *values);
    WriteObjectBindings(*bindings, *values);
    // Comes after the writes, so the defaults are read from targets that already hold the input's
    // values.
    ReadBindingDefaults(*bindings, *values);
    // Bit 7 of the shape destroys the child, and its leaf with it, while the bindings made for
    // them still exist. The second round of writes must cope with targets that are gone, next to
    // those on the root that are still there.
    if ((input.shape & 128) != 0)
    {
        DestroyObjectHighLevel(child, true);
        WriteFloatBindings(*bindings, *values);
        WriteTransformBindings(*bindings, *values, nullptr);
    }
    // Values, bindings and set go in the reverse order of their creation, and the root last, so
    // the bindings are released before the remaining hierarchy. The clip and its blob are locals
    // and live until the return.
    vorbelt::DestroyValueArray(values, allocator);
    DestroyGenericBindings(bindings, allocator);
    DestroyAnimationSetBindings(set, allocator);
    DestroyObjectHighLevel(root, true);
    return 0;
}
