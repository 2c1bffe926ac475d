#pragma once

#include "Platform/libSystem/AtomicPair.h"
#include "Runtime/Threads/AtomicNode.h"

// A lock-free FIFO queue of caller-owned nodes for any number of producers and
// consumers. It always holds one dummy node at its head. The tail exchange
// serialises producers; the head's {dummy, counter} compare-and-swap serialises
// consumers.
//
// A dequeue returns the former dummy carrying the payload (the three data words)
// of the element taken, and the element's own node becomes the new dummy. So a
// node given to Enqueue comes back, possibly much later, as some other payload's
// carrier; callers recycle the nodes they get back, and every node the queue can
// own must come from the same allocation (label Thread, alignment 16).
class AtomicQueue
{
public:
    explicit AtomicQueue(AtomicNode* dummy);
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicNode* node);
    // Enqueues a chain already linked from first to last.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

    // The node the queue owns now (its dummy).
    AtomicNode* GetDummy() const;

private:
    AtomicPair m_Head;
    AtomicNode* m_Tail;
};

// The queue and its first dummy node, both under the label Thread.
AtomicQueue* CreateAtomicQueue();
// Frees the node the queue owns and the queue. Nodes still queued stay with
// their owners.
void DestroyAtomicQueue(AtomicQueue* queue);
// The allocation every queue node needs (label Thread, alignment 16), cleared.
AtomicNode* AllocateAtomicQueueNode();
void FreeAtomicQueueNode(AtomicNode* node);
