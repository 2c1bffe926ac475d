/*
 * Checks the arithmetic that cuts index ranges into jobs, blocks and batches, and how scheduling
 * behaves with no job queue. Most cases are tables of inputs and expected results, worked through
 * by one loop per test. The job count depends on the global queue, so that test creates and
 * destroys one around a row; the test without a job system needs none alive when it starts. Its
 * callbacks report through two file-level counters.
 */
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(BlockRange, JobCountFollowsTheWorkerCount)
{
    struct Case
    {
        int32_t workers, count, minimum, expected;
    };
    // 35 indices at a minimum of 10 round up to 4 jobs, while 1000 are held to 8 by the 3 workers
    // and to 16 by 10. A minimum of 0 or below still gives a valid count.
    const Case cases[] = {
        {3, 1000, 10, 8}, {3, 35, 10, 4},   {3, 5, 10, 1}, {10, 1000, 10, 16},
        {1, 1000, 0, 4},  {1, 1000, -5, 4}, {3, 0, 10, 0}, {0, 1000, 10, 1},
    };
    for (const Case& c : cases)
    {
        // The row with 0 workers runs without a queue and expects a single job.
        if (c.workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", c.workers);
        EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(c.count, c.minimum), c.expected)
            << c.workers << " workers, " << c.count << " indices, minimum " << c.minimum;
        DestroyJobSystem();
    }
}

TEST(BlockRange, SplitCoversTheRangeOnce)
{
    struct Case
    {
        int32_t count, jobs;
        std::vector<BlockRange> expected;
    };
    // The block size is the count divided by the jobs, rounded up: 10 into 3 gives 4, 4 and a last
    // block of 2. Rounding up can use fewer blocks than asked: 9 into 4 gives three of 3, and
    // rangesTotal is then 3.
    const Case cases[] = {
        {10, 3, {{0, 4, 3}, {4, 4, 3}, {8, 2, 3}}},
        {10, 4, {{0, 3, 4}, {3, 3, 4}, {6, 3, 4}, {9, 1, 4}}},
        {9, 4, {{0, 3, 3}, {3, 3, 3}, {6, 3, 3}}},
        {3, 8, {{0, 1, 3}, {1, 1, 3}, {2, 1, 3}}},
        {7, 1, {{0, 7, 1}}},
        {7, 0, {{0, 7, 1}}},
        {0, 4, {}},
        {-3, 4, {}},
    };
    for (const Case& c : cases)
    {
        BlockRange blocks[16] = {};
        const int32_t n = SplitRangeIntoBlocks(blocks, c.count, c.jobs);
        // Must stop the test on a mismatch, since the loop below indexes the expected blocks by n.
        ASSERT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.count << " into " << c.jobs;
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(blocks[i].startIndex, c.expected[i].startIndex) << c.count << " into " << c.jobs << ", block " << i;
            EXPECT_EQ(blocks[i].rangeSize, c.expected[i].rangeSize) << c.count << " into " << c.jobs << ", block " << i;
            EXPECT_EQ(blocks[i].rangesTotal, c.expected[i].rangesTotal) << c.count << " into " << c.jobs << ", block " << i;
        }
    }
}

int s_Calls = 0;
int s_CombineCalls = 0;
// Adds index + 1 so that index 0 counts too. Plain ints suffice because the jobs run on the
// calling thread.
void CountIndex(void*, unsigned index)
{
    s_Calls += static_cast<int>(index) + 1;
}
void CountCombine(void*)
{
    ++s_CombineCalls;
}
void CountSingle(void*)
{
    ++s_Calls;
}

