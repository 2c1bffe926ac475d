#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxBuffer;

// What ScheduleGeometryJobs writes at the start of a job's output record
// before the job runs: the mapped ranges (null when a map failed).
struct GeometryJobOutput
{
    void* vertexPointer;
    void* indexPointer;
    uint32_t vertexBytes;
    uint32_t indexBytes;
};

// One mapped-buffer job: the buffer ranges it writes and its output record,
// whose first words are a GeometryJobOutput. The fence id comes from
// GfxDevice::CreateGeometryJobFence.
struct GeometryJobDescription
{
    uint32_t fence;
    void* output;
    GfxBuffer* vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexBytes;
    GfxBuffer* indexBuffer;
    uint32_t indexOffset;
    uint32_t indexBytes;
};
static_assert(sizeof(GeometryJobDescription) == 48);

// One job of a dynamic-geometry set: the device writes the two pointers into
// the shared chunk, the job writes count vertices of stride bytes there.
struct DynamicGeometryJob
{
    void* vertexPointer;
    uint16_t* indexPointer;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t stride;
    uint32_t userWord;
};

// The jobs that share one chunk, with their fence id and the caller's data.
struct DynamicGeometryJobSet
{
    uint32_t fence;
    DynamicGeometryJob* jobs;
    void* userData;
};
