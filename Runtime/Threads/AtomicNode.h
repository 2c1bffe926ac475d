#pragma once

// A caller-owned node of the lock-free containers: a link and three data words.
// AtomicStack uses only the link; AtomicQueue moves the data words (a dequeue
// hands back a different node carrying the payload). Both fields are accessed
// atomically because a losing thread of a container operation may still read a
// node that another thread has already taken and refills.
struct alignas(16) AtomicNode
{
    AtomicNode* Next() const { return __atomic_load_n(&m_Next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&m_Next, next, __ATOMIC_RELEASE); }

    void* GetData(int index) const { return __atomic_load_n(&m_Data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&m_Data[index], value, __ATOMIC_RELAXED); }

private:
    AtomicNode* m_Next = nullptr;
    void* m_Data[3] = {nullptr, nullptr, nullptr};
};

static_assert(sizeof(AtomicNode) == 32, "a node is a link and three data words");
