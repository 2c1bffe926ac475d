#pragma once

#include <cstdint>

#include "Runtime/Services/Animation.h"

// Lets an animation curve switch a script behaviour on and off through its one
// attribute "m_Enabled": a value beyond +-0.001 enables it, anything nearer 0
// disables it. One instance exists while the MonoBehaviour class is initialised
// and the animation module is present. Main thread.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    static constexpr const char* kAttributeName = "m_Enabled";
    // The binding kind the animation module keeps it under.
    static constexpr int32_t kAnimationBindingKind = 24;

    // 1 for an enabled target, else 0.
    float GetFloatValue(const AnimationBindingRecord& bound) const override;
    void SetFloatValue(const AnimationBindingRecord& bound, float value) const override;
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    // Flag bit 0 marks an object-reference curve, which is refused. The record
    // is left as it is: the binding has a single attribute.
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    // Always the pseudo-type "bool".
    int32_t GetValueType(const AnimationBindingRecord& bound) const override;
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
};

// Run by the MonoBehaviour class's initialisation and clean-up: with the
// animation module present, makes the binding and registers it for class 114;
// the clean-up frees it.
void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();
// The registered binding, null without one.
const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
