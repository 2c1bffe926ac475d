#pragma once

#include "Platform/libSystem/AtomicPair.h"
#include "Runtime/Threads/AtomicNode.h"

// A lock-free stack of caller-owned nodes for any number of pushers and poppers.
// The head is {top node, change counter}, replaced by one 128-bit
// compare-and-swap that also bumps the counter, so a node that was popped and
// pushed again is not mistaken for the old top. Nodes must stay valid (they may
// be reused, not freed) while any thread may still operate on the stack.
class alignas(16) AtomicStack
{
public:
    AtomicStack() : m_Head{0, 0} {}
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node);
    // Pushes a chain already linked from first to last.
    void PushAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Pop();
    // Takes the whole chain, top first; null when empty.
    AtomicNode* PopAll();
    bool IsEmpty() const;

private:
    AtomicPair m_Head;
};

// A cleared stack under the label Thread.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
