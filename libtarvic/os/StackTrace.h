#pragma once

namespace tarvic::os
{
class StackTrace
{
public:
    enum WalkOrder
    {
        kFirstCalledToLastCalled = 0,
        kLastCalledToFirstCalled = 1,
    };
    // False from the callback stops the walk.
    using WalkStackCallback = bool (*)(void* address, void* context);
    // Up to 128 return addresses of the calling thread.
    static void WalkStack(WalkStackCallback callback, void* context, WalkOrder order);
};
} // namespace tarvic::os
