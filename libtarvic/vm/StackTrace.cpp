#include "libtarvic/include/vm/StackTrace.h"

#include <memory>

#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/os/StackTrace.h"

namespace tarvic::vm
{
namespace
{
constexpr size_t kInitialFrameCapacity = 64;

// Method records only, never managed objects, so a thread-local is safe here.
thread_local std::unique_ptr<StackTrace::Frames> t_Frames;

StackTrace::Frames& MakeFrames()
{
    t_Frames = std::make_unique<StackTrace::Frames>();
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
    t_Frames.reset();
}
} // namespace tarvic::vm
