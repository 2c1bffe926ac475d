#pragma once

// Asynchronous delegate calls: the bodies of every generated BeginInvoke and
// EndInvoke.

struct TarvicObject;

namespace tarvic::vm
{
class ThreadPool
{
public:
    static TarvicObject* BeginInvoke(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state);
    static TarvicObject* EndInvoke(TarvicObject* asyncResult, void** outArgs);
};
} // namespace tarvic::vm
