/*
 * Turns an index count and a minimum job size into contiguous blocks, one per job. The job count
 * is settled first, from the worker count, and then passed to the splitter, which may fill fewer
 * blocks than that, so the returned number is the one to go by.
 */
#include "Runtime/Jobs/BlockRange.h"

#include "Runtime/Jobs/JobSystem.h"

namespace
{
constexpr int32_t kMaximumJobsPerGroup = 16;
}

int32_t CalculateJobCountWithMinIndicesPerJob(int32_t count, int32_t minIndicesPerJob)
{
    if (count <= 0)
        return 0;
    const int32_t workers = GetJobQueueThreadCount();
    if (workers <= 0)
        return 1;
    if (minIndicesPerJob < 1)
        minIndicesPerJob = 1;
    // Widened to 64 bits because count plus the minimum can exceed the int32_t range.
    const int64_t byMinimum = (static_cast<int64_t>(count) + minIndicesPerJob - 1) / minIndicesPerJob;
    int64_t jobs = 2 * static_cast<int64_t>(workers) + 2;
    if (byMinimum < jobs)
        jobs = byMinimum;
    if (jobs > kMaximumJobsPerGroup)
        jobs = kMaximumJobsPerGroup;
    return static_cast<int32_t>(jobs);
}

int32_t SplitRangeIntoBlocks(BlockRange* blocks, int32_t count, int32_t jobs)
{
    if (count <= 0)
        return 0;
    if (jobs < 1)
        jobs = 1;
    const uint32_t total = static_cast<uint32_t>(count);
    const uint32_t blockSize = (total + static_cast<uint32_t>(jobs) - 1) / static_cast<uint32_t>(jobs);
    // Rounding the size up can use up the indices early: 9 indices for 6 jobs give size 2 and 5
    // blocks, the last holding 1.
    const uint32_t blockCount = (total + blockSize - 1) / blockSize;
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        const uint32_t start = i * blockSize;
        blocks[i].startIndex = start;
        blocks[i].rangeSize = i + 1 < blockCount ? blockSize : total - start;
        blocks[i].rangesTotal = blockCount;
    }
    return static_cast<int32_t>(blockCount);
}

int32_t ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* blocks, int32_t count, int32_t minIndicesPerJob)
{
    return SplitRangeIntoBlocks(blocks, count, CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob));
}
