#include "libtarvic/include/vm/StackTrace.h"

#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/os/StackTrace.h"

namespace tarvic::vm
{
namespace
{
constexpr size_t kInitialFrameCapacity = 64;

// Method records only, never managed objects, so a thread-local is safe here.
// A plain pointer: a thread-local with a destructor would register it on first
// use, and a thread's clean-up that runs after its thread-local destructors
// (the system's key destructors) would leak that registration. The thread's
// detach frees the buffer.
thread_local StackTrace::Frames* t_Frames = nullptr;

StackTrace::Frames& MakeFrames()
{
    if (t_Frames == nullptr)
        t_Frames = new StackTrace::Frames();
    t_Frames->clear();
    t_Frames->reserve(kInitialFrameCapacity);
    return *t_Frames;
}

bool AppendMethod(void* address, void* context)
{
    if (const TarvicMethodInfo* method = Runtime::MethodFromNativeAddress(address))
        static_cast<StackTrace::Frames*>(context)->push_back(method);
    return true;
}
} // namespace

const StackTrace::Frames& StackTrace::GetStackFrames()
{
    // A thread that raises before it attached still gets a buffer.
    Frames& frames = t_Frames != nullptr ? *t_Frames : MakeFrames();
    frames.clear();
    os::StackTrace::WalkStack(&AppendMethod, &frames, os::StackTrace::kFirstCalledToLastCalled);
    return frames;
}

void StackTrace::InitializeStackTracesForCurrentThread()
{
    MakeFrames();
}

void StackTrace::CleanupStackTracesForCurrentThread()
{
    delete t_Frames;
    t_Frames = nullptr;
}
} // namespace tarvic::vm
