/*
 * Starts and stops the runtime for tests that need its classes, at most once per process: the
 * state only moves from NotStarted to Running to Stopped, so repeated calls, a stop without a
 * start and a start after a stop do nothing.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace tarvic::vm::testing
{
namespace
{
enum class State
{
    NotStarted,
    Running,
    Stopped,
};

State s_State = State::NotStarted;
} // namespace

void StartClassModel(const std::string& dataDirectory)
{
    if (s_State != State::NotStarted)
        return;
    s_State = State::Running;
    // What the engine's start does for the main thread before the runtime starts.
    ::Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    Runtime::SetDataDirectory(dataDirectory.c_str());
    Runtime::Init("TARVIC Root Domain", "v2.0.50727");
}

void StopClassModel()
{
    if (s_State != State::Running)
        return;
    // Set before the shutdown, so a nested call returns at once.
    s_State = State::Stopped;
    Runtime::Shutdown();
}
} // namespace tarvic::vm::testing
