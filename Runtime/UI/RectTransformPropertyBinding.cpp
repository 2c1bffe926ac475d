#include "Runtime/UI/RectTransformPropertyBinding.h"

#include <cstring>

#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/UI/RectTransform.h"

namespace
{
// Awake mode of an animated write: none of the bits 0x1, 0x4 and 0x8, so the
// rect transform lays itself out with notification.
constexpr AwakeFromLoadMode kAwakeFromAnimation = static_cast<AwakeFromLoadMode>(16);
// Set by the caller when the binding must not be made.
constexpr uint32_t kBindRefused = 0x1;

UI::RectTransform* AsRectTransform(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(UI::RectTransform::GetClassRecordStatic()) ? static_cast<UI::RectTransform*>(object)
                                                                                                 : nullptr;
}
} // namespace

uint32_t RectTransformPropertyBinding::GetAttributeID()
{
    static const uint32_t s_AttributeID = CRC32End(UpdateCRC32(CRC32Begin(), kAttributeName, std::strlen(kAttributeName)));
    return s_AttributeID;
}

float RectTransformPropertyBinding::GetFloatValue(const AnimationBindingRecord& bound) const
{
    const UI::RectTransform* target = AsRectTransform(bound.targetObject);
    return target != nullptr ? target->GetLocalPosition().z : 0.0f;
}

void RectTransformPropertyBinding::SetFloatValue(const AnimationBindingRecord& bound, float value) const
{
    UI::RectTransform* target = AsRectTransform(bound.targetObject);
    if (target == nullptr)
        return;
    const Vector3f local = target->GetLocalPosition();
    if (local.z == value)
        return;
    target->SetLocalPositionWithoutNotification(Vector3f(local.x, local.y, value));
    target->AwakeAfterLoad(kAwakeFromAnimation);
}

int32_t RectTransformPropertyBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    if (attributeName == nullptr || (flags & kBindRefused) != 0 || std::strcmp(attributeName, kAttributeName) != 0)
        return 0;
    out.attributeID = GetAttributeID();
    return 1;
}

int32_t RectTransformPropertyBinding::GetValueType(const AnimationBindingRecord& bound) const
{
    return bound.attributeID == GetAttributeID() ? PseudoTypes::kFloat : -1;
}

const char* RectTransformPropertyBinding::GetAttributeNameForText(const char* text) const
{
    return text != nullptr && std::strcmp(text, kAttributeName) == 0 ? "" : kAttributeName;
}
