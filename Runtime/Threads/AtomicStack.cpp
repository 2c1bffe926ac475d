/*
 * Replaces the {top, counter} head in one compare-and-swap for pushes and pops alike, retrying
 * until no other thread got in between. A failed swap leaves the current head in the local copy,
 * so the loops load it just once, before they start.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
AtomicNode* TopOf(const AtomicPair& head)
{
    return reinterpret_cast<AtomicNode*>(head.pointer);
}
} // namespace

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicPair head = AtomicPairLoad(&m_Head);
    AtomicPair next;
    do
    {
        // Relinked on each try, since a failed swap means the head this link was taken from is out
        // of date.
        last->SetNext(TopOf(head));
        next = AtomicPair{reinterpret_cast<uintptr_t>(first), head.counter + 1};
    } while (!AtomicPairCompareExchange(&m_Head, head, next));
}

AtomicNode* AtomicStack::Pop()
{
    AtomicPair head = AtomicPairLoad(&m_Head);
    for (;;)
    {
        AtomicNode* top = TopOf(head);
        if (top == nullptr)
            return nullptr;
        // top may already belong to another popper; then the counter has moved
        // and the swap below fails.
        const AtomicPair next{reinterpret_cast<uintptr_t>(top->Next()), head.counter + 1};
        if (AtomicPairCompareExchange(&m_Head, head, next))
            return top;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicPair head = AtomicPairLoad(&m_Head);
    for (;;)
    {
        if (TopOf(head) == nullptr)
            return nullptr;
        // The counter goes on through empty, as in {top, 7} to {0, 8}. After the swap head still
        // holds the old pair, so the chain is returned from it.
        if (AtomicPairCompareExchange(&m_Head, head, AtomicPair{0, head.counter + 1}))
            return TopOf(head);
    }
}

bool AtomicStack::IsEmpty() const
{
    return __atomic_load_n(&m_Head.pointer, __ATOMIC_ACQUIRE) == 0;
}

AtomicStack* CreateAtomicStack()
{
    void* storage = NewWithLabel(sizeof(AtomicStack), MemLabel::Thread, 16, __FILE__, __LINE__);
    return storage != nullptr ? new (storage) AtomicStack() : nullptr;
}

void DestroyAtomicStack(AtomicStack* stack)
{
    DeleteObjectWithLabel(stack, MemLabel::Thread);
}
