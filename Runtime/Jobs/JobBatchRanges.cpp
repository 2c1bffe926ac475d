/*
 * Packs items into batches by appending one entry per piece to two parallel arrays, while the
 * builder carries the open batch, its fill and the item number between calls. Batches refer to
 * ranges by position, so a builder must stay with the same arrays. The other two functions search
 * a run of ranges from its end.
 */
#include "Runtime/Jobs/JobBatchRanges.h"

AddedJobRanges AddRangesToJobBatches(JobBatchBuilder& builder, uint32_t count, JobBatchArray<JobIndexRange>& ranges,
                                     JobBatchArray<uint32_t>& itemIndices)
{
    const uint32_t maximum = builder.maxIndicesPerBatch < 1 ? 1 : builder.maxIndicesPerBatch;
    const uint32_t rangesBefore = static_cast<uint32_t>(ranges.size());
    if (builder.batches.empty())
    {
        builder.batches.push_back(JobBatch{rangesBefore, 0});
        builder.currentBatch = 0;
        builder.indicesInCurrentBatch = 0;
    }
    uint32_t position = 0;
    while (position < count)
    {
        // Tested only when indices remain, so a full batch is never followed by an empty one. With
        // maximum 4, items of 3 and 6 indices give batches of 4, 4 and 1, the second item cut into
        // 1, 4 and 1.
        if (builder.indicesInCurrentBatch >= maximum)
        {
            builder.batches.push_back(JobBatch{static_cast<uint32_t>(ranges.size()), 0});
            builder.currentBatch = static_cast<uint32_t>(builder.batches.size() - 1);
            builder.indicesInCurrentBatch = 0;
        }
        const uint32_t room = maximum - builder.indicesInCurrentBatch;
        const uint32_t piece = count - position < room ? count - position : room;
        ranges.push_back(JobIndexRange{position, piece});
        itemIndices.push_back(builder.itemCounter);
        builder.batches[builder.currentBatch].rangeCount++;
        builder.indicesInCurrentBatch += piece;
        position += piece;
    }
    // Counts items without indices too, so numbers follow call order.
    builder.itemCounter++;
    return AddedJobRanges{rangesBefore, static_cast<uint32_t>(ranges.size()) - rangesBefore};
}

uint32_t GetLastRangeEnd(const JobIndexRange* ranges, int32_t rangeCount)
{
    for (int32_t i = rangeCount - 1; i >= 0; --i)
    {
        if (ranges[i].count != 0)
            return ranges[i].start + ranges[i].count;
    }
    return 0;
}

int32_t PopIndexFromRanges(JobIndexRange* ranges, int32_t rangeCount, int32_t floor)
{
    for (int32_t i = rangeCount - 1; i > floor && i >= 0; --i)
    {
        if (ranges[i].count != 0)
        {
            ranges[i].count--;
            // The count has already dropped, so {5, 3} yields 7 and leaves {5, 2}.
            return static_cast<int32_t>(ranges[i].start + ranges[i].count);
        }
    }
    return -1;
}
