#pragma once

#include "tools/TestSupport/LogRecorder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Cloning/CloneScriptHooks.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/PPtr.h"

// Classes whose copies the cloning tests inspect, registered with the engine's
// game object, component, transform and behaviour classes.
namespace CloneTests
{
constexpr int32_t kProbeClassID = 1101;
constexpr int32_t kAssetClassID = 1102;
constexpr int32_t kBehaviourClassID = 1103;
constexpr int32_t kFragileClassID = 1104;

// A component with plain fields and references in and out of its hierarchy. It
// counts the "OnTransformChildrenChanged" messages its game object receives.
class CloneProbe : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(CloneProbe, Korva::Component)

public:
    CloneProbe(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
    static void InitializeClass();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Korva::Component::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
        transfer.Transfer(m_Targets, "m_Targets");
    }

    int32_t m_Value = 0;
    std::string m_Label;
    std::vector<float> m_Curve;
    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;
    std::vector<PPtr<Object>> m_Targets;
    int m_ChildrenChanged = 0;
};

// An asset: named, with a payload and a reference to itself.
class CloneAsset : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(CloneAsset, EditorExtension)

public:
    CloneAsset(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override { m_Name = name; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Payload, "m_Payload");
        transfer.Transfer(m_Self, "m_Self");
    }

    std::string m_Name;
    std::vector<int32_t> m_Payload;
    PPtr<Object> m_Self;
};

// A script behaviour stand-in: enters the update manager, counts its updates.
class ProbeBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(ProbeBehaviour, Behaviour)

public:
    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    bool IsScriptBehaviour() const override { return true; }
    void Update() override { ++m_Updates; }
    bool IsInUpdateList() const { return m_Node.IsInList(); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Speed, "m_Speed");
    }

    float m_Speed = 0;
    int m_Updates = 0;

protected:
    void AddToManager() override;
    void RemoveFromManager() override { m_Node.Unlink(); }

private:
    BehaviourListNode m_Node;
};

// A component whose factory can be made to fail, as when memory runs out.
class FragileComponent : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(FragileComponent, Korva::Component)

public:
    static inline bool s_FailCreation = false;
    FragileComponent(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
    static Object* Produce(MemoryLabel label, ObjectCreationMode mode);
};

// Records InitializeScriptInstance calls with the copy's field at that moment.
class RecordingScriptHooks : public CloneScriptHooks
{
public:
    struct Call
    {
        InstanceID copy;
        InstanceID source;
        float speedAtCall;
    };
    void InitializeScriptInstance(Object& copy, Object& source) override;
    std::vector<Call> calls;
};

// Installs the object model with these classes for the test program.
void InstallCloneTestEnvironment();
} // namespace CloneTests
