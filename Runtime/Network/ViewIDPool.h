#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Services/Networking.h"

// "SceneID: %u Level Prefix: %u" for a scene view ID, else "AllocatedID: %u".
EngineString NetworkViewIDToString(const NetworkViewID& viewID);

constexpr int32_t kSceneViewID = 1;

// The view IDs handed out in batches: the server keeps who owns each batch, a
// client the batches it was given and the IDs still free in them.
class ViewIDPool
{
public:
    void Reset(int32_t batchSize, int32_t minimumFreeIDs, int32_t serverIndex, int32_t ownIndex);
    // The new batch number, owned by the player.
    int32_t AssignBatch(int32_t player);
    void AddBatch(uint32_t batch);
    // IDs this process may hand out without owning their batch as a client:
    // the server's own batches, whose owner the batch owners record.
    void AddFreeRange(uint32_t first, uint32_t count);
    // The lowest ID of the first free range; false when none is left. Allocated
    // ID 0 would equal the zero view ID, so it is never handed out.
    bool TakeID(uint32_t& id);
    // The player index owning the view ID; -1 on the server for a batch nobody owns.
    int32_t FindOwner(const NetworkViewID& viewID) const;

    int32_t GetBatchSize() const { return m_BatchSize; }
    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    void SetOutstandingRequests(int32_t count) { m_OutstandingRequests = count; }
    const std::vector<int32_t>& GetOwnBatches() const { return m_OwnBatches; }
    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetFreeRanges() const { return m_FreeRanges; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<int32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_FreeRanges;
    int32_t m_BatchSize = 50;
    int32_t m_MinimumFreeIDs = 100;
    int32_t m_OutstandingRequests = 0;
    int32_t m_OwnIndex = -1;
    int32_t m_ServerIndex = 0;
};
