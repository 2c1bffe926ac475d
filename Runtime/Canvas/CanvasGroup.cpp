/*
 * Stores a group's alpha and flags and announces when they may count differently. Alpha changes,
 * loading, joining or leaving the manager and transform parent or child changes all lead to
 * NotifyGroupChanged, which sends one message through the transform's hierarchy. The message
 * carries no alpha; GetGroupAlphaBetween works out the combined value by walking up the parents
 * when asked.
 */
#include "Runtime/Canvas/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
namespace
{
void HandleGroupHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    auto* group = dynamic_cast<CanvasGroup*>(receiver);
    if (group != nullptr && group->GetEnabled())
        group->NotifyGroupChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    CanvasGroup::ResetToDefaults();
}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<CanvasGroup>::Get());
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformParentChanged, &HandleGroupHierarchyChanged, nullptr);
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChildrenChanged, &HandleGroupHierarchyChanged, nullptr);
}

void CanvasGroup::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void CanvasGroup::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Alpha = 1.0f;
    m_Interactable = true;
    m_BlocksRaycasts = true;
    m_IgnoreParentGroups = false;
}

void CanvasGroup::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // Only a mode with both bits 1 and 4 set stays quiet: 5 and 7 skip the message, 1 and 4 send
    // it.
    if ((mode & 5) != 5)
        NotifyGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // std::clamp would let a NaN through, since its comparisons are false, so NaN is replaced by
    // full alpha first.
    m_Alpha = std::isnan(m_Alpha) ? 1.0f : std::clamp(m_Alpha, 0.0f, 1.0f);
}

void CanvasGroup::SetAlpha(float alpha)
{
    // The raw value is compared, before clamping: 1.5 on a group at 1 stores 1 again and still
    // notifies.
    if (std::isnan(alpha) || alpha == m_Alpha)
        return;
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (GetEnabled())
        NotifyGroupChanged();
}

void CanvasGroup::NotifyGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->QueryTransform())
    {
        MessageData data;
        transform->SendMessageToHierarchy(kOnCanvasGroupChanged, data);
    }
}

void CanvasGroup::AddToManager()
{
    NotifyGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyGroupChanged();
}
} // namespace UI

float GetGroupAlphaBetween(const Transform& from, const Transform* stop, float outer)
{
    float product = 1.0f;
    for (const Transform* node = &from; node != nullptr && node != stop; node = node->GetParent())
    {
        const GameObject* gameObject = node->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        auto* group = dynamic_cast<UI::CanvasGroup*>(gameObject->QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()));
        if (group == nullptr || !group->GetEnabled())
            continue;
        // With alphas 0.5 then 0.8 going up and outer 0.5 the result is 0.2; if the 0.8 group
        // ignores its parents, outer is left out and it is 0.4.
        product *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
            return product;
    }
    return product * outer;
}
