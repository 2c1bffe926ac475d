#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"

// The behaviours of one per-frame call, by execution order. Each order has a
// running list (called in this position, in entering order) and a pending list
// (entered since the last update, not called yet). The update first moves every
// pending list to the end of its running list, then walks the running lists in
// ascending order so that behaviours may enter and leave freely while it runs:
// one that leaves is not called again in this pass, one that enters waits in a
// pending list for the next update. Main thread only, no locks.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Unlinks the node from wherever it is and appends it to the pending list of
    // the execution order, creating that order's lists on first use.
    void AddBehaviour(BehaviourListNode& node, int32_t executionOrder);
    // Moves each pending list, in order, to the end of its running list.
    void IntegrateLists();

    // Integration, then the safe walk of every running list calling Slot.
    template <void (Behaviour::*Slot)()> void CommonUpdate();

    // The number of execution orders that have lists.
    size_t GetExecutionOrderCount() const { return m_Lists.size(); }

private:
    struct ListPair
    {
        BehaviourList* running;
        BehaviourList* pending;
    };
    using ListMap =
        std::map<int32_t, ListPair, std::less<int32_t>, stl_allocator<std::pair<const int32_t, ListPair>, MemLabel::BaseObject>>;

    ListMap m_Lists;
};

template <void (Behaviour::*Slot)()> void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    // Map iterators survive insertions, so orders created by the called code are
    // reached later in this walk; their running lists are still empty then.
    for (ListMap::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& running = *it->second.running;
        BehaviourList waiting;
        waiting.SpliceBack(running);
        while (BehaviourListNode* node = waiting.GetFirst())
        {
            // Back into the running list before the call, so that a behaviour
            // that leaves during its own call unlinks from there.
            running.PushBack(*node);
            (node->GetOwner()->*Slot)();
        }
    }
}

// Behaviour::Update every frame.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate<&Behaviour::Update>(); }
};

// Behaviour::FixedUpdate once per fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate<&Behaviour::FixedUpdate>(); }
};

// Behaviour::LateUpdate every frame.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate<&Behaviour::LateUpdate>(); }
};

// Made and destroyed with the others; nothing enters it and nothing runs it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { CommonUpdate<&Behaviour::Update>(); }
};

// The process's managers; null outside Behaviour::InitializeClass and
// Behaviour::CleanupClass.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
bool BehaviourManagersExist();
