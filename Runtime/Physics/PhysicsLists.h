/*
 * Links nodes that live inside their owners into a ring, so the list allocates nothing and owns no
 * entry. A push moves a node out of whatever list holds it.
 */
#pragma once

// A circular intrusive list with a sentinel, for the manager's body lists and
// its pending collider messages: an entry unlinks itself, in constant time.
template <class Owner> struct PhysicsListNode
{
    Owner* owner = nullptr;
    PhysicsListNode* previous = nullptr;
    PhysicsListNode* next = nullptr;
    bool IsLinked() const { return previous != nullptr; }
    // Does nothing on an unlinked node. Nodes have no destructor that calls this, so an owner must
    // unlink before it dies.
    void Unlink()
    {
        if (previous == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

template <class Owner> class PhysicsList
{
public:
    using Node = PhysicsListNode<Owner>;
    PhysicsList() { m_Root.previous = m_Root.next = &m_Root; }
    ~PhysicsList() { Clear(); }
    PhysicsList(const PhysicsList&) = delete;
    PhysicsList& operator=(const PhysicsList&) = delete;

    bool IsEmpty() const { return m_Root.next == &m_Root; }
    void PushFront(Node& node)
    {
        // Must come first: if the node is already at the front, m_Root.next would otherwise be the
        // node itself.
        node.Unlink();
        node.previous = &m_Root;
        node.next = m_Root.next;
        m_Root.next->previous = &node;
        m_Root.next = &node;
    }
    void PushBack(Node& node)
    {
        node.Unlink();
        node.next = &m_Root;
        node.previous = m_Root.previous;
        m_Root.previous->next = &node;
        m_Root.previous = &node;
    }
    void Clear()
    {
        while (!IsEmpty())
            m_Root.next->Unlink();
    }
    Node* First() { return m_Root.next != &m_Root ? m_Root.next : nullptr; }
    // Fetch the next node before unlinking this one, as Unlink clears the link.
    Node* Next(Node& node) { return node.next != &m_Root ? node.next : nullptr; }

private:
    Node m_Root;
};
