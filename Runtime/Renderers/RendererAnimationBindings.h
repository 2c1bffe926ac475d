#pragma once

#include <cstdint>

#include "Runtime/Services/Animation.h"

// The renderer's animation bindings, made under the animation label and
// registered with the animation module only when one is installed; freed at
// the renderer class's clean-up. Main thread.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();

// Binding kinds under which the renderer class registers them.
constexpr int32_t kRendererMaterialsBinding = 21;
constexpr int32_t kRendererMaterialPropertiesBinding = 22;
constexpr int32_t kRendererGenericPropertiesBinding = 26;
constexpr int32_t kLineParametersBinding = 30;

// The caller's flag of BindAttribute for a curve of object references.
constexpr uint32_t kBindReferenceCurve = 0x1;

// "m_Materials.Array.data[i]" of reference curves: the attribute is i.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBindingRecord&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBindingRecord&, float) const override {}
    // Written only below the material count.
    void SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const AnimationBindingRecord& bound) const override;
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    // Material (21).
    int32_t GetValueType(const AnimationBindingRecord& bound) const override;
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
};

// "material.<name>" (a float) and "material.<name>.<r|g|b|a|x|y|z|w>" (a
// colour or vector component), written into the renderer's own sheet. The
// attribute word: bits 0-27 the name's hash, 28-29 the component, 30-31 the
// kind (0 vector, 1 colour, 2 float).
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    enum Kind : uint32_t
    {
        kVectorComponent = 0,
        kColorComponent = 1,
        kFloatProperty = 2,
    };
    static uint32_t MakeAttribute(uint32_t hash, uint32_t component, Kind kind)
    {
        return (hash & 0x0FFFFFFFu) | (component << 28) | (uint32_t(kind) << 30);
    }

    float GetFloatValue(const AnimationBindingRecord& bound) const override;
    void SetFloatValue(const AnimationBindingRecord& bound, float value) const override;
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    // Float (100002) when the name is registered, else -1.
    int32_t GetValueType(const AnimationBindingRecord& bound) const override;
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
};

// Up to 16 named properties with a float getter and setter each; the
// attribute is the CRC-32 of the name.
class GenericPropertyBinding : public IAnimationBinding
{
public:
    using Getter = float (*)(Object& target);
    using Setter = void (*)(Object& target, float value);
    static constexpr int32_t kMaxProperties = 16;

    // False when all 16 are taken.
    bool Register(const char* name, int32_t valueType, Getter getter, Setter setter);

    float GetFloatValue(const AnimationBindingRecord& bound) const override;
    void SetFloatValue(const AnimationBindingRecord& bound, float value) const override;
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    int32_t GetValueType(const AnimationBindingRecord& bound) const override;
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }

private:
    struct Property
    {
        uint32_t hash;
        int32_t valueType;
        Getter getter;
        Setter setter;
    };
    const Property* Find(uint32_t hash) const;

    Property m_Properties[kMaxProperties] = {};
    int32_t m_Count = 0;
};

// A trail's line width multiplier under any path (the attribute is the
// path's CRC-32); reference curves are refused.
class LineParametersPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBindingRecord& bound) const override;
    // The trail's parameters are unshared first.
    void SetFloatValue(const AnimationBindingRecord& bound, float value) const override;
    void SetPPtrValue(const AnimationBindingRecord&, int32_t) const override {}
    int32_t GetPPtrValue(const AnimationBindingRecord&) const override { return 0; }
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    int32_t GetValueType(const AnimationBindingRecord&) const override;
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
};
// Made and registered for class 96 when an animation module answers; the
// one made, or null.
void RegisterTrailAnimationBinding();
void UnregisterTrailAnimationBinding();
LineParametersPropertyBinding* GetTrailAnimationBinding();

// The three the renderer class made, null without an animation module.
RendererAnimationBinding* GetRendererMaterialsBinding();
RendererMaterialAnimationBinding* GetRendererMaterialPropertiesBinding();
GenericPropertyBinding* GetRendererGenericPropertiesBinding();
