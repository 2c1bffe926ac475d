#pragma once

#include <cstdint>

#include "Runtime/Services/Animation.h"

// Lets animation drive the depth of a rect transform: the one attribute
// "m_LocalPosition.z". Writing it re-lays the rect transform out with
// notification, as the layout owns the local x and y. One instance exists while
// the class is initialised and the animation module is present.
class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    static constexpr const char* kAttributeName = "m_LocalPosition.z";
    // The CRC-32 of the attribute name.
    static uint32_t GetAttributeID();

    // The local z of a RectTransform target; 0 for any other target.
    float GetFloatValue(const AnimationBindingRecord& bound) const override;
    void SetFloatValue(const AnimationBindingRecord& bound, float value) const override;
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    // Flag bit 0 set refuses the binding.
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    int32_t GetValueType(const AnimationBindingRecord& bound) const override;
    // The attribute name for a text that differs from it; "" for the name itself.
    const char* GetAttributeNameForText(const char* text) const override;
    const char* GetAttributeName() const override { return kAttributeName; }
};
