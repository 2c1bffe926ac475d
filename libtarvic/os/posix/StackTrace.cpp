/*
 * Passes the calling thread's return addresses, at most 128, to a callback until it returns false.
 */
#include "os/StackTrace.h"

#include <execinfo.h>

namespace tarvic::os
{
void StackTrace::WalkStack(WalkStackCallback callback, void* context, WalkOrder order)
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    // backtrace stores the innermost frame first, so first-called order reads the array from its
    // end.
    if (order == kFirstCalledToLastCalled)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (!callback(frames[i], context))
                return;
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            if (!callback(frames[i], context))
                return;
        }
    }
}
} // namespace tarvic::os
