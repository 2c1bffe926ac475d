#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Threads/Thread.h"

// A tick clock the test moves by hand; ticks are nanoseconds (the stand-in's
// time base is 1/1).
struct FakeTicks
{
    static std::atomic<uint64_t>& Now()
    {
        static std::atomic<uint64_t> s_Now{1000};
        return s_Now;
    }
    static uint64_t Read() { return Now().load(); }
    static void AdvanceMs(uint64_t ms) { Now().fetch_add(ms * 1000000); }
};

// Installs the fake clock for a test's scope.
class ScopedFakeTicks
{
public:
    ScopedFakeTicks() { SetLoadingTickSource(&FakeTicks::Read); }
    ~ScopedFakeTicks() { SetLoadingTickSource(nullptr); }
};

// One preload step per frame until the operation is done: the number of
// frames, -1 when it never is. Each frame after the first may call back to
// look at the operation on the way.
template <class PerFrame> int RunPreloadFrames(AsyncOperation& operation, PerFrame perFrame)
{
    for (int frame = 1; frame < 20000; ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        perFrame();
        if (operation.IsDone())
            return frame;
        Thread::Sleep(0.0005);
    }
    return -1;
}

inline int RunPreloadFrames(AsyncOperation& operation)
{
    return RunPreloadFrames(operation, [] {});
}

// Frames until nothing is queued or integrating; false when that never comes.
inline bool RunPreloadFramesUntilIdle()
{
    for (int frame = 0; frame < 20000 && GetPreloadManager().IsLoading(); ++frame)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0005);
    }
    return !GetPreloadManager().IsLoading();
}
