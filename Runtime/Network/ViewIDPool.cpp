/*
 * Hands out network view IDs from numbered batches of equal size and tells which player owns an
 * ID. AssignBatch records an owner at the index that becomes the batch number, AddBatch turns such
 * a number into a range of free IDs, and TakeID uses the ranges up from the front. FindOwner goes
 * back from ID to batch by division, so all sides must use the same batch size.
 */
#include "Runtime/Network/ViewIDPool.h"

#include <algorithm>

#include "Runtime/Strings/Format.h"

EngineString NetworkViewIDToString(const NetworkViewID& viewID)
{
    if (viewID.kind == kSceneViewID)
        return Format("SceneID: %u Level Prefix: %u", static_cast<uint32_t>(viewID.identifier), static_cast<uint32_t>(viewID.levelPrefix));
    return Format("AllocatedID: %u", static_cast<uint32_t>(viewID.identifier));
}

void ViewIDPool::Reset(int32_t batchSize, int32_t minimumFreeIDs, int32_t serverIndex, int32_t ownIndex)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_BatchSize = batchSize;
    m_MinimumFreeIDs = minimumFreeIDs;
    m_ServerIndex = serverIndex;
    m_OwnIndex = ownIndex;
    m_OutstandingRequests = 0;
}

int32_t ViewIDPool::AssignBatch(int32_t player)
{
    m_BatchOwners.push_back(player);
    return static_cast<int32_t>(m_BatchOwners.size() - 1);
}

void ViewIDPool::AddBatch(uint32_t batch)
{
    m_OwnBatches.push_back(static_cast<int32_t>(batch));
    const auto size = static_cast<uint32_t>(m_BatchSize);
    m_FreeRanges.emplace_back(batch * size, size);
}

void ViewIDPool::AddFreeRange(uint32_t first, uint32_t count)
{
    if (count != 0)
        m_FreeRanges.emplace_back(first, count);
}

bool ViewIDPool::TakeID(uint32_t& id)
{
    while (!m_FreeRanges.empty())
    {
        std::pair<uint32_t, uint32_t>& range = m_FreeRanges.front();
        // Copied now because the erase below ends the life of the range reference.
        const uint32_t taken = range.first;
        ++range.first;
        if (--range.second == 0)
            m_FreeRanges.erase(m_FreeRanges.begin());
        if (taken != 0)
        {
            id = taken;
            return true;
        }
    }
    return false;
}

int32_t ViewIDPool::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.kind == kSceneViewID)
        return m_ServerIndex;
    // With 50 IDs a batch, ID 120 lies in batch 2, which covers 100 to 149.
    const uint32_t batch = m_BatchSize == 0 ? 0 : static_cast<uint32_t>(viewID.identifier) / static_cast<uint32_t>(m_BatchSize);
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    // A process with batches of its own knows no other owners, so it takes every other ID for the
    // server's.
    const bool own = std::find(m_OwnBatches.begin(), m_OwnBatches.end(), static_cast<int32_t>(batch)) != m_OwnBatches.end();
    return own ? m_OwnIndex : m_ServerIndex;
}
