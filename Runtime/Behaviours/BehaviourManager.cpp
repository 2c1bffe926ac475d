#include "Runtime/Behaviours/BehaviourManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"

BaseBehaviourManager::~BaseBehaviourManager()
{
    // The heads go; the nodes in them belong to their behaviours, which are left
    // unlinked rather than pointing at freed heads.
    for (auto& entry : m_Lists)
    {
        KORVA_DELETE(entry.second.running, MemLabel::BaseObject);
        KORVA_DELETE(entry.second.pending, MemLabel::BaseObject);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t executionOrder)
{
    KORVA_ASSERT_MAIN_THREAD();
    ListMap::iterator found = m_Lists.find(executionOrder);
    if (found == m_Lists.end())
    {
        ListPair lists{KORVA_NEW(BehaviourList, MemLabel::BaseObject), KORVA_NEW(BehaviourList, MemLabel::BaseObject)};
        found = m_Lists.emplace(executionOrder, lists).first;
    }
    found->second.pending->PushBack(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    // Every update starts here.
    KORVA_ASSERT_MAIN_THREAD();
    for (auto& entry : m_Lists)
        entry.second.running->SpliceBack(*entry.second.pending);
}
