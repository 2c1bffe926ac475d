#pragma once

// The thread pool: its set-up and clean-up at start-up and shutdown, and the
// asynchronous delegate calls, the bodies of every generated BeginInvoke and
// EndInvoke.

struct TarvicObject;

namespace tarvic::vm
{
class ThreadPool
{
public:
    static void Initialize();
    // Stops the socket polling thread when it runs.
    static void Cleanup();
    static TarvicObject* BeginInvoke(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state);
    static TarvicObject* EndInvoke(TarvicObject* asyncResult, void** outArgs);
};
} // namespace tarvic::vm
