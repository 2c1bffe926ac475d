/*
 * Lets animation curves read and write a renderer's materials, shader properties, receive-shadows
 * setting and trail width. Each binding works in two steps: BindAttribute turns a property path
 * into a 32-bit attribute word, and later reads and writes decode that word against the bound
 * record's target object without the text. The encoding therefore has to match between the two
 * steps. The binding objects live in file-level pointers, which the Register functions fill only
 * when an animation module exists and the Unregister functions delete and null. Until then, and
 * after that, the Get functions return null.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
constexpr const char* kMaterialsPrefix = "m_Materials.Array.data[";
constexpr const char* kMaterialPrefix = "material.";
// Dynamic lightmap indices above this one are no lightmap at all.
constexpr uint16_t kLastDynamicLightmapIndex = 0xFFFD;

RendererAnimationBinding* s_MaterialsBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialPropertiesBinding = nullptr;
GenericPropertyBinding* s_GenericBinding = nullptr;

// Register and BindAttribute both hash through here, so a name stored in the property table and
// the same path on a curve give equal keys. The terminator is not hashed.
uint32_t PathCRC32(const char* text)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), text, std::strlen(text)));
}

Renderer* AsBoundRenderer(Object* object)
{
    // The class record is tested before the static_cast, so a null target or an object of another
    // class becomes null and each caller has one case to refuse.
    return object != nullptr && object->IsDerivedFrom(Renderer::GetClassRecordStatic()) ? static_cast<Renderer*>(object) : nullptr;
}

int32_t BoundPropertyID(uint32_t attribute)
{
    FastPropertyName name;
    // The top four bits hold the component and the kind, so they are masked off before the lookup;
    // left in, a colour's green and blue would look like different names.
    name.FindByHash(attribute & 0x0FFFFFFFu);
    return name.index;
}

float Component(const ShaderVector4f& value, uint32_t component)
{
    const float parts[4] = {value.x, value.y, value.z, value.w};
    // The mask keeps the index within the four parts whatever the caller passes.
    return parts[component & 3u];
}

float GetReceiveShadows(Object& target)
{
    // The cast is unchecked: the target must be a Renderer, which is why this pair is registered
    // under the renderer's class ID.
    return static_cast<Renderer&>(target).GetReceiveShadows() ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& target, float value)
{
    // Curves carry floats, so the flag is on when the value lies outside a small band around zero:
    // 0.0005 gives false, while 0.5 and -1 give true.
    static_cast<Renderer&>(target).SetReceiveShadows(value < -0.001f || value > 0.001f);
}
} // namespace

// ---- Material references ----

void RendererAnimationBinding::SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const
{
    Renderer* renderer = AsBoundRenderer(bound.targetObject);
    // The count is compared on every write because the material array can shrink after binding,
    // and SetMaterialPPtr itself does not range-check. An index past the end is ignored.
    if (renderer != nullptr && static_cast<int32_t>(bound.attributeID) < renderer->GetMaterialCount())
        renderer->SetMaterialPPtr(static_cast<int32_t>(bound.attributeID), instanceID);
}

int32_t RendererAnimationBinding::GetPPtrValue(const AnimationBindingRecord& bound) const
{
    Renderer* renderer = AsBoundRenderer(bound.targetObject);
    // A wrong target or an index past the end reads as 0, the same checks as in the write.
    if (renderer == nullptr || static_cast<int32_t>(bound.attributeID) >= renderer->GetMaterialCount())
        return 0;
    return renderer->GetMaterial(static_cast<int32_t>(bound.attributeID));
}

int32_t RendererAnimationBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    if (attributeName == nullptr || (flags & kBindReferenceCurve) == 0 || std::strchr(attributeName, '[') == nullptr ||
        std::strchr(attributeName, ']') == nullptr || std::strncmp(attributeName, kMaterialsPrefix, std::strlen(kMaterialsPrefix)) != 0)
        return 0;
    // The number is read from just after the bracket and stops at the first non-digit, so
    // "m_Materials.Array.data[3]" gives 3. The upper limit matters where long has 64 bits: it
    // keeps the later cast back to int32_t from turning negative.
    const long index = std::atol(std::strchr(attributeName, '[') + 1);
    // A negative index could never be below a material count.
    if (index < 0 || index > 0x7FFFFFFF)
        return 0;
    out.attributeID = static_cast<uint32_t>(index);
    return 1;
}

int32_t RendererAnimationBinding::GetValueType(const AnimationBindingRecord&) const
{
    return ClassID::kMaterial;
}

// ---- Material properties ----

int32_t RendererMaterialAnimationBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    if (attributeName == nullptr || (flags & kBindReferenceCurve) != 0 ||
        std::strncmp(attributeName, kMaterialPrefix, std::strlen(kMaterialPrefix)) != 0)
        return 0;
    const char* rest = attributeName + std::strlen(kMaterialPrefix);
    const char* dot = std::strchr(rest, '.');
    if (dot == nullptr)
    {
        FastPropertyName name;
        // The local is not used again; Init is called for its effect on the name table, so that
        // the later lookup by hash can find the property.
        name.Init(rest);
        out.attributeID = MakeAttribute(FastPropertyName::HashName(rest), 0, kFloatProperty);
        return 1;
    }
    // Copied because the text up to the dot has no terminator of its own.
    const std::string propertyName(rest, dot);
    const char* suffix = dot + 1;
    // Exactly one character may follow the first dot. The empty suffix has to be refused before
    // the search below, since strchr would match '\0' at the terminator and give position 8.
    if (suffix[0] == '\0' || suffix[1] != '\0')
        return 0;
    static const char kComponents[] = "rgbaxyzw";
    const char* found = std::strchr(kComponents, suffix[0]);
    if (found == nullptr)
        return 0;
    // Colour letters fill positions 0-3 and vector letters 4-7, so one position gives both parts.
    // "b" is 2: component 2, colour, top bits 0x60000000. "w" is 7: component 3, vector, top bits
    // 0x30000000.
    const uint32_t position = static_cast<uint32_t>(found - kComponents);
    FastPropertyName name;
    name.Init(propertyName.c_str());
    out.attributeID =
        MakeAttribute(FastPropertyName::HashName(propertyName.c_str()), position & 3u, position < 4 ? kColorComponent : kVectorComponent);
    return 1;
}

int32_t RendererMaterialAnimationBinding::GetValueType(const AnimationBindingRecord& bound) const
{
    return BoundPropertyID(bound.attributeID) != FastPropertyName::kNone ? PseudoTypes::kFloat : -1;
}

float RendererMaterialAnimationBinding::GetFloatValue(const AnimationBindingRecord& bound) const
{
    Renderer* renderer = AsBoundRenderer(bound.targetObject);
    const int32_t id = BoundPropertyID(bound.attributeID);
    if (renderer == nullptr || id == FastPropertyName::kNone)
        return 0.0f;
    const uint32_t component = (bound.attributeID >> 28) & 3u;
    const uint32_t kind = bound.attributeID >> 30;
    // The sheet is asked first because SetFloatValue writes there: an animated value overrides the
    // materials and must be the one read back. A property absent from the sheet falls through to
    // the materials.
    if (const ShaderPropertySheet* sheet = renderer->GetPropertySheet())
    {
        if (kind == kFloatProperty)
        {
            const int32_t index = sheet->FindFloatProperty(id);
            if (index >= 0)
                return sheet->GetFloatAt(index);
        }
        else if (kind != 3)
        {
            const int32_t index = sheet->FindVectorProperty(id);
            if (index >= 0)
                return Component(sheet->GetVectorAt(index), component);
        }
    }
    for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        // Null materials and those without the property are skipped, so the first material in
        // order that has it supplies the value; with none the result is 0.
        Material* material = PPtr<Material>(renderer->GetMaterial(i));
        if (material == nullptr || !material->HasProperty(id))
            continue;
        return kind == kFloatProperty ? material->GetFloat(id) : Component(material->GetVector(id), component);
    }
    return 0.0f;
}

void RendererMaterialAnimationBinding::SetFloatValue(const AnimationBindingRecord& bound, float value) const
{
    Renderer* renderer = AsBoundRenderer(bound.targetObject);
    const int32_t id = BoundPropertyID(bound.attributeID);
    if (renderer == nullptr || id == FastPropertyName::kNone)
        return;
    const uint32_t component = (bound.attributeID >> 28) & 3u;
    const uint32_t kind = bound.attributeID >> 30;
    // Taken only after the early return, so an unknown property does not give the renderer a
    // sheet. The unique sheet is needed because a render node may share the current one and must
    // not see this write.
    ShaderPropertySheet& sheet = renderer->GetUniquePropertySheet();
    if (kind == kFloatProperty)
        sheet.SetFloat(id, 0, value);
    else if (kind != 3)
        sheet.SetVectorComponent(id, static_cast<int32_t>(component), ShaderVector4f{0.0f, 0.0f, 0.0f, 0.0f}, 0, value);
    // Recomputed after the write so that the hash matches the sheet's new contents.
    sheet.ComputeHash();
    // Only a write to component 2 goes on to the lighting, so setting r, g and b of the emission
    // colour passes it on once instead of three times. Float properties are bound with component 0
    // and stop here.
    if (component != 2 || std::strcmp(FastPropertyName::GetName(id), "_EmissionColor") != 0 ||
        renderer->GetDynamicLightmapIndex() > kLastDynamicLightmapIndex)
        return;
    IEnlighten* enlighten = GetIEnlighten();
    const int32_t index = sheet.FindVectorProperty(id);
    if (enlighten == nullptr || index < 0)
        return;
    // The write changed a single component, so the whole colour is read back from the sheet before
    // it is handed over.
    const ShaderVector4f colour = sheet.GetVectorAt(index);
    enlighten->SetEmissive(renderer, ColorRGBAf(colour.x, colour.y, colour.z, colour.w));
}

// ---- Generic properties ----

bool GenericPropertyBinding::Register(const char* name, int32_t valueType, Getter getter, Setter setter)
{
    if (m_Count >= kMaxProperties)
        return false;
    // Names are not checked for duplicates; Find scans from the start, so the earlier entry of two
    // equal hashes wins.
    m_Properties[m_Count++] = Property{PathCRC32(name), valueType, getter, setter};
    return true;
}

const GenericPropertyBinding::Property* GenericPropertyBinding::Find(uint32_t hash) const
{
    for (int32_t i = 0; i < m_Count; ++i)
    {
        if (m_Properties[i].hash == hash)
            return &m_Properties[i];
    }
    return nullptr;
}

float GenericPropertyBinding::GetFloatValue(const AnimationBindingRecord& bound) const
{
    const Property* property = Find(bound.attributeID);
    // An unknown hash or a null target reads as 0, and the setter below ignores the same cases.
    return property != nullptr && bound.targetObject != nullptr ? property->getter(*bound.targetObject) : 0.0f;
}

void GenericPropertyBinding::SetFloatValue(const AnimationBindingRecord& bound, float value) const
{
    if (const Property* property = Find(bound.attributeID); property != nullptr && bound.targetObject != nullptr)
        property->setter(*bound.targetObject, value);
}

int32_t GenericPropertyBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    if (attributeName == nullptr || (flags & kBindReferenceCurve) != 0)
        return 0;
    const uint32_t hash = PathCRC32(attributeName);
    // Only registered names bind, so a path nobody registered is refused here instead of reading
    // as 0 on every sample.
    if (Find(hash) == nullptr)
        return 0;
    out.attributeID = hash;
    return 1;
}

int32_t GenericPropertyBinding::GetValueType(const AnimationBindingRecord& bound) const
{
    const Property* property = Find(bound.attributeID);
    return property != nullptr ? property->valueType : -1;
}

// ---- Registration ----

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    // Without an animation module nothing is allocated and the pointers stay null.
    if (animation == nullptr)
        return;
    s_MaterialsBinding = KORVA_NEW(RendererAnimationBinding, MemLabel::Animation);
    s_MaterialPropertiesBinding = KORVA_NEW(RendererMaterialAnimationBinding, MemLabel::Animation);
    s_GenericBinding = KORVA_NEW(GenericPropertyBinding, MemLabel::Animation);
    // The property table is filled before the module receives the binding, so "m_ReceiveShadows"
    // can be bound from the start.
    s_GenericBinding->Register("m_ReceiveShadows", PseudoTypes::kBool, &GetReceiveShadows, &SetReceiveShadows);
    animation->RegisterCustomBinding(Renderer::kClassID, kRendererMaterialsBinding, s_MaterialsBinding);
    animation->RegisterCustomBinding(Renderer::kClassID, kRendererMaterialPropertiesBinding, s_MaterialPropertiesBinding);
    animation->RegisterCustomBinding(Renderer::kClassID, kRendererGenericPropertiesBinding, s_GenericBinding);
}

void UnregisterRendererAnimationBindings()
{
    KORVA_DELETE(s_MaterialsBinding, MemLabel::Animation);
    KORVA_DELETE(s_MaterialPropertiesBinding, MemLabel::Animation);
    KORVA_DELETE(s_GenericBinding, MemLabel::Animation);
    s_MaterialsBinding = nullptr;
    s_MaterialPropertiesBinding = nullptr;
    s_GenericBinding = nullptr;
}

RendererAnimationBinding* GetRendererMaterialsBinding()
{
    return s_MaterialsBinding;
}

RendererMaterialAnimationBinding* GetRendererMaterialPropertiesBinding()
{
    return s_MaterialPropertiesBinding;
}

GenericPropertyBinding* GetRendererGenericPropertiesBinding()
{
    return s_GenericBinding;
}

// ---- Trail line width ----

namespace
{
LineParametersPropertyBinding* s_TrailBinding = nullptr;
// The same number the header gives for a float value.
constexpr int32_t kFloatValueType = 100002;
} // namespace

float LineParametersPropertyBinding::GetFloatValue(const AnimationBindingRecord& bound) const
{
    // dynamic_cast gives null for a null target as well as for another class, so one test covers
    // both.
    const auto* trail = dynamic_cast<const TrailRenderer*>(bound.targetObject);
    return trail != nullptr ? trail->GetParameters().widthMultiplier : 0.0f;
}

void LineParametersPropertyBinding::SetFloatValue(const AnimationBindingRecord& bound, float value) const
{
    if (auto* trail = dynamic_cast<TrailRenderer*>(bound.targetObject))
        trail->GetWritableParameters().widthMultiplier = value;
}

int32_t LineParametersPropertyBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    if (attributeName == nullptr || (flags & kBindReferenceCurve) != 0)
        return 0;
    // The hash is stored but not consulted when reading or writing: whatever the path, the width
    // multiplier is the value animated.
    out.attributeID = PathCRC32(attributeName);
    return 1;
}

int32_t LineParametersPropertyBinding::GetValueType(const AnimationBindingRecord&) const
{
    return kFloatValueType;
}

void RegisterTrailAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // The second test makes a repeated call harmless: the existing binding is kept and not
    // registered twice.
    if (animation == nullptr || s_TrailBinding != nullptr)
        return;
    s_TrailBinding = KORVA_NEW(LineParametersPropertyBinding, MemLabel::Animation);
    animation->RegisterCustomBinding(TrailRenderer::kClassID, kLineParametersBinding, s_TrailBinding);
}

void UnregisterTrailAnimationBinding()
{
    KORVA_DELETE(s_TrailBinding, MemLabel::Animation);
    // Nulling the pointer also lets RegisterTrailAnimationBinding make a new binding later, since
    // it returns early while one is set.
    s_TrailBinding = nullptr;
}

LineParametersPropertyBinding* GetTrailAnimationBinding()
{
    return s_TrailBinding;
}
