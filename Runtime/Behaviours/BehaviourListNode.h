#pragma once

class Behaviour;

// One behaviour's place in one update-manager list. A behaviour embeds one node
// per manager it uses. Lists are circular and doubly linked around a head node
// of their own (owner null); a node whose previous pointer is null is in no
// list. A behaviour leaves a list by unlinking its own node, so removal never
// needs the manager.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Previous(nullptr), m_Next(nullptr), m_Owner(owner) {}
    // A node never outlives its list membership: a destroyed behaviour leaves.
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsInList() const { return m_Previous != nullptr; }
    Behaviour* GetOwner() const { return m_Owner; }
    BehaviourListNode* GetNext() const { return m_Next; }
    BehaviourListNode* GetPrevious() const { return m_Previous; }

    // Leaves whatever list holds the node; nothing when in none.
    void Unlink()
    {
        if (m_Previous == nullptr)
            return;
        m_Previous->m_Next = m_Next;
        m_Next->m_Previous = m_Previous;
        m_Previous = nullptr;
        m_Next = nullptr;
    }

    // Links this (unlinked) node right before position.
    void InsertBefore(BehaviourListNode& position)
    {
        m_Next = &position;
        m_Previous = position.m_Previous;
        position.m_Previous->m_Next = this;
        position.m_Previous = this;
    }

private:
    friend class BehaviourList;

    BehaviourListNode* m_Previous;
    BehaviourListNode* m_Next;
    Behaviour* m_Owner;
};

// The head of one list: previous is the last element, next the first, both the
// head itself when empty.
class BehaviourList
{
public:
    BehaviourList() { m_Head.m_Previous = m_Head.m_Next = &m_Head; }
    // Nodes still listed are the behaviours', not the list's: they are left
    // unlinked so that none points at the freed head.
    ~BehaviourList() { Clear(); }
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;

    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    // Null when empty.
    BehaviourListNode* GetFirst() const { return IsEmpty() ? nullptr : m_Head.m_Next; }
    BehaviourListNode* GetEnd() { return &m_Head; }

    // Unlinks the node from wherever it is and appends it.
    void PushBack(BehaviourListNode& node)
    {
        node.Unlink();
        node.InsertBefore(m_Head);
    }

    // Moves every node of other, in order, to the end of this list in one step.
    void SpliceBack(BehaviourList& other)
    {
        if (other.IsEmpty())
            return;
        BehaviourListNode* first = other.m_Head.m_Next;
        BehaviourListNode* last = other.m_Head.m_Previous;
        other.m_Head.m_Previous = other.m_Head.m_Next = &other.m_Head;

        BehaviourListNode* tail = m_Head.m_Previous;
        tail->m_Next = first;
        first->m_Previous = tail;
        last->m_Next = &m_Head;
        m_Head.m_Previous = last;
    }

    // Unlinks every node.
    void Clear()
    {
        while (!IsEmpty())
            m_Head.m_Next->Unlink();
    }

private:
    // Empty by the time it is destroyed, so its own unlinking is harmless.
    BehaviourListNode m_Head;
};
