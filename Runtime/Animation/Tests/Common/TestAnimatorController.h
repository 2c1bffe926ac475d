#pragma once

#include <cstring>
#include <new>
#include <vector>

#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/ControllerWriter.h"

namespace animation_test
{
// Registered by the test programs that use it, under this class identifier.
constexpr int32_t kTestControllerClassID = 1391;

// A controller asset built from a hand-built controller description: its
// constant lives in one block of exactly its size; the clips and behaviours
// are given as instance identifiers.
class TestAnimatorController : public RuntimeAnimatorController
{
    KORVA_DECLARE_OBJECT_CLASS(TestAnimatorController, RuntimeAnimatorController)
public:
    TestAnimatorController(MemoryLabel label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}
    ~TestAnimatorController() override { FreeConstant(); }
    static void InitializeClass() {}
    static void CleanupClass() {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    void SetDescription(const vorbelt_test::ControllerDescription& description)
    {
        FreeConstant();
        const vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteController(description);
        m_Constant = ::operator new (blob.bytes.size(), std::align_val_t{16});
        std::memcpy(m_Constant, blob.bytes.data(), blob.bytes.size());
        set.parameterCurves.resize_initialized(Constant()->m_Values->m_Count, -1);
    }
    const vorbelt::ControllerConstant* Constant() const { return static_cast<const vorbelt::ControllerConstant*>(m_Constant); }

    vorbelt::ControllerConstant* GetControllerConstant(bool) override
    {
        return answersConstant ? static_cast<vorbelt::ControllerConstant*>(m_Constant) : nullptr;
    }
    AnimationSetBindings* GetAnimationSetBindings() override { return &set; }
    const dynamic_array<InstanceID>& GetAnimationClipIDs() const override { return clips; }
    const dynamic_array<InstanceID>& GetStateMachineBehaviourIDs() const override { return behaviours; }
    bool CanRunInJobs() const override { return jobs; }
    // The behaviour map of ranges and indices, when it has ranges.
    int32_t ControllerQuery(int32_t query, void* data) override
    {
        if (query != kStateMachineBehaviourMapQuery || ranges.empty())
            return 0;
        *static_cast<StateMachineBehaviourMap*>(data) = {ranges.data(), static_cast<uint32_t>(ranges.size()), indices.data(),
                                                         static_cast<uint32_t>(indices.size())};
        return 1;
    }
    std::vector<StateMachineBehaviourRange> ranges;
    std::vector<uint32_t> indices;

    dynamic_array<InstanceID> clips{MemLabel::DynamicArray};
    dynamic_array<InstanceID> behaviours{MemLabel::DynamicArray};
    AnimationSetBindings set;
    bool answersConstant = true;
    bool jobs = true;

private:
    void FreeConstant()
    {
        if (m_Constant != nullptr)
            ::operator delete (m_Constant, std::align_val_t{16});
        m_Constant = nullptr;
    }
    void* m_Constant = nullptr;
};
} // namespace animation_test
