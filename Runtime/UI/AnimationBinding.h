#pragma once

#include <cstdint>

class Object;

// One animated value as the animation module binds it: the object that owns the
// property and the attribute identifier, the CRC-32 of the property's name.
struct AnimationBindingRecord
{
    Object* targetObject = nullptr;
    uint32_t attributeID = 0;
};

// A property that the animation module drives through code instead of writing
// a plain field. A module creates one binding per class at class initialisation,
// when the animation module is present, and registers it under its binding
// kind. Main thread only.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const AnimationBindingRecord& bound) const = 0;
    virtual void SetFloatValue(const AnimationBindingRecord& bound, float value) const = 0;
    virtual void SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const AnimationBindingRecord& bound) const = 0;
    // Fills the record's attribute identifier when the binding animates the
    // named attribute; 1 when bound, else 0.
    virtual int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const = 0;
    // The class identifier of the value type of a record this binding bound (a
    // pseudo-type such as 100002 for float), -1 for any other record.
    virtual int32_t GetValueType(const AnimationBindingRecord& bound) const = 0;
    virtual const char* GetAttributeNameForText(const char* text) const = 0;
    virtual const char* GetAttributeName() const = 0;

    virtual ~IAnimationBinding() = default;
};

// What the core needs of the animation module, which installs its
// implementation with SetIAnimation. Code that uses it first checks that
// GetIAnimation returns an interface and does without the feature otherwise.
class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Records class ID -> binding kind and keeps the binding at that kind.
    virtual void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
};
