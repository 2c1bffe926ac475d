// The thread pool as far as it exists: no worker or polling thread is started
// yet, so set-up and clean-up have nothing to do, and asynchronous delegate
// calls raise System.NotSupportedException instead of running.

#include "libtarvic/include/vm/ThreadPool.h"

#include "libtarvic/include/vm/Exception.h"

namespace tarvic::vm
{
namespace
{
[[noreturn]] void RaiseNoAsynchronousCalls()
{
    Exception::Raise(Exception::GetNotSupportedException("Asynchronous delegate calls are not available: the runtime has no thread pool"));
}
} // namespace

void ThreadPool::Initialize()
{
}

void ThreadPool::Cleanup()
{
}

TarvicObject* ThreadPool::BeginInvoke(TarvicObject*, void**, TarvicObject*, TarvicObject*)
{
    RaiseNoAsynchronousCalls();
}

TarvicObject* ThreadPool::EndInvoke(TarvicObject*, void**)
{
    RaiseNoAsynchronousCalls();
}
} // namespace tarvic::vm
