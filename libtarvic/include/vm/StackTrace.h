#pragma once

// The managed methods on the calling thread's native stack, for the traces of
// raised exceptions. Each thread keeps one frame buffer that every capture
// reuses.

#include <vector>

struct TarvicMethodInfo;

namespace tarvic::vm
{
class StackTrace
{
public:
    using Frames = std::vector<const TarvicMethodInfo*>;

    // The calling thread's buffer refilled with the methods of its native
    // stack, outermost first; addresses without a method are skipped.
    static const Frames& GetStackFrames();
    // Thread attach and detach: make (room for 64) and free the buffer.
    static void InitializeStackTracesForCurrentThread();
    static void CleanupStackTracesForCurrentThread();
};
} // namespace tarvic::vm
