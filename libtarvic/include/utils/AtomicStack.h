#pragma once

#include "Runtime/Threads/AtomicStack.h"

namespace tarvic::utils
{
// A lock-free stack of reusable records for any number of pushing and popping
// threads. It is the engine's stack: a head of {top, change counter} swapped
// as one 128-bit pair, so a record popped and pushed again between a reader's
// load and its swap makes that swap fail. A record embeds an AtomicNode as its
// first member (its first word is the link) and must stay valid while any
// thread may still touch the stack.
class AtomicStack
{
public:
    AtomicStack() = default;
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    // Drops every record (they stay their owner's).
    void Clear() { m_Stack.PopAll(); }
    void Push(AtomicNode* node) { m_Stack.Push(node); }
    // Null when empty.
    AtomicNode* Pop() { return m_Stack.Pop(); }

private:
    ::AtomicStack m_Stack;
};
} // namespace tarvic::utils
