// The main thread's start-up for this test program: the memory manager creates its
// allocators and the main thread gets its 1 MiB temporary stack allocator.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
class ManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ManagerEnvironment);
} // namespace