TEST(JobSystem, WithoutAJobSystemJobsRunAtOnce)
{
    ASSERT_EQ(GetJobQueue(), nullptr);
    EXPECT_FALSE(ExecuteOneJob());
    EXPECT_FALSE(ExecuteOneMainThreadJob());
    JobFence fence;
    s_Calls = 0;
    ScheduleJobForEach(fence, &CountIndex, nullptr, 4, &CountCombine);
    EXPECT_EQ(s_Calls, 1 + 2 + 3 + 4);
    EXPECT_EQ(s_CombineCalls, 1);
    EXPECT_EQ(fence.group, nullptr);
    // The main-thread flag defers nothing here: the call has raised the sum from 10 to 11 by the
    // time it returns.
    ScheduleJob(fence, &CountSingle, nullptr, kJobFlagMainThread);
    EXPECT_EQ(s_Calls, 11);
    SyncFence(fence);
}

TEST(JobBatchRanges, ItemsAreCutIntoFullBatches)
{
    JobBatchBuilder builder;
    builder.maxIndicesPerBatch = 4;
    JobBatchArray<JobIndexRange> ranges;
    JobBatchArray<uint32_t> items;

    struct Step
    {
        uint32_t count;
        uint32_t firstRange, rangeCount;
    };
    // With 3 of 4 indices used, the item of 6 is cut into 1, 4 and 1. The empty item adds no range
    // but still takes item number 2, so the next one is 3.
    const Step steps[] = {{3, 0, 1}, {6, 1, 3}, {0, 4, 0}, {9, 4, 3}};
    for (const Step& step : steps)
    {
        const AddedJobRanges added = AddRangesToJobBatches(builder, step.count, ranges, items);
        EXPECT_EQ(added.firstRange, step.firstRange) << step.count;
        EXPECT_EQ(added.rangeCount, step.rangeCount) << step.count;
    }
    // Starts count from the beginning of their own item, not across items.
    const std::vector<JobIndexRange> expectedRanges = {{0, 3}, {0, 1}, {1, 4}, {5, 1}, {0, 3}, {3, 4}, {7, 2}};
    const std::vector<uint32_t> expectedItems = {0, 1, 1, 1, 3, 3, 3};
    ASSERT_EQ(ranges.size(), expectedRanges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        EXPECT_EQ(ranges[i].start, expectedRanges[i].start) << i;
        EXPECT_EQ(ranges[i].count, expectedRanges[i].count) << i;
    }
    EXPECT_EQ(std::vector<uint32_t>(items.begin(), items.end()), expectedItems);
    EXPECT_EQ(builder.itemCounter, 4u);
    // Batches of 4 indices: {3+1}, {4}, {1+3}, {4}, {2}.
    const std::vector<JobBatch> expectedBatches = {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 1}};
    ASSERT_EQ(builder.batches.size(), expectedBatches.size());
    for (size_t i = 0; i < expectedBatches.size(); ++i)
    {
        EXPECT_EQ(builder.batches[i].firstRangeIndex, expectedBatches[i].firstRangeIndex) << i;
        EXPECT_EQ(builder.batches[i].rangeCount, expectedBatches[i].rangeCount) << i;
    }
}

TEST(JobBatchRanges, LastRangeEndAndPoppingFromTheBack)
{
    JobIndexRange ranges[] = {{0, 2}, {10, 0}, {20, 1}, {30, 0}};
    // Empty entries at the back are skipped: {30, 0} is passed over and {20, 1} ends at 21.
    EXPECT_EQ(GetLastRangeEnd(ranges, 4), 21u);
    EXPECT_EQ(GetLastRangeEnd(ranges, 2), 2u);
    EXPECT_EQ(GetLastRangeEnd(ranges, 0), 0u);

    // Popping shrinks the entry in place, so these calls build on one another.
    EXPECT_EQ(PopIndexFromRanges(ranges, 4, 1), 20);
    EXPECT_EQ(PopIndexFromRanges(ranges, 4, 1), -1) << "entries at or below the floor are not taken";
    EXPECT_EQ(PopIndexFromRanges(ranges, 4, -1), 1);
    EXPECT_EQ(PopIndexFromRanges(ranges, 4, -1), 0);
    EXPECT_EQ(PopIndexFromRanges(ranges, 4, -1), -1);
    EXPECT_EQ(GetLastRangeEnd(ranges, 4), 0u);
}
} // namespace
