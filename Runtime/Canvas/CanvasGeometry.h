#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Jobs/JobTypes.h"

struct CanvasBatchData;
struct CanvasItemList;

// What the geometry job of one batch run gets: the device fills the output
// record before the job runs.
struct CanvasGeometryJobParams
{
    GeometryJobOutput output;
    // A copy: the main thread clears the canvas's own fence.
    JobFence batchFence;
    CanvasItemList* list;
    bool linearColorSpace;
    // GraphicsCaps' vertexColorsSwizzled; the output does not depend on it.
    uint8_t deviceCaps;
};

// Makes the canvas's declaration on first use and gets both shared buffers
// ready for the counts (a fresh buffer when a draw still holds the old one).
// Main thread.
void PrepareSharedBuffers(CanvasBatchData& data, int32_t vertexCount, int32_t indexCount);
// Schedules the geometry job of the run after the batch fence; the job frees
// the list.
void ScheduleCanvasGeometryJob(CanvasBatchData& data, CanvasItemList* list, int32_t vertexTotal, int32_t indexTotal);
// The job body.
void CanvasGeometryJob(void* params);
// Waits for the batch job and the geometry job of the data. Main thread.
void SyncCanvasJobs(CanvasBatchData& data);
