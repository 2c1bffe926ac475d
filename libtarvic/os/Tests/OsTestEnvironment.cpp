// The main thread's start-up for this test program: the memory manager makes
// its allocators (the runtime's callbacks allocate under "Mono") and the main
// thread gets its temporary allocator.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
class OsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new OsTestEnvironment);
} // namespace
