/*
 * Compares the slot chain of a hierarchy with the Transform objects it mirrors. The children
 * arrays give the expected pre-order; the used chain is then followed beside it, checking links,
 * parents and subtree sizes, and the free chain comes last. Both chains mark the same table of
 * seen slots, so a slot that is in both or in neither is found.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

// Checks every invariant of the hierarchy of a root transform; returns the first
// broken one, or the empty string.
inline std::string CheckHierarchyInvariants(const Transform& root)
{
    std::ostringstream error;
    const TransformHierarchy* h = root.GetHierarchy();
    if (root.GetParent() != nullptr)
        return "not a root";
    if (h == nullptr)
        return "no hierarchy";
    if (root.GetHierarchyIndex() != 0 || h->m_ParentIndices[0] != -1 || h->m_PreviousIndices[0] != -1)
        return "root is not slot 0";

    // The expected pre-order of the children arrays.
    std::vector<const Transform*> order;
    std::vector<const Transform*> stack{&root};
    while (!stack.empty())
    {
        const Transform* t = stack.back();
        stack.pop_back();
        order.push_back(t);
        // Pushed last to first, so the first child is popped next: a root with children A and B,
        // where A has a child C, gives root, A, C, B.
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            stack.push_back(&t->GetChild(i));
    }
    // A subtree size counts the element itself, so a lone root has 1.
    if (h->m_DeepChildCounts[0] != order.size())
    {
        error << "root subtree size " << h->m_DeepChildCounts[0] << " for " << order.size() << " transforms";
        return error.str();
    }
    if (h->m_Capacity < order.size())
        return "capacity below the used count";

    std::vector<int> seen(h->m_Capacity, 0);
    int32_t slot = 0;
    int32_t previous = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Tested before the slot is used as an index, because the chain may be the broken part.
        if (slot < 0 || static_cast<uint32_t>(slot) >= h->m_Capacity)
            return "chain leaves the slots";
        if (seen[slot]++)
            return "chain visits a slot twice";
        const Transform* t = order[i];
        if (h->m_Transforms[slot] != t || t->GetHierarchy() != h || t->GetHierarchyIndex() != slot)
        {
            error << "element " << i << " of the pre-order is not at chain position " << i;
            return error.str();
        }
        if (h->m_PreviousIndices[slot] != previous)
            return "previous index broken";
        const int32_t expectedParent = t->GetParent() != nullptr ? t->GetParent()->GetHierarchyIndex() : -1;
        if (h->m_ParentIndices[slot] != expectedParent)
            return "parent index broken";
        if (h->m_DeepChildCounts[slot] != t->CountTransformsInSubtree())
            return "subtree size broken";
        // The walk came here through a children array, so this catches a child listed by one
        // father while its parent pointer names another.
        if (t->GetParent() != nullptr && const_cast<Transform*>(t->GetParent())->FindChild(t) == t->GetParent()->GetChildren().end())
            return "father does not list the child";
        previous = slot;
        slot = h->m_NextIndices[slot];
    }
    if (slot != -1)
        return "used chain does not end";

    uint32_t free = 0;
    previous = -1;
    for (slot = h->m_FirstFree; slot != -1; slot = h->m_NextIndices[slot])
    {
        // The marks of the used chain still stand, so a free slot that is also in use fails here,
        // and a looping free chain stops at its first repeat. A negative slot other than -1
        // becomes a huge number in the cast and fails the capacity test.
        if (static_cast<uint32_t>(slot) >= h->m_Capacity || seen[slot]++)
            return "free chain broken";
        if (h->m_PreviousIndices[slot] != previous)
            return "free previous index broken";
        previous = slot;
        ++free;
    }
    // No slot was counted twice, so the sum is exact: with capacity 10 and 4 transforms, 6 slots
    // must be free.
    if (free + order.size() != h->m_Capacity)
        return "slots lost";
    return std::string();
}
