#include "Runtime/Threads/AtomicQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
AtomicNode* NodeOf(const AtomicPair& head)
{
    return reinterpret_cast<AtomicNode*>(head.pointer);
}
} // namespace

AtomicQueue::AtomicQueue(AtomicNode* dummy) : m_Head{reinterpret_cast<uintptr_t>(dummy), 0}, m_Tail(dummy)
{
    dummy->SetNext(nullptr);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicPair head = AtomicPairLoad(&m_Head);
    for (;;)
    {
        AtomicNode* dummy = NodeOf(head);
        AtomicNode* next = dummy->Next();
        if (next == nullptr)
            return nullptr;
        void* data0 = next->GetData(0);
        void* data1 = next->GetData(1);
        void* data2 = next->GetData(2);
        if (AtomicPairCompareExchange(&m_Head, head, AtomicPair{reinterpret_cast<uintptr_t>(next), head.counter + 1}))
        {
            dummy->SetData(0, data0);
            dummy->SetData(1, data1);
            dummy->SetData(2, data2);
            return dummy;
        }
    }
}

bool AtomicQueue::IsEmpty() const
{
    return GetDummy()->Next() == nullptr;
}

AtomicNode* AtomicQueue::GetDummy() const
{
    return reinterpret_cast<AtomicNode*>(__atomic_load_n(&m_Head.pointer, __ATOMIC_ACQUIRE));
}

AtomicNode* AllocateAtomicQueueNode()
{
    void* storage = MallocWithLabel(sizeof(AtomicNode), 16, MemLabel::Thread, kAllocateOptionsNone, __FILE__, __LINE__);
    return storage != nullptr ? new (storage) AtomicNode() : nullptr;
}

void FreeAtomicQueueNode(AtomicNode* node)
{
    FreeWithLabel(node, MemLabel::Thread);
}

AtomicQueue* CreateAtomicQueue()
{
    AtomicNode* dummy = AllocateAtomicQueueNode();
    if (dummy == nullptr)
        return nullptr;
    void* storage = NewWithLabel(sizeof(AtomicQueue), MemLabel::Thread, 16, __FILE__, __LINE__);
    if (storage == nullptr)
    {
        FreeAtomicQueueNode(dummy);
        return nullptr;
    }
    return new (storage) AtomicQueue(dummy);
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    // The head dummy is the one node the queue owns; the tail is a caller's node
    // whenever the queue is not empty.
    AtomicNode* owned = queue->GetDummy();
    queue->~AtomicQueue();
    DeleteWithLabel(queue, MemLabel::Thread);
    FreeAtomicQueueNode(owned);
}
