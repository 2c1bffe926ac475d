#pragma once

#include <cstdint>

// How a parallel-for splits an index range: job i of the group handles block i.
struct BlockRange
{
    uint32_t startIndex;
    uint32_t rangeSize;
    // The number of blocks of the split, the same in every block.
    uint32_t rangesTotal;
};

// Jobs for count indices with at least minIndicesPerJob each (below 1 counts as
// 1): 1 without workers; otherwise min(2 * workers + 2, ceil(count / minimum)),
// at most 16. No jobs for no indices.
int32_t CalculateJobCountWithMinIndicesPerJob(int32_t count, int32_t minIndicesPerJob);
// Fills up to jobs blocks of ceil(count / jobs) indices, the last taking the
// rest, and returns their number. blocks must have room for jobs entries. No
// blocks for no indices; jobs below 1 counts as 1.
int32_t SplitRangeIntoBlocks(BlockRange* blocks, int32_t count, int32_t jobs);
// SplitRangeIntoBlocks with CalculateJobCountWithMinIndicesPerJob's job count;
// blocks must have room for 16 entries.
int32_t ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* blocks, int32_t count, int32_t minIndicesPerJob);
