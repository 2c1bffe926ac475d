#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Math/Matrix4x4.h"

class Transform;
namespace UI
{
class CanvasRenderer;
}

// Canvas flags: rebuild the batches, collect the renderers again.
constexpr uint16_t kCanvasRebuildBatches = 2;
constexpr uint16_t kCanvasCollectAgain = 4;

struct CanvasRendererList;

// Where one of a renderer's two entries (main and pop) sits in its canvas's
// list; owner null while unregistered.
struct CanvasRendererLink
{
    CanvasRendererList* owner = nullptr;
    int32_t recordIndex = -1;
    int32_t linkIndex = -1;
    int32_t absoluteDepth = -1;
};

// The renderers one canvas draws, in collection order, with one record per
// link and per nested-canvas placeholder. Main thread; the batch jobs read the
// records, so every change waits for the batch fence first.
struct CanvasRendererList
{
    Matrix4x4f rootWorldToLocal = Matrix4x4f::identity;
    std::vector<CanvasRendererLink*> links;
    std::vector<CanvasRendererRecord> records;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = kCanvasRebuildBatches | kCanvasCollectAgain;
    // The canvas's own transform (group alphas stop there) and batching state.
    const Transform* canvasTransform = nullptr;
    CanvasBatchData* batchData = nullptr;
    // Renderers with pending changes, applied once per update.
    std::set<UI::CanvasRenderer*> dirty;

    CanvasRendererList() = default;
    CanvasRendererList(const CanvasRendererList&) = delete;
    CanvasRendererList& operator=(const CanvasRendererList&) = delete;
    ~CanvasRendererList();
};

void RegisterRendererLink(CanvasRendererLink& link, CanvasRendererList& list);
void UnregisterRendererLink(CanvasRendererLink& link);
// Unregisters every link and gives back the records' mesh data.
void ClearRendererList(CanvasRendererList& list);
void QueueDirtyRenderer(CanvasRendererList& list, UI::CanvasRenderer& renderer);
void UnqueueDirtyRenderer(CanvasRendererList& list, UI::CanvasRenderer& renderer);
void ApplyDirtyRenderers(CanvasRendererList& list);
