// Dynamic geometry from several threads: the device makes one DynamicVBO
// whoever asks first, and handles taken at once are all different.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "tools/TestSupport/ThreadsTogether.h"

namespace
{
// Eight threads of 500 handles each give 4000 handles to compare.
constexpr int kThreads = 8;
constexpr int kHandlesPerThread = 500;

TEST(DynamicVBOThreadTest, OneBufferAndDistinctHandlesUnderConcurrentCallers)
{
    // The frame state is not part of the device, so it is reset here and again after the device is
    // deleted; the new frame starts before any handle is taken.
    ResetDynamicVBOFramesForTests();
    DynamicVBO::NewFrame();
    NullGfxDevice* device = KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
    // Both vectors get their full size before the threads start and each thread touches only
    // element t, so the test's own data needs no lock.
    std::vector<DynamicVBO*> seen(kThreads, nullptr);
    std::vector<std::vector<uint32_t>> handles(kThreads);
    RunThreadsTogether(kThreads,
                       [&](int t)
                       {
                           seen[t] = device->GetDynamicVBO();
                           for (int i = 0; i < kHandlesPerThread; ++i)
                               handles[t].push_back(seen[t]->NewChunkHandle().chunkIndex);
                       });
    EXPECT_EQ(device->GetCallCount(GfxDeviceCall::CreateDynamicVBO), 1);
    std::vector<uint32_t> all;
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(seen[t], seen[0]);
        all.insert(all.end(), handles[t].begin(), handles[t].end());
    }
    // Sorting puts equal handles side by side, whichever threads took them, so one pass over
    // neighbours finds a duplicate.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no handle given twice";
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kHandlesPerThread));
    KORVA_DELETE(device, MemLabel::GfxDevice);
    ResetDynamicVBOFramesForTests();
}
} // namespace
