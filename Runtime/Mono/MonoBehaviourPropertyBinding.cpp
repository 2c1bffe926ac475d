/*
 * Reads and writes a component's enabled state as an animation float. Registering makes the one
 * shared instance and hands its address to the animation module; BindAttribute then accepts or
 * refuses a curve by name and flags, and the two float methods work on the target object of the
 * bound record.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Services/Animation.h"

namespace
{
// Values nearer 0 than this switch the behaviour off.
constexpr float kMonoBehaviourEnabledThreshold = 0.001f;
constexpr uint32_t kBindObjectReferenceCurve = 0x1;

MonoBehaviourPropertyBinding* s_MonoBehaviourPropertyBinding = nullptr;

Korva::Component* AsBoundComponent(Object* object)
{
    // A null target or one that is no component gives null, so a read yields 0 and a write does
    // nothing.
    return object != nullptr && object->IsDerivedFrom(Korva::Component::GetClassRecordStatic()) ? static_cast<Korva::Component*>(object)
                                                                                                : nullptr;
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const AnimationBindingRecord& bound) const
{
    const Korva::Component* target = AsBoundComponent(bound.targetObject);
    return target != nullptr && target->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const AnimationBindingRecord& bound, float value) const
{
    // Both comparisons are strict: 0.5 and -1 enable, while 0, 0.001 itself and NaN disable.
    if (Korva::Component* target = AsBoundComponent(bound.targetObject))
        target->SetEnabled(value > kMonoBehaviourEnabledThreshold || value < -kMonoBehaviourEnabledThreshold);
}

int32_t MonoBehaviourPropertyBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord&) const
{
    return (flags & kBindObjectReferenceCurve) == 0 && attributeName != nullptr && std::strcmp(attributeName, kAttributeName) == 0 ? 1 : 0;
}

int32_t MonoBehaviourPropertyBinding::GetValueType(const AnimationBindingRecord&) const
{
    return PseudoTypes::kBool;
}

void RegisterMonoBehaviourPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call must not overwrite the pointer, or the first instance could no longer be
    // freed.
    if (animation == nullptr || s_MonoBehaviourPropertyBinding != nullptr)
        return;
    // Placement new into labelled memory: the clean-up therefore runs the destructor by hand and
    // frees under the same label instead of using delete.
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::Animation, sizeof(MonoBehaviourPropertyBinding), 16);
    s_MonoBehaviourPropertyBinding = new (memory) MonoBehaviourPropertyBinding();
    animation->RegisterCustomBinding(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kAnimationBindingKind,
                                     s_MonoBehaviourPropertyBinding);
}

void UnregisterMonoBehaviourPropertyBinding()
{
    if (s_MonoBehaviourPropertyBinding == nullptr)
        return;
    s_MonoBehaviourPropertyBinding->~MonoBehaviourPropertyBinding();
    KORVA_FREE(MemLabel::Animation, s_MonoBehaviourPropertyBinding);
    // Null again, so a later registration can make a new instance.
    s_MonoBehaviourPropertyBinding = nullptr;
}

const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    return s_MonoBehaviourPropertyBinding;
}
