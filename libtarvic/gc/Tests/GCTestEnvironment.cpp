// The main thread's start-up for the collector tests: the memory manager makes
// its allocators, the main thread gets its temporary allocator, and the
// collector starts on it (which registers it).
#include <gtest/gtest.h>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GarbageCollector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
class GCTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
        tarvic::gc::GarbageCollector::Initialize();
    }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new GCTestEnvironment);
} // namespace
