#pragma once

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Hashing/CRC32.h"

namespace animation_test
{
inline uint32_t Crc(const char* text)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), text, std::strlen(text)));
}

inline GenericBinding Binding(uint32_t path, uint32_t attribute, uint16_t classID, uint8_t customType = 0, uint8_t isPPtrCurve = 0)
{
    GenericBinding binding{};
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = isPPtrCurve;
    return binding;
}

// A property bound through code that writes down what it is given; it binds
// only the attribute "recorded".
class RecordingBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBindingRecord&) const override { return value; }
    void SetFloatValue(const AnimationBindingRecord& bound, float v) const override
    {
        value = v;
        values.push_back(v);
        attributes.push_back(bound.attributeID);
    }
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    int32_t BindAttribute(const char*, uint32_t, AnimationBindingRecord&) const override { return 0; }
    int32_t GetValueType(const AnimationBindingRecord&) const override { return kBoundValueFloat; }
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
    int32_t BindValue(Object&, const GenericBinding& binding, BoundCurve&) const override
    {
        return binding.attribute == Crc("recorded") ? kBoundValueFloat : -1;
    }

    mutable float value = 0.5f;
    mutable std::vector<float> values;
    mutable std::vector<uint32_t> attributes;
};
} // namespace animation_test
