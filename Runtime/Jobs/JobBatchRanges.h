#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

// Cutting items of several index counts into job batches of at most a fixed
// number of indices each (the render nodes' work). A batch is a run of ranges;
// a range is a piece [start, start + count) of one item's indices.

struct JobIndexRange
{
    uint32_t start;
    uint32_t count;
};

struct JobBatch
{
    uint32_t firstRangeIndex;
    uint32_t rangeCount;
};

template <class T> using JobBatchArray = std::vector<T, stl_allocator<T, MemLabel::TempJobAlloc>>;

struct JobBatchBuilder
{
    uint32_t currentBatch = 0;
    uint32_t indicesInCurrentBatch = 0;
    uint32_t itemCounter = 0;
    JobBatchArray<JobBatch> batches;
    // Below 1 counts as 1.
    uint32_t maxIndicesPerBatch = 1;
};

struct AddedJobRanges
{
    uint32_t firstRange;
    uint32_t rangeCount;
};

// Cuts [0, count) of the next item into pieces that fill the current batch up
// to the maximum, starting a new batch whenever it is full. Every piece goes to
// ranges, and the item's number (the builder's item counter, then incremented)
// to itemIndices beside it. Returns where the item's ranges start and how many
// there are.
AddedJobRanges AddRangesToJobBatches(JobBatchBuilder& builder, uint32_t count, JobBatchArray<JobIndexRange>& ranges,
                                     JobBatchArray<uint32_t>& itemIndices);

// The end (start + count) of the last range that is not empty; 0 when none.
uint32_t GetLastRangeEnd(const JobIndexRange* ranges, int32_t rangeCount);

// Takes the last index of the last non-empty range whose position is above
// floor, shrinking that range by one; -1 when there is none.
int32_t PopIndexFromRanges(JobIndexRange* ranges, int32_t rangeCount, int32_t floor);
