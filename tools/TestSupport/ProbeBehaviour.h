#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Behaviours/ScriptExecutionOrder.h"

// A concrete behaviour that enters the update manager with its own execution
// order, records its calls and runs an optional action inside its Update.
class ProbeBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(ProbeBehaviour, Behaviour)

public:
    static constexpr int32_t kClassID = 1100;

    ProbeBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}
    ~ProbeBehaviour() override
    {
        if (s_OnDestruct != nullptr)
            s_OnDestruct();
    }

    void Update() override
    {
        if (s_Log != nullptr)
            s_Log->push_back(m_Tag);
        if (m_OnUpdate)
        {
            // The action may destroy this behaviour; it runs once.
            std::function<void()> action = std::move(m_OnUpdate);
            m_OnUpdate = nullptr;
            action();
        }
    }

    std::string m_Tag;
    int32_t m_Order = 0;
    int m_AddCount = 0;
    int m_RemoveCount = 0;
    std::function<void()> m_OnUpdate;
    BehaviourListNode m_UpdateNode;

    static inline std::vector<std::string>* s_Log = nullptr;
    // Called from every probe's destructor, on whatever thread runs it.
    static inline void (*s_OnDestruct)() = nullptr;

protected:
    void AddToManager() override
    {
        ++m_AddCount;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, GetScriptExecutionOrder().GetExecutionOrder(*this));
    }
    void RemoveFromManager() override
    {
        ++m_RemoveCount;
        m_UpdateNode.Unlink();
    }
};

// Reads the order from the probe itself.
class ProbeExecutionOrder : public ScriptExecutionOrder
{
public:
    int32_t GetExecutionOrder(const Behaviour& behaviour) const override { return static_cast<const ProbeBehaviour&>(behaviour).m_Order; }
};
