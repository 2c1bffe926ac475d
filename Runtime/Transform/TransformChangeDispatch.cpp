/*
 * Hands each registered system one bit, keeps for each interest kind the mask of systems that
 * asked for it, and queues the hierarchies that changed. A hierarchy stores its own position in
 * the queue in m_QueueIndex, with -1 for not queued, so adding and removing need no search. The
 * free functions at the end answer 0 or do nothing while there is no instance.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/TransformHierarchy.h"

TransformChangeDispatch* TransformChangeDispatch::s_Instance = nullptr;
int32_t TransformChangeDispatch::s_TransformSystemIndex = -1;

TransformChangeDispatch::TransformChangeDispatch()
    : m_Queue(MemLabel::DynamicArray), m_InterestMasks{}, m_UsedSystems(0), m_UnqueuedSystems(0)
{
}

void TransformChangeDispatch::Initialize()
{
    if (s_Instance != nullptr)
        return;
    s_Instance = KORVA_NEW(TransformChangeDispatch, MemLabel::Default);
    const uint32_t ownKinds = (1u << kTransformInterestPosition) | (1u << kTransformInterestRotation) | (1u << kTransformInterestScale);
    s_TransformSystemIndex = s_Instance->RegisterSystem(ownKinds);
    // Has to follow the registration: GetDefaultInterestMask is 0 until s_TransformSystemIndex is
    // set, and then no system would be exempt from queueing.
    s_Instance->m_UnqueuedSystems = GetDefaultInterestMask();
}

void TransformChangeDispatch::Cleanup()
{
    KORVA_DELETE(s_Instance, MemLabel::Default);
    s_Instance = nullptr;
    s_TransformSystemIndex = -1;
}

uint32_t TransformChangeDispatch::GetDefaultInterestMask()
{
    return s_TransformSystemIndex < 0 ? 0u : 1u << s_TransformSystemIndex;
}

int32_t TransformChangeDispatch::RegisterSystem(uint32_t kinds)
{
    for (int32_t index = 0; index < kMaxSystems; ++index)
    {
        const uint32_t bit = 1u << index;
        if ((m_UsedSystems & bit) != 0)
            continue;
        m_UsedSystems |= bit;
        for (int32_t kind = 0; kind < kTransformInterestKindCount; ++kind)
        {
            if ((kinds >> kind) & 1u)
                m_InterestMasks[kind] |= bit;
        }
        return index;
    }
    LogMessage("Only up to 32 subystems are supported in TransformChangeDispatch", 0, "", __LINE__, kLogModeError);
    return -1;
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy& hierarchy)
{
    // With changed systems 0b101 and unqueued 0b001, 0b100 remains and the hierarchy is queued;
    // with 0b001 alone it is not.
    if (hierarchy.m_QueueIndex != -1 || (hierarchy.m_ChangedSystems & ~m_UnqueuedSystems) == 0)
        return;
    const size_t index = m_Queue.size();
    // On failure m_QueueIndex stays -1, so a later change can try again.
    if (m_Queue.emplace_back(&hierarchy) == nullptr)
        return;
    hierarchy.m_QueueIndex = static_cast<int32_t>(index);
}

void TransformChangeDispatch::RemoveFromQueue(TransformHierarchy& hierarchy)
{
    const int32_t index = hierarchy.m_QueueIndex;
    if (index < 0 || static_cast<size_t>(index) >= m_Queue.size() || m_Queue[index] != &hierarchy)
        return;
    TransformHierarchy* last = m_Queue.back();
    m_Queue[index] = last;
    last->m_QueueIndex = index;
    m_Queue.pop_back();
    // Must come last: when the hierarchy is itself the last entry, the swap has just written its
    // old index back.
    hierarchy.m_QueueIndex = -1;
}

uint32_t GetTransformInterestMask(TransformInterestKind kind)
{
    const TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    return dispatch != nullptr ? dispatch->GetInterestMask(kind) : 0u;
}

void QueueTransformHierarchy(TransformHierarchy& hierarchy)
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueHierarchy(hierarchy);
}
