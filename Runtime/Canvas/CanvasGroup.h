#pragma once

#include <cstdint>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/StandInClasses.h"

class Transform;

namespace UI
{
// Fades and locks a branch of UI elements: its alpha multiplies into every
// canvas and canvas renderer below it, unless a group further down ignores
// its parents. Main thread.
class CanvasGroup : public Behaviour
{
public:
    using Super = Behaviour;
    // The registration list's record, shared with the stand-in that lower
    // programs register, as the fonts do: objects of the stand-in are not
    // canvasgroups, so lookups cast with dynamic_cast.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::UI::CanvasGroup::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }
    static constexpr int32_t kClassID = ClassID::kCanvasGroup;
    static const char* GetTypeString() { return "CanvasGroup"; }

    CanvasGroup(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasGroup() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    float GetAlpha() const { return m_Alpha; }
    // Clamped to [0, 1]; the current value or one that is not a number
    // changes nothing.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // "OnCanvasGroupChanged" to the hierarchy while the game object is active.
    void NotifyGroupChanged();

    // Stored form: Behaviour's, then "m_Alpha", "m_Interactable",
    // "m_BlocksRaycasts", "m_IgnoreParentGroups", aligned to 4.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}
} // namespace UI

// The product of the enabled groups' alphas from the node up to (not
// including) the stop node, or to the top without one, cut at a group that
// ignores its parents; times outer when the walk was not cut.
float GetGroupAlphaBetween(const Transform& from, const Transform* stop, float outer);
